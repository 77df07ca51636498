/*
 * Tests the ticket maker on hand-packed special-pages lists and a small printer description, and
 * compares the XML it appends to a text. Cover, Insert and Exception pack single entries and List
 * frames them; CTicketModel then serves the bytes through the model interface to the maker that
 * Ticket runs. The expected XML is put together by small string builders and compared without its
 * layout, and xmllint checks the tickets against a schema. The last test prints a job of the
 * sample printer and looks at where the ticket stands in its bytes.
 */
#include "render/shell/job/stream/CQULBMaker.h"

#include "render/engine/flow/XLFlow.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/model/testing/CTableModelMgr.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The table model with option lists and the special-page list.
class CTicketModel : public plvtest::CTableModelMgr
{
public:
    // Option names by feature, in the order Option was called. Calling Option twice for the same
    // pair lists the name twice.
    std::map<std::string, std::vector<std::string>> lists;
    // The packed bytes served for SpecialPagesSummary, normally built by List; the tests of broken
    // lists set them raw.
    Bytes summary;
    // Set to false, the list's read fails even though `summary` holds bytes, which tells an
    // unreadable list from an empty one.
    bool summaryReadable = true;

    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out, DWORD) override
    {
        // A feature that was never described fails instead of giving an empty list. The names are
        // added behind what `out` already holds.
        const auto found = lists.find(keyword);
        if (found == lists.end()) return E_FAIL;
        out.insert(out.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) override
    {
        if (keyword != "SpecialPagesSummary" || !summaryReadable) return E_FAIL;
        // Works in two calls: with a null buffer only the length comes back in `*size`, and with a
        // buffer `*size` is first the room offered, then the length written. A buffer that is too
        // small leaves `*size` as it was.
        if (buffer) {
            if (*size < summary.size()) return E_OUTOFMEMORY;
            std::copy(summary.begin(), summary.end(), static_cast<BYTE*>(buffer));
        }
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }

    // An option of `feature` with its code and, when `syntax` is given, its ticket texts.
    void Option(const std::string& feature, const std::string& option, const char* code, const char* syntax = nullptr,
                const char* value = nullptr)
    {
        // The name goes into the option list, the code and texts into the base class's `texts`,
        // keyed by feature, option and attribute. A null argument stores no key, which is how a
        // test describes an option that lacks that text.
        lists[feature].push_back(option);
        if (code) texts[{feature, option, "*Value:"}] = {code};
        if (syntax) texts[{feature, option, "*QULBSyntax:"}] = {syntax};
        if (value) texts[{feature, option, "*QULBValue:"}] = {value};
    }
};

// The description of the tests: paper types and colours coded through their special-page
// features, sides, cover printing, the special-page papers, the inserter and the insert places.
void Describe(CTicketModel& m)
{
    // PaperType holds the ticket texts and SPPaperType the code, with the option name as the link.
    // Code 3 is found as "Thick" under SPPaperType, and "Thick" under PaperType gives "cardstock".
    // The names of both features must therefore match.
    m.Option("PaperType", "Plain", nullptr, "keyword", "stationery");
    m.Option("SPPaperType", "Plain", "0");
    m.Option("PaperType", "Thick", nullptr, "keyword", "cardstock");
    m.Option("SPPaperType", "Thick", "3");
    m.Option("PaperColor", "Blue", nullptr, "keyword", "blue");
    m.Option("SPPaperColor", "Blue", "5");
    // Here one feature carries both the code and the texts, so there is no second feature to go
    // through.
    m.Option("Duplex", "None", "1", "keyword", "one-sided");
    m.Option("Duplex", "DuplexLongEdge", "2", "keyword", "two-sided-long-edge");
    m.Option("CoverPrintingOptions", "Blank", "0", "keyword", "print-none");
    m.Option("CoverPrintingOptions", "PrintFront", "1", "keyword", "print-front");
    m.Option("SPPaperSize", "A4", "9", "integer", "(21000,29700)");
    // The blanks are deliberate. The ticket is expected to hold " 7 " and " 8 ", so what stands
    // between bracket and comma is kept as it is, and the syntax "name" is carried to both
    // dimensions.
    m.Option("SPPaperSize", "Odd", "12", "name", " ( 7 , 8 ) ");
    // Has no ticket texts: for code 256 the dimensions come from the length and width in the entry
    // itself.
    m.Option("SPPaperSize", "SpecifySize", "256");
    m.Option("SPTray8Inserter", "Off", "0");
    m.Option("SPTray8Inserter", "On", "1");
    m.Option("InsertOptions", "After", "0");
    m.Option("InsertOptions", "Before", "1");
    m.options["pfsst_QULB_SpecialPages"] = "ON";
}

// Entries of the packed list, as the special-pages list writes them. A code of 99 is in no table.
void Put16(Bytes& b, size_t at, WORD value)
{
    // The low byte comes first: 2970 is 0x0B9A and is stored as 9A 0B. The vector must already
    // reach to `at + 1`, as nothing is grown here.
    b[at] = static_cast<BYTE>(value);
    b[at + 1] = static_cast<BYTE>(value >> 8);
}

// The paper part shared by the three kinds of entry. With the default codes no media element is
// found, so a test sets just the field it is about and gets an otherwise empty media-col.
struct CPaper
{
    WORD size = 99;
    BYTE color = 99, type = 99;
    WORD length = 0, width = 0; // the custom size, tenths of a millimetre
};

// Type 1 comes out as cover-front and type 2 as cover-back. `printing` is a code of
// CoverPrintingOptions. Bytes 2 and 9 stay zero.
Bytes Cover(BYTE type, BYTE printing, CPaper p = {}, BYTE inserter = 0)
{
    Bytes b(14);
    b[0] = type;
    // The second byte of an entry is its own length, so it has to change together with the
    // vector's size.
    b[1] = 14;
    Put16(b, 3, p.size);
    b[5] = p.color;
    b[6] = p.type;
    b[7] = printing;
    b[8] = inserter;
    Put16(b, 10, p.length);
    Put16(b, 12, p.width);
    return b;
}

// Position 0 inserts after the page and 1 before it. The order of the bytes differs from that of
// the parameters: the sheet count lies at 9, ahead of the page at 11. The inserter code is at 7,
// where a cover has its printing code.
Bytes Insert(BYTE position, WORD page, WORD sheets, CPaper p = {}, BYTE inserter = 0)
{
    Bytes b(17);
    b[0] = 3;
    b[1] = 17;
    b[2] = position;
    Put16(b, 3, p.size);
    b[5] = p.color;
    b[6] = p.type;
    b[7] = inserter;
    Put16(b, 9, sheets);
    Put16(b, 11, page);
    Put16(b, 13, p.length);
    Put16(b, 15, p.width);
    return b;
}

// There is no position byte here, so the paper fields start at 2, one byte earlier than in the
// other two entries. The sides are a code of Duplex: 2 gives "two-sided-long-edge".
Bytes Exception(WORD first, WORD last, BYTE sides, CPaper p = {})
{
    Bytes b(16);
    b[0] = 4;
    b[1] = 16;
    Put16(b, 2, p.size);
    b[4] = p.color;
    b[5] = p.type;
    b[6] = sides;
    Put16(b, 8, first);
    Put16(b, 10, last);
    Put16(b, 12, p.length);
    Put16(b, 14, p.width);
    return b;
}

// Four head bytes, the entries back to back, then a zero where the next entry's type would stand.
// With no entries this gives the five bytes 1, 0, 0, 0, 0, from which no ticket is expected.
Bytes List(const std::vector<Bytes>& entries)
{
    Bytes b{1, 0, 0, 0};
    for (const Bytes& e : entries) b.insert(b.end(), e.begin(), e.end());
    b.push_back(0);
    return b;
}

// The ticket that the maker appends to an empty text.
std::string Ticket(CTicketModel& model)
{
    // Build is expected to return true even for lists that yield no ticket; the only sign of those
    // is that the text stays empty.
    CQULBMaker maker(&model, nullptr);
    std::string text;
    EXPECT_TRUE(maker.Build(text));
    return text;
}

// The ticket without its layout, and the groups alone (what job-template-attributes holds).
std::string Compact(const std::string& ticket)
{
    // Drops only CR, LF and tab. Blanks must stay, because some expected values contain them.
    std::string out;
    for (const char ch : ticket)
        if (ch != '\r' && ch != '\n' && ch != '\t') out += ch;
    return out;
}

std::string Groups(const std::string& ticket)
{
    const std::string c = Compact(ticket);
    const std::string open = "<job-template-attributes>", close = "</job-template-attributes>";
    const size_t from = c.find(open), to = c.find(close);
    // The marker cannot equal any expected groups, so a missing ticket fails the comparison and
    // the message shows what came instead.
    if (from == std::string::npos || to == std::string::npos) return "(no ticket) " + c;
    return c.substr(from + open.size(), to - from - open.size());
}

// xmllint's exit status for the ticket against the tests' schema of the ticket.
int Validate(const std::string& ticket, std::string* answer)
{
    // Each call writes to this same path, so two validations under one root must not overlap.
    const std::string path = plvtest::Root() + "/ticket.xml";
    plvtest::WriteHostFile(path, ticket);
    // The error output is joined to the standard output, so `answer` receives xmllint's reasons
    // for a refusal.
    const std::string command =
        "xmllint --noout --relaxng " PLV_TESTDATA_DIR "/qulb_ticket.rng " + path + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    // Callers compare with 0, so a pipe that cannot be opened counts as a failed validation.
    if (!pipe) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) answer->append(buffer, n);
    // pclose returns a wait status, not the bare exit code; an exit code of 1 typically appears as
    // 256. Only the comparison with 0 is meaningful.
    return ::pclose(pipe);
}

// Empty media: the paper codes of `CPaper{}` are in no table.
constexpr const char* kEmptyMedia = R"(<media-col syntax="collection"></media-col>)";

std::string Front(const char* cover = "print-none")
{
    return std::string(R"(<cover-front syntax="collection"><cover-type syntax="keyword">)") + cover +
           "</cover-type>" + kEmptyMedia + "</cover-front>";
}

std::string InsertValue(int after, int count, const std::string& media = kEmptyMedia)
{
    return R"(<value syntax="collection"><insert-after-page-number syntax="integer">)" + std::to_string(after) +
           R"(</insert-after-page-number><insert-count syntax="integer">)" + std::to_string(count) +
           "</insert-count>" + media + "</value>";
}

// `sides` is a ready-made element placed between the page range and the media; left empty, the
// exception has no sides element. The document range is fixed at 1 to 1.
std::string ExceptionValue(int first, int last, const std::string& sides = {})
{
    const auto range = [](const char* name, int lower, int upper) {
        return std::string("<") + name + R"( syntax="1setOf"><value syntax="rangeOfInteger"><lower-bound syntax="integer">)" +
               std::to_string(lower) + R"(</lower-bound><upper-bound syntax="integer">)" + std::to_string(upper) +
               "</upper-bound></value></" + name + ">";
    };
    return R"(<value syntax="collection">)" + range("input-documents", 1, 1) + range("pages", first, last) + sides +
           kEmptyMedia + "</value>";
}

std::string Set(const char* group, const std::string& values)
{
    return std::string("<") + group + R"( syntax="1setOf">)" + values + "</" + group + ">";
}

// The children are joined as given, so the caller must keep the order type, colour, size.
std::string Media(const std::string& children)
{
    return R"(<media-col syntax="collection">)" + children + "</media-col>";
}

std::string Size(const char* syntax, const char* x, const char* y)
{
    return std::string(R"(<media-size syntax="collection"><x-dimension syntax=")") + syntax + "\">" + x +
           R"(</x-dimension><y-dimension syntax=")" + syntax + "\">" + y + "</y-dimension></media-size>";
}

// One row of the table in EntriesBecomeGroups. Its options are laid over those that Describe sets.
struct CTicketCase
{
    const char* name;
    std::vector<Bytes> entries;
    std::string groups; // empty: no ticket
    std::map<std::string, std::string> options = {};
};

class CQULBMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a host without xmllint
        // reports this one reason and not a failure for each ticket.
        ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint is missing";
        Describe(m_model);
    }
    CTicketModel m_model;
};

// The special pages as the ticket holds them, each ticket valid against the schema.
TEST_F(CQULBMakerTest, EntriesBecomeGroups)
{
    // The codes stand for A4, Blue and Thick. The custom size can stay 0 because code 9 brings its
    // own dimensions.
    const CPaper a4{9, 5, 3, 0, 0};
    // The order of the entries is kept, and only neighbouring inserts share a group: insert,
    // exception, insert gives three groups. When the job is folded, a back cover that follows
    // another entry is left out, but just one at a time, so front, back, back still ends with one
    // back cover.
    const std::vector<CTicketCase> cases = {
        {"two front covers are two groups", {Cover(1, 0), Cover(1, 1)}, Front() + Front("print-front")},
        {"inserts in a row share one group",
         {Insert(0, 2, 1), Insert(0, 5, 2), Insert(0, 9, 3)},
         Set("insert-sheet", InsertValue(2, 1) + InsertValue(5, 2) + InsertValue(9, 3))},
        {"an exception between inserts opens groups of its own",
         {Insert(0, 2, 1), Exception(3, 4, 99), Insert(0, 7, 1)},
         Set("insert-sheet", InsertValue(2, 1)) + Set("page-overrides", ExceptionValue(3, 4)) +
             Set("insert-sheet", InsertValue(7, 1))},
        {"a folded booklet drops a back cover after an entry",
         {Cover(1, 0), Cover(2, 0), Insert(0, 2, 1)},
         Front() + Set("insert-sheet", InsertValue(2, 1)),
         {{"BookletLayout", "On"}}},
        {"a folding finisher drops it too", {Cover(1, 0), Cover(2, 0)}, Front(), {{"BookletFinishing", "Fold"}}},
        {"only one back cover is dropped a step",
         {Cover(1, 0), Cover(2, 0), Cover(2, 0)},
         Front() + R"(<cover-back syntax="collection"><cover-type syntax="keyword">print-none</cover-type>)" +
             kEmptyMedia + "</cover-back>",
         {{"BookletFinishing", "FoldAndStaple"}}},
        {"a back cover in first place stays",
         {Cover(2, 0)},
         R"(<cover-back syntax="collection"><cover-type syntax="keyword">print-none</cover-type>)" +
             std::string(kEmptyMedia) + "</cover-back>",
         {{"BookletLayout", "On"}}},
        {"without folding the back cover stays", {Cover(1, 0), Cover(2, 0)},
         Front() + R"(<cover-back syntax="collection"><cover-type syntax="keyword">print-none</cover-type>)" +
             kEmptyMedia + "</cover-back>",
         {{"BookletLayout", "Off"}, {"BookletFinishing", "Staple"}}},
        {"inserted before its page", {Insert(1, 12, 2)}, Set("insert-sheet", InsertValue(0, 2))},
        {"a custom size in hundredths of a millimetre",
         {Insert(0, 1, 1, CPaper{256, 99, 99, 2970, 2100})},
         Set("insert-sheet", InsertValue(1, 1, Media(Size("integer", "21000", "29700"))))},
        {"a paper's own size and syntax",
         {Insert(0, 1, 1, CPaper{12, 99, 99, 5, 5})},
         Set("insert-sheet", InsertValue(1, 1, Media(Size("name", " 7 ", " 8 "))))},
        {"the whole media",
         {Insert(0, 1, 1, a4)},
         Set("insert-sheet", InsertValue(1, 1,
                                         Media(R"(<media-type syntax="keyword">cardstock</media-type>)"
                                               R"(<media-color syntax="keyword">blue</media-color>)" +
                                               Size("integer", "21000", "29700"))))},
        {"the inserter is an interposer",
         {Insert(0, 1, 1, a4, 1)},
         Set("insert-sheet", InsertValue(1, 1, Media(R"(<media-type syntax="name">interposer</media-type>)")))},
        {"an inserter code the table does not call On",
         {Insert(0, 1, 1, CPaper{99, 99, 3}, 0)},
         Set("insert-sheet", InsertValue(1, 1, Media(R"(<media-type syntax="keyword">cardstock</media-type>)")))},
        {"an exception with its sides",
         {Exception(2, 3, 2)},
         Set("page-overrides",
             ExceptionValue(2, 3, R"(<sides syntax="keyword">two-sided-long-edge</sides>)"))},
        {"a cover without a cover type drops the ticket", {Insert(0, 1, 1), Cover(1, 7)}, ""},
        {"a malformed list makes no ticket", {Bytes{9, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, ""},
    };
    for (const CTicketCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, not the fixture's, so that an option such as BookletLayout
        // does not carry over into the next row.
        CTicketModel model;
        Describe(model);
        for (const auto& [feature, option] : c.options) model.options[feature] = option;
        model.summary = List(c.entries);
        const std::string ticket = Ticket(model);
        // An empty expectation means that no byte at all is appended. The case with cover code 7
        // starts with a good insert, so it also shows that nothing of the earlier entries remains.
        if (c.groups.empty()) {
            EXPECT_EQ(ticket, "");
            continue;
        }
        EXPECT_EQ(Groups(ticket), c.groups);
        std::string answer;
        EXPECT_EQ(Validate(ticket, &answer), 0) << answer << ticket;
    }
}

// The layout: the declaration first, CR LF and one tab a level, nothing after the root's end.
TEST_F(CQULBMakerTest, Layout)
{
    // Colour 99 leaves media-color out of the cover, and the exception's default paper shows how
    // an empty media-col is laid out: its start and end tags stand on separate lines.
    m_model.summary = List({Cover(1, 1, CPaper{9, 99, 0}), Exception(4, 6, 1)});
    const std::string ticket = Ticket(m_model);
    EXPECT_EQ(ticket,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<qulb version=\"1.0\" pzsv-version=\"2.06\" xml:lang=\"en-US\">\r\n"
              "\t<job-template-attributes>\r\n"
              "\t\t<cover-front syntax=\"collection\">\r\n"
              "\t\t\t<cover-type syntax=\"keyword\">print-front</cover-type>\r\n"
              "\t\t\t<media-col syntax=\"collection\">\r\n"
              "\t\t\t\t<media-type syntax=\"keyword\">stationery</media-type>\r\n"
              "\t\t\t\t<media-size syntax=\"collection\">\r\n"
              "\t\t\t\t\t<x-dimension syntax=\"integer\">21000</x-dimension>\r\n"
              "\t\t\t\t\t<y-dimension syntax=\"integer\">29700</y-dimension>\r\n"
              "\t\t\t\t</media-size>\r\n"
              "\t\t\t</media-col>\r\n"
              "\t\t</cover-front>\r\n"
              "\t\t<page-overrides syntax=\"1setOf\">\r\n"
              "\t\t\t<value syntax=\"collection\">\r\n"
              "\t\t\t\t<input-documents syntax=\"1setOf\">\r\n"
              "\t\t\t\t\t<value syntax=\"rangeOfInteger\">\r\n"
              "\t\t\t\t\t\t<lower-bound syntax=\"integer\">1</lower-bound>\r\n"
              "\t\t\t\t\t\t<upper-bound syntax=\"integer\">1</upper-bound>\r\n"
              "\t\t\t\t\t</value>\r\n"
              "\t\t\t\t</input-documents>\r\n"
              "\t\t\t\t<pages syntax=\"1setOf\">\r\n"
              "\t\t\t\t\t<value syntax=\"rangeOfInteger\">\r\n"
              "\t\t\t\t\t\t<lower-bound syntax=\"integer\">4</lower-bound>\r\n"
              "\t\t\t\t\t\t<upper-bound syntax=\"integer\">6</upper-bound>\r\n"
              "\t\t\t\t\t</value>\r\n"
              "\t\t\t\t</pages>\r\n"
              "\t\t\t\t<sides syntax=\"keyword\">one-sided</sides>\r\n"
              "\t\t\t\t<media-col syntax=\"collection\">\r\n"
              "\t\t\t\t</media-col>\r\n"
              "\t\t\t</value>\r\n"
              "\t\t</page-overrides>\r\n"
              "\t</job-template-attributes>\r\n"
              "</qulb>");
    // The maker appends to what the caller holds.
    std::string text = "head";
    CQULBMaker maker(&m_model, nullptr);
    EXPECT_TRUE(maker.Build(text));
    EXPECT_EQ(text, "head" + ticket);
}

// The description's texts are outside input: markup characters are escaped, and a text that
// is not UTF-8 of XML characters leaves its element out; an option without both texts gives none.
TEST_F(CQULBMakerTest, DescriptionTextsStayText)
{
    // Markup characters are put into both the value and the syntax, because one ends up as element
    // text and the other inside an attribute.
    m_model.texts[{"PaperType", "Plain", "*QULBValue:"}] = {"a&b<c>\"d\""};
    m_model.texts[{"PaperType", "Plain", "*QULBSyntax:"}] = {"key\"word"};
    // C3 opens a two-byte UTF-8 sequence, but "u" cannot continue one.
    m_model.texts[{"PaperColor", "Blue", "*QULBValue:"}] = {"bl\xC3ue"};
    // XML 1.0 does not allow the character 01. It stands only in the second dimension, yet the
    // whole media-size is expected to be missing.
    m_model.texts[{"SPPaperSize", "A4", "*QULBValue:"}] = {"(21000,29700\x01)"};
    // "Thin" has a code and a value but no syntax, the case of an option without both texts.
    m_model.Option("SPPaperType", "Thin", "4");
    m_model.Option("PaperType", "Thin", nullptr, nullptr, "thin");
    const std::vector<std::pair<CPaper, std::string>> cases = {
        {CPaper{99, 99, 0},
         Media(R"(<media-type syntax="key&quot;word">a&amp;b&lt;c&gt;&quot;d&quot;</media-type>)")},
        {CPaper{99, 5, 99}, kEmptyMedia},
        {CPaper{9, 99, 99}, kEmptyMedia},
        {CPaper{99, 99, 4}, kEmptyMedia},
    };
    for (const auto& [paper, media] : cases) {
        m_model.summary = List({Insert(0, 1, 1, paper)});
        const std::string ticket = Ticket(m_model);
        EXPECT_EQ(Groups(ticket), Set("insert-sheet", InsertValue(1, 1, media)));
        std::string answer;
        EXPECT_EQ(Validate(ticket, &answer), 0) << answer << ticket;
    }
}

// When the ticket is made at all: exactly "ON", a readable list with entries.
TEST_F(CQULBMakerTest, WhenThereIsATicket)
{
    m_model.summary = List({Cover(1, 0)});
    // A null name stands for a model without the option at all. The comparison is case-sensitive,
    // hence the rows "On" and "on".
    const std::vector<std::pair<const char*, bool>> switches = {
        {"ON", true}, {"On", false}, {"Off", false}, {"on", false}, {nullptr, false}};
    for (const auto& [option, enabled] : switches) {
        if (option)
            m_model.options["pfsst_QULB_SpecialPages"] = option;
        else
            m_model.options.erase("pfsst_QULB_SpecialPages");
        EXPECT_EQ(CQULBMaker(&m_model, nullptr).IsEnabled(), enabled) << (option ? option : "(missing)");
    }
    EXPECT_FALSE(CQULBMaker(nullptr, nullptr).IsEnabled());

    // In the last row the fifth byte announces a front cover, but the list stops before the rest
    // of the entry.
    const std::vector<std::pair<const char*, Bytes>> lists = {
        {"no bytes", {}}, {"a head alone", {1, 0, 0, 0}}, {"no entry", {1, 0, 0, 0, 0}}, {"no end", {1, 0, 0, 0, 1}}};
    for (const auto& [name, bytes] : lists) {
        m_model.summary = bytes;
        EXPECT_EQ(Ticket(m_model), "") << name;
    }
    // A good list is put back first, so that the refused read is the only reason for the missing
    // ticket.
    m_model.summary = List({Cover(1, 0)});
    m_model.summaryReadable = false;
    EXPECT_EQ(Ticket(m_model), "") << "an unreadable list";
}

// A job of the sample printer opens with the ticket only when the model asks for it and the
// job has special pages; the PJL header follows the ticket's last ">" directly.
TEST_F(CQULBMakerTest, JobHeaderOpensWithTheTicket)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    // A front cover on A4 and an insert before page 3 on blue paper, from the inserter.
    Bytes pages = List({Cover(1, 1, CPaper{9, 0, 0}), Insert(1, 3, 2, CPaper{9, 1, 0}, 1)});
    // SetFeatureData is given 64 bytes below. The list itself takes 4 + 14 + 17 + 1 = 36, and the
    // zeros after its end byte fill the rest.
    pages.resize(64);
    const Bytes none(64, 0);
    struct CJobCase
    {
        const char* option;
        const Bytes* list;
        bool ticket;
    };
    // Each condition is taken away once: the switch is off with pages present, then on with an
    // all-zero list.
    for (const CJobCase& c : {CJobCase{"ON", &pages, true}, CJobCase{"OFF", &pages, false},
                              CJobCase{"ON", &none, false}}) {
        SCOPED_TRACE(std::string(c.option) + (c.list == &none ? " without special pages" : ""));
        ASSERT_EQ(sample.Manager().SetOptionString("pfsst_QULB_SpecialPages", c.option), S_OK);
        const plvrendertest::CPrintedJob job = plvrendertest::PrintPages(
            &sample.Manager(), sample.Printer(), "ticket",
            {[&](SURFOBJ*, XLPDEV* pdev) {
                // The job's list, as the document's settings hold it when the session starts
                // (the job header is written then).
                ASSERT_EQ(pdev->pluginPdev->m_pDeviceModel->SetFeatureData("SpecialPagesSummary", c.list->data(), 64),
                          S_OK);
                // Starts the page without drawing on it, which is why the rendered page has to be
                // blank.
                EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
            }});
        const std::string bytes(job.bytes.begin(), job.bytes.end());
        const size_t exit = bytes.find("\x1B%-12345X@PJL");
        // Must be fatal: `substr` below would throw if the position were npos.
        ASSERT_NE(exit, std::string::npos);
        if (!c.ticket) {
            EXPECT_EQ(exit, 0u);
        } else {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // how the job begins.
            EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
            const std::string ticket = bytes.substr(0, exit);
            EXPECT_TRUE(ticket.ends_with("</qulb>"));
            // The insert asked for A4 in blue, but since it comes from the inserter its media
            // holds the interposer type alone.
            EXPECT_EQ(Groups(ticket),
                      R"(<cover-front syntax="collection"><cover-type syntax="keyword">print-front</cover-type>)" +
                          Media(R"(<media-type syntax="keyword">stationery</media-type>)"
                                R"(<media-color syntax="keyword">white</media-color>)" +
                                Size("integer", "21000", "29700")) +
                          "</cover-front>" +
                          Set("insert-sheet",
                              InsertValue(0, 2, Media(R"(<media-type syntax="name">interposer</media-type>)"))));
            std::string answer;
            EXPECT_EQ(Validate(ticket, &answer), 0) << answer << ticket;
        }
        // The interpreter knows no ticket: it reads the job from the universal exit on.
        const std::string stream = plvrendertest::TestOutputPath("ticket-stream.prn");
        plvtest::WriteHostFile(stream, bytes.substr(exit));
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(stream);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        // Fatal, because the next line reads the first page.
        ASSERT_EQ(rendering.pages.size(), 1u);
        EXPECT_TRUE(rendering.pages[0].blank);
    }
}

} // namespace
