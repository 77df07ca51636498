#pragma once
// The compiled form of a device description.
//
// A parsed description (CDxdTree) is compiled into a flat image: a table of entries and a table
// of strings. The image is what every query of the description runs over for the life of the
// process, what the cache file holds (so that a later process skips the parser), and what a
// compiled description file (".dxdb") holds.
//
// The stored format, all integers little-endian, offsets from the start of the image:
//
//   header (44 bytes)
//     0  u16  compiled marker, 0 (a text file never starts with two zero bytes)
//     2  u16  reserved, 0
//     4  u32  magic: "BDXD" (0x44584442) in a compiled description, "CDXD" (0x44584443) in a
//             cache file
//     8  u32  stamp: 0 in a compiled description, the cache stamp in a cache file
//    12  u16  version, 1
//    14  u16  header size, 44
//    16  u32  total size: header + entry table + string-offset table + pool
//    20  u32  entry count, entry 0 included
//    24  u16  string count: string slots, slot 0 included (at most 65,535 slots)
//    26  u16  reserved, 0
//    28  u32  pool size in bytes
//    32  u32  entry table offset (= header size)
//    36  u32  string-offset table offset (= entry table offset + entry count * 12)
//    40  u32  pool offset (= string-offset table offset + string count * 4)
//   entry (12 bytes)
//     0  u16  keyword string index (0 only in entry 0 and in list ends)
//     2  u16  value string index
//     4  u16  keyword hash      6  u16  value hash
//     8  u32  index of the first entry of the entry's block, 0 without a block; in entry 0 the
//             entry count
//   string-offset table: one u32 per slot; slot 0 holds the string count, slot n the offset of
//   string n in the pool. Pool: the strings in index order, each followed by a NUL.
//
// The entry table holds entry 0, then every entry list of the tree, each contiguous and closed
// by a list end (an entry of five zero fields), in breadth-first order: the top-level list
// (from entry 1), then the blocks of its entries in their order, then the blocks of those
// blocks' entries, and so on. An empty block is a list holding only its list end. Every
// distinct keyword and value is stored once, with indexes in ascending byte order of the
// strings, from 1.
//
// In memory the image keeps its entries and strings decoded (32-bit string indexes), and every
// reader goes through the accessors below, never through stored bytes. So a description too
// large for the stored format (more than kMaxStrings distinct strings) still builds and answers
// queries; only writing it fails, with a clear error.
//
// A stored image is outside input: a cache file lives in a writable folder and its stamp covers
// only file names, attributes, times and sizes. Decoding therefore checks every field (see
// Decode) and rejects whatever does not agree; nothing of a rejected image is ever read.
//
// An image does not change after it is built or decoded; any number of threads may read it.

#include "platform/types.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CDxdTree;

class CDxdImage
{
public:
    static constexpr DWORD kMagicBuilt = 0x44584442; // "BDXD"
    static constexpr DWORD kMagicCache = 0x44584443; // "CDXD"
    static constexpr WORD kVersion = 1;
    static constexpr DWORD kHeaderSize = 44;
    static constexpr DWORD kEntrySize = 12;
    // The stamp of an empty image: no cache stamp ever equals it by accident of a failed load.
    static constexpr DWORD kEmptyStamp = 0xFFFFFFFFu;
    // The string count is a 16-bit field and counts slot 0: at most 65,534 strings.
    static constexpr DWORD kMaxStrings = 0xFFFE;
    // The largest stored image that is read at all.
    static constexpr DWORD kMaxImageBytes = 256u * 1024u * 1024u;

    // What a stored image is read as. A cache file must carry "CDXD"; a compiled description
    // file may carry either magic (a copied cache file is a complete image too).
    enum class EKind
    {
        Description,
        Cache,
    };

    // One decoded entry. A list end has all fields 0.
    struct CEntry
    {
        DWORD keyword = 0; // string index; 0 only in entry 0 and in list ends
        DWORD value = 0;   // string index
        WORD keywordHash = 0;
        WORD valueHash = 0;
        DWORD block = 0; // first entry of the block, 0 without one; in entry 0 the entry count
    };

    // The empty image: no entries, no strings, stamp kEmptyStamp, total size 44.
    CDxdImage();
    // Compiles `tree`. Never fails; when the tree does not fit the stored format, the image still
    // answers every query and GetFormatError tells why it cannot be written.
    explicit CDxdImage(const CDxdTree& tree);
    // Loads and checks the stored image `path`; the empty image when the file is missing, cannot
    // be read or fails a check (Load tells why).
    CDxdImage(LPCWSTR path, EKind kind);

    CDxdImage(const CDxdImage&) = delete;
    CDxdImage& operator=(const CDxdImage&) = delete;
    CDxdImage(CDxdImage&&) noexcept;
    CDxdImage& operator=(CDxdImage&&) noexcept;
    ~CDxdImage();

    // Checks the stored image `bytes` and decodes it into *out. A valid image has, besides the
    // header relations above: the compiled marker 0, the magic of `kind`, version 1, a total
    // size equal to the size of `bytes`, at least entry 0 and one list end, entry 0 all zero but
    // its count, slot 0 equal to the string count, strings that lie in the pool in index order
    // with each one's first NUL at its end, keyword indexes (not 0 outside list ends) and value
    // indexes below the string count, stored hashes equal to the hashes of their strings, the
    // table ending with a list end, and block fields that take the lists in breadth-first
    // order (the n-th block field of the table points at the start of the (n+1)-th list, which
    // lies after the list holding the field, and every list but the top-level one is some
    // entry's block), so no list is reached twice and the links hold no cycle. True on success.
    // On failure *out is unchanged and *error (when not null) gets a message that names the
    // failing check. Pure: reads only `bytes`.
    [[nodiscard]] static bool Decode(std::span<const BYTE> bytes, EKind kind, CDxdImage* out,
                                     std::string* error);

    // Replaces this image by the stored image `path` (read whole, then Decode). True on success;
    // on failure this image becomes the empty image and *error (when not null) names the cause:
    // the file cannot be opened or read, is not larger than the header, is larger than
    // kMaxImageBytes, or fails a check of Decode.
    bool Load(LPCWSTR path, EKind kind, std::string* error = nullptr);

    // Empty when the image can be stored; otherwise why it cannot (too many strings, or a size
    // that does not fit the 32-bit fields).
    std::string GetFormatError() const;

    // The stored form: a cache image ("CDXD" with `stamp`) or a compiled description ("BDXD",
    // stamp 0). False, *out unchanged and *error (when not null) set, when GetFormatError is not
    // empty or the image is the empty image.
    [[nodiscard]] bool Encode(EKind kind, DWORD stamp, std::vector<BYTE>* out, std::string* error) const;

    // Writes the stored form to `path` (created, or replaced when it exists). For a cache file,
    // when the file existed before, the new file gets the old file's last-write time back. True
    // when every byte was written. False, with *error (when not null) naming the cause, when
    // the image cannot be stored (nothing is then created or changed), the file cannot be
    // created, or a write falls short (the partial file is left behind; it fails the checks of
    // any later load).
    [[nodiscard]] bool Write(LPCWSTR path, EKind kind, DWORD stamp, std::string* error = nullptr) const;

    // True for the empty image (no entries).
    bool IsEmpty() const { return m_entries.empty(); }
    // The header fields: magic as loaded (kMagicBuilt for a built image, 0 for the empty one),
    // stamp (0 built, the stored stamp loaded, kEmptyStamp empty), version.
    DWORD GetMagic() const { return m_magic; }
    DWORD GetStamp() const { return m_stamp; }
    WORD GetVersion() const { return m_version; }
    // Entries including entry 0 (0 for the empty image).
    DWORD GetEntryCount() const { return static_cast<DWORD>(m_entries.size()); }
    // String slots including slot 0 (0 for the empty image).
    DWORD GetStringCount() const { return m_stringCount; }
    // Bytes of the pool: each string and its NUL.
    DWORD GetPoolSize() const { return static_cast<DWORD>(m_pool.size()); }
    // Bytes of the stored form (44 for the empty image); computed in 64 bits, so a description
    // too large for the format shows its real size.
    UINT64 GetTotalSize() const;

    // Entry `index`; beyond the table a list end (all fields 0).
    const CEntry& GetEntry(DWORD index) const
    {
        return index < m_entries.size() ? m_entries[index] : kNoEntry;
    }
    // True when entry `index` is a list end (keyword index 0), also beyond the table.
    bool IsListEnd(DWORD index) const { return GetEntry(index).keyword == 0; }
    // String `index`, NUL-terminated and owned by the image; index 0 and indexes beyond the
    // table read as the empty text.
    const char* GetString(DWORD index) const
    {
        return index != 0 && index < m_stringCount ? m_pool.data() + m_offsets[index] : "";
    }
    // The length of string `index` without its NUL (0 where GetString gives the empty text).
    DWORD GetStringLength(DWORD index) const;
    std::string_view GetStringView(DWORD index) const { return {GetString(index), GetStringLength(index)}; }
    // The keyword and value texts of entry `index` (empty beyond the table and for list ends).
    const char* GetKeyword(DWORD index) const { return GetString(GetEntry(index).keyword); }
    const char* GetValue(DWORD index) const { return GetString(GetEntry(index).value); }
    std::string_view GetKeywordView(DWORD index) const { return GetStringView(GetEntry(index).keyword); }
    std::string_view GetValueView(DWORD index) const { return GetStringView(GetEntry(index).value); }

    // The 16-bit hash that entries store: from 0, hash = hash * 137 + byte (the byte taken as a
    // signed 8-bit number), truncated to 16 bits at each step.
    static WORD HashString(std::string_view text);

private:
    static const CEntry kNoEntry;

    void Clear();

    std::vector<CEntry> m_entries;
    std::vector<DWORD> m_offsets; // per string slot: offset in the pool (slot 0: 0, unused)
    std::vector<char> m_pool;     // the strings, each with its NUL
    DWORD m_stringCount = 0;
    DWORD m_magic = 0;
    DWORD m_stamp = kEmptyStamp;
    WORD m_version = 0;
};

} // namespace Zqpf
