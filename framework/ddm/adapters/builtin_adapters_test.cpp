// The built-in adapters over the sample printer's real settings-interface manager: each row
// sets the options it starts from in the manager's DEVMODE, reads or writes one identifier and
// checks the adapter's answer, the value read and the options afterwards.
#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/adapters/CDdmAdpt_DevmodeFields.h"
#include "framework/ddm/adapters/CDdmAdpt_Forms.h"
#include "framework/ddm/adapters/CDdmAdpt_Job.h"
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"
#include "framework/ddm/adapters/CDdmAdpt_Password.h"
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"
#include "framework/ddm/adapters/CDdmAdpt_Tables.h"
#include "framework/ddm/adapters/CDdmAdpt_Texts.h"
#include "framework/ddm/testhelpers/adapter_rows.h"
#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/scramble.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/forms/CFormInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using plvtest::EAct;

// Drives the adapters of one freshly built sample printer, either through table rows handed to Run
// or by direct calls on its manager and DEVMODE. The googletest framework makes a new fixture for
// each test, so options never pass from one test to another. Within a test the model is shared and
// keeps what earlier steps wrote, so the order of rows and statements is part of what is checked.
// Most calls go through the manager, which picks the adapter by identifier; a few tests build an
// adapter themselves to compare it with another one.
class CBuiltInAdaptersTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
    // model that was not built.
    void SetUp() override { ASSERT_TRUE(m_model.Build()); }
    // Hands every row of a test to the one shared model. A row whose starting options are empty
    // therefore begins from what the row before it left, and moving or removing a row can change
    // the meaning of those after it.
    void Run(const std::vector<plvtest::CAdapterRow>& rows) { plvtest::RunAdapterRows(m_model, rows); }

    plvtest::CSampleDdm m_model;
};

// Several identifiers here look at one option, so a write through one must pick the option that
// leaves the view of the others as it was. With ZTriFoldSingleOutside the side, 450, reads 1;
// writing fold kind 4 to 448 then has to give BiFoldSingleOutside and not the inside variant.
TEST_F(CBuiltInAdaptersTest, TableAdaptersKeepTheOtherIdentifiersView)
{
    // The rows name the adapter by its type_info. Such objects live until the program ends, so
    // keeping their addresses in the rows needs no ownership.
    const auto* fold = &typeid(Zqpf::CDdmAdpt_FoldingType);
    const auto* offset = &typeid(Zqpf::CDdmAdpt_OffsetCatch);
    const auto* separator = &typeid(Zqpf::CDdmAdpt_SeparatorOptions);
    const auto* centre = &typeid(Zqpf::CDdmAdpt_CenterMargin);
    const auto* profile = &typeid(Zqpf::CDdmAdpt_ProfileInputImage);
    const auto* accounting = &typeid(Zqpf::CDdmAdpt_EnableJBA);
    const auto* watermark = &typeid(Zqpf::CDdmAdpt_WatermarkOptions);
    const auto W = EAct::Write;
    const auto R = EAct::Read;
    // Refusal differs by adapter: fold kind 1 answers E_FAIL, while 7 written to offset 331
    // answers S_OK, and both leave the option alone. The accounting rows show that writing and
    // reading can differ too: with UseDevice set, 5203 cannot be read and the output stays
    // untouched, yet writing 1 keeps the option and writing 0 gives None.
    Run({
        {"fold kind 4 while the side is outside",
         fold,
         448,
         {{"FoldingType", "ZTriFoldSingleOutside"}},
         W,
         4,
         S_OK,
         {{"FoldingType", "BiFoldSingleOutside"}}},
        {"fold kind 2 while the side is inside",
         fold,
         448,
         {{"FoldingType", "BiFoldSingleInside"}},
         W,
         2,
         S_OK,
         {{"FoldingType", "ZTriFoldSingleInside"}}},
        {"fold side outside of a letter fold",
         fold,
         450,
         {{"FoldingType", "CTriFoldSingleInside"}},
         W,
         1,
         S_OK,
         {{"FoldingType", "CTriFoldSingleOutside"}}},
        {"fold side while not folding",
         fold,
         450,
         {{"FoldingType", "Off"}},
         W,
         1,
         S_OK,
         {{"FoldingType", "Off"}}},
        {"a fold side other than 0 and 1",
         fold,
         450,
         {{"FoldingType", "BiFoldSingleInside"}},
         W,
         2,
         E_FAIL,
         {{"FoldingType", "BiFoldSingleInside"}}},
        // Fold kind 5 takes the stapling from setting 465, the device's booklet finishing.
        {"fold kind 5 with the booklet finishing on",
         fold,
         448,
         {{"FoldingType", "Off"}, {"BookletFinishing", "On"}},
         W,
         5,
         S_OK,
         {{"FoldingType", "BiFoldAndStapleMultiple"}}},
        {"fold kind 5 with the booklet finishing off",
         fold,
         448,
         {{"FoldingType", "Off"}, {"BookletFinishing", "Off"}},
         W,
         5,
         S_OK,
         {{"FoldingType", "BiFoldMutiple"}}},
        {"fold kind 1 names no fold",
         fold,
         448,
         {{"FoldingType", "BiFoldMutiple"}},
         W,
         1,
         E_FAIL,
         {{"FoldingType", "BiFoldMutiple"}}},
        {"fold kind 0", fold, 448, {}, W, 0, S_OK, {{"FoldingType", "Off"}}},
        {"the stapled multiple bi-fold reads kind 5",
         fold,
         448,
         {{"FoldingType", "BiFoldAndStapleMultiple"}},
         R,
         5,
         S_OK,
         {}},
        {"the side of an outside fold",
         fold,
         450,
         {{"FoldingType", "ZTriFoldSingleOutside"}},
         R,
         1,
         S_OK,
         {}},

        {"offset 474 while 331 is set",
         offset,
         474,
         {{"OffsetStacking", "OffsetPerJob"}},
         W,
         1,
         S_OK,
         {{"OffsetStacking", "OffsetPerJob"}}},
        {"offset 474 while 331 is 0",
         offset,
         474,
         {{"OffsetStacking", "None"}},
         W,
         2,
         S_OK,
         {{"OffsetStacking", "OffsetPerCollate"}}},
        {"offset 331 = 2", offset, 331, {}, W, 2, S_OK, {{"OffsetStacking", "OffsetPerSet"}}},
        {"offset 331 of no option", offset, 331, {}, W, 7, S_OK, {{"OffsetStacking", "OffsetPerSet"}}},
        {"per page reads 331 as 0", offset, 331, {{"OffsetStacking", "OffsetPerPage"}}, R, 0, S_OK, {}},
        {"per page reads 474 as 1", offset, 474, {}, R, 1, S_OK, {}},

        {"separator 441 = 0 after Printed",
         separator,
         441,
         {{"SeparatorOptions", "Printed"}},
         W,
         0,
         S_OK,
         {{"SeparatorOptions", "None"}}},
        {"separator 1313 = 1 while Blank",
         separator,
         1313,
         {{"SeparatorOptions", "Blank"}},
         W,
         1,
         S_OK,
         {{"SeparatorOptions", "Blank"}}},
        {"separator 441 = 1",
         separator,
         441,
         {{"SeparatorOptions", "None"}},
         W,
         1,
         S_OK,
         {{"SeparatorOptions", "Printed"}}},
        {"separator 1313 = 2", separator, 1313, {}, W, 2, E_FAIL, {{"SeparatorOptions", "Printed"}}},

        {"centre margin 1291 = 1 while Auto",
         centre,
         1291,
         {{"CenterMargin", "Auto"}},
         W,
         1,
         S_OK,
         {{"CenterMargin", "Auto"}}},
        {"centre margin 1291 = 0 while Auto", centre, 1291, {}, W, 0, S_OK, {{"CenterMargin", "Off"}}},
        {"centre margin 1292 = 1 while On",
         centre,
         1292,
         {{"CenterMargin", "On"}},
         W,
         1,
         S_OK,
         {{"CenterMargin", "Auto"}}},

        {"profile 1304 = 1 while Monitor",
         profile,
         1304,
         {{"ProfileInputImage", "Monitor"}},
         W,
         1,
         S_OK,
         {{"ProfileInputImage", "Monitor"}}},
        {"profile 1305 = 0 while Monitor",
         profile,
         1305,
         {},
         W,
         0,
         S_OK,
         {{"ProfileInputImage", "FileName"}}},
        {"profile 1304 = 0 from a file", profile, 1304, {}, W, 0, S_OK, {{"ProfileInputImage", "None"}}},
        {"profile 1304 = 1 from none", profile, 1304, {}, W, 1, S_OK, {{"ProfileInputImage", "FileName"}}},

        {"accounting 5186 = 0 while Standard",
         accounting,
         5186,
         {{"AccountingSystem", "Standard"}},
         W,
         0,
         S_OK,
         {{"AccountingSystem", "Standard"}}},
        {"accounting 5203 = 2", accounting, 5203, {}, W, 2, E_FAIL, {{"AccountingSystem", "Standard"}}},
        {"accounting 5186 = 1", accounting, 5186, {}, W, 1, S_OK, {{"AccountingSystem", "UseTool"}}},
        {"accounting 5186 = 0 while UseTool",
         accounting,
         5186,
         {},
         W,
         0,
         S_OK,
         {{"AccountingSystem", "Standard"}}},
        {"accounting 5203 = 1 while on",
         accounting,
         5203,
         {{"AccountingSystem", "UseDevice"}},
         W,
         1,
         S_OK,
         {{"AccountingSystem", "UseDevice"}}},
        {"accounting on the device is no option of the table", accounting, 5203, {}, R, plvtest::kUntouched, E_FAIL, {}},
        {"accounting 5203 = 0", accounting, 5203, {}, W, 0, S_OK, {{"AccountingSystem", "None"}}},

        {"watermark behind the page",
         watermark,
         1338,
         {{"WatermarkOptions", "Foreground"}},
         W,
         1,
         S_OK,
         {{"WatermarkOptions", "Background"}}},
        {"watermark 1287 = 0 while it reads 0",
         watermark,
         1287,
         {},
         W,
         0,
         S_OK,
         {{"WatermarkOptions", "Background"}}},
        {"watermark transparent", watermark, 1287, {}, W, 1, S_OK, {{"WatermarkOptions", "Transparency"}}},
    });

    // Comparing std::list values also compares their order, so the lists must come in the sequence
    // given here, which is not sorted. Kind 1 is absent from the list of 448, in line with the row
    // above where writing it is refused.
    std::list<INT32> values;
    EXPECT_TRUE(m_model.Manager().GetDdmValueList(448, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 4, 5, 3, 2}));
    // The same list is used again without being emptied. Expecting exactly three values afterwards
    // shows that the call replaces the former contents and does not append to them.
    EXPECT_TRUE(m_model.Manager().GetDdmValueList(331, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 2, 1}));
}

// These adapters compute their answer from one or more options instead of following a plain pair
// of number and option name. Several answers are not symmetric: 5 written to 264 with four pages
// per sheet gives Converse_Horz, and that state reads back as 2.
TEST_F(CBuiltInAdaptersTest, JobAndFinishingAdapters)
{
    const auto* nup = &typeid(Zqpf::CDdmAdpt_NupType);
    const auto* type = &typeid(Zqpf::CDdmAdpt_PrintType);
    const auto* punch = &typeid(Zqpf::CDdmAdpt_PunchHoleSetting);
    // Mixed stapling depends on two options: it reads 0 while EnableMixSizePrint is False even
    // though StapleInMenu holds Staple2, and 2 once mixed sizes are on. A number without a staple
    // choice, such as 9, switches stapling off instead of being refused.
    const auto* staple = &typeid(Zqpf::CDdmAdpt_MixStaple);
    // Mixed punching accepts a write with S_OK but changes nothing, so callers cannot tell from
    // the answer that the identifier is read only.
    const auto* mixPunch = &typeid(Zqpf::CDdmAdpt_MixPunch);
    const auto* tabs = &typeid(Zqpf::CDdmAdpt_UseTabCoatPaper);
    const auto* delayed = &typeid(Zqpf::CDdmAdpt_DelayedPrintTime);
    const auto W = EAct::Write;
    const auto R = EAct::Read;
    // The delayed time packs the hour in the high byte and the minute in the low byte. 2590 is
    // 0x0A1E, hour 10 and minute 30; writing hour 23 gives 23 * 256 + 30 = 5918, and then minute 5
    // gives 23 * 256 + 5 = 5893. Each write must keep the other byte, which the last row confirms
    // by reading the hour again.
    Run({
        {"N-up 264 = 0 leaves the pages per sheet",
         nup,
         264,
         {{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}},
         W,
         0,
         S_OK,
         {{"MultipleUp", "4Up"}, {"ImageOrder", "Regular_Horz"}}},
        {"N-up 264 = 5", nup, 264, {}, W, 5, S_OK, {{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Horz"}}},
        {"N-up in converse order reads 2", nup, 264, {}, R, 2, S_OK, {}},
        {"two pages vertically read 4",
         nup,
         264,
         {{"MultipleUp", "2Up"}, {"ImageOrder", "Regular_Vert"}},
         R,
         4,
         S_OK,
         {}},
        {"N-up 264 = 7", nup, 264, {}, W, 7, E_FAIL, {{"ImageOrder", "Regular_Vert"}}},
        {"one page per sheet reads 0", nup, 264, {{"MultipleUp", "None"}}, R, 0, S_OK, {}},

        {"secure print reads 1", type, 334, {{"JobType", "SecurePrint"}}, R, 1, S_OK, {}},
        {"print type 2", type, 334, {}, W, 2, S_OK, {{"JobType", "SamplePrint"}}},
        {"a form job 0 changes nothing", type, 336, {}, W, 0, S_OK, {{"JobType", "SamplePrint"}}},
        {"print type 6", type, 334, {}, W, 6, E_FAIL, {{"JobType", "SamplePrint"}}},
        {"print type 3 keeps the job in a mailbox", type, 334, {}, W, 3, S_OK, {{"JobType", "SaveToMailBox"}}},

        {"no punching reads 0", punch, 445, {{"PunchHoleInMenu", "None"}}, R, 0, S_OK, {}},
        {"four holes", punch, 445, {}, W, 1, S_OK, {{"PunchHoleInMenu", "4Hole"}}},
        {"punch 4", punch, 445, {}, W, 4, E_FAIL, {{"PunchHoleInMenu", "4Hole"}}},
        {"tabs read 0 without the coil punch", tabs, 1360, {}, R, 0, S_OK, {}},

        {"mixed stapling while mixed sizes are off",
         staple,
         342,
         {{"EnableMixSizePrint", "False"}, {"StapleInMenu", "Staple2"}},
         R,
         0,
         S_OK,
         {}},
        {"mixed stapling with two staples", staple, 342, {{"EnableMixSizePrint", "True"}}, R, 2, S_OK, {}},
        {"mixed stapling 1", staple, 342, {}, W, 1, S_OK, {{"StapleInMenu", "Staple1"}}},
        {"mixed stapling 9 is off", staple, 342, {}, W, 9, S_OK, {{"StapleInMenu", "Off"}}},
        {"mixed punching", mixPunch, 343, {{"PunchHoleInMenu", "2Hole"}}, R, 1, S_OK, {}},
        {"mixed punching is read only", mixPunch, 343, {}, W, 0, S_OK, {{"PunchHoleInMenu", "2Hole"}}},

        {"delayed print time 451 = 23 on 0x0A1E",
         delayed,
         451,
         {{"DelayedPrintTime", "2590"}},
         W,
         23,
         S_OK,
         {{"DelayedPrintTime", "5918"}}},
        {"the minute", delayed, 452, {}, R, 0x1E, S_OK, {}},
        {"the minute 5", delayed, 452, {}, W, 5, S_OK, {{"DelayedPrintTime", "5893"}}},
        {"the hour", delayed, 451, {}, R, 23, S_OK, {}},
    });

    // The values for 334 cover the kinds that can be written, 0 to 5; the row above shows that 6
    // is refused with E_FAIL.
    std::list<INT32> values;
    EXPECT_TRUE(m_model.Manager().GetDdmValueList(334, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 1, 2, 3, 4, 5})) << "the sample's job types include fax";
    EXPECT_TRUE(m_model.Manager().GetDdmValueList(445, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 2, 1}));
}

// The value 267 stands for output on the paper's own size, and how it is stored depends on the
// printer language. PCL switches FitToNewPage off and leaves OutputPaperSize alone, while KVL sets
// OutputPaperSize to SameAsPaperSize and leaves the fitting alone, so PDLKind has to be set before
// the write is judged.
TEST_F(CBuiltInAdaptersTest, OutputPaperSizes)
{
    const auto* output = &typeid(Zqpf::CDdmAdpt_OutputPaperSize);
    const auto W = EAct::Write;
    const auto R = EAct::Read;
    // Choosing a real size must also switch the fitting on, or the next read on PCL would still
    // give 267: the A3 row starts with FitToNewPage Off from the row before and ends with On. A
    // number that belongs to no paper, 4444, answers S_OK and leaves A4 in place.
    Run({
        {"267 on PCL switches the fitting off",
         output,
         262,
         {{"PDLKind", "PCL"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "A5"}},
         W,
         267,
         S_OK,
         {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A5"}}},
        {"fitting off reads 267", output, 262, {}, R, 267, S_OK, {}},
        {"267 on KVL takes the paper's size",
         output,
         262,
         {{"PDLKind", "KVL"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "A5"}},
         W,
         267,
         S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "SameAsPaperSize"}}},
        {"the same size reads 267 on KVL", output, 262, {{"FitToNewPage", "Off"}}, R, 267, S_OK, {}},
        {"A3 by its number",
         output,
         262,
         {{"PDLKind", "PCL"}},
         W,
         8,
         S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}}},
        {"A3 reads its number", output, 262, {}, R, 8, S_OK, {}},
        {"311 without a paper of that number",
         output,
         262,
         {},
         W,
         311,
         S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "LONG_A"}}},
        {"a number no paper has",
         output,
         262,
         {{"OutputPaperSize", "A4"}},
         W,
         4444,
         S_OK,
         {{"OutputPaperSize", "A4"}}},
    });
    std::list<INT32> values;
    EXPECT_TRUE(m_model.Manager().GetDdmValueList(262, values));
    // Reading front() of an empty list is undefined, so the test stops here if no values came
    // back.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 267);
}

TEST_F(CBuiltInAdaptersTest, TheMarkingLibrarysOutputPaperNamesFormsBy262)
{
    // A shared form, offered with the printer's papers.
    Zqpf::CFormInfo form;
    // The right and bottom edges of the area equal the width and length, so the area reaches the
    // far edges of the form.
    form.formType = 1;
    form.formName = u"Card 120";
    form.width = 120000;
    form.length = 180000;
    form.area.right = 120000;
    form.area.bottom = 180000;
    // The form has to be added before the option names are asked for, because the rest of the test
    // takes the new form's option name from that list.
    ASSERT_TRUE(Zqpf::CForm::GetInstance(&m_model.Manager())->AddForm(form)) << GetLastError();
    std::vector<std::string> shared;
    ASSERT_EQ(m_model.Manager().GetOptionNames("PaperSize", shared, 20), S_OK);
    ASSERT_FALSE(shared.empty());

    // Both adapters are built directly, with the type and size that the shape table gives their
    // classes, since a lookup by identifier returns a single adapter. Reading the same DEVMODE
    // through both shows that a difference in the answer comes from the adapter and not from the
    // options.
    Zqpf::CDdmAdpt_OutputPaperSizeForNQD marking(&m_model.Manager(), Zqpf::kDdmTypeChoice, 0);
    Zqpf::CDdmAdpt_OutputPaperSize plain(&m_model.Manager(), Zqpf::kDdmTypeChoice, 0);
    // Fitting must be on first: on a PCL printer an output size with fitting off reads as 267,
    // whatever OutputPaperSize holds.
    m_model.Set("FitToNewPage", "On");
    m_model.Set("OutputPaperSize", shared.front());
    INT value = 0;
    EXPECT_EQ(plain.GetIntValue(m_model.Devmode(), m_model.Size(), 262, &value), S_OK);
    EXPECT_EQ(value, 20000) << "the first shared form";
    EXPECT_EQ(marking.GetIntValue(m_model.Devmode(), m_model.Size(), 262, &value), S_OK);
    // The plain adapter numbers the shared form 20000, but this one answers with the identifier
    // itself, 262, for the same option.
    EXPECT_EQ(value, 262);
    m_model.Set("OutputPaperSize", "A3");
    EXPECT_EQ(marking.GetIntValue(m_model.Devmode(), m_model.Size(), 262, &value), S_OK);
    EXPECT_EQ(value, 8) << "a printer's paper keeps its number";
    // This adapter refuses the write, although 9 is the standard Windows number of A4. The option
    // is checked afterwards because a refusal must also leave A3 in place.
    EXPECT_EQ(marking.SetIntValue(m_model.Devmode(), m_model.Size(), 262, 9), E_FAIL);
    EXPECT_EQ(m_model.Option("OutputPaperSize"), "A3");

    Zqpf::CDdmAdpt_PaperSizeForNQD paper(&m_model.Manager(), Zqpf::kDdmTypeChoice, 0);
    // The current paper is set in the model's feature data directly, not through Set as the output
    // size was. A5 has the standard Windows number 11, which is what the read must give.
    m_model.Core().features["PaperSize"].current = "A5";
    EXPECT_EQ(paper.GetIntValue(m_model.Devmode(), m_model.Size(), 8, &value), S_OK);
    EXPECT_EQ(value, 11);
    EXPECT_EQ(paper.SetIntValue(m_model.Devmode(), m_model.Size(), 8, 9), E_FAIL);
}

// Here the identifiers map onto members of the public DEVMODEW, so most checks compare with the
// structure itself. The members are 16 or 32 bits wide while values travel as INT, which makes the
// sign and the cut of the upper half part of the behaviour.
TEST_F(CBuiltInAdaptersTest, PublicDevmodeFields)
{
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    DEVMODEW* dm = m_model.Devmode();
    const DWORD size = m_model.Size();
    INT value = 0;

    // Print quality 14: both resolutions in one value; a write takes the high half.
    dm->dmPrintQuality = 600;
    dm->dmYResolution = 600;
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 14, &value), S_OK);
    EXPECT_EQ(value, 600 * 65536 + 600);
    // 1200 * 65536 + 7 holds 1200 in the high half and 7 in the low half. The 7 is dropped, so the
    // vertical resolution keeps its 600 and the two members now differ.
    EXPECT_EQ(manager.SetDdmIntValue(dm, size, 14, 1200 * 65536 + 7), S_OK);
    EXPECT_EQ(dm->dmPrintQuality, 1200);
    EXPECT_EQ(dm->dmYResolution, 600);
    // 20 and 21 one at a time, signed; 10 and 9 unsigned.
    EXPECT_EQ(manager.SetDdmIntValue(dm, size, 21, 0x10000 - 4), S_OK);
    // 0x10000 - 4 is 65532; stored in a 16-bit member it has the bits 0xFFFC, which read as a
    // signed number are -4.
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 21, &value), S_OK);
    EXPECT_EQ(value, -4);
    // The bits of -1 in the 16-bit width are 0xFFFF. This identifier widens them without the sign,
    // so the answer is 65535 and not -1.
    dm->dmPaperWidth = -1;
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 10, &value), S_OK);
    EXPECT_EQ(value, 0xFFFF);
    // Only the low 16 bits fit the length: 0x12345 becomes 0x2345, and the write still answers
    // S_OK.
    EXPECT_EQ(manager.SetDdmIntValue(dm, size, 9, 0x12345), S_OK);
    EXPECT_EQ(dm->dmPaperLength, 0x2345);
    // The field adapters take the manager's public DEVMODE when none is given.
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 6, 0x1234), S_OK);
    // The write was given no DEVMODE, yet it shows in dm, so the model's DEVMODE is the manager's
    // own public one. The next read passes 100 bytes: that would reach past dmFields, which ends
    // at byte 76, but the public part takes 220 bytes, so the whole structure is refused.
    EXPECT_EQ(dm->dmFields, 0x1234u);
    // A DEVMODE too small for its public part is not read.
    EXPECT_EQ(manager.GetDdmIntValue(dm, 100, 6, &value), E_FAIL);

    // Versions: the driver's version, and the structure versions that follow it.
    for (WORD id : {258, 257, 8204, 1793}) {
        SCOPED_TRACE(id);
        // Clearing the value first keeps an answer from the previous identifier from passing for
        // this one. The write at the end of each round answers S_OK and must not show in the next
        // round, where 25152 is expected again.
        value = 0;
        EXPECT_EQ(manager.GetDdmIntValue(dm, size, id, &value), S_OK);
        EXPECT_EQ(value, 25152);
        EXPECT_EQ(manager.SetDdmIntValue(dm, size, id, 1), S_OK) << "read only";
    }
    // These identifiers give different numbers from the four above, so the versions are not one
    // shared value.
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 3, &value), S_OK);
    EXPECT_EQ(value, 0x0690);
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 2, &value), S_OK);
    EXPECT_EQ(value, 0x0401);
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 5137, &value), S_OK);
    EXPECT_EQ(value, 0x0C40);
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 5126, &value), S_OK);
    EXPECT_EQ(value, 516);
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 5153, &value), S_OK);
    EXPECT_EQ(value, 0) << "a PCL printer";
}

TEST_F(CBuiltInAdaptersTest, NamesAndTextsFitTheirFields)
{
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    DEVMODEW* dm = m_model.Devmode();
    const DWORD size = m_model.Size();
    char buffer[64] = {};
    // The length goes in by address and tells the read how many characters the buffer can take. 32
    // matches the 64 bytes declared for the form, model and device names, at two bytes a
    // character.
    DWORD length = 32;

    // The form name takes the form of a paper the printer offers, in the printer's spelling,
    // and nothing else: a name of no paper here, and 32 characters (within the capacity, but
    // the field keeps its terminator), are refused and change nothing.
    ASSERT_NE(dynamic_cast<Zqpf::CDdmAdpt_FormName*>(manager.FindAdapter(19)), nullptr);
    // One write to the form name and the state it must leave. A refused row repeats the text of
    // the last accepted one, so the rows depend on their order.
    struct FormRow
    {
        std::string name;
        HRESULT answer;
        std::u16string field; // afterwards
    };
    // The lower-case "letter" is stored as "Letter", so the name is matched without regard to case
    // and the printer's own spelling is kept. The run of 31 letters would fit the field together
    // with its terminator and is refused only because no paper has that name.
    const FormRow forms[] = {
        {"B4 (JIS)", S_OK, u"B4 (JIS)"},
        {"letter", S_OK, u"Letter"},
        {"Letter Small", E_FAIL, u"Letter"},
        {std::string(31, 'L'), E_FAIL, u"Letter"},
        {std::string(32, 'X'), E_FAIL, u"Letter"},
        {"A5", S_OK, u"A5"},
    };
    for (const FormRow& row : forms) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(manager.SetDdmData(dm, size, 19, row.name.c_str(), DWORD(row.name.size())), row.answer);
        // Going from a long name to a short one is the case that matters: without a terminator
        // after "A5", the field would still show the tail of "Letter".
        EXPECT_EQ(std::u16string(dm->dmFormName), row.field) << "the rest of the field cleared";
        length = 32;
        // Filling the buffer with letters leaves no terminator in it, so the text compares equal
        // only if the read writes its own.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(manager.GetDdmData(dm, size, 19, buffer, &length), S_OK);
        EXPECT_EQ(std::string(buffer), std::string(row.field.begin(), row.field.end()));
    }
    EXPECT_EQ(manager.SetDdmData(dm, size, 19, "Letter", 6), S_OK);

    length = 32;
    EXPECT_EQ(manager.GetDdmData(dm, size, 1, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "PLV Aurora C4530 MFP");
    // The answer is S_OK although nothing is stored, so the field has to be checked to see that
    // the name is unchanged.
    EXPECT_EQ(manager.SetDdmData(dm, size, 1, "Other", 5), S_OK) << "read only";
    EXPECT_EQ(std::u16string(dm->dmDeviceName), u"PLV Aurora C4530 MFP");
    length = 32;
    EXPECT_EQ(manager.GetDdmData(dm, size, 259, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "PLV Aurora C4530 MFP") << "the printer's driver";

    // The stamp name is an alias of 297, the current watermark's name: none here, until one is set.
    LPCWSTR text = u"kept";
    length = 32;
    // Both outputs start as "kept", so a call that answers S_OK without filling its output would
    // fail the comparisons.
    std::strcpy(buffer, "kept");
    EXPECT_EQ(manager.GetDdmDataNode(dm, size, 298, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"");
    // Written through 298 and read through 297, the text must come back the same, which shows that
    // both identifiers reach one stored name.
    EXPECT_EQ(manager.SetDdmData(dm, size, 298, "Draft", 5), S_OK);
    EXPECT_EQ(manager.GetDdmDataNode(dm, size, 297, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"Draft");
    EXPECT_EQ(manager.GetDdmData(dm, size, 298, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "Draft");

    // The network address: IPv4 and host names on 8209, IPv6 on 8213.
    struct Row
    {
        const char* address;
        const char* on8209;
        const char* on8213;
    };
    // Each address is written through 8213, whatever its kind, and is stored as given. The kind
    // only decides where it can be read: the matching identifier returns it and the other returns
    // an empty text, still with S_OK.
    const Row rows[] = {{"192.0.2.7", "192.0.2.7", ""},
                        {"printer.example", "printer.example", ""},
                        {"2001:db8::7", "", "2001:db8::7"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(manager.SetDdmData(dm, size, 8213, row.address, DWORD(std::strlen(row.address))), S_OK);
        EXPECT_EQ(m_model.Option("NetworkAddress"), row.address);
        // 42 characters is the whole capacity of the address, from its declared 84 bytes at two
        // bytes a character.
        length = 42;
        EXPECT_EQ(manager.GetDdmData(dm, size, 8209, buffer, &length), S_OK);
        EXPECT_STREQ(buffer, row.on8209);
        EXPECT_EQ(manager.GetDdmData(dm, size, 8213, buffer, &length), S_OK);
        EXPECT_STREQ(buffer, row.on8213);
    }
    // An empty text answers S_OK but does not clear the address, so the one from the last row is
    // still there.
    EXPECT_EQ(manager.SetDdmData(dm, size, 8209, "", 0), S_OK);
    EXPECT_EQ(m_model.Option("NetworkAddress"), "2001:db8::7") << "the empty text changes nothing";
}

// A text of the full capacity of its setting is taken whole and read back whole, into a buffer
// of exactly that capacity (for a built-in setting no room for a terminator), by every text
// setting that gives back what it takes: the description's texts (but its secrets), the stamp
// name, the mailbox number and the network address. The passwords are never read back, the
// device's and the model's names and the custom paper names are read only, and the form name
// takes only the form of a paper the printer offers (above).
TEST_F(CBuiltInAdaptersTest, EveryTextTakesItsFullCapacityAndReadsItBackWhole)
{
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    DEVMODEW* dm = m_model.Devmode();
    const DWORD size = m_model.Size();
    // Adapters of these classes are passed over because writing a text and reading it back cannot
    // give the same result with them.
    const std::vector<const std::type_info*> notGivenBack = {
        &typeid(Zqpf::CDdmAdpt_Password), &typeid(Zqpf::CDdmAdpt_PasswordWithEncrypting),
        &typeid(Zqpf::CDdmAdpt_ModelName), &typeid(Zqpf::CDdmAdpt_DeviceName), &typeid(Zqpf::CDdmAdpt_FormName),
        &typeid(Zqpf::CDdmAdpt_CustomPaperName)};
    // The values a setting of its own kind takes; any other gets letters to its capacity.
    const std::vector<std::pair<WORD, std::string>> values = {
        {435, "12345"},
        {8209, std::string(38, 'h') + ".org"},
        {8213, "2001:0db8:0000:0000:0000:0000:0000:0001%12"},
    };
    std::list<WORD> ids;
    manager.GetSupportedIds(ids);
    // Holds the identifiers already tested. It keeps a repeated identifier from being tested
    // twice, and at the end it proves that the loop did not skip the kinds it is meant to cover.
    std::vector<WORD> checked;
    for (WORD id : ids) {
        Zqpf::CDdmAdapter* adapter = manager.FindAdapter(id);
        INT kind = -1;
        const DWORD capacity = manager.GetDdmDataType(id, &kind);
        // The null check has to come before the typeid(*adapter) below, which throws
        // std::bad_typeid when given a null pointer. A capacity of 0 is passed over too, since
        // capacity - 1 would wrap round in an unsigned DWORD.
        if (!adapter || kind != Zqpf::kDdmKindString || capacity == 0 ||
            std::find(checked.begin(), checked.end(), id) != checked.end())
            continue;
        if (std::find(notGivenBack.begin(), notGivenBack.end(), &typeid(*adapter)) != notGivenBack.end()) continue;
        // Some of the description's own texts are secrets, recognised by the "Encrypt" attribute
        // of their feature and not by their adapter class. They are skipped before being counted
        // as checked.
        std::string feature;
        std::list<std::string> security;
        if (adapter->GetValueInfo(id, feature, nullptr, nullptr) && !feature.empty() &&
            manager.GetFeatureAttributeString(feature, "*Security:", security) == S_OK && !security.empty() &&
            security.front() == "Encrypt")
            continue; // a secret reads as the empty text
        checked.push_back(id);
        SCOPED_TRACE(std::to_string(id) + " " + typeid(*adapter).name());
        // A description's text of n places keeps n - 1 characters and its terminator: a text of
        // all n places is refused whole, and the longest it takes is one shorter.
        const bool declared = typeid(*adapter) == typeid(Zqpf::CDdmAdapter_SimpleMap);
        if (declared) {
            // The refused text is tried before the accepted one, so that the later comparison sees
            // only the valid write.
            const std::string tooLong(capacity, 'z');
            EXPECT_EQ(manager.SetDdmData(dm, size, id, tooLong.c_str(), capacity), E_FAIL);
        }
        // With a capacity of 32, a description's text may have 31 characters and a built-in
        // setting's text all 32.
        const DWORD longest = declared ? capacity - 1 : capacity;
        // The letter depends on the identifier, so neighbours get different texts: 297 gives 'l'
        // and 298 gives 'm'. As those two share one stored name, an equal letter would hide a
        // write that had no effect.
        std::string value(longest, char('a' + id % 26));
        for (const auto& [own, text] : values)
            if (own == id) value = text;
        // Guards the fixed values above against a change of capacity: "12345" has 5 characters,
        // and both addresses have 42, the host name as 38 + 4 and the IPv6 form as 39 + 3.
        ASSERT_EQ(value.size(), longest) << "a value of the full capacity";
        EXPECT_EQ(manager.SetDdmData(dm, size, id, value.c_str(), longest), S_OK);
        // One place more than the capacity is allocated and filled with a marker, so a read that
        // writes one character too far is noticed inside memory the test owns.
        std::vector<char> buffer(capacity + 1, '#');
        DWORD length = capacity;
        EXPECT_EQ(manager.GetDdmData(dm, size, id, buffer.data(), &length), S_OK);
        // The string is built with an explicit length because a built-in setting's text of full
        // capacity has no terminator to stop at.
        EXPECT_EQ(std::string(buffer.data(), longest), value);
        if (declared) EXPECT_EQ(buffer[longest], '\0') << "and its terminator";
        EXPECT_EQ(buffer[capacity], '#') << "nothing past the capacity";
    }
    // Every kind of adapter that gives its text back was among them.
    for (WORD id : {WORD(297), WORD(298), WORD(435), WORD(5121), WORD(8209), WORD(8213)})
        EXPECT_NE(std::find(checked.begin(), checked.end(), id), checked.end()) << id;
}

// A password arrives scrambled, is unscrambled on the way into its option, and reads back as an
// empty text. The limits callers see are therefore those of the scrambled form, which is longer
// than the password itself.
TEST_F(CBuiltInAdaptersTest, PasswordsAreWrittenScrambledAndNeverRead)
{
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    DEVMODEW* dm = m_model.Devmode();
    const DWORD size = m_model.Size();
    struct Row
    {
        WORD id;
        const char* feature;
        // The size grows in steps, not one by one: limits of 7 and 8 characters both need 13
        // places, and a limit of 31 needs 45.
        DWORD characters; // the scrambled form of "*MaxLength:" characters and a terminator
    };
    const Row rows[] = {
        {1858, "MailboxPassword", 13},           // 8
        {5159, "SecurePrintPasscode", 13},       // 7
        {5161, "JobOwnerNamePassword_User", 45}, // 31
        {5185, "BillingIDPassword_Popup", 45},   // 31
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feature);
        // This is a fatal check because the loop uses the adapter pointer again further down
        // without testing it for null.
        ASSERT_NE(dynamic_cast<Zqpf::CDdmAdpt_Password*>(manager.FindAdapter(row.id)), nullptr);
        INT kind = -1;
        EXPECT_EQ(manager.GetDdmDataType(row.id, &kind), row.characters);
        EXPECT_EQ(kind, Zqpf::kDdmKindString);
        std::string feature = "x";
        INT dataType = 0;
        DWORD bytes = 0;
        EXPECT_TRUE(manager.FindAdapter(row.id)->GetValueInfo(row.id, feature, &dataType, &bytes));
        // The manager reports the capacity in characters and the adapter in bytes, so 13
        // characters here are 26 bytes and 45 are 90.
        EXPECT_EQ(bytes, 2 * row.characters);
        EXPECT_EQ(dataType, Zqpf::kDdmTypeString);

        const std::string scrambled = Zqpf::EncryptString("s3cret");
        EXPECT_EQ(manager.SetDdmData(dm, size, row.id, scrambled.c_str(), DWORD(scrambled.size())), S_OK);
        EXPECT_EQ(m_model.Option(row.feature), "s3cret") << "stored unscrambled";
        // The leftover text shows that the read really empties the buffer and does not merely
        // answer S_OK.
        char buffer[64] = "stale";
        DWORD length = row.characters;
        EXPECT_EQ(manager.GetDdmData(dm, size, row.id, buffer, &length), S_OK);
        EXPECT_STREQ(buffer, "") << "neither plain nor scrambled";
        LPCWSTR text = nullptr;
        EXPECT_EQ(manager.GetDdmDataNode(dm, size, row.id, &text), S_OK);
        EXPECT_EQ(std::u16string(text), u"");
    }
    EXPECT_EQ(manager.GetDdmDataType(5160, nullptr), 45u);
    // The plain text has 46 characters, far above the limit of 8. It must be refused whole, not
    // shortened, so the option still holds the password that the first row of the loop stored.
    const std::string scrambled = Zqpf::EncryptString("toolong-password-of-too-many-characters-for-it");
    EXPECT_EQ(manager.SetDdmData(dm, size, 1858, scrambled.c_str(), DWORD(scrambled.size())), E_FAIL)
        << "longer than the scrambled form of 8 characters";
    EXPECT_EQ(m_model.Option("MailboxPassword"), "s3cret");
}

TEST_F(CBuiltInAdaptersTest, FontSizesAndTheStampColour)
{
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    DEVMODEW* dm = m_model.Devmode();
    const DWORD size = m_model.Size();
    INT value = 0;
    // Identifier 385 counts tenths of a point: 10.56 is 105.6 tenths and is cut to 105, not
    // rounded to 106. In the other direction 125 is written as "12.5".
    m_model.Set("FontSetupNotAppFontSize", "10.56");
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 385, &value), S_OK);
    EXPECT_EQ(value, 105) << "tenths of a point, cut";
    EXPECT_EQ(manager.SetDdmIntValue(dm, size, 385, 125), S_OK);
    EXPECT_EQ(m_model.Option("FontSetupNotAppFontSize"), "12.5");
    // Identifier 359 counts whole points, unlike 385, so 14 is stored as "14" and reads back as
    // the same number.
    EXPECT_EQ(manager.SetDdmIntValue(dm, size, 359, 14), S_OK);
    EXPECT_EQ(m_model.Option("HFFontSize"), "14");
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 359, &value), S_OK);
    EXPECT_EQ(value, 14);
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 301, &value), E_FAIL) << "1855 is not served here";
    EXPECT_EQ(manager.GetDdmIntValue(dm, size, 273, &value), E_FAIL) << "1314 is not served here";
    // A read of 273 fails here while a write still answers S_OK, so the answer to a write says
    // nothing about whether the setting can be read.
    EXPECT_EQ(manager.SetDdmIntValue(dm, size, 273, 7), S_OK) << "read only";
}

TEST_F(CBuiltInAdaptersTest, PerfectBindingSizesNeedTheirFeatures)
{
    // The sample printer has no perfect binding: each size fails as its feature does, and
    // offers no values.
    Zqpf::CDeviceModelMgrDdm& manager = m_model.Manager();
    // Makes sure the adapter is registered first; otherwise the failures below could come from an
    // identifier that nobody serves.
    ASSERT_NE(dynamic_cast<Zqpf::CDdmAdpt_PaperSize_PerfectBinding*>(manager.FindAdapter(29280)), nullptr);
    for (WORD id : {29280, 29277, 29299}) {
        SCOPED_TRACE(id);
        INT value = 0;
        EXPECT_EQ(manager.GetDdmIntValue(m_model.Devmode(), m_model.Size(), id, &value), E_FAIL);
        EXPECT_EQ(manager.SetDdmIntValue(m_model.Devmode(), m_model.Size(), id, 9), E_FAIL)
            << "the options cannot be listed";
        // The list starts with one value so that an empty result proves the call cleared it. The
        // call answers true even though there is nothing to offer, so callers have to look at the
        // list and not at the answer.
        std::list<INT32> values{1};
        EXPECT_TRUE(manager.GetDdmValueList(id, values));
        EXPECT_TRUE(values.empty());
    }
}

} // namespace
