/*
 * Checks the locale queries through their public functions, driving them by writing settings and
 * reading the answers back. Info and Languages wrap the usual two calls, first for the size and
 * then for the data, so most tests also check that both calls agree. Several expectations rest on
 * defaults, so they need a store in which no earlier test's settings remain.
 */
#include "platform/locale.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the text up to its NUL, or "<fail>" when the size query fails, so a failure shows up as
// a mismatch in the caller's comparison.
std::u16string Info(LCID lcid, LCTYPE type)
{
    const int needed = GetLocaleInfoW(lcid, type, nullptr, 0);
    if (needed <= 0) return u"<fail>";
    std::vector<WCHAR> buffer(static_cast<size_t>(needed));
    EXPECT_EQ(GetLocaleInfoW(lcid, type, buffer.data(), needed), needed);
    return buffer.data();
}

TEST(PlvLocaleTest, UserLocaleAnswersItsItems)
{
    // A null locale means that the setting is cleared, which exercises the default and not an
    // empty value.
    struct Row
    {
        const char* name;
        const char* locale;
        LCID lcid;
        const char16_t *country, *measure, *decimal, *paper;
    } rows[] = {
        {"default en-US", nullptr, 0x0409, u"1", u"1", u".", u"1"},
        {"by name, any case", "ja-jp", 0x0411, u"81", u"0", u".", u"9"},
        {"by LCID", "0x0407", 0x0407, u"49", u"0", u",", u"9"},
        {"unknown means en-US", "xx-YY", 0x0409, u"1", u"1", u".", u"1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.locale)
            PlvSetSetting("UserLocale", row.locale);
        else
            PlvClearSetting("UserLocale");
        EXPECT_EQ(GetUserDefaultLCID(), row.lcid);
        EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), row.country);
        EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), row.measure);
        EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), row.decimal);
        EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE), row.paper);
        // Each row is asked for again by explicit LCID, which takes the table lookup and not the
        // LOCALE_USER_DEFAULT branch.
        EXPECT_EQ(Info(row.lcid, LOCALE_ICOUNTRY), row.country) << "the same locale by its LCID";
    }
}

// The override values differ from the de-DE row (49 and a comma), so each answer shows which
// source it came from.
TEST(PlvLocaleTest, UserOverridesAndNumbers)
{
    PlvSetSetting("UserLocale", "de-DE");
    PlvSetSetting("Locale_ICOUNTRY", "593");
    PlvSetSetting("Locale_SDECIMAL", "#");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"593");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u"#");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), u",");
    EXPECT_EQ(Info(0x0409, LOCALE_SDECIMAL), u".") << "another locale has no user values";

    // The DWORD itself serves as a buffer of two WCHARs, the smallest size accepted for a number.
    DWORD number = 0;
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&number), 2),
              2);
    EXPECT_EQ(number, 593u);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&number), 2),
              2);
    // The item's text is "0407"; a decimal reading would give 407 here.
    EXPECT_EQ(number, 0x0407u);
    // The decimal separator is a text item, so asking for it as a number is refused before the
    // buffer is looked at.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&number), 2),
              0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(PlvLocaleTest, Failures)
{
    // Two characters are too few for any locale name, as "en-US" needs 6 with its NUL. The later
    // calls reuse the buffer but fail earlier, on the locale and on the item.
    WCHAR buffer[2];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoW(0x1234, LOCALE_SNAME, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(PlvLocaleTest, SystemLocaleFollowsItsOwnSetting)
{
    PlvSetSetting("UserLocale", "ja-JP");
    // With no SystemLocale set, the answer follows the user's locale.
    EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SNAME), u"ja-JP");
    PlvSetSetting("SystemLocale", "el-GR");
    EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), u"30");
}

std::u16string Languages(DWORD flags, ULONG* count)
{
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(flags, count, nullptr, &size)) return u"<fail>";
    // The string is filled with '?' so that a character left unwritten would show in the
    // comparison, which covers the embedded NULs too.
    std::u16string list(size, u'?');
    if (!GetUserPreferredUILanguages(flags, count, list.data(), &size)) return u"<fail>";
    EXPECT_EQ(size, list.size());
    return list;
}

TEST(PlvLocaleTest, PreferredUiLanguages)
{
    ULONG count = 0;
    // The explicit length is needed because the constructor from a plain literal would stop at the
    // first NUL: 5 letters and 2 NULs make 7.
    EXPECT_EQ(Languages(MUI_LANGUAGE_NAME, &count), std::u16string(u"en-US\0\0", 7));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);

    // The space after the separator and the lower-case "en-us" check trimming and the return to
    // the table's spelling.
    PlvSetSetting("UILanguages", "ja-JP; en-us");
    EXPECT_EQ(Languages(MUI_LANGUAGE_NAME, &count), std::u16string(u"ja-JP\0en-US\0\0", 13));
    EXPECT_EQ(count, 2u);
    // The literal is split because "\0" followed directly by "0409" would be read as the octal
    // escape \004. The length is 5 + 5 + 1 = 11.
    EXPECT_EQ(Languages(MUI_LANGUAGE_ID, &count), std::u16string(u"0411\0"
                                                                 u"0409\0\0",
                                                                 11));
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);

    PlvClearSetting("UILanguages");
    PlvSetSetting("UserLocale", "fr-FR");
    EXPECT_EQ(Languages(0, &count), std::u16string(u"fr-FR\0\0", 7)) << "follows the user locale";

    // "fr-FR" needs 7 characters with both NULs, so 3 must fail and report 7 in size.
    WCHAR small[3];
    ULONG size = 3;
    EXPECT_FALSE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, small, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 7u);
    EXPECT_FALSE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME | MUI_LANGUAGE_ID, &count, nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace

namespace {

TEST(PlvLocaleTest, PreferredUiLanguagesAreBoundByNameFromKernel32)
{
    // The capital K differs from the registered "kernel32.dll", so this also checks that the
    // module name is matched without regard to case.
    HMODULE kernel = LoadLibraryW(u"Kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    using Fn = BOOL (*)(DWORD, PULONG, PZZWSTR, PULONG);
    const auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetUserPreferredUILanguages")));
    ASSERT_NE(fn, nullptr);
    ULONG count = 0, size = 0;
    EXPECT_TRUE(fn(MUI_LANGUAGE_NAME, &count, nullptr, &size));
    // One five-letter name and two NULs, the same size as a direct call gives for the default
    // locale.
    EXPECT_EQ(size, 7u);
    FreeLibrary(kernel);
}

} // namespace
