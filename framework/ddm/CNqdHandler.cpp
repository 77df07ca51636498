/*
 * Carries settings between the driver's device model and the outside marking library, and stores
 * what a confirmed dialog returns. The dialog, the conflict check and the output count each open
 * the library through OpenMarkingLibrary and hold the handle in a CMarkingCycle. The first two
 * also fill m_records through PrepareIdRecords, whose values come from adapters that
 * BuildAdapterList makes on first need and AddAdapter indexes in m_byId. IsPrinterRegistered has
 * to run before them, because it stores the driver name the library is opened with. Records and
 * adapters stay with the handler between calls; the handle does not.
 */
#include "framework/ddm/CNqdHandler.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/CDdmFeature.h"
#include "framework/ddm/adapters/builtin_adapters.h"
#include "framework/ddm/debug_output.h"
#include "framework/ddm/identifier_translation.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/description/resource_dlls.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/document_marking.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/outside/CNqdInfo.h"

#include "platform/errors.h"

#include <cstdlib>
#include <list>

namespace Zqpf {

namespace {

// The model code's string in the description's string library.
constexpr UINT kModelCodeString = 8308;
// The dialog's answers.
constexpr int kDialogNotShown = 2;
// The one answer after which DisplaySettingsUI writes to the model; with another result the option
// and the block stay as they were.
constexpr int kDialogConfirmed = 1;

// Releases the library when it goes out of scope, so that every path after the load releases it.
class CMarkingCycle
{
public:
    explicit CMarkingCycle(HANDLE library) : m_library(library) {}
    // Not copyable, because two owners of one handle would release it twice.
    CMarkingCycle(const CMarkingCycle&) = delete;
    CMarkingCycle& operator=(const CMarkingCycle&) = delete;
    ~CMarkingCycle()
    {
        // The handle is null when OpenMarkingLibrary refused, and then there is nothing to
        // release.
        if (m_library) (void)QuenliaReleaseHandle(m_library);
    }
    HANDLE Get() const { return m_library; }

private:
    HANDLE m_library;
};

} // namespace

CNqdHandler::CNqdHandler(HANDLE printer, CDeviceModelMgr* model) : m_printer(printer), m_model(model) {}

CNqdHandler::~CNqdHandler()
{
    // The order matters: m_byId points into m_adapters, and the simple-map adapter was given the
    // raw pointer held by m_declared. Left to the members' own destruction, m_declared would go
    // before m_adapters, since it is declared after it.
    m_records.clear();
    m_byId.clear();
    m_adapters.clear();
    m_declared.reset();
}

bool CNqdHandler::IsInteractionEnabled()
{
    std::string enabled;
    // The tests stop at the first that fails, so the driver name is read and kept only when the
    // attribute and the installation have already passed.
    return m_model && m_model->GetGlobalAttributeString("*CapSupport_ENABLE_NQD_INTERACTION:", enabled) == S_OK &&
           enabled == "True" && IsQuenliaInstalled() && IsPrinterRegistered();
}

bool CNqdHandler::IsPrinterRegistered()
{
    // Kept even when the library turns out not to serve this driver, so GetDriverName is filled
    // after a false answer too.
    m_driverName = WStringToAnsi(Zqpf::GetDriverName(m_printer));
    return IsQuenliaPrinter(m_driverName.c_str());
}

HANDLE CNqdHandler::OpenMarkingLibrary()
{
    CPrinterInfo info(m_printer, 4);
    if (!m_model || !info.Update() || !info.GetInfo4() || !info.GetInfo4()->pPrinterName) return nullptr;
    // Stored before the language and the model code are checked, so the name remains even when the
    // opening fails further down.
    m_printerName = WStringToAnsi(info.GetInfo4()->pPrinterName);

    std::string kind;
    (void)m_model->GetOptionString("PDLKind", kind);
    // The comparison is exact. "PS", or the empty string left when the option cannot be read,
    // gives null, and the function returns before any handle is made.
    const char* language = kind == "KVL" ? "VORLA" : kind == "PCL" ? "PCLXL" : nullptr;
    if (!language) return nullptr;

    CDeviceDescription_PlugIn* description = m_model->GetPlugInDescription();
    std::u16string libraries;
    std::u16string code;
    if (!description || !GetDefaultResourceDLLFromDescription(description, "String", libraries)) return nullptr;
    CResourceHandler resources(description->GetDescriptionFolder());
    if (!resources.LoadString(libraries, kModelCodeString, code)) return nullptr;
    // Base 10 is fixed, so a leading zero does not make the code octal. Reading stops at the first
    // character that is not a digit: "4530" gives 4530, and a string without leading digits gives
    // 0, which is passed on as it is.
    const unsigned model = static_cast<unsigned>(std::strtoul(WStringToAnsi(code).c_str(), nullptr, 10));
    return QuenliaCreateHandle(m_printerName.c_str(), m_driverName.c_str(), language, model);
}

bool CNqdHandler::PrepareIdRecords(HANDLE library)
{
    // Emptying first makes the resize below create fresh records, with size 12 and value 0,
    // instead of keeping values read by an earlier call.
    m_records.clear();
    // A count the library cannot give (-1), or one beyond every identifier there is, makes none.
    const int count = QuenliaGetNumOfIDs(library);
    // A count of 65535 is still accepted; 65536 leaves the list empty.
    if (count > 0 && count <= kMaxNqdIdRecords) m_records.resize(static_cast<size_t>(count));
    // Both cases end before the adapters are built. When the library refuses to fill the list, the
    // records keep the asked number and their value 0, and the caller still hands them over.
    if (m_records.empty() || QuenliaGetIDList(library, m_records.data()) == 0) return true;
    BuildAdapterList();
    for (CNqdIdRecord& record : m_records) {
        // The translated identifier serves for the lookup alone; record.id keeps the library's
        // own, so the library can match the answer. An identifier that translates to 0, or that no
        // adapter serves, keeps the value 0 and the loop goes on.
        const WORD id = TranslateDdmId(record.id);
        CDdmAdapter* adapter = id ? FindAdapter(id) : nullptr;
        if (!adapter) continue;
        INT value = 0;
        // Unlike a missing adapter, a failed read stops the loop: with 301 failing before 5137,
        // the value of 5137 is never read.
        if (FAILED(adapter->GetIntValue(nullptr, 0, id, &value))) {
            (void)DebugOutput(u"%S%04x\n", "Fail to access iZKV Devmode from NQD. a_wFuncID = ", unsigned(id));
            record.value = 0;
            break;
        }
        record.value = value;
    }
    return true;
}

void CNqdHandler::AddAdapter(std::unique_ptr<CDdmAdapter> adapter)
{
    if (!adapter) return;
    std::list<WORD> ids;
    adapter->AppendSupportedIds(ids);
    // emplace leaves an existing entry alone, so the order of the AddAdapter calls decides which
    // adapter serves a shared identifier. 0 is left out because PrepareIdRecords takes it to mean
    // no translation.
    for (WORD id : ids)
        if (id != 0) m_byId.emplace(id, adapter.get());
    // Moved only after the loop, which still needs adapter.get(). The adapter itself stays where
    // it is when the vector grows, so the pointers in m_byId remain valid.
    m_adapters.push_back(std::move(adapter));
}

CDdmAdapter* CNqdHandler::FindAdapter(WORD id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

void CNqdHandler::BuildAdapterList()
{
    // A filled list marks the work as done. A later change of "PDLKind" therefore does not alter
    // the adapters of this handler.
    if (!m_adapters.empty() || !m_model) return;
    CDeviceModelMgr* const model = m_model;
    if (!m_declared) m_declared = std::make_unique<CDdmFeature>(model);

    // These two have to come before the simple map and the language adapters, which can list 8 and
    // 262 as well; the first to enter an identifier keeps it.
    AddAdapter(CreateAdapter<CDdmAdpt_PaperSizeForNQD>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_OutputPaperSizeForNQD>(model));
    AddAdapter(std::make_unique<CDdmAdapter_SimpleMap>(model, m_declared.get()));
    AddAdapter(CreateAdapter<CDdmAdpt_OffsetCatch>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_WatermarkOptions>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_EnableJBA>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_NupType>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_FormName>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_DMFields>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PunchHoleSetting>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_FoldingType>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_ResolutionPQYR>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PaperWidthLength>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PrintQuality>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_DMDriverVersion>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_DriverVersion>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_DMStructVersion>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_ModelName>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_StampNameList>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_StampColor>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_MixStaple>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_MixPunch>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_Password>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_NetworkAddress>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_ModelID>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_DelayedPrintTime>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_UseTabCoatPaper>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_DeviceName>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_SpecVersion>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PunchEdge>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_StapleEdge>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_MarginEdge>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_KnowledgeBoxNo>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PasswordWithEncrypting>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_ConfigEnableBidi>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_TonerSave>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_ColorTemperature>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_GammaCorrection>(model));

    // The tray module by the model group: "*ModelID:" cut to 16 bits without its low four.
    std::string modelId;
    // Both 0x7C5 and 0x107C5 give the group 0x07C0, and 0x7E0 gives 0x07E0. An attribute that
    // cannot be read gives group 0.
    const WORD group = m_model->GetGlobalAttributeString("*ModelID:", modelId) == S_OK
                           ? static_cast<WORD>(StringToULong(modelId) & 0xFFF0)
                           : 0;
    if (IsTrayModuleGroup(group))
        AddAdapter(CreateAdapter<CDdmAdpt_TrayModuleSelect_Kisyu>(model));
    else
        AddAdapter(CreateAdapter<CDdmAdpt_TrayModuleSelect>(model));

    AddAdapter(CreateAdapter<CDdmAdpt_PaperInDevice>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_FixedQuality>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_CustomPaperSize>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_CustomPaperName>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_StampScale>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PageComposeType>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_MixPageOrientation>(model));
    AddAdapter(CreateAdapter<CDdmAdpt_PaperSize_PerfectBinding>(model));

    std::string kind;
    (void)m_model->GetOptionString("PDLKind", kind);
    // Passing these through AddAdapter as well puts them under the same first-wins rule; coming
    // last, they serve only identifiers still free.
    CreateLanguageAdapters(model, kind, false,
                           [this](std::unique_ptr<CDdmAdapter> adapter) { AddAdapter(std::move(adapter)); });
}

int CNqdHandler::DisplaySettingsUI(HWND owner)
{
    const CMarkingCycle library(OpenMarkingLibrary());
    // Past this check m_model is not null, since OpenMarkingLibrary gives no handle without a
    // model; the calls on it below rely on that.
    if (!library.Get()) return kDialogNotShown;
    (void)PrepareIdRecords(library.Get());
    if (QuenliaSetDriverSettings(library.Get(), m_records.data()) == 0) return kDialogNotShown;
    CNqdInfo* marking = m_model->GetAuxObject();
    if (!marking) return kDialogNotShown;
    const std::vector<BYTE> block = marking->GetData();
    // The dialog concerns no particular job, so the second block is empty; GetOutputCount passes
    // the job's data there.
    if (QuenliaSetSettings(library.Get(), block.data(), static_cast<unsigned>(block.size()), nullptr, 0) == 0)
        return kDialogNotShown;
    // A block the printer could not keep is not asked for.
    const int size = QuenliaGetSizeOfSettings(library.Get());
    // A size of 0 passes, and the dialog then opens with an empty buffer.
    if (size < 0 || static_cast<DWORD>(size) > kMaxNqdBlockSize) return kDialogNotShown;
    std::vector<BYTE> settings(static_cast<size_t>(size), 0);
    BOOL markingOn = FALSE;
    const int result =
        QuenliaDisplayUI(library.Get(), owner, settings.data(), static_cast<unsigned>(size), &markingOn);
    if (result == kDialogConfirmed) {
        (void)m_model->SetOptionString("Quenlia", markingOn ? "On" : "Off");
        (void)marking->SetData(settings);
    }
    return result;
}

int CNqdHandler::CheckConflict(HWND owner)
{
    const CMarkingCycle library(OpenMarkingLibrary());
    if (!library.Get()) return -1;
    (void)PrepareIdRecords(library.Get());
    CNqdInfo* marking = m_model->GetAuxObject();
    if (!marking) return -1;
    const std::vector<BYTE>& block = marking->GetData();
    // Tested after the records were filled, so GetIdRecords shows the current settings even when
    // the library is not asked.
    if (block.empty()) return 1;
    return QuenliaCheckConflict(library.Get(), m_records.data(), block.data(), static_cast<unsigned>(block.size()),
                                owner);
}

bool CNqdHandler::GetOutputCount(const std::vector<BYTE>& settings, const std::vector<BYTE>& jobData, int* count)
{
    const CMarkingCycle library(OpenMarkingLibrary());
    if (!library.Get()) return false;
    // The driver's identifier records are not sent here; the count rests on the two blocks alone.
    if (QuenliaSetSettings(library.Get(), settings.data(), static_cast<unsigned>(settings.size()), jobData.data(),
                           static_cast<int>(jobData.size())) == 0)
        return false;
    const int outputs = QuenliaGetNumOfOutputs(library.Get());
    // Only -1 means the library cannot tell, so a count of 0 is a valid answer. On failure *count
    // is left untouched, and a null count merely asks whether there is an answer.
    if (outputs == -1) return false;
    if (count) *count = outputs;
    return true;
}

} // namespace Zqpf
