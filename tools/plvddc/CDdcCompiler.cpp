/*
 * Turns the text source of device data into the bytes of its two binary files. The lexer splits
 * the whole source into tokens up front; the compiler then walks them with one cursor and collects
 * titles, encoded fields and node records in its members. The files are laid out only after the
 * last token, because record offsets depend on the sizes of all that lies before them. Node
 * records are encoded as soon as their block is read, though, so the revision that shapes them
 * must be known by then. The first mistake throws, and no files are returned.
 */
#include "tools/plvddc/CDdcCompiler.h"

#include <array>
#include <cctype>
#include <map>
#include <optional>

namespace plvddc {

namespace {

// The record count and size of each fixed field (0: from the file), as the reader's table.
constexpr std::array<std::pair<int, int>, 42> kShapes = {{
    {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4}, {1, 2},
    {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4}, {1, 2}, {1, 2},
}};
// The position in this list is the directory slot of a node type: type 17 sits in slot 4, between
// types 6 and 7. Emit() indexes only the types found here, so a node of an unlisted type would
// have its record written with no entry pointing to it.
constexpr int kDirectoryTypes[23] = {3,  4,  5,  6,  17, 7,  8,  9,  10, 11, 12, 13,
                                     14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25};

using Bytes = std::vector<uint8_t>;

struct CToken
{
    enum Kind
    {
        kWord,
        kString,
        kOpen,
        kClose,
        // Ends a statement, not the source; the end of the source is a kEnd in the last place of
        // the token list.
        kEnd
    } kind;
    std::string text;
    int line;
};

// Holds references to the source and its name, so both strings must outlive the lexer. They do,
// since the whole compile runs inside one CompileDeviceData() call.
class CLexer
{
public:
    CLexer(const std::string& source, const std::string& name) : m_source(source), m_name(name) {}

    [[noreturn]] void Fail(int line, const std::string& what) const
    {
        throw std::runtime_error(m_name + ":" + std::to_string(line) + ": " + what);
    }

    // Splits the source in one pass. For example, "range 5 { 1 2 3 4 }" becomes range, 5, '{',
    // kEnd, 1, 2, 3, 4, kEnd, '}' and a final kEnd, so a block on one line reads the same as one
    // spread over several.
    std::vector<CToken> Tokens()
    {
        std::vector<CToken> tokens;
        int line = 1;
        size_t i = 0;
        while (i < m_source.size()) {
            const char c = m_source[i];
            // A run of line breaks and semicolons gives one kEnd, and none before the first token.
            // A '#' comment stops short of its line break, which therefore still ends the
            // statement in front of the comment.
            if (c == '\n' || c == ';') {
                if (!tokens.empty() && tokens.back().kind != CToken::kEnd)
                    tokens.push_back({CToken::kEnd, "", line});
                if (c == '\n') ++line;
                ++i;
            } else if (c == '#') {
                while (i < m_source.size() && m_source[i] != '\n') ++i;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '{' || c == '}') {
                // The last statement before a '}' gets the kEnd that a line break would have given
                // it.
                if (c == '}' && !tokens.empty() && tokens.back().kind != CToken::kEnd)
                    tokens.push_back({CToken::kEnd, "", line});
                tokens.push_back({c == '{' ? CToken::kOpen : CToken::kClose, std::string(1, c), line});
                // This kEnd also absorbs the line break that usually follows '{'. Whoever reads a
                // block must skip it before asking for the first item.
                if (c == '{') tokens.push_back({CToken::kEnd, "", line});
                ++i;
            } else if (c == '"') {
                std::string text;
                ++i;
                for (;;) {
                    if (i >= m_source.size() || m_source[i] == '\n') Fail(line, "a quoted text does not end");
                    const char d = m_source[i++];
                    if (d == '"') break;
                    // "\n" becomes a line break and any other escaped character stands for itself,
                    // so \" puts a quote into the text without ending it.
                    if (d == '\\' && i < m_source.size()) {
                        const char e = m_source[i++];
                        text += e == 'n' ? '\n' : e;
                        continue;
                    }
                    if (static_cast<unsigned char>(d) >= 0x80)
                        Fail(line, "a quoted text holds more than ASCII");
                    text += d;
                }
                tokens.push_back({CToken::kString, text, line});
            } else {
                // Numbers are not told apart here: -5 or 0x1F stays a word until Number() parses
                // it.
                std::string word;
                while (i < m_source.size() && !std::isspace(static_cast<unsigned char>(m_source[i])) &&
                       m_source[i] != ';' && m_source[i] != '{' && m_source[i] != '}' && m_source[i] != '#' &&
                       m_source[i] != '"')
                    word += m_source[i++];
                tokens.push_back({CToken::kWord, word, line});
            }
        }
        // Added even after another kEnd, so the list is never empty and a word always has a token
        // behind it. That is why a word just taken with Next() can be found again at m_pos - 1.
        tokens.push_back({CToken::kEnd, "", line});
        return tokens;
    }

private:
    const std::string& m_source;
    const std::string& m_name;
};

// The Put functions append with the low byte first: Put16 of 0x0200 adds 00 02. Higher bits are
// dropped, so a negative number comes out in two's complement, -2 as FE FF.
void Put8(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
}
void Put16(Bytes& b, uint32_t v)
{
    Put8(b, v & 0xFF);
    Put8(b, (v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Writes the low `size` bytes. The size may be at most 4, since shifting a 32-bit value by 32 or
// more is undefined.
void PutN(Bytes& b, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i) Put8(b, (v >> (8 * i)) & 0xFF);
}
// Overwrites four bytes that must already exist; used for offsets and sizes known only after the
// space for them was laid down.
void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// One node with its record already encoded. The type and key are kept beside the record because
// Emit() needs them again for the index tables, and `inDdd` picks the file that receives the
// record.
struct CNode
{
    int type;
    uint16_t key;
    bool inDdd;
    Bytes record;
    int line;
};

// A recursive descent parser and the writer behind it. Its members only gather state and are never
// reset, so one object serves one Run().
class CCompiler
{
public:
    CCompiler(const std::string& source, const std::string& name)
        : m_lexer(source, name), m_tokens(m_lexer.Tokens())
    {
    }

    CDeviceDataFiles Run()
    {
        // Stops at a kEnd in the last place; other kEnds are skipped. Fields and nodes leave the
        // kEnd after their '}' to this loop, so a further statement may follow a '}' on the same
        // line.
        while (Peek().kind != CToken::kEnd || m_pos + 1 < m_tokens.size()) {
            if (Peek().kind == CToken::kEnd) {
                ++m_pos;
                continue;
            }
            Statement();
        }
        return Emit();
    }

private:
    const CToken& Peek() const { return m_tokens[m_pos]; }
    // Returns the current token and steps on, but stays put on the last one. The reference remains
    // valid because the token list does not change after construction.
    const CToken& Next()
    {
        const CToken& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size()) ++m_pos;
        return t;
    }
    // Names the line of the next unread token. Where the faulty word has already been taken,
    // callers use the line of m_tokens[m_pos - 1] instead. Being noreturn, it may also end a
    // function that returns a value, as in Text().
    [[noreturn]] void Fail(const std::string& what) const { m_lexer.Fail(Peek().line, what); }
    bool AtEnd() const { return Peek().kind == CToken::kEnd || Peek().kind == CToken::kClose; }
    void EndStatement()
    {
        if (Peek().kind == CToken::kClose) return;
        if (Peek().kind != CToken::kEnd) Fail("unexpected \"" + Peek().text + "\"");
        ++m_pos;
    }
    void Expect(CToken::Kind kind, const char* what)
    {
        if (Peek().kind != kind) Fail(std::string("expected ") + what);
        Next();
    }
    void SkipEnds()
    {
        while (Peek().kind == CToken::kEnd && m_pos + 1 < m_tokens.size()) ++m_pos;
    }

    // Takes one word as a number and accepts it only within `low` to `high`, both included.
    int64_t Number(int64_t low, int64_t high)
    {
        if (Peek().kind != CToken::kWord) Fail("expected a number");
        const std::string text = Next().text;
        size_t used = 0;
        int64_t value = 0;
        try {
            // Base 0 lets the prefix choose the base: 0x10 is 16 and 10 is ten.
            value = std::stoll(text, &used, 0);
        } catch (const std::exception&) {
            // Text that is no number and text too large for 64 bits both throw; zero characters
            // used then leads to the same message below.
            used = 0;
        }
        // All characters must have been used: for "12ab" the parse stops after 2 of 4, so it is
        // refused rather than read as 12.
        if (used != text.size() || text.empty())
            m_lexer.Fail(m_tokens[m_pos - 1].line, "\"" + text + "\" is no number");
        if (value < low || value > high)
            m_lexer.Fail(m_tokens[m_pos - 1].line,
                         text + " is out of range " + std::to_string(low) + " to " + std::to_string(high));
        return value;
    }
    // Signed and unsigned spellings share one range and wrap to the same bits: -1 and 65535 both
    // give 0xFFFF. U8() does likewise, with -1 and 255.
    uint16_t U16() { return static_cast<uint16_t>(Number(-32768, 65535)); }
    uint8_t U8() { return static_cast<uint8_t>(Number(-128, 255)); }

    std::string Word()
    {
        if (Peek().kind != CToken::kWord) Fail("expected a word");
        return Next().text;
    }

    // A TEXT's field bytes (without the length).
    Bytes Text()
    {
        Bytes b;
        if (Peek().kind == CToken::kString) {
            // Each character is stored inverted: 'A' (0x41) becomes 0xBE. ASCII inverted has its
            // top bit set, so such a byte cannot be mistaken for the plain 'R' (0x52) that opens a
            // reference.
            for (const char c : Next().text) b.push_back(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
            return b;
        }
        if (Peek().kind == CToken::kWord && Peek().text == "ref") {
            Next();
            const uint16_t library = static_cast<uint16_t>(Number(1, 65535));
            const uint16_t id = static_cast<uint16_t>(Number(1, 65535));
            // A reference is six bytes: "ref 2 300" gives 52 02 00 2C 01 00.
            b = {'R'};
            Put16(b, library);
            Put16(b, id);
            Put8(b, 0);
            return b;
        }
        Fail("expected a quoted text or \"ref LIBRARY ID\"");
    }
    void PutText(Bytes& out, const Bytes& text)
    {
        Put16(out, static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }

    // The file word is optional and is taken only if it is there; with neither word the cursor
    // stays and the node goes to the ".cdd".
    bool WhereDdd()
    {
        if (Peek().kind == CToken::kWord && (Peek().text == "ddd" || Peek().text == "cdd"))
            return Next().text == "ddd";
        return false;
    }

    void Statement()
    {
        const std::string word = Word();
        if (word == "title" || word == "model" || word == "version") {
            if (Peek().kind != CToken::kString) Fail("expected a quoted text");
            const std::string text = Next().text;
            // Header() copies these texts into fixed places without checking again: 64 bytes at 0,
            // 24 at 64 and 64 at 96. Raising a limit here would let one text run into the next
            // item.
            const size_t limit = word == "version" ? 24 : 64;
            if (text.size() > limit) Fail(word + " holds more than " + std::to_string(limit) + " characters");
            (word == "title" ? m_title : word == "model" ? m_model : m_version) = text;
        } else if (word == "revision") {
            // Node records take their fields by the revision: it comes before them.
            if (!m_nodes.empty()) Fail("the revision comes before the nodes");
            m_revision = static_cast<uint32_t>(Number(0, 0xFFFFFFFF));
        } else if (word == "field") {
            Field();
            return;
        } else if (word == "range" || word == "paper" || word == "value" || word == "font") {
            Node(word);
            return;
        } else {
            m_lexer.Fail(m_tokens[m_pos - 1].line, "unknown statement \"" + word + "\"");
        }
        EndStatement();
    }

    // Encodes one field into the exact bytes that Fields() later copies out, counts and lengths
    // included.
    void Field()
    {
        // The range keeps the index into kShapes valid; entry 0 belongs to the length that
        // Fields() works out itself.
        const int field = static_cast<int>(Number(1, 41));
        if (m_fields.count(field)) Fail("field " + std::to_string(field) + " is given twice");
        Expect(CToken::kOpen, "'{'");
        const auto [count, size] = kShapes[field];
        std::vector<Bytes> records;
        for (;;) {
            SkipEnds();
            if (Peek().kind == CToken::kClose) break;
            Bytes record;
            if (size == 0) {
                record = Text();
            } else {
                // Accepts signed and unsigned values of the record size: for 2 bytes that is
                // -32768 to 65535, for 1 byte -128 to 255.
                const int64_t high = size == 4 ? 0xFFFFFFFFLL : (1LL << (8 * size)) - 1;
                PutN(record, static_cast<uint32_t>(Number(-(1LL << (8 * size - 1)), high)), size);
            }
            records.push_back(record);
        }
        Expect(CToken::kClose, "'}'");
        // A field with a fixed count must be given in full, so an empty block is refused here.
        // With a count of 0 in the table, any number of records passes, none included.
        if (count != 0 && static_cast<int>(records.size()) != count)
            Fail("field " + std::to_string(field) + " takes " + std::to_string(count) + " record");
        Bytes bytes;
        // Only a variable count is written out, and only variable sizes get a length. Field 35
        // with the single text "AB" becomes 01 00 (count), 02 00 (length), BE BD.
        if (count == 0) Put16(bytes, static_cast<uint32_t>(records.size()));
        for (const Bytes& r : records) {
            if (size == 0) Put16(bytes, static_cast<uint32_t>(r.size()));
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        m_fields[field] = bytes;
    }

    // Reads the key, the optional file word and the block, and stores the finished record. The
    // word "value" alone does not settle the type, so its type number is read before the key.
    void Node(const std::string& kind)
    {
        const int line = Peek().line;
        int type = kind == "range" ? 17 : kind == "paper" ? 10 : kind == "font" ? 11 : 0;
        if (kind == "value") {
            type = static_cast<int>(Number(5, 6));
        }
        const uint16_t key = U16();
        const bool inDdd = WhereDdd();
        // A key must be unique within its type across both files, as one index table covers the
        // two. Values 5 7 and 6 7 may stand side by side because their types differ.
        for (const CNode& n : m_nodes)
            if (n.type == type && n.key == key) Fail(kind + " " + std::to_string(key) + " is given twice");
        Expect(CToken::kOpen, "'{'");
        Bytes record;
        // Every record opens with four zero bytes and its key; the part that depends on the type
        // follows.
        Put32(record, 0);
        Put16(record, key);
        if (type == 17) {
            // Steps over the kEnd behind '{', without which U16() would fail. No kEnd is skipped
            // between the four numbers, so they have to share one line.
            SkipEnds();
            for (int i = 0; i < 4; ++i) Put16(record, U16());
            SkipEnds();
        } else if (type == 10) {
            Paper(record);
        } else if (type == 11) {
            Font(record);
        } else {
            Value(record);
        }
        Expect(CToken::kClose, "'}'");
        m_nodes.push_back({type, key, inDdd, record, line});
    }

    // Reads "key value" statements of a block into `handle`, until its '}'.
    template <typename F> void Block(F handle)
    {
        // The handler reads the values of its entry and returns false for a word it does not know.
        // EndStatement() then refuses whatever it left unread. The closing '}' is not consumed, so
        // the caller must expect it.
        for (;;) {
            SkipEnds();
            if (Peek().kind == CToken::kClose) return;
            const std::string word = Word();
            if (!handle(word)) m_lexer.Fail(m_tokens[m_pos - 1].line, "unknown entry \"" + word + "\"");
            EndStatement();
        }
    }

    // Gathers the entries first and writes them afterwards, so they may come in any order in the
    // source while the record order stays fixed. If an entry is repeated, the later values replace
    // the earlier ones.
    void Paper(Bytes& record)
    {
        Bytes name;
        uint8_t paperClass = 0, flag = 0;
        uint16_t ranges[4] = {}, attributes[3] = {};
        bool haveRanges = false;
        Block([&](const std::string& w) {
            if (w == "name")
                name = Text();
            else if (w == "class")
                paperClass = U8();
            else if (w == "flag")
                flag = U8();
            else if (w == "ranges" || w == "attributes") {
                uint16_t* out = w == "ranges" ? ranges : attributes;
                const int most = w == "ranges" ? 4 : 3;
                // Values left off at the end keep their zero: "ranges 1 2 3" leaves ranges[3] at
                // 0.
                for (int i = 0; i < most && !AtEnd(); ++i) out[i] = U16();
                haveRanges |= w == "ranges";
            } else
                return false;
            return true;
        });
        if (!haveRanges) Fail("a paper needs its ranges");
        PutText(record, name);
        Put8(record, paperClass);
        for (int i = 0; i < 3; ++i) Put16(record, ranges[i]);
        Put16(record, attributes[0]);
        Put16(record, attributes[1]);
        // The fourth range and the flag exist from revision 0x200, the third attribute from 0x500.
        // At 0x200, a third attribute given in the source is read but not written.
        if (m_revision >= 0x200) {
            Put8(record, flag);
            Put16(record, ranges[3]);
        }
        if (m_revision >= 0x500) Put16(record, attributes[2]);
    }

    // Missing entries come out as zeros or empty texts; none is required.
    void Value(Bytes& record)
    {
        Bytes name, second;
        uint16_t range = 0, attribute = 0;
        uint8_t flag = 0;
        std::vector<uint16_t> keys[2];
        Block([&](const std::string& w) {
            if (w == "name")
                name = Text();
            else if (w == "second-name")
                second = Text();
            else if (w == "range")
                range = U16();
            else if (w == "attribute")
                attribute = U16();
            else if (w == "flag")
                flag = U8();
            else if (w == "first" || w == "second") {
                // Repeated entries add to the same list: "first 1 2" and then "first 3" give three
                // keys.
                auto& list = keys[w == "first" ? 0 : 1];
                while (!AtEnd()) list.push_back(U16());
            } else
                return false;
            return true;
        });
        PutText(record, name);
        Put16(record, range);
        Put16(record, attribute);
        // Both lists are written even when empty, each as four zero bytes, a 16-bit count and its
        // keys. An empty list thus takes 6 bytes.
        for (const auto& list : keys) {
            Put32(record, 0);
            Put16(record, static_cast<uint32_t>(list.size()));
            for (uint16_t k : list) Put16(record, k);
        }
        if (m_revision >= 0x200) Put8(record, flag);
        if (m_revision >= 0x400) PutText(record, second);
    }

    // Collects the block and then writes the record in its fixed order. Names and items pile up
    // over repeated entries, while a second "record" replaces the first.
    void Font(Bytes& record)
    {
        Bytes name, second, metrics;
        std::vector<Bytes> lists[2];
        uint16_t skip = 0, attribute = 0;
        std::vector<Bytes> items;
        Block([&](const std::string& w) {
            if (w == "name")
                name = Text();
            else if (w == "second-name")
                second = Text();
            else if (w == "first-names" || w == "second-names") {
                auto& list = lists[w == "first-names" ? 0 : 1];
                while (!AtEnd()) list.push_back(Text());
            } else if (w == "skip")
                skip = U16();
            else if (w == "attribute")
                attribute = U16();
            else if (w == "record")
                metrics = FontRecord();
            else if (w == "item")
                items.push_back(Item());
            else
                return false;
            return true;
        });
        PutText(record, name);
        PutText(record, second);
        // All lengths of a list come before all of its bytes. Two texts of 2 and 3 bytes give 02
        // 00, 02 00, 03 00 and then the 5 bytes together.
        for (const auto& list : lists) {
            Put16(record, static_cast<uint32_t>(list.size()));
            for (const Bytes& t : list) Put16(record, static_cast<uint32_t>(t.size()));
            for (const Bytes& t : list) record.insert(record.end(), t.begin(), t.end());
        }
        // The count is followed by that many zero bytes; the source can set how many there are but
        // not what they hold.
        Put16(record, skip);
        for (uint16_t i = 0; i < skip; ++i) Put8(record, 0);
        // Without a "record" entry the metrics are empty, and a size of 0 stands here alone.
        Put32(record, static_cast<uint32_t>(metrics.size()));
        record.insert(record.end(), metrics.begin(), metrics.end());
        Put16(record, attribute);
        if (m_revision >= 0x400) {
            Put16(record, static_cast<uint32_t>(items.size()));
            for (const Bytes& item : items) record.insert(record.end(), item.begin(), item.end());
        }
    }

    // An item is a kind byte, a 16-bit payload length and the payload: "bytes 0A1B" gives 02, 02
    // 00, 0A 1B.
    Bytes Item()
    {
        Bytes b;
        const std::string kind = Word();
        if (kind == "flag") {
            Put8(b, 1);
            Put16(b, 1);
            Put8(b, U8());
        } else if (kind == "int") {
            Put8(b, 10);
            Put16(b, 4);
            Put32(b, static_cast<uint32_t>(Number(-2147483648LL, 0xFFFFFFFFLL)));
        } else if (kind == "text") {
            const Bytes text = Text();
            Put8(b, 6);
            PutText(b, text);
        } else if (kind == "bytes") {
            const std::string hex = Word();
            if (hex.size() % 2 || hex.size() > 16) Fail("bytes take 1 to 8 pairs of hexadecimal digits");
            Put8(b, 2);
            Put16(b, static_cast<uint32_t>(hex.size() / 2));
            for (size_t i = 0; i < hex.size(); i += 2)
                Put8(b, static_cast<uint32_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        } else {
            Fail("unknown item kind \"" + kind + "\"");
        }
        return b;
    }

    // The font record: the metrics header less its notice, then its blocks; offsets count from
    // the byte after the size field.
    Bytes FontRecord()
    {
        // These defaults let a source name only what differs; a record left empty still gets a
        // full header.
        int point = 10, xres = 300, yres = 300, ascent = 800, internalLeading = 0, externalLeading = 0;
        int italic = 0, underline = 0, strikeout = 0, weight = 400, charset = 0, pitch = 0x31, average = 0,
            maximum = 600;
        int first = 32, last = 126, defaultChar = 0, breakChar = 0;
        std::string display, family, id = "0";
        // A "metrics" entry must give all 26 numbers on one line, since the loop asks for each.
        // The widths stay empty unless given, which later leaves their block out.
        std::vector<int> metrics(26, 0), widths;
        // First character, second character, amount. The triple is read inside a braced list,
        // which evaluates from left to right and so keeps the source order.
        std::vector<std::array<int, 3>> kerning;
        Expect(CToken::kOpen, "'{'");
        Block([&](const std::string& w) {
            auto n = [&](int low, int high) { return static_cast<int>(Number(low, high)); };
            if (w == "point")
                point = n(0, 65535);
            else if (w == "resolution") {
                xres = n(0, 65535);
                yres = n(0, 65535);
            } else if (w == "ascent")
                ascent = n(-32768, 32767);
            else if (w == "leading") {
                internalLeading = n(-32768, 32767);
                externalLeading = n(-32768, 32767);
            } else if (w == "italic")
                italic = n(0, 255);
            else if (w == "underline")
                underline = n(0, 255);
            else if (w == "strikeout")
                strikeout = n(0, 255);
            else if (w == "weight")
                weight = n(0, 65535);
            else if (w == "charset")
                charset = n(0, 255);
            else if (w == "pitch")
                pitch = n(0, 255);
            else if (w == "average")
                average = n(0, 65535);
            else if (w == "maximum")
                maximum = n(0, 65535);
            else if (w == "chars") {
                first = n(0, 255);
                // Using `first` as the lower bound ensures last >= first, so the count of
                // characters below is at least 1.
                last = n(first, 255);
                defaultChar = n(0, 255);
                breakChar = n(0, 255);
            } else if (w == "face") {
                if (Peek().kind != CToken::kString) Fail("expected a quoted text");
                display = Next().text;
                if (Peek().kind != CToken::kString) Fail("expected a quoted text");
                family = Next().text;
            } else if (w == "metrics") {
                for (int& m : metrics) m = n(-32768, 32767);
            } else if (w == "widths") {
                while (!AtEnd()) widths.push_back(n(-32768, 65535));
            } else if (w == "kerning") {
                while (!AtEnd()) kerning.push_back({n(0, 255), n(0, 255), n(-32768, 32767)});
            } else if (w == "id") {
                if (Peek().kind != CToken::kString) Fail("expected a quoted text");
                id = Next().text;
            } else
                return false;
            return true;
        });
        Expect(CToken::kClose, "'}'");
        // Checked after the block because "chars" may follow "widths". The default range of 32 to
        // 126 needs 126 - 32 + 1 = 95 widths.
        if (!widths.empty() && widths.size() != static_cast<size_t>(last - first + 1))
            Fail("the widths must cover every character from the first to the last");
        constexpr size_t kHeader = 87;
        Bytes r;
        Put16(r, 0x100); // version
        Put32(r, 0);     // size, set below
        Put16(r, 0x80);  // type
        Put16(r, point);
        // The vertical resolution goes first, the reverse of the order in the source.
        Put16(r, yres);
        Put16(r, xres);
        Put16(r, ascent);
        Put16(r, internalLeading);
        Put16(r, externalLeading);
        Put8(r, italic);
        Put8(r, underline);
        Put8(r, strikeout);
        Put16(r, weight);
        Put8(r, charset);
        Put32(r, 0); // pixel width and height
        Put8(r, pitch);
        Put16(r, average);
        Put16(r, maximum);
        Put8(r, first);
        Put8(r, last);
        Put8(r, defaultChar);
        Put8(r, breakChar);
        Put16(r, 0); // width bytes
        const size_t offsets = r.size();
        // The part before this takes 41 bytes, and twelve zero words bring it to 89. The resize
        // cuts that to 87, because one entry in this stretch, the extension size at 57, has only 2
        // bytes.
        for (int i = 0; i < 12; ++i) Put32(r, 0); // device name .. double-byte widths, set below
        r.resize(kHeader, 0);
        // The size field ends at byte 6, hence the subtraction. The value is the offset of
        // whatever is appended next, so it must be taken before the block is written: the face
        // names start at 87 and get offset 81.
        auto base = [&] { return static_cast<uint32_t>(r.size() - 6); };
        // 41 device name (none), 45 face, 49 bits (8 bytes), 57 extension size, 59 metrics,
        // 63 widths, 67 origins, 71 pair kerning, 75 track kerning, 79 font id, 83 double-byte.
        Set32(r, 45, base());
        for (char c : display) Put8(r, static_cast<uint8_t>(c));
        Put8(r, 0);
        for (char c : family) Put8(r, static_cast<uint8_t>(c));
        Put8(r, 0);
        // With both face names empty, only their two end bytes precede the metrics, which then
        // start at 89 and get offset 83.
        Set32(r, 59, base());
        for (int m : metrics) Put16(r, static_cast<uint32_t>(m));
        // When there are no widths or no kerning pairs, the block is left out and its offset stays
        // 0.
        if (!widths.empty()) {
            Set32(r, 63, base());
            for (int w : widths) Put16(r, static_cast<uint32_t>(w));
        }
        if (!kerning.empty()) {
            Set32(r, 71, base());
            Put16(r, static_cast<uint32_t>(kerning.size()));
            for (const auto& k : kerning) {
                Put8(r, k[0]);
                Put8(r, k[1]);
                Put16(r, static_cast<uint32_t>(k[2]));
            }
        }
        Set32(r, 79, base());
        for (char c : id) Put8(r, static_cast<uint8_t>(c));
        Put8(r, 0);
        (void)offsets;
        // This size counts the whole record, including the six bytes that the offsets leave out.
        Set32(r, 2, static_cast<uint32_t>(r.size()));
        return r;
    }

    // Builds the 224 bytes that open both files. Texts are stored plain here, not inverted, and
    // places not filled stay zero.
    Bytes Header() const
    {
        Bytes h(224, 0);
        std::copy(m_title.begin(), m_title.end(), h.begin());
        std::copy(m_version.begin(), m_version.end(), h.begin() + 64);
        // The revision is written with its high byte first, unlike the other numbers in the files:
        // 0x200 becomes 00 00 02 00.
        h[92] = static_cast<uint8_t>(m_revision >> 24);
        h[93] = static_cast<uint8_t>(m_revision >> 16);
        h[94] = static_cast<uint8_t>(m_revision >> 8);
        h[95] = static_cast<uint8_t>(m_revision);
        std::copy(m_model.begin(), m_model.end(), h.begin() + 96);
        return h;
    }

    // Fields absent from the source still take their place, so a reader can walk them in order.
    Bytes Fields() const
    {
        Bytes rest; // fields 3 to 41
        for (int f = 3; f < 42; ++f) {
            const auto it = m_fields.find(f);
            if (it != m_fields.end()) {
                rest.insert(rest.end(), it->second.begin(), it->second.end());
                continue;
            }
            const auto [count, size] = kShapes[f];
            // A missing field becomes a zero count, a zero length or a zero value of its size,
            // whichever its shape calls for. With no fields given, fields 3 to 41 come to 89
            // bytes.
            if (count == 0)
                Put16(rest, 0);
            else if (size == 0)
                Put16(rest, 0);
            else
                PutN(rest, 0, size);
        }
        Bytes b;
        // The length covers fields 3 to 41 only. Fields 1 and 2 follow it and take 2 + 4 bytes, so
        // this part is 10 bytes longer than the length says.
        Put32(b, static_cast<uint32_t>(rest.size()));
        for (int f = 1; f <= 2; ++f) {
            const auto it = m_fields.find(f);
            if (it != m_fields.end())
                b.insert(b.end(), it->second.begin(), it->second.end());
            else
                PutN(b, 0, kShapes[f].second);
        }
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    }

    // Lays out both files. Records must be placed before the index entries can be filled, so the
    // tables are first reserved at full size and completed in a last pass.
    CDeviceDataFiles Emit()
    {
        if (m_version.empty()) m_lexer.Fail(1, "the source gives no version");
        CDeviceDataFiles files;
        const Bytes header = Header();
        const Bytes fields = Fields();
        // The ".cdd": its header, fields and records.
        files.cdd = header;
        files.cdd.insert(files.cdd.end(), fields.begin(), fields.end());
        // Offsets count from the start of whichever file holds the record. The keys are addresses
        // inside m_nodes, which must not grow while this map is in use.
        std::map<const CNode*, uint32_t> offsets;
        for (const CNode& n : m_nodes) {
            if (n.inDdd) continue;
            offsets[&n] = static_cast<uint32_t>(files.cdd.size());
            files.cdd.insert(files.cdd.end(), n.record.begin(), n.record.end());
        }
        // The ".ddd": its header, fields, the directory, the index tables, then its records.
        Bytes& d = files.ddd;
        d = header;
        d.insert(d.end(), fields.begin(), fields.end());
        const size_t directory = d.size();
        // Each of the 23 slots has 7 bytes, of which the last four take the offset of the index
        // table. A type without nodes keeps an all-zero slot.
        d.resize(directory + 23 * 7, 0);
        std::vector<size_t> tables(23, 0);
        for (int t = 0; t < 23; ++t) {
            size_t count = 0;
            // Nodes of both files are counted, for the tables in the ".ddd" also point into the
            // ".cdd".
            for (const CNode& n : m_nodes) count += n.type == kDirectoryTypes[t];
            if (count == 0) continue;
            tables[t] = d.size();
            Set32(d, directory + 7 * t + 3, static_cast<uint32_t>(d.size()));
            Put32(d, 0);
            Put16(d, static_cast<uint32_t>(count));
            d.resize(d.size() + 7 * count, 0);
        }
        for (const CNode& n : m_nodes) {
            if (!n.inDdd) continue;
            offsets[&n] = static_cast<uint32_t>(d.size());
            d.insert(d.end(), n.record.begin(), n.record.end());
        }
        for (int t = 0; t < 23; ++t) {
            if (tables[t] == 0) continue;
            // Entries start after the 4 zero bytes and the 2-byte count, and follow the order of
            // the source. Each has 7 bytes: 2 for the ".ddd" or 1 for the ".cdd", the key, and the
            // record's offset in that file.
            size_t at = tables[t] + 6;
            for (const CNode& n : m_nodes) {
                if (n.type != kDirectoryTypes[t]) continue;
                d[at] = n.inDdd ? 2 : 1;
                d[at + 1] = static_cast<uint8_t>(n.key & 0xFF);
                d[at + 2] = static_cast<uint8_t>(n.key >> 8);
                Set32(d, at + 3, offsets[&n]);
                at += 7;
            }
        }
        return files;
    }

    // Must stay declared before m_tokens: members are initialised in this order, and m_tokens is
    // filled by calling the lexer.
    CLexer m_lexer;
    std::vector<CToken> m_tokens;
    size_t m_pos = 0;
    std::string m_title, m_version, m_model;
    // The default is high enough to switch on every optional part tested for in the node records.
    uint32_t m_revision = 0x500;
    // Encoded fields by number; a number missing here makes Fields() write zeros.
    std::map<int, Bytes> m_fields;
    std::vector<CNode> m_nodes;
};

} // namespace

CDeviceDataFiles CompileDeviceData(const std::string& source, const std::string& name)
{
    return CCompiler(source, name).Run();
}

} // namespace plvddc
