// The paper and tray adapters: the paper in each tray slot, the PostScript output paper and the
// custom forms, as tables over the sample printer (whose output papers are its papers and forms)
// and over the tests' own description (testdata/catalogue_b.dxd) for the feeders, the booklet's
// output paper and the trays the sample printer lacks.
#include "framework/ddm/adapters/CDdmAdpt_Forms.h"
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"
#include "framework/ddm/adapters/CDdmAdpt_Trays.h"
#include "framework/ddm/testhelpers/adapter_rows.h"
#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/forms/CFormInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace catalogue_b2_test {
namespace {

using plvtest::EAct;
using plvtest::kUntouched;
// The tables below depend on their order as well: the feeder, the tray module and the paper
// options set by one row stay in force for later rows until another row changes them.
constexpr auto R = EAct::Read;
constexpr auto W = EAct::Write;

// One class serves size, width, length, direction, type and colour for all tray slots, so nearly
// every row here names it and only the identifier tells the slot and the attribute apart.
const auto* const kTrays = &typeid(Zqpf::CDdmAdpt_PaperInDevice);
const auto* const kOutputPs = &typeid(Zqpf::CDdmAdpt_OutputPaperSize_PS);

// Gives the test description a feeder feature whose options rows can switch. The default is None,
// so a test starts without any exchange of slots. Each option moves trays 7 and 8 to other slots:
// tray 7 is reached through slot 17 with HCF2 and through slot 18 with HCF2A3.
const std::string kFeeders = "*Feature: HCFTray\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n"
                             "    *DefaultOption: None\n    *Option: None\n    {\n    }\n    *Option: HCF2\n    {\n"
                             "    }\n    *Option: HCF1A3\n    {\n    }\n    *Option: HCF2A3\n    {\n    }\n}\n";

// Adds `count` shared forms, the i-th of (100 + i) by (200 + i) millimetres, and the last one
// A4 (210 by 297) turned; answers the form list as the adapters see it.
std::vector<Zqpf::CFormInfo> AddForms(Zqpf::IDeviceModelMgr& manager, int count)
{
    // The form store is obtained for the given manager, so the forms added belong to the printer
    // under test.
    Zqpf::CForm* forms = Zqpf::CForm::GetInstance(&manager);
    // With count 3 the forms are "Form A" of 100 by 200, "Form B" of 101 by 201 and "Form C" of
    // 297 by 210. With count 1 the single form is also the last one, so it is the turned A4.
    for (int i = 0; i < count; ++i) {
        Zqpf::CFormInfo form;
        form.formType = 1;
        form.formName = u"Form " + std::u16string(1, char16_t(u'A' + i));
        const bool last = i == count - 1;
        // Form sizes are in thousandths of a millimetre, hence the factor 1000, whereas the tray
        // options in the tables are in hundredths: 297 millimetres is 297000 here and "29700"
        // there.
        form.width = last ? 297000 : (100 + i) * 1000;
        form.length = last ? 210000 : (200 + i) * 1000;
        // The area's right and bottom edges are those of the form, so no margin is taken off on
        // these two sides.
        form.area.right = form.width;
        form.area.bottom = form.length;
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one. EXPECT records the failure, and the callers assert on the size of the list.
        EXPECT_TRUE(forms->AddForm(form)) << i;
    }
    std::vector<Zqpf::CFormInfo> list;
    EXPECT_TRUE(forms->GetForms(list, Zqpf::CForm::kCommonForms | Zqpf::CForm::kLocalForms, false));
    return list;
}

// Holds one printer with its forms for the length of a test. Build has to come first in each test,
// because the members start out without a description.
class CatalogueB2Test : public ::testing::Test
{
protected:
    // The fixture with the feeder feature and `formCount` shared forms.
    void Build(DWORD stamp, int formCount, const std::string& pdlKind = "PCL")
    {
        plvtest::CCatalogueB with;
        with.pdlKind = pdlKind;
        with.hcfTray = kFeeders;
        ASSERT_TRUE(m_model.Build(plvtest::CatalogueBText(with), stamp));
        // The forms can be added only after the model is built, since they are stored through its
        // manager.
        m_forms = AddForms(m_model.Manager(), formCount);
        ASSERT_EQ(m_forms.size(), size_t(formCount));
    }

    plvtest::CFixtureDdm m_model;
    std::vector<Zqpf::CFormInfo> m_forms;
};

// The sample printer's output papers are its papers and its shared forms, numbered as
// "PaperSize" numbers them; its feeder feature offers "HCF1A3".
TEST(CatalogueB2SampleTest, PaperSizesOfTheTrays)
{
    plvtest::CSampleDdm model;
    ASSERT_TRUE(model.Build());
    // The forms are added before the table is written, because its rows use their keywords as
    // option values.
    const std::vector<Zqpf::CFormInfo> forms = AddForms(model.Manager(), 10);
    // The rows index the list up to forms[9], so a shorter list has to stop the test here.
    ASSERT_EQ(forms.size(), 10u);
    // The index counts from 0, so this is the form at position 6. Its number is 288 while position
    // 0 has 262, so form numbers do not simply run on from the first.
    const std::string& sixth = forms[6].keyword;
    // Size identifiers follow the slot: 6145 is slot 1 and 6147 slot 3. For 275 the tray's own
    // width and length are matched to a form, turned if need be: 109 by 210 finds the 100 by 200
    // form, 9 and 10 mm off, though later forms are nearer. Without a match the size is written
    // with the shorter side first, so 400 by 350 gives "*Size:35000,40000", and a new width of 360
    // rewrites it. Trays absent under a module keep their settings: slot 3 reads 273 with 4TrayHC
    // and 275 again with 4Tray.
    plvtest::RunAdapterRows(
        model,
        {
            {"slot 8 has no feature", kTrays, 6152, {}, R, 0, S_OK, {}},
            {"a write to it changes nothing", kTrays, 6152, {}, W, 9, S_OK, {}},
            {"slot 1 A4", kTrays, 6145, {}, R, 9, S_OK, {}},
            {"slot 1 A3 by its number", kTrays, 6145, {}, W, 8, S_OK, {{"PaperSize_Tray1", "A3"}}},
            {"a number no output paper has", kTrays, 6145, {}, W, 4444, E_FAIL, {{"PaperSize_Tray1", "A3"}}},
            {"0 changes nothing", kTrays, 6145, {}, W, 0, S_OK, {{"PaperSize_Tray1", "A3"}}},
            {"273 is no tray", kTrays, 6145, {}, W, 273, S_OK, {{"PaperSize_Tray1", "*Undefined"}}},
            {"a tray option that is no paper, slot 1", kTrays, 6145, {}, R, 273, S_OK, {}},
            {"a size of the tray's own", kTrays, 6145, {{"PaperSize_Tray1", "*Size:10000,20000"}}, R, 275, S_OK, {}},
            {"the shared form at position 6", kTrays, 6145, {{"PaperSize_Tray1", sixth}}, R, 288, S_OK, {}},
            {"288 writes that form", kTrays, 6146, {}, W, 288, S_OK, {{"PaperSize_Tray2", sixth}}},
            {"262 the first form", kTrays, 6146, {}, W, 262, S_OK, {{"PaperSize_Tray2", forms[0].keyword}}},
            {"301 with ten forms", kTrays, 6146, {}, W, 301, S_OK, {{"PaperSize_Tray2", forms[0].keyword}}},

            // 210 by 297 matches the last form, which is A4 turned.
            {"275 finds a form either way round", kTrays, 6147,
             {{"PaperWidth_Tray3", "21000"}, {"PaperLength_Tray3", "29700"}}, W, 275, S_OK,
             {{"PaperSize_Tray3", forms[9].keyword}}},
            {"275 finds a form within 10 mm", kTrays, 6147,
             {{"PaperWidth_Tray3", "10900"}, {"PaperLength_Tray3", "21000"}}, W, 275, S_OK,
             {{"PaperSize_Tray3", forms[0].keyword}}},
            {"275 without a form writes the size", kTrays, 6147,
             {{"PaperWidth_Tray3", "40000"}, {"PaperLength_Tray3", "35000"}}, W, 275, S_OK,
             {{"PaperSize_Tray3", "*Size:35000,40000"}}},
            {"the width re-applies 275", kTrays, 6192, {}, W, 360, S_OK,
             {{"PaperWidth_Tray3", "36000"}, {"PaperSize_Tray3", "*Size:35000,36000"}}},
            {"the width reads millimetres", kTrays, 6192, {}, R, 360, S_OK, {}},
            {"a width leaves another size alone", kTrays, 6191, {{"PaperSize_Tray2", "A4"}}, W, 297, S_OK,
             {{"PaperWidth_Tray2", "29700"}, {"PaperSize_Tray2", "A4"}}},

            {"slots 3 and 4 are not there with 4TrayHC", kTrays, 6147, {{"TrayComposition", "4TrayHC"}}, R, 273,
             S_OK, {}},
            {"and their widths read 0", kTrays, 6192, {}, R, 0, S_OK, {}},
            {"slot 5 is there with 4TrayHC", kTrays, 6149, {{"PaperSize_Tray5", "A3"}}, R, 8, S_OK, {}},
            {"slot 5 is not there without it", kTrays, 6149, {{"TrayComposition", "4Tray"}}, R, 273, S_OK, {}},
            {"nor its length", kTrays, 6209, {}, R, 0, S_OK, {}},
            {"slot 3 is back", kTrays, 6147, {}, R, 275, S_OK, {}},

            // A feeder without "HCF2" knows slots 1 to 7 only.
            {"no exchange: tray 7 with an odd paper", kTrays, 6151, {{"PaperSize_Tray7", "Oddity"}}, R, 273, S_OK,
             {}},
            {"no exchange: slot 11 is tray 8, which this printer lacks", kTrays, 6155, {}, R, kUntouched, S_OK, {}},
            {"HCF1A3: slot 16 is tray 7", kTrays, 6220, {{"HCFTray", "HCF1A3"}, {"PaperSize_Tray7", "A3"}}, R, 8,
             S_OK, {}},
            {"HCF1A3: slot 7 is slot 16, which has no feature", kTrays, 6151, {}, R, 0, S_OK, {}},
            {"HCF1A3: a write to slot 16 writes tray 7", kTrays, 6220, {}, W, 9, S_OK, {{"PaperSize_Tray7", "A4"}}},
            {"HCF1A3: slot 16's width", kTrays, 6265, {}, R, 148, S_OK, {}},
        });
}

TEST_F(CatalogueB2Test, DirectionsTypesAndColours)
{
    // A single form is enough here, as the table is about directions, types and colours.
    Build(0x4C20, 1);
    // The numbers for SEF and LEF swap with the feed direction: SEF is 1 on FB and 2 otherwise.
    // Writing 1 on FB and 2 on LR therefore both give "SEF". A type is looked up more widely for
    // writing than for reading: 14 writes "OHP" to tray 2 from the bypass tray's list, but tray 2
    // does not list it and reads 28. In the feeder rows the 14800 set for slot 17 under HCF2 is
    // read again through slot 18 under HCF2A3, as both lead to tray 7.
    plvtest::RunAdapterRows(
        m_model,
        {
            {"SEF on a device that does not feed FB", kTrays, 6160, {{"PaperDirection_Tray1", "SEF"}}, R, 2, S_OK,
             {}},
            {"SEF on a device that feeds FB", kTrays, 6160, {{"pfsst_FeedDirection", "FB"}}, R, 1, S_OK, {}},
            {"LEF on FB", kTrays, 6160, {{"PaperDirection_Tray1", "LEF"}}, R, 2, S_OK, {}},
            {"1 on FB", kTrays, 6160, {}, W, 1, S_OK, {{"PaperDirection_Tray1", "SEF"}}},
            {"2 without FB", kTrays, 6160, {{"pfsst_FeedDirection", "LR"}}, W, 2, S_OK,
             {{"PaperDirection_Tray1", "SEF"}}},
            {"5 is no direction", kTrays, 6160, {}, W, 5, S_OK, {{"PaperDirection_Tray1", "*Undefined"}}},
            {"an undefined direction reads 0", kTrays, 6160, {}, R, 0, S_OK, {}},

            {"a listed type", kTrays, 6176, {{"PaperType_Tray2", "Recycled"}}, R, 1, S_OK, {}},
            {"a type only the bypass tray lists", kTrays, 6176, {}, W, 14, S_OK, {{"PaperType_Tray2", "OHP"}}},
            {"reads back as unlisted", kTrays, 6176, {}, R, 28, S_OK, {}},
            {"an empty type", kTrays, 6176, {{"PaperType_Tray2", ""}}, R, 28, S_OK, {}},
            {"a listed type without a number", kTrays, 6176, {{"PaperType_Tray2", "Thick"}}, R, kUntouched, E_FAIL,
             {}},
            {"28 is no type", kTrays, 6176, {}, W, 28, S_OK, {{"PaperType_Tray2", "*Undefined"}}},
            {"a type no list has", kTrays, 6176, {}, W, 99, E_FAIL, {{"PaperType_Tray2", "*Undefined"}}},

            {"a colour", kTrays, 6297, {}, W, 5, S_OK, {{"PaperColor_Tray3", "Blue"}}},
            {"reads its number", kTrays, 6297, {}, R, 5, S_OK, {}},
            {"an unlisted colour reads 0", kTrays, 6297, {{"PaperColor_Tray3", "Green"}}, R, 0, S_OK, {}},
            {"a colour no option has", kTrays, 6297, {}, W, 4, E_FAIL, {{"PaperColor_Tray3", "Green"}}},
            {"a colour of slot 16, which has no feature", kTrays, 6310, {}, R, 0, S_OK, {}},

            {"HCF2: slot 17's colour is tray 7's", kTrays, 6311, {{"HCFTray", "HCF2"}, {"PaperColor_Tray7", "Yellow"}},
             R, 3, S_OK, {}},
            {"HCF2: slot 7's colour is slot 17's", kTrays, 6301, {}, R, 0, S_OK, {}},
            {"HCF2: a write to slot 17's type writes tray 7", kTrays, 6251, {}, W, 1, S_OK,
             {{"PaperType_Tray7", "Recycled"}}},
            {"HCF2: slot 17's width", kTrays, 6266, {{"PaperWidth_Tray7", "14800"}}, R, 148, S_OK, {}},
            {"HCF2A3: slot 19's direction is tray 8's", kTrays, 6238,
             {{"HCFTray", "HCF2A3"}, {"PaperDirection_Tray8", "LEF"}}, R, 1, S_OK, {}},
            {"HCF2A3: slot 18's width is tray 7's", kTrays, 6267, {}, R, 148, S_OK, {}},
            {"HCF2A3: slot 11's size is slot 19's", kTrays, 6155, {}, R, 0, S_OK, {}},
            {"HCF2A3: slot 19's size, with no output papers to match", kTrays, 6223, {{"PaperSize_Tray8", "Oddity"}}, R,
             kUntouched, S_OK, {}},
        });

    // The 5 must disappear: a size list without output papers is empty, yet the call still
    // succeeds.
    std::list<INT32> values{5};
    EXPECT_TRUE(m_model.Manager().GetDdmValueList(6145, values));
    EXPECT_TRUE(values.empty());
    // The listing order: width, length, size, direction, type and colour of each slot.
    std::list<WORD> ids;
    m_model.Manager().FindAdapter(6145)->AppendSupportedIds(ids);
    // Six attributes for each of twenty slots make 120. The assertion also guards the step of
    // seven entries below.
    ASSERT_EQ(ids.size(), 120u);
    // Seven entries show one full slot and the start of the next: the six identifiers of slot 1
    // and then 6191, the width of slot 2. The listing thus goes slot by slot and not attribute by
    // attribute.
    EXPECT_EQ(std::vector<WORD>(ids.begin(), std::next(ids.begin(), 7)),
              (std::vector<WORD>{6190, 6205, 6145, 6160, 6175, 6295, 6191}));
    // Colours start at 6295 for slot 1, so slot 20 has 6295 + 19 = 6314.
    EXPECT_EQ(ids.back(), 6314);
    for (WORD id : ids) EXPECT_NE(Zqpf::CDdmAdpt_PaperInDevice::FindTrayAttribute(id), nullptr) << id;
    // An identifier outside the table has no attribute, and the adapter asked directly for it must
    // then fail instead of reading some tray.
    EXPECT_EQ(Zqpf::CDdmAdpt_PaperInDevice::FindTrayAttribute(6225), nullptr);
    INT value = 0;
    EXPECT_EQ(m_model.Manager().FindAdapter(6145)->GetIntValue(nullptr, 0, 6225, &value), E_FAIL);
}

TEST_F(CatalogueB2Test, CustomFormsByPosition)
{
    Build(0x4C30, 3);
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    struct Row
    {
        WORD id;
        INT value;
    };
    // Widths start at 5889 and lengths at 5909, one identifier per form position. 5891 is
    // therefore the width of the third form, 297, and 5911 its length, 210. 5892 and 5912 are one
    // past the last of the three forms and read 0 without an error.
    const Row rows[] = {{5889, 100}, {5890, 101}, {5891, 297}, {5892, 0}, {5909, 200}, {5911, 210}, {5912, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Starting from -1 shows that the 0 of an empty position is really written by the call.
        INT value = -1;
        EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, row.id, &value), S_OK);
        EXPECT_EQ(value, row.value);
        // A write answers S_OK although it is ignored, so a caller cannot tell from the result
        // that nothing was stored. The name test below reads again after its write to show this.
        EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, row.id, 7), S_OK) << "read only";
    }
    char buffer[40] = {};
    DWORD length = sizeof(buffer);
    // Names start at 5929, so 5930 is the second form.
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 5930, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "Form B");
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 5948, buffer, &length), S_OK);
    // The buffer still held "Form B", so the call must have written the empty string for a
    // position without a form.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 5930, "Other", 5), S_OK);
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 5930, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "Form B") << "read only";
    INT kind = -1;
    // The type query answers a number and passes the kind through the pointer; the -1 above makes
    // sure that the kind was set.
    EXPECT_EQ(manager.GetDdmDataType(5929, &kind), 32u);
    EXPECT_EQ(kind, Zqpf::kDdmKindString);
}

TEST_F(CatalogueB2Test, ThePostScriptOutputPaperOfBooklets)
{
    Build(0x4C40, 1, "PS");
    // While booklet fitting is on, 262 stands for "BookletOutputPaperSize": A4 reads 9, and
    // writing 8 stores A3 without turning on "FitToNewPage". The refused 1 keeps A3. Writing 267
    // turns booklet fitting off, and with that already off the second 267 turns "FitToNewPage"
    // off, so after either write both are off.
    plvtest::RunAdapterRows(
        m_model,
        {
            {"booklet fitting takes the booklet's paper", kOutputPs, 262,
             {{"BookletFitToNewPage", "On"}, {"BookletOutputPaperSize", "A4"}}, R, 9, S_OK, {}},
            {"and writes it", kOutputPs, 262, {}, W, 8, S_OK,
             {{"BookletOutputPaperSize", "A3"}, {"FitToNewPage", "Off"}}},
            {"a number no booklet paper has", kOutputPs, 262, {}, W, 1, E_FAIL, {{"BookletOutputPaperSize", "A3"}}},
            {"267 ends booklet fitting", kOutputPs, 262, {}, W, 267, S_OK,
             {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "Off"}}},
            {"267 again ends fitting", kOutputPs, 262, {{"FitToNewPage", "On"}}, W, 267, S_OK,
             {{"FitToNewPage", "Off"}, {"BookletFitToNewPage", "Off"}}},
        });
}

// The sample printer is a PCL one; its output papers are the PostScript adapter's too.
TEST(CatalogueB2SampleTest, ThePostScriptOutputPaper)
{
    plvtest::CSampleDdm model;
    ASSERT_TRUE(model.Build());
    // The adapter is created by hand because this printer's manager has a different one for 262.
    // It works through a pointer to that manager, so the model has to outlive it.
    Zqpf::CDdmAdpt_OutputPaperSize_PS adapter(&model.Manager(), Zqpf::kDdmTypeChoice, 0);
    DEVMODEW* dm = model.Devmode();
    const DWORD size = model.Size();
    INT value = 0;
    // Booklet fitting is off by default: a write names the new paper and fits the page to it;
    // with booklet fitting on it names the booklet's sheet.
    EXPECT_EQ(adapter.SetIntValue(dm, size, 262, 8), S_OK);
    EXPECT_EQ(model.Option("OutputPaperSize"), "A3");
    EXPECT_EQ(model.Option("FitToNewPage"), "On");
    // A number no output paper has is refused and changes nothing, though every paper that was
    // looked at had a number.
    model.Set("FitToNewPage", "Off");
    EXPECT_EQ(adapter.SetIntValue(dm, size, 262, 200), E_FAIL);
    EXPECT_EQ(model.Option("OutputPaperSize"), "A3");
    EXPECT_EQ(model.Option("FitToNewPage"), "Off");
    model.Set("BookletFitToNewPage", "On");
    // 12 is B4. The same identifier now goes to the booklet's option, where the write of 8 above
    // went to "OutputPaperSize".
    EXPECT_EQ(adapter.SetIntValue(dm, size, 262, 12), S_OK);
    EXPECT_EQ(model.Option("BookletOutputPaperSize"), "B4");
    // With both kinds of fitting off no new paper is in force and the value is 267, even though
    // "OutputPaperSize" still holds A3.
    model.Set("BookletFitToNewPage", "Off");
    model.Set("FitToNewPage", "Off");
    EXPECT_EQ(adapter.GetIntValue(dm, size, 262, &value), S_OK);
    EXPECT_EQ(value, 267);
    model.Set("FitToNewPage", "On");
    model.Set("OutputPaperSize", "A3");
    EXPECT_EQ(adapter.GetIntValue(dm, size, 262, &value), S_OK);
    EXPECT_EQ(value, 8);
    std::list<INT32> values;
    EXPECT_TRUE(adapter.GetValueList(262, values));
    // front() needs at least one entry, so an empty list has to stop the test here.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 8) << "A3, the first paper; 267 is not offered";
    EXPECT_EQ(std::count(values.begin(), values.end(), 267), 0);
}

TEST(CatalogueB2SampleTest, TypesColoursAndSidesOfTheTrays)
{
    plvtest::CSampleDdm model;
    ASSERT_TRUE(model.Build());
    // Types count from 6175 for slot 1, which makes 6181 slot 7, the bypass tray. Writing 13 to
    // slot 1 finds "Hagaki" in the bypass tray's list, and reading gives 28 because slot 1 does
    // not list it. Tray 5 is absent by default, so its length reads 0.
    plvtest::RunAdapterRows(
        model,
        {
            {"the bypass tray's paper type", kTrays, 6181, {}, R, 3, S_OK, {}},
            {"a bypass-only type", kTrays, 6175, {}, W, 13, S_OK, {{"PaperType_Tray1", "Hagaki"}}},
            {"reads back as unlisted", kTrays, 6175, {}, R, 28, S_OK, {}},
            {"the width of tray 2", kTrays, 6191, {}, R, 297, S_OK, {}},
            {"the length of tray 5 is not there", kTrays, 6209, {}, R, 0, S_OK, {}},
            {"the colour of tray 4", kTrays, 6298, {{"PaperColor_Tray4", "Pink"}}, R, 4, S_OK, {}},
            {"the direction of tray 2", kTrays, 6161, {}, R, 2, S_OK, {}},
        });
    // dynamic_cast gives null both when no adapter is found and when it is of another class, so
    // the single check covers both cases.
    EXPECT_NE(dynamic_cast<Zqpf::CDdmAdpt_OutputPaperSize*>(model.Manager().FindAdapter(262)), nullptr)
        << "a PCL printer keeps its own output paper adapter";
}

} // namespace
} // namespace catalogue_b2_test
