/*
 * Tests the special pages list: loading its packed bytes from the settings, editing, undo, column
 * texts, packing it back and the constraint rules. Byte tests build records with CSPBytes, store
 * them under SpecialPagesSummary, load them and compare kinds, selection or the repacked bytes.
 * The packed form is a 4-byte header with the record count, then records that open with a type
 * byte and a length byte, then an end byte 0 and zeros up to 8283 bytes. CSPListFixture holds one
 * settings model and one list per test, and CSPConstraintFixture adds the dialog flags. The
 * constraint manager and the keyed lists belong to the process, so their state outlives a test.
 */
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "ui/controls/testhelpers/sp_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Zqpf {
namespace {

// The first differing offset with the bytes around it.
std::string FirstDifference(const std::vector<BYTE>& got, const std::vector<BYTE>& want)
{
    // Only the common length is compared byte by byte, so vectors of different sizes are never
    // read past the shorter one.
    const size_t n = std::min(got.size(), want.size());
    size_t at = 0;
    while (at < n && got[at] == want[at]) ++at;
    // Equal contents give an empty text. If one vector is merely longer, the scan stops at the
    // shorter length and the message holds that offset with no byte pairs.
    if (at == n && got.size() == want.size()) return {};
    std::string text = "first difference at offset " + std::to_string(at) + ":";
    // Prints at most eight got/want pairs starting at the difference, fewer near the end of the
    // shorter vector.
    for (size_t i = at; i < std::min(n, at + 8); ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %02X/%02X", got[i], want[i]);
        text += hex;
    }
    return text;
}

// Each test starts with the special-page features, an empty rule set and a cleared list. The
// helpers reduce the list to plain vectors of kinds or states, so an expectation reads as one row
// of numbers in display order.
class CSPListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plvtest::AddSpecialPageFeatures(model.table);
        model.Rules("");
        list.Clear();
    }
    // Loads `bytes` as the settings' list.
    void Load(const plvtest::CSPBytes& bytes)
    {
        model.table.featureData["SpecialPagesSummary"] = bytes.Bytes();
        // A fatal assertion in a helper leaves only the helper. The failure is recorded, but the
        // calling test runs on, so later checks may fail as a consequence of this one.
        ASSERT_TRUE(list.LoadFromSettings(&model.data));
    }
    // One state per row, where 0 is unselected and 2 is CSPElement::kSelected. {0, 2, 0} means
    // that just the middle of three rows is selected.
    std::vector<INT> Selection() const
    {
        std::vector<INT> states;
        for (const auto& e : list.GetElements()) states.push_back(e->GetState());
        return states;
    }
    // Replaces the whole selection, because a load leaves rows selected by itself. It sets the
    // states directly and does not couple the covers; a test that wants that calls
    // SyncBothCoverSelection. The rows must exist, since the element pointers are used unchecked.
    void Select(std::initializer_list<size_t> rows)
    {
        for (const auto& e : list.GetElements()) e->SetState(0);
        for (size_t row : rows) list.GetElement(row)->SetState(CSPElement::kSelected);
    }
    // The tests record the last action themselves after an operation. Undo depends on it: after
    // kOpUndo it refuses, so a test that skips this call would check undo against an older action.
    void SetLast(INT action) { list.SetLastAction(&action); }
    // The kinds are 1 for a front cover, 2 for a back cover, 3 for an insert and 4 for an
    // exception. They equal the type byte that opens each packed record.
    std::vector<INT> Kinds() const
    {
        std::vector<INT> kinds;
        for (const auto& e : list.GetElements()) kinds.push_back(e->GetKind());
        return kinds;
    }

    // A list whose entries a test adds as the add dialogs do.
    class CTestList : public CSP_ListViewDisplayInfo
    {
    public:
        void Add(size_t at, std::unique_ptr<CSPElement> element)
        {
            // The snapshot has to be taken before the insertion. Taken afterwards it would already
            // contain the new element, and undo would have nothing to remove.
            SaveUndo();
            m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
            SetModified(true);
        }
    };

    plvtest::CControlsModel model;
    CTestList list;
};

TEST(CSPListTest, OneListPerKeyForTheProcessPackedAsEmpty)
{
    // Sheets on several threads ask for the same list at once: one list.
    std::vector<CSP_ListViewDisplayInfo*> seen(4);
    // The result vector has its full size before the threads start and each thread writes only its
    // own slot, so the slots need no lock. They are read after the joins.
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            const INT key = 7;
            seen[i] = GetSPDisplayInfo(GetSPDisplayInfoMap(), &key); });
    for (std::thread& thread : threads) thread.join();
    for (CSP_ListViewDisplayInfo* list : seen) EXPECT_EQ(list, seen.front());
    const INT sheet = 0;
    EXPECT_NE(GetSPDisplayInfo(GetSPDisplayInfoMap(), &sheet), seen.front()) << "another key, another list";

    // A list that was never loaded answers every query without a settings model; undo is asked
    // with a null one.
    CSP_ListViewDisplayInfo list;
    EXPECT_FALSE(list.HasElements());
    EXPECT_FALSE(list.HasSelection());
    EXPECT_FALSE(list.CanUndo(nullptr));
    EXPECT_TRUE(list.CanAddInsert());
    EXPECT_TRUE(list.CanAddException());
    // Starting at -1 shows that the count is written even when nothing is selected. An empty
    // selection is reported as mixed with count 0, so callers need the count to tell it from a
    // real mixture.
    INT count = -1;
    EXPECT_EQ(list.GetSelectedKind(&count), CSP_ListViewDisplayInfo::kKindMixed);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(list.DeleteAll()) << "nothing to delete";
    EXPECT_FALSE(list.DeleteSelected());
    EXPECT_FALSE(list.Undo(nullptr));
    EXPECT_FALSE(list.IsModified());
    UINT32 size = 0;
    const BYTE* packed = list.GetSummaryData(&size);
    ASSERT_EQ(size, CSP_ListViewDisplayInfo::kPackedSize);
    const std::vector<BYTE> bytes(packed, packed + size);
    EXPECT_EQ(bytes, std::vector<BYTE>(8283, 0)) << "no entries, the end byte, zeros";
}

TEST_F(CSPListFixture, LoadsTheRecordsAndPacksThemBackByteForByte)
{
    plvtest::CSPBytes bytes;
    // Codes become keywords on loading: cover option 3 is "Both", paper size 256 "SpecifySize",
    // colour 23 "Custom3", paper type 12 "Tab2". The insert follows page 3 with quantity 2, and
    // the exception covers pages 5 to 7.
    bytes.Cover(1, 3, 256, 23, 12, 1, 0).Insert(3, 2).Exception(5, 7, 1, 1).Cover(2, 3, 8, 2, 2, 2, 1);
    model.table.options["NumberInSequence"] = "4";
    Load(bytes);
    ASSERT_EQ(Kinds(), (std::vector<INT>{1, 3, 4, 2}));
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0, 0, 2}))
        << "the first selected, its \"Both\" back cover too";
    // A fresh load counts as a modification and also writes the cover option to the settings.
    // Tests that check the modified flag of a later operation therefore reset it first.
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(model.table.options["CoverOptions"], "Both");
    EXPECT_EQ(list.GetNumberInSequence(), 4);

    const CSPElement* front = list.GetElement(0);
    EXPECT_EQ(front->GetCoverOption(), "Both");
    EXPECT_EQ(front->GetPaperSize(), "SpecifySize");
    EXPECT_EQ(front->GetPaperColor(), "Custom3");
    EXPECT_EQ(front->GetPaperType(), "Tab2");
    EXPECT_EQ(front->GetPrintingOption(), "PrintFront");
    const CSPElement* insert = list.GetElement(1);
    EXPECT_EQ(insert->GetInsertOption(), "After");
    EXPECT_EQ(insert->GetInsertQuantity(), 2);
    EXPECT_EQ(insert->GetInsertPage(), 3);
    const CSPElement* exception = list.GetElement(2);
    EXPECT_EQ(exception->GetExceptionDuplex(), "Simplex");
    EXPECT_EQ(exception->GetFirstPage(), 5);
    EXPECT_EQ(exception->GetLastPage(), 7);
    const CSPElement* back = list.GetElement(3);
    EXPECT_EQ(back->GetPrintingOption(), "PrintBack");
    EXPECT_EQ(back->GetInserter(), "On");

    UINT32 size = 0;
    const BYTE* packed = list.GetSummaryData(&size);
    ASSERT_EQ(size, 8283u);
    const std::vector<BYTE> got(packed, packed + size);
    const std::vector<BYTE> want = bytes.Bytes();
    EXPECT_TRUE(got == want) << FirstDifference(got, want);
    // The header takes 4 bytes, a cover record 14, an insert 17 and an exception 16. Four records
    // therefore end at offset 64, and the end byte follows at 65.
    EXPECT_EQ(4 + 14 + 17 + 16 + 14, 65) << "the end byte's offset";
    EXPECT_EQ(got[65], 0);
    EXPECT_EQ(got[0], 4);
}

TEST_F(CSPListFixture, UnknownKeywordsAndBrokenDataAsTheStoreHasThem)
{
    // A number without a keyword reads back empty and packs as 0.
    plvtest::CSPBytes bytes;
    // The third argument is the paper type, and 77 is a code without a keyword. It sits at byte 6
    // of the insert record, hence offset 4 + 6 in the packed list.
    bytes.Insert(2, 1, 77);
    Load(bytes);
    ASSERT_EQ(list.GetElementCount(), 1u);
    EXPECT_EQ(list.GetElement(0)->GetPaperType(), "");
    UINT32 size = 0;
    EXPECT_EQ(list.GetSummaryData(&size)[4 + 6], 0);

    // Data that do not hold together give an empty list.
    std::vector<BYTE> broken = bytes.Bytes();
    broken[4] = 9; // a record of no type
    model.table.featureData["SpecialPagesSummary"] = broken;
    // The load still reports success for data it cannot parse. Callers learn of the failure from
    // the empty list and IsDataDamaged, not from the return value.
    ASSERT_TRUE(list.LoadFromSettings(&model.data));
    EXPECT_FALSE(list.HasElements());
    EXPECT_EQ(model.table.options["CoverOptions"], "None") << "unchanged: nothing loaded";
}

TEST_F(CSPListFixture, ReloadingTheSameDataKeepsSelectionAndUndo)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(1).Insert(2).Insert(3);
    Load(bytes);
    // Selecting the last row and deleting everything forces a real undo, so the list is one that
    // was rebuilt from its snapshot when the same bytes arrive again.
    Select({2});
    ASSERT_TRUE(list.DeleteAll());
    SetLast(CSP_ListViewDisplayInfo::kOpDeleteAll);
    ASSERT_TRUE(list.Undo(&model.data));
    list.SetModified(false);
    // The settings still hold what the list was loaded from.
    model.table.featureData["SpecialPagesSummary"] = bytes.Bytes();
    // A fresh load would select the first row and set the modified flag. Finding row 1 still
    // selected and the flag still clear shows that the repeated bytes were recognised and the
    // elements left alone.
    Select({1});
    ASSERT_TRUE(list.LoadFromSettings(&model.data));
    EXPECT_EQ(Selection(), (std::vector<INT>{0, 2, 0}));
    EXPECT_FALSE(list.IsModified());
}

TEST_F(CSPListFixture, SelectionKinds)
{
    plvtest::CSPBytes bytes;
    // Row 0 is the front cover, rows 1 and 2 are inserts, row 3 is the exception and row 4 the
    // back cover. Option 4 makes the covers different, which does not stop them from counting as
    // one kind.
    bytes.Cover(1, 4).Insert(3).Insert(3).Exception(5, 5).Cover(2, 4);
    Load(bytes);
    struct CCase
    {
        const char* name;
        std::initializer_list<size_t> rows;
        INT kind;
        INT count;
        bool editable;
    };
    // The kind 5 is kKindMixed. Both covers together report the front cover's kind 1 with count 2,
    // while the back cover alone reports 2. Editing needs a single kind, so an insert with an
    // exception is refused although both are selected.
    const CCase cases[] = {
        {"nothing", {}, 5, 0, false},
        {"front cover", {0}, 1, 1, true},
        {"both covers count as one kind", {4, 0}, 1, 2, true},
        {"back cover alone", {4}, 2, 1, true},
        {"two inserts", {1, 2}, 3, 2, true},
        {"an insert and an exception", {1, 3}, 5, 2, false},
        {"covers and an insert", {0, 1, 4}, 5, 3, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.rows);
        INT count = -1;
        EXPECT_EQ(list.GetSelectedKind(&count), c.kind);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(list.HasSingleKindSelection(), c.editable);
        EXPECT_EQ(list.HasSelection(), c.count > 0);
    }
}

TEST_F(CSPListFixture, DeleteSelectedPicksTheNextEntryAndFollowsTheCover)
{
    struct CCase
    {
        const char* name;
        std::initializer_list<size_t> rows;
        INT focused;
        std::vector<INT> kinds;
        std::vector<INT> selection;
        const char* coverOptions;
    };
    // The list starts as kinds {1, 3, 4, 2}. Deleting focused row 1 selects the exception that
    // moves up into its place; deleting rows 2 and 3 leaves nothing behind the focus, so the last
    // remaining row is taken. The cover option stays "Both" without the back cover, but becomes
    // "None" when the front cover goes, although a back cover remains.
    const CCase cases[] = {
        {"the second of four, focused", {1}, 1, {1, 4, 2}, {0, 2, 0}, "Both"},
        {"the third, focus on the first", {2}, 0, {1, 3, 2}, {0, 2, 0}, "Both"},
        {"the last two: the last left", {2, 3}, 2, {1, 3}, {0, 2}, "Both"},
        {"the front cover", {0}, 0, {3, 4, 2}, {2, 0, 0}, "None"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CSPBytes bytes;
        bytes.Cover(1, 3).Insert(3).Exception(5, 6).Cover(2, 3);
        // Every case loads the same bytes, and a repeated load can be taken as unchanged and
        // skipped. Clearing first makes each case start from a fresh load.
        list.Clear();
        Load(bytes);
        Select(c.rows);
        list.SetFocusedRow(c.focused);
        // Loading has already set the flag, so it is cleared here to let the check below depend on
        // the deletion alone.
        list.SetModified(false);
        ASSERT_TRUE(list.DeleteSelectedAndSync(&model.data));
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_TRUE(list.IsModified());
        EXPECT_EQ(model.table.options["CoverOptions"], c.coverOptions);
    }
}

TEST_F(CSPListFixture, DeleteAllUndoAndASecondUndo)
{
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 1).Insert(3).Exception(5, 6);
    Load(bytes);
    // Selects the middle row instead of the first one that a load selects, so the restored
    // selection can only have come from the snapshot.
    Select({1});
    ASSERT_TRUE(list.DeleteAll());
    EXPECT_FALSE(list.HasElements());
    SetLast(CSP_ListViewDisplayInfo::kOpDeleteAll);
    EXPECT_TRUE(list.CanUndo(&model.data));
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(Kinds(), (std::vector<INT>{1, 3, 4}));
    EXPECT_EQ(Selection(), (std::vector<INT>{0, 2, 0})) << "the selection as it was";
    // Undo also brings the setting back in line with the restored front cover, whose option code 1
    // is "FrontOnly".
    EXPECT_EQ(model.table.options["CoverOptions"], "FrontOnly");
    // There is one level of undo: once undo itself is the last action, both the query and the call
    // refuse. A second undo does not act as a redo.
    SetLast(CSP_ListViewDisplayInfo::kOpUndo);
    EXPECT_FALSE(list.CanUndo(&model.data));
    EXPECT_FALSE(list.Undo(&model.data));
}

TEST_F(CSPListFixture, UndoOfAnAdditionSelectsTheEntryBeforeIt)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(2).Exception(5, 6);
    Load(bytes);
    // An add dialog added an insert between the two.
    list.Add(1, std::make_unique<CSP_InsertElement>("After", "A4", "White", "Plain", "Off", "Millimeter", 1,
                                                    4, 0, 0, 0));
    SetLast(CSP_ListViewDisplayInfo::kOpAddInserts);
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(Kinds(), (std::vector<INT>{3, 4}));
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0})) << "the insert that stood before the new one";

    // An addition at the front: the first entry.
    list.Add(0, std::make_unique<CSP_InsertElement>("Before", "A4", "White", "Plain", "Off", "Millimeter", 1,
                                                    0, 0, 0, 0));
    // Moves the selection to the exception after the addition. Undo still ends on the first entry,
    // so the selection at the time of the undo is not carried over.
    list.GetElement(1)->SetState(0);
    list.GetElement(2)->SetState(CSPElement::kSelected);
    SetLast(CSP_ListViewDisplayInfo::kOpAddInserts);
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0}));
}

// A move swaps neighbours, and it is allowed only when the single selected insert has an adjacent
// insert at the same page. With pages 3, 3, 5, row 1 can go up but not down, since the row below
// belongs to page 5. Two selected rows cannot move even inside one group.
TEST_F(CSPListFixture, OnlyInsertsOfOnePageChangePlaces)
{
    struct CCase
    {
        const char* name;
        std::function<void(plvtest::CSPBytes&)> fill;
        std::initializer_list<size_t> rows;
        bool up, down;
    };
    auto threeThreeFive = [](plvtest::CSPBytes& b) { b.Insert(3).Insert(3).Insert(5); };
    // Two "Before" inserts, an exception between two groups.
    auto groups = [](plvtest::CSPBytes& b) { b.Insert(0).Insert(0).Exception(2, 2).Insert(4).Insert(4); };
    const CCase cases[] = {
        {"the second of two after page 3", threeThreeFive, {1}, true, false},
        {"the first row", threeThreeFive, {0}, false, true},
        {"alone after page 5", threeThreeFive, {2}, false, false},
        {"both after page 3", threeThreeFive, {0, 1}, false, false},
        {"nothing selected", threeThreeFive, {}, false, false},
        {"the second \"Before\" insert", groups, {1}, true, false},
        {"the first after page 4, behind the exception", groups, {3}, false, true},
        {"the exception", groups, {2}, false, false},
        {"the last row", groups, {4}, true, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CSPBytes bytes;
        c.fill(bytes);
        list.Clear();
        Load(bytes);
        Select(c.rows);
        EXPECT_EQ(list.CanMoveUp(&model.data), c.up);
        EXPECT_EQ(list.CanMoveDown(&model.data), c.down);
    }

    plvtest::CSPBytes bytes;
    // The quantities 1, 2 and 3 differ only to identify the inserts. Kinds and pages would look
    // the same after a swap of the first two.
    bytes.Insert(3, 1).Insert(3, 2).Insert(5, 3);
    list.Clear();
    Load(bytes);
    auto quantities = [this] {
        std::vector<INT> q;
        for (const auto& e : list.GetElements()) q.push_back(e->GetInsertQuantity());
        return q;
    };
    Select({1});
    list.SetModified(false);
    ASSERT_TRUE(list.MoveUp());
    EXPECT_EQ(quantities(), (std::vector<INT>{2, 1, 3}));
    // The selection travels with the moved element: it was in row 1 and is now in row 0, which
    // lets the following MoveDown act on the same insert.
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0, 0}));
    EXPECT_TRUE(list.IsModified());
    ASSERT_TRUE(list.MoveDown());
    EXPECT_EQ(quantities(), (std::vector<INT>{1, 2, 3}));
    // Each move takes its own snapshot. The order went from {1, 2, 3} to {2, 1, 3} and back, and
    // undo returns to the middle state, not to the loaded one.
    SetLast(CSP_ListViewDisplayInfo::kOpMove);
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(quantities(), (std::vector<INT>{2, 1, 3})) << "back to before the last move";
}

TEST_F(CSPListFixture, BothCoversSelectEachOther)
{
    struct CCase
    {
        const char* name;
        int coverOption;
        std::initializer_list<size_t> rows;
        std::vector<INT> selection;
    };
    // Cover option 3 is "Both", where the two covers are one setting and have to be selected
    // together. Option 4 is "BothDifferent", so selecting the back cover in row 2 leaves the front
    // cover in row 0 alone.
    const CCase cases[] = {
        {"back selects front", 3, {2}, {2, 0, 2}},
        {"front selects back", 3, {0}, {2, 0, 2}},
        {"different covers stay apart", 4, {2}, {0, 0, 2}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CSPBytes bytes;
        bytes.Cover(1, c.coverOption).Insert(2).Cover(2, c.coverOption);
        list.Clear();
        Load(bytes);
        Select(c.rows);
        list.SyncBothCoverSelection();
        EXPECT_EQ(Selection(), c.selection);
    }
}

TEST_F(CSPListFixture, AtMost250InsertsAndExceptions)
{
    // Checks both sides of the limit: with 249 entries one more fits, with 250 none does. Inserts
    // and exceptions are counted separately, so a full set of one kind still leaves the other
    // available.
    for (const int count : {249, 250}) {
        SCOPED_TRACE(count);
        plvtest::CSPBytes inserts;
        for (int i = 0; i < count; ++i) inserts.Insert(1);
        list.Clear();
        Load(inserts);
        EXPECT_EQ(list.CanAddInsert(), count < 250);
        EXPECT_TRUE(list.CanAddException());
        plvtest::CSPBytes exceptions;
        for (int i = 0; i < count; ++i) exceptions.Exception(i + 1, i + 1);
        list.Clear();
        Load(exceptions);
        EXPECT_EQ(list.CanAddException(), count < 250);
        EXPECT_TRUE(list.CanAddInsert());
    }
}

TEST_F(CSPListFixture, ColumnTexts)
{
    // Only some texts are supplied, short ones that stand out in the expectations. 54444 and 54445
    // are the prefixes for custom colours and custom paper types, and 54438 is the "x" in front of
    // an insert's quantity.
    model.data.strings = {{54435, u"Front"},  {54436, u"Back"},   {54437, u"Cover"}, {54438, u"x"},
                          {54439, u"Insert"}, {54440, u"Except"}, {54444, u"C:"},    {54445, u"T:"}};
    model.table.featureNames["Parentheses_Left"] = u"(";
    model.table.featureNames["Parentheses_Right"] = u")";
    model.table.featureNames["SPTray8Inserter"] = u"Inserter";
    model.table.options["NumberInSequence"] = "3";
    model.table.options["DecimalComma"] = ",";
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 1, 256, 23, 12, 1)
        .Insert(0, 2)
        .Insert(4, 1, 21)
        .Exception(7, 7)
        .Exception(3, 9, 2, 1)
        .Cover(2, 2, 9, 1, 1, 2, 1);
    Load(bytes);
    struct CCase
    {
        size_t row;
        std::u16string pages, kind, paper;
    };
    // A tab paper gets the sequence number in parentheses, as in Tab2(3) in row 0. Equal first and
    // last pages show as one number, so 7 to 7 gives "7" and 3 to 9 gives "3-9". A cover fed by
    // the inserter shows the inserter's name in place of the paper text.
    const CCase cases[] = {
        {0, u"Front", u"Cover",
         u"CoverPrintingOptions PrintFront; 0,0 x 0,0 mm, C:SPPaperColor Custom3, SPPaperType Tab2(3)"},
        {1, u"InsertOptions Before", u"Insert", u"x2; SPPaperSize A4, SPPaperColor White, SPPaperType Plain"},
        {2, u"4", u"Insert", u"x1; SPPaperSize A4, SPPaperColor White, T:SPPaperType Custom1"},
        {3, u"7", u"Except", u"SPPaperSize A4, SPPaperColor White, SPPaperType Plain"},
        {4, u"3-9", u"Except",
         u"ExceptionDuplex Simplex; SPPaperSize A4, SPPaperColor White, SPPaperType Thick"},
        {5, u"Back", u"Cover",
         u"; Inserter"}, // the back cover's option has no name under the front's feature
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.row);
        const CSPElement* e = list.GetElement(c.row);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetPageText(&model.data), c.pages);
        EXPECT_EQ(e->GetKindText(&model.data), c.kind);
        EXPECT_EQ(e->GetSummary(&model.data), c.paper);
    }
}

TEST(CSPCustomSizeTest, UnitsAndSeparators)
{
    plvtest::CControlsModel model;
    model.Rules("");
    struct CCase
    {
        const char* units;
        const char* separator;
        std::u16string text;
    };
    // Sizes are held in tenths of a millimetre. 2100 is 210.0 mm, 2100 / 254 gives 8.27 inches,
    // and 2100 * 72 / 254 gives 595.3, shown as 595 points. An unknown unit gives an empty text
    // instead of a default.
    const CCase cases[] = {
        {"Millimeter", ",", u"210,0 x 297,0 mm"},
        {"Inches", ".", u"8.27 x 11.69 Inches"},
        {"Point", ".", u"595 x 842 Points"},
        {"Feet", ".", u""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.units);
        model.table.options["DecimalComma"] = c.separator;
        EXPECT_EQ(FormatSPCustomSize(nullptr, 2100, 2970, c.units, &model.data), c.text);
    }
}


TEST(CSPElementTest, ComparisonCopiesAndTheFirstPageOrder)
{
    // The two constants differ only in the side, 1 for front and 2 for back, so a difference
    // between them can come from nothing else.
    const CSP_CoverElement front("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0, 1, 0);
    const CSP_CoverElement back("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0, 2, 0);
    CSP_CoverElement selected("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0, 1, 0);
    selected.SetState(CSPElement::kSelected);
    EXPECT_FALSE(front.IsDifferent(&selected)) << "the selection is not compared";
    EXPECT_TRUE(front.IsDifferent(&back)) << "front and back with equal values";
    EXPECT_TRUE(front.IsDifferent(nullptr));
    const std::unique_ptr<CSPElement> copy = selected.Clone();
    EXPECT_EQ(copy->GetState(), CSPElement::kSelected);
    EXPECT_FALSE(copy->IsDifferent(&selected));
    // Changes the original after cloning. The copy has to differ from it now, which shows that the
    // two share no values.
    selected.SetCoverOption("BothDifferent");
    EXPECT_TRUE(copy->IsDifferent(&selected));

    CSP_ExceptionElement early("A4", "White", "Plain", "None", "Millimeter", 2, 4, 0, 0, 0);
    const CSP_ExceptionElement late("A4", "White", "Plain", "None", "Millimeter", 7, 7, 0, 0, 0);
    const CSP_InsertElement insert("After", "A4", "White", "Plain", "Off", "Millimeter", 1, 5, 0, 0, 0);
    // The order goes by first page: 2 comes before 7, and the insert's page 5 also comes before 7.
    // The swapped call gives false, as a sorting predicate requires.
    EXPECT_TRUE(CompareFirstPage(&early, &late));
    EXPECT_FALSE(CompareFirstPage(&late, &early));
    EXPECT_TRUE(CompareFirstPage(&insert, &late)) << "an insert's page is its first page";
    // Setters of values a kind does not carry change nothing.
    early.SetInsertPage(9);
    early.SetInserter("On");
    // A value that the kind does not have reads as -1 for numbers and as an empty text for
    // keywords, even after its setter was called.
    EXPECT_EQ(early.GetInsertPage(), -1);
    EXPECT_EQ(early.GetInserter(), "");
    early.SetLastPage(9);
    CSP_ListViewDisplayInfo list;
    EXPECT_EQ(list.FormatPageText(&early), "2-9");
    EXPECT_EQ(list.FormatPageText(&late), "7");
    // An insert has no page range, so the range formatter gives an empty text. The column gets an
    // insert's page from GetPageText instead.
    EXPECT_EQ(list.FormatPageText(&insert), "");
}

TEST_F(CSPListFixture, TheInserterShowsUnlessTheRulesHideIt)
{
    model.table.featureNames["SPTray8Inserter"] = u"Inserter";
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 1, 9, 1, 1, 1, 1).Insert(2, 1, 1, 9).Exception(3, 3, 1, 1);
    Load(bytes);
    // Turns the inserter on for the insert and takes the duplex setting off the exception, so that
    // the exception's summary consists of its paper text alone.
    list.GetElement(1)->SetInserter("On");
    list.GetElement(2)->SetExceptionDuplex("None");
    const std::u16string paper = u"SPPaperSize A4, SPPaperColor White, SPPaperType Plain";
    EXPECT_EQ(list.GetElement(0)->GetSummary(&model.data), u"CoverPrintingOptions PrintFront; Inserter");
    EXPECT_EQ(list.GetElement(2)->GetSummary(&model.data), paper) << "an exception never shows the inserter";

    // Hiding the inserter's feature changes the display only. The elements still carry "On", but
    // their summaries fall back to the paper text.
    model.Rules(plvtest::RuleSet("Inserter", {"LIST(SPTray8Inserter,HIDE,NONE,)"}));
    EXPECT_EQ(list.GetElement(0)->GetSummary(&model.data), u"CoverPrintingOptions PrintFront; " + paper);
    // The quantity appears as "1" and not as "x1" because this test does not supply the string for
    // the "x".
    EXPECT_EQ(list.GetElement(1)->GetSummary(&model.data), u"1; " + paper);
}

TEST(CSPCustomSizeTest, NegativeSizesKeepTheirSign)
{
    plvtest::CControlsModel model;
    model.Rules("");
    model.table.options["DecimalComma"] = ".";
    // Rounding has to work on the magnitude and keep the sign: -2100 / 254 is -8.268 and must show
    // as -8.27, and -595.3 points as -595.
    EXPECT_EQ(FormatSPCustomSize(nullptr, -2100, 2970, "Millimeter", &model.data), u"-210.0 x 297.0 mm");
    EXPECT_EQ(FormatSPCustomSize(nullptr, -2100, -2970, "Inches", &model.data), u"-8.27 x -11.69 Inches");
    EXPECT_EQ(FormatSPCustomSize(nullptr, -2100, 2970, "Point", &model.data), u"-595 x 842 Points");
    EXPECT_EQ(FormatSPCustomSize(nullptr, 2100, 2970, "millimeter", &model.data), u"") << "exact units words";
}

TEST_F(CSPListFixture, EveryKindRoundTripsThroughItsRecord)
{
    // The back cover's features give code 9 another keyword: the table keeps the second one.
    model.table.Feature("SPPaperSize2nd", {"A4R"});
    model.table.optionAttributes[{"SPPaperSize2nd", "A4R", "*Value:"}] = {"9"};
    list.LoadOptionCodes(&model.data);
    // The elements vary units, inserter and custom sizes and include 65535, the largest value two
    // bytes hold, once as a page and once as a custom size. A field that is cut or swapped in its
    // record would show up in the comparison below.
    list.Add(0, std::make_unique<CSP_CoverElement>("FrontOnly", "A3", "Blue", "Thick", "PrintFront", "On",
                                                    "Inches", 2970, 2100, 1, 0));
    list.Add(1, std::make_unique<CSP_InsertElement>("After", "SpecifySize", "Custom3", "Tab2", "Off", "Point", 3,
                                                     65535, 1200, 900, 0));
    list.Add(2, std::make_unique<CSP_ExceptionElement>("A3", "White", "Custom1", "Simplex", "Millimeter", 4, 9,
                                                        0, 65535, 0));
    list.Add(3, std::make_unique<CSP_CoverElement>("BackOnly", "A4R", "White", "Plain", "PrintBack", "Off",
                                                    "Millimeter", 0, 0, 2, 0));
    // A keyword without a code ("A4" lost code 9 to "A4R") is written as 0.
    list.Add(4, std::make_unique<CSP_ExceptionElement>("A4", "White", "Plain", "None", "Millimeter", 11, 11, 0, 0,
                                                        0));
    UINT32 size = 0;
    const BYTE* packed = list.GetSummaryData(&size);
    ASSERT_EQ(size, 8283u);
    EXPECT_EQ(packed[0], 5);
    // Start of the fifth record, 65. The fourth record begins 14 bytes earlier at 51, and a cover
    // keeps its paper size from byte 3, while an exception keeps it at bytes 2 and 3.
    const size_t unknown = 4 + 14 + 17 + 16 + 14;
    EXPECT_EQ(packed[unknown - 14 + 3], 9) << "A4R under code 9";
    EXPECT_EQ(packed[unknown + 2], 0) << "A4 has no code";
    EXPECT_EQ(packed[unknown + 3], 0);

    CTestList other;
    // The second list gets bytes of its own, since the packed pointer refers to a buffer of the
    // first list. The array is handed over and not released here.
    BYTE* copy = new BYTE[size];
    std::copy(packed, packed + size, copy);
    ASSERT_TRUE(other.LoadFromData(&model.data, copy, size));
    ASSERT_EQ(other.GetElementCount(), 5u);
    // The fifth element is left out because its paper size was lost in packing. The comparison
    // ignores the selection, which matters because loading selects rows in the second list only.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(other.GetElement(i)->IsDifferent(list.GetElement(i)));
    }
    EXPECT_EQ(other.GetElement(4)->GetPaperSize(), "") << "code 0 has no keyword";
}

TEST_F(CSPListFixture, TheFullListPacksToTheLastByteAndTakesNoMore)
{
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 3);
    for (int i = 0; i < 250; ++i) bytes.Insert(1);
    for (int i = 0; i < 250; ++i) bytes.Exception(i + 2, i + 2);
    bytes.Cover(2, 3);
    Load(bytes);
    ASSERT_EQ(list.GetElementCount(), 502u);
    // The buffer size is exactly the full list: 4 + 2 * 14 + 250 * 17 + 250 * 16 + 1 = 8283. One
    // more record of any kind would overrun it.
    EXPECT_EQ(list.PackedLength(), 8283u);
    UINT32 size = 0;
    const BYTE* packed = list.GetSummaryData(&size);
    const std::vector<BYTE> got(packed, packed + size);
    EXPECT_TRUE(got == bytes.Bytes()) << FirstDifference(got, bytes.Bytes());
    ASSERT_EQ(got.size(), 8283u);
    EXPECT_EQ(got[8282], 0) << "the end byte";
    EXPECT_EQ(got[8282 - 14], 2) << "the back cover's record";
    for (const INT kind : {1, 2, 3, 4}) EXPECT_FALSE(list.HasRoomFor(kind)) << kind;
    EXPECT_FALSE(list.CanAddInsert());
    EXPECT_FALSE(list.CanAddException());

    // Foreign data near the end of the buffer: 517 exceptions leave room for nothing.
    plvtest::CSPBytes many;
    // The limit of 250 applies to adding, not to loading. 517 records of 16 bytes end at offset
    // 8276, and with the end byte 6 bytes remain, less than the 14 of the smallest record.
    for (int i = 0; i < 517; ++i) many.Exception(i + 1, i + 1);
    list.Clear();
    Load(many);
    ASSERT_EQ(list.GetElementCount(), 517u);
    EXPECT_FALSE(list.CanAddInsert()) << "fewer than 250 inserts, but no room";
    EXPECT_FALSE(list.HasRoomFor(CSPElement::kFrontCover));
    packed = list.GetSummaryData(&size);
    // The last exception starts at 4 + 516 * 16 = 8260 with its type byte 4, and the end byte
    // follows its 16 bytes.
    EXPECT_EQ(packed[4 + 517 * 16], 0) << "every element and the end byte";
    EXPECT_EQ(packed[4 + 516 * 16], 4);
}

TEST_F(CSPListFixture, DamagedDataLoadNothingAndStayAsStored)
{
    plvtest::CSPBytes one;
    one.Insert(3);
    const std::vector<BYTE> good = one.Bytes();
    struct CCase
    {
        const char* name;
        std::vector<BYTE> data;
    };
    // Header and one complete insert, 21 bytes, without the end byte. The loader has to notice the
    // end of the data and not read on in search of it.
    std::vector<BYTE> noEnd(good.begin(), good.begin() + 4 + 17);
    std::vector<BYTE> type9 = good;
    type9[4] = 9;
    // Byte 5 is the length byte of the first record. A length of 0 would keep a loader on the same
    // record for ever, and 1 does not even cover the type and length bytes.
    std::vector<BYTE> length0 = good;
    length0[5] = 0;
    std::vector<BYTE> length1 = good;
    length1[5] = 1;
    // Keeps 10 of the insert's 17 bytes, so its length byte points past the end of the data.
    std::vector<BYTE> cut(good.begin(), good.begin() + 4 + 10);
    std::vector<BYTE> long9000 = good;
    long9000.resize(9000, 0);
    const CCase cases[] = {
        {"4 bytes", std::vector<BYTE>(4, 0)},
        {"no end byte", noEnd},
        {"a record of type 9", type9},
        {"length byte 0", length0},
        {"length byte 1", length1},
        {"a record cut by the end", cut},
        {"9000 bytes", long9000},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        // "Both" differs from what an empty list would write, so a stray update of the cover
        // option becomes visible. The write log is emptied before the load for the same reason.
        model.table.options["CoverOptions"] = "Both";
        model.table.writes.clear();
        model.table.featureData["SpecialPagesSummary"] = c.data;
        ASSERT_TRUE(list.LoadFromSettings(&model.data));
        EXPECT_FALSE(list.HasElements());
        EXPECT_TRUE(list.IsDataDamaged());
        EXPECT_EQ(model.table.featureData["SpecialPagesSummary"], c.data) << "the user's bytes stay";
        EXPECT_TRUE(model.table.writes.empty()) << "nothing is written back";
        EXPECT_EQ(model.table.options["CoverOptions"], "Both");
    }

    // The favourites tree hands over data of the size the feature reports.
    list.Clear();
    // The parentheses set the array to zero, so the bytes behind the copied list are a plain zero
    // tail and only the excess length can be the reason for the refusal.
    BYTE* handed = new BYTE[9000]();
    std::copy(good.begin(), good.end(), handed);
    ASSERT_TRUE(list.LoadFromData(&model.data, handed, 9000));
    EXPECT_FALSE(list.HasElements()) << "longer than the packed list: does not hold together";

    // A first load of 100 bytes, then the packed list: 8283 bytes in the list's own buffer.
    list.Clear();
    // 100 bytes are enough for this list: header, one insert of 17 bytes and the end byte take 22.
    // Shorter data are accepted as long as the records and the end byte fit.
    BYTE* shortData = new BYTE[100]();
    std::copy(good.begin(), good.begin() + 100, shortData);
    ASSERT_TRUE(list.LoadFromData(&model.data, shortData, 100));
    ASSERT_EQ(list.GetElementCount(), 1u);
    EXPECT_FALSE(list.IsDataDamaged());
    UINT32 size = 0;
    const BYTE* packed = list.GetSummaryData(&size);
    EXPECT_TRUE(std::vector<BYTE>(packed, packed + size) == good);

    // The same data again: refused, the selection and the snapshot kept.
    list.GetElement(0)->SetState(CSPElement::kSelected);
    list.SaveUndo();
    // The same bytes arrive in a new array, so the list has to recognise them by content and not
    // by address. The packing in between must not make them look new.
    BYTE* again = new BYTE[100]();
    std::copy(good.begin(), good.begin() + 100, again);
    EXPECT_FALSE(list.LoadFromData(&model.data, again, 100));
    EXPECT_EQ(Selection(), (std::vector<INT>{2}));
    SetLast(CSP_ListViewDisplayInfo::kOpDelete);
    EXPECT_TRUE(list.Undo(&model.data)) << "the snapshot is still there";
}

// The special-page features with rules that act only while an add dialog is open.
class CSPConstraintFixture : public CSPListFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it prepares the model and the rules that the dialog
        // flags are added to.
        CSPListFixture::SetUp();
        for (const char* flag : {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog", "IsOpenAddExceptionsDialog"})
            model.table.Feature(flag, {"False", "True"});
        model.table.Feature("OpenAddCovers", {});
        model.table.Feature("OpenAddInserts", {});
        model.table.Feature("OpenAddExceptions", {});
    }
    void TearDown() override
    {
        // The manager is the process's: its lists go back to empty.
        model.Rules("");
        // Emptying the rules alone is not enough: the manager keeps the results of its last
        // evaluation. Evaluating again without rules stops this test's constraints from reaching
        // the next one.
        CSPConstraintMgr::GetInstance()->EvaluateWithDialogsOpen(&model.data);
    }
    // Builds a rule set that takes effect only while the given flag is "True". The manager sets
    // the flags for the length of its evaluation, so such rules reach its lists although no dialog
    // is open. Two sets in one text need different names, as with "Second".
    std::string WhileOpen(const char* flag, const std::string& rule, const char* name = "Open")
    {
        return plvtest::RuleSet(name, {std::string("LIST(") + flag + ".True,NORMAL,NONE,)", rule});
    }
    CSPConstraintMgr& manager = *CSPConstraintMgr::GetInstance();
};

TEST_F(CSPConstraintFixture, OptionsDimmedOrHiddenWithTheDialogsOpenConstrainTheirPages)
{
    // The elements live outside the case table because the cases refer to them by pointer.
    const CSP_CoverElement frontOnly("FrontOnly", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0, 1, 0);
    const CSP_CoverElement both("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0, 1, 0);
    const CSP_CoverElement back("Both", "A4", "White", "Plain", "PrintFront", "Off", "Millimeter", 0, 0, 2, 0);
    const CSP_InsertElement insertA3("After", "A3", "White", "Plain", "Off", "Millimeter", 1, 2, 0, 0, 0);
    const CSP_InsertElement before("Before", "A4", "White", "Plain", "Off", "Millimeter", 1, 0, 0, 0, 0);
    const CSP_ExceptionElement simplex("A4", "White", "Plain", "Simplex", "Millimeter", 2, 2, 0, 0, 0);
    struct CCase
    {
        const char* name;
        std::string rules;
        std::vector<const CSPElement*> constrained, free;
    };
    // Hidden and dimmed options constrain the pages that use them, NOTALLOW does not. A hidden
    // insert option leaves its inserts free, whereas a hidden paper size constrains them. The back
    // cover is tested with the front cover's printing options, which is why PrintFront catches it.
    const CCase cases[] = {
        {"HIDE of a cover option while the covers dialog is open",
         WhileOpen("IsOpenAddCoversDialog", "LIST(CoverOptions.FrontOnly,HIDE,NONE,)"),
         {&frontOnly},
         {&both, &insertA3}},
        {"NOTALLOW never constrains", WhileOpen("IsOpenAddCoversDialog", "LIST(CoverOptions.FrontOnly,NOTALLOW,NONE,)"),
         {},
         {&frontOnly}},
        {"a hidden paper size; a hidden insert option is not tested",
         WhileOpen("IsOpenAddInsertsDialog", "LIST(SPPaperSize.A3,HIDE,NONE,)") +
             WhileOpen("IsOpenAddInsertsDialog", "LIST(InsertOptions.Before,HIDE,NONE,)", "Second"),
         {&insertA3},
         {&before}},
        {"the back cover against the front cover's printing options",
         WhileOpen("IsOpenAddCoversDialog", "LIST(CoverPrintingOptions.PrintFront,DIMOUT,NONE,)"),
         {&back},
         {&frontOnly}},
        {"an exception's duplex", WhileOpen("IsOpenAddExceptionsDialog", "LIST(ExceptionDuplex.Simplex,DIMOUT,NONE,)"),
         {&simplex},
         {&both}},
        {"rules of closed dialogs do nothing", plvtest::RuleSet("Closed", {"LIST(IsOpenAddCoversDialog.False,NORMAL,NONE,)", "LIST(CoverOptions.FrontOnly,HIDE,NONE,)"}),
         {},
         {&frontOnly}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.Rules(c.rules);
        manager.EvaluateWithDialogsOpen(&model.data);
        for (const CSPElement* e : c.constrained) EXPECT_TRUE(manager.IsElementConstrained(&model.data, e));
        for (const CSPElement* e : c.free) EXPECT_FALSE(manager.IsElementConstrained(&model.data, e));
        for (const char* flag : {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog", "IsOpenAddExceptionsDialog"})
            EXPECT_EQ(model.table.options[flag], "False") << flag << " has its earlier value";
        // A second evaluation must replace the earlier results. If it appended to them, the cover
        // options would be listed twice after this call.
        const std::vector<std::string> first = manager.CoverOptions();
        manager.EvaluateWithDialogsOpen(&model.data);
        EXPECT_EQ(manager.CoverOptions(), first) << "nothing accumulates";
    }
    EXPECT_EQ(CSPConstraintMgr::GetInstance(), &manager);
}

TEST_F(CSPConstraintFixture, AFailingQueryStillPutsTheFlagsBack)
{
    // Throws in the middle of the evaluation, when the flags are already switched on, so that only
    // a clean-up that also runs on exceptions can restore them.
    struct CFailingData : plvtest::CControlsDataMgr
    {
        bool EvaluateRulesEx(PVOID, INT, const char*, CCstOptionsInfo*) override
        {
            throw std::runtime_error("the rules cannot be read");
        }
    } failing;
    // Uses the fixture's table, so the flags that the manager changes through this object can be
    // checked in the model below.
    failing.SetDeviceModelMgr(&model.table);
    // A value that is neither "True" nor "False" shows that the old value itself is put back and
    // not a fixed "False".
    model.table.options["IsOpenAddInsertsDialog"] = "Maybe";
    EXPECT_THROW(manager.EvaluateWithDialogsOpen(&failing), std::runtime_error);
    EXPECT_EQ(model.table.options["IsOpenAddCoversDialog"], "False");
    EXPECT_EQ(model.table.options["IsOpenAddInsertsDialog"], "Maybe");
    EXPECT_EQ(model.table.options["IsOpenAddExceptionsDialog"], "False");
}

TEST_F(CSPConstraintFixture, UndoIsRefusedWhenItWouldBringBackDimmedPages)
{
    plvtest::CSPBytes bytes;
    // The insert uses paper size code 8, "A3", which is the option hidden in one of the cases. No
    // page uses "SpecifySize", so hiding that one leaves undo available.
    bytes.Cover(1, 1).Insert(3, 1, 1, 8).Exception(5, 6);
    struct CCase
    {
        const char* name;
        std::string rules;
        std::initializer_list<size_t> deleted;
        bool undo;
    };
    // The whole snapshot is judged, not just the rows that undo would add. With the inserts'
    // button dimmed only the exception is deleted, yet undo is refused because the snapshot still
    // contains an insert.
    const CCase cases[] = {
        {"no rules", "", {0, 1, 2}, true},
        {"the covers' add button dimmed, a cover in the snapshot",
         plvtest::RuleSet("Covers", {"LIST(OpenAddCovers,DIMOUT,NONE,)"}), {0}, false},
        {"the inserts' add button dimmed",
         plvtest::RuleSet("Inserts", {"LIST(OpenAddInserts,DIMOUT,NONE,)"}), {2}, false},
        {"the insert's paper size hidden while its dialog is open",
         WhileOpen("IsOpenAddInsertsDialog", "LIST(SPPaperSize.A3,HIDE,NONE,)"), {1}, false},
        {"a hidden paper size that no page uses",
         WhileOpen("IsOpenAddInsertsDialog", "LIST(SPPaperSize.SpecifySize,HIDE,NONE,)"), {1}, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        model.Rules(c.rules);
        Load(bytes);
        Select(c.deleted);
        ASSERT_TRUE(list.DeleteSelectedAndSync(&model.data));
        SetLast(CSP_ListViewDisplayInfo::kOpDelete);
        // The manager answers from its last evaluation, so the new rules count only after this
        // call. Without it the queries below would be judged by the previous case's rules.
        manager.EvaluateWithDialogsOpen(&model.data);
        EXPECT_EQ(list.CanUndo(&model.data), c.undo);
        EXPECT_EQ(list.IsUndoConstrained(&model.data), !c.undo);
    }
}

TEST(CSPListTest, IsMultipleEditOnlyWhileEditingSeveralOfOneKind)
{
    plvtest::CControlsModel model;
    plvtest::AddSpecialPageFeatures(model.table);
    model.Rules("");
    model.table.featureData["SpecialPagesSummary"] = plvtest::CSPBytes().Insert(2).Insert(3).Exception(5, 5).Bytes();
    CSP_ListViewDisplayInfo list;
    ASSERT_TRUE(list.LoadFromSettings(&model.data));
    // Loading has already selected row 0, so this makes two selected inserts. The test depends on
    // that first selection.
    list.GetElement(1)->SetState(CSPElement::kSelected);
    const INT edit = CSP_ListViewDisplayInfo::kOpEdit;
    EXPECT_FALSE(IsMultipleEdit(&list)) << "no dialog open";
    // Several selected entries of one kind are not enough: the list also has to be in edit mode,
    // as the refusal just before shows.
    list.SetMode(&edit);
    EXPECT_TRUE(IsMultipleEdit(&list));
    list.NoneSelected();
    list.GetElement(0)->SetState(CSPElement::kSelected);
    EXPECT_FALSE(IsMultipleEdit(&list)) << "one insert";
    // Adds the exception to the selected insert. Two entries are selected again, but of different
    // kinds, so this is no multiple edit.
    list.GetElement(2)->SetState(CSPElement::kSelected);
    EXPECT_FALSE(IsMultipleEdit(&list)) << "mixed kinds";
}

} // namespace
} // namespace Zqpf
