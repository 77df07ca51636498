/*
 * Turns GPD text into a CGpdFile in three steps: physical lines are joined into logical ones, a
 * parser with a stack of open blocks files each statement by the block around it, and a last check
 * resolves names that may refer forward. Parsing stops at the first error, and the result is
 * handed over only after the last check. ReadGpdFile feeds ParseGpd with a file's bytes;
 * ParseGpdPair and GetGpdMasterUnits interpret values afterwards, since the parser keeps
 * attributes as written.
 */
#include "host/printcore/gpd_reader.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace plvcore {

namespace {

// One line of the file after its continuation lines were joined to it.
struct CLogicalLine
{
    std::string text;
    // The first physical line, so the parser reports an error in a joined statement where the
    // statement begins.
    int number = 0;
};

bool IsSymbolChar(char c)
{
    // The ranges are compared directly, so the answer does not depend on the locale, and bytes
    // outside ASCII are refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSymbol(std::string_view text)
{
    // The limit is inclusive: 64 characters pass, 65 do not. Refusing the empty text is what
    // rejects a "*Feature:" without a value.
    if (text.empty() || text.size() > kGpdMaxSymbolLength) return false;
    for (char c : text)
        if (!IsSymbolChar(c)) return false;
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string AtLine(int line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// Splits the text into lines and joins each "+" line to the line before it.
bool SplitLines(std::string_view text, std::vector<CLogicalLine>& lines, std::string& error)
{
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++number;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Without a final LF, `end` is text.size() and `pos` passes it, which ends the loop; a
        // final LF adds no empty line.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kGpdMaxLineLength) {
            error = AtLine(number, "the line is longer than " + std::to_string(kGpdMaxLineLength) + " bytes");
            return false;
        }
        if (line.find('\0') != std::string_view::npos) {
            error = AtLine(number, "the line holds a NUL byte");
            return false;
        }
        const std::string_view trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == '+') {
            // An empty line breaks the chain: a "+" line after it is an error and does not join
            // the statement above.
            if (lines.empty() || lines.back().text.empty()) {
                error = AtLine(number, "a continuation line follows no statement");
                return false;
            }
            // The "+" counted in trimmed.size() makes room for the blank added below, so the sum
            // is the exact joined length: 4000 bytes and a "+" line of 96 give 4096 and pass.
            if (lines.back().text.size() + trimmed.size() > kGpdMaxLineLength) {
                error = AtLine(number, "the continued statement is longer than " +
                                           std::to_string(kGpdMaxLineLength) + " bytes");
                return false;
            }
            lines.back().text += ' ';
            lines.back().text += trimmed.substr(1);
            continue;
        }
        lines.push_back({std::string(line), number});
    }
    return true;
}

// What a block holds, by the statement that opened it.
enum class CBlockKind
{
    Top,
    Feature,
    Option,
    Font,
    Skipped,
};

// Good for one text only: the stack, the name sets and the line lists keep their contents, and
// m_file is moved out. ParseLine cuts a line into braces and statements, Statement splits off
// keyword and value, and Apply files them by the kind of the block on top of m_stack.
class CGpdParser
{
public:
    bool Parse(std::string_view text, CGpdFile& out, std::string& error)
    {
        std::vector<CLogicalLine> lines;
        if (!SplitLines(text, lines, error)) return false;
        // This frame stays at the bottom, because a closing brace at size 1 is refused;
        // m_stack.back() is therefore valid for each statement.
        m_stack.push_back({CBlockKind::Top, 0});
        for (const CLogicalLine& line : lines)
            if (!ParseLine(line, error)) return false;
        if (m_stack.size() > 1) {
            error = AtLine(m_stack.back().line, "the block opened here is not closed");
            return false;
        }
        if (!Check(error)) return false;
        out = std::move(m_file);
        return true;
    }

private:
    struct CFrame
    {
        CBlockKind kind;
        int line;
    };
    // The statement that the next "{" would open, at the current level.
    struct COpener
    {
        CBlockKind kind = CBlockKind::Skipped;
        // False at the start, after "{" and after "}", so a brace there, as in "} {", is refused.
        bool pending = false;
    };

    // Each pass removes a brace or a whole statement, or returns, so the loop ends. `*Option: A4 {
    // *Name: "A4" }` runs as statement, open, statement, close. m_opener and m_stack carry over to
    // the next line, which lets "{" stand on a line of its own.
    bool ParseLine(const CLogicalLine& line, std::string& error)
    {
        std::string_view rest = line.text;
        while (true) {
            rest = Trim(rest);
            if (rest.empty() || rest.substr(0, 2) == "*%") return true;
            if (rest.front() == '{') {
                if (!Open(line.number, error)) return false;
                rest.remove_prefix(1);
            } else if (rest.front() == '}') {
                if (m_stack.size() == 1) {
                    error = AtLine(line.number, "a closing brace without an open block");
                    return false;
                }
                m_stack.pop_back();
                // Drops the opener left by the last statement inside the block; otherwise a "{"
                // after this brace would open a block for it.
                m_opener = {};
                rest.remove_prefix(1);
            } else if (rest.front() == '*') {
                if (!Statement(line.number, rest, error)) return false;
            } else {
                error = AtLine(line.number,
                               "text that is not a statement: \"" + std::string(rest.substr(0, 32)) + "\"");
                return false;
            }
        }
    }

    bool Open(int line, std::string& error)
    {
        if (!m_opener.pending) {
            error = AtLine(line, "a block that no statement opens");
            return false;
        }
        // m_stack counts the Top frame too: with 16 blocks open its size is 17, and one more is
        // refused.
        if (m_stack.size() > kGpdMaxDepth) {
            error = AtLine(line, "blocks nest deeper than " + std::to_string(kGpdMaxDepth));
            return false;
        }
        m_stack.push_back({m_opener.kind, line});
        m_opener = {};
        return true;
    }

    // Reads "*Keyword: value" from the front of `rest` and consumes it; the value ends at the
    // end of the line, at a brace or at a comment outside a quoted text.
    bool Statement(int line, std::string_view& rest, std::string& error)
    {
        size_t i = 1;
        while (i < rest.size() && (IsSymbolChar(rest[i]) || rest[i] == '?')) ++i;
        const std::string keyword(rest.substr(1, i - 1));
        if (keyword.empty() || i >= rest.size() || rest[i] != ':') {
            error =
                AtLine(line, "a statement without its colon: \"" + std::string(rest.substr(0, 32)) + "\"");
            return false;
        }
        // Steps over the colon. From there quotes hide braces and "*%", so `"{1}"` stays one
        // value, while an unquoted brace ends the value and is left in `rest` for ParseLine.
        size_t end = ++i;
        bool quoted = false;
        for (; end < rest.size(); ++end) {
            const char c = rest[end];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == '{' || c == '}' || rest.substr(end, 2) == "*%")) {
                break;
            }
        }
        if (quoted) {
            error = AtLine(line, "a text without its closing quote in *" + keyword + ":");
            return false;
        }
        const std::string value(Trim(rest.substr(i, end - i)));
        rest.remove_prefix(end);
        return Apply(line, keyword, value, error);
    }

    // A quoted value without its quotes; other values as they are.
    static bool Unquote(int line, const std::string& keyword, const std::string& value, std::string& out,
                        std::string& error)
    {
        if (value.empty() || value.front() != '"') {
            out = value;
            return true;
        }
        // Statement lets only paired quotes through, so a closing one is found. For `"A4"` it is
        // at 3, and 3 + 1 equals the size 4; `"A4" x` has text behind it and fails.
        const size_t close = value.find('"', 1);
        if (close + 1 != value.size()) {
            error = AtLine(line, "text after the closing quote in *" + keyword + ":");
            return false;
        }
        out = value.substr(1, close - 1);
        return true;
    }

    // A keyword has its special meaning only at its own level: "*Option:" starts an option in a
    // feature, is an error at the top or in another option, and has no effect in a font or skipped
    // block.
    bool Apply(int line, const std::string& keyword, const std::string& value, std::string& error)
    {
        const CBlockKind where = m_stack.back().kind;
        // Set before the switch, so a statement without special handling can still open a block,
        // which is then skipped. NewFeature, NewOption and the TTFS case replace the kind; the
        // next statement overwrites an opener that no brace used.
        m_opener = {CBlockKind::Skipped, true};
        switch (where) {
        case CBlockKind::Top:
            if (keyword == "Feature") return NewFeature(line, value, error);
            if (keyword == "TTFS") {
                // The entry starts empty and the statements inside the block fill it through
                // fonts.back(). m_fontLines grows with it, so both share an index in Check.
                m_file.fonts.push_back({});
                m_fontLines.push_back(line);
                m_opener.kind = CBlockKind::Font;
                return true;
            }
            if (keyword == "Option") {
                error = AtLine(line, "an option outside a feature");
                return false;
            }
            m_file.globals.push_back({keyword, value, line});
            return true;
        case CBlockKind::Feature: {
            // Features are added only at the top level, so the last one is the one whose block is
            // open; options.back() below relies on the same rule.
            CGpdFeature& feature = m_file.features.back();
            if (keyword == "Feature") {
                error = AtLine(line, "a feature inside a feature");
                return false;
            }
            if (keyword == "Option") return NewOption(line, value, error);
            if (keyword == "Name") return Unquote(line, keyword, value, feature.name, error);
            if (keyword == "DefaultOption") {
                // Not looked up yet, because the option may follow later in the block. A repeated
                // *DefaultOption: replaces the earlier one.
                feature.defaultOption = value;
                m_defaultLines[m_file.features.size() - 1] = line;
                return true;
            }
            feature.attributes.push_back({keyword, value, line});
            return true;
        }
        case CBlockKind::Option: {
            CGpdOption& option = m_file.features.back().options.back();
            if (keyword == "Feature" || keyword == "Option") {
                error = AtLine(line, keyword == "Feature" ? "a feature inside an option"
                                                          : "an option inside an option");
                return false;
            }
            if (keyword == "Name") return Unquote(line, keyword, value, option.name, error);
            if (keyword == "Constraints") return AddConstraints(line, value, option, error);
            option.attributes.push_back({keyword, value, line});
            return true;
        }
        case CBlockKind::Font: {
            CGpdFontSubstitution& font = m_file.fonts.back();
            if (keyword == "TTFontName") return Unquote(line, keyword, value, font.trueTypeFont, error);
            if (keyword == "DevFontName") return Unquote(line, keyword, value, font.deviceFont, error);
            return true;
        }
        // Blocks nested in here get the Skipped kind set above, so a *Feature: inside a *Switch:
        // block adds nothing, though its quotes and braces are still checked.
        case CBlockKind::Skipped:
            return true;
        }
        return true;
    }

    bool NewFeature(int line, const std::string& keyword, std::string& error)
    {
        if (!IsSymbol(keyword)) {
            error = AtLine(line, "a feature keyword that is not a symbol: \"" + keyword.substr(0, 32) + "\"");
            return false;
        }
        if (!m_featureNames.insert(keyword).second) {
            error = AtLine(line, "the feature " + keyword + " is defined twice");
            return false;
        }
        // Keeps feature indexes below the size of m_defaultLines, which Apply and Check index by
        // feature.
        if (m_file.features.size() >= kGpdMaxFeatures) {
            error = AtLine(line, "more than " + std::to_string(kGpdMaxFeatures) + " features");
            return false;
        }
        CGpdFeature feature;
        feature.keyword = keyword;
        feature.line = line;
        m_file.features.push_back(std::move(feature));
        // Option keywords need to be unique only within their feature. Features do not nest, so
        // one set, emptied here, serves them in turn.
        m_optionNames.clear();
        m_opener.kind = CBlockKind::Feature;
        return true;
    }

    bool NewOption(int line, const std::string& keyword, std::string& error)
    {
        CGpdFeature& feature = m_file.features.back();
        if (!IsSymbol(keyword)) {
            error = AtLine(line, "an option keyword that is not a symbol: \"" + keyword.substr(0, 32) + "\"");
            return false;
        }
        if (!m_optionNames.insert(keyword).second) {
            error = AtLine(line, "the option " + keyword + " of " + feature.keyword + " is defined twice");
            return false;
        }
        if (feature.options.size() >= kGpdMaxOptions) {
            error = AtLine(line,
                           "more than " + std::to_string(kGpdMaxOptions) + " options in " + feature.keyword);
            return false;
        }
        CGpdOption option;
        option.keyword = keyword;
        option.line = line;
        feature.options.push_back(std::move(option));
        m_opener.kind = CBlockKind::Option;
        return true;
    }

    // Splits the value at its commas and keeps the names as text, since they may refer to features
    // further down; Check looks them up.
    bool AddConstraints(int line, const std::string& value, CGpdOption& option, std::string& error)
    {
        std::string_view items = value;
        if (items.substr(0, 5) == "LIST(") {
            // A bare "LIST(" ends in "(" and fails here, so size() - 6 below cannot wrap.
            // "LIST(A.B, C.D)" has 14 characters, of which the 8 of "A.B, C.D" remain.
            if (items.back() != ')') {
                error = AtLine(line, "a LIST( without its closing bracket in *Constraints:");
                return false;
            }
            items = items.substr(5, items.size() - 6);
        }
        while (true) {
            const size_t comma = items.find(',');
            // Without a comma this takes the rest as the last item. An empty item, as in "LIST()"
            // or after a trailing comma, has no dot and is refused.
            const std::string_view item = Trim(items.substr(0, comma));
            // The first dot splits the item; a dot is no symbol character, so "A.B.C" fails on its
            // second part.
            const size_t dot = item.find('.');
            if (dot == std::string_view::npos || !IsSymbol(item.substr(0, dot)) ||
                !IsSymbol(item.substr(dot + 1))) {
                error = AtLine(line, "a constraint that is not Feature.Option: \"" +
                                         std::string(item.substr(0, 64)) + "\"");
                return false;
            }
            // Counts over the whole file, unlike the option limit, which applies to each feature.
            if (++m_constraintCount > kGpdMaxConstraints) {
                error = AtLine(line, "more than " + std::to_string(kGpdMaxConstraints) + " constraints");
                return false;
            }
            option.constraints.emplace_back(std::string(item.substr(0, dot)),
                                            std::string(item.substr(dot + 1)));
            m_constraintLines.push_back(line);
            if (comma == std::string_view::npos) return true;
            items.remove_prefix(comma + 1);
        }
    }

    // The checks that need the whole file: options, defaults, the names constraints use, fonts.
    bool Check(std::string& error)
    {
        if (m_file.features.empty()) {
            error = "the GPD defines no feature";
            return false;
        }
        for (size_t f = 0; f < m_file.features.size(); ++f) {
            CGpdFeature& feature = m_file.features[f];
            if (feature.options.empty()) {
                error = AtLine(feature.line, "the feature " + feature.keyword + " has no options");
                return false;
            }
            if (feature.defaultOption.empty()) {
                // After this loop defaultOption names an existing option in each feature. front()
                // relies on the test for options above.
                feature.defaultOption = feature.options.front().keyword;
            } else if (!FindOption(feature, feature.defaultOption)) {
                error =
                    AtLine(m_defaultLines[f], "the default option " + feature.defaultOption.substr(0, 64) +
                                                  " of " + feature.keyword + " does not exist");
                return false;
            }
        }
        // Runs in step with m_constraintLines. Features, options and constraints are stored in the
        // order they are read, so this nested walk meets the constraints in the order their lines
        // were recorded; sorting any of them before this point would put wrong lines into the
        // messages.
        size_t constraint = 0;
        for (const CGpdFeature& feature : m_file.features) {
            for (const CGpdOption& option : feature.options) {
                for (const auto& [otherFeature, otherOption] : option.constraints) {
                    const int line = m_constraintLines[constraint++];
                    const CGpdFeature* other = FindFeature(otherFeature);
                    if (!other || !FindOption(*other, otherOption)) {
                        error = AtLine(line, "a constraint names the option " + otherFeature + "." +
                                                 otherOption + ", which does not exist");
                        return false;
                    }
                }
            }
        }
        for (size_t i = 0; i < m_file.fonts.size(); ++i) {
            if (m_file.fonts[i].trueTypeFont.empty() || m_file.fonts[i].deviceFont.empty()) {
                error = AtLine(m_fontLines[i], "a font substitution needs *TTFontName: and *DevFontName:");
                return false;
            }
        }
        return true;
    }

    const CGpdFeature* FindFeature(const std::string& keyword) const
    {
        for (const CGpdFeature& feature : m_file.features)
            if (feature.keyword == keyword) return &feature;
        return nullptr;
    }

    // The comparison is exact, so a default or constraint written "a4" does not find the option
    // "A4".
    static const CGpdOption* FindOption(const CGpdFeature& feature, const std::string& keyword)
    {
        for (const CGpdOption& option : feature.options)
            if (option.keyword == keyword) return &option;
        return nullptr;
    }

    CGpdFile m_file;
    std::vector<CFrame> m_stack;
    COpener m_opener;
    std::set<std::string> m_featureNames;
    std::set<std::string> m_optionNames;
    // The line of each feature's *DefaultOption:, by feature index. Check reads an entry only when
    // a default was given, so the initial 0 never reaches a message.
    std::vector<int> m_defaultLines = std::vector<int>(kGpdMaxFeatures, 0);
    std::vector<int> m_constraintLines;
    std::vector<int> m_fontLines;
    size_t m_constraintCount = 0;
};

} // namespace

bool ParseGpd(std::string_view text, CGpdFile& out, std::string& error)
{
    if (text.size() > kGpdMaxFileSize) {
        error = "the GPD is larger than " + std::to_string(kGpdMaxFileSize) + " bytes";
        return false;
    }
    CGpdParser parser;
    return parser.Parse(text, out, error);
}

bool ParseGpdPair(std::string_view value, long long& x, long long& y)
{
    const auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        return text;
    };
    // from_chars accepts no leading blank or "+" and reports a number too large for long long as
    // an error. Requiring it to stop at the end refuses "12a"; the range test refuses negative
    // numbers.
    const auto number = [](std::string_view text, long long& out) {
        if (text.empty()) return false;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        return error == std::errc() && end == text.data() + text.size() && out >= 0 &&
               out <= kGpdMaxPairValue;
    };
    value = trim(value);
    constexpr std::string_view kOpen = "PAIR(";
    // "PAIR(" alone does not end in ")", so a value that passes has at least six characters and
    // the length below cannot wrap.
    if (value.substr(0, kOpen.size()) != kOpen || value.empty() || value.back() != ')') return false;
    value = value.substr(kOpen.size(), value.size() - kOpen.size() - 1);
    // "PAIR(1200, 600)" splits into 1200 and 600. "PAIR(1,2,3)" leaves "2,3" as its second part,
    // where from_chars stops early, so it fails.
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) return false;
    // Locals take the numbers first, so a bad second one does not leave x changed.
    long long first = 0, second = 0;
    if (!number(trim(value.substr(0, comma)), first) || !number(trim(value.substr(comma + 1)), second))
        return false;
    x = first;
    y = second;
    return true;
}

bool GetGpdMasterUnits(const CGpdFile& gpd, long long& x, long long& y)
{
    for (const CGpdAttribute& attribute : gpd.globals) {
        if (attribute.keyword != "MasterUnits") continue;
        long long first = 0, second = 0;
        // The first *MasterUnits: decides: when it is malformed or holds a zero, a later one is
        // not tried.
        if (!ParseGpdPair(attribute.value, first, second) || first == 0 || second == 0) return false;
        x = first;
        y = second;
        return true;
    }
    return false;
}

bool ReadGpdFile(const std::string& path, CGpdFile& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " cannot be read";
        return false;
    }
    std::string text;
    char buffer[65536];
    // A short last read fails, but gcount() still tells how many bytes arrived: 70000 bytes come
    // as 65536 and then 4464. The read after that yields 0 and ends the loop.
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after each chunk, so the text never grows more than one chunk past the limit,
        // however long the source is.
        if (text.size() > kGpdMaxFileSize) {
            error = path + " cannot be read: it is larger than " + std::to_string(kGpdMaxFileSize) + " bytes";
            return false;
        }
    }
    // A read error ends the loop too; bad() tells it from the end of the file, so a partial text
    // is not parsed.
    if (in.bad()) {
        error = path + " cannot be read";
        return false;
    }
    // ParseGpd's message does not name the file, so it is collected here and the path put before
    // it.
    std::string why;
    if (!ParseGpd(text, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

} // namespace plvcore
