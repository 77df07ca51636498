/*
 * Checks adding, updating, deleting and undoing in the special page list, and its packed form, by
 * comparing lists written as short texts. A list class derived from the real one turns text into
 * elements and back, and a fixture supplies the printer features that the operations read through
 * the model. One test runs a table of edits and compares return code, list, undo snapshot and
 * modified flag for each row. Two short tests cover undo of a moved insert and the page comparison
 * for one insert. The last applies random edits to one growing list and checks order, size and
 * reloading after each step.
 */
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "ui/controls/testhelpers/sp_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// A list built and read as text: "F/A4" front cover, "B/A4" back cover, "I3/A4" an insert after
// page 3 ("I0" before the first page), "E1-3/A4" an exception; a leading "*" selects the
// element, a trailing ":Both" gives a cover its cover option (else "FrontOnly" or "BackOnly").
class CEditList : public CSP_ListViewDisplayInfo
{
public:
    // Fills the element list directly, without the edit operations, so a test can start from any
    // state. The undo list is emptied too, which is why a later Snapshot() is "" unless the
    // operation under test took one.
    void Build(const std::string& text)
    {
        ClearElements();
        ClearUndoElements();
        std::istringstream words(text);
        for (std::string word; words >> word;) m_elements.push_back(Parse(word));
    }
    // Leaves out the selection and the cover option, so two lists that differ only in those give
    // the same text. Exceptions are written with both ends, so one built from "E5" reads back as
    // "E5-5/A4".
    static std::string Describe(const CElementList& elements)
    {
        std::string text;
        for (const std::unique_ptr<CSPElement>& e : elements) {
            if (!text.empty()) text += ' ';
            switch (e->GetKind()) {
            case CSPElement::kFrontCover:
                text += "F";
                break;
            case CSPElement::kBackCover:
                text += "B";
                break;
            case CSPElement::kInsert:
                text += "I" + std::to_string(e->GetInsertPage());
                break;
            default:
                text += "E" + std::to_string(e->GetFirstPage()) + "-" + std::to_string(e->GetLastPage());
            }
            text += "/" + e->GetPaperSize();
        }
        return text;
    }
    std::string Elements() const { return Describe(m_elements); }
    std::string Snapshot() const { return Describe(m_undoElements); }
    const CElementList& SnapshotElements() const { return m_undoElements; }

private:
    // Takes the word by value because it is trimmed step by step: the star first, then the option
    // after the colon, then the split at the slash. "*F/A3:Both" becomes selected, option "Both",
    // then "F/A3" with size "A3". The word must not be empty, which reading with >> ensures.
    static std::unique_ptr<CSPElement> Parse(std::string word)
    {
        const bool selected = word[0] == '*';
        if (selected) word.erase(0, 1);
        std::string coverOption;
        if (const size_t colon = word.find(':'); colon != std::string::npos) {
            coverOption = word.substr(colon + 1);
            word.resize(colon);
        }
        const size_t slash = word.find('/');
        const std::string size = slash == std::string::npos ? "A4" : word.substr(slash + 1);
        // The length is slash - 1 because the kind letter is skipped: in "I3/A4" the slash is at
        // 2, so one character, "3", is taken. Without a slash the rest of the word is the page
        // text.
        const std::string pages = word.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        const INT state = selected ? CSPElement::kSelected : 0;
        std::unique_ptr<CSPElement> e;
        if (word[0] == 'F' || word[0] == 'B') {
            const bool back = word[0] == 'B';
            // A front and a back cover built without an option are two single covers. A pair that
            // belongs together has to say ":Both" on each of them.
            if (coverOption.empty()) coverOption = back ? "BackOnly" : "FrontOnly";
            e = std::make_unique<CSP_CoverElement>(
                coverOption, size, "White", "Plain", "Blank", "Off", "Millimeter", 0, 0,
                back ? CSPElement::kBackCover : CSPElement::kFrontCover, state);
        } else if (word[0] == 'I') {
            const INT page = std::stoi(pages);
            // Page 0 stands for the place before the first page, so it is stored with the option
            // "Before"; other pages use "After".
            e = std::make_unique<CSP_InsertElement>(page == 0 ? "Before" : "After", size, "White", "Plain",
                                                    "Off", "Millimeter", 1, page, 0, 0, state);
        } else {
            // A single page works without a special case. With no dash, find gives npos, so the
            // first substr takes the whole text, and npos + 1 wraps to 0, so the second takes the
            // whole text as well: "5" gives 5 to 5.
            const size_t dash = pages.find('-');
            e = std::make_unique<CSP_ExceptionElement>(size, "White", "Plain", "None", "Millimeter",
                                                       std::stoi(pages.substr(0, dash)),
                                                       std::stoi(pages.substr(dash + 1)), 0, 0, state);
        }
        return e;
    }
};

// `count` elements "I<page>" or "E<page>-<page>" on the pages from `first` on, `step` apart.
std::string SPRunOf(char kind, int count, int first = 1, int step = 1, const std::string& size = "A4")
{
    // SPRunOf('E', 3, 2, 2) gives "E2-2/A4 E4-4/A4 E6-6/A4". A count of 0 gives an empty text,
    // which Build reads as an empty list.
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string page = std::to_string(first + i * step);
        text +=
            std::string(text.empty() ? "" : " ") + kind + page + (kind == 'E' ? "-" + page : "") + "/" + size;
    }
    return text;
}

// Holds one model and one list for a test. The operations get their input from the options in the
// model's table, so a test sets options there first and then calls the list with model.data.
class CSPListEditFixture : public ::testing::Test
{
protected:
    // Runs once before each test through gtest and again by hand for each table row, so it has to
    // put back the options and maximum pages that the row before changed.
    void SetUp() override
    {
        plvtest::AddSpecialPageFeatures(model.table);
        model.table.Feature("SPPaperSize", {"A4", "A3", "A5", "SpecifySize", "Z1", "Z2"});
        // Two sizes showing one name.
        model.table.optionNames[{"SPPaperSize", "Z1"}] = u"Custom";
        // Since both sizes show as "Custom", only their keywords tell them apart. The table row
        // that adds E4-5/Z2 after E1-3/Z1 relies on this and expects two exceptions, not E1-5.
        model.table.optionNames[{"SPPaperSize", "Z2"}] = u"Custom";
        model.Rules("");
        auto& o = model.table.options;
        o["SPPaperSize2nd"] = "A4";
        o["SPPaperColor2nd"] = "White";
        o["SPPaperType2nd"] = "Plain";
        o["SPTray8Inserter2nd"] = "Off";
        o["BackCoverPrintingOptions"] = "Blank";
        for (const char* n :
             {"SPCustomPageLength", "SPCustomPageWidth", "SPCustomPageLength2nd", "SPCustomPageWidth2nd"})
            o[n] = "0";
        // These defaults let a row name only what matters to it: one insert after the given page,
        // and page lists that stay empty until a row fills them.
        o["InsertQuantity"] = "1";
        o["InsertOptions"] = "After";
        o["InsertPages"] = "";
        o["ExceptionPages"] = "";
        // With "Off" an update writes the current paper options into the selected elements. The
        // row for several inserts turns the size switch "On" and expects the sizes A4 and A3 to
        // survive although A5 is set.
        for (const char* n : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange",
                              "ExceptionDuplexNoChange"})
            o[n] = "Off";
        // The maximum page gives an open range its end: with 11, "9-" means pages 9 to 11. Rows
        // replace or remove it through the key "max".
        for (const char* pages : {"InsertPages", "ExceptionPages"})
            model.table.featureAttributes[{pages, "*MaxValue:"}] = {"9999"};
        model.table.featureAttributes[{"CoverPrintingOptions", "DefaultOption"}] = {"Blank"};
        model.table.featureAttributes[{"BackCoverPrintingOptions", "DefaultOption"}] = {"Blank"};
    }

    plvtest::CControlsModel model;
    CEditList list;
};

// Names the list operation a table row calls; the switch in the test's loop maps each value to its
// method.
enum class SPEditOp
{
    Covers,
    Inserts,
    UpdateInserts,
    Exceptions,
    UpdateExceptions
};

// One row of the table: the list before, the options to change, the operation, and what must come
// out. In the rows, 0 means done, 1 refused input, 3 more than 250 exceptions and 5 a selection of
// the wrong kind.
struct CSPEditCase
{
    const char* name;
    std::string before;
    // Option values laid over the fixture's defaults. The key "max" is no feature: it sets the
    // maximum page of both page lists, and an empty value removes that attribute altogether.
    std::map<std::string, std::string> features;
    SPEditOp op;
    INT code;
    std::string after;    // "=" for the list as before
    std::string snapshot; // "=" for the list before the call; the snapshot starts empty
};

TEST_F(CSPListEditFixture, PlacesJoinsCutsAndRefusesAsTheTableSays)
{
    // Two more pages make 251 inserts, one beyond the limit, and the whole call must be refused
    // rather than filled up to 250.
    const std::string many = SPRunOf('I', 249, 1);
    const std::string full = SPRunOf('I', 250, 1);
    // 249 exceptions of one page inside one of other paper that spans them all: cutting it around
    // each one gives 499 exceptions.
    const std::string overlapping = "E1-1000/A3 " + SPRunOf('E', 249, 2, 2, "A4");
    // Selects the 249 one-page exceptions but not E1-1000/A3, which has no space before it. The
    // search goes on at + 2, on the E just moved behind the star, so the same element is not found
    // again.
    std::string allSelected = overlapping;
    for (size_t at = allSelected.find(" E"); at != std::string::npos; at = allSelected.find(" E", at + 2))
        allSelected.replace(at, 2, " *E");
    // Several rows guard arithmetic. In "300-1, 1-300" a plain last - first + 1 would count -298 +
    // 300 = 2 pages and slip under the limit. Cut to 16 bits, page 70000 would become 4464 and a
    // quantity of 65536 would become 0. A range open to 2147483647 has to be refused by its count,
    // because a loop up to and including that page would overflow its INT.
    const std::vector<CSPEditCase> cases = {
        {"inserts placed by page, after inserts of their page and exceptions starting there",
         "I4/A3 E5-5/A3",
         {{"InsertPages", "2, 4-5"}},
         SPEditOp::Inserts,
         0,
         "I2/A4 I4/A3 I4/A4 E5-5/A3 I5/A4",
         "="},
        {"page 0 counts one insert before the first page",
         "",
         {{"InsertPages", "0-2"}},
         SPEditOp::Inserts,
         0,
         "I0/A4 I1/A4 I2/A4",
         "="},
        {"an insert before the first page goes after the others of its kind",
         "I0/A3 I2/A3",
         {{"InsertOptions", "Before"}},
         SPEditOp::Inserts,
         0,
         "I0/A3 I0/A4 I2/A3",
         "="},
        {"no insert before the first page behind a front cover",
         "F/A4",
         {{"InsertOptions", "Before"}},
         SPEditOp::Inserts,
         0,
         "F/A4",
         "="},
        {"249 inserts and two pages", many, {{"InsertPages", "300-301"}}, SPEditOp::Inserts, 1, "=", ""},
        {"a range that runs backwards counts no negative number",
         "",
         {{"InsertPages", "300-1, 1-300"}},
         SPEditOp::Inserts,
         1,
         "=",
         ""},
        {"5-3", "", {{"InsertPages", "5-3"}}, SPEditOp::Inserts, 1, "=", ""},
        {"an open end at a maximum page of 2147483647",
         "",
         {{"InsertPages", "5-"}, {"max", "2147483647"}},
         SPEditOp::Inserts,
         1,
         "=",
         ""},
        {"an open end at the maximum page",
         "",
         {{"InsertPages", "9-"}, {"max", "11"}},
         SPEditOp::Inserts,
         0,
         "I9/A4 I10/A4 I11/A4",
         "="},
        {"no maximum page", "", {{"InsertPages", "3"}, {"max", ""}}, SPEditOp::Inserts, 1, "=", ""},
        {"a negative maximum page",
         "",
         {{"ExceptionPages", "3"}, {"max", "-1"}},
         SPEditOp::Exceptions,
         1,
         "=",
         ""},
        {"a text that is no page list", "", {{"InsertPages", "1a2"}}, SPEditOp::Inserts, 1, "=", ""},
        {"before the first page with 250 inserts",
         full,
         {{"InsertOptions", "Before"}},
         SPEditOp::Inserts,
         1,
         "=",
         ""},
        {"a page of 70000", "", {{"InsertPages", "70000"}, {"max", "99999"}}, SPEditOp::Inserts, 1, "=", ""},
        {"a quantity beyond 16 bits",
         "",
         {{"InsertPages", "2"}, {"InsertQuantity", "65536"}},
         SPEditOp::Inserts,
         1,
         "=",
         ""},
        {"a negative custom width",
         "",
         {{"ExceptionPages", "2"}, {"SPCustomPageWidth", "-1"}},
         SPEditOp::Exceptions,
         1,
         "=",
         ""},
        {"exception ranges of one paper joined",
         "E1-3/A4 E6-8/A4",
         {{"ExceptionPages", "4-5"}},
         SPEditOp::Exceptions,
         0,
         "E1-8/A4",
         "="},
        {"a range of other paper cuts through",
         "E1-10/A4",
         {{"ExceptionPages", "4-6"}, {"SPPaperSize", "A3"}},
         SPEditOp::Exceptions,
         0,
         "E1-3/A4 E4-6/A3 E7-10/A4",
         "="},
        {"a range of other paper covers one",
         "E5-6/A4",
         {{"ExceptionPages", "1-10"}, {"SPPaperSize", "A3"}},
         SPEditOp::Exceptions,
         0,
         "E1-10/A3",
         "="},
        {"two papers without names of their own are not joined",
         "E1-3/Z1",
         {{"ExceptionPages", "4-5"}, {"SPPaperSize", "Z2"}},
         SPEditOp::Exceptions,
         0,
         "E1-3/Z1 E4-5/Z2",
         "="},
        {"exceptions among the covers and inserts by page",
         "F/A4 I2/A4 I7/A4 B/A4",
         {{"ExceptionPages", "2-3, 9"}},
         SPEditOp::Exceptions,
         0,
         "F/A4 E2-3/A4 I2/A4 I7/A4 E9-9/A4 B/A4",
         "="},
        {"a 251st exception",
         SPRunOf('E', 250, 1, 2),
         {{"ExceptionPages", "1000"}},
         SPEditOp::Exceptions,
         3,
         "=",
         ""},
        {"an edit whose cuts pass 250 exceptions",
         allSelected,
         {{"SPPaperSize", "A5"}},
         SPEditOp::UpdateExceptions,
         3,
         "=",
         ""},
        {"edited exceptions join those of their new paper",
         "*E1-2/A4 E3-4/A3 *E5-6/A4",
         {{"SPPaperSize", "A3"}},
         SPEditOp::UpdateExceptions,
         0,
         "E1-6/A3",
         "="},
        {"one edited exception moves to its new pages",
         "*E1-2/A4 E5-6/A4",
         {{"ExceptionPages", "3-4"}},
         SPEditOp::UpdateExceptions,
         0,
         "E3-6/A4",
         "="},
        {"one edited exception refused: the list back, the snapshot of before",
         "*E1-2/A4",
         {{"ExceptionPages", "4-3"}},
         SPEditOp::UpdateExceptions,
         1,
         "=",
         "="},
        {"an exception edit over an insert", "*I3/A4", {}, SPEditOp::UpdateExceptions, 5, "=", ""},
        {"an insert edited in place",
         "*I3/A4 I5/A4",
         {{"InsertPages", "3"}, {"SPPaperSize", "A3"}},
         SPEditOp::UpdateInserts,
         0,
         "I3/A3 I5/A4",
         "="},
        {"an insert edited onto another page",
         "*I3/A4 I5/A4",
         {{"InsertPages", "7"}, {"SPPaperSize", "A3"}},
         SPEditOp::UpdateInserts,
         0,
         "I5/A4 I7/A3",
         "="},
        {"several inserts keep what has no change",
         "*I3/A4 *I5/A3",
         {{"SPPaperSize", "A5"}, {"SPPaperSizeNoChange", "On"}, {"InsertPages", "1-2"}},
         SPEditOp::UpdateInserts,
         0,
         "I3/A4 I5/A3",
         "="},
        {"an insert edit over mixed kinds", "*I3/A4 *E4-4/A4", {}, SPEditOp::UpdateInserts, 5, "=", ""},
        {"a front cover replaces a back cover alone, the inserts before page 1 go",
         "I0/A4 I3/A4 B/A4",
         {{"CoverOptions", "FrontOnly"}},
         SPEditOp::Covers,
         0,
         "F/A4 I3/A4",
         "="},
        {"the same front cover twice: nothing changes, no snapshot",
         "F/A4 I3/A4",
         {{"CoverOptions", "FrontOnly"}},
         SPEditOp::Covers,
         0,
         "=",
         ""},
        {"a new front cover replaces the old",
         "F/A4 I3/A4",
         {{"CoverOptions", "FrontOnly"}, {"SPPaperSize", "A3"}},
         SPEditOp::Covers,
         0,
         "F/A3 I3/A4",
         "="},
        {"both covers over inserts before page 1",
         "I0/A4 I0/A3 I3/A4",
         {{"CoverOptions", "Both"}, {"SPPaperSize2nd", "A3"}},
         SPEditOp::Covers,
         0,
         "F/A4 I3/A4 B/A3",
         "="},
        {"both covers again unchanged",
         "F/A4:Both I3/A4 B/A4:Both",
         {{"CoverOptions", "Both"}},
         SPEditOp::Covers,
         0,
         "=",
         ""},
        {"a back cover replaces both",
         "F/A4:Both B/A4:Both",
         {{"CoverOptions", "BackOnly"}},
         SPEditOp::Covers,
         0,
         "B/A4",
         "="},
        {"no covers", "F/A4 I3/A4 B/A4", {{"CoverOptions", "None"}}, SPEditOp::Covers, 0, "I3/A4", "="},
        {"a cover of a custom size beyond 16 bits",
         "",
         {{"CoverOptions", "FrontOnly"}, {"SPCustomPageLength", "70000"}},
         SPEditOp::Covers,
         1,
         "=",
         ""},
    };
    for (const CSPEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a size of A3 or a missing maximum page would carry over into the next row.
        SetUp();
        for (const auto& [feature, value] : c.features) {
            if (feature != "max") {
                model.table.options[feature] = value;
                continue;
            }
            for (const char* pages : {"InsertPages", "ExceptionPages"}) {
                // Erasing differs from storing an empty text: the row "no maximum page" needs the
                // attribute to be absent.
                if (value.empty())
                    model.table.featureAttributes.erase({pages, "*MaxValue:"});
                else
                    model.table.featureAttributes[{pages, "*MaxValue:"}] = {value};
            }
        }
        // Starts from a value other than "Blank", so the check after the call proves that insert
        // and exception operations reset the option, also when they refuse the edit.
        if (c.op != SPEditOp::Covers)
            model.table.options["CoverPrintingOptions"] = "PrintFront"; // reset to "Blank"
        list.Build(c.before);
        // Read back from the list instead of taken from c.before, because Describe drops the stars
        // and cover options that the row's text may hold.
        const std::string before = list.Elements();
        // The list object is shared by all rows, so the flag may still be set from the row before.
        list.SetModified(false);
        // No row expects -1, so an operation missing from the switch would show up as a wrong
        // code.
        INT code = -1;
        switch (c.op) {
        case SPEditOp::Covers:
            code = list.SetCovers(&model.data);
            break;
        case SPEditOp::Inserts:
            code = list.AddInserts(&model.data);
            break;
        case SPEditOp::UpdateInserts:
            code = list.UpdateSelectedInserts(&model.data);
            break;
        case SPEditOp::Exceptions:
            code = list.AddExceptions(&model.data);
            break;
        case SPEditOp::UpdateExceptions:
            code = list.UpdateSelectedExceptions(&model.data);
            break;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(list.Elements(), c.after == "=" ? before : c.after);
        EXPECT_EQ(list.Snapshot(), c.snapshot == "=" ? before : c.snapshot);
        // A snapshot alone does not mean a change: the refused edit of "*E1-2/A4" to pages "4-3"
        // leaves a snapshot but returns 1, and the list must then count as unmodified.
        EXPECT_EQ(list.IsModified(), c.snapshot == "=" && code == 0);
        if (c.op != SPEditOp::Covers) EXPECT_EQ(model.table.options["CoverPrintingOptions"], "Blank");
        // Describe does not show the cover option, so it is checked here on each cover that a
        // changed list holds. With "None" no cover is left and the loop checks nothing.
        if (c.op == SPEditOp::Covers && code == 0 && c.after != "=") {
            const std::string option = c.features.at("CoverOptions");
            for (const auto& e : list.GetElements())
                if (e->GetKind() == CSPElement::kFrontCover || e->GetKind() == CSPElement::kBackCover)
                    EXPECT_EQ(e->GetCoverOption(), option);
        }
    }
}

// Moving the insert from page 3 to 7 also moves it behind I5, so undo has to bring back its place
// in the list as well as its page.
TEST_F(CSPListEditFixture, AMovedInsertComesBackWithUndo)
{
    list.Build("*I3/A4 I5/A4");
    model.table.options["InsertPages"] = "7";
    ASSERT_EQ(list.UpdateSelectedInserts(&model.data), 0);
    ASSERT_EQ(list.Elements(), "I5/A4 I7/A4");
    const INT edit = CSP_ListViewDisplayInfo::kOpEdit;
    // The list is told which action came last before Undo is called, as the random test also does
    // after each step.
    list.SetLastAction(&edit);
    ASSERT_TRUE(list.Undo(&model.data));
    EXPECT_EQ(list.Elements(), "I3/A4 I5/A4");
}

// Only a text that reads as the single page 3 counts as unchanged, with spaces around it or as
// "3-3". "3,3" counts as a change although it names no other page, and so do open ranges and an
// empty text.
TEST_F(CSPListEditFixture, IsInsertPageChangedOnlyForAnotherSinglePage)
{
    list.Build("I3/A4");
    // Points into the list, so the list must not be rebuilt while the loop runs; only the option
    // changes between the checks.
    const CSPElement* insert = list.GetElement(0);
    for (const auto& [pages, changed] : std::vector<std::pair<std::string, bool>>{{"3", false},
                                                                                  {" 3 ", false},
                                                                                  {"7", true},
                                                                                  {"3-3", false},
                                                                                  {"3-4", true},
                                                                                  {"3,3", true},
                                                                                  {"3-", true},
                                                                                  {"-3", true},
                                                                                  {"", true}}) {
        model.table.options["InsertPages"] = pages;
        EXPECT_EQ(list.IsInsertPageChanged(&model.data, insert), changed) << pages;
    }
}

// Seeded random adds, updates, deletes and undos: after every step the list stays in print
// order, packs into its 8283 bytes with every element, and loads back as it is.
TEST_F(CSPListEditFixture, RandomEditsKeepTheListWhole)
{
    list.LoadOptionCodes(&model.data);
    // The fixed seed repeats the same edits on each run. The distributions may differ between
    // standard libraries, so a failing step number holds only for the library it was seen with.
    std::mt19937 random(20261218);
    // Each entry is equally likely, so naming a value twice doubles its chance: {"After", "After",
    // "Before"} gives "After" two times in three. The list must not be empty, since size() - 1
    // would wrap.
    auto pick = [&](std::initializer_list<const char*> values) {
        return std::string(
            values.begin()[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)]);
    };
    // Builds one to three ranges such as "5-8, 40", which may overlap or come in any order. A
    // start of 5 with length 3 gives "5-8", four pages. One text can name up to 3 * 41 = 123
    // pages, so repeated adds can run into the limit of 250.
    auto pages = [&] {
        std::string text;
        const int ranges = std::uniform_int_distribution<int>(1, 3)(random);
        for (int i = 0; i < ranges; ++i) {
            const int first = std::uniform_int_distribution<int>(0, 120)(random);
            const int length = std::uniform_int_distribution<int>(0, 40)(random);
            text += (i ? ", " : "") + std::to_string(first) +
                    (length ? "-" + std::to_string(first + length) : "");
        }
        return text;
    };
    // The list is carried from step to step, so later edits meet the cuts, joins and undo state
    // that earlier ones left. The trace prints the list as it was before the step.
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + ": " + list.Elements());
        auto& o = model.table.options;
        o["SPPaperSize"] = pick({"A4", "A3", "SpecifySize"});
        o["SPPaperSize2nd"] = pick({"A4", "A3"});
        o["SPPaperColor"] = pick({"White", "Blue"});
        o["SPPaperType"] = pick({"Plain", "Thick"});
        o["ExceptionDuplex"] = pick({"None", "Simplex"});
        // 65535 is the largest width that fits into 16 bits, so the packed form is tried at its
        // upper end too.
        o["SPCustomPageWidth"] = pick({"0", "2100", "65535"});
        o["SPPaperSizeNoChange"] = pick({"On", "Off"});
        const int what = std::uniform_int_distribution<int>(0, 7)(random);
        INT action = CSP_ListViewDisplayInfo::kOpNone;
        // Selects about one element in three afresh, whatever its kind, so updates and deletes
        // also meet empty and mixed selections.
        for (const auto& e : list.GetElements())
            e->SetState(std::uniform_int_distribution<int>(0, 2)(random) == 0 ? CSPElement::kSelected : 0);
        // The return codes are ignored on purpose: a refused edit is a valid step, and the checks
        // below must hold after it as well. Inserts and exceptions have two numbers each and so
        // come up twice as often as the other actions.
        switch (what) {
        case 0:
            o["CoverOptions"] = pick({"None", "FrontOnly", "BackOnly", "Both", "BothDifferent"});
            list.SetCovers(&model.data);
            action = CSP_ListViewDisplayInfo::kOpAddCovers;
            break;
        case 1:
        case 2:
            o["InsertOptions"] = pick({"After", "After", "Before"});
            o["InsertPages"] = pages();
            list.AddInserts(&model.data);
            action = CSP_ListViewDisplayInfo::kOpAddInserts;
            break;
        case 3:
        case 4:
            o["ExceptionPages"] = pages();
            list.AddExceptions(&model.data);
            action = CSP_ListViewDisplayInfo::kOpAddExceptions;
            break;
        case 5:
            o["InsertPages"] = pages();
            o["ExceptionPages"] = pages();
            // Both updates are called without looking at the selection, since each answers a
            // selection of the wrong kind with a code instead of editing it.
            list.UpdateSelectedInserts(&model.data);
            list.UpdateSelectedExceptions(&model.data);
            action = CSP_ListViewDisplayInfo::kOpEdit;
            break;
        case 6:
            list.DeleteSelected();
            action = CSP_ListViewDisplayInfo::kOpDelete;
            break;
        default:
            list.Undo(&model.data);
            action = CSP_ListViewDisplayInfo::kOpUndo;
        }
        // Set after the operation, even when it was refused, so an Undo in the next step runs with
        // this action as the last one.
        list.SetLastAction(&action);

        const auto& elements = list.GetElements();
        for (size_t i = 0; i < elements.size(); ++i) {
            const CSPElement* e = elements[i].get();
            if (e->GetKind() == CSPElement::kFrontCover) EXPECT_EQ(i, 0u);
            if (e->GetKind() == CSPElement::kBackCover) EXPECT_EQ(i + 1, elements.size());
            // Compares with every later exception, not just the next element, because inserts may
            // stand between two exceptions. The comparison is strict: E4-5 may follow E1-3, but
            // E3-5 would share page 3 and fail.
            if (e->GetKind() == CSPElement::kException)
                for (size_t j = i + 1; j < elements.size(); ++j)
                    if (elements[j]->GetKind() == CSPElement::kException)
                        EXPECT_GT(elements[j]->GetFirstPage(), e->GetLastPage())
                            << "exceptions in order, apart";
        }
        // Asserted before packing, so a list that is too long ends the test here instead of being
        // packed.
        ASSERT_LE(list.PackedLength(), CSP_ListViewDisplayInfo::kPackedSize);
        UINT32 size = 0;
        const BYTE* packed = list.GetSummaryData(&size);
        // The block has the same size however many elements there are; the count in its first four
        // bytes tells how many are stored.
        ASSERT_EQ(size, CSP_ListViewDisplayInfo::kPackedSize);
        UINT32 count = 0;
        std::memcpy(&count, packed, 4);
        ASSERT_EQ(count, elements.size());
        // Gives the second list bytes of its own instead of the pointer that the edited list
        // handed out.
        BYTE* copy = new BYTE[size];
        std::memcpy(copy, packed, size);
        // A new list in each step, so what it holds can only come from the packed bytes.
        CSP_ListViewDisplayInfo loaded;
        loaded.LoadFromData(&model.data, copy, size);
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(loaded.GetElementCount(), elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            // The loaded state is put on a clone before comparing, so a difference in selection
            // does not count and the edited list keeps its own.
            std::unique_ptr<CSPElement> stored = elements[i]->Clone();
            stored->SetState(loaded.GetElement(i)->GetState());
            EXPECT_FALSE(stored->IsDifferent(loaded.GetElement(i))) << "element " << i;
        }
    }
}

} // namespace
} // namespace Zqpf
