/*
 * Turns a parsed description tree into flat entry and string tables, and converts those tables to
 * and from their stored byte form. The tree constructor fills the members directly; Load reads a
 * file into a buffer and hands it to Decode, which checks the bytes and fills an image; Write gets
 * its bytes from Encode, which first asks GetFormatError whether the tables fit. Both ways of
 * filling an image yield the same breadth-first lists and sorted string indexes, with each
 * string's end given by the next one's offset.
 */
#include "framework/description/CDxdImage.h"

#include "framework/description/CDxdTree.h"
#include "framework/description/CParseNode.h"
#include "framework/foundation/CZqFile.h"

#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/fileapi.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

namespace Zqpf {

namespace {

// Header field offsets.
constexpr size_t kOffMarker = 0;
constexpr size_t kOffMagic = 4;
constexpr size_t kOffStamp = 8;
constexpr size_t kOffVersion = 12;
constexpr size_t kOffHeaderSize = 14;
constexpr size_t kOffTotalSize = 16;
constexpr size_t kOffEntryCount = 20;
constexpr size_t kOffStringCount = 24;
constexpr size_t kOffPoolSize = 28;
constexpr size_t kOffEntryTable = 32;
constexpr size_t kOffStringTable = 36;
constexpr size_t kOffPool = 40;

// Little-endian loads inside a table span that the reader has already bounded.
WORD Le16(const BYTE* at)
{
    return static_cast<WORD>(at[0] | at[1] << 8);
}

DWORD Le32(const BYTE* at)
{
    // Each byte is widened to DWORD before its shift. A plain BYTE would promote to signed int,
    // and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16 |
           static_cast<DWORD>(at[3]) << 24;
}

void PutU16(BYTE* at, WORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

void PutU32(BYTE* at, DWORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
    at[2] = static_cast<BYTE>(v >> 16);
    at[3] = static_cast<BYTE>(v >> 24);
}

// Returns false in every case, so a caller can record the cause and leave in one statement. A null
// error only drops the text.
bool Fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

std::string Num(UINT64 v)
{
    return std::to_string(v);
}

} // namespace

const CDxdImage::CEntry CDxdImage::kNoEntry{};

CDxdImage::CDxdImage() = default;
CDxdImage::CDxdImage(CDxdImage&&) noexcept = default;
CDxdImage& CDxdImage::operator=(CDxdImage&&) noexcept = default;
CDxdImage::~CDxdImage() = default;

// The result of Load is dropped here, so a caller learns of a failure through IsEmpty.
CDxdImage::CDxdImage(LPCWSTR path, EKind kind)
{
    Load(path, kind);
}

CDxdImage::CDxdImage(const CDxdTree& tree)
{
    m_magic = kMagicBuilt;
    m_stamp = 0;
    m_version = kVersion;

    // The strings: every keyword and value of a real entry, each once, in byte order. The views
    // point into the tree, which outlives this constructor.
    std::vector<std::string_view> strings;
    // The root and each node returned by GetChild act as list heads: the real entries start at
    // their GetNext. A block without entries therefore still has a head and differs from having no
    // block at all.
    const CParseNode* root = tree.GetRoot();
    {
        // An explicit stack replaces recursion, so nesting depth does not use up the call stack.
        // The visiting order does not matter because the strings are sorted afterwards.
        std::vector<const CParseNode*> lists{root ? root->GetNext() : nullptr};
        while (!lists.empty()) {
            const CParseNode* e = lists.back();
            lists.pop_back();
            for (; e; e = e->GetNext()) {
                strings.push_back(e->GetKeyword());
                strings.push_back(e->GetValue());
                if (const CParseNode* block = e->GetChild()) lists.push_back(block->GetNext());
            }
        }
    }
    // unique drops only neighbouring duplicates, so the sort has to come first. It also fixes the
    // index order, since string i of the sorted vector gets index i + 1.
    std::sort(strings.begin(), strings.end());
    strings.erase(std::unique(strings.begin(), strings.end()), strings.end());
    std::unordered_map<std::string_view, DWORD> index;
    index.reserve(strings.size());
    // One slot more than there are strings, because slot 0 is kept for "no string". A tree without
    // entries ends up with one slot and an empty pool.
    m_stringCount = static_cast<DWORD>(strings.size() + 1);
    m_offsets.assign(m_stringCount, 0);
    size_t poolSize = 0;
    for (const std::string_view s : strings) poolSize += s.size() + 1;
    m_pool.reserve(poolSize);
    for (size_t i = 0; i < strings.size(); ++i) {
        const DWORD n = static_cast<DWORD>(i + 1);
        index.emplace(strings[i], n);
        m_offsets[n] = static_cast<DWORD>(m_pool.size());
        m_pool.insert(m_pool.end(), strings[i].begin(), strings[i].end());
        m_pool.push_back('\0');
    }

    // The entries, breadth-first: each list is written whole, then the lists of the blocks of
    // its entries join the queue in entry order.
    struct CPending
    {
        DWORD parent;
        const CParseNode* first; // the first real entry of the list, null for an empty list
    };
    std::deque<CPending> queue{{0, root ? root->GetNext() : nullptr}};
    m_entries.emplace_back(); // entry 0
    while (!queue.empty()) {
        const CPending list = queue.front();
        queue.pop_front();
        // The list about to be written starts at the current end of the table, so that index
        // becomes the parent's block. For the top-level list the parent is entry 0, whose block is
        // only a placeholder until the entry count replaces it after the loop.
        m_entries[list.parent].block = static_cast<DWORD>(m_entries.size());
        for (const CParseNode* e = list.first; e; e = e->GetNext()) {
            CEntry entry;
            entry.keyword = index.at(e->GetKeyword());
            entry.value = index.at(e->GetValue());
            entry.keywordHash = HashString(e->GetKeyword());
            entry.valueHash = HashString(e->GetValue());
            // The table size is the index this entry is about to get, so the push to the queue
            // must come before the push to m_entries. Storing an index rather than a pointer also
            // survives reallocation of the vector.
            if (const CParseNode* block = e->GetChild())
                queue.push_back({static_cast<DWORD>(m_entries.size()), block->GetNext()});
            m_entries.push_back(entry);
        }
        // Example: top-level A, whose block holds B, then C. The table becomes 0, A at 1, C at 2,
        // end at 3, B at 4, end at 5; A gets block 4 and entry 0 the count 6. A tree without
        // entries gives entry 0 and one end.
        m_entries.emplace_back(); // the list end
    }
    m_entries[0].block = static_cast<DWORD>(m_entries.size());
}

void CDxdImage::Clear()
{
    *this = CDxdImage();
}

UINT64 CDxdImage::GetTotalSize() const
{
    if (IsEmpty()) return kHeaderSize;
    // Example: six entries with keywords A, B, C and empty values have the strings "", A, B, C,
    // thus five slots and a 7-byte pool: 44 + 72 + 20 + 7 = 143.
    return UINT64{kHeaderSize} + UINT64{kEntrySize} * m_entries.size() + UINT64{4} * m_stringCount +
           m_pool.size();
}

DWORD CDxdImage::GetStringLength(DWORD index) const
{
    if (index == 0 || index >= m_stringCount) return 0;
    // Strings lie back to back, so a string ends where the next begins, and the last one ends with
    // the pool. With offsets 1 and 3 the length is 3 - 1 - 1 = 1, the last 1 being the NUL.
    const size_t end = index + 1 < m_stringCount ? m_offsets[index + 1] : m_pool.size();
    return static_cast<DWORD>(end - m_offsets[index] - 1);
}

WORD CDxdImage::HashString(std::string_view text)
{
    WORD hash = 0;
    // The signed cast keeps the hash the same whether or not plain char is signed; byte 0xE9
    // counts as -23. Example "ABC": 65, then 65 * 137 + 66 = 8971, then 8971 * 137 + 67 = 1229094,
    // which truncates to 49446. Changing this makes Decode reject images stored with the old hash.
    for (const char c : text) hash = static_cast<WORD>(hash * 137 + static_cast<signed char>(c));
    return hash;
}

bool CDxdImage::Decode(std::span<const BYTE> bytes, EKind kind, CDxdImage* out, std::string* error)
{
    if (!out) return Fail(error, "no image to decode into");
    const UINT64 size = bytes.size();
    if (size <= kHeaderSize)
        return Fail(error, "the image is not larger than its " + Num(kHeaderSize) + "-byte header");
    if (size > kMaxImageBytes)
        return Fail(error, "the image is larger than " + Num(kMaxImageBytes) + " bytes");

    CByteReader r(bytes);
    const WORD marker = r.U16At(kOffMarker);
    const DWORD magic = r.U32At(kOffMagic);
    const DWORD stamp = r.U32At(kOffStamp);
    const WORD version = r.U16At(kOffVersion);
    // Sizes, counts and offsets are held in 64 bits so the products below cannot wrap. In 32 bits
    // an entry count of 357913942 times 12 would come out as 8 and could pass the layout checks.
    const UINT64 headerSize = r.U16At(kOffHeaderSize);
    const UINT64 totalSize = r.U32At(kOffTotalSize);
    const UINT64 entryCount = r.U32At(kOffEntryCount);
    const UINT64 stringCount = r.U16At(kOffStringCount);
    const UINT64 poolSize = r.U32At(kOffPoolSize);
    const UINT64 entryOff = r.U32At(kOffEntryTable);
    const UINT64 stringOff = r.U32At(kOffStringTable);
    const UINT64 poolOff = r.U32At(kOffPool);
    if (r.Failed()) return Fail(error, "the header cannot be read");

    if (marker != 0) return Fail(error, "the compiled marker is not 0");
    const bool magicOk =
        kind == EKind::Cache ? magic == kMagicCache : magic == kMagicCache || magic == kMagicBuilt;
    if (!magicOk)
        return Fail(error, kind == EKind::Cache ? "the magic is not \"CDXD\""
                                                : "the magic is neither \"BDXD\" nor \"CDXD\"");
    if (version != kVersion) return Fail(error, "version " + Num(version) + " is not " + Num(kVersion));
    if (headerSize != kHeaderSize) return Fail(error, "the header size is not " + Num(kHeaderSize));
    if (totalSize != size)
        return Fail(error, "the total size " + Num(totalSize) + " is not the image's size " + Num(size));
    // Each table must start exactly where the one before it ends, and the pool must end at the
    // image's size. This chain also bounds both counts by the size of the input, and so the
    // allocations made from them below.
    if (entryOff != headerSize) return Fail(error, "the entry table does not follow the header");
    if (entryCount < 2) return Fail(error, "the entry table holds fewer than two entries");
    if (stringOff != entryOff + entryCount * kEntrySize)
        return Fail(error, "the string-offset table does not follow the entry table");
    if (stringCount < 1) return Fail(error, "the string count is 0");
    if (poolOff != stringOff + stringCount * 4)
        return Fail(error, "the pool does not follow the string-offset table");
    if (totalSize != poolOff + poolSize) return Fail(error, "the total size is not the pool's end");
    // From here on every table lies inside `bytes`: poolOff + poolSize == size.

    CDxdImage image;
    // Everything is decoded into a local image that is moved to *out only after the last check,
    // which is what leaves *out untouched on failure.
    image.m_magic = magic;
    image.m_stamp = stamp;
    image.m_version = version;
    image.m_stringCount = static_cast<DWORD>(stringCount);

    // The three tables, each taken whole from the reader and decoded from its own span.
    const std::span<const BYTE> entryTable = r.BytesAt(entryOff, entryCount * kEntrySize);
    const std::span<const BYTE> offsetTable = r.BytesAt(stringOff, stringCount * 4);
    const std::span<const BYTE> poolBytes = r.BytesAt(poolOff, poolSize);
    if (r.Failed()) return Fail(error, "the tables cannot be read");

    // Strings.
    if (Le32(offsetTable.data()) != stringCount) return Fail(error, "string slot 0 is not the string count");
    image.m_offsets.assign(stringCount, 0);
    for (size_t n = 1; n < stringCount; ++n) image.m_offsets[n] = Le32(offsetTable.data() + 4 * n);
    const char* pool = reinterpret_cast<const char*>(poolBytes.data());
    if (stringCount == 1 && poolSize != 0) return Fail(error, "the pool holds bytes but no strings");
    // With string 1 at offset 0 and each string ending where the next starts, the strings cover
    // the pool without gaps.
    if (stringCount > 1 && image.m_offsets[1] != 0) return Fail(error, "string 1 does not start the pool");
    std::vector<WORD> hashes(stringCount, 0);
    for (size_t n = 1; n < stringCount; ++n) {
        const UINT64 begin = image.m_offsets[n];
        const UINT64 end = n + 1 < stringCount ? image.m_offsets[n + 1] : poolSize;
        // The start needs no check of its own: it is 0 or the end already checked for the previous
        // string. Even an empty string takes one byte for its NUL, so equal offsets are rejected
        // too.
        if (end > poolSize || end <= begin)
            return Fail(error, "string " + Num(n) + " does not lie in the pool after the string before it");
        const void* nul = std::memchr(pool + begin, '\0', end - begin);
        // The first NUL must be the last byte of the string. An earlier one would make the C
        // string from GetString shorter than GetStringLength says.
        if (nul != pool + end - 1) return Fail(error, "string " + Num(n) + " does not end with its NUL");
        hashes[n] = HashString(std::string_view(pool + begin, end - begin - 1));
    }
    image.m_pool.assign(pool, pool + poolSize);

    // Entries.
    image.m_entries.resize(entryCount);
    // Collects the index of each list's first entry for the link check further down. In the
    // example of A, B and C above it ends up as 1 and 4.
    std::vector<DWORD> listStarts{1};
    for (size_t i = 0; i < entryCount; ++i) {
        const BYTE* at = entryTable.data() + i * kEntrySize;
        CEntry& e = image.m_entries[i];
        e.keyword = Le16(at);
        e.value = Le16(at + 2);
        e.keywordHash = Le16(at + 4);
        e.valueHash = Le16(at + 6);
        e.block = Le32(at + 8);
        if (i == 0) {
            if (e.keyword || e.value || e.keywordHash || e.valueHash || e.block != entryCount)
                return Fail(error, "entry 0 does not hold only the entry count");
            continue;
        }
        if (e.keyword == 0) {
            if (e.value || e.keywordHash || e.valueHash || e.block)
                return Fail(error, "list end " + Num(i) + " holds more than zeros");
            if (i + 1 < entryCount) listStarts.push_back(static_cast<DWORD>(i + 1));
            continue;
        }
        // This must precede the hash comparison, which uses both indexes to address hashes. A
        // value index of 0 passes and then needs a value hash of 0, since hashes[0] is 0.
        if (e.keyword >= stringCount || e.value >= stringCount)
            return Fail(error, "entry " + Num(i) + " names a string beyond the string table");
        if (e.keywordHash != hashes[e.keyword] || e.valueHash != hashes[e.value])
            return Fail(error, "the hashes of entry " + Num(i) + " do not match its strings");
    }
    // A list is walked by counting up until a list end, so a closing end keeps every walk inside
    // the table.
    if (image.m_entries.back().keyword != 0) return Fail(error, "the last list has no list end");

    // Blocks take the lists in breadth-first order: the n-th block field points at list n (the
    // top-level list is list 0), which must lie after the list that holds the field.
    size_t nextList = 1;
    // ownList is the number of the list that holds entry i, and nextList the number of the list
    // the next block field has to name.
    size_t ownList = 0;
    for (UINT64 i = 1; i < entryCount; ++i) {
        const CEntry& e = image.m_entries[i];
        if (e.keyword == 0) {
            ++ownList;
            continue;
        }
        if (e.block == 0) continue;
        // With list starts 1 and 4, entry 1 may name only 4. If entry 1 had no block and entry 4
        // named 4, nextList and ownList would both be 1 and the image is rejected, as that list
        // would be its own block.
        if (nextList >= listStarts.size() || e.block != listStarts[nextList] || nextList <= ownList)
            return Fail(error,
                        "the block of entry " + Num(i) + " is not the next list in breadth-first order");
        ++nextList;
    }
    // A list left over here could not be reached from the top level.
    if (nextList != listStarts.size()) return Fail(error, "a list is no entry's block");

    *out = std::move(image);
    return true;
}

bool CDxdImage::Load(LPCWSTR path, EKind kind, std::string* error)
{
    // Clearing first means each early return below leaves the empty image, and Decode fills it
    // only on success.
    Clear();
    CZqFile file;
    if (!path || !file.Open(path, CZqFile::kRead)) return Fail(error, "the file cannot be opened");
    const DWORD size = file.GetSize();
    if (size <= kHeaderSize)
        return Fail(error, "the file is not larger than the " + Num(kHeaderSize) + "-byte header");
    if (size > kMaxImageBytes)
        return Fail(error, "the file is larger than " + Num(kMaxImageBytes) + " bytes");
    std::vector<BYTE> bytes(size);
    DWORD have = 0;
    // A read may deliver less than asked, so it is repeated for the rest. A read of 0 bytes ends
    // the loop, and the size check after it reports the shortfall.
    while (have < size) {
        const DWORD got = file.Read(bytes.data() + have, size - have);
        if (got == 0) break;
        have += got;
    }
    if (have != size) return Fail(error, "the file cannot be read whole");
    return Decode(bytes, kind, this, error);
}

std::string CDxdImage::GetFormatError() const
{
    // The empty image has a string count of 0, so it must be turned away before the subtraction
    // below, which would wrap.
    if (IsEmpty()) return "the image holds no description";
    if (m_stringCount - 1 > kMaxStrings)
        return "the description holds " + Num(m_stringCount - 1) +
               " distinct strings; the compiled format holds at most " + Num(kMaxStrings);
    if (GetTotalSize() > 0xFFFFFFFFu) return "the compiled description would be larger than 4 GB";
    return std::string();
}

bool CDxdImage::Encode(EKind kind, DWORD stamp, std::vector<BYTE>* out, std::string* error) const
{
    if (!out) return Fail(error, "no buffer to encode into");
    // Once this passes, the total fits 32 bits and the string count 16 bits, so the narrowing
    // casts and the DWORD offset arithmetic below lose nothing.
    if (std::string why = GetFormatError(); !why.empty()) return Fail(error, std::move(why));
    const DWORD entryCount = GetEntryCount();
    const DWORD entryOff = kHeaderSize;
    const DWORD stringOff = entryOff + entryCount * kEntrySize;
    const DWORD poolOff = stringOff + m_stringCount * 4;
    const DWORD total = static_cast<DWORD>(GetTotalSize());
    // The zero fill supplies the compiled marker and the reserved header fields, which are not
    // written separately.
    std::vector<BYTE> bytes(total, 0);
    BYTE* h = bytes.data();
    PutU32(h + kOffMagic, kind == EKind::Cache ? kMagicCache : kMagicBuilt);
    PutU32(h + kOffStamp, kind == EKind::Cache ? stamp : 0);
    PutU16(h + kOffVersion, kVersion);
    PutU16(h + kOffHeaderSize, static_cast<WORD>(kHeaderSize));
    PutU32(h + kOffTotalSize, total);
    PutU32(h + kOffEntryCount, entryCount);
    PutU16(h + kOffStringCount, static_cast<WORD>(m_stringCount));
    PutU32(h + kOffPoolSize, GetPoolSize());
    PutU32(h + kOffEntryTable, entryOff);
    PutU32(h + kOffStringTable, stringOff);
    PutU32(h + kOffPool, poolOff);
    for (DWORD i = 0; i < entryCount; ++i) {
        const CEntry& e = m_entries[i];
        BYTE* at = h + entryOff + i * kEntrySize;
        PutU16(at, static_cast<WORD>(e.keyword));
        PutU16(at + 2, static_cast<WORD>(e.value));
        PutU16(at + 4, e.keywordHash);
        PutU16(at + 6, e.valueHash);
        PutU32(at + 8, i == 0 ? entryCount : e.block);
    }
    PutU32(h + stringOff, m_stringCount);
    for (DWORD n = 1; n < m_stringCount; ++n) PutU32(h + stringOff + 4 * n, m_offsets[n]);
    // An image without strings has an empty pool, whose data pointer may be null and must not go
    // to memcpy.
    if (!m_pool.empty()) std::memcpy(h + poolOff, m_pool.data(), m_pool.size());
    *out = std::move(bytes);
    return true;
}

bool CDxdImage::Write(LPCWSTR path, EKind kind, DWORD stamp, std::string* error) const
{
    std::vector<BYTE> bytes;
    // Encoding comes before the file is opened, because CREATE_ALWAYS would already have emptied
    // an existing file by the time a failure showed.
    if (!Encode(kind, stamp, &bytes, error)) return false;
    if (!path) return Fail(error, "no file name");
    WIN32_FILE_ATTRIBUTE_DATA before{};
    // The old time has to be read before the file is replaced. Only a cache file asks for it, so a
    // compiled description gets a fresh write time.
    const bool existed = kind == EKind::Cache && GetFileAttributesExW(path, GetFileExInfoStandard, &before) &&
                         !(before.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "the file cannot be created (error " + Num(GetLastError()) + ")");
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Set after the write, which would itself update the time. The null arguments leave the
    // creation and access times alone.
    if (existed) SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime);
    CloseHandle(file);
    // WriteFile can succeed and still report fewer bytes, so both its result and the count are
    // checked.
    if (!ok || written != bytes.size())
        return Fail(error, "only " + Num(written) + " of " + Num(bytes.size()) + " bytes were written");
    return true;
}

} // namespace Zqpf
