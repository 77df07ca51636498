#pragma once
// The parser of the device-description language.
//
// CDxdTree reads every file of one description into one tree of entries (CParseNode). The
// language is line-oriented: a statement is one line of up to three tokens, and its first token
// makes it an entry ("*Keyword: value"), an include ("*Include:" or "#include" and a file name
// relative to the including file's folder), a define ("#define NAME text", expanded in the
// dot-separated segments of later entry values), an opening brace (the last entry gets a block
// of child entries) or a closing brace. "*%" and "//" start a comment, quoted text keeps blanks
// and line ends ('%' escapes the next byte), and parenthesised text drops its blanks. An entry
// whose keyword is already in its list is merged into it, replaces it or overwrites its value,
// by the keyword's kind (AddEntry). Loading a further file into the same tree merges its
// entries into those present.
//
// Errors: every syntax error and every file that cannot be read throws std::invalid_argument
// whose what() is the message: "<path> is not found", "<path>, line <n>: too many close
// braces", "<path>: lack of close brace (the block opened on line <n> is still open at the end
// of the file)" (or "opened at <other path>, line <n>" for a block of an including file), "<path>
// is not a valid compiled description: <the failed check>", and for input that exceeds the
// parser's limits (below) a message that names the limit. Lines count from 1; LF, CR LF and a
// lone CR each end one.
//
// The work is linear in the size of the text: the entries of a long list are found through a
// lookup table of the list rather than by walking it.
// Nothing inside catches them; after an error the tree is half-built and must be discarded.
//
// Limits, so that no input can exhaust the stack or the memory: blocks nest at most
// kMaxBlockDepth deep, includes at most kMaxIncludeDepth deep (an include cycle ends there),
// one load reads at most kMaxIncludedFiles files and kMaxDescriptionBytes bytes in all.
//
// A tree is built and read by one thread.

#include "framework/description/CParseNode.h"

#include "platform/types.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CDxdImage; // a compiled description image
struct CSiblingIndex;

class CDxdTree
{
public:
    static constexpr int kMaxBlockDepth = 128;
    static constexpr int kMaxIncludeDepth = 16;
    static constexpr int kMaxIncludedFiles = 1024;
    static constexpr size_t kMaxDescriptionBytes = 64u * 1024u * 1024u;

    // What a byte is to the statement reader.
    enum class ECharClass
    {
        Quote,
        OpenParenthesis,
        CloseParenthesis,
        OpenBrace,
        CloseBrace,
        Blank,
        LineEnd,
        Percent,
        Other,
    };
    // Where the statement reader is.
    enum class EReadState
    {
        BetweenTokens,
        InToken,
        Quoted,
        Parenthesised,
    };

    // A tree holding only its root; fill it with Load or LoadText.
    CDxdTree();
    // A tree loaded from the description file `path` (a Windows path); throws as Load.
    explicit CDxdTree(LPCWSTR path);
    CDxdTree(const CDxdTree&) = delete;
    CDxdTree& operator=(const CDxdTree&) = delete;

    // Destroys every entry.
    virtual ~CDxdTree();

    // The root entry; the top-level entries are its following siblings. Owned by the tree.
    virtual const CParseNode* GetRoot() const;
    // Reads one text file into the tree at the current entry, with the current block depth and
    // defines; used for the loaded file and for each include. Throws "<path> is not found" when
    // the file cannot be opened and "lack of close brace" when it ends inside a block.
    virtual void ParseFile(LPCWSTR path);
    // Merges the list of `image` that starts at entry `first` (0: the top-level list) into the
    // current entry's list by the rules of AddEntry, each entry's block into the entry's block,
    // as if the image were text. An empty list or the empty image adds nothing. Throws the
    // block-depth error of OpenBlock for an image nested deeper than kMaxBlockDepth.
    virtual void BuildFromImage(const CDxdImage& image, DWORD first);
    // Adds the entry at the current entry's list, or merges it with an entry already there:
    // - "*Feature:", "*Option:", "*MinMaxSb:", "*MinMaxDb:", "*MinMaxUnicode:",
    //   "*InhibitCharsSb:", "*InhibitCharsDb:": an entry with the same keyword and value becomes
    //   current, and a following block adds to its block;
    // - any other keyword already in the list (nearest first): an entry without a block that is
    //   not a layout entry gets the new value; else an entry with the same keyword and value
    //   becomes current and loses its block, so that a following block replaces it;
    // - otherwise a new entry is appended and becomes current.
    virtual void AddEntry(const std::string& keyword, const std::string& value);
    // True when `path` is a compiled image: longer than 44 bytes (by its listing entry), its
    // first 44 bytes can be read and its first 16-bit word is 0. Throws "<path> is not found"
    // when such a file cannot be opened.
    virtual bool IsCompiledFile(LPCWSTR path);
    // The number of blocks open at the current entry.
    virtual int GetDepth() const;

    // Makes the root the current entry, empties the defines and reads the description file
    // `path` into the tree (merging with what is there). A compiled image (IsCompiledFile) is
    // loaded and checked as a compiled description (CDxdImage::EKind::Description) and merged
    // by BuildFromImage; one that fails a check throws "<path> is not a valid compiled
    // description: <the failed check>". Other errors as above.
    void Load(LPCWSTR path);
    // As Load, for the bytes of a text file: `bytes` are read as the text of a file named `path`
    // (whose folder is the base of its includes; nothing is read from `path` itself). The
    // parser's pure entry point.
    void LoadText(std::span<const BYTE> bytes, LPCWSTR path);

protected:
    // Tree building.
    virtual void CloseBlock();
    virtual void OpenBlock();
    virtual void AppendSibling();
    virtual void SetKeywordValue(const std::string& keyword, const std::string& value);
    virtual void SetValue(const std::string& value);
    // Search the current entry's list, from the current entry backwards and then forwards after
    // it; the first match becomes the current entry.
    virtual bool FindSibling(const std::string& keyword, const std::string& value);
    virtual bool FindSiblingByKeyword(const std::string& keyword);
    virtual bool IsNamedKeyword(const std::string& keyword) const;
    virtual bool IsLayoutKeyword(const std::string& keyword) const;

    // Statements.
    virtual bool IsOpenBrace() const;
    virtual bool IsCloseBrace() const;
    virtual bool IsKeyword() const;
    // Reads the next statement into the three tokens; false at the end of the file.
    virtual bool ReadStatement();
    // Skips a comment that starts with `c`; the byte to use instead of `c` (-1: none).
    virtual int SkipComment(int c);
    virtual bool IsInclude() const;
    virtual bool IsDefine() const;
    virtual std::string ExpandDefines(const std::string& value) const;
    virtual std::vector<std::string> SplitAtDots(const std::string& value) const;

    // The byte source.
    virtual void OpenFile(LPCWSTR path);
    virtual void CloseFile();
    virtual int GetChar();
    virtual void UngetChar(int c);
    virtual bool IsEOF() const;
    // The path up to and including its last separator; empty without one.
    virtual std::u16string GetFolder(std::u16string_view path) const;

    // The statement reader's states; each takes one byte and answers true when it ends the
    // statement.
    virtual bool StepInToken(int c, ECharClass cls, EReadState& state);
    virtual bool StepBetweenTokens(int c, ECharClass cls, EReadState& state);
    virtual bool StepQuoted(int c, ECharClass cls, EReadState& state);
    virtual bool StepParenthesised(int c, ECharClass cls, EReadState& state);
    virtual ECharClass ClassifyChar(int c) const;
    virtual void AppendChar(int c);

private:
    struct CSource
    {
        std::u16string path;
        std::vector<BYTE> bytes;
        size_t position = 0;
        size_t line = 1; // of the next byte
    };
    // Where a block that is still open began, for the message of a missing brace: the file
    // being read then (alive until the block closes: a file ends with no block of its own open)
    // and the line.
    struct CBlockStart
    {
        const CSource* source;
        size_t line;
    };

    void Reset();
    // The file and line of the current statement, as "<path>, line <n>".
    std::string Where() const;
    // The lookup table of the list that starts at `head`, made when the list has grown long;
    // null while it is short.
    static CSiblingIndex* IndexOf(CParseNode* head);
    static void AddToIndex(CSiblingIndex& index, CParseNode* entry);
    void ParseSource(std::unique_ptr<CSource> source);
    void HandleStatement();
    void CountFile(const std::u16string& path, size_t bytes);

    std::string m_tokens[3];
    int m_tokenIndex = 0;
    INT32 m_parenDepth = 0;
    INT32 m_pushedBack = -1;
    std::unique_ptr<CSource> m_source; // the file being read
    std::map<std::string, std::string> m_defines;
    std::unique_ptr<CParseNode> m_root;
    INT32 m_depth = 0;
    CParseNode* m_current = nullptr;
    BYTE m_escape = 0;
    int m_includeDepth = 0;
    int m_filesRead = 0;
    size_t m_bytesRead = 0;
    std::vector<CBlockStart> m_openBlocks; // one for each block open, outermost first
    size_t m_statementLine = 0;
};

} // namespace Zqpf
