/*
 * Provides _wsetlocale and wcsftime for wide strings from a built-in table of locales. Setting a
 * locale stores a table index in one process-wide atomic; formatting looks the locale up once per
 * call, so a single result does not mix two locales. Text is built in a string first and copied
 * out only if it fits. The %x and %X codes run through a second expander for the table's date and
 * time patterns, while the other codes are written directly.
 */
#include "platform/crt_time.h"

#include "platform/locale.h"
#include "platform/utf.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// How a locale writes dates and times. Date and time patterns use the letters of the system's
// date formats: d dd M MM yy yyyy, h hh H HH mm ss and tt for the half of the day.
struct CCrtLocale
{
    // Compared only when the caller asks for the user's default locale; named requests go by the
    // name.
    LCID lcid;
    // Also what _wsetlocale returns, so it must stay valid for the life of the program, as these
    // literals do.
    const char16_t* name;
    const char16_t* shortDate;
    const char16_t* time;
    std::array<const char16_t*, 7> weekdays; // Sunday first
    // The half-day texts serve the letter t in patterns; the %p code does not use them.
    const char16_t* am;
    const char16_t* pm;
};

constexpr std::array<const char16_t*, 7> kEnglishDays = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                         u"Thu", u"Fri", u"Sat"};

// Kept outside the table because it is selected by the index -1, not by a search.
constexpr CCrtLocale kClassic = {0, u"C", u"MM/dd/yy", u"HH:mm:ss", kEnglishDays, u"AM", u"PM"};

// The search takes the first match and stores its position, so a new row needs no other change.
constexpr CCrtLocale kCrtLocales[] = {
    {0x0409, u"en-US", u"M/d/yyyy", u"h:mm:ss tt", kEnglishDays, u"AM", u"PM"},
    {0x0809, u"en-GB", u"dd/MM/yyyy", u"HH:mm:ss", kEnglishDays, u"AM", u"PM"},
    {0x0407,
     u"de-DE",
     u"dd.MM.yyyy",
     u"HH:mm:ss",
     {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
     u"",
     u""},
    {0x040C,
     u"fr-FR",
     u"dd/MM/yyyy",
     u"HH:mm:ss",
     {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."},
     u"",
     u""},
    {0x080A,
     u"es-MX",
     u"dd/MM/yyyy",
     u"HH:mm:ss",
     {u"dom.", u"lun.", u"mar.", u"mi\u00E9.", u"jue.", u"vie.", u"s\u00E1b."},
     u"a. m.",
     u"p. m."},
    {0x0416,
     u"pt-BR",
     u"dd/MM/yyyy",
     u"HH:mm:ss",
     {u"dom", u"seg", u"ter", u"qua", u"qui", u"sex", u"s\u00E1b"},
     u"",
     u""},
    {0x0419,
     u"ru-RU",
     u"dd.MM.yyyy",
     u"H:mm:ss",
     {u"\u0412\u0441", u"\u041F\u043D", u"\u0412\u0442", u"\u0421\u0440", u"\u0427\u0442", u"\u041F\u0442",
      u"\u0421\u0431"},
     u"",
     u""},
    {0x0408,
     u"el-GR",
     u"d/M/yyyy",
     u"H:mm:ss",
     {u"\u039A\u03C5\u03C1", u"\u0394\u03B5\u03C5", u"\u03A4\u03C1\u03B9", u"\u03A4\u03B5\u03C4",
      u"\u03A0\u03B5\u03BC", u"\u03A0\u03B1\u03C1", u"\u03A3\u03B1\u03B2"},
     u"",
     u""},
    {0x0402,
     u"bg-BG",
     u"d.M.yyyy",
     u"H:mm:ss",
     {u"\u043D\u0434", u"\u043F\u043D", u"\u0432\u0442", u"\u0441\u0440", u"\u0447\u0442", u"\u043F\u0442",
      u"\u0441\u0431"},
     u"",
     u""},
    {0x0411,
     u"ja-JP",
     u"yyyy/MM/dd",
     u"H:mm:ss",
     {u"\u65E5", u"\u6708", u"\u706B", u"\u6C34", u"\u6728", u"\u91D1", u"\u571F"},
     u"\u5348\u524D",
     u"\u5348\u5F8C"},
    {0x0804,
     u"zh-CN",
     u"yyyy/M/d",
     u"H:mm:ss",
     {u"\u5468\u65E5", u"\u5468\u4E00", u"\u5468\u4E8C", u"\u5468\u4E09", u"\u5468\u56DB", u"\u5468\u4E94",
      u"\u5468\u516D"},
     u"\u4E0A\u5348",
     u"\u4E0B\u5348"},
};

// The locale in force: an index into kCrtLocales, or -1 for "C".
std::atomic<int> g_locale{-1};

// The index is loaded once, so the test and the lookup see the same value even if another thread
// changes the locale in between.
const CCrtLocale& Current()
{
    const int index = g_locale.load();
    return index < 0 ? kClassic : kCrtLocales[index];
}

// The digit count is a minimum: 5 with two digits gives "05", but 123 stays "123". The buffer has
// room for any int at the widths used here.
void Number(std::u16string& out, int value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    for (const char* p = buffer; *p; ++p) out += static_cast<char16_t>(*p);
}

// Midnight and noon both read 12: 0 gives 12, 12 gives 12 and 13 gives 1.
int Hour12(int hour)
{
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

// A date or time pattern of the locale.
void Pattern(std::u16string& out, std::u16string_view pattern, const std::tm& t, const CCrtLocale& locale)
{
    size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        // A run of the same letter is one field, its length choosing the form. For 5 March 2024,
        // "M/d/yyyy" gives 3/5/2024 and "dd/MM/yyyy" gives 05/03/2024.
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
        case u'd':
            Number(out, t.tm_mday, run >= 2 ? 2 : 1);
            break;
        case u'M':
            Number(out, t.tm_mon + 1, run >= 2 ? 2 : 1);
            break;
        case u'y':
            // Years count from 1900: 124 gives 2024 in the long form and 24 in the short one.
            if (run >= 4)
                Number(out, t.tm_year + 1900, 4);
            else
                Number(out, (t.tm_year + 1900) % 100, 2);
            break;
        case u'H':
            Number(out, t.tm_hour, run >= 2 ? 2 : 1);
            break;
        case u'h':
            Number(out, Hour12(t.tm_hour), run >= 2 ? 2 : 1);
            break;
        // Minutes and seconds get two digits whatever the run length.
        case u'm':
            Number(out, t.tm_min, 2);
            break;
        case u's':
            Number(out, t.tm_sec, 2);
            break;
        case u't':
            out += t.tm_hour < 12 ? locale.am : locale.pm;
            break;
        default:
            // Separators are copied as they stand. There is no quoting, so a field letter cannot
            // appear as literal text in a pattern.
            out.append(run, c);
            break;
        }
        i += run;
    }
}

std::u16string ZoneName(const std::tm& t)
{
    const char* zone = t.tm_zone;
    // mktime rewrites its argument, and the caller's time is const, so a copy is handed over.
    std::tm copy = t;
    std::tm local{};
    // Without a zone name in the time itself, it is converted to a moment and back, which yields
    // the name in force at that moment, daylight saving included.
    if (!zone || !*zone) {
        const std::time_t when = std::mktime(&copy);
        if (when != static_cast<std::time_t>(-1) && localtime_r(&when, &local)) zone = local.tm_zone;
    }
    std::u16string name;
    // Going through unsigned char keeps bytes above 127 from turning into large sign-extended
    // values. A zone still null leaves the name empty.
    for (const char* p = zone; p && *p; ++p) name += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return name;
}

} // namespace

// The category is ignored: one locale covers everything here. Null only asks for the current name,
// and an unknown name returns null and leaves the locale as it was.
const WCHAR* _wsetlocale(int, const WCHAR* locale)
{
    if (!locale) return Current().name;
    const std::u16string_view name(locale);
    if (name == u"C") {
        g_locale = -1;
        return kClassic.name;
    }
    // An empty name asks for the user's default, looked up by LCID. Zero switches the loop below
    // to comparing names, without regard to case.
    const LCID wanted = name.empty() ? GetUserDefaultLCID() : 0;
    for (size_t i = 0; i < std::size(kCrtLocales); ++i) {
        if ((wanted && kCrtLocales[i].lcid == wanted) ||
            (!wanted && PlvEqualsNoCase(name, kCrtLocales[i].name))) {
            g_locale = static_cast<int>(i);
            return kCrtLocales[i].name;
        }
    }
    return nullptr;
}

size_t wcsftime(WCHAR* out, size_t capacity, const WCHAR* format, const std::tm* time)
{
    if (!out || capacity == 0) return 0;
    // Terminated at once, so each failure from here on leaves an empty string behind.
    out[0] = 0;
    if (!format || !time) return 0;
    const CCrtLocale& locale = Current();
    const std::tm& t = *time;
    std::u16string text;
    for (const WCHAR* p = format; *p; ++p) {
        // A percent sign at the very end has no code after it and is copied as text.
        if (*p != u'%' || !p[1]) {
            text += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case u'a':
        case u'A':
            // The double modulo brings even a negative weekday into 0 to 6: -1 becomes 6,
            // Saturday.
            text += locale.weekdays[static_cast<size_t>(((t.tm_wday % 7) + 7) % 7)];
            break;
        case u'x':
            Pattern(text, locale.shortDate, t, locale);
            break;
        case u'X':
            Pattern(text, locale.time, t, locale);
            break;
        case u'Z':
            text += ZoneName(t);
            break;
        case u'Y':
            Number(text, t.tm_year + 1900, 4);
            break;
        case u'y':
            Number(text, (t.tm_year + 1900) % 100, 2);
            break;
        case u'm':
            Number(text, t.tm_mon + 1, 2);
            break;
        case u'd':
            Number(text, t.tm_mday, 2);
            break;
        case u'H':
            Number(text, t.tm_hour, 2);
            break;
        case u'I':
            Number(text, Hour12(t.tm_hour), 2);
            break;
        case u'M':
            Number(text, t.tm_min, 2);
            break;
        case u'S':
            Number(text, t.tm_sec, 2);
            break;
        case u'p':
            text += t.tm_hour < 12 ? u"AM" : u"PM";
            break;
        case u'j':
            // tm_yday counts from 0, so 1 January gives "001".
            Number(text, t.tm_yday + 1, 3);
            break;
        case u'w':
            Number(text, t.tm_wday, 1);
            break;
        case u'%':
            text += u'%';
            break;
        default:
            // Unknown codes are passed through with their percent sign.
            text += u'%';
            text += *p;
            break;
        }
    }
    // The capacity includes the terminator: 8 characters need room for 9. A text that doesn't fit
    // is not cut but reported as 0.
    if (text.size() + 1 > capacity) return 0;
    text.copy(out, text.size());
    out[text.size()] = 0;
    return text.size();
}
