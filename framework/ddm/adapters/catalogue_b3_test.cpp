// The colour, image, quality and other adapters, as tables over the tests' own description
// (testdata/catalogue_b.dxd: every feature they read, the printer languages and model groups)
// and the sample printer.
#include "framework/ddm/adapters/CDdmAdpt_Image.h"
#include "framework/ddm/adapters/CDdmAdpt_Job.h"
#include "framework/ddm/adapters/CDdmAdpt_Password.h"
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"
#include "framework/ddm/adapters/CDdmAdpt_RequisiteFeatures.h"
#include "framework/ddm/adapters/CDdmAdpt_Texts.h"
#include "framework/ddm/testhelpers/adapter_rows.h"
#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace catalogue_b3_test {
namespace {

using plvtest::EAct;
using plvtest::kUntouched;
// In a row, the number beside R is what the read must give back, and beside W it is what gets
// written. The options listed before the direction are set first, and those after the result are
// checked afterwards.
constexpr auto R = EAct::Read;
constexpr auto W = EAct::Write;

// typeid names the exact dynamic type, so a comparison with one of these pointers also fails for a
// class derived from the expected one, where a dynamic_cast would accept it. The objects behind
// the pointers live as long as the program.
const auto* const kDensity = &typeid(Zqpf::CDdmAdpt_FixedQuality);
const auto* const kTemperature = &typeid(Zqpf::CDdmAdpt_ColorTemperature);
const auto* const kGamma = &typeid(Zqpf::CDdmAdpt_GammaCorrection);
const auto* const kIcm = &typeid(Zqpf::CDdmAdpt_ICMMode);
const auto* const kToner = &typeid(Zqpf::CDdmAdpt_TonerSave);
const auto* const kNegative = &typeid(Zqpf::CDdmAdpt_NegativeImage);
const auto* const kGradation = &typeid(Zqpf::CDdmAdpt_GradationEnhance);
const auto* const kCompose = &typeid(Zqpf::CDdmAdpt_PageComposeType);
const auto* const kMixed = &typeid(Zqpf::CDdmAdpt_MixPageOrientation);
const auto* const kBidi = &typeid(Zqpf::CDdmAdpt_ConfigEnableBidi);
const auto* const kScale = &typeid(Zqpf::CDdmAdpt_StampScale);
const auto* const kRequisite = &typeid(Zqpf::CDdmAdpt_RequisiteFeatures);

::testing::AssertionResult Build(plvtest::CFixtureDdm& model, DWORD stamp, const std::string& pdlKind = "PCL",
                                 const std::string& modelId = "0x0C40", const std::string& imager = "Color",
                                 const std::string& required = "")
{
    // The defaults make a colour PCL printer of model 0x0C40, so a test names only what departs
    // from that. The text in `required` carries extra feature declarations for the description.
    plvtest::CCatalogueB with;
    with.pdlKind = pdlKind;
    with.modelId = modelId;
    with.imager = imager;
    with.required = required;
    // Each model built through here gets a stamp that no other build in these tests uses; give a
    // new test its own.
    return model.Build(plvtest::CatalogueBText(with), stamp);
}

// The rows share one model and run in order, so an option set or written by one row is still there
// for the next: "reads 4" sets nothing and depends on the -1 written just before it. Moving or
// removing a row can therefore break the ones after it.
TEST(CatalogueB3Test, DensitiesColoursAndToner)
{
    plvtest::CFixtureDdm model;
    // The build starts under PCL, where temperature and gamma use the Pro options. Setting PDLKind
    // to PS in the middle of the table moves both to the RGB options, and the Pro option then
    // keeps its old 9300K through a write. Unknown numbers fail here and change nothing: 3 leaves
    // "Other" in place, and gamma 5 leaves the "Dark" that had just been read as 3.
    ASSERT_TRUE(Build(model, 0x4D10));
    // A density step from -3 to 3 is a single bit, 1 << (step + 3), moved up by 8 bits for the
    // middle range and by 16 for the high one: middle 2 is 1 << 5 << 8 = 8192, high 3 is 64 << 16.
    // The identifiers fit 392 + 3 * colour + range, so 400 = 392 + 6 + 2 is high yellow. A number
    // that is not exactly one code of its range, such as 3 or 0x104, writes step 0 and still
    // succeeds.
    plvtest::RunAdapterRows(
        model,
        {
            {"middle magenta 2", kDensity, 396, {{"MiddleDensity_Magenta", "2"}}, R, 8192, S_OK, {}},
            {"8192 writes 2", kDensity, 396, {{"MiddleDensity_Magenta", "-1"}}, W, 8192, S_OK,
             {{"MiddleDensity_Magenta", "2"}}},
            {"2048 is step 0", kDensity, 396, {}, W, 2048, S_OK, {{"MiddleDensity_Magenta", "0"}}},
            {"3 is no single code", kDensity, 392, {{"LowDensity_Cyan", "-3"}}, W, 3, S_OK,
             {{"LowDensity_Cyan", "0"}}},
            {"bits above the byte", kDensity, 392, {}, W, 0x100 | 4, S_OK, {{"LowDensity_Cyan", "0"}}},
            {"low cyan -1", kDensity, 392, {}, W, 4, S_OK, {{"LowDensity_Cyan", "-1"}}},
            {"reads 4", kDensity, 392, {}, R, 4, S_OK, {}},
            {"high black 3", kDensity, 403, {{"HighDensity_Black", "3"}}, R, 64 << 16, S_OK, {}},
            {"an option 5 reads as 0", kDensity, 400, {{"HighDensity_Yellow", "5"}}, R, 8 << 16, S_OK, {}},

            {"PCL takes the Pro temperature", kTemperature, 287, {{"ProColorTemperature", "9300K"}}, R, 2, S_OK, {}},
            {"PS takes the RGB one", kTemperature, 287, {{"PDLKind", "PS"}}, R, 0, S_OK, {}},
            {"a write under PS", kTemperature, 287, {}, W, 1, S_OK,
             {{"RGBColorTemperature", "6500K"}, {"ProColorTemperature", "9300K"}}},
            {"another option", kTemperature, 287, {{"PDLKind", "PCL"}, {"ProColorTemperature", "Other"}}, R,
             kUntouched, E_FAIL, {}},
            {"3 is no temperature", kTemperature, 287, {}, W, 3, E_FAIL, {{"ProColorTemperature", "Other"}}},
            {"gamma under PCL", kGamma, 288, {}, W, 4, S_OK, {{"ProGammaCorrection", "Darkest"}}},
            {"gamma under PS", kGamma, 288, {{"PDLKind", "PS"}}, R, 3, S_OK, {}},
            {"gamma 5", kGamma, 288, {}, W, 5, E_FAIL, {{"RGBGammaCorrection", "Dark"}}},

            // A device with levels.
            {"on while off", kToner, 1320, {{"PDLKind", "PCL"}, {"TonerSave", "Off"}}, W, 1, S_OK,
             {{"TonerSave", "Lighter"}}},
            {"on while on at Lightest", kToner, 1320, {{"TonerSave", "Lightest"}}, W, 1, S_OK,
             {{"TonerSave", "Lightest"}}},
            {"on reads 1", kToner, 1320, {}, R, 1, S_OK, {}},
            {"the level reads 3", kToner, 29199, {}, R, 3, S_OK, {}},
            {"level 3", kToner, 29199, {{"TonerSave", "Off"}}, W, 3, S_OK, {{"TonerSave", "Lightest"}}},
            {"level 7 is off", kToner, 29199, {}, W, 7, S_OK, {{"TonerSave", "Off"}}},
            {"off", kToner, 1320, {{"TonerSave", "On"}}, W, 0, S_OK, {{"TonerSave", "Off"}}},
            {"On reads level 2", kToner, 29199, {{"TonerSave", "On"}}, R, 2, S_OK, {}},
            // A device with on and off only.
            {"on without levels", kToner, 1320, {{"pfsst_TonerSave", "Off"}, {"TonerSave", "Off"}}, W, 1, S_OK,
             {{"TonerSave", "On"}}},
            {"no levels to write", kToner, 29199, {}, W, 1, S_OK, {{"TonerSave", "On"}}},
        });
    // Identifiers 1320 (on or off) and 29199 (the level) are two views of the one option
    // TonerSave. With levels, switching on turns Off into Lighter but keeps a level already
    // chosen, such as Lightest; without levels it writes On, and a level write succeeds while the
    // option stays On. 1321 is neither view, so the same adapter refuses it in both directions.
    INT value = 0;
    EXPECT_EQ(model.Manager().FindAdapter(1320)->GetIntValue(nullptr, 0, 1321, &value), E_FAIL);
    EXPECT_EQ(model.Manager().FindAdapter(1320)->SetIntValue(nullptr, 0, 1321, 1), E_FAIL);
    std::list<INT32> values;
    EXPECT_TRUE(model.Manager().GetDdmValueList(396, values));
    // The seven codes are 256 shifted left by 0 to 6, the middle range's steps -3 to 3 in rising
    // order.
    EXPECT_EQ(values, (std::list<INT32>{256, 512, 1024, 2048, 4096, 8192, 16384}));
    // The list still holds the seven density codes when it is passed again, so the four expected
    // levels also show that the call replaces the contents instead of adding to them.
    EXPECT_TRUE(model.Manager().GetDdmValueList(29199, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 1, 2, 3}));
}

// Page composition is spread over two options that must agree: a poster needs BookletLayout off, a
// booklet needs it on, and each write sets both. The refused poster under PS leaves both as the
// booklet row wrote them, so the check comes before the first write. Value 9 is not refused but
// clears the layout to None.
TEST(CatalogueB3Test, LayoutLinkAndScale)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(Build(model, 0x4D20));
    // The stamp scale counts tenths of a per cent, so 12 reads as 120. A write divides by 10 and
    // drops the fraction towards zero: 125 gives 12, -5 gives 0 and -25 gives -2, where rounding
    // down would give -1 and -3. For 5199 the feature set picks the option: MN switches
    // BiDirectionalCommunication and leaves GetTrayInfomation off, another set switches
    // GetTrayInfomation.
    plvtest::RunAdapterRows(
        model,
        {
            {"a poster under PCL", kCompose, 321, {{"BookletLayout", "On"}}, W, 1, S_OK,
             {{"BookletLayout", "Off"}, {"PageLayout", "Poster"}}},
            {"reads 1", kCompose, 321, {}, R, 1, S_OK, {}},
            {"a booklet", kCompose, 321, {}, W, 2, S_OK, {{"BookletLayout", "On"}, {"PageLayout", "Booklet"}}},
            {"a poster under PS writes nothing", kCompose, 321, {{"PDLKind", "PS"}}, W, 1, E_FAIL,
             {{"BookletLayout", "On"}, {"PageLayout", "Booklet"}}},
            {"any other value is none", kCompose, 321, {}, W, 9, S_OK, {{"BookletLayout", "Off"}, {"PageLayout", "None"}}},

            {"mixed landscape", kMixed, 328, {{"MixPageOrientation", "Landscape"}}, R, 2, S_OK, {}},
            {"2 writes landscape", kMixed, 328, {{"MixPageOrientation", "Portrait"}}, W, 2, S_OK,
             {{"MixPageOrientation", "Landscape"}}},
            {"0 writes portrait", kMixed, 328, {}, W, 0, S_OK, {{"MixPageOrientation", "Portrait"}}},

            {"the MN link", kBidi, 5199, {{"pfsst_FeatureSet", "MN"}}, W, 1, S_OK,
             {{"BiDirectionalCommunication", "On"}, {"GetTrayInfomation", "Off"}}},
            {"reads 1", kBidi, 5199, {}, R, 1, S_OK, {}},
            {"another feature set", kBidi, 5199, {{"pfsst_FeatureSet", "Other"}}, W, 1, S_OK,
             {{"GetTrayInfomation", "On"}}},
            {"2 is no link", kBidi, 5199, {}, W, 2, E_FAIL, {{"GetTrayInfomation", "On"}}},

            {"12 per cent", kScale, 1856, {{"wmScale", "12"}}, R, 120, S_OK, {}},
            {"125 writes 12", kScale, 1856, {}, W, 125, S_OK, {{"wmScale", "12"}}},
            {"-5 writes 0", kScale, 1856, {}, W, -5, S_OK, {{"wmScale", "0"}}},
            {"-25 writes -2", kScale, 1856, {}, W, -25, S_OK, {{"wmScale", "-2"}}},

            {"gradation on", kGradation, 1366, {{"GradationCorrection", "On"}}, R, 1, S_OK, {}},
            {"0 writes off", kGradation, 1366, {}, W, 0, S_OK, {{"GradationCorrection", "Off"}}},
        });
    std::list<INT32> values;
    EXPECT_TRUE(model.Manager().GetDdmValueList(321, values));
    // The list is narrower than what a write accepts: the first row wrote a poster under PCL
    // successfully, although 1 is not offered here.
    EXPECT_EQ(values, (std::list<INT32>{0, 2})) << "a poster is offered under KVL only";
    EXPECT_TRUE(model.Manager().GetDdmValueList(328, values));
    // The order counts in these comparisons. The codes offered are 2 and 1, while the rows above
    // write portrait with 0, so the offered codes are not the only ones accepted.
    EXPECT_EQ(values, (std::list<INT32>{2, 1}));
    // The scale is a free number and has no list of choices, which the call reports by returning
    // false.
    EXPECT_FALSE(model.Manager().GetDdmValueList(1856, values));
}

// The rows for 328 and 1366 mirror those of the layout test: here landscape reads 0 instead of 2,
// and gradation switched on reads 0 instead of 1. Reads and writes must be swapped together, or a
// value written would come back as its opposite.
TEST(CatalogueB3Test, InvertingModelsSwapGradationAndMixedOrientation)
{
    plvtest::CFixtureDdm model;
    // KVL is needed for the rows of 293, which is not served under PCL, and for the poster in the
    // value list checked at the end.
    ASSERT_TRUE(Build(model, 0x4D30, "KVL", "0x820"));
    // For 293, value 3 stands for two options together, Expert with ICMAdjustment, while 2 is
    // decided by GraphicsMode alone. Writing 2 therefore leaves the ICMAdjustment of the earlier
    // write in place. A combination with no number reads as S_OK with the caller's value
    // untouched, unlike the temperature, which fails in that case; a caller has to set a default
    // before reading.
    plvtest::RunAdapterRows(
        model,
        {
            {"landscape reads 0", kMixed, 328, {{"MixPageOrientation", "Landscape"}}, R, 0, S_OK, {}},
            {"2 writes portrait", kMixed, 328, {}, W, 2, S_OK, {{"MixPageOrientation", "Portrait"}}},
            {"0 writes landscape", kMixed, 328, {}, W, 0, S_OK, {{"MixPageOrientation", "Landscape"}}},
            {"gradation on reads 0", kGradation, 1366, {{"GradationCorrection", "On"}}, R, 0, S_OK, {}},
            {"1 writes off", kGradation, 1366, {}, W, 1, S_OK, {{"GradationCorrection", "Off"}}},
            {"0 writes on", kGradation, 1366, {}, W, 0, S_OK, {{"GradationCorrection", "On"}}},

            // The colour management of a KVL printer.
            {"general reads 2", kIcm, 293, {{"GraphicsMode", "General"}}, R, 2, S_OK, {}},
            {"3: expert and ICM", kIcm, 293, {}, W, 3, S_OK,
             {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "ICMAdjustment"}}},
            {"reads 3", kIcm, 293, {}, R, 3, S_OK, {}},
            {"2 writes general only", kIcm, 293, {}, W, 2, S_OK,
             {{"GraphicsMode", "General"}, {"ImageAdjustmentMode", "ICMAdjustment"}}},
            {"another adjustment leaves the value", kIcm, 293,
             {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "Other"}}, R, kUntouched, S_OK, {}},
            {"another mode leaves the value", kIcm, 293, {{"GraphicsMode", "Other"}}, R, kUntouched, S_OK, {}},
            {"a poster under KVL", kCompose, 321, {}, W, 1, S_OK, {{"PageLayout", "Poster"}}},
        });
    std::list<INT32> values;
    EXPECT_TRUE(model.Manager().GetDdmValueList(328, values));
    // Landscape's code is 0 on this model, so the list opens with 0 where the other model's opens
    // with 2.
    EXPECT_EQ(values, (std::list<INT32>{0, 1}));
    EXPECT_TRUE(model.Manager().GetDdmValueList(321, values));
    // The poster's 1 comes after the two values that PCL also offers, not in numerical order.
    EXPECT_EQ(values, (std::list<INT32>{0, 2, 1}));
}

TEST(CatalogueB3Test, PasswordsAreWrittenAndNeverRead)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(Build(model, 0x4D40));
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    Zqpf::CDdmAdapter* adapter = manager.FindAdapter(29186);
    // A dynamic_cast of a null pointer gives null, so this one assertion covers both a missing
    // adapter and one of another class before the pointer is used.
    ASSERT_NE(dynamic_cast<Zqpf::CDdmAdpt_PasswordWithEncrypting*>(adapter), nullptr);
    struct Row
    {
        WORD id;
        const char* feature;
        // Room in bytes for 16-bit characters: 18 is 9 characters, 64 is 32 and 34 is 17. The
        // popup password has 0.
        DWORD bytes;
    };
    const Row rows[] = {{29185, "MailboxPassword", 18},          {29186, "SecurePrintPasscode", 18},
                        {29187, "JobOwnerNamePassword_Admin", 64}, {29191, "BillingIDPassword_User", 34},
                        {29192, "BillingIDPassword_Popup", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feature);
        // The three outputs start with values that no row expects, so an output the call leaves
        // alone shows up as a failure.
        std::string feature = "x";
        INT dataType = -1;
        DWORD bytes = 1;
        // The adapter found through 29186 answers for all five identifiers. It gives an empty
        // feature name, so a caller cannot learn from here which option holds the password.
        EXPECT_TRUE(adapter->GetValueInfo(row.id, feature, &dataType, &bytes));
        EXPECT_EQ(feature, "");
        EXPECT_EQ(dataType, Zqpf::kDdmTypeString);
        EXPECT_EQ(bytes, row.bytes);
        INT kind = -1;
        // The manager counts in characters where the adapter counts in bytes, hence the half: 18
        // bytes are reported as 9.
        EXPECT_EQ(manager.GetDdmDataType(row.id, &kind), row.bytes / 2);
        EXPECT_EQ(kind, Zqpf::kDdmKindString);
    }
    // The password itself, not scrambled; a read gives nothing back.
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 29186, "4711", 4), S_OK);
    EXPECT_EQ(model.Option("SecurePrintPasscode"), "4711");
    // The old text proves that the read really writes an empty string, since a read that did
    // nothing would leave "stale" behind.
    char buffer[16] = "stale";
    DWORD length = 9;
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 29186, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "");
    // An empty write reports success but is ignored, so S_OK alone does not mean that the option
    // now holds what was passed.
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 29186, "", 0), S_OK);
    EXPECT_EQ(model.Option("SecurePrintPasscode"), "4711") << "the empty text clears nothing";
    // The limit follows from the 18 bytes reported for 29186: ten characters are one too many. The
    // text is refused whole, not cut, and the earlier password stays.
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 29186, "0123456789", 10), E_FAIL) << "beyond 9 characters";
    EXPECT_EQ(model.Option("SecurePrintPasscode"), "4711");
    // This goes to the adapter directly, past the manager's lookup, so the refusal is the
    // adapter's own.
    EXPECT_EQ(adapter->SetStringValue(nullptr, 0, 29193, u"x"), E_FAIL) << "no feature";
}

TEST(CatalogueB3Test, TheRequiredSettingsAnswerWhatTheDescriptionLeavesOut)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(Build(model, 0x4D50));
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    // "PaperSize" is declared with "*DdmMap:": 8 is the description's.
    std::list<WORD> ids;
    ASSERT_NE(manager.FindAdapter(271), nullptr);
    manager.FindAdapter(271)->AppendSupportedIds(ids);
    // 8 is absent because the description declares it; the other five identifiers are still
    // answered by this adapter.
    EXPECT_EQ(ids, (std::list<WORD>{271, 1318, 270, 383, 1355}));
    // Dereferencing a null pointer inside typeid throws std::bad_typeid, so this line also fails
    // the test if nothing serves 8.
    EXPECT_NE(typeid(*manager.FindAdapter(8)), *kRequisite);
    // The answers are constants: the write of 2 succeeds but has no option to change.
    plvtest::RunAdapterRows(model, {
                                       {"image quality", kRequisite, 271, {}, R, 1, S_OK, {}},
                                       {"output colour", kRequisite, 270, {}, R, 1, S_OK, {}},
                                       {"margins", kRequisite, 383, {}, R, 0, S_OK, {}},
                                       {"read only", kRequisite, 270, {}, W, 2, S_OK, {}},
                                   });
    // Starting at 5 shows that the 9 comes from the call. Asked directly, the adapter still
    // answers for 8, although the manager gives that identifier to another one. For 9 it returns
    // S_OK without touching the value, so success does not prove that an answer was given.
    INT value = 5;
    EXPECT_EQ(manager.FindAdapter(271)->GetIntValue(nullptr, 0, 8, &value), S_OK);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(manager.FindAdapter(271)->GetIntValue(nullptr, 0, 9, &value), S_OK);
    EXPECT_EQ(value, 9) << "another identifier leaves the value";
    std::list<INT32> values;
    EXPECT_TRUE(manager.GetDdmValueList(1318, values));
    EXPECT_EQ(values, (std::list<INT32>{0}));

    // All six declared: the adapter is not kept.
    std::string declared;
    // Five features are declared here and PaperSize, already in the description, is the sixth. The
    // text length so far, modulo 7, keeps the identifiers apart: 0x7000, 0x7002, 0x7003, 0x7004
    // and 0x7001 in this order. None of them is an identifier the adapter serves, so it is the
    // feature names that make it unnecessary. Changing the text or the names shifts the lengths
    // and could make two identifiers equal.
    for (const char* feature : {"ImageQuality", "PrintAsGray", "OutputColor", "Margins", "BarcodeMode"})
        declared += std::string("*Feature: ") + feature +
                    "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Integer\n    *DdmMap: 0x" +
                    std::to_string(7000 + declared.size() % 7) + "\n    *DefaultOption: 0\n}\n";
    plvtest::CFixtureDdm all;
    ASSERT_TRUE(Build(all, 0x4D51, "PCL", "0x0C40", "Color", declared));
    // The whole set of adapters is searched, because a lookup by one identifier could miss an
    // adapter kept for another.
    for (const auto& adapter : all.Manager().GetAdapters())
        EXPECT_NE(typeid(*adapter), *kRequisite);
    // Nor under PostScript.
    plvtest::CFixtureDdm postScript;
    ASSERT_TRUE(Build(postScript, 0x4D52, "PS"));
    // Null means more than the adapter being absent: under PS nothing at all serves 271.
    EXPECT_EQ(postScript.Manager().FindAdapter(271), nullptr);
}

TEST(CatalogueB3Test, TheLanguageAndTheImagerChooseTheirAdapters)
{
    struct Row
    {
        const char* name;
        const char* pdlKind;
        const char* imager;
        WORD id;
        const std::type_info* adapter; // null: not served
    };
    const Row rows[] = {
        {"negative image of a mono PS printer", "PS", "Mono", 29215, kNegative},
        {"none for a colour one", "PS", "Color", 29215, nullptr},
        {"nor under PCL", "PCL", "Mono", 29215, nullptr},
        {"gradation not under PS", "PS", "Mono", 1366, nullptr},
        {"gradation under KVL", "KVL", "Mono", 1366, kGradation},
        {"colour management under KVL only", "PCL", "Mono", 293, nullptr},
    };
    // Counting up gives the six rows 0x4D60 to 0x4D65 and the mono model after the loop 0x4D66.
    DWORD stamp = 0x4D60;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(Build(model, stamp++, row.pdlKind, "0x0C40", row.imager));
        Zqpf::CDdmAdapter* adapter = model.Manager().FindAdapter(row.id);
        // A row without an adapter ends here, before the dereference below.
        if (!row.adapter) {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        // This has to be an ASSERT: the next line dereferences the pointer, and an EXPECT would
        // carry on with null.
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(typeid(*adapter), *row.adapter);
    }
    plvtest::CFixtureDdm mono;
    ASSERT_TRUE(Build(mono, stamp++, "PS", "0x0C40", "Mono"));
    // Only a mono PS printer has this adapter, so the rows need a model of their own. 7 writes
    // False instead of failing, unlike the communication link, which refuses 2.
    plvtest::RunAdapterRows(mono, {
                                      {"1 writes true", kNegative, 29215, {}, W, 1, S_OK, {{"NegativeImage", "True"}}},
                                      {"reads 1", kNegative, 29215, {}, R, 1, S_OK, {}},
                                      {"7 writes false", kNegative, 29215, {}, W, 7, S_OK, {{"NegativeImage", "False"}}},
                                  });
}

// Reads that set nothing first check the sample's own starting options, so a change to the sample
// can break them; the stamp scale of 1000, for instance, is 100 per cent.
TEST(CatalogueB3SampleTest, TheSamplePrintersImageSettings)
{
    plvtest::CSampleDdm model;
    ASSERT_TRUE(model.Build());
    // The rows depend on each other here too: level 2 is the Lighter written just before it, and
    // pfsst_TonerSave, switched off in the fourth row, is why the same write of 1 then gives On
    // instead of Lighter.
    plvtest::RunAdapterRows(
        model,
        {
            {"toner saving off", kToner, 1320, {}, R, 0, S_OK, {}},
            {"on with levels", kToner, 1320, {}, W, 1, S_OK, {{"TonerSave", "Lighter"}}},
            {"the level", kToner, 29199, {}, R, 2, S_OK, {}},
            {"off without levels", kToner, 1320, {{"pfsst_TonerSave", "Off"}}, W, 0, S_OK, {{"TonerSave", "Off"}}},
            {"on without levels", kToner, 1320, {}, W, 1, S_OK, {{"TonerSave", "On"}}},
            {"cyan's middle density", kDensity, 393, {}, W, 32 << 8, S_OK, {{"MiddleDensity_Cyan", "2"}}},
            {"the temperature", kTemperature, 287, {}, R, 1, S_OK, {}},
            {"the gamma", kGamma, 288, {}, W, 0, S_OK, {{"ProGammaCorrection", "Lightest"}}},
            {"the stamp scale", kScale, 1856, {}, R, 1000, S_OK, {}},
            {"the tray information link", kBidi, 5199, {}, R, 1, S_OK, {}},
            {"mixed pages", kMixed, 328, {}, W, 2, S_OK, {{"MixPageOrientation", "Landscape"}}},
            {"gradation", kGradation, 1366, {}, R, 1, S_OK, {}},
        });
}

} // namespace
} // namespace catalogue_b3_test
