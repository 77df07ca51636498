#pragma once
// The feature data cache: the value layouts of the settings stores, kept in the printer's data.
//
// Each settings store lays the values of its features out in one flat buffer (for the store of
// the private DEVMODE, the value area of the private DEVMODE part). Building a layout walks the
// whole description, so a store writes its finished layout into the printer's data as a binary
// value and later processes read it back. The values lie directly under "PrinterDriverData":
//
//   "FeatureDataCache_ID"        REG_DWORD  stamp of the description the layouts were built from
//   "FeatureDataCache_ID_Check"  REG_DWORD  the same stamp, written just before the identifier
//   one value per store          REG_BINARY a layout blob (the names are the stores')
//
// Layout blob, little-endian: u32 reserved 0, u16 format version 1, u8 header size 8, u8
// reserved 0, then 12-byte layout entries (CFeatureLayoutEntry) in layout order. Offsets are a
// running sum in layout order, so a store's buffer is as large as the last entry's offset plus
// its bytes. The blob is outside input: every process that can write the printer's data can
// change it, so DecodeLayout checks it against the description before anyone uses it.
//
// A blob is trusted only while "FeatureDataCache_ID" equals the current description's stamp;
// the settings store writes the identifier after every layout, so an interrupted rebuild leaves
// the old identifier and forces another rebuild. No lock: the printer's data is shared by every
// process of the machine and the last writer wins; two processes rebuilding for one stamp write
// the same layouts.

#include "platform/types.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;

// The type ids of stored values: the low six bits of a layout entry's type byte.
enum EFeatureDataType : BYTE
{
    kDataTypeChar = 0,
    kDataTypeShort = 1,
    kDataTypeLong = 2,
    kDataTypeFloat = 3,
    kDataTypeDouble = 4,
    kDataTypeBool = 5,
    kDataTypeBit = 6,
    kDataTypeByte = 7,
    kDataTypeWord = 8,
    kDataTypeDword = 9,
    kDataTypeStr = 10,
};
inline constexpr BYTE kDataTypeCount = 11;
inline constexpr BYTE kDataTypeIdMask = 0x3F;
// Type byte bits: the value is scrambled wherever a store writes it ("*Security: Encrypt"), and
// the feature's value is one of its options ("*InputType: PickOne").
inline constexpr BYTE kDataTypeEncrypt = 0x40;
inline constexpr BYTE kDataTypePickOne = 0x80;

// The description's name of a type id ("CHAR" ... "STR"), null for an id of 11 or more.
const char* GetFeatureDataTypeName(BYTE typeId);
// The type id of a description type name (exact comparison); false for any other name.
bool FindFeatureDataType(std::string_view name, BYTE* typeId);
// The element size of a type id in bytes: 1 CHAR, 2 SHORT, 4 LONG, 4 FLOAT, 8 DOUBLE, 1 BOOL,
// 0 BIT, 1 BYTE, 2 WORD, 4 DWORD, 2 STR (UTF-16 units); 0 for an id of 11 or more.
BYTE GetFeatureDataElementSize(BYTE typeId);

// Offsets and sizes in a layout are 16-bit: a store's buffer holds at most this many bytes.
inline constexpr DWORD kMaxFeatureDataSize = 0xFFFF;

// One feature's place in a store's buffer: the 12-byte record of the layout blobs.
struct CFeatureLayoutEntry
{
    INT32 featureIndex = 0; // index of the feature's "*Feature:" entry in the description
    WORD count = 0;         // element count
    WORD offset = 0;        // byte offset of the value in the store's buffer
    BYTE defaultRef = 0;    // "*DefaultOption:" (else first "*Option:") entry, from the first child
    BYTE orderRef = 0;      // "*DMOrder:" entry counted the same way, 0 without one
    BYTE elementSize = 0;   // bytes per element
    BYTE type = 0;          // type id | kDataTypeEncrypt | kDataTypePickOne

    BYTE TypeId() const { return type & kDataTypeIdMask; }
    bool IsPickOne() const { return (type & kDataTypePickOne) != 0; }
    bool IsEncrypted() const { return (type & kDataTypeEncrypt) != 0; }
    // The value's bytes: count times element size.
    DWORD ByteSize() const { return DWORD(count) * elementSize; }

    friend bool operator==(const CFeatureLayoutEntry&, const CFeatureLayoutEntry&) = default;
};
static_assert(sizeof(CFeatureLayoutEntry) == 12);
static_assert(offsetof(CFeatureLayoutEntry, count) == 4);
static_assert(offsetof(CFeatureLayoutEntry, offset) == 6);
static_assert(offsetof(CFeatureLayoutEntry, defaultRef) == 8);
static_assert(offsetof(CFeatureLayoutEntry, orderRef) == 9);
static_assert(offsetof(CFeatureLayoutEntry, elementSize) == 10);
static_assert(offsetof(CFeatureLayoutEntry, type) == 11);

// The four operations on the cache values. No state: callers build one on the stack around a
// use. Every operation reports failure by its result only and logs nothing.
class CFeatureDataCache
{
public:
    static constexpr const WCHAR* kIdValue = u"FeatureDataCache_ID";
    static constexpr const WCHAR* kIdCheckValue = u"FeatureDataCache_ID_Check";
    static constexpr DWORD kHeaderSize = 8;
    static constexpr DWORD kEntrySize = 12;
    static constexpr WORD kFormatVersion = 1;

    virtual ~CFeatureDataCache();

    // True when "FeatureDataCache_ID" equals `expectedStamp`; a missing (or unreadable) value
    // counts as matching only the stamp 0.
    bool IsIDMatched(HANDLE printer, DWORD expectedStamp) const;
    // The blob stored under `name` in a new buffer (the caller owns it) with its length in
    // *size; null when the identifier does not match `expectedStamp`, `name` or `size` is
    // null, or the value is missing or empty. The bytes are as stored: DecodeLayout checks them.
    std::unique_ptr<BYTE[]> Read(HANDLE printer, LPCWSTR name, DWORD* size, DWORD expectedStamp) const;
    // True when "FeatureDataCache_ID" (missing counts as 0) equals "FeatureDataCache_ID_Check";
    // with the check value missing, true only when the identifier is 0. When it holds, the
    // blobs describe the previous description completely (the check value is written first).
    bool IsIDConsistent(HANDLE printer) const;
    // Stores the 8-byte header followed by `size` bytes of entries as REG_BINARY `name`. False
    // for a null name, null entries with a non-zero size, a size that is not a multiple of 12,
    // or a failed write (the previous value, if any, stays).
    bool Write(HANDLE printer, LPCWSTR name, const BYTE* entries, DWORD size) const;

    // The entries as the little-endian bytes that Write stores after the header.
    static std::vector<BYTE> EncodeEntries(std::span<const CFeatureLayoutEntry> entries);
    // A whole blob (header and entries), as Write stores it.
    static std::vector<BYTE> EncodeBlob(std::span<const CFeatureLayoutEntry> entries);

    // Reads the layout out of a stored blob and checks it against `description`. The entries
    // start at the header size given in the blob (byte 6) and are counted as (blob size -
    // header size) / 12, trailing bytes ignored; the version and reserved bytes are not read.
    // Each entry must name a top-level "*Feature:" entry of the description, carry a known type
    // id with that type's element size, a default-option and an order reference that point
    // where the feature's "*DefaultOption:" (else first "*Option:") and "*DMOrder:" entries
    // are, and an offset equal to the running sum of the sizes before it; the buffer they make
    // must not exceed kMaxFeatureDataSize. True with the entries in *out (replaced) and the
    // buffer size in *bufferSize; false, outputs untouched and *error (when not null) naming
    // the first failing check, for a blob shorter than its header or any entry that fails.
    // Pure over the blob and the description.
    [[nodiscard]] static bool DecodeLayout(std::span<const BYTE> blob,
                                           const CDeviceDescription_PlugIn& description,
                                           std::vector<CFeatureLayoutEntry>* out, DWORD* bufferSize,
                                           std::string* error);

    // The default-option and order references of the top-level feature at `featureIndex`: the
    // first "*DefaultOption:" (else first "*Option:") child and the first "*DMOrder:" child,
    // each as its index minus the feature's first-child index, cut to its low 8 bits (a feature
    // with more than 255 entries before them would name another entry; descriptions keep these
    // entries near the top of a feature). False when the feature has neither a
    // "*DefaultOption:" nor an "*Option:" child; *orderRef is 0 without "*DMOrder:".
    static bool ReadReferences(const CDeviceDescription_PlugIn& description, DWORD featureIndex,
                               BYTE* defaultRef, BYTE* orderRef);
};

} // namespace Zqpf
