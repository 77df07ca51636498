/*
 * Answers the renderer's questions about the current print settings by looking them up in the
 * settings model that the PDEV points to. A request usually goes from a feature name to its
 * current option, then to an attribute of that option, whose text is parsed strictly or copied out
 * whole. Shared helpers do the null checks, the number parsing and the bounded copy, so the public
 * calls mostly combine them and choose a fallback. Nothing is cached here: a call reads the model
 * or the printer data afresh.
 */
#include "render/shell/oem_bridges.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/description/resource_dlls.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/engine/XLPDEV.h"
#include "render/shell/COemPDEVUni.h"

#include "platform/errors.h"

#include "platform/registry.h"
#include "platform/spooler.h"

#include <charconv>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// Copies `value` and its terminator into `buffer` when both fit.
int CopyOut(const std::string& value, DWORD size, char* buffer)
{
    // The terminator counts towards the room: with a size of 32, a value of 31 characters fits and
    // one of 32 is refused. An empty value is copied as a lone terminator and counts as success.
    if (!buffer || value.size() + 1 > size) return 0;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 1;
}

int CopyOut(const std::u16string& value, size_t capacity, WCHAR* buffer)
{
    // Unlike the narrow version, this one refuses an empty text, so callers can pass on a failed
    // lookup without testing it. The capacity is in characters, not bytes.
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
    // Asking with no buffer is expected to fail with ERROR_MORE_DATA and report the type and size;
    // another result means that there is nothing to read.
    if (GetPrinterDataW(printer, name, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || needed < sizeof(WCHAR))
        return {};
    // The extra zeroed element terminates the text even when the stored data has no terminator: 10
    // bytes give 6 elements, of which the second call can fill 5. If the value has grown in
    // between, that call fails and the answer is empty.
    std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, 0);
    if (GetPrinterDataW(printer, name, &type, reinterpret_cast<BYTE*>(text.data()), needed, &needed) !=
        ERROR_SUCCESS)
        return {};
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
    // The option's own attribute wins. Once it is found its copy decides the result, so a value
    // too long for the buffer gives 0 and does not fall through to the feature.
    if (model->GetOptionString(feature, option) == S_OK && !option.empty() &&
        model->GetOptionAttributeString(feature, option, key, values) == S_OK && !values.empty())
        return CopyOut(values.front(), size, buffer);
    // A number feature ("Copies") keeps its limits on the feature itself.
    values.clear();
    if (model->GetFeatureAttributeString(feature, key, values) != S_OK || values.empty()) return 0;
    return CopyOut(values.front(), size, buffer);
}

int OemGetCurrentOption(COemPDEVUni* pdev, const char* feature, WORD size, char* buffer)
{
    if (!pdev || !pdev->m_pDeviceModel || !feature || !buffer) return 0;
    std::string option;
    // An empty option that the model reports with S_OK is still copied as an empty text, whereas
    // CurrentOption treats it as missing.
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
    // The whole text has to be consumed: "80" is taken, while "80 ", "+80" and an empty text are
    // refused. A leading minus is accepted, so the result can be negative.
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    *value = number;
    return 1;
}

int OemBase64Field(const char* text, char* field, DWORD size)
{
    if (!text || !field || size == 0) return 0;
    const std::string encoded = Zqpf::EncryptString(text);
    // An empty result is a failure only for a text that had something to encode; an empty text may
    // end as an all-zero field.
    if (encoded.empty() && text[0]) return 0;
    if (encoded.size() + 1 > size) return 0;
    // The size was checked before this point, so a refused text leaves the old field intact.
    // Clearing the whole field keeps bytes of a longer earlier value from remaining behind the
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
    if (!Zqpf::EvaluateConstraintMacro(model->GetPlugInDescription(), model, "@CM_PaperType_CanSelectWhen_Duplex",
                                       "BypassPaperType", &allowed))
        return 0;
    for (const std::string& name : allowed)
        if (name == option) return 1;
    return 0;
}

// The call has no size parameter, so the caller's buffer must have room for kOemResourceDllChars
// characters. The PDEV's own printer handle is preferred, then the model's; when neither source
// yields a name, the final copy refuses the empty text and the answer is 0.
int OemGetResourceStringDll(COemPDEVUni* pdev, WCHAR* buffer)
{
    if (!pdev || !buffer) return 0;
    HANDLE printer = pdev->m_hPrinter;
    if (!printer && pdev->m_pDeviceModel) printer = pdev->m_pDeviceModel->GetContext();
    std::u16string name = PrinterDataText(printer, u"ResourseStringdll");
    if (name.empty() && pdev->m_pDeviceModel) {
        std::u16string list;
        if (Zqpf::GetDefaultResourceDLLFromDescription(pdev->m_pDeviceModel->GetPlugInDescription(), "String",
                                                       list)) {
            const std::vector<std::u16string> names = Zqpf::SplitLibraryList(list);
            if (!names.empty()) name = names.front();
        }
    }
    return CopyOut(name, kOemResourceDllChars, buffer);
}

namespace {

Zqpf::CDeviceModelMgr* Model(COemPDEVUni* pdev)
{
    return pdev ? pdev->m_pDeviceModel : nullptr;
}

// Succeeds only for a non-empty option, which lets callers use the text without a further test.
// The out string may have been changed even when the answer is false.
bool CurrentOption(COemPDEVUni* pdev, const char* feature, std::string& option)
{
    Zqpf::CDeviceModelMgr* model = Model(pdev);
    return model && model->GetOptionString(feature, option) == S_OK && !option.empty();
}

// The option attribute's values as numbers; false when one is not a whole number.
bool OptionNumbers(COemPDEVUni* pdev, const char* feature, const std::string& option, const char* attribute,
                   std::vector<LONG>& numbers)
{
    Zqpf::CDeviceModelMgr* model = Model(pdev);
    std::list<std::string> values;
    if (!model || model->GetOptionAttributeString(feature, option, attribute, values) != S_OK) return false;
    // Cleared only after the lookup succeeds, and filled as parsing proceeds, so after a false
    // answer the contents must not be used. An empty value list gives true with no numbers, which
    // is why callers also check the count.
    numbers.clear();
    for (const std::string& value : values) {
        LONG number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size()) return false;
        numbers.push_back(number);
    }
    return true;
}

bool OptionCode(COemPDEVUni* pdev, const char* feature, const std::string& option, WORD* code)
{
    std::vector<LONG> numbers;
    // A paper code must be a single number from 1 to 65535, since it is narrowed to a WORD; 65536
    // would otherwise turn into 0, the answer for an unreadable option.
    if (!OptionNumbers(pdev, feature, option, "FormID", numbers) || numbers.size() != 1 || numbers[0] <= 0 ||
        numbers[0] > 0xFFFF)
        return false;
    *code = static_cast<WORD>(numbers[0]);
    return true;
}

// Expects exactly two positive numbers, width first, and writes both outputs only after all checks
// have passed.
int Dimension(COemPDEVUni* pdev, const char* feature, const char* keyword, LONG* width, LONG* height)
{
    std::vector<LONG> numbers;
    if (!keyword || !width || !height || !OptionNumbers(pdev, feature, keyword, "PaperDimension", numbers) ||
        numbers.size() != 2 || numbers[0] <= 0 || numbers[1] <= 0)
        return 0;
    *width = numbers[0];
    *height = numbers[1];
    return 1;
}

bool IsSameAsPaper(const std::string& option)
{
    return option == "INITIAL" || option == "SameAsPaperSize";
}

} // namespace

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
    // These two options name no paper of their own, so the keyword handed out then belongs to
    // "PaperSize".
    if (IsSameAsPaper(option)) return OemGetPaperSizeOption(pdev, buffer);
    return CopyOut(option, kOemPaperKeywordBytes, buffer);
}

int OemGetPaperFormName(COemPDEVUni* pdev, const char* keyword, WCHAR* buffer)
{
    Zqpf::CDeviceModelMgr* model = Model(pdev);
    std::list<std::string> values;
    if (!model || !keyword || !buffer ||
        model->GetOptionAttributeString("PaperSize", keyword, "FormName", values) != S_OK || values.empty() ||
        values.front().empty())
        return 0;
    // The limit applies to the converted text, so it counts UTF-16 units and not the bytes of the
    // UTF-8 value: up to 31 of them and the terminator.
    return CopyOut(Zqpf::Utf8ToWString(values.front()), 32, buffer);
}

int OemGetPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height)
{
    return Dimension(pdev, "PaperSize", keyword, width, height);
}

int OemGetOutputPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height)
{
    // The same keyword is tried on both features, because OemGetOutputPaperSizeOption can hand out
    // a "PaperSize" keyword.
    if (Dimension(pdev, "OutputPaperSize", keyword, width, height)) return 1;
    return Dimension(pdev, "PaperSize", keyword, width, height);
}

int OemGetImageableArea(COemPDEVUni* pdev, const char* keyword, LONG* left, LONG* top, LONG* right, LONG* bottom)
{
    LONG width = 0, height = 0;
    std::vector<LONG> area;
    // The sheet height is needed to turn the vertical values over. For a height of 297000 and the
    // numbers 292000, 5000, 205000, 5000, the result is left 5000, right 205000, top 297000 -
    // 292000 = 5000 and bottom 297000 - 5000 = 292000.
    if (!left || !top || !right || !bottom || !OemGetPaperDimension(pdev, keyword, &width, &height) ||
        !OptionNumbers(pdev, "PaperSize", keyword, "ImageableArea", area) || area.size() != 4)
        return 0;
    // The model gives top, bottom, right, left, with top and bottom measured upward from the
    // bottom edge.
    *left = area[3];
    *right = area[2];
    *top = height - area[0];
    *bottom = height - area[1];
    return 1;
}

WORD OemGetDefaultPaperSize(COemPDEVUni* pdev, char* keyword, DWORD size)
{
    Zqpf::CDeviceModelMgr* model = Model(pdev);
    std::list<std::string> values;
    WORD code = 0;
    if (!model || model->GetFeatureAttributeString("PaperSize", "*DefaultOption:", values) != S_OK ||
        values.empty() || !OptionCode(pdev, "PaperSize", values.front(), &code))
        return kOemPaperDefaultCode;
    // The keyword is an extra: if it does not fit, the code is still returned and the buffer stays
    // as it was. It also stays untouched when the fallback code is returned, so callers cannot
    // take a code as proof of a keyword.
    if (keyword) (void)CopyOut(values.front(), size, keyword);
    return code;
}

int OemGetMarginsPaperInfo(COemPDEVUni* pdev, XLMarginsRecord* margins)
{
    std::string on;
    if (!margins || !CurrentOption(pdev, "SpecifyMargins", on) || on != "On") return 0;
    // The order of the names fixes the meaning of values[0] to values[3] below, so both must
    // change together.
    const char* sides[] = {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
    WORD values[4] = {};
    for (int i = 0; i < 4; ++i) {
        std::string text;
        if (!CurrentOption(pdev, sides[i], text)) return 0;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Parsing as unsigned refuses a minus sign, and the upper bound keeps the narrowing to
        // WORD exact. All four sides are gathered before the record is written, so one bad side
        // leaves it unchanged.
        if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return 0;
        values[i] = static_cast<WORD>(value);
    }
    margins->left = values[0];
    margins->right = values[1];
    margins->top = values[2];
    margins->bottom = values[3];
    return 1;
}

int OemIsOutputColorPreConfigured(HANDLE printer)
{
    if (!printer) return 0;
    const Zqpf::CPreConfigInfo preConfig(printer, nullptr);
    std::string option;
    // Either kind of entry is enough; the option text is needed only for the call and is dropped.
    return preConfig.GetEnforcedOption("OutputColor", option) || preConfig.GetDefaultOption("OutputColor", option)
               ? 1
               : 0;
}

int OemGetMailboxNumber(COemPDEVUni* pdev, WCHAR* buffer)
{
    std::string value;
    if (!buffer || !CurrentOption(pdev, "MailboxNumber", value)) return 0;
    return CopyOut(Zqpf::Utf8ToWString(value), 512, buffer);
}

WORD CVZJPaperUtility::GetPaperSizeCode(COemPDEVUni* pdev)
{
    std::string option;
    WORD code = 0;
    if (!CurrentOption(pdev, "PaperSize", option)) return 0;
    // An option that is set but has no usable "FormID" counts as a user size, which keeps it apart
    // from 0 for no readable option.
    if (!OptionCode(pdev, "PaperSize", option, &code)) return kOemPaperUserSize;
    return code;
}

WORD CVZJPaperUtility::GetOutputPaperSizeCode(COemPDEVUni* pdev)
{
    std::string option;
    WORD code = 0;
    if (!CurrentOption(pdev, "OutputPaperSize", option)) return 0;
    if (IsSameAsPaper(option)) return kOemPaperNoOutputSize;
    // The code is looked up under "PaperSize" although the keyword comes from "OutputPaperSize"; a
    // keyword without a usable code there is reported as a user size.
    if (!OptionCode(pdev, "PaperSize", option, &code)) return kOemPaperUserSize;
    return code;
}

WORD CVZJPaperUtility::FindPaperSizeByDimension(COemPDEVUni* pdev, LONG width, LONG height)
{
    Zqpf::CDeviceModelMgr* model = Model(pdev);
    std::vector<std::string> options;
    if (!model || model->GetOptionNames("PaperSize", options, 0) != S_OK) return 0;
    for (const std::string& option : options) {
        LONG w = 0, h = 0;
        WORD code = 0;
        // Both sides must match exactly and in order, so 297000 by 210000 does not find a sheet of
        // 210000 by 297000. A matching option without a usable code is passed over and the search
        // goes on; among several matches the first in the model's order wins.
        if (Dimension(pdev, "PaperSize", option.c_str(), &w, &h) && w == width && h == height &&
            OptionCode(pdev, "PaperSize", option, &code))
            return code;
    }
    return 0;
}
