#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "ui/controls/testhelpers/sp_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace Zqpf {
namespace {

// The first differing offset with the bytes around it.
std::string FirstDifference(const std::vector<BYTE>& got, const std::vector<BYTE>& want)
{
    const size_t n = std::min(got.size(), want.size());
    size_t at = 0;
    while (at < n && got[at] == want[at]) ++at;
    if (at == n && got.size() == want.size()) return {};
    std::string text = "first difference at offset " + std::to_string(at) + ":";
    for (size_t i = at; i < std::min(n, at + 8); ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %02X/%02X", got[i], want[i]);
        text += hex;
    }
    return text;
}

class CSPListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plvtest::AddSpecialPageFeatures(model.table);
        model.Rules("");
        list.Reset();
    }
    // Loads `bytes` as the settings' list.
    void Load(const plvtest::CSPBytes& bytes)
    {
        model.table.featureData["SpecialPagesSummary"] = bytes.Bytes();
        ASSERT_TRUE(list.LoadFromModel(&model.data));
    }
    std::vector<INT> Selection() const
    {
        std::vector<INT> states;
        for (const auto& e : list.GetElements()) states.push_back(e->GetSelectState());
        return states;
    }
    void Select(std::initializer_list<size_t> rows)
    {
        for (const auto& e : list.GetElements()) e->SetSelectState(0);
        for (size_t row : rows) list.GetElement(row)->SetSelectState(CSPElement::kSelected);
    }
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
            SaveUndo();
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
            SetListChanged(true);
        }
    };

    plvtest::CControlsModel model;
    CTestList list;
};

TEST(CSPListTest, OneListPerKeyForTheProcessPackedAsEmpty)
{
    // Sheets on several threads ask for the same list at once: one list.
    std::vector<CSP_ListViewDisplayInfo*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetSPDisplayInfo(7); });
    for (std::thread& thread : threads) thread.join();
    for (CSP_ListViewDisplayInfo* list : seen) EXPECT_EQ(list, seen.front());
    EXPECT_NE(GetSPDisplayInfo(0), seen.front()) << "another key, another list";

    CSP_ListViewDisplayInfo list;
    EXPECT_FALSE(list.HasElements());
    EXPECT_FALSE(list.HasSelection());
    EXPECT_FALSE(list.CanUndo(nullptr));
    EXPECT_TRUE(list.CanAddInsert());
    EXPECT_TRUE(list.CanAddException());
    INT count = -1;
    EXPECT_EQ(list.GetSelectionKind(&count), CSP_ListViewDisplayInfo::kKindMixed);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(list.DeleteAll(nullptr)) << "nothing to delete";
    EXPECT_FALSE(list.DeleteSelected(nullptr));
    EXPECT_FALSE(list.Undo(nullptr));
    EXPECT_FALSE(list.IsListChanged());
    DWORD size = 0;
    const BYTE* packed = list.PackList(&size);
    ASSERT_EQ(size, CSP_ListViewDisplayInfo::kPackedSize);
    const std::vector<BYTE> bytes(packed, packed + size);
    EXPECT_EQ(bytes, std::vector<BYTE>(8283, 0)) << "no entries, the end byte, zeros";
}

TEST_F(CSPListFixture, LoadsTheRecordsAndPacksThemBackByteForByte)
{
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 3, 256, 23, 12, 1, 0).Insert(3, 2).Exception(5, 7, 1, 1).Cover(2, 3, 8, 2, 2, 2, 1);
    model.table.options["NumberInSequence"] = "4";
    Load(bytes);
    ASSERT_EQ(Kinds(), (std::vector<INT>{1, 3, 4, 2}));
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0, 0, 2}))
        << "the first selected, its \"Both\" back cover too";
    EXPECT_TRUE(list.IsListChanged());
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

    DWORD size = 0;
    const BYTE* packed = list.PackList(&size);
    ASSERT_EQ(size, 8283u);
    const std::vector<BYTE> got(packed, packed + size);
    const std::vector<BYTE> want = bytes.Bytes();
    EXPECT_TRUE(got == want) << FirstDifference(got, want);
    EXPECT_EQ(4 + 14 + 17 + 16 + 14, 65) << "the end byte's offset";
    EXPECT_EQ(got[65], 0);
    EXPECT_EQ(got[0], 4);
}

TEST_F(CSPListFixture, UnknownKeywordsAndBrokenDataAsTheStoreHasThem)
{
    // A number without a keyword reads back empty and packs as 0.
    plvtest::CSPBytes bytes;
    bytes.Insert(2, 1, 77);
    Load(bytes);
    ASSERT_EQ(list.GetElementCount(), 1u);
    EXPECT_EQ(list.GetElement(0)->GetPaperType(), "");
    DWORD size = 0;
    EXPECT_EQ(list.PackList(&size)[4 + 6], 0);

    // Data that do not hold together give an empty list.
    std::vector<BYTE> broken = bytes.Bytes();
    broken[4] = 9; // a record of no type
    model.table.featureData["SpecialPagesSummary"] = broken;
    ASSERT_TRUE(list.LoadFromModel(&model.data));
    EXPECT_FALSE(list.HasElements());
    EXPECT_EQ(model.table.options["CoverOptions"], "None") << "unchanged: nothing loaded";
}

TEST_F(CSPListFixture, ReloadingTheSameDataKeepsSelectionAndUndo)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(1).Insert(2).Insert(3);
    Load(bytes);
    Select({2});
    ASSERT_TRUE(list.DeleteAll(&model.data));
    list.SetLastOperation(CSP_ListViewDisplayInfo::kOpDeleteAll);
    ASSERT_TRUE(list.Undo(&model.data));
    list.SetListChanged(false);
    // The settings still hold what the list was loaded from.
    model.table.featureData["SpecialPagesSummary"] = bytes.Bytes();
    Select({1});
    ASSERT_TRUE(list.LoadFromModel(&model.data));
    EXPECT_EQ(Selection(), (std::vector<INT>{0, 2, 0}));
    EXPECT_FALSE(list.IsListChanged());
}

TEST_F(CSPListFixture, SelectionKinds)
{
    plvtest::CSPBytes bytes;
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
        EXPECT_EQ(list.GetSelectionKind(&count), c.kind);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(list.HasEditableSelection(), c.editable);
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
        list.Reset();
        Load(bytes);
        Select(c.rows);
        list.SetFocusedRow(c.focused);
        list.SetListChanged(false);
        ASSERT_TRUE(list.DeleteSelected(&model.data));
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_TRUE(list.IsListChanged());
        EXPECT_EQ(model.table.options["CoverOptions"], c.coverOptions);
    }
}

TEST_F(CSPListFixture, DeleteAllUndoAndASecondUndo)
{
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 1).Insert(3).Exception(5, 6);
    Load(bytes);
    Select({1});
    ASSERT_TRUE(list.DeleteAll(&model.data));
    EXPECT_FALSE(list.HasElements());
    list.SetLastOperation(CSP_ListViewDisplayInfo::kOpDeleteAll);
    EXPECT_TRUE(list.CanUndo(&model.data));
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(Kinds(), (std::vector<INT>{1, 3, 4}));
    EXPECT_EQ(Selection(), (std::vector<INT>{0, 2, 0})) << "the selection as it was";
    EXPECT_EQ(model.table.options["CoverOptions"], "FrontOnly");
    list.SetLastOperation(CSP_ListViewDisplayInfo::kOpUndo);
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
                                                    4, 0, 0));
    list.SetLastOperation(CSP_ListViewDisplayInfo::kOpAddInserts);
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(Kinds(), (std::vector<INT>{3, 4}));
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0})) << "the insert that stood before the new one";

    // An addition at the front: the first entry.
    list.Add(0, std::make_unique<CSP_InsertElement>("Before", "A4", "White", "Plain", "Off", "Millimeter", 1,
                                                    0, 0, 0));
    list.GetElement(1)->SetSelectState(0);
    list.GetElement(2)->SetSelectState(CSPElement::kSelected);
    list.SetLastOperation(CSP_ListViewDisplayInfo::kOpAddInserts);
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0}));
}

TEST_F(CSPListFixture, MovesAndTheirLimits)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(3).Insert(3).Insert(5);
    Load(bytes);
    Select({0});
    EXPECT_FALSE(list.CanMoveSelectionUp(&model.data)) << "the first row";
    EXPECT_TRUE(list.CanMoveSelectionDown(&model.data));
    Select({2});
    EXPECT_TRUE(list.CanMoveSelectionUp(&model.data));
    EXPECT_FALSE(list.CanMoveSelectionDown(&model.data)) << "the last row";
    Select({});
    EXPECT_FALSE(list.CanMoveSelectionUp(&model.data));
    EXPECT_FALSE(list.CanMoveSelectionDown(&model.data));

    Select({1, 2});
    list.SetListChanged(false);
    ASSERT_TRUE(list.MoveSelectionUp());
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 2, 0}));
    EXPECT_EQ(list.GetElement(2)->GetInsertPage(), 3) << "the unselected first entry went to the end";
    EXPECT_TRUE(list.IsListChanged());
    ASSERT_TRUE(list.MoveSelectionDown());
    EXPECT_EQ(Selection(), (std::vector<INT>{0, 2, 2}));
    EXPECT_EQ(list.GetElement(0)->GetInsertPage(), 3);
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
    const CCase cases[] = {
        {"back selects front", 3, {2}, {2, 0, 2}},
        {"front selects back", 3, {0}, {2, 0, 2}},
        {"different covers stay apart", 4, {2}, {0, 0, 2}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CSPBytes bytes;
        bytes.Cover(1, c.coverOption).Insert(2).Cover(2, c.coverOption);
        list.Reset();
        Load(bytes);
        Select(c.rows);
        list.LinkBothCoverSelection();
        EXPECT_EQ(Selection(), c.selection);
    }
}

TEST_F(CSPListFixture, AtMost250InsertsAndExceptions)
{
    for (const int count : {249, 250}) {
        SCOPED_TRACE(count);
        plvtest::CSPBytes inserts;
        for (int i = 0; i < count; ++i) inserts.Insert(1);
        list.Reset();
        Load(inserts);
        EXPECT_EQ(list.CanAddInsert(), count < 250);
        EXPECT_TRUE(list.CanAddException());
        plvtest::CSPBytes exceptions;
        for (int i = 0; i < count; ++i) exceptions.Exception(i + 1, i + 1);
        list.Reset();
        Load(exceptions);
        EXPECT_EQ(list.CanAddException(), count < 250);
        EXPECT_TRUE(list.CanAddInsert());
    }
}

TEST_F(CSPListFixture, ColumnTexts)
{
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
        EXPECT_EQ(e->GetColumnText(0, &model.data), c.pages);
        EXPECT_EQ(e->GetColumnText(1, &model.data), c.kind);
        EXPECT_EQ(e->GetColumnText(2, &model.data), c.paper);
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
    const CCase cases[] = {
        {"Millimeter", ",", u"210,0 x 297,0 mm"},
        {"Inches", ".", u"8.27 x 11.69 Inches"},
        {"Point", ".", u"595 x 842 Points"},
        {"Feet", ".", u""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.units);
        model.table.options["DecimalComma"] = c.separator;
        EXPECT_EQ(FormatSPCustomSize(2100, 2970, c.units, &model.data), c.text);
    }
}

} // namespace
} // namespace Zqpf
