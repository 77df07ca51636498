/*
 * Collects the header and footer items of a print job and draws them on its pages.
 * BuildHeaderFooterRecord fills the context's record from the settings and the current user at the
 * start; StampHeaderFooter later asks the device context for a record by escape and falls back to
 * BuildHeaderFooterRecordFromJob, which completes the context's record or rebuilds it from the
 * spooler's job. The context carries that record and its positionsKnown flag between the calls.
 * Items that share a position are joined into one text before they are drawn.
 */
#include "ui/docevent/stamps/header_footer.h"

#include "ui/docevent/jobstart/print_time_context.h"
#include "ui/docevent/object/private_escapes.h"

#include "framework/description/CResourceHandler.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/accounting_checks.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/outside/document_helpers.h"
#include "framework/model/paper/CPaperInfo.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/printer_dc.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

namespace {

constexpr UINT kPageNumberText = 26101;
constexpr UINT kCharSetText = 21090;
constexpr size_t kPageNumberFormatChars = 11;
constexpr size_t kStampTextChars = 1024;
constexpr DWORD kComputerNameChars = 15;

// One table serves the keywords of several options, so a code has a meaning only together with its
// option: "UseLoginName" and "Administrator" are both 0. In the six positions the high byte runs
// 1, 2, 3 from left to right and the low byte is 1 for top and 3 for bottom, so "RightBottom" is
// 0x0303 = 771.
constexpr std::array<std::pair<std::string_view, SHORT>, 16> kKeywordCodes = {{
    {"LeftTop", 257},
    {"Top", 513},
    {"RightTop", 769},
    {"LeftBottom", 259},
    {"Bottom", 515},
    {"RightBottom", 771},
    {"UseLoginName", 0},
    {"EnterOwnerName", 1},
    {"NotUse", 2},
    {"UseLoginNameANDIPAddress", 3},
    {"OwnerNameANDIPAddressForAdministrator", 4},
    {"OwnerNameForUser", 5},
    {"OwnerNameAndIPAddressForUser", 6},
    {"OwnerNameForAllUser", 7},
    {"Administrator", 0},
    {"User", 1},
}};

// COLORREF keeps red in the low byte, so the values read as blue, green, red: "Red" 0x0033FF is
// red 0xFF, green 0x33, blue 0.
constexpr std::array<std::pair<std::string_view, COLORREF>, 7> kColors = {{
    {"Black", 0x000000},
    {"Red", 0x0033FF},
    {"Orange", 0x3399FF},
    {"Yellow", 0x00CCFF},
    {"Green", 0x658963},
    {"Blue", 0xCC6633},
    {"Purple", 0x93518D},
}};

// The index into this table and the next is the item number: 0 user name, 1 user ID, 2 document
// name, 3 page number, 4 date, 5 time. The record's positions and itemText in StampHeaderFooter
// use the same numbers, so the order must change in all of them together.
constexpr const char* kSwitches[6] = {"HFUserNameToPrint",   "HFUserIDToPrint", "HFDocNameToPrint",
                                      "HFPageNumberToPrint", "HFDateToPrint",   "HFTimeToPrint"};
constexpr const char* kPositions[6] = {"HFUserNamePosition",   "HFUserIDPosition", "HFDocNamePosition",
                                       "HFPageNumberPosition", "HFDatePosition",   "HFTimePosition"};

// Stops at N as well as at a zero, so a field filled to its last unit without a terminator is
// still read within its bounds.
template <size_t N> std::u16string FieldText(const WCHAR (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length]) ++length;
    return std::u16string(field, length);
}

// Zeroes the whole field and not just its first unit, so nothing of a longer earlier text stays
// behind in the record, and Put gets its terminator from here.
template <size_t N> void Clear(WCHAR (&field)[N])
{
    std::fill(field, field + N, u'\0');
}

// A text into a field of N units, cut to N - 1.
template <size_t N> void Put(WCHAR (&field)[N], std::u16string_view text)
{
    Clear(field);
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

std::u16string WideOption(IDeviceModelMgr* model, const char* feature)
{
    std::u16string value;
    if (!model || model->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

// Pads 0 to 9 with a zero, so 7 gives "07" and 12 stays "12".
std::u16string TwoDigits(int value)
{
    WCHAR text[8] = {};
    FormatDateTimeText(text, std::size(text), u"%1d", {value});
    if (value >= 0 && value < 10) return u"0" + std::u16string(text);
    return text;
}

// The date and the time of `time` into the record's fields (each only when its item is on).
void PutDateAndTime(HEADER_FOOTER_RECORD& record, const SYSTEMTIME& time, bool date, bool clock)
{
    if (date) {
        // Year first is the order used when the locale gives none or a value above 2.
        DWORD order = 2;
        WCHAR number[4] = {};
        // With LOCALE_RETURN_NUMBER the result is a DWORD laid over two WCHARs, hence the count of
        // 2 and the copy by memcpy.
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE | LOCALE_RETURN_NUMBER, number, 2) == 2) {
            DWORD value = 0;
            std::memcpy(&value, number, sizeof value);
            order = value > 2 ? 2 : value;
        }
        // The arguments stay in the order year, month, day and the numbered fields rearrange them.
        // 5 March 2024 becomes "03/05/2024" for order 0, "05/03/2024" for 1 and "2024/03/05" for
        // 2.
        const char16_t* pattern = order == 0 ? u"%2s/%3s/%1d" : order == 1 ? u"%3s/%2s/%1d" : u"%1d/%2s/%3s";
        FormatDateTimeText(record.date, std::size(record.date), pattern,
                           {INT(time.wYear), TwoDigits(time.wMonth), TwoDigits(time.wDay)});
    }
    if (clock)
        FormatDateTimeText(record.time, std::size(record.time), u"%1s:%2s",
                           {TwoDigits(time.wHour), TwoDigits(time.wMinute)});
}

// The position of an item from its setting; -1 without a known keyword.
SHORT PositionOf(const HeaderFooterContext& context, int item)
{
    SHORT code = kItemNotPrinted;
    if (!context.GetKeywordCode(kPositions[item], &code)) return kItemNotPrinted;
    return code;
}

struct CFontList
{
    std::vector<LOGFONTW> fonts;
};

// Enumeration callback; `list` is the CFontList passed to EnumFontFamiliesW, and a result other
// than 0 asks for the next font.
int CollectFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list)
{
    reinterpret_cast<CFontList*>(list)->fonts.push_back(*font);
    return 1;
}

// A resource text of the printer's description; false without one.
bool ResourceText(const HeaderFooterContext& context, UINT id, std::u16string& text)
{
    if (!context.description) return false;
    CPrintTimeContext resources(context.model, context.description);
    return resources.Resources() && resources.Resources()->GetString(context.description, id, text);
}

} // namespace

// --- the context -----------------------------------------------------------------------------

std::unique_ptr<HeaderFooterContext> CreateHeaderFooterContext(IDeviceModelMgr* model,
                                                               CDeviceDescription_PlugIn* description,
                                                               DEVMODEW* devmode, HANDLE printer)
{
    // Both allocations use nothrow, so lack of memory for either shows as a null result and the
    // half-made context is released by its unique_ptr.
    std::unique_ptr<HeaderFooterContext> context(new (std::nothrow) HeaderFooterContext);
    if (!context) return nullptr;
    context->record.reset(new (std::nothrow) HEADER_FOOTER_RECORD{});
    if (!context->record) return nullptr;
    context->model = model;
    context->description = description;
    context->devmode = devmode;
    context->printer = printer;
    return context;
}

bool HeaderFooterContext::IsOption(const char* feature, const char* value) const
{
    return model && IsOptionSelected(model, feature, value);
}

// Leaves *code untouched when it returns false, so a caller can preset a default, as PositionOf
// does. The comparison is exact, including case.
bool HeaderFooterContext::GetKeywordCode(const char* feature, SHORT* code) const
{
    std::string option;
    if (!model || model->GetOptionString(feature, option) != S_OK) return false;
    for (const auto& [keyword, value] : kKeywordCodes)
        if (keyword == option) {
            *code = value;
            return true;
        }
    return false;
}

// Sets black before looking anything up, so a caller may ignore the result and still have a usable
// colour.
bool HeaderFooterContext::GetHeaderFooterColor(COLORREF* color) const
{
    *color = 0;
    std::string name;
    if (!model || model->GetOptionString("HFFontColor", name) != S_OK) return false;
    for (const auto& [keyword, value] : kColors)
        if (keyword == name) {
            *color = value;
            return true;
        }
    return false;
}

// Builds the font from the settings and returns true even when the face is not installed: the name
// is then put into a LOGFONTW of its own and GDI picks the nearest match. Size, bold and italic
// are applied after either path.
bool HeaderFooterContext::GetHeaderFooterFont(LOGFONTW* font) const
{
    *font = LOGFONTW{};
    const std::u16string face = WideOption(model, "HFFont");
    CFontList list;
    if (!face.empty()) {
        HDC screen = GetDC(GetDesktopWindow());
        if (screen) {
            EnumFontFamiliesW(screen, face.c_str(), CollectFont, reinterpret_cast<LPARAM>(&list));
            ReleaseDC(GetDesktopWindow(), screen);
        }
    }
    bool found = false;
    // Takes the first enumerated font whose face name equals the setting exactly; its weight and
    // italic values then stay unless the switches below override them.
    for (const LOGFONTW& candidate : list.fonts)
        if (face == candidate.lfFaceName) {
            *font = candidate;
            found = true;
            break;
        }
    if (!found) {
        // lfFaceName holds 32 units. Copying at most 31 leaves the last zero of the cleared
        // structure as the terminator.
        std::copy_n(face.begin(), std::min<size_t>(face.size(), 31), font->lfFaceName);
        std::u16string charSet;
        font->lfCharSet = 0;
        if (ResourceText(*this, kCharSetText, charSet))
            font->lfCharSet = static_cast<BYTE>(StringToULong(WStringToUtf8(charSet)));
        font->lfOutPrecision = 0;
        font->lfClipPrecision = 0;
        font->lfQuality = 2;
        font->lfPitchAndFamily = 0;
    }
    // A width of 0 lets GDI derive it from the height, so the letters keep their proportions.
    font->lfWidth = 0;
    std::string size;
    if (!model || model->GetOptionString("HFFontSize", size) != S_OK) size.clear();
    const int points = static_cast<int>(StringToULong(size));
    // A negative height asks for the character height without internal leading. 10 points at 600
    // dpi give 10 * 600 / 72 = 83 after rounding, so -83; without a DEVMODE the height is 0, which
    // is GDI's default size.
    font->lfHeight = -MulDiv(points, devmode ? devmode->dmPrintQuality : 0, 72);
    if (IsOption("HFFontBold", "On")) font->lfWeight = 700;
    if (IsOption("HFFontItalic", "On")) font->lfItalic = 1;
    return true;
}

// Writes the text and a terminator, so `field` must hold limit + 1 units; callers pass 63 and 32.
// Returns the length without the terminator. The limit counts bytes in the ANSI branch, where 32
// bytes hold just 16 characters of two bytes.
size_t HeaderFooterContext::CopyStampText(std::u16string_view text, WCHAR* field, size_t limit) const
{
    std::u16string kept(text);
    if (IsPJLUTF8(model)) {
        (void)TruncateString(kept, static_cast<int>(limit), false);
    } else {
        // What the ANSI code page expresses, in at most `limit` bytes, whole characters only.
        kept = AnsiToWString(WStringToAnsi(kept));
        (void)TruncateToByteLength(kept, CP_ACP, static_cast<unsigned>(limit));
        // A last cap in units, which keeps the terminator below within the field whatever the byte
        // count came to.
        if (kept.size() > limit) kept.resize(limit);
    }
    std::copy(kept.begin(), kept.end(), field);
    field[kept.size()] = 0;
    return kept.size();
}

// Finds the job owner's name from the settings. The popup's name comes first; the fixed name is
// looked at when the popup is off, and the account mode chooses between the administrator's and
// the user's options. False means that the name is empty, also when a popup is on but was left
// blank.
bool HeaderFooterContext::GetOwnerName(std::u16string& name) const
{
    name.clear();
    const bool administrator = IsOption("AccountMode", "Administrator");
    if (IsOption(administrator ? "AccountPopup_Admin" : "AccountPopup_User", "On"))
        name = WideOption(model, "JobOwnerName_Popup");
    else if (IsOption(administrator ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User", "EnterName"))
        name = WideOption(model, administrator ? "JobOwnerName_Admin" : "JobOwnerName_User");
    return !name.empty();
}

// --- the user --------------------------------------------------------------------------------

bool GetStampUserName(WCHAR* buffer, DWORD* size)
{
    if (!buffer || !size || *size == 0) return false;
    const DWORD capacity = std::min<DWORD>(*size, DWORD(kStampTextChars));
    // A name that does not fit with its terminator is refused, not cut; the system account
    // ("SYSTEM", case-sensitively) prints for the machine's logon user.
    std::u16string user;
    bool ok = GetCurrentUserName(user) && user.size() < capacity && user != u"SYSTEM";
    if (ok) {
        std::copy(user.begin(), user.end(), buffer);
        buffer[user.size()] = 0;
    } else {
        // The logon name is read here rather than by GetWinlogonDefaultUserName: a stamp takes
        // only string values, of up to 1024 bytes and no more than the buffer holds, and counts
        // an empty value as read.
        buffer[0] = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD type = 0, bytes = 0;
            // The first query fetches type and size alone, so that the limits can be checked
            // before memory is taken. The second passes that size as its limit, and a value that
            // has grown in between fails instead of overrunning.
            if (RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
                (type == REG_SZ || type == REG_EXPAND_SZ) && bytes <= 1024 &&
                bytes <= capacity * sizeof(WCHAR)) {
                std::vector<BYTE> value(bytes + sizeof(WCHAR), 0);
                if (RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, value.data(), &bytes) ==
                    ERROR_SUCCESS) {
                    // `bytes` may or may not include a terminator, as the registry does not
                    // promise one. One unit is therefore kept free for the zero written below.
                    const size_t units = std::min<size_t>(bytes / sizeof(WCHAR), capacity - 1);
                    std::memcpy(buffer, value.data(), units * sizeof(WCHAR));
                    buffer[units] = 0;
                    ok = true;
                }
            }
            RegCloseKey(key);
        }
    }
    // The view ends at the first zero, so a terminator counted in `units` does not lengthen the
    // name.
    std::u16string_view name(buffer);
    if (IsBlankString(name)) {
        const std::u16string_view unknown = u"UnknownUser";
        const size_t units = std::min<size_t>(unknown.size(), capacity - 1);
        std::copy_n(unknown.begin(), units, buffer);
        buffer[units] = 0;
        *size = static_cast<DWORD>(units);
        return ok;
    }
    *size = static_cast<DWORD>(name.size());
    return ok;
}

// --- texts -----------------------------------------------------------------------------------

std::u16string FormatPageNumber(std::u16string_view format, unsigned number)
{
    const size_t percent = format.find(u'%');
    if (percent == std::u16string_view::npos || percent + 1 >= format.size() || format[percent + 1] != u'd' ||
        format.find(u'%', percent + 1) != std::u16string_view::npos)
        return std::u16string(format);
    WCHAR digits[16] = {};
    FormatDateTimeText(digits, std::size(digits), u"%1d", {INT(number)});
    return std::u16string(format.substr(0, percent)) + digits + std::u16string(format.substr(percent + 2));
}

// Works in two passes: the pattern is split into literal runs and fields, then the pieces are
// joined as far as they fit. Fields are %d, %s, %D and %S, with an optional digit 1 to 9 that
// picks the argument. Returns the length without the terminator; a null buffer or zero capacity
// gives 0 and writes nothing.
size_t FormatDateTimeText(WCHAR* out, size_t capacity, std::u16string_view pattern,
                          std::initializer_list<CStampArgument> arguments)
{
    if (!out || capacity == 0) return 0;
    struct CSegment
    {
        bool field = false;
        size_t index = 0;
        bool print = true;
        std::u16string literal;
    };
    constexpr size_t kMostFields = 19;
    std::vector<CSegment> segments;
    size_t fields = 0, next = 0;
    // Joins neighbouring literal text into one segment, so that the fit test at the end takes or
    // drops a run as a whole.
    const auto literal = [&segments](std::u16string_view text) {
        if (segments.empty() || segments.back().field) segments.push_back(CSegment{});
        segments.back().literal += text;
    };
    for (size_t i = 0; i < pattern.size();) {
        // After 19 fields the rest of the pattern is plain text, percent signs included; "%%" is
        // then no longer shortened to "%".
        if (pattern[i] != u'%' || fields >= kMostFields) {
            literal(pattern.substr(i, 1));
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
            literal(u"%");
            i += 2;
            continue;
        }
        size_t at = i + 1;
        size_t index = 0;
        bool numbered = false;
        if (at < pattern.size() && pattern[at] >= u'1' && pattern[at] <= u'9') {
            index = size_t(pattern[at] - u'1');
            numbered = true;
            ++at;
        }
        // A width such as "%02d" belongs to no field here: the numbers arrive ready.
        if (at < pattern.size() &&
            (pattern[at] == u'd' || pattern[at] == u'D' || pattern[at] == u's' || pattern[at] == u'S')) {
            CSegment segment;
            segment.field = true;
            // Fields without a digit count on their own, apart from the numbered ones: in "%s %2s
            // %s" the plain fields take arguments 1 and 2.
            segment.index = numbered ? index : next++;
            // The capital letters use up an argument but print nothing.
            segment.print = pattern[at] == u'd' || pattern[at] == u's';
            // Keeps the placeholder as written, to be printed when no argument belongs to it.
            segment.literal = std::u16string(pattern.substr(i, at + 1 - i));
            segments.push_back(segment);
            ++fields;
            i = at + 1;
            continue;
        }
        literal(pattern.substr(i, 1));
        ++i;
    }
    const std::vector<CStampArgument> values(arguments);
    std::u16string text;
    for (const CSegment& segment : segments) {
        std::u16string piece;
        if (!segment.field) {
            piece = segment.literal;
        } else if (segment.index >= fields || segment.index >= values.size()) {
            piece = segment.literal;
        } else if (segment.print) {
            const CStampArgument& value = values[segment.index];
            if (const INT* number = std::get_if<INT>(&value))
                piece = Utf8ToWString(std::to_string(*number));
            else
                piece = std::get<std::u16string>(value);
        }
        // A piece that does not fit is left out whole and the loop goes on, so a shorter later one
        // may still get in. With capacity 6 the pieces "12", "/", "345", "6" give "12/6".
        if (text.size() + piece.size() >= capacity) continue;
        text += piece;
    }
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return text.size();
}

// --- the record --------------------------------------------------------------------------------

INT BuildHeaderFooterRecord(HeaderFooterContext& context)
{
    if (!context.record) return -1;
    HEADER_FOOTER_RECORD& r = *context.record;
    // Positions are not set here. Clearing the flag makes BuildHeaderFooterRecordFromJob read them
    // from the settings at its next call.
    context.positionsKnown = false;
    INT result = 1;
    bool printed = false;
    WCHAR user[kStampTextChars] = {};
    DWORD userSize = kStampTextChars;

    if (context.IsOption("HFUserNameToPrint", "On")) {
        if (!GetStampUserName(user, &userSize)) user[0] = 0;
        Clear(r.userName);
        context.CopyStampText(user, r.userName, 63);
        printed = true;
    } else {
        Clear(r.userName);
    }

    if (context.IsOption("HFUserIDToPrint", "On")) {
        printed = true;
        std::u16string id;
        bool have = true;
        // With this capability the ID is the job owner's name, or the logon name when no owner is
        // set; without it the ID is user and computer joined by a backslash.
        if (IsCapSupport(context.model, "CapSupport_JBA")) {
            if (!context.GetOwnerName(id)) {
                WCHAR name[kStampTextChars] = {};
                DWORD size = kStampTextChars;
                if (GetStampUserName(name, &size)) {
                    id = name;
                } else {
                    have = false;
                }
            }
        } else {
            WCHAR name[kStampTextChars] = {};
            DWORD size = kStampTextChars;
            if (!GetStampUserName(name, &size)) name[0] = 0;
            // GetComputerNameW counts the terminator in the size it is given, so 15 characters
            // need 16.
            WCHAR computer[kComputerNameChars + 1] = {};
            DWORD computerSize = kComputerNameChars + 1;
            id = std::u16string(name) + u"\\" +
                 (GetComputerNameW(computer, &computerSize) ? std::u16string(computer)
                                                            : std::u16string(u"UnkownHost"));
        }
        if (have) {
            Clear(r.userId);
            context.CopyStampText(id, r.userId, 32);
        } else {
            result = -1;
        }
    } else {
        Clear(r.userId);
    }

    if (context.IsOption("HFDocNameToPrint", "On")) {
        // Without a document name the field keeps its content, and this item alone does not enable
        // the record.
        if (!context.documentName.empty()) {
            Put(r.documentName, std::u16string_view(context.documentName).substr(0, 260));
            printed = true;
        }
    } else {
        Clear(r.documentName);
    }

    const bool pageNumber = context.IsOption("HFPageNumberToPrint", "On");
    const bool date = context.IsOption("HFDateToPrint", "On");
    const bool clock = context.IsOption("HFTimeToPrint", "On");
    if (!date) Clear(r.date);
    if (!clock) Clear(r.time);
    if (date || clock) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        PutDateAndTime(r, now, date, clock);
    }
    // The page number counts here although its value is not yet known; RefreshPageNumber fetches
    // it when the page is stamped.
    r.enabled = date || clock || pageNumber || printed ? 1 : 0;
    return result;
}

namespace {

// KVLESC_GETHEADERFOOTERPAGENUM into the record when the page number is printed.
void RefreshPageNumber(HeaderFooterContext& context, HDC dc, HEADER_FOOTER_RECORD& r)
{
    if (!context.IsOption("HFPageNumberToPrint", "On")) return;
    INT32 page = 0;
    if (ExtEscape(dc, KVLESC_GETHEADERFOOTERPAGENUM, 0, nullptr, sizeof page,
                  reinterpret_cast<LPSTR>(&page)) <= 0)
        return;
    r.pageNumber = static_cast<WORD>(page);
    r.positions[3] = PositionOf(context, 3);
    r.enabled = 1;
}

} // namespace

// Has two paths. An enabled record from the job's start gets its positions and the page number;
// otherwise a new record is built from the spooler's data of the job that the device context
// names. The new record stays in the context, so once it is enabled the next call takes the short
// path.
bool BuildHeaderFooterRecordFromJob(HeaderFooterContext& context, HDC dc, HEADER_FOOTER_RECORD* out)
{
    if (!out || !context.record) return false;
    HEADER_FOOTER_RECORD& r = *context.record;
    if (r.enabled == 1) {
        // The record of the job's start carries no positions: they come from the settings, so
        // that each item lies where the user put it.
        if (!context.positionsKnown) {
            for (int i = 0; i < 6; ++i)
                r.positions[i] =
                    context.IsOption(kSwitches[i], "On") ? PositionOf(context, i) : kItemNotPrinted;
            context.positionsKnown = true;
        }
        RefreshPageNumber(context, dc, r);
        *out = r;
        return true;
    }
    INT32 jobId = 0;
    if (ExtEscape(dc, KVLESC_GET_JOBID, 0, nullptr, sizeof jobId, reinterpret_cast<LPSTR>(&jobId)) <= 0 ||
        jobId == 0)
        return false;
    DWORD needed = 0;
    // The first GetJobW is meant to fail and report the size needed. A success, another error or a
    // size below the structure ends the attempt.
    if (GetJobW(context.printer, DWORD(jobId), 1, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(JOB_INFO_1W))
        return false;
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(context.printer, DWORD(jobId), 1, buffer.data(), needed, &needed)) return false;
    JOB_INFO_1W job{};
    // The string pointers inside `job` point into `buffer`, which must therefore live until the
    // document name has been read further down.
    std::memcpy(&job, buffer.data(), sizeof job);
    const std::u16string jobUser = job.pUserName ? job.pUserName : u"";
    const std::u16string machine = job.pMachineName ? job.pMachineName : u"";

    r = HEADER_FOOTER_RECORD{};
    // The zeroed record would hold 0 as position, which is not the mark for "not printed", so the
    // mark is written explicitly before the active items get theirs.
    std::fill(std::begin(r.positions), std::end(r.positions), kItemNotPrinted);
    if (context.IsOption("HFUserNameToPrint", "On")) {
        context.CopyStampText(jobUser, r.userName, 63);
        r.positions[0] = PositionOf(context, 0);
        r.enabled = 1;
    }
    if (context.IsOption("HFUserIDToPrint", "On")) {
        std::u16string id;
        if (IsCapSupport(context.model, "CapSupport_JBA")) {
            if (!context.GetOwnerName(id)) id = jobUser;
        } else {
            SHORT account = 0, rule = 0;
            // An account mode without code counts as the user's.
            if (!context.GetKeywordCode("AccountMode", &account)) account = 1;
            const bool user = account != 0;
            const bool coded = context.GetKeywordCode(
                user ? "SpecifyJobOwnerName_User" : "SpecifyJobOwnerName_Admin", &rule);
            // Rule 7 is the code of "OwnerNameForAllUser" in kKeywordCodes. It prints the name
            // from the settings; other rules, or none, print the job's user and machine.
            if (coded && rule == 7)
                id = WideOption(context.model, user ? "JobOwnerName_User" : "JobOwnerName_Admin");
            else
                id = jobUser + u"\\" + machine;
        }
        context.CopyStampText(id, r.userId, 32);
        r.positions[1] = PositionOf(context, 1);
        r.enabled = 1;
    }
    if (context.IsOption("HFDocNameToPrint", "On")) {
        Put(r.documentName, std::u16string_view(job.pDocument ? job.pDocument : u"").substr(0, 260));
        r.positions[2] = PositionOf(context, 2);
        r.enabled = 1;
    }
    RefreshPageNumber(context, dc, r);
    const bool date = context.IsOption("HFDateToPrint", "On");
    const bool clock = context.IsOption("HFTimeToPrint", "On");
    SYSTEMTIME local{};
    // The spooler keeps the submission time in UTC, and the null zone converts it to this
    // machine's own. If that fails, date and time both stay unprinted.
    if ((date || clock) && SystemTimeToTzSpecificLocalTime(nullptr, &job.Submitted, &local)) {
        PutDateAndTime(r, local, date, clock);
        if (date) r.positions[4] = PositionOf(context, 4);
        if (clock) r.positions[5] = PositionOf(context, 5);
        r.enabled = 1;
    }
    context.positionsKnown = true;
    *out = r;
    // True even when no item is switched on; the caller tells that case by `enabled` being 0.
    return true;
}

// --- drawing -----------------------------------------------------------------------------------

INT StampHeaderFooter(HeaderFooterContext& context, HDC dc, KVL_PAGEINFO* info, INT32 final)
{
    std::u16string format;
    if (!ResourceText(context, kPageNumberText, format) || format.empty()) format = u"Page %d";
    if (format.size() > kPageNumberFormatChars) format.resize(kPageNumberFormatChars);

    INT result = 1;
    HEADER_FOOTER_RECORD record{};
    bool draw = true;
    // The record held by the device context comes first; the context's own is consulted when the
    // escape fails.
    if (ExtEscape(dc, KVLESC_GETHEADERFOOTER, 0, nullptr, sizeof record, reinterpret_cast<LPSTR>(&record)) <
        1) {
        record = HEADER_FOOTER_RECORD{};
        result = -1;
        if (context.record && BuildHeaderFooterRecordFromJob(context, dc, &record))
            result = 1;
        else
            draw = false;
    }
    if (draw && record.enabled == 0) {
        result = 1;
        draw = false;
    }
    if (draw) {
        INT32 on = 1, previous = 0;
        if (ExtEscape(dc, KVLESC_GETSETHEADERMODE, sizeof on, reinterpret_cast<LPCSTR>(&on), sizeof previous,
                      reinterpret_cast<LPSTR>(&previous)) <= 0) {
            result = -1;
            draw = false;
        }
    }
    if (draw) {
        COLORREF color = 0;
        (void)context.GetHeaderFooterColor(&color);
        const WORD resolution = context.devmode ? static_cast<WORD>(context.devmode->dmPrintQuality) : 0;
        LOGFONTW font{};
        (void)context.GetHeaderFooterFont(&font);
        // A working copy, because the loop below marks positions as done when it joins items.
        SHORT positions[6];
        std::copy(std::begin(record.positions), std::end(record.positions), positions);
        // Two cases are kept apart: `booklet` is the booklet layout with one page per side and is
        // passed on to DrawTextStamp, while the layout combined with several pages needs fresh
        // page information before each stamp.
        const bool bookletLayout = context.IsOption("PageLayout", "Booklet");
        const bool booklet = bookletLayout && context.IsOption("MultipleUp", "None");
        std::u16string documentName = FieldText(record.documentName);
        RemoveAppNameFromDocName(context.model, documentName);
        // The shortened name goes back into the record, since itemText reads it from there.
        Put(record.documentName, documentName);

        const auto itemText = [&](int item) {
            switch (item) {
            case 0:
                return FieldText(record.userName);
            case 1:
                return FieldText(record.userId);
            case 2:
                return FieldText(record.documentName);
            case 3:
                return FormatPageNumber(format, record.pageNumber);
            case 4:
                return FieldText(record.date);
            default:
                return FieldText(record.time);
            }
        };
        const CStampContext painter{context.model, context.devmode, kStampNoOffset};
        for (int i = 0; i < 6; ++i) {
            if (positions[i] == kItemNotPrinted) continue;
            std::u16string text = itemText(i);
            // Gathers the later items at the same position into one text: user name "ann" and date
            // "2024/03/05" become "ann : 2024/03/05". Marking them as not printed keeps the outer
            // loop from drawing them a second time.
            for (int j = i + 1; j < 6; ++j) {
                if (positions[j] != positions[i]) continue;
                const std::u16string more = itemText(j);
                // An empty user ID is dropped together with its separator; other empty items still
                // add " : ".
                if (!(j == 1 && more.empty())) text += u" : " + more;
                positions[j] = kItemNotPrinted;
            }
            if (text.size() > kStampTextChars) text.resize(kStampTextChars);
            // The escape overwrites the caller's `info`, which the drawing call below then uses.
            // On failure the loop ends, but the header mode is still switched off.
            if (bookletLayout && !booklet) {
                if (ExtEscape(dc, KVLESC_GETPAGEINFO, sizeof final, reinterpret_cast<LPCSTR>(&final),
                              sizeof *info, reinterpret_cast<LPSTR>(info)) < 1) {
                    result = 0;
                    break;
                }
            }
            (void)DrawTextStamp(painter, dc, *info, resolution, positions[i], font, text, color, 0, 0,
                                kBorderNone, booklet ? 1 : 0);
        }
    }
    // Sent on every path, also when nothing was drawn or switching on failed, so that the page's
    // own output does not go on in header mode.
    INT32 off = 0, previous = 0;
    (void)ExtEscape(dc, KVLESC_GETSETHEADERMODE, sizeof off, reinterpret_cast<LPCSTR>(&off), sizeof previous,
                    reinterpret_cast<LPSTR>(&previous));
    return result;
}

} // namespace Zqpf
