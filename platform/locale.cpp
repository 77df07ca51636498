/*
 * Answers Win32 locale queries from a fixed table of locales and the settings store. Settings are
 * read anew on each query, so a changed setting shows in the next call. A setting first selects a
 * table row; ValueOf then renders the wanted item as text, the user's own value may replace that
 * text, and a numeric answer is parsed back from it. The UI languages are a separate list of names
 * that falls back to the user's locale. One query is also registered for lookup by name during
 * static initialisation.
 */
#include "platform/locale.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Text members point at string literals, so a row can be handed out by pointer or reference for
// the life of the program.
struct CLocaleRow
{
    LCID lcid;
    const char16_t* name;
    const char16_t* language; // ISO 639
    const char16_t* country;  // ISO 3166
    DWORD countryCode;
    DWORD measure;
    const char16_t* decimal;
    const char16_t* thousand;
    DWORD dateOrder;
    DWORD paperSize;
};

// The first row doubles as the default for an unknown user locale or UI language, so en-US must
// stay on top. LCIDs and names must be unique, because the lookups stop at the first match.
constexpr CLocaleRow kLocales[] = {
    {0x0409, u"en-US", u"en", u"US", 1, 1, u".", u",", 0, 1},
    {0x0809, u"en-GB", u"en", u"GB", 44, 0, u".", u",", 1, 9},
    {0x0407, u"de-DE", u"de", u"DE", 49, 0, u",", u".", 1, 9},
    {0x040C, u"fr-FR", u"fr", u"FR", 33, 0, u",", u"\u00A0", 1, 9},
    {0x080A, u"es-MX", u"es", u"MX", 52, 0, u".", u",", 1, 1},
    {0x0416, u"pt-BR", u"pt", u"BR", 55, 0, u",", u".", 1, 9},
    {0x0419, u"ru-RU", u"ru", u"RU", 7, 0, u",", u"\u00A0", 1, 9},
    {0x0408, u"el-GR", u"el", u"GR", 30, 0, u",", u".", 1, 9},
    {0x0402, u"bg-BG", u"bg", u"BG", 359, 0, u",", u"\u00A0", 1, 9},
    {0x0411, u"ja-JP", u"ja", u"JP", 81, 0, u".", u",", 2, 9},
    {0x0804, u"zh-CN", u"zh", u"CN", 86, 0, u".", u",", 2, 9},
};

const CLocaleRow* ByLcid(LCID lcid)
{
    for (const CLocaleRow& row : kLocales)
        if (row.lcid == lcid) return &row;
    return nullptr;
}

const CLocaleRow* ByName(std::u16string_view name)
{
    // Case is ignored, so "ja-jp" finds its row and row.name then gives the table's spelling.
    for (const CLocaleRow& row : kLocales)
        if (PlvEqualsNoCase(name, std::u16string_view(row.name))) return &row;
    return nullptr;
}

// A locale setting: a name, or an LCID in decimal or 0x hexadecimal.
const CLocaleRow* FromSetting(std::string_view setting)
{
    const auto value = PlvGetSetting(setting);
    if (!value || value->empty()) return nullptr;
    // The name goes first: "0x0411" matches no name and falls through to the number below.
    if (const CLocaleRow* row = ByName(PlvUtf8ToUtf16(*value))) return row;
    // 0 means that no number was found, so it is not looked up as an LCID.
    const DWORD lcid = PlvGetSettingDword(setting, 0);
    return lcid ? ByLcid(lcid) : nullptr;
}

const CLocaleRow& UserLocale()
{
    const CLocaleRow* row = FromSetting("UserLocale");
    return row ? *row : kLocales[0];
}

const CLocaleRow& SystemLocale()
{
    // An unknown value falls back just as a missing one does, to the user's locale and not
    // straight to en-US.
    const CLocaleRow* row = FromSetting("SystemLocale");
    return row ? *row : UserLocale();
}

// Splits the setting at ';' or ',' and trims spaces, keeping names the table does not know. The
// result has at least one entry, which GetUserDefaultUILanguage relies on when it takes front().
std::vector<std::u16string> UiLanguages()
{
    std::vector<std::u16string> names;
    const std::u16string list = PlvUtf8ToUtf16(PlvGetSettingOr("UILanguages", ""));
    std::u16string current;
    auto flush = [&] {
        size_t b = current.find_first_not_of(u' ');
        size_t e = current.find_last_not_of(u' ');
        // An entry that is empty or all spaces is dropped, so "ja-JP; ;en-US" gives two names.
        if (b != std::u16string::npos) names.push_back(current.substr(b, e - b + 1));
        current.clear();
    };
    for (char16_t c : list) {
        if (c == u';' || c == u',')
            flush();
        else
            current += c;
    }
    // The last name has no separator after it and would be lost without this call.
    flush();
    if (names.empty()) names.push_back(UserLocale().name);
    return names;
}

struct CItem
{
    bool numeric;
    const char* settingName; // the user's own value, or null when the user cannot change it
};

// Decides which items exist, which may be returned as a number and which the user may override. An
// item added here needs its case in ValueOf too, or its text comes out empty.
std::optional<CItem> ItemOf(LCTYPE type)
{
    switch (type) {
    case LOCALE_ILANGUAGE:
        return CItem{true, nullptr};
    case LOCALE_ICOUNTRY:
        return CItem{true, "Locale_ICOUNTRY"};
    case LOCALE_IMEASURE:
        return CItem{true, "Locale_IMEASURE"};
    case LOCALE_SDECIMAL:
        return CItem{false, "Locale_SDECIMAL"};
    case LOCALE_STHOUSAND:
        return CItem{false, "Locale_STHOUSAND"};
    case LOCALE_IDATE:
        return CItem{true, "Locale_IDATE"};
    case LOCALE_SISO639LANGNAME:
        return CItem{false, nullptr};
    case LOCALE_SISO3166CTRYNAME:
        return CItem{false, nullptr};
    case LOCALE_SNAME:
        return CItem{false, nullptr};
    case LOCALE_IPAPERSIZE:
        return CItem{true, "Locale_IPAPERSIZE"};
    default:
        return std::nullopt;
    }
}

std::u16string Decimal(DWORD n)
{
    return PlvUtf8ToUtf16(std::to_string(n));
}

std::u16string ValueOf(const CLocaleRow& row, LCTYPE type)
{
    switch (type) {
    case LOCALE_ILANGUAGE: {
        char hex[8];
        // The mask limits the text to four digits, so it fits the array with its NUL: 0x0409 gives
        // "0409".
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(row.lcid & 0xFFFF));
        return PlvUtf8ToUtf16(hex);
    }
    case LOCALE_ICOUNTRY:
        return Decimal(row.countryCode);
    case LOCALE_IMEASURE:
        return Decimal(row.measure);
    case LOCALE_SDECIMAL:
        return row.decimal;
    case LOCALE_STHOUSAND:
        return row.thousand;
    case LOCALE_IDATE:
        return Decimal(row.dateOrder);
    case LOCALE_SISO639LANGNAME:
        return row.language;
    case LOCALE_SISO3166CTRYNAME:
        return row.country;
    case LOCALE_SNAME:
        return row.name;
    case LOCALE_IPAPERSIZE:
        return Decimal(row.paperSize);
    default:
        return {};
    }
}

// The numeric form of a numeric item: LOCALE_ILANGUAGE is hexadecimal, the others decimal.
DWORD NumberOf(const std::u16string& text, LCTYPE type)
{
    // Parsing stops at the first character that is not a digit of the base: "593" goes 5, 59, 593,
    // and a text without leading digits gives 0.
    DWORD n = 0;
    // "0407" must be read as 0x0407 (1031); base 10 would give 407.
    const int base = type == LOCALE_ILANGUAGE ? 16 : 10;
    for (char16_t c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        n = n * static_cast<DWORD>(base) + static_cast<DWORD>(digit);
    }
    return n;
}

} // namespace

LCID GetUserDefaultLCID()
{
    return UserLocale().lcid;
}

LANGID GetUserDefaultLangID()
{
    return static_cast<LANGID>(UserLocale().lcid & 0xFFFF);
}

LANGID GetUserDefaultUILanguage()
{
    // The first UI language may be a name outside the table; the answer is then en-US, whatever
    // the user's locale is.
    const CLocaleRow* row = ByName(UiLanguages().front());
    return static_cast<LANGID>((row ? row->lcid : kLocales[0].lcid) & 0xFFFF);
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cchData)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        const bool noUserOverride = (type & LOCALE_NOUSEROVERRIDE) != 0;
        const bool returnNumber = (type & LOCALE_RETURN_NUMBER) != 0;
        // Both flags must be stripped first, because ItemOf and ValueOf compare the bare item.
        const LCTYPE item = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);

        const CLocaleRow* row = nullptr;
        bool isUser = false;
        if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_NEUTRAL) {
            row = &UserLocale();
            isUser = true;
        } else if (locale == LOCALE_SYSTEM_DEFAULT) {
            // isUser stays false here, so the user's own values do not apply even when the system
            // locale is the same row as the user's.
            row = &SystemLocale();
        } else {
            row = ByLcid(locale);
            // Asking for the user's locale by its explicit LCID still counts as the user's, so
            // overrides apply there too.
            isUser = row && row->lcid == UserLocale().lcid;
        }
        if (!row || cchData < 0 || (cchData > 0 && !data)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::optional<CItem> info = ItemOf(item);
        if (!info || (returnNumber && !info->numeric)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }

        std::u16string value = ValueOf(*row, item);
        // The override is text even for a numeric item, so "593" serves both the text answer and
        // the number parsed below.
        if (isUser && !noUserOverride && info->settingName)
            if (auto own = PlvGetSetting(info->settingName)) value = PlvUtf8ToUtf16(*own);

        if (returnNumber) {
            // A DWORD takes two 16-bit units, so cchData must be at least 2 and the answer is 2,
            // also when only the size is asked for.
            constexpr int kUnits = sizeof(DWORD) / sizeof(WCHAR);
            if (cchData == 0) return kUnits;
            if (cchData < kUnits) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            const DWORD n = NumberOf(value, item);
            // The buffer is only known to be aligned for WCHAR, so the DWORD is copied bytewise
            // and not stored through a cast pointer.
            std::memcpy(data, &n, sizeof n);
            return kUnits;
        }
        // The count includes the NUL, which c_str() supplies to the copy below: "en-US" needs 6.
        const int needed = static_cast<int>(value.size() + 1);
        if (cchData == 0) return needed;
        if (cchData < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(data, value.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
        return needed;
    });
}

BOOL GetUserPreferredUILanguages(DWORD flags, PULONG numLanguages, PZZWSTR buffer, PULONG bufferSize)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        constexpr DWORD kKnown =
            MUI_LANGUAGE_ID | MUI_LANGUAGE_NAME | MUI_MERGE_SYSTEM_FALLBACK | MUI_MERGE_USER_FALLBACK;
        // Unknown flag bits are refused, and so are both language formats at once. The count and
        // size pointers are needed even when only the size is asked for.
        if (!numLanguages || !bufferSize || (flags & ~kKnown) ||
            ((flags & MUI_LANGUAGE_ID) && (flags & MUI_LANGUAGE_NAME))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::u16string list;
        ULONG count = 0;
        for (const std::u16string& name : UiLanguages()) {
            if (flags & MUI_LANGUAGE_ID) {
                const CLocaleRow* row = ByName(name);
                // A name without a row has no LANGID. It is left out of the count as well, so the
                // count matches the texts written.
                if (!row) continue;
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(row->lcid & 0xFFFF));
                list += PlvUtf8ToUtf16(hex);
            } else {
                const CLocaleRow* row = ByName(name);
                // Known names get the table's spelling ("en-us" becomes "en-US"); unknown ones
                // pass through as the user wrote them.
                list += row ? std::u16string(row->name) : name;
            }
            list += u'\0';
            ++count;
        }
        // Closes the list with the second NUL. "ja-JP" and "en-US" take 6 + 6 + 1 = 13 characters;
        // with no entries the list is this single NUL.
        list += u'\0';
        const ULONG needed = static_cast<ULONG>(list.size());
        if (!buffer) {
            *numLanguages = count;
            *bufferSize = needed;
            return TRUE;
        }
        // On this failure *bufferSize tells the caller what to allocate, while *numLanguages is
        // left untouched.
        if (*bufferSize < needed) {
            *bufferSize = needed;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(buffer, list.data(), list.size() * sizeof(WCHAR));
        *numLanguages = count;
        *bufferSize = needed;
        return TRUE;
    });
}

namespace {

// The cast goes by way of void (*)(), the generic function pointer type; a caller must cast back
// to the exact signature before the call.
void RegisterLocaleBuiltins()
{
    PlvRegisterBuiltinProc(
        u"kernel32.dll", "GetUserPreferredUILanguages",
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetUserPreferredUILanguages)));
}

} // namespace

// Callers bind GetUserPreferredUILanguages by name from "kernel32.dll" at run time; the linker
// keeps this object in every program through the platform's link options, so the name is
// always there.
extern "C" {
// A const at namespace scope has internal linkage by default; this declaration makes the symbol
// external, and extern "C" keeps its name unmangled for the linker to refer to.
extern const bool PlvLocaleBuiltins;
// The comma expression registers the function during static initialisation and then yields true.
const bool PlvLocaleBuiltins = (RegisterLocaleBuiltins(), true);
}
