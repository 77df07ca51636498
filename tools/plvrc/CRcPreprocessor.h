#pragma once
// The front end of the resource compiler: comments, preprocessor directives and tokens.
//
// CRcPreprocessor turns a resource script (UTF-8 text) into one stream of tokens for the
// compiler. It removes comments, follows `#include` (relative to the including file first,
// then the include folders), keeps `#define` object-like macros (expanded in the script and in
// `#if`), and honours `#undef`, `#if`, `#ifdef`, `#ifndef`, `#elif`, `#else`, `#endif`,
// `#error` and `#pragma code_page(65001)`. Files with a C or C++ header extension (".h", ".c",
// ...) contribute only their directives, so that a header of ids can be shared with code.
// Includes of the system's own headers (<windows.h>, "winres.h", ...) that are not found are
// skipped: their constants are built into the compiler.
//
// Errors are raised as CRcError with the file and line; the compiler's entry point catches
// them. Every limit has a name below.

#include "platform/types.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kRcMaxIncludeDepth = 32;
inline constexpr int kRcMaxMacroDepth = 64;
inline constexpr int kRcMaxConditionalDepth = 64;
inline constexpr size_t kRcMaxSourceSize = 16u << 20;
inline constexpr size_t kRcMaxTokens = 1u << 20;

struct CRcLocation
{
    std::shared_ptr<const std::string> file;
    int line = 0;
    std::string Text() const { return (file ? *file : std::string("<input>")) + ":" + std::to_string(line); }
};

// An error in a resource script: "file:line: error: message".
class CRcError : public std::runtime_error
{
public:
    CRcError(const CRcLocation& where, const std::string& message)
        : std::runtime_error(where.Text() + ": error: " + message)
    {
    }
    explicit CRcError(const std::string& message) : std::runtime_error("error: " + message) {}
};

struct CRcToken
{
    enum class Kind
    {
        Ident,
        Number,
        String,
        Punct
    };
    Kind kind = Kind::Punct;
    std::string text;          // identifier or punctuator spelling; the source spelling otherwise
    UINT32 number = 0;         // Number: its value
    bool isLong = false;       // Number: it had an L suffix (a 32-bit data item)
    std::u16string wide;       // String: the text as UTF-16, escapes applied
    std::string narrow;        // String: the text as bytes (UTF-8 source bytes, \x as a byte)
    bool widePrefix = false;   // String: written as L"..."
    CRcLocation where;

    bool Is(Kind k, std::string_view s) const { return kind == k && text == s; }
    bool IsPunct(std::string_view s) const { return Is(Kind::Punct, s); }
    // Keywords are identifiers compared without regard to case, as the script language does.
    bool IsKeyword(std::string_view s) const;
};

// Reads a file by host path; false when it does not exist or cannot be read.
using CRcFileReader = std::function<bool(const std::string& path, std::string& contents)>;

class CRcPreprocessor
{
public:
    CRcPreprocessor(CRcFileReader reader, std::vector<std::string> includeDirs);

    // Defines NAME as the tokens of `body` (as `#define NAME body` would).
    void Define(const std::string& name, std::string_view body);

    // Preprocesses a script: the file at `path`, or `text` under that name. Throws CRcError.
    std::vector<CRcToken> Run(const std::string& path);
    std::vector<CRcToken> RunText(std::string_view text, const std::string& path);

    // Finds a file named by the script (an include, a bitmap): relative to `fromFile`'s
    // folder first, then in each include folder. Nothing when it is in none of them.
    std::optional<std::string> Resolve(const std::string& name, const std::string& fromFile, bool quoted) const;
    bool ReadFile(const std::string& path, std::string& contents);

    // Every file read so far (the script, its includes and the files the compiler read through
    // ReadFile), for a dependency file.
    const std::vector<std::string>& FilesRead() const { return m_filesRead; }

private:
    struct Macro
    {
        std::vector<CRcToken> body;
    };
    struct Conditional
    {
        bool parentActive;
        bool active;
        bool taken;
        bool sawElse;
    };

    void ProcessText(std::string_view text, const std::string& path, int depth, std::vector<CRcToken>& out);
    void Directive(const std::vector<CRcToken>& line, std::string_view rawLine, const CRcLocation& where,
                   const std::string& path, int depth, std::vector<Conditional>& conds, bool active,
                   std::vector<CRcToken>& out);
    void Expand(const std::vector<CRcToken>& in, std::vector<CRcToken>& out, std::set<std::string>& active,
                int depth) const;
    bool EvaluateCondition(const std::vector<CRcToken>& tokens, size_t from, const CRcLocation& where) const;

    CRcFileReader m_reader;
    std::vector<std::string> m_includeDirs;
    std::map<std::string, Macro> m_macros;
    std::vector<std::string> m_filesRead;
};

// Tokenises one logical line (comments already removed). Throws CRcError.
void RcTokenizeLine(std::string_view line, const CRcLocation& where, std::vector<CRcToken>& out);

// Removes comments, keeping line breaks and the text of strings. Throws CRcError on an
// unterminated block comment.
std::string RcStripComments(std::string_view text, const CRcLocation& start);

// The value of a built-in constant (WS_CHILD, IDOK, RT_MANIFEST, LANG_ENGLISH ...).
std::optional<UINT32> RcBuiltinConstant(std::string_view name);
// Built-in string constants (the window class names of the common controls).
const std::vector<std::pair<std::string, std::string>>& RcBuiltinStrings();
