/*
 * Turns parsed resource descriptions into little-endian byte images and cuts icon and bitmap files
 * down to the parts a resource stores. The encoders append to one byte vector through the small
 * Put helpers, so the vector's current size doubles as the write position and as the base for
 * alignment. That only works when a resource starts at offset 0 of its vector. The two file
 * readers go the other way: they check the input through CByteReader and fill the caller's output
 * only once the checks have passed.
 */
#include "tools/plvrc/rc_binary.h"

#include "platform/byte_reader.h"

namespace {

void PutU8(std::vector<BYTE>& out, BYTE v) { out.push_back(v); }

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void PutU16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The cast keeps the bit pattern, so a coordinate of -1 is written as FF FF.
void PutI16(std::vector<BYTE>& out, SHORT v) { PutU16(out, static_cast<WORD>(v)); }

// Overwrites two bytes that are already there, for a length known only after the data behind it.
// The caller must have reserved them, since nothing here checks the range.
void SetU16(std::vector<BYTE>& out, size_t at, WORD v)
{
    out[at] = static_cast<BYTE>(v);
    out[at + 1] = static_cast<BYTE>(v >> 8);
}

void PutText(std::vector<BYTE>& out, const std::u16string& s)
{
    for (char16_t c : s) PutU16(out, c);
    PutU16(out, 0);
}

// The first word tells a reader which form follows: 0 ends the field at once, 0xFFFF announces an
// ordinal, and another value is the first character of a name. Ordinal 0x80 gives FF FF 80 00.
void PutNameOrOrdinal(std::vector<BYTE>& out, const CRcNameOrOrdinal& v)
{
    switch (v.kind) {
    case CRcNameOrOrdinal::Kind::None:
        PutU16(out, 0);  // no menu or class; an empty title
        break;
    case CRcNameOrOrdinal::Kind::Ordinal:
        PutU16(out, 0xFFFF);
        PutU16(out, v.ordinal);
        break;
    case CRcNameOrOrdinal::Kind::Name:
        PutText(out, v.name);
        break;
    }
}

// Pads to a multiple of 4 counted from the start of the vector, so 10 bytes grow to 12 and 12 stay
// 12.
void Align4(std::vector<BYTE>& out)
{
    while (out.size() % 4 != 0) out.push_back(0);
}

} // namespace

std::vector<BYTE> RcEncodeDialog(const CRcDialog& d)
{
    std::vector<BYTE> out;
    PutU16(out, 1);       // dlgVer
    PutU16(out, 0xFFFF);  // signature: the extended template
    PutU32(out, d.helpId);
    PutU32(out, d.exStyle);
    PutU32(out, d.style);
    PutU16(out, static_cast<WORD>(d.items.size()));
    PutI16(out, d.x);
    PutI16(out, d.y);
    PutI16(out, d.cx);
    PutI16(out, d.cy);
    PutNameOrOrdinal(out, d.menu);
    PutNameOrOrdinal(out, d.windowClass);
    PutText(out, d.title);
    // The font fields exist only under this bit. A reader decides by the same bit where the items
    // begin, so the test and the style written above must agree.
    if (d.style & kRcDsSetFont) {
        PutU16(out, d.pointSize);
        PutU16(out, d.weight);
        PutU8(out, d.italic);
        PutU8(out, d.charset);
        PutText(out, d.typeface);
    }
    for (const auto& item : d.items) {
        // Runs before each item and not after it, so the header is padded for the first item and
        // nothing trails the last one.
        Align4(out);
        PutU32(out, item.helpId);
        PutU32(out, item.exStyle);
        PutU32(out, item.style);
        PutI16(out, item.x);
        PutI16(out, item.y);
        PutI16(out, item.cx);
        PutI16(out, item.cy);
        PutU32(out, item.id);
        PutNameOrOrdinal(out, item.windowClass);
        PutNameOrOrdinal(out, item.title);
        PutU16(out, 0);  // no creation data
    }
    return out;
}

// The strings have no terminator; the count word alone separates them. "AB" becomes 02 00 41 00 42
// 00, and an absent string gives the same zero word as an empty one. All 16 slots must be written
// because a reader finds a string by stepping over those before it.
std::vector<BYTE> RcEncodeStringBlock(const std::array<std::optional<std::u16string>, 16>& strings)
{
    std::vector<BYTE> out;
    for (const auto& s : strings) {
        if (!s) {
            PutU16(out, 0);
            continue;
        }
        PutU16(out, static_cast<WORD>(s->size()));
        for (char16_t c : *s) PutU16(out, c);
    }
    return out;
}

namespace {

// Writes a node and, recursively, its children. The length covers header, key, padding, value and
// children, but not the padding a parent adds before the next sibling: a node that ends after 15
// bytes records 15 and its sibling starts at 16. On false, the vector is left holding a partial
// tree.
bool EncodeVersionNode(const CRcVersionNode& node, std::vector<BYTE>& out)
{
    // An offset and not a pointer, since the vector may reallocate while the children are
    // appended.
    const size_t start = out.size();
    PutU16(out, 0);  // wLength, set below
    PutU16(out, node.valueLength);
    PutU16(out, node.isText ? 1 : 0);
    PutText(out, node.key);
    Align4(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const auto& child : node.children) {
        Align4(out);
        if (!EncodeVersionNode(child, out)) return false;
    }
    const size_t length = out.size() - start;
    if (length > 0xFFFF) return false;
    SetU16(out, start, static_cast<WORD>(length));
    return true;
}

} // namespace

bool RcEncodeVersion(const CRcVersionNode& root, std::vector<BYTE>& out)
{
    // The root has to start at offset 0, because Align4 measures from the start of the vector.
    out.clear();
    return EncodeVersionNode(root, out);
}

// Thirteen 32-bit fields, 52 bytes in all, in the fixed order of the structure.
std::vector<BYTE> RcEncodeFixedFileInfo(const CRcFixedFileInfo& i)
{
    std::vector<BYTE> out;
    PutU32(out, 0xFEEF04BD);  // signature
    PutU32(out, 0x00010000);  // structure version 1.0
    PutU32(out, i.fileVersionMS);
    PutU32(out, i.fileVersionLS);
    PutU32(out, i.productVersionMS);
    PutU32(out, i.productVersionLS);
    PutU32(out, i.fileFlagsMask);
    PutU32(out, i.fileFlags);
    PutU32(out, i.fileOS);
    PutU32(out, i.fileType);
    PutU32(out, i.fileSubtype);
    PutU32(out, 0);  // file date, not kept
    PutU32(out, 0);
    return out;
}

bool RcSplitIconFile(std::span<const BYTE> file, WORD firstId, CRcIconFile& out, std::string& error)
{
    CByteReader r(file);
    const WORD reserved = r.U16At(0), type = r.U16At(2), count = r.U16At(4);
    if (r.Failed() || reserved != 0 || type != 1) {
        error = "not an icon file";
        return false;
    }
    // Zero has to be ruled out before the next test, where count - 1 would otherwise wrap for a
    // firstId of 0.
    if (count == 0) {
        error = "the icon file holds no images";
        return false;
    }
    // The last id must still fit in 16 bits: firstId 65530 with 6 images ends at 65535 and passes,
    // with 7 it fails.
    if (static_cast<UINT64>(firstId) + count - 1 > 0xFFFF) {
        error = "too many icon images";
        return false;
    }
    // Collected locally, so a failure halfway through the directory leaves the caller's `out` as
    // it was.
    CRcIconFile result;
    PutU16(result.group, 0);
    PutU16(result.group, 1);
    PutU16(result.group, count);
    for (UINT64 i = 0; i < count; ++i) {
        // Six header bytes, then 16 per entry: entry 2 starts at 38.
        const UINT64 at = 6 + i * 16;
        const BYTE width = r.U8At(at), height = r.U8At(at + 1), colors = r.U8At(at + 2), res = r.U8At(at + 3);
        const WORD planes = r.U16At(at + 4), bits = r.U16At(at + 6);
        const DWORD size = r.U32At(at + 8), offset = r.U32At(at + 12);
        if (r.Failed()) {
            error = "the icon directory runs past the end of the file";
            return false;
        }
        auto image = r.BytesAt(offset, size);
        if (r.Failed() || size == 0) {
            error = "an icon image lies outside the file";
            return false;
        }
        result.images.emplace_back(image.begin(), image.end());
        PutU8(result.group, width);
        PutU8(result.group, height);
        PutU8(result.group, colors);
        PutU8(result.group, res);
        PutU16(result.group, planes);
        PutU16(result.group, bits);
        PutU32(result.group, size);
        // The file entry ends in a 4-byte offset, the group entry in a 2-byte id, so 16 bytes
        // shrink to 14. Ids follow the order of `images`, which the caller needs to store each
        // image under the right one.
        PutU16(result.group, static_cast<WORD>(firstId + i));
    }
    out = std::move(result);
    return true;
}

bool RcBitmapFromFile(std::span<const BYTE> file, std::vector<BYTE>& out, std::string& error)
{
    CByteReader r(file);
    constexpr UINT64 kFileHeader = 14;
    const DWORD infoSize = r.U32At(kFileHeader);
    // Failed() is tested first: a successful read of four bytes at 14 means the file has at least
    // 18, so indexing 0 and 1 stays in range.
    if (r.Failed() || file[0] != 'B' || file[1] != 'M') {
        error = "not a bitmap file";
        return false;
    }
    // The smallest info header, BITMAPCOREHEADER, has 12 bytes. The header's own size field is
    // also checked against the file; the pixel data behind it is copied without being measured.
    if (infoSize < 12 || !r.Fits(kFileHeader, infoSize)) {
        error = "the bitmap file has a bad header";
        return false;
    }
    out.assign(file.begin() + kFileHeader, file.end());
    return true;
}
