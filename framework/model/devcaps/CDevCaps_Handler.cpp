/*
 * Routes a DeviceCapabilities index to the capability object that serves it. Answer and Refresh
 * both reach the object through GetDevCap, which searches the kept objects before it calls
 * CreateDevCap, so one object can serve several indexes. CheckDevCapsCacheState stands apart from
 * the handler and decides from the change flags and the forms time whether the stored answers need
 * a refresh.
 */
#include "framework/model/devcaps/CDevCaps_Handler.h"

#include "framework/foundation/devcap_handled.h"
#include "framework/model/devcaps/CDevCap_EnumResolutions.h"
#include "framework/model/devcaps/CDevCap_InputBinCaps.h"
#include "framework/model/devcaps/CDevCap_PaperCaps.h"
#include "framework/model/devcaps/CDevCap_Values.h"
#include "framework/model/devcaps/CDevCap_xxxExtentCaps.h"
#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/devcaps/CDevCapsCache.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devcaps.h"
#include "platform/errors.h"

namespace Zqpf {

CDevCaps_Handler::CDevCaps_Handler(IDeviceModelMgr* manager, BYTE postScriptCore, HANDLE printer,
                                   BYTE stampPrinterCopies)
    : m_manager(manager), m_postScriptCore(postScriptCore), m_printer(printer),
      m_cache(std::make_unique<CDevCapsCache>(printer, stampPrinterCopies))
{
}

// Defaulted here because the header only forward-declares CDevCaps and CDevCapsCache, and
// unique_ptr needs the complete types to delete them.
CDevCaps_Handler::~CDevCaps_Handler() = default;

std::unique_ptr<CDevCaps> CDevCaps_Handler::CreateDevCap(WORD cap)
{
    CDevCapsCache* cache = m_cache.get();
    const bool ps = m_postScriptCore != 0;
    switch (cap) {
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
        if (ps) return std::make_unique<CDevCap_PaperCaps_PS>(m_manager, cache);
        return std::make_unique<CDevCap_PaperCaps_Uni>(m_manager, cache);
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
        return std::make_unique<CDevCap_xxxExtentCaps>(m_manager, cache);
    case DC_BINS:
    case DC_BINNAMES:
        return std::make_unique<CDevCap_InputBinCaps>(m_manager, cache);
    case DC_DUPLEX:
        return std::make_unique<CDevCap_Duplex>(m_manager, cache);
    case DC_ENUMRESOLUTIONS:
        return std::make_unique<CDevCap_EnumResolutions>(m_manager, cache);
    case DC_TRUETYPE:
        return std::make_unique<CDevCap_TrueType>(m_manager);
    case DC_ORIENTATION:
        return std::make_unique<CDevCap_OrientationCaps>(m_manager);
    case DC_COLLATE:
        if (ps) return std::make_unique<CDevCap_CollateCaps_PS>(m_manager, cache);
        return std::make_unique<CDevCap_CollateCaps>(m_manager);
    case DC_STAPLE:
        return std::make_unique<CDevCap_Staple>(m_manager, cache);
    case DC_COLORDEVICE:
        // Null here makes Answer return false for this index under the PostScript core.
        if (ps) return nullptr;
        return std::make_unique<CDevCap_ColorDevice>(m_manager, cache);
    case DC_NUP:
        return std::make_unique<CDevCap_NupCaps>(m_manager);
    default:
        return nullptr;
    }
}

CDevCaps* CDevCaps_Handler::GetDevCap(WORD cap)
{
    for (const auto& caps : m_caps)
        if (caps->Handles(cap)) return caps.get();
    std::unique_ptr<CDevCaps> made = CreateDevCap(cap);
    // A null result is not kept, so an unserved index runs the search and the factory again on its
    // next call.
    if (!made) return nullptr;
    // Growing the vector moves the unique_ptrs, not the objects, so pointers returned earlier stay
    // valid.
    m_caps.push_back(std::move(made));
    return m_caps.back().get();
}

bool CDevCaps_Handler::Answer(INT32 pass, WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                              DWORD* result)
{
    CDevCaps* caps = GetDevCap(cap);
    return caps && caps->Answer(cap, pass, output, outputSize, oldValue, result);
}

void CDevCaps_Handler::Refresh(const WORD* caps, DWORD count, INT32 target, bool checkAndReset)
{
    // A null list refreshes nothing, yet the flags below are still reset.
    for (DWORD i = 0; caps && i < count; ++i) {
        // Tested before GetDevCap, so a skipped index creates no object.
        if (!IsDevCapHandled(caps[i], m_postScriptCore)) continue;
        // The result is dropped, so one failed index does not stop the rest.
        if (CDevCaps* object = GetDevCap(caps[i])) (void)object->Refresh(caps[i], target, checkAndReset);
    }
    // The flags go Off after the loop because the checks inside it still need them.
    if (!checkAndReset || !m_manager) return;
    for (const char* flag : kChangeFlags) (void)m_manager->SetOptionString(flag, "Off");
}

bool CheckDevCapsCacheState(HANDLE printer, IDeviceModelMgr* manager)
{
    // Without a manager the forms time alone decides. A flag that cannot be read counts as not
    // set.
    if (manager) {
        for (const char* flag : CDevCaps_Handler::kChangeFlags) {
            std::string option;
            if (manager->GetOptionString(flag, option) == S_OK && option == "On") return true;
        }
    }
    CDevCapsCache cache(printer, 1);
    return !cache.IsPrinterFormsTimeCurrent();
}

} // namespace Zqpf
