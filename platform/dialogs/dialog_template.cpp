/*
 * Turns the bytes of an extended dialog template into a CDialogTemplate and back. The parser reads
 * the fixed header, the variable names and the optional font, then checks the declared item count
 * before it reads the items. A small reader class wraps the byte cursor and keeps the first error,
 * so several fields can be read before one check. The result is built in a local object and handed
 * over only when everything succeeded. The writer emits the same field order, and the item
 * alignment and creation data follow the same conventions on both sides.
 */
#include "platform/dialogs/dialog_template.h"

#include "platform/byte_reader.h"

namespace {

constexpr DWORD kDsSetFont = 0x40;
// The smallest item: 24 bytes of fixed fields, an empty class and title, and the extra count.
constexpr UINT64 kMinItemBytes = 24 + 2 + 2 + 2;

class CTemplateReader
{
public:
    explicit CTemplateReader(std::span<const BYTE> bytes) : m_r(bytes) {}

    // Failure comes from two sources: the byte reader itself, or a check that recorded a message.
    // With only the first, Error() is empty, so the caller must supply its own wording.
    bool Failed() const { return m_r.Failed() || !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    CByteReader& Bytes() { return m_r; }

    void Fail(std::string what)
    {
        // The first message wins, because later failures may only be consequences of it.
        if (m_error.empty()) m_error = std::move(what);
    }

    // A NUL-ended text at the cursor, bounded by the bytes and by kMaxDialogTemplateText.
    std::u16string Text(const char* what)
    {
        std::u16string text;
        for (;;) {
            // Checked for each unit, so a text that lacks its terminator ends in an error and not
            // in a read past the bytes.
            if (m_r.Remaining() < 2) {
                Fail(std::string(what) + " runs past the end of the template");
                return {};
            }
            const WORD c = m_r.ReadU16();
            if (c == 0) return text;
            // Tested after the terminator and before the append: exactly 4096 units followed by a
            // NUL pass, and a 4097th unit fails.
            if (text.size() >= kMaxDialogTemplateText) {
                Fail(std::string(what) + " is longer than " + std::to_string(kMaxDialogTemplateText) + " characters");
                return {};
            }
            text.push_back(static_cast<char16_t>(c));
        }
    }

    CDialogNameOrOrdinal NameOrOrdinal(const char* what)
    {
        CDialogNameOrOrdinal v;
        if (m_r.Remaining() < 2) {
            Fail(std::string(what) + " runs past the end of the template");
            return v;
        }
        // Only peeks, because a value other than 0xFFFF is already the first unit of the text.
        // Text then reads it again, and a 0x0000 ends at once as an empty name. The bytes FF FF 80
        // 00 give the ordinal 0x80.
        const WORD first = m_r.U16At(m_r.Position());
        if (first == 0xFFFF) {
            if (m_r.Remaining() < 4) {
                Fail(std::string(what) + " ordinal runs past the end of the template");
                return v;
            }
            m_r.Skip(2);
            v.isOrdinal = true;
            v.ordinal = m_r.ReadU16();
            return v;
        }
        v.name = Text(what);
        return v;
    }

    SHORT Short() { return static_cast<SHORT>(m_r.ReadU16()); }

private:
    CByteReader m_r;
    std::string m_error;
};

} // namespace

bool PlvParseDialogTemplate(std::span<const BYTE> bytes, CDialogTemplate& out, std::string* error, size_t* length)
{
    CTemplateReader t(bytes);
    CByteReader& r = t.Bytes();
    CDialogTemplate d;
    const auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    // The fixed header is 2 + 2 + 3 * 4 + 2 + 4 * 2 = 26 bytes, so the reads up to cy can't run
    // out. The variable fields after it check their own bounds.
    if (bytes.size() < 26) return fail("the template is shorter than its 26-byte header");
    const WORD version = r.ReadU16();
    const WORD signature = r.ReadU16();
    if (version != 1 || signature != 0xFFFF) return fail("not an extended dialog template (version 1, signature 0xFFFF)");
    d.helpId = r.ReadU32();
    d.exStyle = r.ReadU32();
    d.style = r.ReadU32();
    const WORD count = r.ReadU16();
    d.x = t.Short();
    d.y = t.Short();
    d.cx = t.Short();
    d.cy = t.Short();
    d.menu = t.NameOrOrdinal("the menu");
    d.windowClass = t.NameOrOrdinal("the window class");
    d.title = t.Text("the title");
    if (d.style & kDsSetFont) {
        // Size, weight, italic and charset take 2 + 2 + 1 + 1 = 6 bytes. A shortage is only
        // recorded here; the check after the font block returns it.
        if (r.Remaining() < 6) t.Fail("the font runs past the end of the template");
        d.hasFont = true;
        d.pointSize = r.ReadU16();
        d.weight = r.ReadU16();
        d.italic = r.ReadU8();
        d.charset = r.ReadU8();
        d.typeface = t.Text("the typeface");
    }
    if (t.Failed()) return fail(t.Error().empty() ? "the header runs past the end of the template" : t.Error());
    if (count > kMaxDialogTemplateItems)
        return fail("the template declares " + std::to_string(count) + " items, more than " +
                    std::to_string(kMaxDialogTemplateItems));
    // Each item takes at least kMinItemBytes (and up to 3 bytes of alignment before it).
    if (static_cast<UINT64>(count) * kMinItemBytes > r.Remaining())
        return fail("the template declares " + std::to_string(count) + " items, more than its bytes can hold");
    // Reserving waits until both count checks have passed, so a false count can't ask for a huge
    // allocation. With 100 items, at least 3000 bytes must remain.
    d.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        const std::string at = "item " + std::to_string(i + 1);
        // Alignment comes before each item, not after it, so the last item needs no padding behind
        // it. An item that would begin at offset 62 begins at 64.
        r.AlignTo(4);
        // Covers the fixed fields, 3 * 4 + 4 * 2 + 4 = 24 bytes. The class, title and creation
        // data are checked separately as they are reached.
        if (r.Remaining() < 24) return fail(at + " runs past the end of the template");
        CDialogTemplateItem item;
        item.helpId = r.ReadU32();
        item.exStyle = r.ReadU32();
        item.style = r.ReadU32();
        item.x = t.Short();
        item.y = t.Short();
        item.cx = t.Short();
        item.cy = t.Short();
        item.id = r.ReadU32();
        item.windowClass = t.NameOrOrdinal((at + "'s class").c_str());
        item.title = t.NameOrOrdinal((at + "'s title").c_str());
        if (t.Failed()) return fail(t.Error());
        if (r.Remaining() < 2) return fail(at + "'s creation data size runs past the end of the template");
        const WORD extra = r.ReadU16();
        if (extra > r.Remaining()) return fail(at + "'s " + std::to_string(extra) + " bytes of creation data run past the end of the template");
        if (extra > 0) {
            const std::span<const BYTE> data = r.ReadBytes(extra);
            item.creationData.reserve(static_cast<size_t>(extra) + 2);
            // The size goes back in front, low byte first, and doesn't count itself. For 300 bytes
            // (0x012C) the vector starts with 2C 01 and holds 302 bytes.
            item.creationData.push_back(static_cast<BYTE>(extra & 0xFF));
            item.creationData.push_back(static_cast<BYTE>(extra >> 8));
            item.creationData.insert(item.creationData.end(), data.begin(), data.end());
        }
        if (r.Failed()) return fail(at + " runs past the end of the template");
        d.items.push_back(std::move(item));
    }
    // The only write to out, after the last check, which keeps the caller's object unchanged on
    // every failure.
    out = std::move(d);
    // The cursor stands right after the last item, so alignment bytes that may follow the template
    // aren't counted.
    if (length) *length = static_cast<size_t>(r.Position());
    return true;
}

std::u16string PlvDialogClassOfOrdinal(WORD ordinal)
{
    // The parser keeps class ordinals as it finds them, so an unlisted one is not a parse error
    // and gets its empty answer here.
    switch (ordinal) {
    case 0x80:
        return u"Button";
    case 0x81:
        return u"Edit";
    case 0x82:
        return u"Static";
    case 0x83:
        return u"ListBox";
    case 0x84:
        return u"ScrollBar";
    case 0x85:
        return u"ComboBox";
    default:
        return {};
    }
}

std::vector<BYTE> PlvWriteDialogTemplate(const CDialogTemplate& t)
{
    std::vector<BYTE> out;
    // Copies values as they lie in memory, so the output has the layout's little-endian order only
    // on a little-endian machine.
    const auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        out.insert(out.end(), b, b + n);
    };
    const auto word = [&](WORD w) { put(&w, 2); };
    const auto text = [&](const std::u16string& s) {
        put(s.data(), s.size() * 2);
        word(0);
    };
    const auto nameOrOrdinal = [&](const CDialogNameOrOrdinal& n) {
        if (n.isOrdinal) {
            word(0xFFFF);
            word(n.ordinal);
        } else {
            // An empty name comes out as a lone zero word, which is the layout's form for none, so
            // that case needs no branch.
            text(n.name);
        }
    };
    const auto put32 = [&](DWORD v) { put(&v, 4); };
    const auto put16 = [&](SHORT v) { put(&v, 2); };
    word(1);
    word(0xFFFF);
    put32(t.helpId);
    put32(t.exStyle);
    put32(t.style);
    word(static_cast<WORD>(t.items.size()));
    for (SHORT v : {t.x, t.y, t.cx, t.cy}) put16(v);
    nameOrOrdinal(t.menu);
    nameOrOrdinal(t.windowClass);
    text(t.title);
    // The style bit decides, as in the parser; hasFont isn't consulted. Setting hasFont without
    // the bit writes no font.
    if (t.style & kDsSetFont) {
        word(t.pointSize);
        word(t.weight);
        out.push_back(t.italic);
        out.push_back(t.charset);
        text(t.typeface);
    }
    // The output begins with the template, so its size is the offset to align. Odd-sized creation
    // data can leave it at 61, and three zero bytes then bring the next item to 64.
    for (const CDialogTemplateItem& item : t.items) {
        while (out.size() % 4) out.push_back(0);
        put32(item.helpId);
        put32(item.exStyle);
        put32(item.style);
        for (SHORT v : {item.x, item.y, item.cx, item.cy}) put16(v);
        put32(item.id);
        nameOrOrdinal(item.windowClass);
        nameOrOrdinal(item.title);
        // The stored data already begins with its size word and is written as it stands. Only an
        // item without data needs an explicit zero count.
        if (item.creationData.empty()) word(0);
        else put(item.creationData.data(), item.creationData.size());
    }
    return out;
}
