/*
 * Writes and parses resource images and finds single values inside string blocks, version trees
 * and ELF section tables. Parsing runs in three stages, header, name pool, directory, and each
 * stage relies on ranges the one before has checked. Names are upper-cased both when an image is
 * built and when it is parsed, so CResourceDirectory::Find can use an exact hash lookup. The
 * parser and the builder work on local objects and move them to the caller's object only on
 * success. Nothing is kept between calls.
 */
#include "platform/resource_image.h"

#include "platform/byte_reader.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <unordered_set>

namespace {

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    return PlvEqualsNoCase(a, b);
}

// Answers false in every case, so that a check can report and leave in one statement; a null
// `error` just drops the message.
bool Fail(std::string* error, const char* message)
{
    if (error) *error = message;
    return false;
}

// A named key's code among ids in one number space: ids are 1..65535, names follow.
UINT32 KeyCode(const CResourceImageKey& k)
{
    // The name with index 0 becomes 0x10000, one above the largest id 0xFFFF, so an id and a name
    // never share a code.
    return k.IsId() ? k.id : 0x10000u + k.name;
}

// Identity of a directory entry for the duplicate check. `type` and `name` hold KeyCode() values,
// so two spellings of one name that differ in ASCII case are equal here.
struct CEntryKey
{
    UINT32 type, name;
    WORD language;
    bool operator==(const CEntryKey&) const = default;
};

struct CEntryKeyHash
{
    // The type fills the upper 32 bits and the name the lower 32 before mixing; the language gets
    // a multiplier of its own. A collision costs time only, since the set still compares all three
    // fields.
    size_t operator()(const CEntryKey& k) const noexcept
    {
        const UINT64 v = (static_cast<UINT64>(k.type) << 32 | k.name) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v ^ (v >> 29) ^ (static_cast<UINT64>(k.language) * 0xC2B2AE3D27D4EB4Full));
    }
};

// Reads a key field of a directory entry: an id, or the name that starts at that offset of the
// pool (`starts`: the pool offset of each name and its index, in offset order).
bool ReadKey(DWORD field, const std::vector<std::pair<UINT64, UINT32>>& starts, CResourceImageKey& key)
{
    if ((field & kResourceImageNamedFlag) == 0) {
        if (field == 0 || field > 0xFFFF) return false;
        key = CResourceImageKey{static_cast<WORD>(field), 0};
        return true;
    }
    // The flag is the top bit, so the rest is a byte offset into the pool. The search needs
    // `starts` in rising order, which the pool pass gives by walking forward.
    const UINT64 at = field & ~kResourceImageNamedFlag;
    const auto it =
        std::lower_bound(starts.begin(), starts.end(), at,
                         [](const std::pair<UINT64, UINT32>& s, UINT64 v) { return s.first < v; });
    // Only the exact start of a name counts. With names at 0 and 12, offset 2 finds the pair for
    // 12 and is refused, so no key can point into the middle of a name.
    if (it == starts.end() || it->first != at) return false;
    key = CResourceImageKey{0, it->second};
    return true;
}

// Writes the low byte first whatever the byte order of the host, as the format demands.
void PutU16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Overwrites four bytes that are already there; the caller must have written up to at + 4 before.
void SetU32(std::vector<BYTE>& out, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
}

} // namespace

// An empty `value` gives a key that is neither id nor name: Find() answers nothing for it and the
// builder refuses it.
CResourceKey CResourceKey::Name(std::u16string_view value)
{
    CResourceKey k;
    k.name.reserve(value.size());
    for (char16_t c : value) k.name.push_back(PlvAsciiUpper(c));
    return k;
}

bool CResourceKey::Matches(const CResourceKey& other) const
{
    // A named key has id 0 and an id key does not, so this one comparison also makes an id and a
    // name unequal.
    if (IsId() || other.IsId()) return id == other.id;
    return EqualsNoCase(name, other.name);
}

bool PlvLooksLikeResourceImage(std::span<const BYTE> bytes)
{
    // The size test comes first so that memcmp never reads past a short span.
    return bytes.size() >= sizeof kResourceImageMagic &&
           std::memcmp(bytes.data(), kResourceImageMagic, sizeof kResourceImageMagic) == 0;
}

std::optional<CResourceImageKey> CResourceDirectory::Find(const CResourceKey& key) const
{
    // An id is passed through without looking whether an entry uses it; the caller still has to
    // compare the result with the entries.
    if (key.IsId()) return CResourceImageKey{key.id, 0};
    if (key.name.empty()) return std::nullopt;
    std::u16string upper;
    upper.reserve(key.name.size());
    for (char16_t c : key.name) upper.push_back(PlvAsciiUpper(c));
    const auto it = index.find(upper);
    if (it == index.end()) return std::nullopt;
    return CResourceImageKey{0, it->second};
}

bool PlvParseResourceImage(std::span<const BYTE> bytes, CResourceDirectory& directory, std::string* error)
{
    // Emptied before the first check, so every failing return below leaves the caller with an
    // empty directory, even if it held an older one.
    directory = CResourceDirectory{};
    if (bytes.size() < kResourceImageHeaderSize) return Fail(error, "shorter than the image header");
    if (!PlvLooksLikeResourceImage(bytes)) return Fail(error, "not a resource image (bad magic)");
    CByteReader r(bytes);
    const WORD version = r.U16At(8);
    const UINT64 headerSize = r.U16At(10);
    const UINT64 count = r.U32At(12);
    const UINT64 dirOffset = r.U32At(16);
    const UINT64 poolOffset = r.U32At(20);
    const UINT64 poolSize = r.U32At(24);
    const UINT64 fileSize = r.U32At(28);
    if (version != kResourceImageVersion) return Fail(error, "unsupported resource image version");
    if (headerSize < kResourceImageHeaderSize || headerSize > bytes.size())
        return Fail(error, "bad header size");
    if (fileSize != bytes.size()) return Fail(error, "the file size in the header does not match the image");
    // Comparing dirOffset first keeps the subtraction from wrapping. The division then counts the
    // whole entries that fit: 151 bytes after the directory offset hold 6 entries, so a count of 7
    // is refused.
    if (dirOffset < headerSize || dirOffset > bytes.size() ||
        (bytes.size() - dirOffset) / kResourceImageEntrySize < count)
        return Fail(error, "the directory does not fit in the image");
    if (!r.Fits(poolOffset, poolSize)) return Fail(error, "the name pool does not fit in the image");

    CResourceDirectory parsed;
    // The pool in one pass: each name read once, each distinct name kept once.
    std::vector<std::pair<UINT64, UINT32>> starts;
    std::u16string name;
    // Each turn uses up at least 4 bytes, because a name has at least one unit, so the walk always
    // ends.
    for (UINT64 at = 0; at < poolSize;) {
        if (poolSize - at < 2) return Fail(error, "the name pool holds a bad type or name");
        const UINT64 units = r.U16At(poolOffset + at);
        // Checked before the resize, so a false unit count can't cause reads beyond the pool. A
        // name at offset 26 of a 36-byte pool has room for (36 - 26 - 2) / 2 = 4 units; a count of
        // 5 fails.
        if (units == 0 || (poolSize - at - 2) / 2 < units)
            return Fail(error, "the name pool holds a bad type or name");
        name.resize(static_cast<size_t>(units));
        for (UINT64 i = 0; i < units; ++i)
            name[i] = PlvAsciiUpper(static_cast<char16_t>(r.U16At(poolOffset + at + 2 + 2 * i)));
        // A repeated name keeps the index of its first copy, yet each copy gets its own start. A
        // pool of TABLE, CUSTOM, TABLE gives the starts (0, 0), (12, 1), (26, 0) and two names.
        const auto [it, added] = parsed.index.try_emplace(name, static_cast<UINT32>(parsed.names.size()));
        if (added) parsed.names.push_back(name);
        starts.emplace_back(at, it->second);
        at += 2 + 2 * units;
    }
    if (r.Failed()) return Fail(error, "the name pool does not fit in the image");

    // `count` is already known to fit in the image, so the reservation is bounded by the size of
    // the image and not by a number taken on faith.
    parsed.entries.reserve(static_cast<size_t>(count));
    std::unordered_set<CEntryKey, CEntryKeyHash> seen;
    seen.reserve(static_cast<size_t>(count));
    for (UINT64 i = 0; i < count; ++i) {
        const UINT64 at = dirOffset + i * kResourceImageEntrySize;
        CResourceImageEntry e;
        if (!ReadKey(r.U32At(at), starts, e.type) || !ReadKey(r.U32At(at + 4), starts, e.name))
            return Fail(error, "a directory entry has a bad type or name");
        e.language = r.U16At(at + 8);
        e.offset = r.U32At(at + 12);
        e.size = r.U32At(at + 16);
        if (r.Failed()) return Fail(error, "a directory entry does not fit in the image");
        if (e.offset % 4 != 0) return Fail(error, "resource data is not aligned to 4 bytes");
        // The offset and size are widened to 64 bits, so a sum that would wrap in 32 bits is still
        // seen as outside.
        if (e.offset < headerSize || !r.Fits(e.offset, e.size))
            return Fail(error, "resource data lies outside the image");
        if (!seen.insert(CEntryKey{KeyCode(e.type), KeyCode(e.name), e.language}).second)
            return Fail(error, "two resources share type, name and language");
        parsed.entries.push_back(e);
    }
    directory = std::move(parsed);
    return true;
}

bool PlvBuildResourceImage(const std::vector<CResourceItem>& items, std::vector<BYTE>& image,
                           std::string* error)
{
    // Cleared first, so a failed build leaves no old image behind.
    image.clear();
    std::set<std::tuple<WORD, std::u16string, WORD, std::u16string, WORD>> seen;
    std::vector<BYTE> pool;
    // Turns a key into its directory field. A name is appended to the pool each time it is used,
    // without sharing; the parser merges the copies. The offset is taken before the append, so it
    // points at the unit count.
    auto encodeKey = [&](const CResourceKey& k, DWORD& field) {
        if (k.IsId()) {
            field = k.id;
            return true;
        }
        if (k.name.empty() || k.name.size() > 0xFFFF) return false;
        field = kResourceImageNamedFlag | static_cast<DWORD>(pool.size());
        PutU16(pool, static_cast<WORD>(k.name.size()));
        for (char16_t c : k.name) PutU16(pool, PlvAsciiUpper(c));
        return true;
    };
    struct Dir
    {
        DWORD type, name;
        WORD lang;
    };
    std::vector<Dir> dir;
    for (const auto& item : items) {
        // Names are upper-cased before the duplicate check, so "table" and "TABLE" with the same
        // type and language clash here and not later in the parser.
        const CResourceKey type = item.type.IsId() ? item.type : CResourceKey::Name(item.type.name);
        const CResourceKey name = item.name.IsId() ? item.name : CResourceKey::Name(item.name.name);
        if (!seen.emplace(type.id, type.name, name.id, name.name, item.language).second)
            return Fail(error, "two resources share type, name and language");
        Dir d{0, 0, item.language};
        if (!encodeKey(type, d.type) || !encodeKey(name, d.name))
            return Fail(error, "a resource has an empty key");
        dir.push_back(d);
    }
    const UINT64 dirOffset = kResourceImageHeaderSize;
    const UINT64 poolOffset = dirOffset + UINT64{kResourceImageEntrySize} * items.size();
    UINT64 total = poolOffset + pool.size();
    // Must round exactly as the writing loop below does, because the total goes into the header
    // before any data is written. From a pool ending at 166, data of 4, 3, 0 and 7 bytes gives
    // 172, 175, 176 and 183.
    for (const auto& item : items) total = ((total + 3) & ~UINT64{3}) + item.data.size();
    // The 32-bit casts of the total and of the data offsets and sizes below depend on this limit.
    if (total > 0xFFFFFFFFull) return Fail(error, "the image would exceed 4 GiB");

    std::vector<BYTE> out;
    out.reserve(static_cast<size_t>(total));
    out.insert(out.end(), std::begin(kResourceImageMagic), std::end(kResourceImageMagic));
    PutU16(out, kResourceImageVersion);
    PutU16(out, static_cast<WORD>(kResourceImageHeaderSize));
    PutU32(out, static_cast<DWORD>(items.size()));
    PutU32(out, static_cast<DWORD>(dirOffset));
    PutU32(out, static_cast<DWORD>(poolOffset));
    PutU32(out, static_cast<DWORD>(pool.size()));
    PutU32(out, static_cast<DWORD>(total));
    const size_t dirStart = out.size();
    for (const auto& d : dir) {
        PutU32(out, d.type);
        PutU32(out, d.name);
        PutU16(out, d.lang);
        PutU16(out, 0);
        PutU32(out, 0); // data offset, set below
        PutU32(out, 0); // data size, set below
        PutU32(out, 0);
    }
    out.insert(out.end(), pool.begin(), pool.end());
    // Entry i of the directory belongs to item i, so its offset (+12) and size (+16) can be filled
    // in once the padding before the data is known.
    for (size_t i = 0; i < items.size(); ++i) {
        while (out.size() % 4 != 0) out.push_back(0);
        SetU32(out, dirStart + i * kResourceImageEntrySize + 12, static_cast<DWORD>(out.size()));
        SetU32(out, dirStart + i * kResourceImageEntrySize + 16, static_cast<DWORD>(items[i].data.size()));
        out.insert(out.end(), items[i].data.begin(), items[i].data.end());
    }
    image = std::move(out);
    return true;
}

std::optional<CStringInBlock> PlvFindStringInBlock(std::span<const BYTE> block, UINT index)
{
    // A block has 16 strings; the id to block and index arithmetic is left to the caller.
    if (index > 15) return std::nullopt;
    CByteReader r(block);
    // Strings have no index table, so the earlier ones are stepped over by their lengths, two
    // bytes per unit. Failure is looked at once, after the loop.
    for (UINT i = 0; i < index; ++i) r.Skip(UINT64{r.ReadU16()} * 2);
    const UINT64 length = r.ReadU16();
    const UINT64 at = r.Position();
    if (r.Failed() || !r.Fits(at, length * 2)) return std::nullopt;
    // The view points into `block`, which must outlive it.
    return CStringInBlock{reinterpret_cast<const WCHAR*>(block.data() + at), static_cast<size_t>(length)};
}

namespace {

// One node of a VS_VERSIONINFO tree: wLength, wValueLength, wType, a terminated key, padding
// to 4, the value, padding to 4, the children up to wLength.
struct VersionNode
{
    UINT64 start = 0, end = 0; // the node's bytes, [start, end)
    std::u16string key;
    UINT64 valueOffset = 0, valueBytes = 0;
    UINT valueLength = 0; // as stored (characters for text, bytes for binary)
    bool isText = false;
    // Never beyond `end`; equal to it when no room is left for children, which ends a walk over
    // them at once.
    UINT64 childrenOffset = 0;
};

constexpr size_t kVersionMaxKey = 256;

UINT64 Align4(UINT64 v)
{
    return (v + 3) & ~UINT64{3};
}

// Reads the node at `start`, which must lie wholly before `limit`, its parent's end. Offsets and
// padding count from the start of the block. On false, `node` may be half filled and must not be
// used.
bool ReadVersionNode(CByteReader& r, UINT64 start, UINT64 limit, VersionNode& node)
{
    if (start > limit || limit - start < 6) return false;
    const UINT64 length = r.U16At(start);
    const UINT64 valueLength = r.U16At(start + 2);
    const WORD type = r.U16At(start + 4);
    // A length of at least 6 also guarantees that a walk over siblings moves forward.
    if (r.Failed() || length < 6 || length > limit - start) return false;
    node.start = start;
    node.end = start + length;
    node.key.clear();
    UINT64 at = start + 6;
    for (;;) {
        // The terminator has to lie inside the node, so a key can't run on into the next one.
        if (at > node.end || node.end - at < 2) return false;
        const char16_t c = static_cast<char16_t>(r.U16At(at));
        at += 2;
        if (c == 0) break;
        if (node.key.size() >= kVersionMaxKey) return false;
        node.key.push_back(c);
    }
    // The root key VS_VERSION_INFO takes 15 units and a terminator: 6 + 32 = 38, so its value
    // starts at 40.
    at = Align4(at);
    node.isText = type == 1;
    node.valueLength = static_cast<UINT>(valueLength);
    node.valueBytes = node.isText ? valueLength * 2 : valueLength;
    if (at > node.end) {
        // A node whose key ends right at its end holds no value and no children.
        if (node.valueBytes != 0) return false;
        at = node.end;
    }
    node.valueOffset = at;
    if (node.valueBytes > node.end - at) {
        // Text values are often counted loosely by writers; keep what lies inside the node.
        if (!node.isText) return false;
        // Rounded down to whole units: 5 bytes left keep 4 bytes, a length of 2.
        node.valueBytes = (node.end - at) & ~UINT64{1};
        node.valueLength = static_cast<UINT>(node.valueBytes / 2);
    }
    // The padding after a value may be missing at the end of a node, hence the limit to node.end.
    node.childrenOffset = std::min(Align4(at + node.valueBytes), node.end);
    return !r.Failed();
}

} // namespace

std::optional<CVersionValue> PlvFindVersionValue(std::span<const BYTE> block, std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find(u'\\', pos);
        if (next == std::u16string_view::npos) next = path.size();
        // Empty components are dropped, so "\" and an empty path both leave no parts and mean the
        // root's own value.
        if (next > pos) parts.push_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    if (static_cast<int>(parts.size()) > kVersionMaxDepth) return std::nullopt;
    CByteReader r(block);
    VersionNode node;
    if (!ReadVersionNode(r, 0, block.size(), node)) return std::nullopt;
    for (const auto part : parts) {
        UINT64 at = node.childrenOffset;
        const UINT64 end = node.end;
        bool found = false;
        VersionNode child;
        while (at < end) {
            // A damaged sibling ends the search, because the start of the next one is worked out
            // from its length.
            if (!ReadVersionNode(r, at, end, child)) return std::nullopt;
            if (EqualsNoCase(child.key, part)) {
                found = true;
                break;
            }
            at = Align4(child.end);
        }
        if (!found) return std::nullopt;
        node = std::move(child);
    }
    // A node without a value, such as one that only holds children, answers the same as a missing
    // path.
    if (node.valueBytes == 0) return std::nullopt;
    return CVersionValue{static_cast<size_t>(node.valueOffset), node.valueLength, node.isText};
}

// Makes three reads: the file header, the whole section header table, then the table of section
// names that shstrndx selects. The first section with the name decides the answer.
std::optional<CElfSection> PlvFindElfSection(const PlvReadAtFn& readAt, std::string_view sectionName)
{
    constexpr UINT64 kHeaderSize = 64, kSectionHeaderSize = 64, kMaxSections = 0xFF00;
    constexpr DWORD kShtNobits = 8;
    BYTE header[kHeaderSize];
    if (!readAt(0, header)) return std::nullopt;
    CByteReader h(header);
    if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return std::nullopt;
    if (header[4] != 2 /* 64-bit */ || header[5] != 1 /* little-endian */) return std::nullopt;
    const UINT64 shoff = h.U64At(0x28);
    const UINT64 shentsize = h.U16At(0x3A);
    const UINT64 shnum = h.U16At(0x3C);
    const UINT64 shstrndx = h.U16At(0x3E);
    // The limits keep the table under 4.2 million bytes and make sure that the name section's
    // header lies inside it.
    if (shoff == 0 || shentsize != kSectionHeaderSize || shnum == 0 || shnum > kMaxSections ||
        shstrndx >= shnum)
        return std::nullopt;
    std::vector<BYTE> table(static_cast<size_t>(shnum * kSectionHeaderSize));
    if (!readAt(shoff, table)) return std::nullopt;
    CByteReader t(table);
    const UINT64 strOff = t.U64At(shstrndx * kSectionHeaderSize + 0x18);
    const UINT64 strSize = t.U64At(shstrndx * kSectionHeaderSize + 0x20);
    constexpr UINT64 kMaxStringTable = 1u << 20;
    if (t.Failed() || strSize == 0 || strSize > kMaxStringTable) return std::nullopt;
    std::vector<BYTE> strings(static_cast<size_t>(strSize));
    if (!readAt(strOff, strings)) return std::nullopt;
    for (UINT64 i = 0; i < shnum; ++i) {
        const UINT64 base = i * kSectionHeaderSize;
        const UINT64 nameAt = t.U32At(base);
        const DWORD type = t.U32At(base + 4);
        // Needs room for the name and its terminator: an 8-character name at offset 92 of a
        // 100-byte table is passed over, at 91 it is compared.
        if (nameAt >= strSize || strSize - nameAt <= sectionName.size()) continue;
        // The zero after the name makes the match exact; without it a longer name with the same
        // beginning would match.
        if (std::memcmp(strings.data() + nameAt, sectionName.data(), sectionName.size()) != 0 ||
            strings[static_cast<size_t>(nameAt + sectionName.size())] != 0)
            continue;
        // A NOBITS section takes up no bytes in the file, so there is nothing to read.
        if (type == kShtNobits) return std::nullopt;
        // Offset and size are as stored in the section header. A caller must hold them against the
        // file's length, as PlvFindElfSectionInBytes does.
        return CElfSection{t.U64At(base + 0x18), t.U64At(base + 0x20)};
    }
    return std::nullopt;
}

std::optional<CElfSection> PlvFindElfSectionInBytes(std::span<const BYTE> file, std::string_view sectionName)
{
    // Copies only after the reader has confirmed the full range, so `out` is either filled
    // completely or left alone.
    auto readAt = [file](UINT64 offset, std::span<BYTE> out) {
        CByteReader r(file);
        auto s = r.BytesAt(offset, out.size());
        if (r.Failed()) return false;
        std::copy(s.begin(), s.end(), out.begin());
        return true;
    };
    auto section = PlvFindElfSection(readAt, sectionName);
    if (section && !CByteReader(file).Fits(section->offset, section->size)) return std::nullopt;
    return section;
}
