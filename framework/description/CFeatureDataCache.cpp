/*
 * Stores, fetches and validates feature layouts kept as binary values in a printer's data. Write
 * puts an 8-byte header before entry bytes in the form EncodeEntries makes, and Read hands a blob
 * back only while the stored identifier matches the caller's stamp. Read does not look inside the
 * blob, so its bytes must pass through DecodeLayout, which compares every entry with the
 * description by way of the type table and ReadReferences. The class keeps no state; its methods
 * share the printer's data and the byte positions laid down by PutEntry.
 */
#include "framework/description/CFeatureDataCache.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/printer_data.h"

#include "platform/byte_reader.h"
#include "platform/errors.h"

#include <array>
#include <cstring>

namespace Zqpf {

namespace {

struct CTypeRow
{
    const char* name;
    BYTE size;
};

// A row's position is its type id, so the order must follow EFeatureDataType. Too few rows would
// still compile and leave null names, which the comparison in FindFeatureDataType cannot take.
constexpr std::array<CTypeRow, kDataTypeCount> kTypes = {{
    {"CHAR", 1},
    {"SHORT", 2},
    {"LONG", 4},
    {"FLOAT", 4},
    {"DOUBLE", 8},
    {"BOOL", 1},
    {"BIT", 0},
    {"BYTE", 1},
    {"WORD", 2},
    {"DWORD", 4},
    {"STR", 2},
}};

// Writes byte by byte, so the stored form does not depend on the host's byte order; a count of 260
// (0x0104) becomes 4, 1. The caller provides 12 writable bytes, and the positions must stay those
// DecodeLayout reads.
void PutEntry(const CFeatureLayoutEntry& e, BYTE* p)
{
    const DWORD index = static_cast<DWORD>(e.featureIndex);
    p[0] = BYTE(index);
    p[1] = BYTE(index >> 8);
    p[2] = BYTE(index >> 16);
    p[3] = BYTE(index >> 24);
    p[4] = BYTE(e.count);
    p[5] = BYTE(e.count >> 8);
    p[6] = BYTE(e.offset);
    p[7] = BYTE(e.offset >> 8);
    p[8] = e.defaultRef;
    p[9] = e.orderRef;
    p[10] = e.elementSize;
    p[11] = e.type;
}

// Returns false in every case, so a check can report and leave in one statement.
bool Fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

} // namespace

const char* GetFeatureDataTypeName(BYTE typeId)
{
    return typeId < kTypes.size() ? kTypes[typeId].name : nullptr;
}

bool FindFeatureDataType(std::string_view name, BYTE* typeId)
{
    for (BYTE i = 0; i < kTypes.size(); ++i) {
        if (name == kTypes[i].name) {
            if (typeId) *typeId = i;
            return true;
        }
    }
    return false;
}

BYTE GetFeatureDataElementSize(BYTE typeId)
{
    // BIT also has size 0, so a zero result alone does not mark an unknown id.
    return typeId < kTypes.size() ? kTypes[typeId].size : 0;
}

CFeatureDataCache::~CFeatureDataCache() = default;

bool CFeatureDataCache::IsIDMatched(HANDLE printer, DWORD expectedStamp) const
{
    DWORD id = 0;
    if (!GetPrinterDataDword(printer, u"", kIdValue, id)) return expectedStamp == 0;
    return id == expectedStamp;
}

std::unique_ptr<BYTE[]> CFeatureDataCache::Read(HANDLE printer, LPCWSTR name, DWORD* size,
                                                DWORD expectedStamp) const
{
    // *size is written only on success, so a caller must test the pointer before using it.
    if (!name || !size || !IsIDMatched(printer, expectedStamp)) return nullptr;
    DWORD length = 0;
    std::unique_ptr<BYTE[]> blob = GetPrinterDataAlloc(printer, name, &length);
    if (!blob) return nullptr;
    *size = length;
    return blob;
}

bool CFeatureDataCache::IsIDConsistent(HANDLE printer) const
{
    DWORD id = 0;
    if (!GetPrinterDataDword(printer, u"", kIdValue, id)) id = 0;
    DWORD check = 0;
    // With check 0x9999 stored and no identifier, the comparison below is 0 against 0x9999 and
    // reveals an interrupted rebuild.
    if (!GetPrinterDataDword(printer, u"", kIdCheckValue, check)) return id == 0;
    return id == check;
}

bool CFeatureDataCache::Write(HANDLE printer, LPCWSTR name, const BYTE* entries, DWORD size) const
{
    if (!name || (size != 0 && !entries) || size % kEntrySize != 0) return false;
    // The zero fill supplies the reserved bytes 0 to 3 and 7, which are not set below.
    std::vector<BYTE> blob(kHeaderSize + size, 0);
    blob[4] = BYTE(kFormatVersion);
    blob[5] = BYTE(kFormatVersion >> 8);
    blob[6] = BYTE(kHeaderSize);
    // An empty layout may come with null entries, and memcpy must not get a null pointer even for
    // zero bytes.
    if (size != 0) std::memcpy(blob.data() + kHeaderSize, entries, size);
    return SetPrinterDataBufferAtRoot(printer, name, blob.data(), static_cast<DWORD>(blob.size()));
}

std::vector<BYTE> CFeatureDataCache::EncodeEntries(std::span<const CFeatureLayoutEntry> entries)
{
    std::vector<BYTE> bytes(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i) PutEntry(entries[i], bytes.data() + i * kEntrySize);
    return bytes;
}

std::vector<BYTE> CFeatureDataCache::EncodeBlob(std::span<const CFeatureLayoutEntry> entries)
{
    std::vector<BYTE> blob(kHeaderSize, 0);
    blob[4] = BYTE(kFormatVersion);
    blob[6] = BYTE(kHeaderSize);
    const std::vector<BYTE> body = EncodeEntries(entries);
    blob.insert(blob.end(), body.begin(), body.end());
    return blob;
}

// Entries and their sum are gathered in locals and handed over after the last check, which keeps
// the outputs untouched on failure.
bool CFeatureDataCache::DecodeLayout(std::span<const BYTE> blob, const CDeviceDescription_PlugIn& description,
                                     std::vector<CFeatureLayoutEntry>* out, DWORD* bufferSize,
                                     std::string* error)
{
    if (!out || !bufferSize) return Fail(error, "no output for the layout");
    CByteReader r(blob);
    const BYTE header = r.U8At(6);
    // The header must not exceed the blob, or the unsigned subtraction below would wrap to a huge
    // count.
    if (r.Failed() || header > blob.size()) return Fail(error, "the layout blob is shorter than its header");
    // For 47 bytes and a header of 8 this gives 39 / 12 = 3 entries, leaving 3 bytes over.
    const UINT64 count = (blob.size() - header) / kEntrySize;
    std::vector<CFeatureLayoutEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    UINT64 running = 0;
    for (UINT64 i = 0; i < count; ++i) {
        const UINT64 at = header + i * kEntrySize;
        CFeatureLayoutEntry e;
        e.featureIndex = static_cast<INT32>(r.U32At(at));
        e.count = r.U16At(at + 4);
        e.offset = r.U16At(at + 6);
        e.defaultRef = r.U8At(at + 8);
        e.orderRef = r.U8At(at + 9);
        e.elementSize = r.U8At(at + 10);
        e.type = r.U8At(at + 11);
        const std::string where = "layout entry " + std::to_string(i);
        if (r.Failed()) return Fail(error, where + " lies outside the blob");
        // Stored indexes of 0x80000000 and up turn negative in the signed field and are refused
        // here together with 0.
        if (e.featureIndex <= 0) return Fail(error, where + " names no feature");
        const DWORD index = static_cast<DWORD>(e.featureIndex);
        CDxdEntryHandle feature;
        const char* name = description.GetValueByIndex(index);
        // Looks up the entry's value as a feature name and demands the same index back, so an
        // option's index fails even though it has a value.
        if (!name || description.FindEntryByValue(nullptr, &feature, "*Feature:", name) != S_OK ||
            feature.index != index)
            return Fail(error, where + " names entry " + std::to_string(index) + ", which is no feature");
        // Has to precede the size check: an unknown id yields size 0, which an entry with element
        // size 0 would match.
        if (e.TypeId() >= kDataTypeCount) return Fail(error, where + " has an unknown type");
        if (e.elementSize != GetFeatureDataElementSize(e.TypeId()))
            return Fail(error, where + " has an element size that its type does not have");
        BYTE defaultRef = 0, orderRef = 0;
        if (!ReadReferences(description, index, &defaultRef, &orderRef) || defaultRef != e.defaultRef ||
            orderRef != e.orderRef)
            return Fail(error, where + " refers to entries that its feature does not have there");
        // Sizes 1, 2 and 520 require offsets 0, 1 and 3. A BIT value adds nothing, so its
        // successor has the same offset.
        if (e.offset != running) return Fail(error, where + " does not follow the entry before it");
        running += e.ByteSize();
        // Tests the end of the value, not its start: offset 3 is fine, but 40000 two-byte units
        // from there end at 80003, above 65535.
        if (running > kMaxFeatureDataSize) return Fail(error, where + " ends beyond the largest buffer");
        entries.push_back(e);
    }
    *out = std::move(entries);
    *bufferSize = static_cast<DWORD>(running);
    return true;
}

// With a first child at index 101 and the default option at 104, the reference is 3.
bool CFeatureDataCache::ReadReferences(const CDeviceDescription_PlugIn& description, DWORD featureIndex,
                                       BYTE* defaultRef, BYTE* orderRef)
{
    if (!defaultRef || !orderRef) return false;
    const CDxdEntryHandle feature{0, featureIndex};
    const DWORD first = description.GetFirstChildIndex(&feature);
    if (first == 0) return false;
    CDxdEntryHandle found;
    // The search for an option runs only when the first search fails, so an explicit default takes
    // precedence wherever it stands.
    if (description.FindEntry(&feature, &found, "*DefaultOption:", 0) != S_OK &&
        description.FindEntry(&feature, &found, "*Option:", 0) != S_OK)
        return false;
    *defaultRef = static_cast<BYTE>(found.index - first);
    CDxdEntryHandle order;
    *orderRef = description.FindEntry(&feature, &order, "*DMOrder:", 0) == S_OK
                    ? static_cast<BYTE>(order.index - first)
                    : 0;
    return true;
}

} // namespace Zqpf
