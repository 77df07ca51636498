/*
 * Tests the GPD-based helper against the sample printer's GPD file and against small GPD texts
 * written in place. Several tests build a DEVMODE buffer whose core part holds the defaults,
 * change options and read them back, directly or through CDeviceModel_Gpd. Others check font
 * substitution, the reference count, the parse messages and favourites, which need a sample
 * printer to store them. A device model gets a raw pointer to the helper, so the helper is
 * declared first and outlives it.
 */
#include "host/printcore/CPrintCoreHelperUni.h"

#include "host/printcore/devmode_buffer.h"

#include "framework/model/devmodels/CDeviceModel_Gpd.h"
#include "framework/settings/testhelpers/sample_printer.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

using plvcore::CPrintCoreHelperUni;
using plvcore::CReleasePtr;

std::string SampleGpd()
{
    return plvmodels::SampleModelFolder() + "/AURC4530.GPD";
}

// A failure is recorded here but does not end the calling test, so each caller must check the
// pointer with ASSERT_TRUE before using it.
CReleasePtr<CPrintCoreHelperUni> OpenSample()
{
    std::string error;
    CReleasePtr<CPrintCoreHelperUni> helper(CPrintCoreHelperUni::Open(SampleGpd(), &error));
    EXPECT_TRUE(helper) << error;
    return helper;
}

// A whole DEVMODE with the helper's core part at its defaults and 64 bytes for the plug-in.
std::vector<BYTE> NewDevmode(CPrintCoreHelperUni& helper)
{
    // The vector owns the DEVMODE, so a pointer made from data() holds only until the vector is
    // resized or destroyed.
    std::vector<BYTE> bytes =
        plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, helper.Settings().PartSize(), 64);
    EXPECT_EQ(helper.Settings().WriteDefaultPart(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                                 static_cast<DWORD>(bytes.size())),
              S_OK);
    return bytes;
}

// Copies the keywords into strings, so that lists compare by text and not by pointer. It reads
// exactly count entries and does not rely on a closing null.
std::vector<std::string> List(LPCSTR* list, DWORD count)
{
    return std::vector<std::string>(list, list + count);
}

TEST(CPrintCoreHelperUniTest, AnswersTheFeaturesAndDefaultsOfTheGpd)
{
    auto helper = OpenSample();
    ASSERT_TRUE(helper);
    LPCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
    EXPECT_EQ(List(list, count),
              (std::vector<std::string>{"Orientation", "InputBin", "PaperSize", "Resolution", "MediaType",
                                        "ColorMode", "Duplex", "Collate", "Halftone", "PageProtect"}));
    ASSERT_EQ(helper->EnumOptions("Duplex", &list, &count), S_OK);
    EXPECT_EQ(List(list, count), (std::vector<std::string>{"NONE", "VERTICAL", "HORIZONTAL"}));
    EXPECT_EQ(helper->EnumOptions("Stapling", &list, &count), E_INVALIDARG);

    std::vector<BYTE> bytes = NewDevmode(*helper);
    struct Row
    {
        const char* feature;
        const char* option;
    };
    for (const Row& row :
         {Row{"PaperSize", "A4"}, Row{"InputBin", "AUTO"}, Row{"Collate", "ON"}, Row{"PageProtect", "OFF"}}) {
        SCOPED_TRACE(row.feature);
        LPCSTR option = nullptr;
        ASSERT_EQ(helper->GetOption(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()), row.feature, &option),
                  S_OK);
        EXPECT_STREQ(option, row.option);
        // With a null DEVMODE the answer comes from the helper's own settings, which no call has
        // changed yet, so the same defaults are expected.
        ASSERT_EQ(helper->GetOption(nullptr, 0, row.feature, &option), S_OK) << "the current settings";
        EXPECT_STREQ(option, row.option);
    }
}

// Set in one helper, the options are read back by a fresh helper over the same bytes, and by the
// GPD device model over it.
TEST(CPrintCoreHelperUniTest, ADevmodeRoundTripsThroughAFreshHelper)
{
    // The bytes live outside the inner block, so the first helper is gone before the second one
    // reads them: the options can only have come from the buffer.
    std::vector<BYTE> bytes;
    {
        auto helper = OpenSample();
        ASSERT_TRUE(helper);
        bytes = NewDevmode(*helper);
        const PRINT_FEATURE_OPTION pairs[] = {
            {"PaperSize", "A3"}, {"Duplex", "HORIZONTAL"}, {"Halftone", "FINE"}};
        DWORD written = 0;
        // The result starts at 9, a value the test does not expect, so the later check shows that
        // SetOptions wrote it.
        DWORD result = 9;
        ASSERT_EQ(helper->SetOptions(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()), TRUE, pairs, 3, &written, &result),
                  S_OK);
        EXPECT_EQ(written, 3u);
        EXPECT_EQ(result, SETOPTIONS_RESULT_NO_CONFLICT);
    }
    auto fresh = OpenSample();
    ASSERT_TRUE(fresh);
    Zqpf::CDeviceModel_Gpd model(fresh.get());
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    // InputBin was not among the pairs and must still read AUTO, which shows that the write left
    // it alone.
    for (const auto& [feature, option] : std::vector<std::pair<const char*, const char*>>{
             {"PaperSize", "A3"}, {"Duplex", "HORIZONTAL"}, {"Halftone", "FINE"}, {"InputBin", "AUTO"}}) {
        SCOPED_TRACE(feature);
        const char* read = nullptr;
        ASSERT_EQ(model.GetOptionFromDevmode(dm, static_cast<DWORD>(bytes.size()), feature, &read), S_OK);
        EXPECT_STREQ(read, option);
    }
}

// The GPD's constraints: transparencies print on one side, tray 1 takes no A3.
TEST(CPrintCoreHelperUniTest, ResolvesTheGpdsConstraints)
{
    auto helper = OpenSample();
    ASSERT_TRUE(helper);
    std::vector<BYTE> bytes = NewDevmode(*helper);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    // VERTICAL is set first to give TRANSPARENCY something to conflict with. The null pointers
    // show that the written count and the result may be left out.
    const PRINT_FEATURE_OPTION duplex{"Duplex", "VERTICAL"};
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &duplex, 1, nullptr, nullptr), S_OK);

    const PRINT_FEATURE_OPTION film{"MediaType", "TRANSPARENCY"};
    DWORD result = 9;
    // Without resolution the call still succeeds, and the conflict shows only in the result.
    ASSERT_EQ(helper->SetOptions(dm, size, FALSE, &film, 1, nullptr, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_REMAINED);
    // The same pair again, now with resolution: Duplex gives way and moves from VERTICAL to NONE.
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &film, 1, nullptr, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_RESOLVED);
    LPCSTR option = nullptr;
    ASSERT_EQ(helper->GetOption(dm, size, "Duplex", &option), S_OK);
    EXPECT_STREQ(option, "NONE");

    // The model's SetOption works on the current settings with conflict resolution on.
    Zqpf::CDeviceModel_Gpd model(helper.get());
    const PRINT_FEATURE_OPTION a3{"PaperSize", "A3"};
    const PRINT_FEATURE_OPTION tray1{"InputBin", "TRAY1"};
    ASSERT_EQ(model.SetOption(&a3, &result), S_OK);
    // A3 is already in place, so TRAY1 clashes with it. This call overwrites the result of the one
    // before, and the check below covers only this one.
    ASSERT_EQ(model.SetOption(&tray1, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_RESOLVED);
    ASSERT_EQ(model.GetOption("PaperSize", &option), S_OK);
    EXPECT_STREQ(option, "A4") << "tray 1 wins, the paper goes back to its default";
}

TEST(CPrintCoreHelperUniTest, SubstitutesTheGpdsDeviceFonts)
{
    auto helper = OpenSample();
    ASSERT_TRUE(helper);
    Zqpf::CDeviceModel_Gpd model(helper.get());
    LPCWSTR font = nullptr;
    ASSERT_EQ(model.GetFontSubstitution(u"Times New Roman", &font), S_OK);
    EXPECT_EQ(std::u16string(font), u"Times");
    // A substitute must be one of the GPD's device fonts: Optima is refused, while Helvetica is
    // accepted for the same TrueType font.
    EXPECT_EQ(model.SetFontSubstitution(u"Verdana", u"Optima"), E_INVALIDARG);
    ASSERT_EQ(model.SetFontSubstitution(u"Verdana", u"Helvetica"), S_OK);
    ASSERT_EQ(model.GetFontSubstitution(u"Verdana", &font), S_OK);
    EXPECT_EQ(std::u16string(font), u"Helvetica");
}

TEST(CPrintCoreHelperUniTest, IsACountedObjectWithItsInterfaces)
{
    auto helper = OpenSample();
    ASSERT_TRUE(helper);
    void* object = nullptr;
    ASSERT_EQ(helper->QueryInterface(IID_IPrintCoreHelperUni, &object), S_OK);
    EXPECT_EQ(object, static_cast<IPrintCoreHelperUni*>(helper.get()));
    ASSERT_EQ(helper->QueryInterface(IID_IUnknown, &object), S_OK);
    // Open gave one reference and the two successful queries added two, so the releases return 2
    // and 1. The last reference is left to CReleasePtr.
    EXPECT_EQ(helper->Release(), 2u);
    EXPECT_EQ(helper->Release(), 1u);
    // A non-null value is planted so that the check below proves that the failed query cleared the
    // pointer.
    object = &object;
    EXPECT_EQ(helper->QueryInterface(IID_IPrintCoreHelperPS, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(helper->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(CPrintCoreHelperUniTest, AMissingOrDamagedGpdGivesTheReason)
{
    std::string error;
    EXPECT_EQ(CPrintCoreHelperUni::Open(plvtest::Root() + "/none.gpd", &error), nullptr);
    EXPECT_EQ(error, plvtest::Root() + "/none.gpd cannot be read");
    const std::string path = plvtest::Root() + "/broken.gpd";
    plvtest::WriteHostFile(path, "*Feature: A\n{\n*Option B\n}\n");
    EXPECT_EQ(CPrintCoreHelperUni::Open(path, &error), nullptr);
    EXPECT_EQ(error, path + ": line 3: a statement without its colon: \"*Option B\"");
    EXPECT_EQ(CPrintCoreHelperUni::FromText("*Feature: A\n", &error), nullptr);
    EXPECT_EQ(error, "line 1: the feature A has no options");
}

// A favourite of the GPD model keeps, in the printer's per-user key, the core's features that the
// public model does not save (the GPD has no installed options to leave out).
TEST(CPrintCoreHelperUniTest, FavouritesKeepTheCoresOwnFeatures)
{
    // One printer serves both halves of the test: the first model saves the favourite to it, and a
    // second model over a fresh helper loads it back.
    plvtest::CSamplePrinter printer;
    auto helper = OpenSample();
    ASSERT_TRUE(helper);
    Zqpf::CDeviceModel_Gpd model(helper.get());
    std::list<std::string> features;
    ASSERT_TRUE(model.GetFavoriteFeatures(&features));
    EXPECT_EQ(features,
              (std::list<std::string>{"PaperSize", "Resolution", "MediaType", "Halftone", "PageProtect"}));

    const PRINT_FEATURE_OPTION pairs[] = {
        {"Halftone", "SMOOTH"}, {"MediaType", "THICK"}, {"Duplex", "VERTICAL"}};
    for (const PRINT_FEATURE_OPTION& pair : pairs) {
        DWORD result = 0;
        ASSERT_EQ(model.SetOption(&pair, &result), S_OK);
    }
    model.SaveFavoriteSettings(printer.get(), u"Thick");

    auto other = OpenSample();
    ASSERT_TRUE(other);
    Zqpf::CDeviceModel_Gpd loaded(other.get());
    loaded.LoadFavoriteSettings(printer.get(), u"Thick");
    // Halftone and MediaType come back from the favourite. Duplex was set to VERTICAL but is not
    // in the list of favourite features, so the fresh helper keeps NONE. PaperSize was not set by
    // the test and reads its default, A4.
    for (const auto& [feature, option] : std::vector<std::pair<const char*, const char*>>{
             {"Halftone", "SMOOTH"}, {"MediaType", "THICK"}, {"Duplex", "NONE"}, {"PaperSize", "A4"}}) {
        SCOPED_TRACE(feature);
        const char* read = nullptr;
        ASSERT_EQ(loaded.GetOption(feature, &read), S_OK);
        EXPECT_STREQ(read, option);
    }
}

} // namespace

namespace {

// Returns the signed dmPaperSize as a WORD, so that it compares with the unsigned codes of the
// rows without mixing signs.
WORD PaperCode(const std::vector<BYTE>& bytes)
{
    return reinterpret_cast<const DEVMODEW*>(bytes.data())->dmPaperSize;
}

TEST(CPrintCoreHelperUniTest, ThePublicPaperFieldsFollowThePaperSize)
{
    // 600 units an inch across, 1200 down: each axis converts with its own.
    constexpr const char* kGpd =
        "*MasterUnits: PAIR(600, 1200)\n"
        "*Feature: PaperSize\n{\n*DefaultOption: A4\n"
        "*Option: A4\n{\n*Name: \"A4\"\n*PageDimensions: PAIR(4961, 14031)\n}\n"
        "*Option: LETTER\n{\n*Name: \"Letter\"\n*PageDimensions: PAIR(5100, 13200)\n}\n"
        "*Option: POSTCARD2\n{\n*Name: \"Double Postcard\"\n*PageDimensions: PAIR(4724, 7087)\n}\n"
        "*Option: NOSIZE\n{\n*Name: \"No Size\"\n}\n}\n"
        "*Feature: Duplex\n{\n*Option: NONE\n{\n}\n*Option: VERTICAL\n{\n}\n}\n";
    std::string error;
    CReleasePtr<CPrintCoreHelperUni> helper(CPrintCoreHelperUni::FromText(kGpd, &error));
    ASSERT_TRUE(helper) << error;
    std::vector<BYTE> bytes = NewDevmode(*helper);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    // The order of the rows matters, as the paper fields are written only when the option changes.
    // LETTER differs from the default A4, and A4 returns after another paper. NOSIZE comes
    // straight after A4, so the 2100 by 2969 it expects are A4's values left in place.
    struct Row
    {
        const char* option;
        WORD code;
        SHORT width;
        SHORT length;
        std::u16string form;
    } rows[] = {
        {"LETTER", 1, 2159, 2794, u"Letter"},
        {"POSTCARD2", DMPAPER_USER, 1999, 1500, u"Double Postcard"},
        {"A4", 9, 2100, 2969, u"A4"},
        {"NOSIZE", DMPAPER_USER, 2100, 2969, u"No Size"}, // the size fields keep their values
    };
    // Sizes are truncated, not rounded: for POSTCARD2, 4724 * 254 / 600 is 1999.8 and gives 1999,
    // and 7087 * 254 / 1200 is 1500.08 and gives 1500.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        const PRINT_FEATURE_OPTION pair{"PaperSize", row.option};
        ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &pair, 1, nullptr, nullptr), S_OK);
        EXPECT_EQ(PaperCode(bytes), row.code);
        EXPECT_EQ(dm->dmPaperWidth, row.width);
        EXPECT_EQ(dm->dmPaperLength, row.length);
        EXPECT_EQ(std::u16string(dm->dmFormName), row.form);
        EXPECT_EQ(dm->dmFields & (DM_PAPERSIZE | DM_FORMNAME), DM_PAPERSIZE | DM_FORMNAME);
    }
    // Another feature's change leaves the paper fields alone.
    dm->dmPaperSize = 77;
    // The planted 77 would turn into DMPAPER_USER, the code of the current NOSIZE paper, if
    // FollowPaper wrote without first comparing the two selections.
    const PRINT_FEATURE_OPTION duplex{"Duplex", "VERTICAL"};
    ASSERT_EQ(helper->SetOptions(dm, size, TRUE, &duplex, 1, nullptr, nullptr), S_OK);
    EXPECT_EQ(PaperCode(bytes), 77);
}

} // namespace
