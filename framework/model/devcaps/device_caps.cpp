/*
 * Reads facts about a printer from a settings model and converts between PaperSize option names
 * and paper numbers. Helpers in the unnamed namespace do the reads and the text parsing, and the
 * public functions decide what a failed read means. The two paper functions share the selectors,
 * number bases and DdmMap helpers, so a change there affects both directions. ApplySystemMailbox
 * also writes to the model. No state is kept between calls, and the checksum tables are built at
 * compile time.
 */
#include "framework/model/devcaps/device_caps.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <array>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

constexpr const char* kFeatureSet = "pfsst_FeatureSet";
constexpr const char* kPjlUtf8 = "pfsst_PJLUTF8";
constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kDdmMap = "*DdmMap:";
constexpr const char* kNotDefined = "NotDefined";

// Option-list selectors of the PaperSize feature.
constexpr DWORD kFixedPapers = 1;
constexpr DWORD kLocalForms = 8;
constexpr DWORD kCommonForms = 20;
// A form's number is its base plus its zero-based place in the model's list, so reordering that
// list changes the numbers.
constexpr UINT32 kLocalFormBase = 10000;
constexpr UINT32 kCommonFormBase = 20000;
// The number of an option that the description does not map.
constexpr UINT32 kUnmappedPaper = 256;

// The longest data type text that is read at all.
constexpr size_t kMaxDataTypeChars = 63;

constexpr WORD kGradationModels[] = {1968, 1984, 2000, 2048, 2064, 2080, 2096, 2112, 2128, 2144};

// The leading decimal number of a text as the C library's integer conversion reads it: blanks
// and a sign first, then digits up to the first other character; no digits give 0. False when
// the number does not fit 64 bits.
bool LeadingDecimal(std::string_view text, INT64& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    UINT64 n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const UINT64 digit = static_cast<UINT64>(text[i] - '0');
        // Tested before multiplying, so n stays within INT64_MAX and the negation below cannot
        // overflow. After 922337203685477580 a digit 7 is accepted and an 8 refused, with a minus
        // sign too.
        if (n > (static_cast<UINT64>(INT64_MAX) - digit) / 10) return false;
        n = n * 10 + digit;
    }
    value = negative ? -static_cast<INT64>(n) : static_cast<INT64>(n);
    return true;
}

bool ReadsAs(IDeviceModelMgr* model, const char* feature, const char* expected)
{
    if (!model) return false;
    std::string option;
    return SUCCEEDED(model->GetOptionString(feature, option)) && option == expected;
}

// The first value of an option attribute of PaperSize; false when it cannot be read or has no
// value.
bool FirstOptionAttributeValue(IDeviceModelMgr* model, const std::string& option, const char* attribute,
                               std::string& value)
{
    std::list<std::string> values;
    if (FAILED(model->GetOptionAttributeString(kPaperSize, option, attribute, values)) || values.empty())
        return false;
    value = values.front();
    return true;
}

// The option's "*DdmMap:" number ("0x" hexadecimal or decimal; 0 when it is not a number);
// false when the option has no such attribute.
bool DdmMapNumber(IDeviceModelMgr* model, const std::string& option, UINT32& number)
{
    std::string text;
    if (!FirstOptionAttributeValue(model, option, kDdmMap, text)) return false;
    // A map that does not parse still counts as present, with number 0. GetFeatureValueOfDdm
    // refuses 0 before its search, so it never finds such an option.
    if (!ParseUInt(text.c_str(), &number)) number = 0;
    return true;
}

std::string DdmMapText(IDeviceModelMgr* model, const std::string& option)
{
    UINT32 number = 0;
    if (!DdmMapNumber(model, option, number)) return std::to_string(kUnmappedPaper);
    // Numbers from 2147483648 up come out negative: 4294967295 is written as "-1".
    return std::to_string(static_cast<INT32>(number));
}

bool PaperSizeOptions(IDeviceModelMgr* model, DWORD selector, std::vector<std::string>& options)
{
    // GetOptionNames may append, and callers reuse one vector for several selectors. Without the
    // clear, six fixed papers left in it would turn the first Common form into 20006 instead of
    // 20000.
    options.clear();
    return SUCCEEDED(model->GetOptionNames(kPaperSize, options, selector));
}

int IndexOf(const std::vector<std::string>& list, const std::string& item)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return static_cast<int>(i);
    return -1;
}

// The register table of the CRC polynomial 0x1021, most significant bit first.
constexpr std::array<WORD, 256> MakeCrcTable()
{
    std::array<WORD, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        // Bits above 15 do no harm: only bit 15 is tested, and the mask below drops them. For i =
        // 1 seven shifts give 0x8000 and the eighth gives 0x1021.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000u) ? ((crc << 1) ^ 0x1021u) : (crc << 1);
        table[i] = static_cast<WORD>(crc & 0xFFFFu);
    }
    return table;
}

constexpr std::array<BYTE, 256> MakeReverseTable()
{
    std::array<BYTE, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Mirrors the bits: 0x61 becomes 0x86.
        unsigned r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1u << bit)) r |= 0x80u >> bit;
        table[i] = static_cast<BYTE>(r);
    }
    return table;
}

constexpr std::array<WORD, 256> kCrcTable = MakeCrcTable();
constexpr std::array<BYTE, 256> kReverseBits = MakeReverseTable();

} // namespace

int GetDeviceCodePage(IDeviceModelMgr* model)
{
    int codePage = static_cast<int>(GetACP());
    if (!model) return codePage;
    std::string featureSet;
    if (FAILED(model->GetOptionString(kFeatureSet, featureSet))) return codePage;
    std::list<std::string> values;
    if (FAILED(model->GetOptionAttributeString(kFeatureSet, featureSet, "*CodePage:", values)) ||
        values.empty())
        return codePage;
    INT64 value = 0;
    // An attribute that was read but holds no usable number gives 0; the ANSI code page is kept
    // for a null model, failed reads and an empty list.
    if (!LeadingDecimal(values.front(), value) || value < INT32_MIN || value > INT32_MAX) value = 0;
    return static_cast<int>(value);
}

bool IsPJLUTF8(IDeviceModelMgr* model)
{
    return ReadsAs(model, kPjlUtf8, "On");
}

bool ApplySystemMailbox(IDeviceModelMgr* model, const std::string& requested)
{
    if (!model || requested.size() < 4 || requested.find("MailBin") == std::string::npos) return false;
    if (!ReadsAs(model, "SpecifyMailboxBin", "System")) return false;
    std::string method, bin;
    if (FAILED(model->GetOptionString("OutputMethod", method)) || method == requested) return false;
    (void)model->GetOptionString("OutputBin", bin);
    // The result of reading OutputBin is ignored because a current method that is already a
    // mailbox passes without it.
    if (method.find("MailBin") == std::string::npos && bin != "TopTray" && bin != "CenterTray") return false;
    std::string outputBin = requested;
    outputBin[3] = 'n';
    return SUCCEEDED(model->SetOptionString("OutputMethod", requested)) &&
           SUCCEEDED(model->SetOptionString("OutputBin", outputBin));
}

bool IsPJLUTF8Model(IDataMgr* facade)
{
    if (!facade) return false;
    std::string option;
    return SUCCEEDED(facade->GetOptionString(kPjlUtf8, option)) && option == "On";
}

HRESULT GetTrayInfoFeatureName(IDataMgr* facade, std::string& name)
{
    if (!facade) return E_FAIL;
    std::string featureSet;
    if (FAILED(facade->GetOptionString(kFeatureSet, featureSet))) return E_FAIL;
    if (featureSet == "ZQ" || featureSet == "IBG") {
        name = "GetTrayInfomation";
        return S_OK;
    }
    if (featureSet == "MN") {
        name = "BiDirectionalCommunication";
        return S_OK;
    }
    return E_FAIL;
}

bool IsGradationModeValue(WORD modelId)
{
    for (WORD id : kGradationModels)
        if (id == modelId) return true;
    return false;
}

UINT64 GetDataTypeSize(const char* typeText)
{
    if (!typeText) return 0;
    // Looks at 64 characters at most, one more than allowed, so a longer text is noticed without
    // walking to its end.
    const std::string_view text(typeText, ::strnlen(typeText, kMaxDataTypeChars + 1));
    if (text.size() > kMaxDataTypeChars) return 0;

    INT64 count = 1;
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        const size_t close = text.find(')', open + 1);
        // Without a closing bracket count stays 1, so "WORD(" gives 2; empty brackets parse as 0
        // and give size 0.
        if (close != std::string_view::npos) {
            if (!LeadingDecimal(text.substr(open + 1, close - open - 1), count) || count < 0) return 0;
        }
    }

    struct Type
    {
        std::string_view prefix;
        UINT64 size;
    };
    // In this order: a prefix earlier in the list wins.
    static constexpr Type kTypes[] = {{"BOOL", 1},  {"BYTE", 1}, {"WORD", 2},  {"DWORD", 4},  {"CHAR", 1},
                                      {"SHORT", 2}, {"LONG", 4}, {"FLOAT", 4}, {"DOUBLE", 8}, {"STR", 2}};
    for (const Type& t : kTypes) {
        if (text.substr(0, t.prefix.size()) != t.prefix) continue;
        const auto n = static_cast<UINT64>(count);
        // Dividing first avoids a wrapped product: for an 8-byte type 2305843009213693951 is the
        // largest count that passes.
        if (n > UINT64_MAX / t.size) return 0;
        return n * t.size;
    }
    return 0;
}

void GetDdmValueOfFeature(std::string& out, IDeviceModelMgr* model, const std::string& option)
{
    out = "0";
    if (!model || option == kNotDefined) return;

    std::vector<std::string> list;
    // A name in both the fixed list and a form list gets its map number, because the fixed list is
    // searched first. A failed read ends the search with "0", even if a later list holds the name.
    if (!PaperSizeOptions(model, kFixedPapers, list)) return;
    if (IndexOf(list, option) >= 0) {
        out = DdmMapText(model, option);
        return;
    }
    if (!PaperSizeOptions(model, kCommonForms, list)) return;
    if (const int i = IndexOf(list, option); i >= 0) {
        out = std::to_string(kCommonFormBase + static_cast<UINT32>(i));
        return;
    }
    if (!PaperSizeOptions(model, kLocalForms, list)) return;
    if (const int i = IndexOf(list, option); i >= 0) {
        out = std::to_string(kLocalFormBase + static_cast<UINT32>(i));
        return;
    }
    out = DdmMapText(model, option);
}

void GetFeatureValueOfDdm(std::string& out, IDeviceModelMgr* model, const std::string& number)
{
    out = kNotDefined;
    UINT32 n = 0;
    if (!model || !StrToUInt(number.c_str(), &n) || n == 0) return;

    std::vector<std::string> list;
    if (n >= kLocalFormBase) {
        const bool common = n >= kCommonFormBase;
        const UINT32 base = common ? kCommonFormBase : kLocalFormBase;
        if (!PaperSizeOptions(model, common ? kCommonForms : kLocalForms, list)) return;
        // 20005 means index 5 of the Common forms; if that list has three entries, the search goes
        // on to the fixed papers, whose maps may hold 20005. n is at least base, so the
        // subtraction cannot wrap.
        if (n - base < list.size()) {
            out = list[n - base];
            return;
        }
    }
    if (!PaperSizeOptions(model, kFixedPapers, list)) return;
    for (const std::string& option : list) {
        UINT32 mapped = 0;
        // The option needs a map of its own: one without a map is written as 256 by DdmMapText but
        // does not match 256 here.
        if (DdmMapNumber(model, option, mapped) && mapped == n) {
            out = option;
            return;
        }
    }
}

WORD CalcCRC16(const BYTE* bytes, UINT length)
{
    unsigned reg = 0;
    if (!bytes) return 0;
    // Each mirrored byte enters at the low end and reaches the table index two bytes later; no
    // zero bytes are appended to flush the last two. "abc" takes reg through 0x0086 and 0x8646 to
    // 0xB788. The mask keeps reg in 16 bits, so reg >> 8 stays a valid index.
    for (UINT i = 0; i < length; ++i)
        reg = ((reg << 8) & 0xFFFFu) ^ kCrcTable[reg >> 8] ^ kReverseBits[bytes[i]];
    return static_cast<WORD>(reg);
}

bool IsWarningDisplayOn(IDeviceModelMgr* model)
{
    return ReadsAs(model, "WarningDisplaying", "Show");
}

bool IsDefaultOutBinCenter(IDeviceModelMgr* model)
{
    // ReadsAs handles options, not global attributes, so the null check is repeated here.
    if (!model) return false;
    std::string value;
    return SUCCEEDED(model->GetGlobalAttributeString("*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", value)) &&
           value == "True";
}

} // namespace Zqpf
