/*
 * Keeps the raw bytes of an INI file and edits them in place, so text that an edit does not touch
 * keeps its exact bytes, comments and spacing included. No parsed model is stored: ReadLine
 * decodes and classifies one line at a time, FindSection uses it to turn a section name into byte
 * offsets, and the queries and edits walk the lines between those offsets. An edit describes its
 * change as splices, encodes new text with Encode in the file's own encoding and hands them to
 * Apply, the one place where the bytes change after construction. Offsets taken before an Apply
 * are stale after it, so each edit calls it last.
 */
#include "platform/ini_document.h"

#include "platform/codepage.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr BYTE kUtf16Bom[] = {0xFF, 0xFE};
constexpr BYTE kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
// The conversion calls take int lengths; no line of a file within kPlvMaxIniFileBytes comes
// near this, but the document takes any bytes.
constexpr size_t kMaxDecodedBytes = static_cast<size_t>(std::numeric_limits<int>::max());

// Entry is a line with '='; Bare is other text, which SectionLines lists but key lookups pass
// over.
enum class LineKind : BYTE
{
    Blank,
    Comment,
    Section,
    Entry,
    Bare,
};

// LF is absent because ReadLine splits on it. CR is present because a CR that is not followed by
// LF, such as one at the very end of the bytes, stays in the line's content.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// True when the text could not be read back as part of one line: CR and LF can end it, and
// ReadLine ignores whatever follows a NUL. The explicit length 3 keeps the NUL in the search set,
// where a plain literal would end before it.
bool BreaksLines(std::u16string_view s)
{
    return s.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

// Pure ASCII takes a short path that widens each byte without a conversion call. Other text is
// converted in two calls, the first one only measuring the result. Bytes past kMaxDecodedBytes are
// dropped.
void DecodeAnsi(const BYTE* p, size_t n, UINT codePage, std::u16string& out)
{
    out.clear();
    n = std::min(n, kMaxDecodedBytes);
    if (std::all_of(p, p + n, [](BYTE b) { return b < 0x80; })) {
        out.assign(p, p + n);
        return;
    }
    const auto* src = reinterpret_cast<const char*>(p);
    const int count = static_cast<int>(n);
    const int needed = MultiByteToWideChar(codePage, 0, src, count, nullptr, 0);
    if (needed <= 0) {
        // Only an unknown code page fails; read the bytes as Latin-1 rather than lose the line.
        out.assign(p, p + n);
        return;
    }
    out.resize(static_cast<size_t>(needed));
    MultiByteToWideChar(codePage, 0, src, count, out.data(), needed);
}

} // namespace

// One line as byte offsets into m_bytes plus its decoded parts. The views point into the text
// buffer passed to ReadLine, so they last only until that buffer is reused or destroyed; copy them
// to keep them.
struct CPlvIniDocument::CLine
{
    size_t begin = 0; // first byte of the line
    size_t end = 0;   // end of its content, before the line end
    size_t next = 0;  // first byte of the next line
    LineKind kind = LineKind::Blank;
    std::u16string_view name;  // section name, key, or the bare line's text (into the text buffer)
    std::u16string_view value; // an entry's value
};

// Byte offsets of one section. For "[a]\r\nx=1\r\n\r\n[b]\r\n" in a one-byte encoding, section a
// has headerBegin 0, headerNext 5, contentEnd 10 and regionEnd 12. A new key goes in at 10, ahead
// of the blank line that separates the sections.
struct CPlvIniDocument::CSectionExtent
{
    size_t headerBegin = 0;
    size_t headerNext = 0; // first line after the header
    size_t contentEnd = 0; // after the section's last entry or bare line (headerNext when none)
    size_t regionEnd = 0;  // the next header, or the end of the bytes
};

// Replaces the bytes from begin up to end by `bytes`. Equal offsets make it an insertion, empty
// bytes a deletion.
struct CPlvIniDocument::CSplice
{
    size_t begin;
    size_t end;
    std::vector<BYTE> bytes;
};

CPlvIniDocument::CPlvIniDocument(std::vector<BYTE> bytes, UINT ansiCodePage)
    : m_bytes(std::move(bytes)), m_codePage(ansiCodePage)
{
    if (m_bytes.size() >= sizeof kUtf16Bom && std::memcmp(m_bytes.data(), kUtf16Bom, sizeof kUtf16Bom) == 0) {
        m_encoding = Encoding::Utf16Le;
        m_bodyStart = sizeof kUtf16Bom;
        // An odd last byte is half a UTF-16 unit. Dropping it keeps the size even, which ReadLine
        // relies on when it reads data[i + 1].
        if (m_bytes.size() % 2 != 0) m_bytes.pop_back();
    } else if (m_bytes.size() >= sizeof kUtf8Bom &&
               std::memcmp(m_bytes.data(), kUtf8Bom, sizeof kUtf8Bom) == 0) {
        m_encoding = Encoding::Utf8;
        m_bodyStart = sizeof kUtf8Bom;
    }
    // New lines follow the file's own first line end.
    CLine line;
    std::u16string text;
    // When the first line has no line end, next equals end and m_lineEnd keeps its initial value.
    if (ReadLine(m_bodyStart, line, text) && line.next > line.end) {
        const size_t unit = m_encoding == Encoding::Utf16Le ? 2 : 1;
        // The gap between end and next is the length of the line end: 2 bytes for CRLF in ANSI or
        // UTF-8, 4 in UTF-16, half of that for a lone LF.
        m_lineEnd = line.next - line.end == 2 * unit ? u"\r\n" : u"\n";
    }
}

// Reads the line that starts at `pos` (a line start) into `line`, decoding its text into
// `text`, which the views of `line` point into. False at the end of the bytes.
bool CPlvIniDocument::ReadLine(size_t pos, CLine& line, std::u16string& text) const
{
    const size_t size = m_bytes.size();
    if (pos >= size) return false;
    const BYTE* data = m_bytes.data();
    line = CLine{};
    line.begin = pos;
    size_t contentEnd = size; // where the text to decode ends (the first NUL, or the line end)
    if (m_encoding == Encoding::Utf16Le) {
        size_t i = pos;
        size_t nul = size;
        // Steps by whole units, since the bytes 0A 00 can also straddle two characters: U+0A41
        // U+3000 is stored as 41 0A 00 30.
        while (i < size && !(data[i] == 0x0A && data[i + 1] == 0)) {
            if (nul == size && data[i] == 0 && data[i + 1] == 0) nul = i;
            i += 2;
        }
        line.next = i < size ? i + 2 : size;
        line.end = i;
        // The length check keeps the look back inside this line; for an empty line, data[i - 2]
        // would belong to the line before or to the byte-order mark.
        if (i < size && i - pos >= 2 && data[i - 2] == 0x0D && data[i - 1] == 0) line.end = i - 2;
        contentEnd = std::min(nul, line.end);
        text.clear();
        text.reserve((contentEnd - pos) / 2);
        for (size_t k = pos; k < contentEnd; k += 2)
            text.push_back(static_cast<char16_t>(data[k] | (data[k + 1] << 8)));
    } else {
        const void* lf = std::memchr(data + pos, 0x0A, size - pos);
        const size_t i = lf ? static_cast<size_t>(static_cast<const BYTE*>(lf) - data) : size;
        line.next = lf ? i + 1 : size;
        line.end = lf && i > pos && data[i - 1] == 0x0D ? i - 1 : i;
        const void* nul = std::memchr(data + pos, 0, line.end - pos);
        contentEnd = nul ? static_cast<size_t>(static_cast<const BYTE*>(nul) - data) : line.end;
        if (m_encoding == Encoding::Utf8) {
            text =
                PlvUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + pos), contentEnd - pos));
        } else {
            DecodeAnsi(data + pos, contentEnd - pos, m_codePage, text);
        }
        // A decoder never makes a NUL from non-NUL bytes, but keep the rule true regardless.
        if (const size_t n = text.find(u'\0'); n != std::u16string::npos) text.resize(n);
    }

    const std::u16string_view s = Trim(text);
    if (s.empty()) {
        line.kind = LineKind::Blank;
    } else if (s[0] == u';') {
        line.kind = LineKind::Comment;
    } else if (const size_t close = s.rfind(u']'); s[0] == u'[' && close != std::u16string_view::npos) {
        line.kind = LineKind::Section;
        line.name = Trim(s.substr(1, close - 1));
    } else if (const size_t eq = s.find(u'='); eq != std::u16string_view::npos) {
        line.kind = LineKind::Entry;
        line.name = Trim(s.substr(0, eq));
        line.value = Trim(s.substr(eq + 1));
    } else {
        line.kind = LineKind::Bare;
        line.name = s;
    }
    return true;
}

// Finds the first section of that name at or after `from`, which must be the start of a line. The
// name must come trimmed, because it is compared with the trimmed header name. The search for the
// end stops at any header, even one that repeats the same name, so duplicates are separate
// extents.
std::optional<CPlvIniDocument::CSectionExtent> CPlvIniDocument::FindSection(std::u16string_view name,
                                                                            size_t from) const
{
    CLine line;
    std::u16string text;
    size_t pos = from;
    while (ReadLine(pos, line, text)) {
        pos = line.next;
        if (line.kind != LineKind::Section || !PlvEqualsNoCase(line.name, name)) continue;
        CSectionExtent extent;
        extent.headerBegin = line.begin;
        extent.headerNext = line.next;
        extent.contentEnd = line.next;
        extent.regionEnd = m_bytes.size();
        while (ReadLine(pos, line, text)) {
            if (line.kind == LineKind::Section) {
                extent.regionEnd = line.begin;
                break;
            }
            // Blank and comment lines do not move contentEnd, so those after the last entry stay
            // outside the content that edits replace or delete.
            if (line.kind == LineKind::Entry || line.kind == LineKind::Bare) extent.contentEnd = line.next;
            pos = line.next;
        }
        return extent;
    }
    return std::nullopt;
}

// An empty optional means that the section or key is missing; a key with nothing after '=' gives
// an empty string. Quotes are left in the value.
std::optional<std::u16string> CPlvIniDocument::FindValue(std::u16string_view section,
                                                         std::u16string_view key) const
{
    const std::u16string_view k = Trim(key);
    const auto extent = FindSection(Trim(section), m_bodyStart);
    if (!extent) return std::nullopt;
    CLine line;
    std::u16string text;
    for (size_t pos = extent->headerNext; pos < extent->regionEnd && ReadLine(pos, line, text);
         pos = line.next) {
        // Returns a copy, because line.value points into the local text buffer.
        if (line.kind == LineKind::Entry && PlvEqualsNoCase(line.name, k)) return std::u16string(line.value);
    }
    return std::nullopt;
}

std::vector<std::u16string> CPlvIniDocument::SectionNames() const
{
    std::vector<std::u16string> names;
    CLine line;
    std::u16string text;
    for (size_t pos = m_bodyStart; ReadLine(pos, line, text); pos = line.next) {
        if (line.kind == LineKind::Section && !line.name.empty()) names.emplace_back(line.name);
    }
    return names;
}

// A missing section gives an empty optional, a section without keys an empty list. Entries with
// nothing before '=' are skipped, and duplicate keys are listed each time they occur.
std::optional<std::vector<std::u16string>> CPlvIniDocument::KeyNames(std::u16string_view section) const
{
    const auto extent = FindSection(Trim(section), m_bodyStart);
    if (!extent) return std::nullopt;
    std::vector<std::u16string> keys;
    CLine line;
    std::u16string text;
    for (size_t pos = extent->headerNext; pos < extent->regionEnd && ReadLine(pos, line, text);
         pos = line.next) {
        if (line.kind == LineKind::Entry && !line.name.empty()) keys.emplace_back(line.name);
    }
    return keys;
}

std::optional<std::vector<std::u16string>> CPlvIniDocument::SectionLines(std::u16string_view section) const
{
    const auto extent = FindSection(Trim(section), m_bodyStart);
    if (!extent) return std::nullopt;
    std::vector<std::u16string> lines;
    CLine line;
    std::u16string text;
    for (size_t pos = extent->headerNext; pos < extent->regionEnd && ReadLine(pos, line, text);
         pos = line.next) {
        if (line.kind == LineKind::Entry) {
            // Rebuilt from the trimmed parts, so "x = 1" is listed as "x=1".
            std::u16string l(line.name);
            l += u'=';
            l += line.value;
            lines.push_back(std::move(l));
        } else if (line.kind == LineKind::Bare) {
            lines.emplace_back(line.name);
        }
    }
    return lines;
}

// Turns text into bytes of the file's encoding, without a byte-order mark, since the result is
// spliced into the middle of the file.
std::vector<BYTE> CPlvIniDocument::Encode(std::u16string_view text) const
{
    std::vector<BYTE> out;
    if (text.empty()) return out;
    switch (m_encoding) {
    case Encoding::Utf16Le:
        out.reserve(text.size() * 2);
        for (char16_t c : text) {
            out.push_back(static_cast<BYTE>(c & 0xFF));
            out.push_back(static_cast<BYTE>(c >> 8));
        }
        break;
    case Encoding::Utf8: {
        const std::string narrow = PlvUtf16ToUtf8(text);
        out.assign(narrow.begin(), narrow.end());
        break;
    }
    case Encoding::Ansi:
        if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
            out.assign(text.begin(), text.end());
            break;
        }
        // Characters that the code page cannot hold become its default character, as the
        // system writes them.
        for (size_t done = 0; done < text.size();) {
            // The conversion takes and returns int lengths. A quarter of the int range per round
            // keeps the byte count in range even at four bytes per character.
            const size_t n = std::min(text.size() - done, kMaxDecodedBytes / 4);
            const int count = static_cast<int>(n);
            const int needed =
                WideCharToMultiByte(m_codePage, 0, text.data() + done, count, nullptr, 0, nullptr, nullptr);
            if (needed <= 0) {
                // A failed conversion still yields one byte per character, and the loop moves on.
                out.insert(out.end(), n, static_cast<BYTE>('?'));
            } else {
                const size_t at = out.size();
                out.resize(at + static_cast<size_t>(needed));
                WideCharToMultiByte(m_codePage, 0, text.data() + done, count,
                                    reinterpret_cast<char*>(out.data() + at), needed, nullptr, nullptr);
            }
            done += n;
        }
        break;
    }
    return out;
}

bool CPlvIniDocument::EndsWithLineEnd() const
{
    const size_t size = m_bytes.size();
    // An empty body counts as ended, so the first text written to it gets no line end in front. It
    // also means that at least one whole unit exists for the UTF-16 test below.
    if (size <= m_bodyStart) return true;
    if (m_encoding == Encoding::Utf16Le) return m_bytes[size - 2] == 0x0A && m_bytes[size - 1] == 0;
    return m_bytes[size - 1] == 0x0A;
}

// Builds the new bytes by copying the stretches between splices and putting each replacement in
// its place. The ranges must not overlap and must refer to the bytes as they are before the call.
void CPlvIniDocument::Apply(std::vector<CSplice> splices)
{
    if (splices.empty()) return;
    // The copy below only moves forward through m_bytes, so it needs the splices in ascending
    // order.
    std::sort(splices.begin(), splices.end(),
              [](const CSplice& a, const CSplice& b) { return a.begin < b.begin; });
    std::vector<BYTE> out;
    out.reserve(m_bytes.size() + splices.front().bytes.size());
    size_t pos = 0;
    for (const auto& s : splices) {
        out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                   m_bytes.begin() + static_cast<std::ptrdiff_t>(s.begin));
        out.insert(out.end(), s.bytes.begin(), s.bytes.end());
        pos = s.end;
    }
    out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(pos), m_bytes.end());
    // Comparing the results leaves m_changed alone when an edit reproduces the same bytes, such as
    // setting "x=1" where the line already reads "x=1".
    if (out != m_bytes) {
        m_bytes = std::move(out);
        m_changed = true;
    }
}

// Tries three cases in turn: no such section, an existing key, a new key in an existing section.
// False means that a text holds CR, LF or NUL, and then nothing is changed.
bool CPlvIniDocument::SetValue(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value)
{
    if (BreaksLines(section) || BreaksLines(key) || BreaksLines(value)) return false;
    const std::u16string_view s = Trim(section);
    const std::u16string_view k = Trim(key);
    // Bytes that go at `pos`: a line end first when `pos` is the end of a last line that has
    // none.
    auto insertion = [&](size_t pos, std::u16string_view text) {
        std::vector<BYTE> bytes =
            pos == m_bytes.size() && !EndsWithLineEnd() ? Encode(m_lineEnd) : std::vector<BYTE>{};
        const std::vector<BYTE> encoded = Encode(text);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        return bytes;
    };

    const auto extent = FindSection(s, m_bodyStart);
    if (!extent) {
        std::u16string text = u"[";
        text.append(s).append(u"]").append(m_lineEnd).append(k).append(u"=").append(value).append(m_lineEnd);
        // A new section goes at the end of the file, header and first key in one splice.
        Apply({{m_bytes.size(), m_bytes.size(), insertion(m_bytes.size(), text)}});
        return true;
    }
    CLine line;
    std::u16string lineText;
    for (size_t pos = extent->headerNext; pos < extent->regionEnd && ReadLine(pos, line, lineText);
         pos = line.next) {
        if (line.kind == LineKind::Entry && PlvEqualsNoCase(line.name, k)) {
            // Keeps the key's spelling from the file. Only begin to end is replaced, so the line
            // end stays, while indentation and blanks around '=' go: "  X = 1" set to 2 becomes
            // "X=2".
            std::u16string text(line.name);
            text.append(u"=").append(value);
            Apply({{line.begin, line.end, Encode(text)}});
            return true;
        }
    }
    std::u16string text(k);
    text.append(u"=").append(value).append(m_lineEnd);
    // Inserts after the last entry or bare line, or right after the header when there is none,
    // ahead of any trailing comments and blank lines.
    Apply({{extent->contentEnd, extent->contentEnd, insertion(extent->contentEnd, text)}});
    return true;
}

// Removes every entry with this key in the first matching section, not just the first one;
// otherwise a later duplicate would become the value that FindValue returns. A missing section or
// key counts as success.
bool CPlvIniDocument::DeleteKey(std::u16string_view section, std::u16string_view key)
{
    if (BreaksLines(section) || BreaksLines(key)) return false;
    const std::u16string_view k = Trim(key);
    const auto extent = FindSection(Trim(section), m_bodyStart);
    if (!extent) return true;
    std::vector<CSplice> splices;
    CLine line;
    std::u16string text;
    for (size_t pos = extent->headerNext; pos < extent->regionEnd && ReadLine(pos, line, text);
         pos = line.next) {
        if (line.kind == LineKind::Entry && PlvEqualsNoCase(line.name, k))
            splices.push_back({line.begin, line.next, {}});
    }
    Apply(std::move(splices));
    return true;
}

// Removes all sections of this name, as a duplicate left behind would take the place of the
// deleted one in later reads.
bool CPlvIniDocument::DeleteSection(std::u16string_view section)
{
    if (BreaksLines(section)) return false;
    const std::u16string_view s = Trim(section);
    std::vector<CSplice> splices;
    for (size_t from = m_bodyStart;;) {
        const auto extent = FindSection(s, from);
        if (!extent) break;
        // Stops at contentEnd, so comments and blank lines between the last entry and the next
        // header remain in the file.
        splices.push_back({extent->headerBegin, extent->contentEnd, {}});
        // The region ends at the next header or at the end of the bytes, so the search moves
        // forward and the splices cannot overlap.
        from = extent->regionEnd;
    }
    Apply(std::move(splices));
    return true;
}

// Swaps everything from after the header to contentEnd for the given lines. Comments between the
// old entries go with them, while the header and trailing comments stay. Only the first section of
// that name is changed, and a missing one is appended even when no lines are given.
bool CPlvIniDocument::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines)
{
    if (BreaksLines(section)) return false;
    // All lines are checked before any edit, so a refusal leaves the document as it was.
    for (const auto& l : lines)
        if (BreaksLines(l)) return false;
    const std::u16string_view s = Trim(section);
    std::u16string body;
    for (const auto& l : lines) {
        // An empty string would add a blank line, so it is skipped.
        if (l.empty()) continue;
        body.append(l).append(m_lineEnd);
    }
    const auto extent = FindSection(s, m_bodyStart);
    std::u16string text;
    size_t begin = m_bytes.size(), end = m_bytes.size();
    if (extent) {
        begin = extent->headerNext;
        end = extent->contentEnd;
        text = body;
    } else {
        text = u"[";
        text.append(s).append(u"]").append(m_lineEnd).append(body);
    }
    std::vector<BYTE> bytes;
    // Needed when the header, or the file's last line, ends the bytes without a line end; the new
    // text would otherwise join it. With nothing to write, no line end is added either.
    if (!text.empty() && begin == m_bytes.size() && !EndsWithLineEnd()) bytes = Encode(m_lineEnd);
    const std::vector<BYTE> encoded = Encode(text);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    Apply({{begin, end, std::move(bytes)}});
    return true;
}
