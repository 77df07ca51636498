/*
 * Tests the GPD and PPD models against mocked core helpers. The mocks are strict, so a call
 * without a matching expectation fails the test; that is how the tests show that a model answered
 * by itself. Output parameters are often matched by address, which shows that the caller's own
 * variables reach the helper and are not replaced by locals. Each mock is declared before the
 * model that uses it, because the model keeps a plain pointer and does not own the helper.
 */
#include "framework/model/devmodels/CDeviceModel_Gpd.h"
#include "framework/model/devmodels/CDeviceModel_Ppd.h"

#include "platform/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrEq;
using ::testing::StrictMock;
using Zqpf::CDeviceModel_Gpd;
using Zqpf::CDeviceModel_Ppd;

// The core helpers as the models see them; the tests say what each call must be.
template <typename Interface> class CMockHelper : public Interface
{
public:
    // No test expects QueryInterface, AddRef or Release, so under StrictMock a model that took or
    // dropped a reference to its helper would fail.
    MOCK_METHOD(HRESULT, QueryInterface, (REFIID, void**), (override));
    MOCK_METHOD(ULONG, AddRef, (), (override));
    MOCK_METHOD(ULONG, Release, (), (override));
    // The SetArgPointee numbers in the tests are zero-based positions in these lists: 3 is the
    // option text here, and in SetOptions 5 is the count written and 6 the result word.
    MOCK_METHOD(HRESULT, GetOption, (const DEVMODEW*, DWORD, LPCSTR, LPCSTR*), (override));
    MOCK_METHOD(HRESULT, SetOptions,
                (DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*), (override));
    MOCK_METHOD(HRESULT, EnumFeatures, (LPCSTR**, DWORD*), (override));
    MOCK_METHOD(HRESULT, EnumOptions, (LPCSTR, LPCSTR**, DWORD*), (override));
    MOCK_METHOD(HRESULT, GetFontSubstitution, (LPCWSTR, LPCWSTR*), (override));
    MOCK_METHOD(HRESULT, SetFontSubstitution, (LPCWSTR, LPCWSTR), (override));
    MOCK_METHOD(HRESULT, CreateInstanceOfMSXMLObject, (REFCLSID, IUnknown*, DWORD, REFIID, void**), (override));
};

// Adds the attribute calls of the PostScript helper to what both helper interfaces share.
class CMockHelperPS : public CMockHelper<IPrintCoreHelperPS>
{
public:
    MOCK_METHOD(HRESULT, GetBaseAttribute, (LPCSTR, DWORD*, PBYTE*, DWORD*), (override));
    MOCK_METHOD(HRESULT, GetFeatureAttribute, (LPCSTR, LPCSTR, DWORD*, PBYTE*, DWORD*), (override));
    MOCK_METHOD(HRESULT, GetOptionAttribute, (LPCSTR, LPCSTR, LPCSTR, DWORD*, PBYTE*, DWORD*), (override));
};
using CMockHelperUni = CMockHelper<IPrintCoreHelperUni>;

// Reads up to the terminating zero, because a display name answered by the model itself comes
// without a size.
std::u16string Wide(PBYTE data)
{
    return std::u16string(reinterpret_cast<const char16_t*>(data));
}

// The current settings are the core's (no DEVMODE); a single set resolves conflicts and hands
// back the core's result but not its count; DEVMODE calls pass every argument on.
TEST(CDeviceModelGpdPpdTest, PassesCallsOnToTheHelper)
{
    StrictMock<CMockHelperUni> helper;
    CDeviceModel_Gpd model(&helper);
    const char* option = nullptr;
    // Null and 0 stand for the core's current settings. Matching &option by address means the
    // helper writes straight into the caller's variable.
    EXPECT_CALL(helper, GetOption(nullptr, 0u, StrEq("Duplex"), &option))
        .WillOnce(DoAll(SetArgPointee<3>("VERTICAL"), Return(S_OK)));
    EXPECT_EQ(model.GetOption("Duplex", &option), S_OK);
    EXPECT_STREQ(option, "VERTICAL");

    // The content does not matter: the mock compares the address and the size 300, and nothing
    // reads the bytes as a DEVMODE.
    std::vector<BYTE> bytes(300, 0);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    // E_INVALIDARG differs from the E_FAIL that a model without a helper gives, so it can only be
    // the helper's own answer.
    EXPECT_CALL(helper, GetOption(dm, 300u, StrEq("InputBin"), &option)).WillOnce(Return(E_INVALIDARG));
    EXPECT_EQ(model.GetOptionFromDevmode(dm, 300, "InputBin", &option), E_INVALIDARG);

    const PRINT_FEATURE_OPTION pair{"Duplex", "NONE"};
    DWORD result = 0;
    // The wildcard is the model's local count, whose address the test cannot know. The result word
    // must be the caller's, and the pair is passed by its original address with a count of 1.
    EXPECT_CALL(helper, SetOptions(nullptr, 0u, TRUE, &pair, 1u, _, &result))
        .WillOnce(
            DoAll(SetArgPointee<5>(1u), SetArgPointee<6>(SETOPTIONS_RESULT_CONFLICT_RESOLVED), Return(S_OK)));
    EXPECT_EQ(model.SetOption(&pair, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_RESOLVED);

    const PRINT_FEATURE_OPTION pairs[] = {{"Duplex", "NONE"}, {"Collate", "ON"}};
    DWORD written = 0;
    // FALSE is the opposite of what SetOption passes, so this also shows that the caller's choice
    // about conflicts is kept. Here the count goes to the caller's variable.
    EXPECT_CALL(helper, SetOptions(dm, 300u, FALSE, pairs, 2u, &written, &result))
        .WillOnce(DoAll(SetArgPointee<5>(2u), Return(S_OK)));
    EXPECT_EQ(model.SetOptionsInDevmode(dm, 300, FALSE, pairs, 2, &written, &result), S_OK);
    EXPECT_EQ(written, 2u);

    const char* list[] = {"Duplex", nullptr};
    const char** features = nullptr;
    DWORD count = 0;
    EXPECT_CALL(helper, EnumFeatures(&features, &count))
        .WillOnce(DoAll(SetArgPointee<0>(list), SetArgPointee<1>(1u), Return(S_OK)));
    EXPECT_EQ(model.EnumFeatures(&features, &count), S_OK);
    // The same array comes back, not a copy.
    EXPECT_EQ(features, list);
    // features and count serve again merely as output addresses; the mock leaves their old values
    // alone.
    EXPECT_CALL(helper, EnumOptions(StrEq("Duplex"), &features, &count)).WillOnce(Return(S_OK));
    EXPECT_EQ(model.EnumOptions("Duplex", &features, &count), S_OK);
    LPCWSTR font = nullptr;
    // The font names are matched by wildcards; what is checked is the output address and the
    // return code.
    EXPECT_CALL(helper, GetFontSubstitution(_, &font)).WillOnce(Return(S_OK));
    EXPECT_EQ(model.GetFontSubstitution(u"Arial", &font), S_OK);
    EXPECT_CALL(helper, SetFontSubstitution(_, _)).WillOnce(Return(E_INVALIDARG));
    EXPECT_EQ(model.SetFontSubstitution(u"Arial", u"Nothing"), E_INVALIDARG);

    // The GPD has no attributes for the model to answer: the helper is not asked.
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(model.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetOptionAttribute("Duplex", "NONE", "DisplayName", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetGlobalAttribute("ModelName", &type, &data, &size), E_FAIL);
}

TEST(CDeviceModelGpdPpdTest, WithoutAHelperEveryOperationFails)
{
    CDeviceModel_Gpd gpd(nullptr);
    CDeviceModel_Ppd ppd(nullptr);
    // Going through the common base runs the same checks on both models; the casts give the list a
    // single element type.
    for (Zqpf::CDeviceModel_GpdPpd* model :
         {static_cast<Zqpf::CDeviceModel_GpdPpd*>(&gpd), static_cast<Zqpf::CDeviceModel_GpdPpd*>(&ppd)}) {
        const char* option = nullptr;
        const char** list = nullptr;
        DWORD count = 0;
        const PRINT_FEATURE_OPTION pair{"%PagePerSheet", "2"};
        DWORD result = 0;
        EXPECT_EQ(model->GetOption("Duplex", &option), E_FAIL);
        EXPECT_EQ(model->GetOptionFromDevmode(nullptr, 0, "Duplex", &option), E_FAIL);
        EXPECT_EQ(model->SetOption(&pair, &result), E_FAIL);
        EXPECT_EQ(model->SetOptionsInDevmode(nullptr, 0, TRUE, &pair, 1, &count, &result), E_FAIL);
        EXPECT_EQ(model->EnumFeatures(&list, &count), E_FAIL);
        EXPECT_EQ(model->EnumOptions("Duplex", &list, &count), E_FAIL);
        LPCWSTR font = nullptr;
        EXPECT_EQ(model->GetFontSubstitution(u"Arial", &font), E_FAIL);
        EXPECT_EQ(model->SetFontSubstitution(u"Arial", u"Helvetica"), E_FAIL);
        DWORD type = 0;
        PBYTE data = nullptr;
        // With a helper the PPD model would answer this name without asking the core. It still
        // fails here, so the missing helper counts first.
        EXPECT_EQ(model->GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &data, &count), E_FAIL);
        // The old entry shows that the list is emptied even when the call fails.
        std::list<std::string> features{"left over"};
        EXPECT_FALSE(model->GetFavoriteFeatures(&features));
        EXPECT_TRUE(features.empty());
    }
}

// A "%" feature has no display name in the PPD: the model answers its keyword itself, without
// asking the core, and leaves the type and size alone. Other features and attributes go to the
// helper.
TEST(CDeviceModelGpdPpdTest, ThePpdModelNamesTheCoresOwnFeaturesByTheirKeywords)
{
    // No expectation is set until further down, so the first three answers must come from the
    // model alone.
    StrictMock<CMockHelperPS> helper;
    CDeviceModel_Ppd model(&helper);
    // Type and size start at values that would show any write; they must still be 77 and 88 after
    // the call.
    DWORD type = 77;
    PBYTE data = nullptr;
    DWORD size = 88;
    ASSERT_EQ(model.GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data), u"%PagePerSheet");
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(size, 88u);
    const PBYTE kept = data;
    // For an option the name is the option's keyword, "4", not the feature's. It is a different
    // text, so it gets its own buffer, and the earlier pointer must stay readable.
    ASSERT_EQ(model.GetOptionAttribute("%PagePerSheet", "4", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data), u"4");
    EXPECT_EQ(Wide(kept), u"%PagePerSheet") << "the first buffer lives on";
    ASSERT_EQ(model.GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(data, kept) << "one buffer per distinct name, however often it is asked for";

    // The exception covers one attribute: anything but DisplayName goes to the helper even for a
    // "%" feature.
    EXPECT_CALL(helper,
                GetFeatureAttribute(StrEq("%PagePerSheet"), StrEq("DefaultOption"), &type, &data, &size))
        .WillOnce(Return(S_OK));
    EXPECT_EQ(model.GetFeatureAttribute("%PagePerSheet", "DefaultOption", &type, &data, &size), S_OK);
    // The other half of the condition: DisplayName of an ordinary feature is the helper's to
    // answer, and its error comes back unchanged.
    EXPECT_CALL(helper, GetFeatureAttribute(StrEq("Duplex"), StrEq("DisplayName"), &type, &data, &size))
        .WillOnce(Return(E_INVALIDARG));
    EXPECT_EQ(model.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_CALL(helper, GetOptionAttribute(StrEq("PageSize"), StrEq("A4"), StrEq("PaperDimension"), &type,
                                           &data, &size))
        .WillOnce(Return(S_OK));
    EXPECT_EQ(model.GetOptionAttribute("PageSize", "A4", "PaperDimension", &type, &data, &size), S_OK);
    // The global attribute goes out under another name, the helper's GetBaseAttribute.
    EXPECT_CALL(helper, GetBaseAttribute(StrEq("LanguageLevel"), &type, &data, &size)).WillOnce(Return(S_OK));
    EXPECT_EQ(model.GetGlobalAttribute("LanguageLevel", &type, &data, &size), S_OK);
}

TEST(CDeviceModelGpdPpdTest, RebindingReplacesOnlyTheHelperOfTheModelsOwnCore)
{
    StrictMock<CMockHelperPS> first;
    StrictMock<CMockHelperPS> second;
    StrictMock<CMockHelperUni> uni;
    CDeviceModel_Ppd ppd(&first);
    ppd.RebindUniCoreHelper(&uni);
    ppd.RebindPsCoreHelper(&second);
    const char* option = nullptr;
    // first and uni have no expectation at this point, so a read that reached either of them would
    // fail the test.
    EXPECT_CALL(second, GetOption(nullptr, 0u, StrEq("Duplex"), &option)).WillOnce(Return(S_OK));
    EXPECT_EQ(ppd.GetOption("Duplex", &option), S_OK);

    CDeviceModel_Gpd gpd(nullptr);
    gpd.RebindPsCoreHelper(&first);
    // The model was made without a helper and was offered only a PostScript one, so it still has
    // none.
    EXPECT_EQ(gpd.GetOption("Duplex", &option), E_FAIL);
    // A model made with null becomes usable once its own core's helper arrives.
    gpd.RebindUniCoreHelper(&uni);
    EXPECT_CALL(uni, GetOption(nullptr, 0u, StrEq("Duplex"), &option)).WillOnce(Return(S_OK));
    EXPECT_EQ(gpd.GetOption("Duplex", &option), S_OK);
}

// Favourites leave out the features the public model saves (the first of each name) and the
// installed options.
TEST(CDeviceModelGpdPpdTest, FavouriteFeaturesLeaveOutPublicFeaturesAndInstalledOptions)
{
    StrictMock<CMockHelperPS> helper;
    CDeviceModel_Ppd model(&helper);
    // The public names take out the first Duplex and Collate, leaving InputSlot, OptionalTrays and
    // Duplex; the attribute check then drops OptionalTrays. The count given with the list is 5,
    // without the closing null.
    const char* list[] = {"Duplex", "InputSlot", "OptionalTrays", "Duplex", "Collate", nullptr};
    EXPECT_CALL(helper, EnumFeatures(_, _))
        .WillOnce(DoAll(SetArgPointee<0>(list), SetArgPointee<1>(5u), Return(S_OK)));
    // Writable arrays, because the attribute data is handed out as a PBYTE, a pointer to non-const
    // bytes.
    static char installable[] = "InstallableOptions";
    static char general[] = "General";
    // The size counts the terminating zero: 7 characters and 1.
    EXPECT_CALL(helper, GetFeatureAttribute(StrEq("InputSlot"), StrEq("OpenGroupType"), _, _, _))
        .WillOnce(
            DoAll(SetArgPointee<3>(reinterpret_cast<PBYTE>(general)), SetArgPointee<4>(8u), Return(S_OK)));
    // 18 characters and the zero make 19, so the comparison must leave the zero out to recognise
    // the name.
    EXPECT_CALL(helper, GetFeatureAttribute(StrEq("OptionalTrays"), StrEq("OpenGroupType"), _, _, _))
        .WillOnce(DoAll(SetArgPointee<3>(reinterpret_cast<PBYTE>(installable)), SetArgPointee<4>(19u),
                        Return(S_OK)));
    // A failed read means "not installable", so the second Duplex stays. It is asked once, since
    // the first is already gone, and Collate has no expectation because it must not be asked about
    // at all.
    EXPECT_CALL(helper, GetFeatureAttribute(StrEq("Duplex"), StrEq("OpenGroupType"), _, _, _))
        .WillOnce(Return(E_INVALIDARG));
    // An entry from before the call must not survive a successful one either.
    std::list<std::string> features{"left over"};
    ASSERT_TRUE(model.GetFavoriteFeatures(&features));
    EXPECT_EQ(features, (std::list<std::string>{"InputSlot", "Duplex"}))
        << "only the first Duplex is the public model's";

    // The GPD model asks for no attribute: nothing but the public names is left out.
    StrictMock<CMockHelperUni> uni;
    CDeviceModel_Gpd gpd(&uni);
    EXPECT_CALL(uni, EnumFeatures(_, _))
        .WillOnce(DoAll(SetArgPointee<0>(list), SetArgPointee<1>(5u), Return(S_OK)));
    ASSERT_TRUE(gpd.GetFavoriteFeatures(&features));
    EXPECT_EQ(features, (std::list<std::string>{"InputSlot", "OptionalTrays", "Duplex"}));

    // gmock tries the newest expectation first, so this one answers the next call although the one
    // above is used up. features still holds three names here, which the failure must clear.
    EXPECT_CALL(uni, EnumFeatures(_, _)).WillOnce(Return(E_FAIL));
    EXPECT_FALSE(gpd.GetFavoriteFeatures(&features));
    EXPECT_TRUE(features.empty());
}

} // namespace
