#include "framework/ddm/CDeviceModelMgrDdm.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/CDdmFeature.h"
#include "framework/ddm/adapters/CDdmAdpt_DevmodeFields.h"
#include "framework/ddm/adapters/CDdmAdpt_Job.h"
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"
#include "framework/ddm/adapters/CDdmAdpt_Password.h"
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"
#include "framework/ddm/adapters/CDdmAdpt_Tables.h"
#include "framework/ddm/adapters/CDdmAdpt_Texts.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

template <typename Adapter> std::unique_ptr<CDdmAdapter> Table(CDeviceModelMgr* manager)
{
    auto adapter = std::make_unique<Adapter>(manager);
    adapter->SetTable(Adapter::kTable);
    return adapter;
}

template <typename Adapter>
std::unique_ptr<CDdmAdapter> Make(CDeviceModelMgr* manager, INT dataType, DWORD bytes)
{
    return std::make_unique<Adapter>(manager, dataType, bytes);
}

} // namespace

CDeviceModelMgrDdm::CDeviceModelMgrDdm() = default;

CDeviceModelMgrDdm::~CDeviceModelMgrDdm()
{
    m_declared.reset();
    m_byId.clear();
    for (std::unique_ptr<CDdmAdapter>& adapter : m_adapters) adapter.reset();
    m_adapters.clear();
}

void CDeviceModelMgrDdm::TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool)
{
    CDeviceModelMgr::TransferSettings(printer, kind, stateFlag, false);
    BuildAdapters();
}

void CDeviceModelMgrDdm::BuildAdapters()
{
    if (m_built) return;
    if (!m_declared) m_declared = std::make_unique<CDdmFeature>(this);
    CreateAdapters();
    m_built = true;
}

void CDeviceModelMgrDdm::RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter)
{
    if (!adapter) return;
    std::list<WORD> ids;
    adapter->AppendSupportedIds(ids);
    for (WORD id : ids)
        if (id != 0) m_byId.emplace(id, adapter.get());
    m_adapters.push_back(std::move(adapter));
}

CDdmAdapter* CDeviceModelMgrDdm::FindAdapter(WORD id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

// The order decides which adapter wins an identifier that two list: the description's settings
// first, then the built-in adapters. The rows that the finishing, mailbox, tray, paper-in-tray,
// density, custom-paper, stamp-scale, page-composition, memory, gradation, PostScript output
// paper, negative-image, colour-management and required-settings adapters take are kept in
// their places below; until those adapters stand the registry passes over them.
void CDeviceModelMgrDdm::CreateAdapters()
{
    CDeviceModelMgr* const self = this;
    RegisterAdapter(std::make_unique<CDdmAdapter_SimpleMap>(self, m_declared.get()));
    RegisterAdapter(Table<CDdmAdpt_OffsetCatch>(self));
    RegisterAdapter(Table<CDdmAdpt_WatermarkOptions>(self));
    RegisterAdapter(Table<CDdmAdpt_EnableJBA>(self));
    RegisterAdapter(Make<CDdmAdpt_NupType>(self, kDdmTypeChoice, 2));
    RegisterAdapter(Make<CDdmAdpt_DMFields>(self, kDdmTypeInteger, 4));
    RegisterAdapter(Make<CDdmAdpt_FormName>(self, kDdmTypeString, 64));
    RegisterAdapter(Make<CDdmAdpt_PunchHoleSetting>(self, kDdmTypeChoice, 0));
    RegisterAdapter(Table<CDdmAdpt_FoldingType>(self));
    RegisterAdapter(Make<CDdmAdpt_ResolutionPQYR>(self, kDdmTypeChoice, 2));
    RegisterAdapter(Make<CDdmAdpt_PrintQuality>(self, kDdmTypeChoice, 2));
    RegisterAdapter(Make<CDdmAdpt_PaperWidthLength>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_DriverVersion>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_DMDriverVersion>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_DMStructVersion>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_ModelName>(self, kDdmTypeString, 64));
    RegisterAdapter(Make<CDdmAdpt_StampNameList>(self, kDdmTypeString, 64));
    RegisterAdapter(Make<CDdmAdpt_StampColor>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_MixStaple>(self, kDdmTypeChoice, 0));
    RegisterAdapter(Make<CDdmAdpt_MixPunch>(self, kDdmTypeChoice, 0));
    RegisterAdapter(std::make_unique<CDdmAdpt_Password>(self));
    RegisterAdapter(Make<CDdmAdpt_NetworkAddress>(self, kDdmTypeString, 84));
    RegisterAdapter(Make<CDdmAdpt_ModelID>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_DelayedPrintTime>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_UseTabCoatPaper>(self, kDdmTypeInteger, 0));
    RegisterAdapter(Make<CDdmAdpt_DeviceName>(self, kDdmTypeString, 64));
    RegisterAdapter(Make<CDdmAdpt_SpecVersion>(self, kDdmTypeInteger, 0));
    // Here: the punch, staple and margin edges, the mailbox number, the write-only passwords,
    // the bidirectional link, toner saving, colour temperature, gamma correction, the tray
    // module (by the model group of "*ModelID:"), the paper in the trays, the fixed densities,
    // the custom paper sizes and names, the stamp scale, the page composition and the
    // orientation of mixed pages.
    RegisterAdapter(Make<CDdmAdpt_PaperSize_PerfectBinding>(self, kDdmTypeChoice, 0));

    // By the printer language; an unreadable "PDLKind" counts as a language other than "PS".
    std::string kind;
    (void)GetOptionString("PDLKind", kind);
    const bool postScript = kind == "PS";
    if (!postScript) {
        RegisterAdapter(Make<CDdmAdpt_OutputPaperSize>(self, kDdmTypeChoice, 0));
        RegisterAdapter(Table<CDdmAdpt_ProfileInputImage>(self));
        RegisterAdapter(Make<CDdmAdpt_FewColorPrint>(self, kDdmTypeChoice, 0));
        RegisterAdapter(Make<CDdmAdpt_PrintType>(self, kDdmTypeChoice, 0));
        RegisterAdapter(Make<CDdmAdpt_AdjustObject>(self, kDdmTypeChoice, 0));
        RegisterAdapter(Make<CDdmAdpt_DefaultFontSize>(self, kDdmTypeInteger, 0));
        RegisterAdapter(Make<CDdmAdpt_HeaderLFHeight>(self, kDdmTypeInteger, 0));
        // Here: the installed memory and the gradation enhancement.
    }
    if (postScript || kind == "PCL") {
        RegisterAdapter(Table<CDdmAdpt_SeparatorOptions>(self));
        RegisterAdapter(Table<CDdmAdpt_CenterMargin>(self));
    }
    // Here: under "PS" the PostScript output paper and the negative image; under "KVL" the
    // colour-management mode; under any language but "PS" the required-settings fallback, kept
    // only when it serves an identifier.
}

// --- settings by identifier -------------------------------------------------------------------

HRESULT CDeviceModelMgrDdm::SetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetIntValue(devmode, size, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetIntValue(devmode, size, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetData(devmode, size, id, text, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetDataNode(devmode, size, id, text) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetData(devmode, size, id, buffer, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmLogFontW(WORD id, LOGFONTW font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetLogFontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmLogFontA(WORD id, LOGFONTA font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetLogFontA(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmLogFontW(WORD id, LOGFONTW* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetLogFontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmLogFontA(WORD id, LOGFONTA* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetLogFontA(id, font) : E_FAIL;
}

void CDeviceModelMgrDdm::GetSupportedIds(std::list<WORD>& ids)
{
    for (const std::unique_ptr<CDdmAdapter>& adapter : m_adapters) adapter->AppendSupportedIds(ids);
}

DWORD CDeviceModelMgrDdm::GetDdmDataType(WORD id, INT* kind)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetDataType(id, kind) : 0;
}

bool CDeviceModelMgrDdm::GetDdmValueList(WORD id, std::list<INT32>& values)
{
    values.clear();
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter && adapter->GetValueList(id, values);
}

} // namespace Zqpf
