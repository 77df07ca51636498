/*
 * Answers the renderer's questions about a device context by reading the settings model, the
 * printer's stored data and the job record, and copies the answers into buffers of the caller. The
 * Oem functions check their pointers, fetch a text or number from the model that the plug-in PDEV
 * points to, and report 1 for success and 0 for failure, apart from a few that return a paper code
 * or a pointer. Paper questions go through CVZJPaperUtility, which turns option attributes into
 * codes, sizes and margins. The job header path first completes the job record, then adjusts the
 * model, and only then has the PJL text made, because the text is built from both.
 */
#include "render/shell/bridges/oem_bridges.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/description/resource_dlls.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/foundation/printer_data.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CPjlMaker.h"
#include "framework/model/devcaps/device_caps.h"
#include "render/shell/job/stream/CQULBMaker.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include "platform/registry.h"
#include "platform/spooler.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

// Copies `value` and its terminator into `buffer` when both fit.
int CopyOut(const std::string& value, DWORD size, char* buffer)
{
    // The terminator counts: a text of 3 characters needs a size of 4. A text that does not fit is
    // refused whole, never cut. An empty text is a valid answer here, unlike in the wide overload
    // below.
    if (!buffer || value.size() + 1 > size) return 0;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 1;
}

int CopyOut(const std::u16string& value, size_t capacity, WCHAR* buffer)
{
    // An empty value counts as no answer, so callers can pass on a failed lookup without testing
    // it first. The capacity is in characters, not bytes.
    if (!buffer || value.empty() || value.size() + 1 > capacity) return 0;
    std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    return 1;
}

// The text of the printer's data value `name`, empty when it is missing or no text.
std::u16string PrinterDataText(HANDLE printer, const WCHAR* name)
{
    if (!printer) return {};
    DWORD type = 0;
    DWORD needed = 0;
    // The first call passes no buffer and serves to learn the type and the size in bytes;
    // ERROR_MORE_DATA is therefore the expected result, and any other means there is no text to
    // fetch.
    if (GetPrinterDataW(printer, name, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || needed < sizeof(WCHAR))
        return {};
    // One more zero character than the data needs ends the text even when it was stored without a
    // terminator: 6 bytes give 4 characters, the last of them zero.
    std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, 0);
    if (GetPrinterDataW(printer, name, &type, reinterpret_cast<BYTE*>(text.data()), needed, &needed) !=
        ERROR_SUCCESS)
        return {};
    // Building from the pointer stops at the first zero, which drops the stored terminator and the
    // spare character.
    return std::u16string(text.data());
}

} // namespace

int OemGetDeviceKeyword(COemPDEVUni* pdev, const char* keyword, DWORD size, char* buffer)
{
    if (!pdev || !pdev->m_pDeviceModel || !keyword) return 0;
    std::string value;
    if (pdev->m_pDeviceModel->GetGlobalAttributeString(keyword, value) != S_OK) return 0;
    return CopyOut(value, size, buffer);
}

int OemGetOptionKeyword(COemPDEVUni* pdev, const char* feature, const char* key, DWORD size, char* buffer)
{
    if (!pdev || !pdev->m_pDeviceModel || !feature || !key) return 0;
    Zqpf::CDeviceModelMgr* model = pdev->m_pDeviceModel;
    std::string option;
    std::list<std::string> values;
    // The selected option's own attribute wins, and of several values the first is handed out.
    if (model->GetOptionString(feature, option) == S_OK && !option.empty() &&
        model->GetOptionAttributeString(feature, option, key, values) == S_OK && !values.empty())
        return CopyOut(values.front(), size, buffer);
    // A number feature ("Copies") keeps its limits on the feature itself.
    values.clear();
    // A failed lookup above may have left values behind, hence the clearing before this second
    // source is asked.
    if (model->GetFeatureAttributeString(feature, key, values) != S_OK || values.empty()) return 0;
    return CopyOut(values.front(), size, buffer);
}

int OemGetCurrentOption(COemPDEVUni* pdev, const char* feature, WORD size, char* buffer)
{
    if (!pdev || !pdev->m_pDeviceModel || !feature || !buffer) return 0;
    std::string option;
    // An empty option passes here and is copied as an empty text with result 1, whereas
    // CurrentOption below treats it as a failure.
    if (pdev->m_pDeviceModel->GetOptionString(feature, option) != S_OK) return 0;
    return CopyOut(option, size, buffer);
}

int OemGetPjlMaxLength(COemPDEVUni* pdev, const char* option, LONG* value)
{
    if (!pdev || !pdev->m_pDeviceModel || !option || !value) return 0;
    std::list<std::string> values;
    if (pdev->m_pDeviceModel->GetOptionAttributeString("PJLInfo", option, "*MaxLength:", values) != S_OK ||
        values.empty())
        return 0;
    const std::string& text = values.front();
    LONG number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be a number: "128" is accepted, while "128K" stops before its end and
    // is refused. The caller's value is then left as it was.
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    *value = number;
    return 1;
}

int OemBase64Field(const char* text, char* field, DWORD size)
{
    if (!text || !field || size == 0) return 0;
    const std::string encoded = Zqpf::EncryptString(text);
    // An empty result for a text that is not empty means the encoding failed; an empty text may
    // encode to nothing and still succeeds.
    if (encoded.empty() && text[0]) return 0;
    if (encoded.size() + 1 > size) return 0;
    // The whole field is cleared first, so no bytes of an earlier, longer value remain behind the
    // terminator.
    std::memset(field, 0, size);
    std::memcpy(field, encoded.c_str(), encoded.size() + 1);
    return 1;
}

int OemIsBypassPaperTypeAllowed(COemPDEVUni* pdev, const char* option)
{
    if (!pdev || !pdev->m_pDeviceModel || !option) return 0;
    Zqpf::CDeviceModelMgr* model = pdev->m_pDeviceModel;
    std::list<std::string> allowed;
    // The macro fills the list with the paper type names it allows; the option is then looked up
    // by exact name. A macro that cannot be evaluated allows nothing.
    if (!Zqpf::EvaluateConstraintMacro(model->GetPlugInDescription(), model, "@CM_PaperType_CanSelectWhen_Duplex",
                                       "BypassPaperType", &allowed))
        return 0;
    for (const std::string& name : allowed)
        if (name == option) return 1;
    return 0;
}

// Looks in the printer's stored data first and in the device description second. A name found in
// the description is stored with the printer, so that the next call can stop at the first source.
// The buffer must hold kOemResourceDllChars characters.
int OemGetResourceStringDll(COemPDEVUni* pdev, WCHAR* buffer)
{
    if (!pdev || !buffer) return 0;
    HANDLE printer = pdev->m_hPrinter;
    if (!printer && pdev->m_pDeviceModel) printer = pdev->m_pDeviceModel->GetContext();
    // A stored name ends the search even if it is too long for the buffer: the result is then 0
    // and the description is not asked.
    if (const std::u16string stored = PrinterDataText(printer, u"ResourseStringdll"); !stored.empty())
        return CopyOut(stored, kOemResourceDllChars, buffer);
    if (!pdev->m_pDeviceModel) return 0;
    std::u16string list;
    if (!Zqpf::GetDefaultResourceDLLFromDescription(pdev->m_pDeviceModel->GetPlugInDescription(), "String", list))
        return 0;
    // The entry names its kind's libraries; the one after the first comma is the string library.
    const size_t comma = list.find(u',');
    // From "x,y" this keeps "y"; a list without a comma is taken as it stands.
    std::u16string name = comma == std::u16string::npos ? list : list.substr(comma + 1);
    const std::vector<std::u16string> names = Zqpf::SplitLibraryList(name);
    if (names.empty()) return 0;
    name = names.front();
    // The caller gets the name before it is stored, so a printer that cannot be opened for writing
    // does not change the result.
    if (!CopyOut(name, kOemResourceDllChars, buffer)) return 0;
    // Kept as the printer's data for the next device context; a handle of this context may not
    // write, so the printer is opened again with the right to.
    if (CXLBufferPtr<PRINTER_INFO_5W> info{XLGetPrinterInfo5(printer)}; info && info->pPrinterName) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE writable = nullptr;
        if (OpenPrinterW(info->pPrinterName, &writable, &defaults) && writable) {
            (void)Zqpf::SetPrinterDataString(writable, u"", u"ResourseStringdll", name);
            // The handle opened here belongs to this function and has to be closed here; the
            // PDEV's own handle is left open.
            ClosePrinter(writable);
        }
    }
    return 1;
}

namespace {

// Folds a null PDEV and a PDEV without a model into one null, so callers need a single test.
Zqpf::CDeviceModelMgr* Model(COemPDEVUni* pdev)
{
    return pdev ? pdev->m_pDeviceModel : nullptr;
}

bool CurrentOption(COemPDEVUni* pdev, const char* feature, std::string& option)
{
    Zqpf::CDeviceModelMgr* model = Model(pdev);
    // Success promises a text that is not empty.
    return model && model->GetOptionString(feature, option) == S_OK && !option.empty();
}

// Both keywords mean that the output paper follows the document's paper size, so neither may be
// looked up as a size of its own.
bool IsSameAsPaper(const std::string& option)
{
    return option == "INITIAL" || option == "SameAsPaperSize";
}

bool Decimal(const std::string& text, LONG* value)
{
    LONG number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing characters make the text invalid, and `value` is written on success only, so a
    // caller's default survives a failure.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *value = number;
    return true;
}

constexpr const char* kCustomSize = "SpecifySize";
constexpr const char* kFallbackPaper = "A4";

} // namespace

CVZJPaperUtility::~CVZJPaperUtility() = default;

bool CVZJPaperUtility::Option(const char* feature, std::string& option) const
{
    return m_model && m_model->GetOptionString(feature, option) == S_OK && !option.empty();
}

// Reads an attribute's values as decimals. One value that is no number fails the whole call and
// may leave `numbers` partly filled. An attribute with an empty list succeeds with no numbers,
// which is why callers check the size before indexing.
bool CVZJPaperUtility::Numbers(const char* feature, const std::string& option, const char* attribute,
                               std::vector<LONG>& numbers) const
{
    std::list<std::string> values;
    if (!m_model || m_model->GetOptionAttributeString(feature, option, attribute, values) != S_OK) return false;
    numbers.clear();
    for (const std::string& value : values) {
        LONG number = 0;
        if (!Decimal(value, &number)) return false;
        numbers.push_back(number);
    }
    return true;
}

// The custom size has a fixed code and is answered without the model; other options take theirs
// from the *DdmMap: attribute. 0 means that no code was found.
WORD CVZJPaperUtility::PaperCode(const std::string& option) const
{
    if (option == kCustomSize) return kOemPaperUserSize;
    std::list<std::string> values;
    UINT32 code = 0;
    if (!m_model || m_model->GetOptionAttributeString("PaperSize", option, "*DdmMap:", values) != S_OK ||
        values.empty() || !Zqpf::ParseUInt(values.front().c_str(), &code))
        return 0;
    return static_cast<WORD>(code);
}

bool CVZJPaperUtility::IsSpecifyMarginsOn() const
{
    std::string on;
    // A model without this feature counts as off.
    return Option("SpecifyMargins", on) && on == "On";
}

WORD CVZJPaperUtility::GetPaperSizeCode() const
{
    std::string option;
    return Option("PaperSize", option) ? PaperCode(option) : 0;
}

WORD CVZJPaperUtility::GetOutputPaperSizeCode() const
{
    std::string option;
    if (!Option("OutputPaperSize", option)) return 0;
    // Following the paper size has its own code, so the caller can tell it from 0, which means the
    // setting could not be read.
    if (IsSameAsPaper(option)) return kOemPaperNoOutputSize;
    return PaperCode(option);
}

// Returns the code of the first paper, in the model's order, whose two sides both lie within the
// tolerance. Width and height are not swapped, so a size given in the other orientation does not
// match.
WORD CVZJPaperUtility::FindPaperSizeByDimension(LONG width, LONG height) const
{
    std::vector<std::string> options;
    if (!m_model || m_model->GetOptionNames("PaperSize", options, 0) != S_OK) return 0;
    for (const std::string& option : options) {
        std::vector<LONG> size;
        if (!Numbers("PaperSize", option, "PaperDimension", size) || size.size() < 2) continue;
        // The limits themselves are outside: for a side of 210000, values from 209001 to 210999
        // match.
        if (width <= size[0] - 1000 || width >= size[0] + 1000 || height <= size[1] - 1000 ||
            height >= size[1] + 1000)
            continue;
        const WORD code = PaperCode(option);
        // A paper without a code, or the custom size, does not end the search, as a later paper of
        // the same size may have a usable code.
        if (code != 0 && code != kOemPaperUserSize) return code;
    }
    return 0;
}

// Either output may be null when it is not wanted. Both are written only after every lookup has
// succeeded, so OemGetDefaultPaperSize keeps its fallback code and name together on failure.
bool CVZJPaperUtility::GetDefaultPaperSize(WORD* code, std::string* keyword) const
{
    std::list<std::string> defaults;
    if (!m_model || m_model->GetFeatureAttributeString("PaperSize", "*DefaultOption:", defaults) != S_OK ||
        defaults.empty())
        return false;
    std::list<std::string> numbers;
    LONG number = 0;
    if (m_model->GetOptionAttributeString("PaperSize", defaults.front(), "*DdmMap:", numbers) != S_OK ||
        numbers.empty() || !Decimal(numbers.front(), &number))
        return false;
    if (code) *code = static_cast<WORD>(number);
    if (keyword) *keyword = defaults.front();
    return true;
}

std::u16string CVZJPaperUtility::GetFormName(const char* option) const
{
    if (!option || !m_model) return {};
    // The form type is a number the paper feature answers in binary; a model of texts gives it
    // as a decimal.
    LONG type = -1;
    std::vector<LONG> numbers;
    DWORD kind = 0, size = 0;
    PBYTE data = nullptr;
    // An attribute that reads as an empty list falls through to the binary form as well.
    if (Numbers("PaperSize", option, "FormType", numbers) && !numbers.empty())
        type = numbers.front();
    else if (m_model->GetOptionAttribute("PaperSize", option, "FormType", &kind, &data, &size) == S_OK && data &&
             size >= sizeof(INT32)) {
        INT32 value = 0;
        // Copied bytewise, since the data is a plain byte pointer with no promise of alignment for
        // an INT32.
        std::memcpy(&value, data, sizeof value);
        type = value;
    }
    std::list<std::string> names;
    // Form names are given for types 0 and 1 only; other papers yield an empty name, which the
    // wide CopyOut reports as failure.
    if ((type != 0 && type != 1) ||
        m_model->GetOptionAttributeString("PaperSize", option, "FormName", names) != S_OK || names.empty())
        return {};
    return Zqpf::Utf8ToWString(names.front());
}

// Fills the record with the margins that apply to the current paper: those of a matching per-paper
// entry if that mode is on, otherwise the common ones. The setting names are built from a prefix
// and a side, so choosing the prefix chooses the whole set.
bool CVZJPaperUtility::GetPaperSelection(XLMarginsRecord* record) const
{
    if (!record || !m_model) return false;
    INT devmodePaper = 0;
    // A missing value is recorded as 0 and does not stop the margins from being read.
    if (m_model->GetOptionInt("dmPaperSize", devmodePaper) != S_OK) devmodePaper = 0;
    const WORD code = GetPaperSizeCode();
    std::string paper;
    if (!Option("PaperSize", paper)) return false;
    std::string prefix = "Margins_";
    // The common margins are recorded under the custom-size code; a matching entry replaces it
    // with the paper's own code.
    WORD recordCode = kOemPaperUserSize;
    std::string perPaper;
    if (Option("SpecifyMarginsPaperSize", perPaper) && perPaper == "On") {
        for (int entry = 1; entry <= 6; ++entry) {
            const std::string name = "MarginsEntry" + std::to_string(entry) + "_";
            std::string named;
            // The first entry naming the current paper wins. If entry 3 does, the prefix becomes
            // "MarginsEntry3_" and the first margin read is "MarginsEntry3_Left".
            if (!Option((name + "PaperSize").c_str(), named) || named == "NotDefined" || named != paper) continue;
            prefix = name;
            recordCode = code;
            break;
        }
    }
    WORD margins[4] = {};
    const char* sides[] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        INT value = 0;
        // The four margins count as one set: if one is missing, the record is cleared so that no
        // partial set is used.
        if (m_model->GetOptionInt(prefix + sides[i], value) != S_OK) {
            *record = XLMarginsRecord{};
            return false;
        }
        margins[i] = static_cast<WORD>(value);
    }
    *record = XLMarginsRecord{static_cast<WORD>(devmodePaper), recordCode, margins[0], margins[1], margins[2],
                              margins[3]};
    return true;
}

bool CVZJPaperUtility::GetPaperDimension(const char* option, LONG* width, LONG* height) const
{
    std::vector<LONG> size;
    if (!option || !width || !height || !Numbers("PaperSize", option, "PaperDimension", size) || size.size() < 2)
        return false;
    *width = size[0];
    *height = size[1];
    return true;
}

// Asks the output paper feature first and falls back to the paper size feature for an option that
// has no dimension there.
bool CVZJPaperUtility::GetOutputPaperDimension(const char* option, LONG* width, LONG* height) const
{
    std::vector<LONG> size;
    if (!option || !width || !height) return false;
    if (Numbers("OutputPaperSize", option, "PaperDimension", size) && size.size() >= 2) {
        *width = size[0];
        *height = size[1];
        return true;
    }
    return GetPaperDimension(option, width, height);
}

// The attribute lists its numbers in the order b, d, c, a. OemGetImageableArea takes a and c as
// left and right, and b and d as heights above the bottom edge, so the order of these assignments
// must match its use.
bool CVZJPaperUtility::GetImageableArea(const char* option, LONG* a, LONG* b, LONG* c, LONG* d) const
{
    std::vector<LONG> area;
    if (!option || !a || !b || !c || !d || !Numbers("PaperSize", option, "ImageableArea", area) || area.size() < 4)
        return false;
    *b = area[0];
    *d = area[1];
    *c = area[2];
    *a = area[3];
    return true;
}

// No size is passed in: the buffer must hold kOemPaperKeywordBytes bytes.
int OemGetPaperSizeOption(COemPDEVUni* pdev, char* buffer)
{
    std::string option;
    if (!buffer || !CurrentOption(pdev, "PaperSize", option)) return 0;
    return CopyOut(option, kOemPaperKeywordBytes, buffer);
}

int OemGetOutputPaperSizeOption(COemPDEVUni* pdev, char* buffer)
{
    std::string option;
    if (!buffer || !CurrentOption(pdev, "OutputPaperSize", option)) return 0;
    // The caller gets a real paper keyword here, never the one that means "same as paper".
    if (IsSameAsPaper(option)) return OemGetPaperSizeOption(pdev, buffer);
    return CopyOut(option, kOemPaperKeywordBytes, buffer);
}

int OemGetPaperFormName(COemPDEVUni* pdev, const char* keyword, WCHAR* buffer)
{
    if (!Model(pdev) || !keyword || !buffer) return 0;
    return CopyOut(CVZJPaperUtility(Model(pdev)).GetFormName(keyword), kOemFormNameChars, buffer);
}

int OemGetPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height)
{
    if (!Model(pdev)) return 0;
    return CVZJPaperUtility(Model(pdev)).GetPaperDimension(keyword, width, height) ? 1 : 0;
}

int OemGetOutputPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height)
{
    if (!Model(pdev)) return 0;
    return CVZJPaperUtility(Model(pdev)).GetOutputPaperDimension(keyword, width, height) ? 1 : 0;
}

// Needs the paper's height to turn the vertical values over. With a height of 297000, a top at
// 292000 above the bottom edge becomes 5000 from the top, and a bottom at 5000 becomes 292000.
int OemGetImageableArea(COemPDEVUni* pdev, const char* keyword, LONG* left, LONG* top, LONG* right, LONG* bottom)
{
    LONG width = 0, height = 0, a = 0, b = 0, c = 0, d = 0;
    // Built before the model is tested; the condition below tests it first, so no lookup runs on a
    // null model.
    const CVZJPaperUtility paper(Model(pdev));
    if (!Model(pdev) || !left || !top || !right || !bottom || !paper.GetPaperDimension(keyword, &width, &height) ||
        !paper.GetImageableArea(keyword, &a, &b, &c, &d))
        return 0;
    // The model measures top and bottom upward from the bottom edge; the renderer's paper
    // records measure down from the top edge.
    *left = a;
    *right = c;
    *top = height - b;
    *bottom = height - d;
    return 1;
}

// Has an answer even without a PDEV or a model: the built-in code and "A4".
WORD OemGetDefaultPaperSize(COemPDEVUni* pdev, char* keyword, DWORD size)
{
    WORD code = kOemPaperDefaultCode;
    std::string name = kFallbackPaper;
    if (Model(pdev)) (void)CVZJPaperUtility(Model(pdev)).GetDefaultPaperSize(&code, &name);
    // The strict comparison leaves room for the terminator. A keyword that does not fit is not
    // written, but the code is still returned.
    if (keyword && name.size() < size) std::memcpy(keyword, name.c_str(), name.size() + 1);
    return code;
}

int OemGetMarginsPaperInfo(COemPDEVUni* pdev, XLMarginsRecord* margins)
{
    if (!Model(pdev) || !margins) return 0;
    const CVZJPaperUtility paper(Model(pdev));
    // The switch is tested first, so the caller's record stays untouched while custom margins are
    // off.
    return paper.IsSpecifyMarginsOn() && paper.GetPaperSelection(margins) ? 1 : 0;
}

int OemIsOutputColorPreConfigured(HANDLE printer)
{
    if (!printer) return 0;
    // Only an option the administrator enforces fixes the colour; a preset default is the
    // user's to change.
    const Zqpf::CPreConfigInfo preConfig(printer, nullptr);
    std::string option;
    return preConfig.GetEnforcedOption("OutputColor", option) ? 1 : 0;
}

int OemGetMailboxNumber(COemPDEVUni* pdev, WCHAR* buffer)
{
    // The number the user typed: the job monitor shows the job as going to that mailbox (the
    // feature's display text is only its label).
    std::string value;
    if (!buffer || !CurrentOption(pdev, "MailboxNumber", value)) return 0;
    // The buffer must hold 512 characters, terminator included.
    return CopyOut(Zqpf::Utf8ToWString(value), 512, buffer);
}

// --- the job header -------------------------------------------------------------------------

void PrepareHeaderSettings(Zqpf::IDeviceModelMgr* model, Zqpf::CJobInfo* record, const std::function<void()>& resolve)
{
    if (!model) return;
    std::string kind;
    // PostScript jobs, and models that do not tell their kind, keep their settings unchanged.
    if (model->GetOptionString("PDLKind", kind) != S_OK || kind == "PS") return;
    // A mailbox taken from the request changes the output: the job's settings are resolved
    // again over it.
    if (record && Zqpf::ApplySystemMailbox(model, record->GetItemString(Zqpf::CJobInfo::DefaultOutputMethod)) &&
        resolve)
        resolve();
    std::string method;
    // Read after the mailbox has been applied, so an output method set by it is seen here. Any
    // method with "MailBin" in its name turns offset stacking off.
    if (model->GetOptionString("OutputMethod", method) == S_OK && method.find("MailBin") != std::string::npos)
        (void)model->SetOptionString("OffsetStacking", "None");
}

// Makes the header when `which` is 1 and the trailer otherwise. On success the caller owns the
// bytes and releases them with free; on failure neither output is written.
int OemMakeJclHeader(COemPDEVUni* pdev, BYTE** bytes, DWORD* length, int which, const INT* sheets,
                     Zqpf::CJobInfo* record, bool received)
{
    if (!pdev || !pdev->m_pDeviceModel || !bytes || !length) return 0;
    Zqpf::CDeviceModelMgr* model = pdev->m_pDeviceModel;
    Zqpf::CJobInfo collected;
    Zqpf::CJobInfo* info = record ? record : &collected;
    // A record that was received complete is used as it stands. One that is supplied but not
    // received is filled in here, in the caller's own object.
    if (!record || !received) {
        // Without the render data's record the job is described from the spooler and the model.
        info->SetDeviceModelMgr(model);
        info->SetUtf8(Zqpf::IsPJLUTF8(model));
        // Only the local record is reset, so what a caller's record already holds is not wiped by
        // this call.
        if (!record) info->Reset();
        if (const XLPDEV* context = pdev->m_pXLPDEV) {
            const DWORD jobId = context->jobId;
            (void)info->SetItemData(Zqpf::CJobInfo::JobId, &jobId, sizeof jobId);
        }
        HANDLE printer = pdev->m_hPrinter ? pdev->m_hPrinter : model->GetContext();
        // If the spooler gives nothing, the settings and the owner are gathered without it.
        if (!info->Collect(printer)) {
            info->CollectJobSettings();
            info->SetJobOwnerFromDll();
        }
        // Set after collecting, so the name kept by the renderer context replaces a collected one,
        // unless it is empty.
        if (pdev->m_pXLPDEV && pdev->m_pXLPDEV->documentName[0])
            (void)info->SetItemW(Zqpf::CJobInfo::DocumentName, pdev->m_pXLPDEV->documentName);
    }
    PrepareHeaderSettings(model, info, [model] { (void)model->PrepareRenderSettings(); });
    std::string text;
    // The ticket of the special pages, when the model asks for one, opens the header; the
    // trailer never carries it.
    CQULBMaker ticket(model, info);
    if (which == 1 && ticket.IsEnabled()) (void)ticket.Build(text);
    Zqpf::CPjlMaker maker(model, info, sheets);
    const bool made = which == 1 ? maker.MakeHeader(text) : maker.MakeTrailer(text);
    // An empty text counts as a failure, so success comes with at least one byte.
    if (!made || text.empty()) return 0;
    // The bytes carry no terminator; the length is the only mark of their end.
    auto* out = static_cast<BYTE*>(std::malloc(text.size()));
    if (!out) return 0;
    std::memcpy(out, text.data(), text.size());
    *bytes = out;
    *length = static_cast<DWORD>(text.size());
    return 1;
}

int OemGetJobTypeText(char* buffer, const Zqpf::CJobInfo* record)
{
    if (!buffer || !record) return 0;
    // A cut job type would name another type: a text that does not fit is not handed out.
    return CopyOut(record->GetItemString(Zqpf::CJobInfo::JobType), kOemJobTypeBytes, buffer);
}

// Lays five texts out at fixed offsets in a block of kOemJobInfoStringsSize bytes. The block is
// cleared first, so an item that is missing, is no text or is too long reads as an empty string.
int OemGetJobInfoStrings(const Zqpf::CJobInfo* record, BYTE* out)
{
    if (!record || !out) return 0;
    std::memset(out, 0, kOemJobInfoStringsSize);
    struct Place
    {
        size_t offset, bytes;
        UINT item;
    };
    // The places follow one another without gaps: 0 + 522 = 522, 522 + 522 = 1044, 1044 + 32 =
    // 1076, 1076 + 514 = 1590. Sizes are in bytes, so 522 holds 260 characters and a terminator.
    static constexpr Place kPlaces[] = {{0, 522, Zqpf::CJobInfo::HostName},
                                        {522, 522, Zqpf::CJobInfo::DocumentName},
                                        {1044, 32, Zqpf::CJobInfo::HostAddress},
                                        {1076, 514, Zqpf::CJobInfo::UserName},
                                        {1590, 522, Zqpf::CJobInfo::PrinterName}};
    for (const Place& place : kPlaces) {
        if (record->GetItemType(place.item) != Zqpf::CJobInfo::TypeText) continue;
        std::u16string text;
        if (!record->GetItemW(place.item, text, place.bytes) || (text.size() + 1) * sizeof(WCHAR) > place.bytes)
            continue;
        std::memcpy(out + place.offset, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    }
    return 1;
}

// Converts the name to UTF-16 and walks the records until one has the same name. The result points
// into the caller's table and lives as long as it does. An empty name finds nothing, because a
// record with an empty name ends the table.
const BYTE* OemFindFontEntry(const BYTE* table, const char* name)
{
    if (!table || !name) return nullptr;
    const int bytes = static_cast<int>(std::strlen(name));
    std::u16string wide;
    // Shift-JIS is tried before UTF-8, so bytes valid in both are read as Shift-JIS. The strict
    // flag makes invalid bytes fail, which is what moves the loop on to the second code page.
    for (UINT codePage : {932u, 65001u}) {
        const int n = bytes ? MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name, bytes, nullptr, 0) : 0;
        if (bytes && n <= 0) continue;
        wide.assign(static_cast<size_t>(n), u'\0');
        if (n) (void)MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name, bytes, wide.data(), n);
        break;
    }
    // Neither code page could read the name, so there is nothing to compare.
    if (bytes && wide.empty()) return nullptr;
    constexpr size_t kNameUnits = (kOemFontRecordSize - kOemFontRecordNameOffset) / sizeof(WCHAR);
    // The loop has no count to stop it: the table must end with a record whose name is empty.
    for (const BYTE* record = table;; record += kOemFontRecordSize) {
        WCHAR stored[kNameUnits];
        // Copied out because the table is plain bytes and a name in it may not be aligned for
        // WCHAR.
        std::memcpy(stored, record + kOemFontRecordNameOffset, sizeof stored);
        size_t length = 0;
        while (length < kNameUnits && stored[length]) ++length;
        // The length is capped at the field's size, so a name that fills it needs no terminator.
        if (length == 0) return nullptr;
        if (std::u16string_view(stored, length) == wide) return record;
    }
}
