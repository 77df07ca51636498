/*
 * Asks an in-process COM tool for the user's account details and copies them into the job's
 * credentials. QueryAccountingToolCredentials makes the first of two classes that can be made and
 * passes it in the query to AskAccountingTool, which sends the mode, then the field rules, and
 * then shows the dialog. The answer comes back as one list of zero-ended "name=value" entries; its
 * end is found inside the buffer before a value is looked up. The caller must have entered COM on
 * this thread, because the query leaves it once, after releasing the tool.
 */
#include "ui/docevent/jobstart/accounting_tool.h"

#include "framework/foundation/printer_plugin.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/user_texts.h"

#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zqpf {

namespace {

// The printer plug-in's string that holds the tool's mode number.
constexpr UINT kToolModeString = 8308;

// Arguments of one SetFieldRule call. For example 0x31 picks the widest character range by bit 0x1
// and forbids an empty value by bit 0x20, while 0x12 picks the range 0x20-0x7e by bit 0x2 and
// allows one.
struct CFieldRule
{
    const char* field;
    DWORD flags;
    int minimum;
    int maximum;
};
constexpr CFieldRule kFirstToolRules[] = {
    {"UserID", 0x31, 1, 32}, {"Password", 0x2, 0, 128}, {"AccountID", 0x12, 0, 32}, {"Domain", 0x2, 0, 64}};
constexpr CFieldRule kSecondToolRules[] = {
    {"UserID", 0x31, 1, 32}, {"Password", 0x2, 4, 12}, {"AccountID", 0x12, 0, 32}};
// The names must match the rules above, in the same order. The literal's own ending zero follows
// the last written one and so closes the list with an empty entry.
constexpr char kFirstToolFields[] = "UserID\0Password\0AccountID\0Domain\0";
constexpr char kSecondToolFields[] = "UserID\0Password\0AccountID\0";

// Stops at the first zero or after `room` units, so a field without a zero is not read past its
// end.
std::u16string FieldText(const WCHAR* field, size_t room)
{
    size_t length = 0;
    while (length < room && field[length] != u'\0') ++length;
    return std::u16string(field, length);
}

// Copies the answer's value into a zero-terminated field of `room` units and then into `out`;
// nothing changes when the value is missing or does not fit.
template <size_t Room>
void TakeField(const Zqps::CMultiSzPairA& answer, const char* name, std::u16string& out)
{
    // `Room` counts units while the size passed is in bytes: 33 units are 66 bytes, which hold 32
    // characters and the zero.
    WCHAR field[Room] = {};
    if (GetAccountingAnswerValue(answer, name, field, sizeof field)) out = FieldText(field, Room);
}

} // namespace

std::string MakeValidLengthRule(int minimum, int maximum)
{
    return "ValidLength=" + std::to_string(minimum) + "-" + std::to_string(maximum);
}

Zqps::CMultiSzA BuildAccountingFieldRules(DWORD flags, int minimum, int maximum)
{
    Zqps::CMultiSzA rules;
    const char* range = "";
    // The first match wins, and 0x4 is tested before 0x2, so flags of 0x6 give the range
    // 0xa0-0xff.
    if (flags & 0x1)
        range = "CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc";
    else if (flags & 0x4)
        range = "CodeRange=0xa0-0xff";
    else if (flags & 0x2)
        range = "CodeRange=0x20-0x7e";
    else if (flags & 0x8)
        range = "CodeRange=0x30-0x39";
    // An empty entry would end the list: a field without a range rule has none.
    (void)rules.Add(range);
    (void)rules.Add(MakeValidLengthRule(minimum, maximum).c_str());
    (void)rules.Add((flags & 0x20) ? "NullValid=False" : "NullValid=True");
    return rules;
}

bool SetAccountingFieldRule(CAccountingQuery& query, const char* field, DWORD flags, int minimum, int maximum)
{
    if (!query.tool) return false;
    const Zqps::CMultiSzA rules = BuildAccountingFieldRules(flags, minimum, maximum);
    // Compared with 0 and not tested by SUCCEEDED, so a positive code such as S_FALSE also counts
    // as a refusal.
    return query.tool->SetFieldRule(field, rules.GetBuffer()) == 0;
}

bool ReadAccountingAnswer(const char* buffer, size_t size, Zqps::CMultiSzPairA& answer)
{
    answer.SetData(nullptr);
    if (!buffer) return false;
    size_t at = 0;
    // `at` stands at the start of an entry on each turn, so a zero there is the empty entry that
    // ends the list. For "A=1", zero, zero: the first zero is at 3, `at` becomes 4, and the zero
    // found there ends it.
    while (at < size) {
        // The added zero matters for an empty list: its single zero becomes two.
        if (buffer[at] == '\0') {
            // The list ends here, inside the buffer: a copy of it with the zeros after it.
            std::vector<char> list(buffer, buffer + at + 1);
            list.push_back('\0');
            answer.SetData(list.data());
            return true;
        }
        const void* end = std::memchr(buffer + at, '\0', size - at);
        if (!end) return false;
        // When the entry's zero is the last byte, `at` now equals `size`; the loop ends and the
        // list counts as unended.
        at = static_cast<size_t>(static_cast<const char*>(end) - buffer) + 1;
    }
    return false;
}

bool GetAccountingAnswerValue(const Zqps::CMultiSzPairA& answer, const char* name, WCHAR* destination,
                              size_t size)
{
    const char* value = answer.GetValue(name);
    if (!value || !destination) return false;
    const size_t length = std::strlen(value);
    // A first test with one unit for each narrow byte: "xyz" needs 2 * 3 + 2 = 8 bytes, "abcd" 10.
    // The second test uses the real length after widening, so the copy below stays within `size`.
    if (size < 2 * length + 2) return false;
    const std::u16string wide = AnsiToWString(value);
    if ((wide.size() + 1) * sizeof(WCHAR) > size) return false;
    std::memcpy(destination, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return true;
}

bool AskAccountingTool(CAccountingQuery& query, HWND owner, bool& cancelled)
{
    if (!query.tool || !query.credentials) return false;
    // The mode stays 0 when the plug-in doesn't load, the string is missing or its text doesn't
    // start with a number.
    INT32 mode = 0;
    if (Zqps::LoadPrinterPlugin()) {
        WCHAR text[1025] = {};
        const int length = LoadStringW(Zqps::GetPrinterPluginModule(), kToolModeString, text, 1024);
        if (length > 0)
            mode = static_cast<INT32>(std::strtol(WStringToUtf8(FieldText(text, 1024)).c_str(), nullptr, 10));
    }
    (void)query.tool->SetMode(mode);
    // A refused rule ends the call before the dialog is shown, whereas the result of SetMode is
    // ignored.
    if (query.firstTool) {
        for (const CFieldRule& rule : kFirstToolRules)
            if (!SetAccountingFieldRule(query, rule.field, rule.flags, rule.minimum, rule.maximum))
                return false;
    } else {
        for (const CFieldRule& rule : kSecondToolRules)
            if (!SetAccountingFieldRule(query, rule.field, rule.flags, rule.minimum, rule.maximum))
                return false;
    }
    // Filled with zeros, so an answer written without its closing zero still ends, as long as it
    // leaves one byte of the buffer free.
    std::vector<char> buffer(kAccountingAnswerSize, '\0');
    const HRESULT shown = query.tool->ShowDialog(
        owner, query.firstTool ? kFirstToolFields : kSecondToolFields, buffer.data(), kAccountingAnswerSize);
    // A cancel is noted here and then returns false with the other failures; `cancelled` is what
    // tells them apart.
    if (shown == 1) cancelled = true;
    if (shown != 0) return false;
    Zqps::CMultiSzPairA answer('=');
    if (!ReadAccountingAnswer(buffer.data(), buffer.size(), answer)) return false;

    CDocEventCredentials& credentials = *query.credentials;
    // A value that is missing or too long leaves the earlier content of its credential in place.
    TakeField<kToolUserIdRoom>(answer, "UserID", credentials.userId);
    TakeField<kToolAccountIdRoom>(answer, "AccountID", credentials.accountId);
    std::u16string password;
    // Not done by TakeField, because the password may have to be scrambled before it is stored. An
    // empty password is stored empty, and one missing from the answer leaves the old one.
    WCHAR field[kToolPasswordRoom] = {};
    if (GetAccountingAnswerValue(answer, "Password", field, sizeof field)) {
        password = FieldText(field, kToolPasswordRoom);
        if (query.scramble && !password.empty()) {
            std::string narrow = WStringToAnsi(password);
            // The narrow text can have more bytes than the wide one had units, so it is cut again
            // to the 178 that the field holds without its zero.
            if (narrow.size() > 178) narrow.resize(178);
            std::string scrambled;
            // A password the scrambler refuses is not stored in the clear.
            password = EncryptStringA(narrow, scrambled) ? AnsiToWString(scrambled) : std::u16string();
        }
        credentials.password = password;
    }
    // The second tool has no Domain field, so a domain from before is cleared and not kept beside
    // the new user.
    if (query.firstTool)
        TakeField<kToolDomainRoom>(answer, "Domain", credentials.domain);
    else
        credentials.domain.clear();
    return true;
}

bool QueryAccountingToolCredentials(CAccountingQuery& query, HWND owner, bool& cancelled)
{
    // Set first, so the caller finds a defined value on each path, also when no tool can be made.
    cancelled = false;
    query.firstTool = false;
    query.tool = nullptr;
    void* made = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccountingTool1, nullptr, CLSCTX_INPROC_SERVER, IID_AccountingTool1,
                                   &made)) &&
        made) {
        query.firstTool = true;
    } else {
        made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccountingTool2, nullptr, CLSCTX_INPROC_SERVER, IID_AccountingTool2,
                                    &made)))
            made = nullptr;
    }
    if (!made) {
        // The caller's COM entry is given back on this path too; a return without it would leave
        // the thread in the apartment.
        CoUninitialize();
        return false;
    }
    // Either class is called through this one method table, so the order of the methods in
    // IAccountingTool must fit both tools.
    query.tool = static_cast<IAccountingTool*>(made);
    const bool answered = AskAccountingTool(query, owner, cancelled);
    // The release must come before CoUninitialize, which may unload the tool's DLL; a later call
    // would run into code that is gone.
    query.tool->Release();
    query.tool = nullptr;
    CoUninitialize();
    return answered;
}

} // namespace Zqpf
