#pragma once
// The pure part of the profile functions (platform/ini.h): one INI file's bytes, read and
// changed as the system's profile functions read and change them, with no I/O. The profile
// functions wrap it in their file handling; the tests and the fuzz target use it directly.
//
// The format, as read here:
// - Encoding: bytes that start with the UTF-16LE byte-order mark FF FE are UTF-16LE text (an
//   odd last byte is dropped); bytes that start with EF BB BF are UTF-8; anything else is text
//   in the ANSI code page given to the constructor. Changed lines are written in the same
//   encoding, and the mark stays, so a file keeps its encoding.
// - Lines end at LF; a CR just before the LF belongs to the line end. The last line may have no
//   line end. Lines are split on the raw bytes before they are decoded, so no byte sequence,
//   valid or not, can join two lines. A line's text ends at its first NUL character: the rest
//   of that line is not read (but is kept when the file is rewritten).
// - Blanks (space, tab, CR, VT, FF) around a line, a name or a value are not part of it.
// - A line that starts with ';' is a comment. A line that starts with '[' and holds a ']' is a
//   section header: its name is the trimmed text between the '[' and the last ']'; what follows
//   that ']' is ignored. A line holding '=' is an entry: the key is the trimmed text before the
//   first '=', the value the trimmed text after it (surrounding quotes are kept here; the
//   profile functions strip them). Any other non-blank line is a bare line: it is listed among
//   its section's lines but is no key. Lines before the first header belong to no section.
// - Section names and keys compare without regard to ASCII case, and keep the spelling they
//   were first written with. Where a file holds a section twice, the first one is the one that
//   is read and changed; the same holds for a key twice in a section. Listings show the file as
//   it is: every header, every entry.
//
// Edits change only the lines they are about; every other line is kept byte for byte. Names
// given to the queries and edits are trimmed of blanks first. New lines end with the file's
// first line end (CR LF when it has none).

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files above this size are refused by the profile functions (platform/ini.h); the document
// itself takes any size.
inline constexpr size_t kPlvMaxIniFileBytes = 256u * 1024u * 1024u;

class CPlvIniDocument
{
public:
    enum class Encoding : BYTE
    {
        Ansi,
        Utf8,
        Utf16Le,
    };

    // Takes the file's bytes; empty bytes are a new file, written in the ANSI code page. Any
    // bytes give a document. `ansiCodePage` is a code page that MultiByteToWideChar knows.
    CPlvIniDocument(std::vector<BYTE> bytes, UINT ansiCodePage);

    Encoding GetEncoding() const { return m_encoding; }
    // The document's bytes: the input until an edit changes them.
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    // True when an edit has changed the bytes.
    bool IsChanged() const { return m_changed; }

    // The value of the first entry of the key in the first section of the name, trimmed, with
    // any quotes kept; nothing when the section or the key is missing.
    std::optional<std::u16string> FindValue(std::u16string_view section, std::u16string_view key) const;
    // The name of every section header, in file order; empty names are left out.
    std::vector<std::u16string> SectionNames() const;
    // The key of every entry of the first section of the name, in file order; empty keys are
    // left out. Nothing when the section is missing.
    std::optional<std::vector<std::u16string>> KeyNames(std::u16string_view section) const;
    // The lines of the first section of the name, in file order: "key=value" (both trimmed)
    // for an entry, the trimmed text for a bare line; comments and blank lines are left out.
    // Nothing when the section is missing.
    std::optional<std::vector<std::u16string>> SectionLines(std::u16string_view section) const;

    // Edits. Each answers false and changes nothing when a section name, key, value or line
    // holds a CR, an LF or a NUL (which would break the file's line structure); otherwise true,
    // whether or not anything had to change.
    //
    // Sets the key: the first entry of the key in the first section is rewritten as
    // key=value (the key as written in the file); a missing key is added after the section's
    // last entry or bare line; a missing section is added at the end of the file.
    bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    // Removes every entry of the key from the first section of the name.
    bool DeleteKey(std::u16string_view section, std::u16string_view key);
    // Removes every section of the name: its header and its lines up to its last entry or bare
    // line (comments and blank lines after that stay, as they usually introduce what follows).
    bool DeleteSection(std::u16string_view section);
    // Replaces the entries, bare lines and comments among them of the first section of the name
    // by `lines`, written as given; a missing section is added at the end of the file. Empty
    // lines in `lines` are skipped.
    bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines);

private:
    struct CLine;
    struct CSectionExtent;
    struct CSplice;

    bool ReadLine(size_t pos, CLine& line, std::u16string& text) const;
    std::optional<CSectionExtent> FindSection(std::u16string_view name, size_t from) const;
    std::vector<BYTE> Encode(std::u16string_view text) const;
    bool EndsWithLineEnd() const;
    void Apply(std::vector<CSplice> splices);

    std::vector<BYTE> m_bytes;
    UINT m_codePage;
    Encoding m_encoding = Encoding::Ansi;
    size_t m_bodyStart = 0; // after the byte-order mark
    std::u16string m_lineEnd = u"\r\n";
    bool m_changed = false;
};
