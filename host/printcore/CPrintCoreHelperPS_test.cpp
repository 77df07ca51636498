/*
 * Checks the PostScript helper from the outside, through the calls a driver would make, over a
 * sample PPD, a PPD installed on the system and PPD texts built in place. Small functions open a
 * helper, make a DEVMODE with the helper's default part and turn the raw answers into strings and
 * numbers that compare by value. The tests go from listing and attributes to writes, read back
 * from the same DEVMODE or through a second helper. Where a call passes a null DEVMODE with size
 * 0, it works on the helper's own current settings, so the order of calls on one helper matters.
 */
#include "host/printcore/CPrintCoreHelperPS.h"

#include "host/printcore/devmode_buffer.h"
#include "host/printcore/ppd_file.h"

#include "framework/model/devmodels/CDeviceModel_Ppd.h"
#include "framework/settings/testhelpers/sample_printer.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plvcore::CPrintCoreHelperPS;
using plvcore::CReleasePtr;

std::string SamplePpd()
{
    return plvmodels::SampleModelFolder() + "/AURC4530.PPD";
}

// A failure here is recorded with the helper's reason but does not stop the test, because gtest's
// ASSERT macros need a function that returns void. Callers therefore test the pointer again before
// they use it.
CReleasePtr<CPrintCoreHelperPS> Open(const std::string& path)
{
    std::string error;
    CReleasePtr<CPrintCoreHelperPS> helper(CPrintCoreHelperPS::Open(path, &error));
    EXPECT_TRUE(helper) << error;
    return helper;
}

// The buffer is sized from this helper's own part size, so it suits helpers over the same PPD. Its
// private part holds the PPD's defaults on return, which later tests rely on when they expect an
// option they never wrote.
std::vector<BYTE> NewDevmode(CPrintCoreHelperPS& helper)
{
    std::vector<BYTE> bytes =
        plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, helper.Settings().PartSize(), 64);
    EXPECT_EQ(helper.Settings().WriteDefaultPart(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                                 static_cast<DWORD>(bytes.size())),
              S_OK);
    return bytes;
}

// Copies each text into a std::string, so lists compare by content and the result no longer
// depends on the pointers the helper handed out.
std::vector<std::string> List(LPCSTR* list, DWORD count)
{
    return std::vector<std::string>(list, list + count);
}

// The size counts bytes, two per character, and must be even, since the copy takes every byte. One
// closing null is dropped: the three units of "A4" and its null, 6 bytes, give a text of length 2.
std::u16string Wide(PBYTE data, DWORD size)
{
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, size);
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

// A PPD whose "MediaType" has `count` choices.
std::string ManyChoices(size_t count)
{
    // The default names the choice C0, so the count must be at least 1 for the default to be one
    // of the choices.
    std::string text = "*PPD-Adobe: \"4.3\"\n*OpenUI *MediaType/Media Type: PickOne\n*DefaultMediaType: C0\n";
    for (size_t i = 0; i < count; ++i) text += "*MediaType C" + std::to_string(i) + ": \"\"\n";
    return text + "*CloseUI: *MediaType\n";
}

// Reads the answer as 4-byte numbers through memcpy, which asks no alignment of the data. Bytes
// beyond the last whole number are ignored: 8 bytes give two values, 16 give four.
std::vector<LONG> Longs(PBYTE data, DWORD size)
{
    std::vector<LONG> values(size / 4);
    std::memcpy(values.data(), data, values.size() * 4);
    return values;
}

TEST(CPrintCoreHelperPSTest, AnswersThePpdsOptionsThenTheCoresOwn)
{
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    LPCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
    // The comparison is exact in order and length: nine options as the PPD lists them, then the
    // core's two. A new "%" feature in the core has to be added here and in the favourites test.
    EXPECT_EQ(List(list, count),
              (std::vector<std::string>{"PageSize", "InputSlot", "Duplex", "Resolution", "ColorModel",
                                        "MediaType", "Collate", "OptionalTrays", "Duplexer", "%PagePerSheet",
                                        "%MetafileSpooling"}));
    ASSERT_EQ(helper->EnumOptions("%PagePerSheet", &list, &count), S_OK);
    EXPECT_EQ(List(list, count), (std::vector<std::string>{"1", "2", "4", "6", "8", "9", "16"}));
    ASSERT_EQ(helper->EnumOptions("InputSlot", &list, &count), S_OK);
    EXPECT_EQ(List(list, count),
              (std::vector<std::string>{"Auto", "Tray1", "Tray2", "Tray3", "Tray4", "Bypass"}));
    // Nothing has been set on this helper, so its current settings still hold the defaults. That
    // "OptionalTrays" starts as "FourTrays" matters further down: the favourites test tells a
    // saved value from an untouched one by it.
    for (const auto& [feature, option] :
         std::vector<std::pair<const char*, const char*>>{{"PageSize", "A4"},
                                                          {"ColorModel", "CMYK"},
                                                          {"OptionalTrays", "FourTrays"},
                                                          {"%PagePerSheet", "1"},
                                                          {"%MetafileSpooling", "True"}}) {
        SCOPED_TRACE(feature);
        LPCSTR read = nullptr;
        ASSERT_EQ(helper->GetOption(nullptr, 0, feature, &read), S_OK);
        EXPECT_STREQ(read, option);
    }
}

// The attributes and their types: 4 for numbers, 5 for narrow texts, 6 for display names, and the
// page sizes' measures in micrometres.
TEST(CPrintCoreHelperPSTest, AnswersAttributesWithTheirTypes)
{
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    // The two null pointers choose which of the three attribute calls a row makes, and the type
    // decides whether the text or the numbers are compared.
    struct Row
    {
        const char* feature; // null: the PPD as a whole
        const char* option;  // null: the feature
        const char* attribute;
        DWORD type;
        std::string text;         // types 5 and 6
        std::vector<LONG> values; // types 4, 8 and 9
    };
    // A point is 25400/72 micrometres, rounded to the nearest: A4's 595 by 842 points give 209903
    // by 297039. The area is left, top, right, bottom with the vertical values measured from the
    // lower edge, so top is the larger: 830 points give 292806 and 12 points give 4233. Each edge
    // is converted from points by itself: 583 points are 205669, while 209903 less 4233 would be
    // 205670.
    const Row rows[] = {
        {nullptr, nullptr, "LanguageLevel", kADT_DWORD, "", {3}},
        {nullptr, nullptr, "FreeVM", kADT_DWORD, "", {8388608}},
        {nullptr, nullptr, "ModelName", kADT_ASCII, "PLV Aurora C4530 MFP", {}},
        {nullptr, nullptr, "ColorDevice", kADT_ASCII, "True", {}},
        {nullptr, nullptr, "PSVersion", kADT_ASCII, "(3010.000) 0", {}},
        {"Duplex", nullptr, "DisplayName", kADT_UNICODE, "Two-sided Printing", {}},
        {"Duplex", nullptr, "DefaultOption", kADT_ASCII, "None", {}},
        {"Duplex", nullptr, "OpenGroupType", kADT_ASCII, "General", {}},
        {"OptionalTrays", nullptr, "OpenGroupType", kADT_ASCII, "InstallableOptions", {}},
        {"Collate", nullptr, "OpenUIType", kADT_ASCII, "Boolean", {}},
        {"%MetafileSpooling", nullptr, "DefaultOption", kADT_ASCII, "True", {}},
        {"Duplex", "DuplexTumble", "DisplayName", kADT_UNICODE, "Short Edge", {}},
        {"PageSize", "A4", "PaperDimension", kADT_SIZE, "", {209903, 297039}},
        {"PageSize", "A4", "ImageableArea", kADT_RECT, "", {4233, 292806, 205669, 4233}},
        {"PageSize", "Tabloid", "DisplayName", kADT_UNICODE, "Tabloid", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.feature ? row.feature : "") + "/" + (row.option ? row.option : "") +
                     "/" + row.attribute);
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        const HRESULT hr =
            !row.feature ? helper->GetBaseAttribute(row.attribute, &type, &data, &size)
            : !row.option
                ? helper->GetFeatureAttribute(row.feature, row.attribute, &type, &data, &size)
                : helper->GetOptionAttribute(row.feature, row.option, row.attribute, &type, &data, &size);
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(type, row.type);
        if (row.type == kADT_ASCII) {
            // The size of a narrow text includes its closing null, which is taken off before the
            // comparison.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size - 1), row.text);
        } else if (row.type == kADT_UNICODE) {
            // Widens the expected text one char at a time, which is right for ASCII alone. A
            // display name with other characters would need its expected value written as UTF-16.
            EXPECT_EQ(Wide(data, size), std::u16string(row.text.begin(), row.text.end()));
        } else {
            EXPECT_EQ(Longs(data, size), row.values);
        }
        // Asked again, the same data.
        PBYTE again = nullptr;
        // The same address, not just equal bytes, is expected: the helper keeps an answer under
        // its key and hands the kept one out again. The check is made for the rows about the PPD
        // as a whole.
        if (!row.feature) {
            ASSERT_EQ(helper->GetBaseAttribute(row.attribute, &type, &again, &size), S_OK);
            EXPECT_EQ(again, data);
        }
    }
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // One refusal for each way to ask wrongly: an unknown keyword, an unknown attribute, an
    // unknown feature, a page measure asked of a choice that is no page size, a size this PPD
    // lacks, and a null pointer for the data.
    EXPECT_EQ(helper->GetBaseAttribute("NoSuchKeyword", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(helper->GetFeatureAttribute("Duplex", "NoSuchAttribute", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(helper->GetFeatureAttribute("Stapling", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(helper->GetOptionAttribute("Duplex", "None", "PaperDimension", &type, &data, &size),
              E_INVALIDARG);
    EXPECT_EQ(helper->GetOptionAttribute("PageSize", "A6", "PaperDimension", &type, &data, &size),
              E_INVALIDARG);
    EXPECT_EQ(helper->GetFeatureAttribute("Duplex", "DisplayName", &type, nullptr, &size), E_INVALIDARG);
}

// The core's own "%" features have no display name in the PPD; the PPD model names them by their
// keywords.
TEST(CPrintCoreHelperPSTest, ThePpdModelNamesTheCoresOwnFeatures)
{
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(helper->GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(helper->GetOptionAttribute("%PagePerSheet", "4", "DisplayName", &type, &data, &size),
              E_INVALIDARG);

    // The model sits on the same helper that has just refused both names, so the names that follow
    // must come from the model itself.
    Zqpf::CDeviceModel_Ppd model(helper.get());
    ASSERT_EQ(model.GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &data, &size), S_OK);
    // Built from the pointer alone, without the size, so the model's text has to end with a null.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"%PagePerSheet");
    ASSERT_EQ(model.GetOptionAttribute("%PagePerSheet", "4", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"4");
    // Where the helper does have a display name, the model passes it on and does not fall back to
    // the keyword "Duplex".
    ASSERT_EQ(model.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(type, kADT_UNICODE);
    EXPECT_EQ(Wide(data, size), u"Two-sided Printing");
    ASSERT_EQ(model.GetGlobalAttribute("LanguageLevel", &type, &data, &size), S_OK);
    EXPECT_EQ(type, kADT_DWORD);
}

TEST(CPrintCoreHelperPSTest, ADevmodeRoundTripsThroughAFreshHelper)
{
    // Lives outside the block below, whose helper and model are gone when the reading starts.
    // Whatever is read back can then come from these bytes alone.
    std::vector<BYTE> bytes;
    {
        auto helper = Open(SamplePpd());
        ASSERT_TRUE(helper);
        bytes = NewDevmode(*helper);
        Zqpf::CDeviceModel_Ppd model(helper.get());
        const PRINT_FEATURE_OPTION pairs[] = {
            {"PageSize", "A3"}, {"%PagePerSheet", "4"}, {"ColorModel", "Gray"}};
        DWORD written = 0;
        // A start value that the call must replace: were the result left unwritten, the comparison
        // below would meet 9.
        DWORD result = 9;
        ASSERT_EQ(model.SetOptionsInDevmode(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                            static_cast<DWORD>(bytes.size()), TRUE, pairs, 3, &written,
                                            &result),
                  S_OK);
        EXPECT_EQ(written, 3u);
        EXPECT_EQ(result, SETOPTIONS_RESULT_NO_CONFLICT);
    }
    auto fresh = Open(SamplePpd());
    ASSERT_TRUE(fresh);
    // "Duplex" was not among the pairs written, so its "None" shows that a write of some features
    // leaves the default of another in place.
    for (const auto& [feature, option] : std::vector<std::pair<const char*, const char*>>{
             {"PageSize", "A3"}, {"%PagePerSheet", "4"}, {"ColorModel", "Gray"}, {"Duplex", "None"}}) {
        SCOPED_TRACE(feature);
        LPCSTR read = nullptr;
        ASSERT_EQ(fresh->GetOption(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size()), feature, &read),
                  S_OK);
        EXPECT_STREQ(read, option);
    }
}

// The PPD's constraints, resolved by the core and checked by libcups: a paper source of a tray
// that is not installed, and an installed option that forbids duplex.
TEST(CPrintCoreHelperPSTest, ResolvesThePpdsConstraints)
{
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    std::vector<BYTE> bytes = NewDevmode(*helper);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    // With one tray, "Tray3" becomes a source that is not installed. Two-sided printing is
    // switched on already here because the last step needs something for the missing duplexer to
    // forbid.
    const PRINT_FEATURE_OPTION setup[] = {{"OptionalTrays", "OneTray"}, {"Duplex", "DuplexNoTumble"}};
    DWORD result = 9;
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, setup, 2, nullptr, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_NO_CONFLICT);

    const PRINT_FEATURE_OPTION tray3{"InputSlot", "Tray3"};
    // The same pair goes in twice. Without resolving, the call still succeeds and reports the
    // conflict through its result, so a caller has to look at the result and not just at S_OK.
    ASSERT_EQ(helper->SetOptions(dm, size, FALSE, &tray3, 1, nullptr, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_REMAINED);
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &tray3, 1, nullptr, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_RESOLVED);
    LPCSTR option = nullptr;
    // The asked-for pair wins and the other side gives way: "OptionalTrays" moves from "OneTray"
    // to "FourTrays", although the caller never named it.
    ASSERT_EQ(helper->GetOption(dm, size, "OptionalTrays", &option), S_OK);
    EXPECT_STREQ(option, "FourTrays");

    // A constraint without a choice covers every choice but the "off" ones.
    const PRINT_FEATURE_OPTION noDuplexer{"Duplexer", "False"};
    // "Duplex" still holds "DuplexNoTumble" from the setup. The constraint covers that choice but
    // not "None", so "None" is where the core can move it to end the conflict.
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &noDuplexer, 1, nullptr, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_RESOLVED);
    ASSERT_EQ(helper->GetOption(dm, size, "Duplex", &option), S_OK);
    EXPECT_STREQ(option, "None");
}

TEST(CPrintCoreHelperPSTest, FavouritesLeaveOutPublicFeaturesAndInstalledOptions)
{
    // Declared first and so destroyed last, after both helpers and both models. It is the place
    // through which the favourite passes from one model to the other.
    plvtest::CSamplePrinter printer;
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    Zqpf::CDeviceModel_Ppd model(helper.get());
    std::list<std::string> features;
    ASSERT_TRUE(model.GetFavoriteFeatures(&features));
    // Seven of the eleven features remain: "Duplex", "Collate", "OptionalTrays" and "Duplexer" are
    // left out. "PageSize" stays in the list.
    EXPECT_EQ(features, (std::list<std::string>{"PageSize", "InputSlot", "Resolution", "ColorModel",
                                                "MediaType", "%PagePerSheet", "%MetafileSpooling"}));

    const PRINT_FEATURE_OPTION pairs[] = {
        {"%PagePerSheet", "2"}, {"InputSlot", "Tray2"}, {"OptionalTrays", "TwoTrays"}};
    // Sets the pairs one by one on the model's current settings, with no DEVMODE involved. These
    // settings are what the save below writes out.
    for (const PRINT_FEATURE_OPTION& pair : pairs) {
        DWORD result = 0;
        ASSERT_EQ(model.SetOption(&pair, &result), S_OK);
    }
    model.SaveFavoriteSettings(printer.get(), u"Two up");
    auto other = Open(SamplePpd());
    ASSERT_TRUE(other);
    Zqpf::CDeviceModel_Ppd loaded(other.get());
    loaded.LoadFavoriteSettings(printer.get(), u"Two up");
    // The first two values differ from a new helper's defaults, so they must have come from the
    // favourite. "TwoTrays" was set before saving, yet the second model still reads its default
    // "FourTrays", which shows that an installed option does not travel with a favourite.
    for (const auto& [feature, option] : std::vector<std::pair<const char*, const char*>>{
             {"%PagePerSheet", "2"}, {"InputSlot", "Tray2"}, {"OptionalTrays", "FourTrays"}}) {
        SCOPED_TRACE(feature);
        const char* read = nullptr;
        ASSERT_EQ(loaded.GetOption(feature, &read), S_OK);
        EXPECT_STREQ(read, option);
    }
}

// A PPD that no one here wrote: the generic PDF printer's of the Debian package cups-filters.
TEST(CPrintCoreHelperPSTest, ReadsAGenericPpdOfTheSystem)
{
    // The path is a macro set outside this code. A missing package fails the test with a hint
    // instead of skipping it, so the lack cannot pass unnoticed.
    ASSERT_TRUE(std::filesystem::exists(PLV_GENERIC_PPD))
        << PLV_GENERIC_PPD << " is missing: tools/install-deps.sh installs cups-filters";
    auto helper = Open(PLV_GENERIC_PPD);
    ASSERT_TRUE(helper);
    LPCSTR* features = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper->EnumFeatures(&features, &count), S_OK);
    // Must hold before the list is indexed below. Two of the features are the core's own, so more
    // than three means that the PPD gave at least two.
    ASSERT_GT(count, 3u);
    EXPECT_STREQ(features[0], "PageSize");
    EXPECT_STREQ(features[count - 1], "%MetafileSpooling");
    // Every feature answers one of its own options from the current settings.
    for (DWORD f = 0; f < count; ++f) {
        SCOPED_TRACE(features[f]);
        LPCSTR option = nullptr;
        ASSERT_EQ(helper->GetOption(nullptr, 0, features[f], &option), S_OK);
        LPCSTR* options = nullptr;
        DWORD n = 0;
        ASSERT_EQ(helper->EnumOptions(features[f], &options, &n), S_OK);
        // Looking for a string_view makes std::find compare the characters. Searching for the bare
        // pointer would compare addresses and could miss an equal text.
        EXPECT_NE(std::find(options, options + n, std::string_view(option)), options + n);
    }
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(helper->GetOptionAttribute("PageSize", "A4", "PaperDimension", &type, &data, &size), S_OK);
    EXPECT_EQ(Longs(data, size), (std::vector<LONG>{209903, 297039}));
    // The text itself belongs to the installed package and may differ between systems, so the
    // check stops at the type.
    ASSERT_EQ(helper->GetBaseAttribute("NickName", &type, &data, &size), S_OK);
    EXPECT_EQ(type, kADT_ASCII);

    std::vector<BYTE> bytes = NewDevmode(*helper);
    const PRINT_FEATURE_OPTION pair{"PageSize", "A5"};
    // The count written and the conflict result may both be null when the caller does not want
    // them.
    ASSERT_EQ(helper->SetOptions(reinterpret_cast<DEVMODEW*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                 TRUE, &pair, 1, nullptr, nullptr),
              S_OK);
    auto fresh = Open(PLV_GENERIC_PPD);
    ASSERT_TRUE(fresh);
    LPCSTR option = nullptr;
    ASSERT_EQ(fresh->GetOption(reinterpret_cast<DEVMODEW*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                               "PageSize", &option),
              S_OK);
    EXPECT_STREQ(option, "A5");
}

TEST(CPrintCoreHelperPSTest, AMissingOrDamagedPpdGivesTheReason)
{
    struct Row
    {
        const char* name;
        std::string text;
        const char* error;
    };
    const Row rows[] = {
        {"no header", "*FormatVersion: \"4.3\"\n", "the PPD: line 1: Missing PPD-Adobe-4.x header"},
        {"a group opened inside another", "*PPD-Adobe: \"4.3\"\n*OpenGroup: A\n*OpenGroup: B\n",
         "the PPD: line 3: OpenGroup without a CloseGroup first"},
        {"an empty file", "", "the PPD is empty"},
        // Refused before libcups reads it, whose reading grows an option's choices one by one.
        {"an option of more choices than a PPD may give", ManyChoices(plvcore::kPpdMaxChoices + 1),
         "the PPD: the option MediaType has more than 1024 choices"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        CReleasePtr<CPrintCoreHelperPS> helper(CPrintCoreHelperPS::FromBytes(
            std::span(reinterpret_cast<const BYTE*>(row.text.data()), row.text.size()), &error));
        EXPECT_FALSE(helper);
        // Compares the start of the message, as long as the expected text, so that further words
        // after it do not matter.
        EXPECT_EQ(error.substr(0, std::strlen(row.error)), row.error) << error;
    }
    std::string error;
    // The file path goes through Open, where the message carries the whole host path instead of
    // "the PPD".
    EXPECT_EQ(CPrintCoreHelperPS::Open(plvtest::Root() + "/none.ppd", &error), nullptr);
    EXPECT_EQ(error, plvtest::Root() + "/none.ppd cannot be read");
}

// What a PPD holds, counted before libcups reads the file: the named entries of each keyword
// (an opened option's choices among them), the options opened, the groups and the main keywords,
// comments left out.
TEST(CPrintCoreHelperPSTest, CountsWhatAPpdHoldsBeforeLibcupsReadsIt)
{
    // Mixes what the counting has to cope with: lines ended by CR and LF, a comment, a tab in
    // place of a space before "Glossy", a choice with and without a display text, and the JCL
    // forms of opening and closing an option.
    const std::string text = "*PPD-Adobe: \"4.3\"\r\n*% a comment is no keyword\r\n"
                             "*PaperDimension A4: \"595 842\"\r\n*PaperDimension A5: \"420 595\"\r\n"
                             "*OpenGroup: Paper\r\n"
                             "*OpenUI *MediaType/Media Type: PickOne\r\n*DefaultMediaType: Plain\r\n"
                             "*MediaType Plain/Plain Paper: \"\"\r\n*MediaType Thick: \"\"\r\n"
                             "*MediaType\tGlossy: \"\"\r\n*CloseUI: *MediaType\r\n*CloseGroup: Paper\r\n"
                             "*JCLOpenUI *JCLMode: PickOne\r\n*JCLMode A: \"\"\r\n*JCLMode B: \"\"\r\n"
                             "*JCLCloseUI: *JCLMode\r\n";
    const std::span bytes(reinterpret_cast<const BYTE*>(text.data()), text.size());
    using plvcore::CPpdLimits;
    // A designated initializer sets one limit and leaves the others at their defaults, so each row
    // can fail for one reason only.
    struct Row
    {
        const char* name;
        CPpdLimits limits;
        const char* excess; // empty: nothing above the limits
    };
    // The text holds 15 main keywords without the comment, 2 options, 1 group, 3 choices of
    // "MediaType" and 2 entries of "PaperDimension". With a limit of 2 choices "PaperDimension"
    // still fits and "MediaType" is named. With a limit of 1, "PaperDimension" comes first in the
    // file and is named, as a keyword, since no OpenUI opened it.
    const Row rows[] = {
        {"the file's own limits", {}, ""},
        {"as many choices as the most an option has", {.choices = 3}, ""},
        {"an option of one choice too many", {.choices = 2}, "the option MediaType has more than 2 choices"},
        {"a keyword of one entry too many, before any option",
         {.choices = 1},
         "the keyword PaperDimension names more than 1 entries"},
        {"an option too many", {.options = 1}, "more than 1 options"},
        {"a group too many", {.groups = 0}, "more than 0 groups"},
        {"as many main keywords as it has", {.entries = 15}, ""},
        {"a main keyword too many", {.entries = 14}, "more than 14 main keywords"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plvcore::FindPpdExcess(bytes, row.limits), row.excess);
    }
    // Cut down to the JCL option: in the whole text a limit of 1 is already exceeded by
    // "PaperDimension", and "JCLMode" with its two choices would never be reported.
    const std::string jcl = text.substr(text.find("*JCLOpenUI"));
    EXPECT_EQ(plvcore::FindPpdExcess(std::span(reinterpret_cast<const BYTE*>(jcl.data()), jcl.size()),
                                     {.choices = 1}),
              "the option JCLMode has more than 1 choices");
}

// A PPD at each limit is read whole by libcups (the helper's own table holds fewer options than
// the file may give, and says so); past it, the helper refuses it with the limit named.
TEST(CPrintCoreHelperPSTest, ReadsAPpdAtItsLimitsAndRefusesOnePast)
{
    // "MediaType" from ManyChoices is the first option, so the loop adds one fewer than the count:
    // 1024 asks for 1023 more, named O0 to O1022. The count must be at least 1.
    const auto options = [](size_t count) {
        std::string text = ManyChoices(1);
        for (size_t i = 0; i < count - 1; ++i)
            text += "*OpenUI *O" + std::to_string(i) + ": PickOne\n*DefaultO" + std::to_string(i) +
                    ": A\n*O" + std::to_string(i) + " A: \"\"\n*CloseUI: *O" + std::to_string(i) + "\n";
        return text;
    };
    // Adds exactly that many groups, each closed before the next opens, because a group opened
    // inside another is refused for a different reason.
    const auto groups = [](size_t count) {
        std::string text = ManyChoices(1);
        for (size_t i = 0; i < count; ++i)
            text += "*OpenGroup: G" + std::to_string(i) + "\n*CloseGroup: G" + std::to_string(i) + "\n";
        return text;
    };
    struct Row
    {
        const char* name;
        std::string atLimit, pastLimit;
        const char* error;
    };
    // The messages spell the limits as numbers, 1024, 1024 and 256, so a change of one of the
    // constants needs its text changed here.
    const Row rows[] = {
        {"choices", ManyChoices(plvcore::kPpdMaxChoices), ManyChoices(plvcore::kPpdMaxChoices + 1),
         "the PPD: the option MediaType has more than 1024 choices"},
        {"options", options(plvcore::kPpdMaxOptions), options(plvcore::kPpdMaxOptions + 1),
         "the PPD: more than 1024 options"},
        {"groups", groups(plvcore::kPpdMaxGroups), groups(plvcore::kPpdMaxGroups + 1),
         "the PPD: more than 256 groups"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        // The text at the limit goes to the parser directly and not through the helper, whose
        // smaller table would refuse 1024 options for its own reason and hide what is tested.
        const auto file = plvcore::CPpdFile::Parse(
            std::span(reinterpret_cast<const BYTE*>(row.atLimit.data()), row.atLimit.size()), error);
        EXPECT_TRUE(file) << error;
        CReleasePtr<CPrintCoreHelperPS> helper(CPrintCoreHelperPS::FromBytes(
            std::span(reinterpret_cast<const BYTE*>(row.pastLimit.data()), row.pastLimit.size()), &error));
        EXPECT_FALSE(helper);
        EXPECT_EQ(error, row.error);
    }
}

} // namespace

namespace {

// A failed read comes back as a text no custom size can have, so the caller's comparison shows the
// failure and no null pointer is turned into a string.
std::string CustomSize(CPrintCoreHelperPS& helper, const std::vector<BYTE>& bytes)
{
    LPCSTR option = nullptr;
    if (helper.GetOption(reinterpret_cast<const DEVMODEW*>(bytes.data()), DWORD(bytes.size()),
                         "%CustomPageSize", &option) != S_OK)
        return "(failed)";
    return option;
}

// The sample PPD allows custom page sizes of 283 to 842 by 420 to 1224 points.
TEST(CPrintCoreHelperPSTest, KeepsTheCustomPageSizeInPoints)
{
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    LPCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper->EnumOptions("PageSize", &list, &count), S_OK);
    EXPECT_EQ(List(list, count).back(), "CustomPageSize") << "libcups's choice Custom, as the core names it";
    ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
    EXPECT_EQ(std::count(list, list + count, std::string("%CustomPageSize")), 0)
        << "a value, not a listed feature";

    std::vector<BYTE> bytes = NewDevmode(*helper);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD size = DWORD(bytes.size());
    EXPECT_EQ(CustomSize(*helper, bytes), "595 842 0 0 ShortEdge") << "the default page size";

    // 210 x 297 mm written as points: the public fields follow in tenths of a millimetre.
    const PRINT_FEATURE_OPTION pairs[] = {{"PageSize", "CustomPageSize"},
                                          {"%CustomPageSize", "595 842 0 0 ShortEdge"}};
    DWORD written = 0;
    // Both pairs go in one call and both count as written, although "%CustomPageSize" is not a
    // listed feature. 595 points are 209903 micrometres, hence 2099 tenths of a millimetre, and
    // 842 points give 2970.
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, pairs, 2, &written, nullptr), S_OK);
    EXPECT_EQ(written, 2u);
    LPCSTR option = nullptr;
    ASSERT_EQ(helper->GetOption(dm, size, "PageSize", &option), S_OK);
    EXPECT_STREQ(option, "CustomPageSize");
    EXPECT_EQ(dm->dmPaperSize, 32767);
    EXPECT_EQ(dm->dmPaperWidth, 2099);
    EXPECT_EQ(dm->dmPaperLength, 2970);
    EXPECT_EQ(dm->dmFields & (DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH),
              DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);

    // The size alone, with decimals.
    const PRINT_FEATURE_OPTION size2{"%CustomPageSize", "300.5 420.25 0 0 LongEdge"};
    // "PageSize" is not written here but is still "CustomPageSize", and that is enough for the
    // paper fields to follow: 300.5 points are about 106010 micrometres, so the width becomes
    // 1060.
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &size2, 1, nullptr, nullptr), S_OK);
    EXPECT_EQ(CustomSize(*helper, bytes), "300.5 420.25 0 0 LongEdge");
    EXPECT_EQ(dm->dmPaperWidth, 1060);

    // Refused as a whole: the other pair of the call is not set either.
    for (const char* text :
         {"282 842 0 0 ShortEdge", "595 1225 0 0 ShortEdge", "595 842 1 0 ShortEdge", "595 842 0 0 Sideways",
          "595 842 0 0", "595 842 0 0 ShortEdge x", "595.125 842 0 0 ShortEdge", "-595 842 0 0 ShortEdge",
          "595x 842 0 0 ShortEdge", ""}) {
        // In turn: a width below 283, a height above 1224, an offset outside its range, an unknown
        // direction, a missing direction, a word too many, a third decimal, a negative number, a
        // letter after a number, and an empty text.
        SCOPED_TRACE(text);
        // The good pair stands first on purpose: a helper that wrote pairs while still checking
        // them would already have changed "Duplex" when it met the bad text.
        const PRINT_FEATURE_OPTION refused[] = {{"Duplex", "DuplexTumble"}, {"%CustomPageSize", text}};
        EXPECT_EQ(helper->SetOptions(dm, size, TRUE, refused, 2, nullptr, nullptr), E_INVALIDARG);
        ASSERT_EQ(helper->GetOption(dm, size, "Duplex", &option), S_OK);
        EXPECT_STREQ(option, "None");
        EXPECT_EQ(CustomSize(*helper, bytes), "300.5 420.25 0 0 LongEdge");
    }

    // A standard paper again: its code, size and form name.
    const PRINT_FEATURE_OPTION a3{"PageSize", "A3"};
    // Leaving the custom size replaces its code 32767 by 8, the platform's code for A3. The length
    // is rounded, not cut: 1191 points are 420158 micrometres, which gives 4202 and not 4201.
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &a3, 1, nullptr, nullptr), S_OK);
    EXPECT_EQ(dm->dmPaperSize, 8);
    EXPECT_EQ(dm->dmPaperWidth, 2970);
    EXPECT_EQ(dm->dmPaperLength, 4202);
    EXPECT_EQ(std::u16string(dm->dmFormName), u"A3");

    // A core part whose custom size lies outside the PPD's ranges is refused like any bad part.
    std::vector<BYTE> values;
    // Fetches the raw bytes of the custom size as the core part holds them, so that the test can
    // find their place without knowing the layout of the part.
    ASSERT_TRUE(helper->Settings().ReadValues(dm, size, values));
    const LONG tooWide = 100000;
    std::vector<BYTE> damaged = bytes;
    // The search starts behind the public DEVMODE, so equal bytes among the public fields cannot
    // be taken for the core's values.
    const size_t at =
        std::search(damaged.begin() + sizeof(DEVMODEW), damaged.end(), values.begin(), values.end()) -
        damaged.begin();
    // A failed search gives the end of the buffer, and the copy below would then write past it.
    ASSERT_LT(at, damaged.size());
    std::memcpy(damaged.data() + at, &tooWide, sizeof tooWide);
    // Asks for "PageSize", not for the damaged value: one custom number out of range makes the
    // whole part unreadable, whatever the feature.
    EXPECT_EQ(helper->GetOption(reinterpret_cast<DEVMODEW*>(damaged.data()), size, "PageSize", &option),
              E_INVALIDARG);
}

TEST(CPrintCoreHelperPSTest, AnswersTheCustomPageSizesAttributes)
{
    auto helper = Open(SamplePpd());
    ASSERT_TRUE(helper);
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    ASSERT_EQ(
        helper->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size),
        S_OK);
    EXPECT_EQ(type, DWORD(kADT_CUSTOMSIZEPARAMS));
    // Five records of three numbers each, hence the 15 values compared below.
    ASSERT_EQ(size, CUSTOMPARAM_MAX * sizeof(CUSTOMSIZEPARAM));
    // The ranges are the PPD's points converted: 283 and 842 give 99836 and 297039 for the width,
    // 420 and 1224 give 148167 and 431800 for the height. Both offsets are fixed at 0, which is
    // why an offset of 1 is refused in the test above.
    EXPECT_EQ(Longs(data, size),
              (std::vector<LONG>{1, 99836, 297039, 2, 148167, 431800, 3, 0, 0, 4, 0, 0, 5, 0, 0}))
        << "order, minimum, maximum in micrometres; the orientation as numbers";
    ASSERT_EQ(helper->GetOptionAttribute("PageSize", "CustomPageSize", "HWMargins", &type, &data, &size),
              S_OK);
    EXPECT_EQ(type, DWORD(kADT_RECT));
    // Margins are distances from their own edges, 12 points or 4233 micrometres each, unlike the
    // imageable area, whose top and right are positions on the sheet.
    EXPECT_EQ(Longs(data, size), (std::vector<LONG>{4233, 4233, 4233, 4233}));
    ASSERT_EQ(helper->GetOptionAttribute("PageSize", "CustomPageSize", "MaxMediaHeight", &type, &data, &size),
              S_OK);
    EXPECT_EQ(Longs(data, size), (std::vector<LONG>{431800}));

    // The current settings' custom size, and its area within the hardware margins.
    const PRINT_FEATURE_OPTION custom{"%CustomPageSize", "400 500 0 0 ShortEdge"};
    // GetOptionAttribute takes no DEVMODE, so the size has to go into the helper's current
    // settings for the next two answers to see it. "PageSize" itself need not be "CustomPageSize"
    // for that.
    ASSERT_EQ(helper->SetOptions(nullptr, 0, TRUE, &custom, 1, nullptr, nullptr), S_OK);
    ASSERT_EQ(helper->GetOptionAttribute("PageSize", "CustomPageSize", "PaperDimension", &type, &data, &size),
              S_OK);
    EXPECT_EQ(Longs(data, size), (std::vector<LONG>{141111, 176389}));
    ASSERT_EQ(helper->GetOptionAttribute("PageSize", "CustomPageSize", "ImageableArea", &type, &data, &size),
              S_OK);
    // For 400 by 500 points, 141111 by 176389 micrometres, the area is left 4233, top 172156,
    // right 136878 and bottom 4233.
    EXPECT_EQ(Longs(data, size), (std::vector<LONG>{4233, 176389 - 4233, 141111 - 4233, 4233}));
}

TEST(CPrintCoreHelperPSTest, APpdWithoutCustomSizesHasNone)
{
    auto helper = Open(PLV_GENERIC_PPD);
    ASSERT_TRUE(helper);
    LPCSTR option = nullptr;
    // Without custom sizes the value does not exist at all: reading and writing it are refused as
    // for an unknown keyword, even with a text of the right form.
    EXPECT_EQ(helper->GetOption(nullptr, 0, "%CustomPageSize", &option), E_INVALIDARG);
    const PRINT_FEATURE_OPTION custom{"%CustomPageSize", "595 842 0 0 ShortEdge"};
    EXPECT_EQ(helper->SetOptions(nullptr, 0, TRUE, &custom, 1, nullptr, nullptr), E_INVALIDARG);
}

} // namespace

namespace {

// Custom size ranges that hold no size allow no custom page size: the choice stays libcups's.
TEST(CPrintCoreHelperPSTest, EmptyCustomSizeRangesAllowNone)
{
    bool ok = false;
    const std::string sample = plvtest::ReadHostFile(SamplePpd(), &ok);
    ASSERT_TRUE(ok);
    // A maximum below the minimum, a negative minimum, a maximum far too large, and an orientation
    // range up to 7 although there are just four direction names. One such line is enough to
    // withdraw the custom size.
    for (const char* broken :
         {"*ParamCustomPageSize Height: 2 points 420 12\n", "*ParamCustomPageSize Height: 2 points -5 1224\n",
          "*ParamCustomPageSize Height: 2 points 420 900000\n",
          "*ParamCustomPageSize Orientation: 5 int 0 7\n"}) {
        SCOPED_TRACE(broken);
        std::string text = sample;
        const std::string_view line(broken);
        // The key runs up to and including the colon, so "Height:" and "Orientation:" each find
        // their own line in the sample.
        const size_t at = text.find(std::string(line.substr(0, line.find(':') + 1)));
        ASSERT_NE(at, std::string::npos);
        // Replaces the whole line with its line end. The new text brings its own, so the lines
        // around it stay apart.
        text.replace(at, text.find('\n', at) - at + 1, broken);
        std::string error;
        CReleasePtr<CPrintCoreHelperPS> helper(CPrintCoreHelperPS::FromBytes(
            std::span(reinterpret_cast<const BYTE*>(text.data()), text.size()), &error));
        // A bad range does not make the PPD unusable: the helper still opens and merely offers no
        // custom size.
        ASSERT_TRUE(helper) << error;
        LPCSTR* list = nullptr;
        DWORD count = 0;
        ASSERT_EQ(helper->EnumOptions("PageSize", &list, &count), S_OK);
        // The choice keeps libcups's name "Custom" here. The name "CustomPageSize" appears when
        // the ranges are accepted, so the name tells a caller whether a size can be set.
        EXPECT_EQ(List(list, count).back(), "Custom");
        LPCSTR option = nullptr;
        EXPECT_EQ(helper->GetOption(nullptr, 0, "%CustomPageSize", &option), E_INVALIDARG);
        EXPECT_EQ(helper->GetOption(nullptr, 0, "PageSize", &option), S_OK) << "the settings stay readable";
    }
}

} // namespace
