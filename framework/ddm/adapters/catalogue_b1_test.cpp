// The finishing, mailbox and device-option adapters, as tables over the sample printer's
// manager and over the tests' own description (testdata/catalogue_b.dxd) for what the sample
// printer does not have: four staples, a binding-margin code and the model groups.
#include "framework/ddm/adapters/CDdmAdpt_DeviceOptions.h"
#include "framework/ddm/adapters/CDdmAdpt_Finishing.h"
#include "framework/ddm/testhelpers/adapter_rows.h"
#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace catalogue_b1_test {
namespace {

using plvtest::EAct;
using plvtest::kUntouched;
// In the tables each row names an adapter, an identifier, the options to set first, the action,
// the value, the expected result and the options expected afterwards. R reads and compares the
// value; W writes it. Rows run in order on one model, so each starts from what the rows before it
// left behind.
constexpr auto R = EAct::Read;
constexpr auto W = EAct::Write;

// The type_info objects live as long as the program does, so a row can hold a plain pointer to
// one. Each row uses it to state which adapter class it expects for its identifier, not just the
// value.
const auto* const kStaple = &typeid(Zqpf::CDdmAdpt_StapleEdge);
const auto* const kPunch = &typeid(Zqpf::CDdmAdpt_PunchEdge);
const auto* const kMargin = &typeid(Zqpf::CDdmAdpt_MarginEdge);
const auto* const kCode = &typeid(Zqpf::CDdmAdpt_BindingCode);
const auto* const kTray = &typeid(Zqpf::CDdmAdpt_TrayModuleSelect);
const auto* const kTrayKisyu = &typeid(Zqpf::CDdmAdpt_TrayModuleSelect_Kisyu);
const auto* const kMemory = &typeid(Zqpf::CDdmAdpt_MemorySelect);

// Only the printer language and the model identifier vary between these tests; the other fields of
// CCatalogueB keep their defaults. An empty modelId stands for a description without a model
// group.
std::string CatalogueText(const std::string& pdlKind, const std::string& modelId)
{
    plvtest::CCatalogueB with;
    with.pdlKind = pdlKind;
    with.modelId = modelId;
    return plvtest::CatalogueBText(with);
}

TEST(CatalogueB1Test, StaplePunchAndMarginOnTheSamplePrinter)
{
    plvtest::CSampleDdm model;
    ASSERT_TRUE(model.Build());
    // A staple code depends on "StapleInMenu" and on a position option: "1Staple" for one staple,
    // "2Staple" for two and for four. Writing 771 sets Staple2 with P_L_L_T. EnableMixSizePrint
    // takes precedence on reading: 1799 leaves it True, so the 2313 written next stores Staple4
    // with P_T_L_R yet reads 1799, until a row sets it to False and 2313 appears. Punching shares
    // "2Staple": 1028 moves the position to P_R_L_B and leaves the 2Hole already in the menu.
    // Refused codes such as 772 and 259 must leave the options alone.
    plvtest::RunAdapterRows(
        model,
        {
            {"one staple top right", kStaple, 326, {}, W, 259, S_OK,
             {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}}},
            {"reads back", kStaple, 326, {}, R, 259, S_OK, {}},
            {"an unnamed one-staple position reads 516", kStaple, 326, {{"1Staple", "P_BR_L_BL"}}, R, 516, S_OK,
             {}},
            {"two staples on the left", kStaple, 326, {}, W, 771, S_OK,
             {{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}}},
            {"342 = 1 gives 1542 whatever the menu holds", kStaple, 326,
             {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple1"}}, R, 1542, S_OK, {}},
            {"1799 writes 342, whose adapter sets the menu", kStaple, 326, {}, W, 1799, S_OK,
             {{"StapleInMenu", "Staple2"}, {"1Staple", "P_BR_L_BL"}, {"2Staple", "P_L_L_T"}}},
            // Four staples: 342, the menu and the position; with mixed sizes on they read as
            // the mixed-size stapling of 342.
            {"2313 writes four staples", kStaple, 326, {{"2Staple", "P_B_L_L"}}, W, 2313, S_OK,
             {{"StapleInMenu", "Staple4"}, {"2Staple", "P_T_L_R"}}},
            {"four staples with mixed sizes read 1799", kStaple, 326, {}, R, 1799, S_OK, {}},
            {"reads back 2313", kStaple, 326, {{"EnableMixSizePrint", "False"}}, R, 2313, S_OK, {}},
            {"four staples on the right", kStaple, 326, {}, W, 3084, S_OK,
             {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}},
            {"off", kStaple, 326, {{"EnableMixSizePrint", "False"}, {"StapleInMenu", "Off"}}, R, 0, S_OK, {}},
            {"a code of no position", kStaple, 326, {}, W, 772, E_FAIL, {{"StapleInMenu", "Off"}}},
            {"staple 0", kStaple, 326, {{"StapleInMenu", "Staple1"}}, W, 0, S_OK, {{"StapleInMenu", "Off"}}},

            {"no punching reads 0 with mixed sizes on", kPunch, 344,
             {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "None"}}, R, 0, S_OK, {}},
            {"mixed punching reads 1542", kPunch, 344, {{"PunchHoleInMenu", "2Hole"}}, R, 1542, S_OK, {}},
            {"a punch position writes 2Staple only", kPunch, 344, {}, W, 1028, S_OK,
             {{"2Staple", "P_R_L_B"}, {"PunchHoleInMenu", "2Hole"}}},
            {"the position", kPunch, 344, {{"EnableMixSizePrint", "False"}}, R, 1028, S_OK, {}},
            {"1542 through read-only 343", kPunch, 344, {}, W, 1542, S_OK, {{"PunchHoleInMenu", "2Hole"}}},
            {"punch 0", kPunch, 344, {}, W, 0, S_OK, {{"PunchHoleInMenu", "None"}}},
            {"a one-staple code is no punch position", kPunch, 344, {}, W, 259, E_FAIL, {}},

            // The sample printer's binding code is the user's choice of edge, "MarginShiftPosition",
            // which names the edge of the sheet as it is fed: a landscape page's top lies along
            // its left edge, the page's bottom along its right one.
            // Portrait, two pages a sheet: the sheet is turned.
            {"edge 1 portrait 2-up", kMargin, 325, {{"Orientation", "Portrait"}, {"MultipleUp", "2Up"}}, W, 1, S_OK,
             {{"MarginShiftPosition", "Portrait_Bottom"}, {"BindingMarginEdge", "0"}}},
            {"reads back 1", kMargin, 325, {}, R, 1, S_OK, {}},
            {"edge 1 landscape 4-up", kMargin, 325, {{"Orientation", "Landscape"}, {"MultipleUp", "4Up"}}, W, 1,
             S_OK, {{"MarginShiftPosition", "Portrait_Right"}, {"BindingMarginEdge", "0"}}},
            {"reads back 1 in landscape", kMargin, 325, {}, R, 1, S_OK, {}},
            {"edge 4 landscape 8-up", kMargin, 325, {{"MultipleUp", "8Up"}}, W, 4, S_OK,
             {{"MarginShiftPosition", "Portrait_Top"}}},
            {"6 pages a sheet are in neither class", kMargin, 325, {{"MultipleUp", "6Up"}}, W, 2, E_FAIL,
             {{"MarginShiftPosition", "Portrait_Top"}}},
            {"edge 5", kMargin, 325, {}, W, 5, E_FAIL, {{"MarginShiftPosition", "Portrait_Top"}}},
            {"edge 0", kMargin, 325, {}, W, 0, S_OK, {{"MarginShiftPosition", "NoShift"}, {"BindingMarginEdge", "0"}}},

            // The code itself, written by a program, is the choice of its edge; the user's next
            // choice is then the one that counts.
            {"code 1 portrait", kCode, 267, {{"Orientation", "Portrait"}, {"MultipleUp", "None"}}, W, 1, S_OK,
             {{"MarginShiftPosition", "Portrait_Left"}, {"BindingMarginEdge", "0"}}},
            {"reads back code 1", kCode, 267, {}, R, 1, S_OK, {}},
            {"the user's next choice", kCode, 267, {{"MarginShiftPosition", "Portrait_Right"}}, R, 2, S_OK, {}},
            {"code 5 portrait", kCode, 267, {}, W, 5, S_OK, {{"MarginShiftPosition", "Portrait_Bottom"}}},
            {"code 8 landscape: the page's top", kCode, 267, {{"Orientation", "Landscape"}}, W, 8, S_OK,
             {{"MarginShiftPosition", "Portrait_Left"}, {"BindingMarginEdge", "0"}}},
            {"the sheet's left edge of a landscape page reads as its top", kCode, 267, {}, R, 4, S_OK, {}},
            {"the sheet's bottom edge, a landscape page's left, with 2 pages a sheet", kCode, 267,
             {{"MultipleUp", "2Up"}, {"MarginShiftPosition", "Portrait_Bottom"}}, R, 1, S_OK, {}},
            {"a code stored in the description's setting is read as it is", kCode, 267,
             {{"BindingMarginEdge", "7"}}, R, 7, S_OK, {}},
            {"code 0", kCode, 267, {}, W, 0, S_OK, {{"MarginShiftPosition", "NoShift"}, {"BindingMarginEdge", "0"}}},
            {"no edge chosen", kCode, 267, {}, R, 0, S_OK, {}},
        });

    // The same list serves both queries. The second comparison would fail if the call appended,
    // because the sixteen staple codes would still stand in front of the punch codes.
    std::list<INT32> values;
    EXPECT_TRUE(model.Manager().GetDdmValueList(326, values));
    // Comparing lists also fixes the order, in which 774 comes before 259. The refused code 772 is
    // absent, while the mixed-size codes 1542 and 1799 close the list.
    EXPECT_EQ(values, (std::list<INT32>{0, 774, 259, 260, 516, 515, 257, 514, 771, 1028, 2313, 2570, 2827, 3084,
                                        1542, 1799}));
    EXPECT_TRUE(model.Manager().GetDdmValueList(344, values));
    // Punching offers no one-staple code, which agrees with the refusal of 259 above. It offers
    // 1542 but not 1799, since mixed punching has the one code.
    EXPECT_EQ(values, (std::list<INT32>{0, 257, 514, 771, 1028, 1542}));

    // Each identifier is served by the first adapter that lists it: the binding code by its
    // adapter, which stands in front of the description's setting that keeps the code; that
    // setting leaves the identifier to it, so it is listed once, by the adapter that serves it.
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    // An assertion that stops the test is needed here, because calling back() on an empty
    // container is undefined.
    ASSERT_FALSE(manager.GetAdapters().empty());
    // Binding a reference to the adapter lets typeid below report the class of the object itself
    // rather than the base class CDdmAdapter.
    const Zqpf::CDdmAdapter& last = *manager.GetAdapters().back();
    EXPECT_EQ(&typeid(last), kCode);
    // Comparing addresses proves that the lookup returns this very object and not another adapter
    // that also knows 267.
    EXPECT_EQ(manager.FindAdapter(267), &last);
    std::list<WORD> ids;
    manager.GetSupportedIds(ids);
    // The count is taken over the manager's combined list, so a second adapter that still offered
    // 267 would raise it to 2.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), WORD(267)), 1);
    // Holds the identifiers met so far. insert() reports true only for the first adapter that
    // lists an identifier, and that adapter has to be the one FindAdapter returns; later mentions
    // are skipped, and so is the identifier 0.
    std::set<WORD> seen;
    // The walk has to follow the manager's own order, because "first" in this check means first in
    // that container.
    for (const auto& adapter : manager.GetAdapters()) {
        std::list<WORD> listed;
        adapter->AppendSupportedIds(listed);
        for (WORD id : listed)
            if (id != 0 && seen.insert(id).second) EXPECT_EQ(manager.FindAdapter(id), adapter.get()) << id;
    }
    EXPECT_TRUE(manager.GetIdCollisions().empty());
}

// This description keeps the binding code in "BindingMarginEdge" itself, where the sample printer
// stores "0" there and puts the edge in "MarginShiftPosition".
TEST(CatalogueB1Test, FourStaplesAndBindingCodesOfTheirOwnDescription)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(model.Build(CatalogueText("PCL", "0x0C40"), 0x4B10));
    // A position without a code of its own falls back on a code chosen by the menu: P_Saddle reads
    // 3084 with Staple4 and 1028 with Staple2. Punching has no such fallback, so the same P_Saddle
    // fails and the caller's value stays untouched. The margin refusals all start from code 9,
    // which must still be there afterwards. The row with "Reverse" first sets 1Up, so only the
    // orientation can be the cause of its refusal, and edge 3 then succeeds as soon as the
    // orientation is Portrait.
    plvtest::RunAdapterRows(
        model,
        {
            {"four staples on the right", kStaple, 326, {}, W, 3084, S_OK,
             {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}},
            {"read back", kStaple, 326, {}, R, 3084, S_OK, {}},
            {"an unnamed four-staple position", kStaple, 326, {{"2Staple", "P_Saddle"}}, R, 3084, S_OK, {}},
            {"an unnamed two-staple position", kStaple, 326, {{"StapleInMenu", "Staple2"}}, R, 1028, S_OK, {}},
            {"no punch position", kPunch, 344, {{"PunchHoleInMenu", "2Hole"}}, R, kUntouched, E_FAIL, {}},
            {"device code 9", kMargin, 325, {{"BindingMarginEdge", "9"}}, R, kUntouched, E_FAIL, {}},
            {"3 pages a sheet", kMargin, 325, {{"MultipleUp", "3Up"}}, W, 2, E_FAIL,
             {{"BindingMarginEdge", "9"}}},
            {"an orientation other than 1 and 2", kMargin, 325, {{"MultipleUp", "1Up"}, {"Orientation", "Reverse"}},
             W, 2, E_FAIL, {{"BindingMarginEdge", "9"}}},
            {"edge 3 portrait 1-up", kMargin, 325, {{"Orientation", "Portrait"}}, W, 3, S_OK,
             {{"BindingMarginEdge", "1"}}},
            {"code 1 reads 3", kMargin, 325, {}, R, 3, S_OK, {}},
            {"code 7 reads 4", kMargin, 325, {{"BindingMarginEdge", "7"}}, R, 4, S_OK, {}},
        });
    std::list<INT32> values;
    EXPECT_TRUE(model.Manager().GetDdmValueList(326, values));
    // The list is the sample printer's, value for value and in the same order, although the
    // descriptions differ.
    EXPECT_EQ(values, (std::list<INT32>{0, 774, 259, 260, 516, 515, 257, 514, 771, 1028, 2313, 2570, 2827, 3084,
                                        1542, 1799}));

    // The mailbox number: five characters fit, six do not.
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    // The calls pass a null DEVMODE with size 0, and the write still reaches the model's own
    // settings, as the option shows. The length counts the characters without a terminator.
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 435, "12345", 5), S_OK);
    EXPECT_EQ(model.Option("MailboxNumber"), "12345");
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 435, "123456", 6), E_FAIL);
    // A number that is too long is refused as a whole. It is not cut to its first five characters,
    // and the earlier number stays.
    EXPECT_EQ(model.Option("MailboxNumber"), "12345");
    char buffer[8] = {};
    DWORD length = 5;
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 435, buffer, &length), S_OK);
    // The string is built from exactly five characters, because a result that fills the caller's
    // whole length leaves no room for a terminator.
    EXPECT_EQ(std::string(buffer, 5), "12345") << "all five characters fit the caller's five";
    // The length is passed by address, so it is set again before the next call. With eight
    // characters of room the result can be compared as a terminated string.
    length = sizeof(buffer);
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 435, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "12345");
}

TEST(CatalogueB1Test, TheTrayModuleFollowsTheModelGroup)
{
    // One write followed by one read on a fresh printer. The value read may differ from the value
    // written, because reading starts from the option that the write selected.
    struct Row
    {
        const char* name;
        const char* modelId;
        const std::type_info* adapter;
        INT written;
        const char* option; // "TrayComposition" afterwards
        INT read;
        std::list<INT32> values;
    };
    // Writing 2 to 0x7C5 selects "4Tray", which reads back as 1, while on 0x7B3 the same 2 selects
    // "4TrayHC" and reads back as 2. The Kisyu adapter therefore also accepts values outside its
    // list, such as 3 on 0x7B3. The plain adapter counts from 0, so there "4TrayHC" is 1 and
    // "4Tray" is 0.
    const Row rows[] = {
        // The fixed sets fill their lists but offer none.
        {"0x7C5 has one module", "0x7C5", kTrayKisyu, 2, "4Tray", 1, {1}},
        {"0x7B3 has the high-capacity module", "0x7B3", kTrayKisyu, 2, "4TrayHC", 2, {1, 2}},
        {"3 on 0x7B3", "0x7B3", kTrayKisyu, 3, "4Tray", 1, {1, 2}},
        {"0x7E0 counts options", "0x7E0", kTray, 1, "4TrayHC", 1, {0, 1}},
        {"no model identifier", "", kTray, 0, "4Tray", 0, {0, 1}},
    };
    // Counts up with each row, from 0x4B20 to 0x4B24, so no build in this file passes a stamp that
    // another one uses.
    DWORD stamp = 0x4B20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The model identifier is part of the description text, so each row needs a model built
        // anew.
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(CatalogueText("PCL", row.modelId), stamp++));
        plvtest::RunAdapterRows(model, {{"write", row.adapter, 4357, {}, W, row.written, S_OK,
                                         {{"TrayComposition", row.option}}},
                                        {"read", row.adapter, 4357, {}, R, row.read, S_OK, {}}});
        // The 7 is a marker that no expected list contains. It must be gone afterwards even when
        // the call answers false, since the fixed sets still fill the list.
        std::list<INT32> values{7};
        // Only the adapter that counts options answers true. The comparison yields the expected
        // answer for the row.
        EXPECT_EQ(model.Manager().GetDdmValueList(4357, values), row.adapter == kTray);
        EXPECT_EQ(values, row.values);
    }
}

TEST(CatalogueB1Test, MemoryIsThePositionOfItsOption)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(model.Build(CatalogueText("PCL", "0x0C40"), 0x4B30));
    // Positions count from 0: "1GB" is 1 and "2GB" is 2, the last of three. The count itself, 3,
    // is thus the first value past the end, and it is refused like -1, with "2GB" kept in both
    // cases.
    plvtest::RunAdapterRows(model, {
                                       {"the second", kMemory, 4355, {{"InstalledMemory", "1GB"}}, R, 1, S_OK, {}},
                                       {"the last", kMemory, 4355, {}, W, 2, S_OK, {{"InstalledMemory", "2GB"}}},
                                       {"the count", kMemory, 4355, {}, W, 3, E_FAIL, {{"InstalledMemory", "2GB"}}},
                                       {"-1", kMemory, 4355, {}, W, -1, E_FAIL, {{"InstalledMemory", "2GB"}}},
                                   });
    std::list<INT32> values;
    EXPECT_TRUE(model.Manager().GetDdmValueList(4355, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 1, 2}));

    // Not under PostScript.
    plvtest::CFixtureDdm postScript;
    ASSERT_TRUE(postScript.Build(CatalogueText("PS", "0x0C40"), 0x4B31));
    // No adapter at all may answer for the identifier, so a null result is expected rather than a
    // failing read.
    EXPECT_EQ(postScript.Manager().FindAdapter(4355), nullptr);
}

// The sample printer's memory is a number of megabytes (512 to 8192), not a list of options: the
// value is that number, and a number outside the range is refused.
TEST(CatalogueB1Test, MemoryOfMegabytesIsTheNumber)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    // The write of 8192 comes before the refused ones, so each of those must leave 8192 in place.
    // 511 and 8193 lie just outside the limits, and 1, a valid position in the test above, is
    // refused here because it is below 512.
    plvtest::RunAdapterRows(sample, {
                                        {"the default", kMemory, 4355, {}, R, 2048, S_OK, {}},
                                        {"a number", kMemory, 4355, {{"InstalledMemory", "4096"}}, R, 4096, S_OK, {}},
                                        {"the least", kMemory, 4355, {}, W, 512, S_OK, {{"InstalledMemory", "512"}}},
                                        {"the most", kMemory, 4355, {}, W, 8192, S_OK, {{"InstalledMemory", "8192"}}},
                                        {"below", kMemory, 4355, {}, W, 511, E_FAIL, {{"InstalledMemory", "8192"}}},
                                        {"above", kMemory, 4355, {}, W, 8193, E_FAIL, {{"InstalledMemory", "8192"}}},
                                        {"a position", kMemory, 4355, {}, W, 1, E_FAIL, {{"InstalledMemory", "8192"}}},
                                    });
    std::list<INT32> values;
    EXPECT_TRUE(sample.Manager().GetDdmValueList(4355, values));
    // For a numeric setting the list holds the two limits and not the values between them: 4096 is
    // accepted above although it is not listed.
    EXPECT_EQ(values, (std::list<INT32>{512, 8192}));
}

} // namespace
} // namespace catalogue_b1_test
