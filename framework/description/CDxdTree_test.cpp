/*
 * Checks a description parser from the outside: text or files go in, and the tree that comes out
 * is turned into one string and compared with an expected one. A parse error becomes a string too,
 * with "error: " in front, so tables of rows can hold good and bad input side by side. In-memory
 * text goes through ParseText, files through ParsePath, and the fixture puts those files under a
 * mapped C:\m first. Beyond the fixed rows, one test compares random input with a small model of
 * the merge rules, and others try limits, cut-off files and random bytes.
 */
#include "framework/description/CDxdTree.h"

#include "framework/description/tree_dump.h"
#include "framework/foundation/strings.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Zqpf::CDxdTree;

// Gives a view of the text's own bytes without copying them, so the text must outlive the span.
// The length travels along, which lets NUL bytes inside the text reach the parser.
std::span<const BYTE> Bytes(std::string_view text)
{
    return {reinterpret_cast<const BYTE*>(text.data()), text.size()};
}

// The dump of a text parsed as the file C:\m\test.dxd, or "error: " and the message.
std::string ParseText(std::string_view text)
{
    // The tree lives outside the try block because it is dumped after the load has succeeded.
    CDxdTree tree;
    try {
        tree.LoadText(Bytes(text), u"C:\\m\\test.dxd");
    } catch (const std::invalid_argument& e) {
        // Only std::invalid_argument counts as the parser's error. Any other exception leaves this
        // function and fails the test, which the junk test relies on.
        return std::string("error: ") + e.what();
    }
    return Zqpf::DumpTree(tree.GetRoot());
}

// The dump of the description file `path`, or "error: " and the message.
std::string ParsePath(const std::u16string& path)
{
    try {
        // Here the constructor does the loading, so a file that cannot be read shows up as an
        // exception from this line.
        CDxdTree tree(path.c_str());
        return Zqpf::DumpTree(tree.GetRoot());
    } catch (const std::invalid_argument& e) {
        return std::string("error: ") + e.what();
    }
}

struct TextRow
{
    const char* name;
    // A std::string rather than a char pointer, so a row can carry a NUL byte by giving the
    // length, as in std::string("*A: x\0y\n", 8).
    std::string text;
    std::string dump;
};

// Runs each row on a new tree. EXPECT_EQ lets the remaining rows run after a mismatch, and the
// trace adds the row's name to the failure.
void RunRows(std::initializer_list<TextRow> rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseText(row.text), row.dump);
    }
}

TEST(CDxdTreeTest, ReadsStatementsAndTokens)
{
    // What makes a first token a keyword is its final colon: "*A 1" and "*Name:Value" give
    // nothing, while a byte-order mark glued to "*A:" still gives an entry. In "*K: a b c d" the
    // tokens are the keyword, the value a and an ignored b; c and d are not read at all.
    RunRows({
        {"entry", "*Name: Value\n", "*Name: \"Value\"\n"},
        {"quoted value", "*Name: \"Value\"\n", "*Name: \"Value\"\n"},
        {"quoted value without a blank", "*Name:\"Value\"\n", "*Name: \"Value\"\n"},
        {"no blank after the colon is one token without a final colon", "*Name:Value\n", ""},
        {"a missing value is empty", "*Name:\n", "*Name: \"\"\n"},
        {"a third token is ignored, a fourth not read", "*K: a b c d\n", "*K: \"a\"\n"},
        {"no line end at the end of the file", "*K: v", "*K: \"v\"\n"},
        {"CR LF line ends", "*A: 1\r\n*B: 2\r\n", "*A: \"1\"\n*B: \"2\"\n"},
        {"blanks, tabs and empty lines", "\n\t*A:\t1 \n\n  \n*B: 2", "*A: \"1\"\n*B: \"2\"\n"},
        {"lines without a keyword are ignored", "junk line\n*A 1\n*A: 1\n", "*A: \"1\"\n"},
        {"keywords keep their case", "*name: a\n*NAME: b\n", "*name: \"a\"\n*NAME: \"b\"\n"},
        {"a byte-order mark is part of the first token", "\xEF\xBB\xBF*A: 1\n*B: 2\n",
         "\xEF\xBB\xBF*A: \"1\"\n*B: \"2\"\n"},
        {"NUL bytes are dropped", std::string("*A: x\0y\n", 8), "*A: \"xy\"\n"},
        {"control bytes and backslashes in the dump", "*A: a\\b\x01\x7f\n", "*A: \"a\\\\b\\x01\\x7F\"\n"},
        {"bytes above 127 are kept", "*A: \xC3\xA9t\xC3\xA9\n", "*A: \"\xC3\xA9t\xC3\xA9\"\n"},
    });
}

TEST(CDxdTreeTest, SkipsCommentsByTheLineEndRules)
{
    // A comment takes one line-end byte with it. With CR LF the LF is left to end the statement;
    // with a bare LF nothing is left, so in "*A: 1 *% note\n*B: 2\n" the second line becomes
    // surplus tokens of the first and *B: vanishes. Inside a token the same rule glues text
    // together: "x//c\n*B:" reads as "x*B:". A star or slash needs a look at the next byte, which
    // is pushed back if no comment starts there; at the end of the file that byte is lost, so
    // "a/b" gives "a/".
    RunRows({
        {"a comment line with LF", "*% comment\n*A: 1\n", "*A: \"1\"\n"},
        {"a comment line with CR LF", "*% comment\r\n*A: 1\r\n", "*A: \"1\"\n"},
        {"a comment after a statement with CR LF", "*A: 1 *% note\r\n*B: 2\r\n", "*A: \"1\"\n*B: \"2\"\n"},
        {"a comment after a statement with LF joins the next line", "*A: 1 *% note\n*B: 2\n*C: 3\n",
         "*A: \"1\"\n*C: \"3\"\n"},
        {"a slash comment inside a token, LF", "*A: x//c\n*B: y\n", "*A: \"x*B:\"\n"},
        {"a slash comment inside a token, CR LF", "*A: x//c\r\n*B: y\r\n", "*A: \"x\"\n*B: \"y\"\n"},
        {"the marker followed by a line end swallows the next line", "*%\n*A: 1\n*B: 2\n", "*B: \"2\"\n"},
        {"two comment lines with LF", "*% one\n*% two\n*A: 1\n", "*A: \"1\"\n"},
        {"a star without percent is kept", "*A: a*b\n", "*A: \"a*b\"\n"},
        {"a slash without slash is kept", "*A: a/b/c\n", "*A: \"a/b/c\"\n"},
        {"a star before a comment", "*A: a**% x\r\n", "*A: \"a*\"\n"},
        {"a byte pushed back after the last star or slash of the file is lost", "*A: a/b", "*A: \"a/\"\n"},
        {"a comment that reaches the end of the file", "*A: 1\n*% end", "*A: \"1\"\n"},
        {"comment markers inside quotes are text", "*A: \"x //y *%%z\"\n", "*A: \"x //y *%z\"\n"},
        {"a comment inside parentheses", "*A: LIST(a, //x\r\n", "*A: \"LIST(a,\"\n"},
    });
}

TEST(CDxdTreeTest, ReadsQuotedAndParenthesisedText)
{
    // In quotes a percent sign makes the next byte literal: %" gives a quote, %% one percent sign,
    // %x just x. Parentheses work differently: blanks are dropped, quotes are ordinary bytes, and
    // the token ends where the nesting returns to zero, so "(a (b) c) d" gives "(a(b)c)". A line
    // end also stops an unclosed parenthesis, but not an open quote, which runs on to its closing
    // quote or the end of the file.
    RunRows({
        {"quoted text over several lines", "*A: \"line1\nline2\"\n*B: 2\n",
         "*A: \"line1\\nline2\"\n*B: \"2\"\n"},
        {"quoted text keeps CR LF", "*A: \"x\r\ny\"\r\n", "*A: \"x\\r\\ny\"\n"},
        {"escapes", "*A: \"say %\"hi%\" 100%% %x\"\n", "*A: \"say \\\"hi\\\" 100% x\"\n"},
        {"escaped line end", "*A: \"a%\nb\"\n", "*A: \"a\\nb\"\n"},
        {"blanks and braces in quotes", "*A: \" { } ( ) \"\n", "*A: \" { } ( ) \"\n"},
        {"a quote right after a token starts the next token", "*A: x\"y z\" w\n", "*A: \"x\"\n"},
        {"a quote that starts a fourth token runs to the end of the file", "*K: a b\"d\"\n*L: 1\n",
         "*K: \"a\"\n"},
        {"an open quote at the end of the file", "*A: \"abc", "*A: \"abc\"\n"},
        {"parentheses drop blanks", "*A: LIST(A, B,\t C)\n", "*A: \"LIST(A,B,C)\"\n"},
        {"nested parentheses", "*A: (a (b) c) d\n", "*A: \"(a(b)c)\"\n"},
        {"quotes inside parentheses are literal", "*A: (\"x y\")\n", "*A: \"(\\\"xy\\\")\"\n"},
        {"an unclosed parenthesis ends at the line end", "*A: (a b\n*B: 1\n", "*A: \"(ab\"\n*B: \"1\"\n"},
        {"a token that closes a parenthesis ends", "*A: f(x)y\n", "*A: \"f(x)\"\n"},
    });
}

TEST(CDxdTreeTest, BuildsBlocksFromBraces)
{
    // The one tree that four different placements of the same braces must give.
    const std::string block = "*F: \"x\" {\n  *A: \"1\"\n}\n";
    RunRows({
        {"braces on lines of their own", "*F: x\n{\n*A: 1\n}\n", block},
        {"a brace after a value is pushed back", "*F: x {\n*A: 1 }\n", block},
        {"a brace right after a value", "*F: x{\n*A: 1}\n", block},
        {"braces and an entry on one line", "*F: x { *A: 1 }\n", block},
        {"an empty block", "*F: x {}\n*G: y\n", "*F: \"x\" {}\n*G: \"y\"\n"},
        {"nested blocks", "*F: x\n{\n*O: a\n{\n*N: n\n}\n*P: p\n}\n*G: g\n",
         "*F: \"x\" {\n  *O: \"a\" {\n    *N: \"n\"\n  }\n  *P: \"p\"\n}\n*G: \"g\"\n"},
        {"braces inside a quoted value are text", "*F: \"{\" {\n}\n", "*F: \"{\" {}\n"},
        {"a block without an entry belongs to no reader", "{\n*A: 1\n}\n*B: 2\n", "*B: \"2\"\n"},
        {"a last brace right after a value is lost", "*F: x {\n*A: 1}",
         "error: C:\\m\\test.dxd: lack of close brace (the block opened on line 1 is still open at the end "
         "of "
         "the file)"},
        {"a close brace too many", "*A: 1\n}\n", "error: C:\\m\\test.dxd, line 2: too many close braces"},
        {"a close brace too many after a block", "*F: x {\n}\n}\n",
         "error: C:\\m\\test.dxd, line 3: too many close braces"},
        {"a block left open", "*F: x\n{\n*A: 1\n",
         "error: C:\\m\\test.dxd: lack of close brace (the block opened on line 2 is still open at the end "
         "of "
         "the file)"},
        {"only an open brace", "{",
         "error: C:\\m\\test.dxd: lack of close brace (the block opened on line 1 is still open at the end "
         "of "
         "the file)"},
    });
}

// A brace error names the file and the line: of the brace too many, or of the innermost block
// still open. Lines end with LF, CR LF or a lone CR; quoted text and comments count theirs.
TEST(CDxdTreeTest, BraceErrorsNameTheirLine)
{
    const std::string file = "error: C:\\m\\test.dxd";
    auto open = [&](int line) {
        return file + ": lack of close brace (the block opened on line " + std::to_string(line) +
               " is still open at the end of the file)";
    };
    auto extra = [&](int line) {
        return file + ", line " + std::to_string(line) + ": too many close braces";
    };
    RunRows({
        {"CR LF", "*A: 1\r\n*B: 2\r\n\r\n}\r\n", extra(4)},
        {"lone CR", "*A: 1\r*B: 2\r}\r", extra(3)},
        {"quoted text over lines", "*A: \"x\ny\nz\"\n}\n", extra(4)},
        {"a comment line before it", "*A: 1\n*% note\n  }\n", extra(3)},
        {"a brace pushed back", "*A: 1\n*B: 2 }\n", extra(2)},
        {"the innermost block", "*F: a {\n*G: b\n{\n*H: c {\n}\n", open(3)},
        {"a block reopened", "*F: a {\n}\n*F: a\n{\n*G: b\n", open(4)},
    });
}

// The parser keeps the rules of merging however long a list grows (long lists are searched
// through a lookup table): random descriptions with long lists, many repeated keywords and
// values and blocks give the tree that the rules give when each list is searched entry by entry.
TEST(CDxdTreeTest, LongListsMergeByTheSameRules)
{
    // The rules, over a plain model of the tree.
    struct CRefList;
    // An entry owns its block and a block owns its entries, so dropping a block frees everything
    // below it. A null block differs from an empty one: the first dumps as a plain line, the
    // second with " {}".
    struct CRefEntry
    {
        std::string keyword, value;
        std::unique_ptr<CRefList> block;
    };
    struct CRefList
    {
        // The placeholder means an index into the list is valid even before the first real entry.
        // Its keyword is empty, so no search for one of the test's keywords can match it.
        std::vector<std::unique_ptr<CRefEntry>> entries; // [0] is the placeholder
        // Set when the block is first created and still right when it is entered again, because
        // entries are only ever appended and never change their index. Null in the root.
        CRefList* parentList = nullptr;
        size_t parentIndex = 0;
    };
    // The plain model: a position in the tree, given by a list and an index, that Add, Open and
    // Close move just as the parser should move its own. The list pointer starts out pointing into
    // the object itself, so a CRef must not be moved.
    struct CRef
    {
        CRefList root;
        CRefList* list = &root;
        size_t at = 0;
        CRef() { root.entries.push_back(std::make_unique<CRefEntry>()); }
        CRefEntry& Cur() { return *list->entries[at]; }
        // Makes the nearest match current, looking from the current entry back to the first and
        // only then forward. With entries Tab a, K1, Tab b and K1 current, a search for Tab finds
        // a, not b. A null v accepts any value. When nothing matches, the position stays as it
        // was.
        bool Find(const std::string& k, const std::string* v)
        {
            auto match = [&](size_t i) {
                const CRefEntry& e = *list->entries[i];
                return e.keyword == k && (!v || e.value == *v);
            };
            // The decrement sits in the test, so the loop visits the current index down to 0
            // without the unsigned counter wrapping inside the body.
            for (size_t i = at + 1; i-- > 0;)
                if (match(i)) return at = i, true;
            for (size_t i = at + 1; i < list->entries.size(); ++i)
                if (match(i)) return at = i, true;
            return false;
        }
        // Adds an entry or reuses one, and leaves it current so that a following Open applies to
        // it. After K1 a with a block, K1 b is appended, since a block protects its entry from
        // being overwritten; a further K1 c then overwrites b, which has none.
        void Add(const std::string& k, const std::string& v)
        {
            // The keywords carry their colon because the same strings are written into the text
            // and printed by Dump.
            static const std::set<std::string> named = {"*Feature:", "*Option:"};
            static const std::set<std::string> layout = {"*Tab:", "*Menu:"};
            // A named entry with the same value is reused with its block untouched, so a second
            // block merges into the first.
            if (named.count(k)) {
                if (Find(k, &v)) return;
            } else if (Find(k, nullptr)) {
                // The nearest entry alone decides here. If it has no block it takes the new value,
                // even when another entry of the list already holds that value.
                if (!Cur().block && !layout.count(k)) {
                    Cur().value = v;
                    return;
                }
                // This search starts from the entry the first one found. On an exact match the old
                // block goes, so a block that follows starts empty; without a match the code below
                // appends.
                if (Find(k, &v)) {
                    Cur().block.reset();
                    return;
                }
            }
            auto e = std::make_unique<CRefEntry>();
            e->keyword = k;
            e->value = v;
            list->entries.push_back(std::move(e));
            at = list->entries.size() - 1;
        }
        // Enters the current entry's block, creating it if there is none. An existing block is
        // kept, which is what merges the contents of repeated named entries.
        void Open()
        {
            CRefEntry& e = Cur();
            if (!e.block) {
                e.block = std::make_unique<CRefList>();
                e.block->entries.push_back(std::make_unique<CRefEntry>());
                e.block->parentList = list;
                e.block->parentIndex = at;
            }
            list = e.block.get();
            // Entering a block makes its last entry current, whether the block is new (then that
            // is the placeholder) or entered again. Find starts from this index, so it affects
            // which of several matches is taken.
            at = list->entries.size() - 1;
        }
        // Needs an open block: in the root parentList is null. The index must be read before the
        // list pointer changes, as it is stored in the block being left.
        void Close()
        {
            at = list->parentIndex;
            list = list->parentList;
        }
        // Writes the same format as DumpTree. It needs no escaping because the values used here
        // are single letters. Counting from 1 leaves out the placeholder and any block opened on
        // it.
        static void Dump(const CRefList& l, size_t depth, std::string& out)
        {
            for (size_t i = 1; i < l.entries.size(); ++i) {
                const CRefEntry& e = *l.entries[i];
                out.append(2 * depth, ' ') += e.keyword + " \"" + e.value + "\"";
                if (!e.block) {
                    out += "\n";
                } else if (e.block->entries.size() == 1) {
                    out += " {}\n";
                } else {
                    out += " {\n";
                    Dump(*e.block, depth + 1, out);
                    out.append(2 * depth, ' ') += "}\n";
                }
            }
        }
    };

    // Two named keywords, two layout keywords and three others, so each branch of Add is reached.
    // With 12 values there are only 84 different statements, and repeats are frequent.
    const char* const keywords[] = {"*Feature:", "*Option:", "*Tab:", "*Menu:", "*K1:", "*K2:", "*K3:"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The standard fixes the output of mt19937, so a seed named in a failure gives the same
        // description again anywhere.
        std::mt19937 random(seed);
        CRef ref;
        std::string text;
        int depth = 0;
        for (int op = 0; op < 3000; ++op) {
            const unsigned r = random() % 100;
            // At depth 4 a roll below 12 falls through to the next test and closes a block
            // instead, and at depth 0 a roll from 12 to 21 becomes a statement. The text therefore
            // never closes more blocks than it opened, and ref.Close() never runs in the root.
            if (r < 12 && depth < 4) {
                text += "{\r\n";
                ref.Open();
                ++depth;
            } else if (r < 22 && depth > 0) {
                text += "}\r\n";
                ref.Close();
                --depth;
            } else {
                // Keyword and value are drawn in separate statements, which fixes the order of the
                // two calls to the generator.
                const std::string k = keywords[random() % std::size(keywords)];
                const std::string v(1, static_cast<char>('a' + random() % 12));
                text += k + " " + v + "\r\n";
                ref.Add(k, v);
            }
        }
        // Blocks still open would make the parser report a missing close brace instead of giving a
        // tree.
        for (; depth > 0; --depth) {
            text += "}\r\n";
            ref.Close();
        }
        std::string expected;
        CRef::Dump(ref.root, 0, expected);
        ASSERT_EQ(ParseText(text), expected);
    }
}

TEST(CDxdTreeTest, ExpandsDefinesInValueSegments)
{
    // Values are split at dots, and a segment is replaced only if the whole of it is a define's
    // name: with A as B, "A.A" gives "B.B" but "AA" stays. The result is not expanded again, so C
    // defined as A gives "A" even though A is itself defined.
    RunRows({
        {"a define replaces a segment", "#define PAPER A4\n*Ref: PAPER.Size\n", "*Ref: \"A4.Size\"\n"},
        {"the first definition wins", "#DEFINE A B\n#define A C\n*Ref: A.A\n*Other: AA\n",
         "*Ref: \"B.B\"\n*Other: \"AA\"\n"},
        {"define texts are stored raw", "#define A B\n#define C A\n*R: C\n", "*R: \"A\"\n"},
        {"a quoted define text", "#define T \"two words\"\n*R: T.x\n", "*R: \"two words.x\"\n"},
        {"empty segments stay", "#define A B\n*R: .A..A\n", "*R: \".B..B\"\n"},
        {"only values are expanded", "#define K X\n*K: K\n", "*K: \"X\"\n"},
        {"a define holds from its line on", "*R: A\n#define A B\n*S: A\n", "*R: \"A\"\n*S: \"B\"\n"},
    });
}

TEST(CDxdTreeTest, MergesRepeatedKeywords)
{
    // The outcome depends on the keyword's kind and on whether the entry found has a block. In the
    // row "a repeated entry with a block takes the new block", the final *K: 1 searches back from
    // *Feature: F, meets the first *K:, matches its value, drops its block and takes the new one,
    // while *K: 2 stays as it was.
    RunRows({
        {"a later value overwrites", "*Default: A\n*Default: B\n", "*Default: \"B\"\n"},
        {"named entries merge their blocks",
         "*Feature: P\n{\n*A: 1\n*B: 1\n}\n*Feature: P\n{\n*B: 2\n*C: 3\n}\n",
         "*Feature: \"P\" {\n  *A: \"1\"\n  *B: \"2\"\n  *C: \"3\"\n}\n"},
        {"named entries with other values stay apart", "*Option: A\n*Option: B\n*Option: A\n",
         "*Option: \"A\"\n*Option: \"B\"\n"},
        {"nested named entries merge too",
         "*Feature: P { \n*Option: A {\n*X: 1\n}\n}\n*Feature: P {\n*Option: A {\n*X: 2\n*Y: 3\n}\n}\n",
         "*Feature: \"P\" {\n  *Option: \"A\" {\n    *X: \"2\"\n    *Y: \"3\"\n  }\n}\n"},
        {"all named keywords merge",
         "*MinMaxSb: a {\n*X: 1\n}\n*MinMaxSb: a {\n*Y: 1\n}\n*MinMaxDb: a {\n*X: 1\n}\n*MinMaxDb: a {\n*Y: "
         "1\n}\n"
         "*MinMaxUnicode: a {\n*X: 1\n}\n*MinMaxUnicode: a {\n*Y: 1\n}\n*InhibitCharsSb: a {\n*X: 1\n}\n"
         "*InhibitCharsSb: a {\n*Y: 1\n}\n*InhibitCharsDb: a {\n*X: 1\n}\n*InhibitCharsDb: a {\n*Y: 1\n}\n",
         "*MinMaxSb: \"a\" {\n  *X: \"1\"\n  *Y: \"1\"\n}\n*MinMaxDb: \"a\" {\n  *X: \"1\"\n  *Y: \"1\"\n}\n"
         "*MinMaxUnicode: \"a\" {\n  *X: \"1\"\n  *Y: \"1\"\n}\n*InhibitCharsSb: \"a\" {\n  *X: \"1\"\n  *Y: "
         "\"1\"\n}\n"
         "*InhibitCharsDb: \"a\" {\n  *X: \"1\"\n  *Y: \"1\"\n}\n"},
        {"a layout entry's block is replaced", "*Tab: TAB_A\n{\n*A: 1\n}\n*Tab: TAB_A\n{\n*B: 2\n}\n",
         "*Tab: \"TAB_A\" {\n  *B: \"2\"\n}\n"},
        {"layout entries without blocks keep one entry per value",
         "*Constraint: X\n*Constraint: Y\n*Constraint: X\n*MenuSeparator: a\n*MenuSeparator: b\n",
         "*Constraint: \"X\"\n*Constraint: \"Y\"\n*MenuSeparator: \"a\"\n*MenuSeparator: \"b\"\n"},
        {"every layout keyword keeps its values apart",
         "*Tab: a\n*Tab: b\n*Dialog: a\n*Dialog: b\n*PropSheet: a\n*PropSheet: b\n*PropPage: a\n*PropPage: "
         "b\n"
         "*Menu: a\n*Menu: b\n",
         "*Tab: \"a\"\n*Tab: \"b\"\n*Dialog: \"a\"\n*Dialog: \"b\"\n*PropSheet: \"a\"\n*PropSheet: \"b\"\n"
         "*PropPage: \"a\"\n*PropPage: \"b\"\n*Menu: \"a\"\n*Menu: \"b\"\n"},
        {"another keyword with a block is replaced by a block",
         "*Switch: S\n{\n*A: 1\n}\n*Switch: S\n{\n*B: 2\n}\n", "*Switch: \"S\" {\n  *B: \"2\"\n}\n"},
        {"another keyword with a block and another value is added", "*Switch: S\n{\n*A: 1\n}\n*Switch: T\n",
         "*Switch: \"S\" {\n  *A: \"1\"\n}\n*Switch: \"T\"\n"},
        {"repeating an entry with a block drops the block", "*Switch: S\n{\n*A: 1\n}\n*Switch: S\n",
         "*Switch: \"S\"\n"},
        {"an overwritten entry can take a block", "*K: a\n*K: b\n{\n*X: 1\n}\n",
         "*K: \"b\" {\n  *X: \"1\"\n}\n"},
        {"a merged entry is current, later entries go to the end of the list",
         "*Feature: A\n*Feature: B\n*Feature: A\n*Name: n\n",
         "*Feature: \"A\"\n*Feature: \"B\"\n*Name: \"n\"\n"},
        {"a repeated entry with a block takes the new block",
         "*K: 1\n{\n}\n*Feature: F\n*K: 2\n{\n}\n*Feature: F\n*K: 1\n{\n*X: x\n}\n",
         "*K: \"1\" {\n  *X: \"x\"\n}\n*Feature: \"F\"\n*K: \"2\" {}\n"},
        {"the same keyword in different blocks is independent",
         "*F: a {\n*K: 1\n}\n*G: b {\n*K: 2\n}\n*K: 3\n",
         "*F: \"a\" {\n  *K: \"1\"\n}\n*G: \"b\" {\n  *K: \"2\"\n}\n*K: \"3\"\n"},
    });
}

// Files of a test live in C:\m (the fresh machine root's c/m).
class CDxdTreeFilesTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp keeps the test body from running without its folders.
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m\\sub"))); }
    static void Put(std::u16string_view win, std::string_view bytes)
    {
        plvtest::WriteHostFile(PlvMapPath(win), bytes);
    }
};

TEST_F(CDxdTreeFilesTest, IncludesFilesRelativeToTheIncludingFile)
{
    // Defines are shared across includes in both directions: SR from the main file holds in
    // part.dxh, and LATE from part.dxh holds in the main file after the include. The name
    // inner.dxh is looked up in sub, the folder of the file that includes it.
    Put(u"C:\\m\\main.dxd",
        "#define SR RESDLL.StringRes\n*A: SR.1\n#include \"sub\\part.dxh\"\n*C: LATE.x\n");
    Put(u"C:\\m\\sub\\part.dxh", "*B: SR.2\n#DEFINE LATE late\n*Include: inner.dxh\n");
    Put(u"C:\\m\\sub\\inner.dxh", "*Feature: F {\n*Name: n\n}\n");
    EXPECT_EQ(ParsePath(u"C:\\m\\main.dxd"), "*A: \"RESDLL.StringRes.1\"\n*B: \"RESDLL.StringRes.2\"\n"
                                             "*Feature: \"F\" {\n  *Name: \"n\"\n}\n*C: \"late.x\"\n");
    // Forward slashes separate folders as well.
    EXPECT_EQ(ParsePath(u"C:/m/sub/part.dxh"), "*B: \"SR.2\"\n*Feature: \"F\" {\n  *Name: \"n\"\n}\n");
    // A leading separator keeps the include in the including file's folder.
    Put(u"C:\\m\\rooted.dxd", "*Include: /sub\\inner.dxh\n");
    EXPECT_EQ(ParsePath(u"C:\\m\\rooted.dxd"), "*Feature: \"F\" {\n  *Name: \"n\"\n}\n");
}

// An include climbs with ".." at most to the root of its drive: the machine root holds the
// drives, and nothing beside it can be read through a description.
TEST_F(CDxdTreeFilesTest, IncludesStayOnTheirDrive)
{
    const std::string root = plvtest::Root();
    plvtest::WriteHostFile(root + "/outside.dxh", "*Secret: host file\n");
    const std::string machine = root + "/machine";
    // With the machine root one folder further down, outside.dxh lies beside it. From machine/c/m
    // three steps up lead exactly to that file, so a climb that did not stop at the drive would
    // read *Secret: instead of C:\outside.dxh.
    ASSERT_EQ(::setenv("PLV_ROOT", machine.c_str(), 1), 0);
    // The folder made by SetUp belongs to the previous root, so C:\m has to be created again under
    // the new one.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m")));
    Put(u"C:\\m\\climb.dxd", "*A: 1\n*Include: ..\\..\\..\\outside.dxh\n");
    Put(u"C:\\outside.dxh", "*OnDrive: c\n");
    EXPECT_EQ(ParsePath(u"C:\\m\\climb.dxd"), "*A: \"1\"\n*OnDrive: \"c\"\n");
    ::setenv("PLV_ROOT", root.c_str(), 1);
}

TEST_F(CDxdTreeFilesTest, AByteLeftPushedBackAtTheEndOfAnIncludedFileIsLost)
{
    // The last statement of the included file ends at the end of the file with a byte pushed
    // back; that byte belongs to the included file and is lost with it, as at the end of the
    // file that is loaded.
    Put(u"C:\\m\\brace.dxh", "*A: x {");
    Put(u"C:\\m\\slash.dxh", "*A: a/b");
    // The statement after the include shows that the lost byte does not turn up in the including
    // file, where a brace would open a block that nothing closes.
    Put(u"C:\\m\\brace.dxd", "*Include: brace.dxh\n*B: y\n");
    Put(u"C:\\m\\slash.dxd", "*Include: slash.dxh\n*B: y\n");
    struct Row
    {
        const char* name;
        std::u16string path;
        std::string dump;
    } rows[] = {
        {"a brace after the last value", u"C:\\m\\brace.dxd", "*A: \"x\"\n*B: \"y\"\n"},
        {"the byte after the last slash", u"C:\\m\\slash.dxd", "*A: \"a/\"\n*B: \"y\"\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParsePath(row.path), row.dump);
    }
}

TEST_F(CDxdTreeFilesTest, ReportsFilesThatCannotBeRead)
{
    Put(u"C:\\m\\main.dxd", "*A: 1\n#include missing.dxh\n");
    // The included file is well formed. The error arises because blocks must be closed by the end
    // of each file, including a block opened by the file that includes it; the message therefore
    // names both files.
    Put(u"C:\\m\\inblock.dxd", "*F: x {\n*Include: sub\\ok.dxh\n}\n");
    Put(u"C:\\m\\sub\\ok.dxh", "*B: 2\n");
    Put(u"C:\\m\\self.dxd", "*A: 1\n*Include: self.dxd\n");
    // The loaded file counts as level 1, so ping.dxh has the odd levels and pong.dxh the even
    // ones. Level 17 is the first one refused, which is why the message names ping.dxh.
    Put(u"C:\\m\\ping.dxh", "#include pong.dxh\n");
    Put(u"C:\\m\\pong.dxh", "#include ping.dxh\n");
    Put(u"C:\\m\\rooted.dxd", "*Include: /none.dxh\n");
    Put(u"C:\\m\\backrooted.dxd", "*Include: \\\\sub\\none.dxh\n");
    Put(u"C:\\m\\to_folder.dxd", "*Include: sub\n");
    Put(u"C:\\m\\to_fifo.dxd", "*Include: fifo.dxh\n");
    // Opening a FIFO for reading normally waits for a writer, and here there is none. The parser
    // has to refuse it by its type, or this test would hang rather than fail.
    ASSERT_EQ(::mkfifo(PlvMapPath(u"C:\\m\\fifo.dxh").c_str(), 0600), 0);
    struct Row
    {
        const char* name;
        std::u16string path;
        std::string dump;
    } rows[] = {
        {"a missing file", u"C:\\m\\none.dxd", "error: C:\\m\\none.dxd is not found"},
        {"a folder", u"C:\\m\\sub", "error: C:\\m\\sub is a folder, not a description file"},
        {"a missing include", u"C:\\m\\main.dxd", "error: C:\\m\\missing.dxh is not found"},
        // An include is relative to its file's folder even when its name starts with a separator,
        // and the message names the one path that was looked up.
        {"an include with a leading slash", u"C:\\m\\rooted.dxd", "error: C:\\m\\none.dxh is not found"},
        {"an include with leading backslashes", u"C:\\m\\backrooted.dxd",
         "error: C:\\m\\sub\\none.dxh is not found"},
        {"an include of a folder", u"C:\\m\\to_folder.dxd",
         "error: C:\\m\\sub is a folder, not a description file"},
        {"an include of a FIFO", u"C:\\m\\to_fifo.dxd",
         "error: C:\\m\\fifo.dxh is a FIFO, a socket or a device, not a description file"},
        {"an include inside a block", u"C:\\m\\inblock.dxd",
         "error: C:\\m\\sub\\ok.dxh: lack of close brace (the block opened at C:\\m\\inblock.dxd, line 1 is "
         "still open at the end of the file)"},
        {"a file that includes itself", u"C:\\m\\self.dxd",
         "error: C:\\m\\self.dxd is included more than 16 levels deep (an include cycle?)"},
        {"two files that include each other", u"C:\\m\\ping.dxh",
         "error: C:\\m\\ping.dxh is included more than 16 levels deep (an include cycle?)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParsePath(row.path), row.dump);
    }
}

TEST_F(CDxdTreeFilesTest, LimitsTheFilesOfOneDescription)
{
    // Each include is read again; 1024 files in all are allowed.
    std::string main;
    // The main file counts too: 1 + 1023 includes make the 1024 allowed.
    for (int i = 0; i < 1023; ++i) main += "#include leaf.dxh\n";
    Put(u"C:\\m\\many.dxd", main);
    Put(u"C:\\m\\leaf.dxh", "*Leaf: x\n");
    // Each leaf repeats the same statement, so the many files leave a single entry.
    EXPECT_EQ(ParsePath(u"C:\\m\\many.dxd"), "*Leaf: \"x\"\n");
    Put(u"C:\\m\\many.dxd", main + "#include leaf.dxh\n");
    EXPECT_EQ(ParsePath(u"C:\\m\\many.dxd"),
              "error: C:\\m\\leaf.dxh would be file 1025 of the description; at most 1024 are read");
}

TEST_F(CDxdTreeFilesTest, LaterFilesMergeIntoTheTree)
{
    Put(u"C:\\m\\one.dxd", "#define X one\n*Feature: P {\n*Name: a\n*Keep: k\n}\n*Top: X\n");
    Put(u"C:\\m\\two.dxd", "*Feature: P {\n*Name: b\n}\n*Feature: Q\n*Top: X\n");
    // Name is overwritten and Keep survives because both *Feature: P blocks merge. *Top: was
    // expanded to "one" in the first file; in the second X has no define, so the plain text "X"
    // replaces it.
    CDxdTree tree(u"C:\\m\\one.dxd");
    tree.Load(u"C:\\m\\two.dxd");
    EXPECT_EQ(Zqpf::DumpTree(tree.GetRoot()),
              "*Feature: \"P\" {\n  *Name: \"b\"\n  *Keep: \"k\"\n}\n*Top: \"X\"\n*Feature: \"Q\"\n")
        << "the defines of the first file do not hold in the second";
    EXPECT_EQ(tree.GetDepth(), 0);
}

TEST_F(CDxdTreeFilesTest, TellsCompiledImagesFromText)
{
    // Enough to be taken for a compiled image but not to be a valid one: the load below still
    // rejects its magic. Recognising an image and accepting it are separate steps.
    std::string image(64, '\0');
    image[4] = 'B';
    Put(u"C:\\m\\image.dxdb", image);
    Put(u"C:\\m\\short.dxdb", std::string(44, '\0'));
    // Padded to 66 bytes, more than the image has, so its length cannot be what marks it as text.
    Put(u"C:\\m\\text.dxd", "*A: 1\n" + std::string(60, ' '));
    CDxdTree tree;
    EXPECT_TRUE(tree.IsCompiledFile(u"C:\\m\\image.dxdb"));
    EXPECT_FALSE(tree.IsCompiledFile(u"C:\\m\\short.dxdb")) << "44 bytes are not enough";
    EXPECT_FALSE(tree.IsCompiledFile(u"C:\\m\\text.dxd"));
    // A missing file is answered with false, not with an exception.
    EXPECT_FALSE(tree.IsCompiledFile(u"C:\\m\\missing.dxd"));
    EXPECT_EQ(ParsePath(u"C:\\m\\image.dxdb"),
              "error: C:\\m\\image.dxdb is not a valid compiled description: "
              "the magic is neither \"BDXD\" nor \"CDXD\"");
    EXPECT_EQ(ParsePath(u"C:\\m\\short.dxdb"), "") << "read as text: NUL bytes only";
}

TEST(CDxdTreeTest, BadInputEndsWithAClearError)
{
    std::string deep;
    // Far beyond the limit, so the parser must stop early with its own error rather than run out
    // of stack.
    for (int i = 0; i < 100000; ++i) deep += "*F: x {\n";
    std::string deepest;
    for (int i = 0; i < CDxdTree::kMaxBlockDepth; ++i) deepest += "*F: x {\n";
    // These braces follow a line end, not a value, so the last one is not lost as a pushed-back
    // byte would be.
    deepest += std::string(CDxdTree::kMaxBlockDepth, '}');
    std::string flat;
    // The limit is on nesting, not on the number of blocks: the depth returns to 0 after each
    // pair. No entry owns these blocks, so the dump is empty.
    for (int i = 0; i < 100000; ++i) flat += "{\n}\n";
    RunRows({
        {"very deep nesting", deep, "error: blocks nested more than 128 levels deep"},
        {"only open braces", std::string(100000, '{'), "error: blocks nested more than 128 levels deep"},
        {"only close braces", std::string(1000, '}'),
         "error: C:\\m\\test.dxd, line 1: too many close braces"},
        {"many blocks in a row", flat, ""},
    });
    // The deepest nesting allowed parses and is destroyed with the tree.
    const std::string dump = ParseText(deepest);
    EXPECT_EQ(dump.find("error"), std::string::npos) << dump;
    // The first 17 characters cover the outer entry's line of 10, including its line end, and 7 of
    // the indented one, which shows that equal entries nest instead of merging.
    EXPECT_EQ(dump.substr(0, 17), "*F: \"x\" {\n  *F: \"");
}

// Every prefix of the sample model and random bytes either parse or fail with the parser's own
// error; the sanitizers catch any read out of bounds and any leak.
TEST(CDxdTreeTest, TruncatedFilesAndJunkNeverCrash)
{
    const std::string model =
        plvtest::ReadHostFile(std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd");
    ASSERT_FALSE(model.empty());
    size_t errors = 0;
    // Steps of 7 bytes keep the number of parses down while still cutting at varied places within
    // lines.
    for (size_t cut = 0; cut < model.size(); cut += 7) {
        const std::string dump = ParseText(model.substr(0, cut));
        if (dump.rfind("error: ", 0) == 0) ++errors;
    }
    // Some cuts must fall inside an open block; no errors at all would mean that cut-off blocks go
    // unnoticed.
    EXPECT_GT(errors, 0u);
    std::mt19937 random(4530);
    const std::string alphabet = "*%:{}()\"/ \t\r\n#defineINCLUDEaz.\x00\xff";
    for (int round = 0; round < 300; ++round) {
        std::string junk(random() % 400, '\0');
        for (char& c : junk) {
            // Odd rounds use arbitrary bytes. Even rounds draw from characters that mean something
            // to the parser, so braces, quotes and comment markers meet far more often.
            c = round % 2 ? static_cast<char>(random() & 0xFF) : alphabet[random() % alphabet.size()];
        }
        ParseText(junk); // must return, with a dump or an error
    }
}

// The sample printer model parses, and its dump matches the checked-in one. To regenerate the
// expected dump after a deliberate change of the model, run this test with PLV_UPDATE_DUMPS=1 and
// review the difference before committing it.
TEST(CDxdTreeTest, SampleModelGivesTheExpectedTree)
{
    const std::string hostPath = std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd";
    // The sample lies at a host path, while ParsePath takes Windows paths.
    const std::u16string path = PlvWindowsPath(hostPath);
    const std::string dump = ParsePath(path);
    // Checked before the update below, so an error message can never be stored as the expected
    // dump.
    ASSERT_EQ(dump.rfind("error: ", 0), std::string::npos) << dump;
    const std::string expectedPath = std::string(PLV_TESTDATA_DIR) + "/sample_model.dump";
    // Only the presence of the variable counts, so a value of 0 updates the file as well. The new
    // dump is then read back and compared with itself.
    if (std::getenv("PLV_UPDATE_DUMPS")) plvtest::WriteHostFile(expectedPath, dump);
    bool ok = false;
    // The flag tells a file that could not be read from one that is empty.
    const std::string expected = plvtest::ReadHostFile(expectedPath, &ok);
    ASSERT_TRUE(ok) << expectedPath;
    EXPECT_TRUE(plvtest::BytesEqual(dump, expected));
}

} // namespace
