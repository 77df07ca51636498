#pragma once
// The resource library file ("resource image") and the binary forms of the resources in it.
//
// A resource library is what the resource compiler (tools/plvrc) writes from a resource script
// and what LoadLibraryExW opens as a resource module without running any code. The same image
// is also carried by programs and shared objects in their ELF section ".plvrsrc" (see
// plv_embed_resources in cmake/plv.cmake), so that a module can hold resources of its own.
//
// File format, version 1 (all numbers little-endian):
//
//   offset size  field
//   0      8     magic "PLVRSRC" followed by 0x1A
//   8      2     format version: 1 (a reader rejects any other)
//   10     2     header size in bytes: 32 (a reader skips what a larger header adds)
//   12     4     entry count
//   16     4     directory offset: entry count x 24 bytes of directory entries
//   20     4     name pool offset: the names of named types and resources
//   24     4     name pool size in bytes
//   28     4     file size: the size of the whole image, which the reader checks
//
//   Directory entry (24 bytes):
//   0      4     type:  an integer id 1..65535, or 0x80000000 | offset of a name in the pool
//   4      4     name:  the same encoding as the type
//   8      2     language (LANGID; 0 is neutral)
//   10     2     reserved, 0
//   12     4     data offset from the start of the image, a multiple of 4
//   16     4     data size in bytes
//   20     4     reserved, 0
//
//   A pooled name is a 16-bit unit count (at least 1) followed by that many UTF-16 units (no
//   terminator), upper-cased as the compiler stores it; lookups compare without regard to ASCII
//   case. The pool is a list of such names, one after another, and a named key gives the
//   offset of the start of one of them (names never overlap). No two entries share (type, name,
//   language). Entries need not be sorted.
//
// The data of each entry is the resource in the system's own binary form:
//   RT_STRING      blocks of 16 strings, each a 16-bit length and that many UTF-16 units; the
//                  block named n holds the strings with ids (n - 1) x 16 ... (n - 1) x 16 + 15
//   RT_DIALOG      DLGTEMPLATEEX with its DLGITEMTEMPLATEEX items
//   RT_BITMAP      the .bmp file without its 14-byte BITMAPFILEHEADER (a packed DIB)
//   RT_ICON        one image of an .ico file; RT_GROUP_ICON the GRPICONDIR naming them by id
//   RT_VERSION     VS_VERSIONINFO
//   RT_RCDATA      the raw bytes
//
// The functions here are pure functions over bytes: they never read outside the span they
// are given, whatever the bytes say.

#include "platform/types.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr BYTE kResourceImageMagic[8] = {'P', 'L', 'V', 'R', 'S', 'R', 'C', 0x1A};
inline constexpr WORD kResourceImageVersion = 1;
inline constexpr DWORD kResourceImageHeaderSize = 32;
inline constexpr DWORD kResourceImageEntrySize = 24;
inline constexpr DWORD kResourceImageNamedFlag = 0x80000000u;
// The ELF section that carries a module's own resources.
inline constexpr const char* kResourceElfSection = ".plvrsrc";

// A resource type or name: an integer id (1..65535) or a name (kept upper-cased).
struct CResourceKey
{
    WORD id = 0;         // 0 when the key is a name
    std::u16string name; // upper-case ASCII; empty when the key is an id

    static CResourceKey Id(WORD value) { return CResourceKey{value, {}}; }
    static CResourceKey Name(std::u16string_view value); // upper-cases ASCII letters
    bool IsId() const { return id != 0; }
    bool Matches(const CResourceKey& other) const; // ids equal, or names equal ignoring case
};

// A type or name as the directory of a parsed image holds it: an integer id, or the index of a
// name in the directory's table of names. Two keys of one directory are equal exactly when the
// type or name they stand for compares equal.
struct CResourceImageKey
{
    WORD id = 0;     // 0 when the key is a name
    UINT32 name = 0; // index into CResourceDirectory::names when id is 0
    bool IsId() const { return id != 0; }
    bool operator==(const CResourceImageKey&) const = default;
};

// One resource of an image: its key and where its data lies in the image.
struct CResourceImageEntry
{
    CResourceImageKey type;
    CResourceImageKey name;
    WORD language = 0;
    DWORD offset = 0;
    DWORD size = 0;
};

// The parsed directory of an image. Each distinct pooled name is held once (upper-cased),
// however many entries name it, so the directory's size and the work to build it are bounded by
// the size of the image.
struct CResourceDirectory
{
    std::vector<CResourceImageEntry> entries;
    // The distinct names, upper-cased.
    std::vector<std::u16string> names;

    // The key that `key` has in this directory: an id as it is, a name when some entry has it
    // (compared without regard to ASCII case); nothing for a name no entry has.
    std::optional<CResourceImageKey> Find(const CResourceKey& key) const;
    // The name of a named key of this directory (upper-cased).
    const std::u16string& NameOf(const CResourceImageKey& key) const { return names[key.name]; }

    // Name -> index into `names`.
    std::unordered_map<std::u16string, UINT32> index;
};

// A resource to be written into an image (the compiler's output).
struct CResourceItem
{
    CResourceKey type;
    CResourceKey name;
    WORD language = 0;
    std::vector<BYTE> data;
};

// Parses a resource image. On success fills `directory` (whose offsets and sizes are then
// known to lie inside `image`) and answers true; on failure answers false, leaves `directory`
// empty and, when `error` is given, says what is wrong with the image. The work is linear in the
// size of the image (hashing the distinct names included).
[[nodiscard]] bool PlvParseResourceImage(std::span<const BYTE> image, CResourceDirectory& directory,
                                         std::string* error = nullptr);

// True when the bytes start with the resource image magic (whatever follows).
bool PlvLooksLikeResourceImage(std::span<const BYTE> bytes);

// Writes an image from items; data is laid out in the order given, each aligned to 4 bytes.
// Answers false with a message when two items share (type, name, language), a key is empty or
// the image would exceed 4 GiB.
[[nodiscard]] bool PlvBuildResourceImage(const std::vector<CResourceItem>& items, std::vector<BYTE>& image,
                                         std::string* error = nullptr);

// The string at `index` (0..15) of an RT_STRING block as a view into the block, or nothing
// when the block ends before it (a block with lengths that run past its end holds only the
// strings before the bad one). A string of length 0 is present and empty.
struct CStringInBlock
{
    const WCHAR* text; // points into the block; not terminated
    size_t length;     // in UTF-16 units
};
std::optional<CStringInBlock> PlvFindStringInBlock(std::span<const BYTE> block, UINT index);

// A value of a VS_VERSIONINFO tree found by its path.
struct CVersionValue
{
    size_t offset; // of the value's first byte within the block
    UINT length;   // as VerQueryValueW answers it: characters for text, bytes for binary
    bool isText;
};
// Looks up a path such as "\", "\VarFileInfo\Translation" or
// "\StringFileInfo\040904b0\ProductVersion" in the VS_VERSIONINFO tree held in `block`
// (components compare without regard to ASCII case; "\" is the root's own value, the
// VS_FIXEDFILEINFO). Every node is checked against its parent's length and the span; the tree
// is walked at most kVersionMaxDepth levels deep. Nothing when the path is missing or the tree
// is damaged on the way to it.
inline constexpr int kVersionMaxDepth = 8;
std::optional<CVersionValue> PlvFindVersionValue(std::span<const BYTE> block, std::u16string_view path);

// Where a section of an ELF file lies. `readAt(offset, out)` must fill `out` with the bytes at
// `offset` of the file and answer false when they are not all there. Only 64-bit little-endian
// ELF files are understood; anything else gives nothing.
struct CElfSection
{
    UINT64 offset;
    UINT64 size;
};
using PlvReadAtFn = std::function<bool(UINT64 offset, std::span<BYTE> out)>;
std::optional<CElfSection> PlvFindElfSection(const PlvReadAtFn& readAt, std::string_view sectionName);
// The same over bytes held in memory (for tests and the fuzz target).
std::optional<CElfSection> PlvFindElfSectionInBytes(std::span<const BYTE> file, std::string_view sectionName);
