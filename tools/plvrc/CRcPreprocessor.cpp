/*
 * Turns script text into one flat list of tokens, with includes read in, conditionals decided and
 * macros expanded. ProcessText strips comments from a file, joins continued lines and hands a line
 * either to Directive or to the tokenizer and Expand; Directive calls ProcessText again for an
 * include, so the tokens of nested files land in the same list in reading order. The macro table
 * and the list of files read belong to the object and last beyond one run, while the stack of open
 * conditionals belongs to one file. Errors leave as CRcError exceptions, so a failed run returns
 * no tokens.
 */
#include "tools/plvrc/CRcPreprocessor.h"

#include "tools/plvrc/CRcExpression.h"

#include "platform/utf.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// ASCII by range and not through <cctype>, so the result does not depend on a locale, and the
// bytes of UTF-8 letters, which may be negative as char, are simply no match.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string ToUpper(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) c = Upper(c);
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes)
{
    // Relies on the converter putting U+FFFD where the input is malformed, so a result without
    // that character proves the bytes good.
    const std::u16string wide = PlvUtf8ToUtf16(bytes);
    if (wide.find(u'\uFFFD') == std::u16string::npos) return true;
    // U+FFFD written out in the source is well-formed; anything else that became one is not.
    size_t written = 0;
    for (size_t p = bytes.find("\xEF\xBF\xBD"); p != std::string_view::npos; p = bytes.find("\xEF\xBF\xBD", p + 3))
        ++written;
    return static_cast<size_t>(std::count(wide.begin(), wide.end(), u'\uFFFD')) == written;
}

// Reads a string literal starting at the opening quote at `pos`; advances `pos` past it. In
// wide form (`wide` given) \x takes up to 4 hexadecimal digits and makes one UTF-16 unit; in
// narrow form (`narrow` given) up to 2 and makes one byte.
void ReadString(std::string_view line, size_t& pos, const CRcLocation& where, std::u16string* wide,
                std::string* narrow)
{
    ++pos;  // the opening quote
    std::string pending;  // UTF-8 bytes not yet converted
    // Called before a unit from an escape is added and once at the end, so text and escapes keep
    // their order. Each run between escapes must be valid UTF-8 by itself; units made by escapes
    // are not checked.
    auto flush = [&] {
        if (pending.empty()) return;
        if (!IsValidUtf8(pending)) throw CRcError(where, "invalid UTF-8 in a string (scripts are UTF-8)");
        if (wide) *wide += PlvUtf8ToUtf16(pending);
        if (narrow) *narrow += pending;
        pending.clear();
    };
    auto unit = [&](UINT32 v) {
        flush();
        if (wide) wide->push_back(static_cast<char16_t>(v));
        if (narrow) narrow->push_back(static_cast<char>(v & 0xFF));
    };
    for (;;) {
        if (pos >= line.size()) throw CRcError(where, "unterminated string");
        const char c = line[pos];
        if (c == '"') {
            // A doubled quote is one quote character in the text, not the end of it: "a""b" gives
            // a"b.
            if (pos + 1 < line.size() && line[pos + 1] == '"') {
                unit('"');
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        if (c != '\\') {
            pending.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 >= line.size()) throw CRcError(where, "unterminated string");
        const char e = line[pos + 1];
        pos += 2;
        switch (e) {
        case 'n': unit('\n'); break;
        case 't': unit('\t'); break;
        case 'r': unit('\r'); break;
        case '\\': unit('\\'); break;
        case '"': unit('"'); break;
        case '\'': unit('\''); break;
        case 'x':
        case 'X': {
            // For \x263A the wide form gives one unit 0x263A, while the narrow form takes 26 as
            // the byte '&' and leaves 3A as text.
            const int maxDigits = wide ? 4 : 2;
            UINT32 v = 0;
            int n = 0;
            while (n < maxDigits && pos < line.size() && HexValue(line[pos]) >= 0) {
                v = v * 16 + static_cast<UINT32>(HexValue(line[pos]));
                ++pos;
                ++n;
            }
            if (n == 0) throw CRcError(where, "\\x without hexadecimal digits in a string");
            unit(v);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // Octal, up to three digits with the first already read, so \0 followed by h is a
                // zero and an h.
                UINT32 v = static_cast<UINT32>(e - '0');
                int n = 1;
                while (n < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7') {
                    v = v * 8 + static_cast<UINT32>(line[pos] - '0');
                    ++pos;
                    ++n;
                }
                unit(v);
                break;
            }
            throw CRcError(where, std::string("unknown escape '\\") + e + "' in a string");
        }
    }
    flush();
}

// Reads a string literal in both forms.
void ReadStringToken(std::string_view line, size_t& pos, const CRcLocation& where, CRcToken& tok)
{
    // Two passes from the same opening quote, because the forms differ in how many digits \x
    // takes. The position reached by the wide pass is the one the caller gets back.
    size_t narrowPos = pos;
    ReadString(line, pos, where, &tok.wide, nullptr);
    ReadString(line, narrowPos, where, nullptr, &tok.narrow);
    tok.text = "\"";
}

void ReadNumber(std::string_view line, size_t& pos, const CRcLocation& where, CRcToken& tok)
{
    // Takes the whole run of letters and digits first, so 12ab is one bad number and not 12
    // followed by a name.
    const size_t start = pos;
    while (pos < line.size() && IsIdentChar(line[pos])) ++pos;
    std::string_view s = line.substr(start, pos - start);
    tok.text = std::string(s);
    // Suffixes: any mix of L and U.
    while (!s.empty() && (Upper(s.back()) == 'L' || Upper(s.back()) == 'U')) {
        // L is recorded, U is accepted and dropped. Neither letter is a hex digit, so stripping
        // them cannot eat part of a number.
        if (Upper(s.back()) == 'L') tok.isLong = true;
        s.remove_suffix(1);
    }
    // A bare leading zero stays decimal: 010 is 10, while 0o10 is 8 and 0x10 is 16.
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'O')) {
        base = 8;
        s.remove_prefix(2);
    }
    UINT64 v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // from_chars stops at the first character it cannot use, so the end has to be compared as
    // well; a lone 0x fails here, having stayed in base 10.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw CRcError(where, "bad number '" + tok.text + "'");
    if (v > 0xFFFFFFFFull) throw CRcError(where, "number '" + tok.text + "' does not fit in 32 bits");
    tok.number = static_cast<UINT32>(v);
}

std::string FolderOf(const std::string& path)
{
    // The slash is kept, so a name can be appended directly: /src/test.rc gives /src/. A path
    // without a slash gives an empty string, and the name stays relative.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

bool IsHeaderFile(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = ToUpper(path.substr(dot + 1));
    // For these ProcessText obeys directives and drops the other lines, so a header shared with C
    // code may contain declarations.
    return ext == "H" || ext == "HH" || ext == "HPP" || ext == "HXX" || ext == "C" || ext == "CPP" || ext == "INL";
}

bool IsSystemHeader(std::string_view name)
{
    // Consulted after the search for the file has failed, so a copy in an include folder wins over
    // skipping. A skipped header defines nothing; constants are answered by RcBuiltinConstant
    // instead.
    static const char* const kSystem[] = {"windows.h", "winres.h", "winresrc.h", "afxres.h", "winuser.h",
                                          "winver.h", "verrsrc.h", "commctrl.h", "dlgs.h", "winnt.h",
                                          "prsht.h", "richedit.h", "ntverp.h", "winnls.h"};
    std::string lower(name);
    for (auto& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return std::any_of(std::begin(kSystem), std::end(kSystem), [&](const char* s) { return lower == s; });
}

} // namespace

bool CRcToken::IsKeyword(std::string_view s) const
{
    // Strings and numbers never match, even if their text reads the same. Case is ignored here,
    // unlike in macro names, which are looked up exactly.
    if (kind != Kind::Ident || text.size() != s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (Upper(text[i]) != Upper(s[i])) return false;
    return true;
}

// Runs on the whole text before it is split into lines. Newlines are kept, also those inside block
// comments, so line numbers counted later still fit the file. Quotes are tracked so that // inside
// a string stays text.
std::string RcStripComments(std::string_view text, const CRcLocation& start)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    int line = start.line;
    bool inString = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            inString = false;  // strings do not run across lines; the tokenizer reports it
            out.push_back(c);
            ++line;
            ++i;
            continue;
        }
        if (inString) {
            out.push_back(c);
            // An escaped character is copied along with its backslash, so \" does not close the
            // string. A newline is left for the top of the loop, which counts it.
            if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                out.push_back(text[i + 1]);
                i += 2;
                continue;
            }
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    out.push_back('"');
                    i += 2;
                    continue;
                }
                inString = false;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const int startLine = line;
            i += 2;
            for (;;) {
                // Reports the line where the comment opened; the scan itself has reached the end
                // of the text by now.
                if (i + 1 >= text.size()) throw CRcError(CRcLocation{start.file, startLine}, "unterminated comment");
                if (text[i] == '*' && text[i + 1] == '/') {
                    i += 2;
                    break;
                }
                if (text[i] == '\n') {
                    out.push_back('\n');
                    ++line;
                }
                ++i;
            }
            out.push_back(' ');
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

// Appends to `out` without clearing it. The tokens of a line share the one location given, also
// where the line was joined from several.
void RcTokenizeLine(std::string_view line, const CRcLocation& where, std::vector<CRcToken>& out)
{
    size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (IsSpace(c)) {
            ++pos;
            continue;
        }
        CRcToken tok;
        tok.where = where;
        // Tested before names, as L would otherwise be read as an identifier followed by a plain
        // string.
        if ((c == 'L' || c == 'l') && pos + 1 < line.size() && line[pos + 1] == '"') {
            tok.kind = CRcToken::Kind::String;
            tok.widePrefix = true;
            ++pos;
            ReadStringToken(line, pos, where, tok);
        } else if (c == '"') {
            tok.kind = CRcToken::Kind::String;
            ReadStringToken(line, pos, where, tok);
        } else if (IsIdentStart(c)) {
            const size_t start = pos;
            while (pos < line.size() && IsIdentChar(line[pos])) ++pos;
            tok.kind = CRcToken::Kind::Ident;
            tok.text = std::string(line.substr(start, pos - start));
        } else if (IsDigit(c)) {
            tok.kind = CRcToken::Kind::Number;
            ReadNumber(line, pos, where, tok);
        } else {
            static const char* const kTwo[] = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
            tok.kind = CRcToken::Kind::Punct;
            const std::string_view rest = line.substr(pos);
            // Two-character operators are tried before single ones, or << would become two <
            // tokens.
            for (const char* two : kTwo)
                if (rest.size() >= 2 && rest.compare(0, 2, two) == 0) tok.text = two;
            if (tok.text.empty()) {
                static const std::string_view kOne = ",|&+-*/%~!()<>^=?:{}#";
                if (kOne.find(c) == std::string_view::npos) {
                    const unsigned char u = static_cast<unsigned char>(c);
                    std::string shown = u >= 0x20 && u < 0x7F ? std::string(1, c) : "\\x" + std::to_string(u);
                    throw CRcError(where, "unexpected character '" + shown + "'" +
                                              (c == '.' ? " (file names must be quoted)" : ""));
                }
                tok.text = std::string(1, c);
            }
            pos += tok.text.size();
        }
        if (out.size() >= kRcMaxTokens) throw CRcError(where, "too many tokens");
        out.push_back(std::move(tok));
    }
}

CRcPreprocessor::CRcPreprocessor(CRcFileReader reader, std::vector<std::string> includeDirs)
    : m_reader(std::move(reader)), m_includeDirs(std::move(includeDirs))
{
    // Built-in strings become ordinary macros with a quoted literal as body, so a script can
    // redefine or undefine them. The built-in numbers are not put in the macro table;
    // RcBuiltinConstant answers for those.
    for (const auto& [name, value] : RcBuiltinStrings()) Define(name, "\"" + value + "\"");
}

void CRcPreprocessor::Define(const std::string& name, std::string_view body)
{
    Macro m;
    RcTokenizeLine(body, CRcLocation{std::make_shared<const std::string>("<command line>"), 1}, m.body);
    m_macros[name] = std::move(m);
}

bool CRcPreprocessor::ReadFile(const std::string& path, std::string& contents)
{
    if (!m_reader(path, contents)) return false;
    // Listed once, in order of first reading, even if a file is included several times.
    if (std::find(m_filesRead.begin(), m_filesRead.end(), path) == m_filesRead.end()) m_filesRead.push_back(path);
    return true;
}

std::optional<std::string> CRcPreprocessor::Resolve(const std::string& rawName, const std::string& fromFile,
                                                    bool quoted) const
{
    std::string name = rawName;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::string probe;
    // Asks the reader directly and not through ReadFile, so that mere probing does not put a file
    // on the list. The contents read are dropped.
    auto exists = [&](const std::string& p) { return m_reader(p, probe); };
    if (!name.empty() && name[0] == '/') return exists(name) ? std::optional(name) : std::nullopt;
    // Quoted names are looked for beside the including file first, then in the include folders in
    // order; <names> skip the first step.
    if (quoted) {
        const std::string local = FolderOf(fromFile) + name;
        if (exists(local)) return local;
    }
    for (const auto& dir : m_includeDirs) {
        if (dir.empty()) continue;
        const std::string p = dir.back() == '/' ? dir + name : dir + "/" + name;
        if (exists(p)) return p;
    }
    return std::nullopt;
}

std::vector<CRcToken> CRcPreprocessor::Run(const std::string& path)
{
    std::string text;
    if (!ReadFile(path, text)) throw CRcError("cannot read '" + path + "'");
    return RunText(text, path);
}

std::vector<CRcToken> CRcPreprocessor::RunText(std::string_view text, const std::string& path)
{
    // Macros are not cleared here, so definitions from an earlier script still hold in the next
    // one run on the same object.
    std::vector<CRcToken> out;
    ProcessText(text, path, 0, out);
    return out;
}

void CRcPreprocessor::ProcessText(std::string_view text, const std::string& path, int depth,
                                  std::vector<CRcToken>& out)
{
    const auto file = std::make_shared<const std::string>(path);
    if (text.size() > kRcMaxSourceSize) throw CRcError(CRcLocation{file, 1}, "file too large");
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        throw CRcError(CRcLocation{file, 1}, "UTF-16 scripts are not supported; save the file as UTF-8");
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    const std::string stripped = RcStripComments(text, CRcLocation{file, 1});
    const bool headerOnly = IsHeaderFile(path);

    // Kept per file: an #if has to be closed in the file that opened it, and an #else in an
    // include cannot reach the includer's #if.
    std::vector<Conditional> conds;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < stripped.size()) {
        // One logical line: physical lines joined where a backslash ends them.
        std::string logical;
        // Errors in a joined line name its first physical line; lineNo counts on through the rest.
        const int firstLine = lineNo + 1;
        for (;;) {
            size_t nl = stripped.find('\n', pos);
            if (nl == std::string::npos) nl = stripped.size();
            std::string_view phys(stripped.data() + pos, nl - pos);
            ++lineNo;
            pos = nl + 1;
            // Goes before the backslash test, so continuation also works with \r\n line ends.
            if (!phys.empty() && phys.back() == '\r') phys.remove_suffix(1);
            if (!phys.empty() && phys.back() == '\\') {
                logical.append(phys.substr(0, phys.size() - 1));
                if (pos >= stripped.size()) break;
                continue;
            }
            logical.append(phys);
            break;
        }
        const CRcLocation where{file, firstLine};
        // The innermost entry is enough, because its flag is set only when the surrounding branch
        // is active too.
        const bool active = conds.empty() || conds.back().active;
        size_t first = 0;
        while (first < logical.size() && IsSpace(logical[first])) ++first;
        if (first < logical.size() && logical[first] == '#') {
            std::vector<CRcToken> toks;
            const std::string_view rest = std::string_view(logical).substr(first + 1);
            // The directive name; the rest is tokenised only where the directive needs it, so
            // that an inactive branch may hold text this compiler cannot read.
            size_t n = 0;
            while (n < rest.size() && IsSpace(rest[n])) ++n;
            size_t e = n;
            while (e < rest.size() && IsIdentChar(rest[e])) ++e;
            CRcToken name;
            name.kind = CRcToken::Kind::Ident;
            name.text = std::string(rest.substr(n, e - n));
            name.where = where;
            toks.push_back(name);
            Directive(toks, rest.substr(e), where, path, depth, conds, active, out);
            continue;
        }
        // Directives have been dealt with above, so what is dropped here is the text of skipped
        // branches and the C code in headers.
        if (!active || headerOnly) continue;
        std::vector<CRcToken> raw;
        RcTokenizeLine(logical, where, raw);
        std::set<std::string> expanding;
        Expand(raw, out, expanding, 0);
        if (out.size() > kRcMaxTokens) throw CRcError(where, "too many tokens");
    }
    if (!conds.empty()) throw CRcError(CRcLocation{file, lineNo}, "missing #endif");
}

void CRcPreprocessor::Expand(const std::vector<CRcToken>& in, std::vector<CRcToken>& out,
                             std::set<std::string>& active, int depth) const
{
    for (const auto& t : in) {
        // `active` holds the macros being expanded now. A name met inside its own expansion is
        // passed through as it is, so #define A B with #define B A turns A back into A instead of
        // looping.
        if (t.kind == CRcToken::Kind::Ident && !active.count(t.text)) {
            auto it = m_macros.find(t.text);
            if (it != m_macros.end()) {
                if (depth >= kRcMaxMacroDepth) throw CRcError(t.where, "macros nested too deeply");
                // A copy, since the tokens get the place of use as their location: an error then
                // points at the script line and not at the #define.
                std::vector<CRcToken> body = it->second.body;
                for (auto& b : body) b.where = t.where;
                active.insert(t.text);
                Expand(body, out, active, depth + 1);
                active.erase(t.text);
                // Checked after each macro as well, because nested macros multiply: ten levels
                // that each use the next one twice make 1024 tokens from one.
                if (out.size() > kRcMaxTokens) throw CRcError(t.where, "too many tokens");
                continue;
            }
        }
        out.push_back(t);
    }
}

bool CRcPreprocessor::EvaluateCondition(const std::vector<CRcToken>& tokens, size_t from,
                                        const CRcLocation& where) const
{
    // `defined NAME` and `defined(NAME)` first, then macro expansion, then the expression.
    std::vector<CRcToken> replaced;
    for (size_t i = from; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        // Has to come before expansion: with BASE defined as 100, defined(BASE) would turn into
        // defined(100).
        if (t.kind == CRcToken::Kind::Ident && t.text == "defined") {
            size_t j = i + 1;
            const bool paren = j < tokens.size() && tokens[j].IsPunct("(");
            if (paren) ++j;
            if (j >= tokens.size() || tokens[j].kind != CRcToken::Kind::Ident)
                throw CRcError(where, "'defined' needs a name");
            const std::string& name = tokens[j].text;
            if (paren) {
                ++j;
                if (j >= tokens.size() || !tokens[j].IsPunct(")")) throw CRcError(where, "expected ')' after defined(");
            }
            CRcToken v;
            v.kind = CRcToken::Kind::Number;
            // Built-in constants count as defined, so a header's #ifndef guard around WS_CHILD
            // does not define it anew.
            v.number = (m_macros.count(name) || RcBuiltinConstant(name)) ? 1 : 0;
            v.text = std::to_string(v.number);
            v.where = t.where;
            replaced.push_back(v);
            i = j;
            continue;
        }
        replaced.push_back(t);
    }
    std::vector<CRcToken> expanded;
    std::set<std::string> active;
    Expand(replaced, expanded, active, 0);
    // Also reached when the macros expand to nothing, as with #define X and then #if X.
    if (expanded.empty()) throw CRcError(where, "#if without an expression");
    size_t pos = 0;
    CRcExpression expr(expanded, pos, [](const CRcToken& t) {
        if (auto v = RcBuiltinConstant(t.text)) return CRcValue{static_cast<INT64>(*v), false};
        return CRcValue{0, false};  // an unknown name counts as 0, as in C
    });
    const CRcValue v = expr.Parse();
    // Parse stops at the first token it cannot use, so the 2 in #if 1 2 is caught here.
    if (pos != expanded.size()) throw CRcError(where, "unexpected '" + expanded[pos].text + "' in #if");
    return v.value != 0;
}

void CRcPreprocessor::Directive(const std::vector<CRcToken>& head, std::string_view rest, const CRcLocation& where,
                                const std::string& path, int depth, std::vector<Conditional>& conds, bool active,
                                std::vector<CRcToken>& out)
{
    const std::string& name = head[0].text;
    auto tokens = [&] {
        std::vector<CRcToken> t;
        RcTokenizeLine(rest, where, t);
        return t;
    };
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        if (static_cast<int>(conds.size()) >= kRcMaxConditionalDepth)
            throw CRcError(where, "conditionals nested too deeply");
        bool value = false;
        // In a skipped region the condition is not read, but the entry is still pushed so that the
        // matching #endif has something to close.
        if (active) {
            const auto t = tokens();
            if (name == "if") {
                value = EvaluateCondition(t, 0, where);
            } else {
                if (t.size() != 1 || t[0].kind != CRcToken::Kind::Ident)
                    throw CRcError(where, "#" + name + " needs one name");
                const bool defined = m_macros.count(t[0].text) || RcBuiltinConstant(t[0].text);
                value = name == "ifdef" ? defined : !defined;
            }
        }
        conds.push_back(Conditional{active, active && value, active && value, false});
        return;
    }
    if (name == "elif") {
        if (conds.empty() || conds.back().sawElse) throw CRcError(where, "#elif without #if");
        auto& c = conds.back();
        // Evaluated only while no branch of this chain has been taken, so a later condition may
        // hold text that could not be evaluated.
        if (c.parentActive && !c.taken) {
            c.active = EvaluateCondition(tokens(), 0, where);
            c.taken = c.active;
        } else {
            c.active = false;
        }
        return;
    }
    if (name == "else") {
        if (conds.empty() || conds.back().sawElse) throw CRcError(where, "#else without #if");
        auto& c = conds.back();
        c.sawElse = true;
        c.active = c.parentActive && !c.taken;
        c.taken = true;
        return;
    }
    if (name == "endif") {
        if (conds.empty()) throw CRcError(where, "#endif without #if");
        conds.pop_back();
        return;
    }
    // Conditionals above are followed in skipped text too; from here on a skipped #include, #error
    // or unknown directive has no effect.
    if (!active) return;
    if (name == "define") {
        size_t n = 0;
        while (n < rest.size() && IsSpace(rest[n])) ++n;
        size_t e = n;
        while (e < rest.size() && IsIdentChar(rest[e])) ++e;
        if (e == n || !IsIdentStart(rest[n])) throw CRcError(where, "#define needs a name");
        const std::string macro(rest.substr(n, e - n));
        // A bracket touching the name means parameters; with a space between, as in NEXT (BASE +
        // 1), it starts the body.
        if (e < rest.size() && rest[e] == '(') throw CRcError(where, "function-like macros are not supported");
        Macro m;
        RcTokenizeLine(rest.substr(e), where, m.body);
        m_macros[macro] = std::move(m);
        return;
    }
    if (name == "undef") {
        const auto t = tokens();
        if (t.size() != 1 || t[0].kind != CRcToken::Kind::Ident) throw CRcError(where, "#undef needs one name");
        m_macros.erase(t[0].text);
        return;
    }
    if (name == "include") {
        size_t n = 0;
        while (n < rest.size() && IsSpace(rest[n])) ++n;
        std::string file;
        bool quoted = false;
        if (n < rest.size() && rest[n] == '"') {
            // The name is cut from the raw text, so backslashes in a path are not escapes and
            // macros are not expanded.
            const size_t close = rest.find('"', n + 1);
            if (close == std::string_view::npos) throw CRcError(where, "unterminated #include name");
            file = std::string(rest.substr(n + 1, close - n - 1));
            quoted = true;
        } else if (n < rest.size() && rest[n] == '<') {
            const size_t close = rest.find('>', n + 1);
            if (close == std::string_view::npos) throw CRcError(where, "unterminated #include name");
            file = std::string(rest.substr(n + 1, close - n - 1));
        } else {
            throw CRcError(where, "#include needs a \"file\" or <file>");
        }
        // Also ends a chain of files that include each other without guards.
        if (depth + 1 > kRcMaxIncludeDepth) throw CRcError(where, "#include nested too deeply");
        const auto found = Resolve(file, path, quoted);
        if (!found) {
            if (IsSystemHeader(file)) return;
            throw CRcError(where, "cannot find include file '" + file + "'");
        }
        std::string text;
        if (!ReadFile(*found, text)) throw CRcError(where, "cannot read include file '" + *found + "'");
        // Same output list and macro table: the included tokens take the place of the directive,
        // and the file's macros hold afterwards.
        ProcessText(text, *found, depth + 1, out);
        return;
    }
    if (name == "pragma") {
        const auto t = tokens();
        if (!t.empty() && t[0].text == "code_page") {
            if (t.size() != 4 || !t[1].IsPunct("(") || t[2].kind != CRcToken::Kind::Number || !t[3].IsPunct(")"))
                throw CRcError(where, "bad #pragma code_page");
            if (t[2].number != 65001) throw CRcError(where, "only #pragma code_page(65001) is supported (UTF-8)");
        }
        return;  // other pragmas do not concern resources
    }
    if (name == "error") {
        std::string_view msg = rest;
        while (!msg.empty() && IsSpace(msg.front())) msg.remove_prefix(1);
        throw CRcError(where, "#error " + std::string(msg));
    }
    if (name.empty()) return;  // a lone '#'
    throw CRcError(where, "unknown directive #" + name);
}
