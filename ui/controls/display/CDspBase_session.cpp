// The opening of a sheet: CDspBase::PrepareSession and its steps (see CDspBase.h).

#include "ui/controls/display/CDspBase.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/session_seams.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/ddm/deviceconfig/CADCInfomationControl.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/devmode/CModifyDevmode.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/outside/CNqdInfo.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/spooler.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zqpf {

namespace {

// The features an application's DEVMODE may set, in the order they are reconciled.
constexpr const char* kApplicationFeatures[] = {"PaperSize",    "PaperType",   "Resolution", "Duplex",
                                                "Collate",      "Orientation", "ColorMode",  "InputBin",
                                                "AppZoomValue", "TTOption",    "ICMMethod",  "ICMIntent"};
// The invocation kind for which PrepareSession takes the public DEVMODE fields into the model and
// reconciles them.
constexpr INT kApplicationDocumentProperties = 3;
// The settings transfer kind under which the driver keeps the device's own tray settings.
constexpr INT kDeviceTransferKind = 3;
// The margin sets are numbered from 1 to this value, both included.
constexpr INT kMarginSets = 6;

// A constraint message queued to show when the page runs its pending list.
class CPendingMessage final : public CPendingItem
{
public:
    // Takes ownership, as the message must live on after the check that queued it has returned,
    // until the pending list is run or deleted.
    explicit CPendingMessage(std::unique_ptr<CCstMessage> message) : m_message(std::move(message)) {}
    LRESULT Run() override { return m_message->Show(); }

private:
    std::unique_ptr<CCstMessage> m_message;
};

std::u16string StringModules(IDataMgr* data)
{
    // Cleared on failure so that nothing the call may have left behind is taken for a library
    // list.
    std::u16string libraries;
    if (!data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// False when the model has no readable value. The callers differ in what they make of that:
// CheckInputBin stops, while CheckMargins goes on.
bool Read(IDataMgr* data, const std::string& feature, std::string& option)
{
    return SUCCEEDED(data->GetOptionString(feature, option));
}

void SetSolutions(IDataMgr* data, const CFinalSolutionsInfo& solutions)
{
    // Applied in list order. A setting that is refused is passed over, so one failure does not
    // hold back the remaining solutions.
    for (const CSolution& solution : solutions.GetSolutions())
        (void)data->SetOptionString(solution.feature, solution.option);
}

bool FirstDefaultOption(IDataMgr* data, const std::string& feature, std::string& option)
{
    std::list<std::string> values;
    // An empty list counts as failure, which also protects the front() below; the caller's string
    // is left as it was.
    if (FAILED(data->GetFeatureAttributeString(feature, "DefaultOption", values)) || values.empty())
        return false;
    option = values.front();
    return true;
}

// The printer's default DEVMODE (GetPrinterW level 2) as bytes; empty when it has none.
std::vector<BYTE> PrinterDefaultDevmode(HANDLE printer)
{
    // GetPrinterW is called twice: first without a buffer to learn the size, then to fill one. If
    // the data has outgrown that size in between, the second call fails and the result is empty.
    DWORD needed = 0;
    if (!printer) return {};
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
    PRINTER_INFO_2W info;
    // Copied out because the byte buffer is not declared with the structure's type; the pointers
    // in the copy still lead into the buffer.
    std::memcpy(&info, buffer.data(), sizeof(info));
    const DEVMODEW* devmode = info.pDevMode;
    if (!devmode) return {};
    const BYTE* first = reinterpret_cast<const BYTE*>(devmode);
    const BYTE* begin = buffer.data();
    // The DEVMODE lies in the buffer the spooler filled; take only what lies inside it.
    if (first < begin || first + sizeof(DEVMODEW) > begin + buffer.size()) return {};
    // The driver's private data follows the public part, so both sizes count: 220 public and 1000
    // private bytes make 1220. The next line refuses a total that is smaller than DEVMODEW or runs
    // past the end of the buffer.
    const size_t size = size_t{devmode->dmSize} + devmode->dmDriverExtra;
    if (size < sizeof(DEVMODEW) || size > static_cast<size_t>(begin + buffer.size() - first)) return {};
    // A copy is returned because the DEVMODE lies in a local buffer that ends with this function.
    return std::vector<BYTE>(first, first + size);
}

} // namespace

// The order matters. The window is recorded before the open rules post to it, the settings reach
// the model before any step reads them, and an application's values are reconciled before the open
// rules judge the whole. The steps' failures are ignored, so the answer is true in all cases.
bool CDspBase::PrepareSession(bool once, HWND window)
{
    // This is the only test of m_data for the whole opening: the steps called below use it
    // unchecked and must not be called without it.
    if (!m_data || (once && m_data->GetStateFlag())) return true;
    // Stays unknown for a display without an owner, which then skips the reconciling below.
    INT kind = CSystemUIInfo::kUnknownInvocation;
    if (m_owner) {
        m_owner->sheetWindow = window;
        kind = m_owner->GetInvocationType(window, nullptr);
    }
    const HANDLE printer = m_data->GetContext();
    if (printer && GetSessionSeams().deleteStaleDocPropFiles)
        GetSessionSeams().deleteStaleDocPropFiles(printer);
    // The first transfer marks the model, so that the session is prepared once.
    m_data->TransferSettings(printer, kind, true, false);
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    if (model)
        if (CNqdInfo* marking = model->GetAuxObject()) (void)marking->Read(printer, kind);
    if (IsBidiCommunicationEnabled(m_data))
        (void)CADCInfomationControl(static_cast<HWND>(m_context), m_data).Execute(3, nullptr);
    // The form stores belong to a printer: without one there is nothing to reload.
    if (model && printer) (void)CForm::GetInstance(model)->ReloadForms();
    // Other kinds of invocation keep what the transfer stored; only here are the DEVMODE's public
    // fields read in and then compared with the reference.
    if (kind == kApplicationDocumentProperties) {
        if (model)
            (void)CModifyDevmode(model).UpdateFeaturesFromPublicDevmode(
                IsSettingEqual(m_data, "PDLKind", "PS"));
        ReconcileApplicationSettings();
    }
    ApplyOpenRules();
    ApplyHeaderFooterLimit();

    WCHAR separator[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // GetLocaleInfoW counts the closing NUL, so "," gives 2. A longer separator or a failed call
    // (0) leaves "DecimalComma" as it is.
    if (length == 2) { // one character and its NUL
        char bytes[8] = {};
        const int count =
            WideCharToMultiByte(CP_UTF8, 0, separator, 1, bytes, sizeof(bytes), nullptr, nullptr);
        // The first UTF-8 byte is tested against the ANSI code page. For "," that is the single
        // byte 0x2C, which is no lead byte, so the comma is stored.
        if (count > 0 && !IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[0])))
            (void)m_data->SetOptionW("DecimalComma", std::u16string(separator, 1));
    }
    return true;
}

bool CDspBase::GetCustomizedDefault(const std::string& feature, std::string& option)
{
    const CCustomizeInfo customize(m_data->GetDeviceModelMgr());
    // Both must hold: the customisation says the feature starts from its default, and that default
    // can be read. Otherwise the search goes on to the printer.
    if (customize.IsUseDefaultOption(feature) && customize.GetDefaultOption(feature, option)) return true;
    std::vector<BYTE> devmode = PrinterDefaultDevmode(m_data->GetContext());
    if (!devmode.empty()) {
        const char* value = nullptr;
        // A call that succeeds but gives no text counts as no value and falls through to the first
        // "DefaultOption".
        if (SUCCEEDED(m_data->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()),
                                                   static_cast<DWORD>(devmode.size()), feature.c_str(),
                                                   &value)) &&
            value) {
            // Copied into the caller's string while the DEVMODE bytes are still alive.
            option = value;
            return true;
        }
    }
    return FirstDefaultOption(m_data, feature, option);
}

void CDspBase::ReconcileApplicationSettings()
{
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    bool messageDue = false;
    // Each round works on the model as the earlier ones left it, so the order of the table can
    // affect the outcome.
    for (const char* feature : kApplicationFeatures) {
        std::string current, reference;
        // A feature without a readable value or reference is left alone, as is one that already
        // equals its reference.
        if (!Read(m_data, feature, current) || !GetCustomizedDefault(feature, reference) ||
            current == reference)
            continue;
        CWhyCstInfo why;
        (void)m_data->CheckOptionAndReset(nullptr, 0, feature, current.c_str(), &why);
        // No action, no causes and no solutions together mean that the rules accept the
        // application's value, which then stays.
        if (why.GetAction() == 0 && why.GetCauses().empty() && why.GetSolutions().empty()) continue;
        (void)m_data->SetOptionString(feature, reference);
        CFinalSolutionsInfo solutions;
        // The reference has been set by now, so the application's value is tried as a change from
        // it. If the engine agrees, its solutions are written; if not, nothing further is written
        // here for this feature.
        if (m_data->ApplyChange(nullptr, 0, feature, current.c_str(), &solutions))
            SetSolutions(m_data, solutions);
        else if (model && model->IsCustomizeLoaded() && solutions.GetWarning())
            messageDue = true;
    }
    // Raised after the loop, so several refused features lead to one message.
    if (messageDue)
        (void)CCstMessage_113(*m_data, StringModules(m_data), static_cast<HWND>(m_context)).Show();
}

void CDspBase::ApplyOpenRules()
{
    CFinalSolutionsInfo all;
    (void)m_data->ApplyChange(nullptr, 0, "AllProp", "OPEN", &all);
    // The solutions are written whether or not the change was accepted, unlike those of "DocProp"
    // below.
    SetSolutions(m_data, all);
    // Everything below concerns the document sheet only; a display without an owner stops here
    // too.
    if (!m_owner || m_owner->sheetKind != CSystemUIInfo::kDocumentSheet) return;

    QueueJobTypeCheck();
    // Posted and not sent, so the pending list runs from the message loop after the opening has
    // returned. The job-type message queued just above is then shown.
    if (m_owner->sheetWindow) (void)PostMessageW(m_owner->sheetWindow, kMsgRunPending, 0, 0);
    CheckVireolumePaperSize();
    CheckInputBin();

    CFinalSolutionsInfo document;
    // Only a refusal that carries a warning takes the other branch. An accepted change, or a
    // refusal without a warning, has its solutions applied.
    if (m_data->ApplyChange(nullptr, 0, "DocProp", "OPEN", &document) || !document.GetWarning()) {
        SetSolutions(m_data, document);
    } else {
        const CCustomizeInfo customize(m_data->GetDeviceModelMgr());
        bool hit = false;
        for (const CSolution& solution : document.GetSolutions()) {
            std::string current;
            // Only features the customisation forbids to change matter here, and their current
            // value is what gets checked, not the proposed solution.
            if (!customize.IsNotChange(solution.feature) || !Read(m_data, solution.feature, current))
                continue;
            if ((hit = ConflictsWithPrinterProperties(solution.feature, current))) break;
        }
        // Asked only when no single feature was the cause: the opening itself may conflict with a
        // printer property. If this finds nothing either, the solutions stay unapplied and the
        // checks below still run.
        if (!hit) hit = ConflictsWithPrinterProperties("DocProp", "OPEN");
        if (hit) {
            (void)CCstMessage_114(*m_data, StringModules(m_data), static_cast<HWND>(m_context)).Show();
            // Both flags go down: the owner's for the sheet, and this display's own, which
            // IsFlagSet reports. The return skips the passcode, margin and poster checks.
            m_owner->canChange = false;
            m_permission = false;
            return;
        }
    }

    std::string outputPaper;
    (void)Read(m_data, "OutputPaperSize", outputPaper);
    CheckSecurePrintPasscode();
    CheckMargins();
    if (const auto check = GetSessionSeams().checkPoster) check(m_data, "DocProp", "OPEN");
}

bool CDspBase::ConflictsWithPrinterProperties(const std::string& feature, const std::string& option)
{
    CWhyCstInfo why;
    (void)m_data->CheckOptionWithCapture(nullptr, 0, feature.c_str(), option.c_str(), &why);
    // The check's own result is not used. A printer property among either the causes or the
    // solutions is enough.
    return HasPrinterPropertyFeature(why.GetCauses()) || HasPrinterPropertyFeature(why.GetSolutions());
}

bool CDspBase::HasPrinterPropertyFeature(const std::list<CCstEntry>& features)
{
    for (const CCstEntry& entry : features) {
        std::list<std::string> type;
        // An entry whose type cannot be read is passed over, not counted as a printer property.
        if (FAILED(m_data->GetFeatureAttributeString(entry.feature, "*Featuretype:", type)) || type.empty() ||
            type.front() != "PRINTER_PROPERTY")
            continue;
        // rfind with position 0 matches only at the start of the name, so "pfsst_UseToolTip" is
        // left out while a name with "pfsst_" further in is not. These features and "PDLKind" do
        // not count even when typed as printer properties.
        if (entry.feature.rfind("pfsst_", 0) == 0 || entry.feature == "PDLKind") continue;
        return true;
    }
    return false;
}

void CDspBase::QueueJobTypeCheck()
{
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    // A job type that the customisation forbids to change is left alone, even if it cannot work.
    if (model && model->IsCustomizeLoaded() && CCustomizeInfo(model).IsNotChange("JobType")) return;
    if (!IsSamplePrintWithOneCopy() && !IsJobTypeWithoutUserId()) return;
    // The same pairs are written to the model and given to the message, so what it reports matches
    // what was done.
    const CFeatureOptionPairs change{{"JobType", "NormalPrint"}};
    // The job goes out as a normal print; the message tells the user once the page shows.
    for (const auto& [feature, option] : change) (void)m_data->SetOptionString(feature, option);
    AddPending(std::make_unique<CPendingMessage>(std::make_unique<CCstMessage_16>(
        *m_data, StringModules(m_data), static_cast<HWND>(m_context), change)));
}

bool CDspBase::IsSamplePrintWithOneCopy()
{
    // All three must hold: with "Copies" at "2" the sample print is left as it is.
    return IsSettingEqual(m_data, "PDLKind", "KVL") && IsSettingEqual(m_data, "JobType", "SamplePrint") &&
           IsSettingEqual(m_data, "Copies", "1");
}

bool CDspBase::IsJobTypeWithoutUserId()
{
    const CCustomizeInfo customize(m_data->GetDeviceModelMgr());
    // A job type that the customisation fixes or preselects is exempt from the check, even when
    // the user id is empty.
    if (customize.IsFixedToOption("JobType", "SamplePrint") ||
        customize.IsFixedToOption("JobType", "SecurePrint") ||
        customize.IsDefaultSelected("JobType", "SamplePrint") ||
        customize.IsDefaultSelected("JobType", "SecurePrint"))
        return false;
    const std::unique_ptr<CPreConfigInfo> preConfig = MakePreConfig(m_data->GetContext());
    // The same exemption for the pre-configuration, whether it enforces the job type or only makes
    // it the default. Without a pre-configuration the check goes on.
    if (preConfig && (preConfig->IsDefaultOptionSelected("JobType", "SamplePrint", m_data) ||
                      preConfig->IsEnforcedOptionSelected("JobType", "SamplePrint", m_data) ||
                      preConfig->IsDefaultOptionSelected("JobType", "SecurePrint", m_data) ||
                      preConfig->IsEnforcedOptionSelected("JobType", "SecurePrint", m_data)))
        return false;
    if (!IsSettingEqual(m_data, "PDLKind", "KVL")) return false;
    if (!IsSettingEqual(m_data, "JobType", "SamplePrint") &&
        !IsSettingEqual(m_data, "JobType", "SecurePrint"))
        return false;
    std::string user;
    // An id that cannot be read counts the same as an empty one.
    return !Read(m_data, "SecurePrintUserID", user) || user.empty();
}

void CDspBase::CheckSecurePrintPasscode()
{
    std::string passcode;
    if (!IsSettingEqual(m_data, "JobType", "SecurePrint") || !Read(m_data, "SecurePrintPasscode", passcode))
        return;
    // A passcode of exactly the minimum length passes: with a minimum of 4, "1234" returns here
    // and "123" goes on.
    if (passcode.size() >= static_cast<size_t>(GetMinPasscodeDigits(m_data))) return;
    const std::unique_ptr<CPreConfigInfo> preConfig = MakePreConfig(m_data->GetContext());
    std::string enforced;
    // Any enforced job type stops the change, whichever option it is, so the administrator's
    // choice is not overridden by the fallback to a normal print.
    if (preConfig && preConfig->GetEnforcedOption("JobType", enforced)) return;
    (void)m_data->SetOptionString("JobType", "NormalPrint");
}

void CDspBase::CheckMargins()
{
    std::string pdl;
    // Only a value that reads as "PS" ends the check; an unreadable one lets it continue.
    if (Read(m_data, "PDLKind", pdl) && pdl == "PS") return;
    const auto make = GetSessionSeams().makeMarginSets;
    if (!make) return;
    const std::unique_ptr<IMarginSets> sets = make(m_data);
    if (!sets) return;
    for (INT key = 1; key <= kMarginSets; ++key) {
        const std::string paper = sets->GetPaperSize(key);
        // A set without a defined paper has no size to compare its margins with.
        if (paper.empty() || paper == "NotDefined") continue;
        const std::unique_ptr<CPaperInfo> info = CPaperInfo::Create(m_data->GetDeviceModelMgr(), paper);
        if (!info) continue;
        // The RECT holds four distances from the edges, not the corners of a rectangle, so
        // opposite sides are added below.
        const RECT margins = sets->GetMargins(key);
        // 64 bits: the margins are the user's numbers and may be anything a 32-bit feature holds.
        const INT64 width = (INT64{info->GetWidth()} + 50) / 100;
        // Paper sizes are a hundred times finer than the margins, and adding 50 rounds to the
        // nearest unit: 29700 gives 297, and 27940 gives 279.
        const INT64 length = (INT64{info->GetLength()} + 50) / 100;
        // Equality fails too, as no printable area would be left: on a width of 210, margins of
        // 105 and 105 reset the set. Too much in one direction resets the whole set.
        if (INT64{margins.left} + margins.right >= width || INT64{margins.top} + margins.bottom >= length)
            sets->ResetToDefault(key);
    }
}

void CDspBase::CheckInputBin()
{
    std::string pdl;
    // Here an unreadable "PDLKind" ends the check, unlike in CheckMargins.
    if (!Read(m_data, "PDLKind", pdl) || pdl == "PS") return;
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    if (!model || model->GetTransferKind() != kDeviceTransferKind) return;
    // Both settings must hold before the tray is set to "Auto"; either one alone leaves "InputBin"
    // unchanged.
    if (IsSettingEqual(m_data, "PaperTraySelectionMethod", "Application") &&
        IsSettingEqual(m_data, "DefaultSource", "FormSource"))
        (void)m_data->SetOptionString("InputBin", "Auto");
}

void CDspBase::CheckVireolumePaperSize()
{
    std::string output;
    if (!IsSettingEqual(m_data, "PDLKind", "KVL") || !IsSettingEqual(m_data, "Vireolume", "On") ||
        !Read(m_data, "OutputPaperSize", output))
        return;
    std::list<std::string> allowed;
    // If the macro cannot be evaluated there is no list to judge by, and the output size is kept;
    // the test on the paper size below then still runs.
    if (m_data->EvaluateMacro("@CM_OutputPaperSize_CanSelectPaperSize", "OutputPaperSize", allowed) &&
        std::find(allowed.begin(), allowed.end(), output) == allowed.end()) {
        std::string first;
        // Without a default the size stays, but "Vireolume" is switched off all the same, so the
        // pair that is not allowed does not remain.
        if (FirstDefaultOption(m_data, "OutputPaperSize", first))
            (void)m_data->SetOptionString("OutputPaperSize", first);
        (void)m_data->SetOptionString("Vireolume", "Off");
        return;
    }
    // With any other output size the paper size is not checked. With this one the output follows
    // it, so the paper size itself must be acceptable.
    if (output != "SameAsPaperSize") return;
    std::list<std::string> forced;
    std::string paper;
    // This list works the other way round from the one above: a paper size found in it is replaced
    // by the first default.
    if (m_data->EvaluateMacro("@CM_PaperSize_ForcePaperType_CannotSelectBy_BypassPaperType", "PaperSize",
                              forced) &&
        Read(m_data, "PaperSize", paper) && std::find(forced.begin(), forced.end(), paper) != forced.end()) {
        std::string first;
        if (FirstDefaultOption(m_data, "PaperSize", first)) (void)m_data->SetOptionString("PaperSize", first);
    }
}

void CDspBase::ApplyHeaderFooterLimit()
{
    std::string pdl;
    if (Read(m_data, "PDLKind", pdl) && pdl == "PS") return;
    // Stays false when there is no printer name to try, so such a display is treated as that of an
    // ordinary user.
    bool administrator = false;
    if (m_owner && !m_owner->printerName.empty()) {
        PRINTER_DEFAULTSW defaults{};
        defaults.DesiredAccess = PRINTER_ALL_ACCESS;
        HANDLE printer = nullptr;
        // The opening itself is the test: it succeeds only for an account that is granted full
        // access to the printer. The handle has no other use and is closed at once.
        if (OpenPrinterW(m_owner->printerName.c_str(), &printer, &defaults)) {
            administrator = true;
            (void)ClosePrinter(printer);
        }
    }
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    const bool deviceKind = model && model->GetTransferKind() == kDeviceTransferKind;
    // The limit spares only an administrator whose transfer kind is not the device's. The device
    // kind is subject to it whatever the account's rights, and nothing is written unless
    // "HeaderFooterLimit" reads "On".
    if ((deviceKind || !administrator) && IsSettingEqual(m_data, "HeaderFooterLimit", "On"))
        (void)m_data->SetOptionString("IsEnableChangeHF", "True");
}

} // namespace Zqpf
