#pragma once
// The stored forms that an access-library session reads from outside (printer data and the
// user's registry, which the user can write) and the settings block it exchanges with callers:
// pure functions over bytes, so that tests and the fuzz targets call them directly. Nothing
// here trusts a size or count it reads: every one is checked against the bytes there are.

#include "platform/types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plvddm {

// A block with a header of the driver's making: where its data's size field and its data lie.
struct CBlockShape
{
    DWORD sizeField;
    DWORD dataOffset;
};
// "N_Dev": size at 12, data at 16 for drivers of version 0; 20 and 24 for the others.
CBlockShape NDevShape(DWORD driverVersion);
// "NQDInfo" and "SPInfo": 8 and 12, or 16 and 20.
CBlockShape InfoShape(DWORD driverVersion);

// The size of the block's data, when its header and size field fit in the block and the data
// lie inside it; false when the block does not hold together.
bool BlockDataSize(std::span<const BYTE> block, CBlockShape shape, DWORD* dataSize);

// Chunked printer data: a block of `total` bytes in values of kChunkSize bytes (the last one the
// rest), at most kMaxChunks of them. The number of chunks, or false when there are too many.
inline constexpr DWORD kChunkSize = 768;
inline constexpr DWORD kMaxChunks = 99;
bool ChunkCount(DWORD total, DWORD* chunks);
// The whole block from its chunks as read (chunk i the value "<name><i + 1>"): each must have
// exactly the size its place asks for. False when they do not add up to `total`.
bool JoinChunks(DWORD total, const std::vector<std::vector<BYTE>>& chunks, std::vector<BYTE>* block);

// The fax address list behind the data of the N_Dev block: a header of `headerSize` bytes and
// `count` records of `recordSize` bytes. True when they fit in `tail` (the bytes after the data).
bool FaxAddressesFit(std::span<const BYTE> tail, DWORD headerSize, DWORD recordSize, DWORD count);

// The printer's "PRNID" (16 bytes) as the 32 upper-case hexadecimal digits of its per-user key;
// empty for an identifier of another size.
std::u16string PrinterIdDigits(std::span<const BYTE> prnId);

// Whether `name` is a bare file name: not empty, no folder separator, no drive, not "." or "..".
bool IsBareFileName(std::string_view name);

// --- the settings block ------------------------------------------------------------------------

inline constexpr WORD kSettingsHeaderSize = 280;
inline constexpr size_t kSettingsDriverNameSize = 262;
inline constexpr size_t kSettingsValueHeadSize = 12;
inline constexpr WORD kSectionNqd = 100;
inline constexpr WORD kSectionSp = 101;

struct CBlockValue
{
    WORD id = 0;
    DWORD flags = 0; // bit 0 a string, bit 1 a LOGFONT, neither a 4-byte integer
    std::span<const BYTE> bytes;
};

struct CBlockSection
{
    WORD kind = 0;
    std::span<const BYTE> name; // with its NUL for kinds 2, 3, 4, 7; the record number (2 bytes) for kind 5
    std::vector<CBlockValue> values;
};

// Reads a whole settings block. 1 with every section; -24 (kDdmOtherBlock) when the header is
// not one of this driver (HeaderSize, DriverName, DriverSignature) or a section is malformed
// (an unknown kind, a name that does not suit its kind, an integer that is not 4 bytes);
// -10 when the block ends before what it announces. Nothing is applied by reading.
INT32 ReadSettingsBlock(std::span<const BYTE> block, std::string_view driverName, DWORD driverSignature,
                        std::vector<CBlockSection>* sections);

// Appends pieces of a settings block to a buffer, or only counts them when it has none.
class CSettingsBlockWriter
{
public:
    // `buffer` may be null (counting only); `capacity` is its size.
    CSettingsBlockWriter(BYTE* buffer, DWORD capacity) : m_buffer(buffer), m_capacity(capacity) {}
    void Header(std::string_view driverName, DWORD driverSignature);
    void SectionHead(WORD kind, WORD valueCount, std::span<const BYTE> name);
    void Value(WORD id, DWORD flags, std::span<const BYTE> bytes);
    // Writes SectionCount and TotalSize; false when a piece did not fit the buffer.
    bool Finish();
    bool Overflowed() const { return m_overflow; }
    UINT64 Size() const { return m_size; }

private:
    void Put(const void* bytes, size_t n);
    BYTE* m_buffer;
    DWORD m_capacity;
    UINT64 m_size = 0;
    WORD m_sections = 0;
    bool m_overflow = false;
};

} // namespace plvddm
