/*
 * Lists the printer's paper sizes twice, once from a settings model under the Unidrv core and once
 * under the PostScript core. CSampleSettings supplies the first model and CPostScriptSettings
 * builds the second; PrintPapers takes either through CDeviceModelMgr and prints the papers, the
 * matched spooler forms, the papers without a form and the fit-to-paper zoom. PrintPaper and its
 * helpers read one option's measurements and its form record. Both settings objects have to be
 * opened before their manager is used, and the first is gone before the second is built.
 */
#include "host/papers_command.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/paper/CFeature_PaperSize.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "host/error_text.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDeviceModelMgr;

// Room for the plug-in's part of the DEVMODE: its header and the value area.
constexpr WORD kPlugInPartSize = Zqpf::kPrivatePartHeaderSize + 4096;
// The transfer through which the user's printing preferences load.
constexpr INT kPrintingPreferences = 2;

// Micrometres as millimetres with one decimal, rounded.
std::string Millimetres(INT32 micrometres)
{
    // Rounds half away from zero by working on the magnitude: 215900 gives 2159 tenths, so
    // "215.9", and -4250 gives (4250 + 50) / 100 = 43, so "-4.3". The widening to long long lets
    // even the smallest INT32 be negated.
    const bool negative = micrometres < 0;
    const long long tenths = ((negative ? -static_cast<long long>(micrometres) : micrometres) + 50) / 100;
    return (negative ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// A 32-bit number attribute of a "PaperSize" option; false when it cannot be read.
bool Number(CDeviceModelMgr& manager, const std::string& option, const char* attribute, INT32& value)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // An answer shorter than four bytes counts as unreadable. The caller's value is left as it was
    // on failure, which Source relies on for its starting values.
    if (manager.GetOptionAttribute("PaperSize", option.c_str(), attribute, &type, &data, &size) != S_OK ||
        !data || size < sizeof(INT32))
        return false;
    // Copied byte by byte, since the answer is a byte pointer with no stated alignment for a
    // 32-bit number.
    std::memcpy(&value, data, sizeof value);
    return true;
}

// Gives a wide attribute of a "PaperSize" option in UTF-8, or an empty text when it cannot be read
// or has another type.
std::string WideAttribute(CDeviceModelMgr& manager, const std::string& option, const char* attribute)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (manager.GetOptionAttribute("PaperSize", option.c_str(), attribute, &type, &data, &size) != S_OK ||
        !data || type != kADT_UNICODE)
        return {};
    // The size counts bytes: 12 bytes are 6 UTF-16 units. The text is then cut at its first null,
    // so a counted terminator or padding does not reach the output.
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / sizeof(char16_t));
    if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    return Zqpf::WStringToUtf8(text);
}

// Where a paper comes from, by its record.
std::string Source(CDeviceModelMgr& manager, const std::string& option)
{
    // An unreadable "FormType" leaves -1 for the switch below, and an unreadable "FormID" is shown
    // as 0.
    INT32 formType = -1, formId = 0;
    (void)Number(manager, option, "FormType", formType);
    (void)Number(manager, option, "FormID", formId);
    const std::string form = "\"" + WideAttribute(manager, option, "FormName") + "\"";
    // The record type decides what identifies the paper: the form number and name for fixed and
    // shared papers, the name alone for the user's own form, the number alone for the custom size.
    switch (formType) {
    case Zqpf::CFeature_PaperSize::kFixedPaper:
        return "the printer's paper, spooler form " + std::to_string(formId) + " " + form;
    case Zqpf::CFeature_PaperSize::kCommonForm:
        return "a shared form, spooler form " + std::to_string(formId) + " " + form;
    case Zqpf::CFeature_PaperSize::kLocalForm:
        return "the user's own form " + form;
    case Zqpf::CFeature_PaperSize::kCustomSize:
        return "the custom size, paper code " + std::to_string(formId);
    default:
        return "no paper record";
    }
}

// The width is that of the longest keyword in the list, so the columns behind the keywords line
// up.
void PrintPaper(CDeviceModelMgr& manager, const std::string& option, size_t width)
{
    const std::unique_ptr<Zqpf::CPaperInfo> info = Zqpf::CPaperInfo::Create(&manager, option);
    std::u16string name;
    // With a width of 10, "A4" gets 8 blanks. The comparison comes first because the unsigned
    // subtraction would wrap for a keyword longer than the width.
    std::string line = "  " + option + std::string(width > option.size() ? width - option.size() : 0, ' ');
    if (manager.GetOptionDisplayNameW("PaperSize", option, name))
        line += " \"" + Zqpf::WStringToUtf8(name) + "\"";
    // Create may give no paper information, so the pointer is tested before its first use. A width
    // of 0 is treated alike: the paper stays in the list, but without measurements or source.
    if (!info || info->GetWidth() == 0) {
        std::printf("%s: (no size)\n", line.c_str());
        return;
    }
    line += ": " + Millimetres(info->GetWidth()) + " x " + Millimetres(info->GetLength()) +
            " mm, printable " + Millimetres(info->GetImageableWidth()) + " x " +
            Millimetres(info->GetImageableLength()) + " mm, margins " + Millimetres(info->GetLeftMargin()) +
            " left, " + Millimetres(info->GetTopMargin()) + " top, " + Millimetres(info->GetRightMargin()) +
            " right, " + Millimetres(info->GetBottomMargin()) + " bottom; " + Source(manager, option);
    std::printf("%s\n", line.c_str());
}

// The listing of one core's settings model.
void PrintPapers(CDeviceModelMgr& manager, const std::string& core)
{
    std::string current;
    (void)manager.GetOptionString("PaperSize", current);
    std::printf("Paper sizes of the printer \"%s\" under the %s, current paper %s:\n",
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), core.c_str(), current.c_str());
    std::vector<std::string> options;
    (void)manager.GetOptionNames("PaperSize", options, 0);
    // The column width has to be known before the first paper is printed, hence two passes over
    // the options.
    size_t width = 0;
    for (const std::string& option : options) width = std::max(width, option.size());
    for (const std::string& option : options) PrintPaper(manager, option, width);

    // The spooler forms behind the printer's papers, and the papers no form stands for.
    auto* feature = dynamic_cast<Zqpf::CFeature_PaperSize*>(manager.FindFeature("PaperSize"));
    std::string matched;
    std::vector<std::string> offered;
    // If the feature is not found or has another class, both lists stay empty and are printed as
    // "none".
    if (feature) {
        for (const Zqpf::CFormInfo& record : feature->GetModelPapers()) {
            // Every record's keyword goes into offered, whatever its type, but a spooler form is
            // listed for fixed papers alone.
            offered.push_back(record.keyword);
            if (record.formType != Zqpf::CFeature_PaperSize::kFixedPaper) continue;
            matched += (matched.empty() ? "" : ", ") + record.keyword + " -> " +
                       std::to_string(record.formId) + " \"" + Zqpf::WStringToUtf8(record.formName) + "\"";
        }
    }
    std::printf("Spooler forms matched: %s\n", matched.empty() ? "none" : matched.c_str());
    std::string unmatched;
    const char** own = nullptr;
    DWORD ownCount = 0;
    // A dynamic_cast of a null pointer gives null, so the case without a feature needs no test of
    // its own here.
    auto* plugIn = dynamic_cast<Zqpf::CFeature_PlugIn*>(feature);
    if (plugIn && plugIn->EnumModelOptions(&own, &ownCount) == S_OK) {
        // The model's own options are compared with the papers on offer: if the model knows A3, A4
        // and B4 and the records hold A3 and A4, B4 is printed. A null entry is skipped before it
        // can be compared as a string.
        for (DWORD i = 0; i < ownCount; ++i)
            if (own[i] && std::find(offered.begin(), offered.end(), own[i]) == offered.end())
                unmatched += (unmatched.empty() ? "" : ", ") + std::string(own[i]);
    }
    std::printf("Papers without a spooler form (not offered): %s\n",
                unmatched.empty() ? "none" : unmatched.c_str());

    std::string output;
    // The zoom line appears just when "OutputPaperSize" can be read; otherwise the listing ends
    // without it.
    if (manager.GetOptionString("OutputPaperSize", output) == S_OK)
        std::printf("Output paper %s: the pages of %s fit onto it at %u %%\n", output.c_str(),
                    current.c_str(), Zqpf::CalcFitToPaperZoom(&manager, current, output));
}

// The settings model as the PostScript core binds it, over the sample PPD and a DEVMODE of
// the public part, the PostScript core's part and a fresh plug-in part.
class CPostScriptSettings
{
public:
    // The manager goes first, while the printer, the helper and the DEVMODE it was given still
    // exist. The buffer and the helper follow as members after this body has run.
    ~CPostScriptSettings()
    {
        m_manager.reset();
        if (m_printer) ClosePrinter(m_printer);
    }

    // Call it once per object, before Manager(). On failure the reason is in error and the
    // destructor releases whatever was already opened.
    bool Open(std::string* error)
    {
        if (!OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr)) {
            *error = "the sample printer cannot be opened: " + ErrorText(GetLastError());
            return false;
        }
        const CDriverFile ppd = InstalledDriverFile(u"AURC4530.PPD");
        m_ppdPath = ppd.shown;
        m_ps.reset(plvcore::CPrintCoreHelperPS::Open(ppd.host, error));
        if (!m_ps) return false;
        // The member vector owns all three DEVMODE parts in a row. The manager and helper get
        // addresses inside it, so it must not be resized after this.
        m_devmode = plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, m_ps->Settings().PartSize(),
                                               kPlugInPartSize);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
        (void)m_ps->Settings().WriteDefaultPart(dm, static_cast<DWORD>(m_devmode.size()));
        // The helper is bound after its defaults are written, so it starts from a filled part.
        m_ps->Settings().BindCurrentDevmode(dm, static_cast<DWORD>(m_devmode.size()));
        BYTE* part = m_devmode.data() + sizeof(DEVMODEW) + m_ps->Settings().PartSize();
        // The part's first field takes four bytes while the constant is a WORD, so it is widened
        // before the copy. The signature follows at byte 4.
        const DWORD partSize = kPlugInPartSize;
        std::memcpy(part, &partSize, sizeof(partSize));
        std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));

        // The kind does not belong to one manager, so it is switched before this manager and its
        // description are made.
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverPostScript);
        m_manager = std::make_unique<CDeviceModelMgr>();
        // The description, helper, DEVMODE parts and printer are all handed over before Initialize
        // builds the model from them.
        m_manager->SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer));
        m_manager->SetCoreHelperPS(m_ps.get());
        m_manager->SetPublicData(dm);
        m_manager->SetPlugInParameter(part);
        m_manager->SetContext(m_printer);
        if (m_manager->Initialize(1, 0, 0) != S_OK) {
            *error = "the settings model of the sample printer cannot be built under the PostScript core";
            return false;
        }
        // Comes after Initialize, since the stored printing preferences are loaded into the model
        // that it has built.
        m_manager->TransferSettings(m_printer, kPrintingPreferences, false, false);
        return true;
    }

    // Dereferences the manager without a test, so it may be called just after Open has returned
    // true.
    CDeviceModelMgr& Manager() { return *m_manager; }
    const std::string& PpdPath() const { return m_ppdPath; }

private:
    // Members are destroyed in reverse order, so the manager stays behind the helper and the
    // buffer in this list. The handle is closed by the destructor.
    HANDLE m_printer = nullptr;
    std::string m_ppdPath;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> m_ps;
    std::vector<BYTE> m_devmode;
    std::unique_ptr<CDeviceModelMgr> m_manager;
};

} // namespace

int RunPapersCommand()
{
    std::string error;
    {
        // The inner block ends the Unidrv model before the PostScript one is opened, because Open
        // there switches the core kind both would depend on.
        CSampleSettings unidrv;
        if (!unidrv.Open(false, &error)) {
            // An empty error prints no line here, but the command still ends with 1.
            if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
            return 1;
        }
        PrintPapers(unidrv.Manager(), "Unidrv core (GPD " + unidrv.GpdPath() + ")");
    }
    std::printf("\n");
    CPostScriptSettings postScript;
    // By now the Unidrv list is already on standard output, so a failure here returns 1 after half
    // of the result was printed.
    if (!postScript.Open(&error)) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    PrintPapers(postScript.Manager(), "PostScript core (PPD " + postScript.PpdPath() + ")");
    return 0;
}

} // namespace plvhost
