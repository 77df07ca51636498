/*
 * Turns stored packages and layouts into checked data and back. A layout blob is parsed first, in
 * the current or the old record format, into entries that give each value's offset, type and size.
 * Those entries then steer the checking and the scrambling of a package's values. Sealing and
 * opening run the same scrambling pass, so the code relies on that pass undoing itself. Masking is
 * a separate step that no other function here applies.
 */
#include "framework/settings/stored_package.h"

#include "framework/foundation/scramble.h"

#include "platform/byte_reader.h"
#include "platform/settings.h"

#include <algorithm>
#include <optional>

namespace Zqpf {

namespace {

std::optional<BYTE> HexDigit(char c)
{
    if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<BYTE>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<BYTE>(c - 'A' + 10);
    return std::nullopt;
}

bool Fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

std::string At(size_t i)
{
    return "entry " + std::to_string(i) + ": ";
}

} // namespace

BYTE GetPrinterDataMask()
{
    const std::optional<std::string> text = PlvGetSetting(kPrinterDataMaskSetting);
    // The setting counts only as exactly two hexadecimal digits; anything else gives the default.
    // "3f" becomes (3 << 4) | 15 = 63.
    if (!text || text->size() != 2) return kDefaultPrinterDataMask;
    const std::optional<BYTE> high = HexDigit((*text)[0]), low = HexDigit((*text)[1]);
    if (!high || !low) return kDefaultPrinterDataMask;
    return static_cast<BYTE>((*high << 4) | *low);
}

void MaskBytes(std::span<BYTE> bytes, BYTE mask)
{
    // XOR with the same mask restores the bytes, so one function serves both directions.
    for (BYTE& b : bytes) b = static_cast<BYTE>(b ^ mask);
}

bool CheckPackage(std::span<const BYTE> values, std::span<const CFeatureLayoutEntry> layout, DWORD size,
                  std::string* error)
{
    // The size must match exactly; a longer package is refused as well as a shorter one.
    if (values.size() != size)
        return Fail(error, "the package holds " + std::to_string(values.size()) + " bytes, not " +
                               std::to_string(size));
    CByteReader reader(values);
    for (size_t i = 0; i < layout.size(); ++i) {
        const CFeatureLayoutEntry& e = layout[i];
        const UINT64 bytes = e.ByteSize();
        if (!reader.Fits(e.offset, bytes)) return Fail(error, At(i) + "its value lies beyond the package");
        // Pick-one values are checked for their place only, not for their content.
        if (e.IsPickOne()) continue;
        if (e.TypeId() == kDataTypeStr) {
            bool terminated = false;
            // The search stays within the entry's count of 16-bit units, so a terminator belonging
            // to a later value does not help. A text with count 0 fails.
            for (UINT64 unit = 0; unit < e.count && !terminated; ++unit)
                terminated = reader.U16At(e.offset + 2 * unit) == 0;
            if (!terminated) return Fail(error, At(i) + "its text has no terminating zero");
        } else if (e.TypeId() == kDataTypeBool && e.count == 1 && e.elementSize == 1) {
            if (reader.U8At(e.offset) > 1) return Fail(error, At(i) + "its flag is neither 0 nor 1");
        }
    }
    return !reader.Failed() || Fail(error, "a value lies beyond the package");
}

void ScramblePackageSecrets(std::span<BYTE> values, std::span<const CFeatureLayoutEntry> layout)
{
    for (const CFeatureLayoutEntry& e : layout) {
        if (!e.IsEncrypted() || e.IsPickOne()) continue;
        const UINT64 bytes = e.ByteSize();
        // Comparing the offset first keeps the subtraction from wrapping. An entry outside the
        // package is skipped here without an error; CheckPackage is what reports it.
        if (bytes == 0 || e.offset > values.size() || bytes > values.size() - e.offset) continue;
        BYTE* value = values.data() + e.offset;
        std::vector<BYTE> scrambled(bytes);
        INT written = 0;
        // The result goes to a buffer of its own, so a failed call leaves the value unchanged in
        // the package.
        if (ScrambleBytes(value, static_cast<INT>(bytes), scrambled.data(), &written,
                          static_cast<INT>(bytes)) != kCodecOk)
            continue;
        // A value of zeros (never set) stays zeros, and so does the one value that scrambles
        // to zeros: both read back as they are, and a buffer of zeros needs no sealing.
        const auto zero = [](BYTE b) { return b == 0; };
        if (std::all_of(value, value + bytes, zero) || std::all_of(scrambled.begin(), scrambled.end(), zero))
            continue;
        std::copy(scrambled.begin(), scrambled.end(), value);
    }
}

std::vector<BYTE> SealPackage(const BYTE* buffer, DWORD size, std::span<const CFeatureLayoutEntry> layout)
{
    if (!buffer || size == 0) return {};
    std::vector<BYTE> package(buffer, buffer + size);
    ScramblePackageSecrets(package, layout);
    return package;
}

bool OpenPackage(std::vector<BYTE>& values, std::span<const CFeatureLayoutEntry> layout, DWORD size,
                 std::string* error)
{
    // Works on a copy because the stored bytes are needed again if the unscrambled ones fail the
    // check.
    std::vector<BYTE> plain = values;
    ScramblePackageSecrets(plain, layout);
    if (CheckPackage(plain, layout, size, error)) {
        values = std::move(plain);
        return true;
    }
    // The package may have been stored unscrambled, so it is tried as it stands. Passing no error
    // keeps the reason from the first check in *error, even when this one succeeds.
    return CheckPackage(values, layout, size, nullptr);
}

CFeatureLayoutEntry ReadStoredLayoutRecord(std::span<const BYTE> record, bool oldFormat)
{
    CByteReader r(record);
    CFeatureLayoutEntry e;
    if (oldFormat) {
        // These casts drop high bits without notice. ParseStoredLayout therefore tests the 32-bit
        // fields before it calls this function.
        const DWORD type = r.U32At(12);
        e.elementSize = static_cast<BYTE>(r.U32At(16));
        e.count = static_cast<WORD>(r.U32At(20));
        e.offset = static_cast<WORD>(r.U32At(24));
        e.type = static_cast<BYTE>(type & kDataTypeIdMask);
        if (r.U8At(28) != 0) e.type |= kDataTypePickOne;
        if (r.U8At(29) != 0) e.type |= kDataTypeEncrypt;
    } else {
        e.count = r.U16At(4);
        e.offset = r.U16At(6);
        e.elementSize = r.U8At(10);
        e.type = r.U8At(11);
    }
    // A record too short for its format gives a default entry, not a partly filled one.
    return r.Failed() ? CFeatureLayoutEntry{} : e;
}

bool ParseStoredLayout(std::span<const BYTE> blob, size_t keywordCount, CStoredLayout* out,
                       std::string* error)
{
    if (!out) return Fail(error, "no output");
    if (blob.empty()) return Fail(error, "the layout is empty");
    CByteReader r(blob);
    CStoredLayout layout;
    // The current format starts with a zero DWORD and the version word. Fits comes first so that a
    // blob under six bytes is taken as the old format without a read past its end.
    const bool header = r.Fits(0, 6) && r.U32At(0) == 0 && r.U16At(4) == CFeatureDataCache::kFormatVersion;
    layout.oldFormat = !header;
    if (header) {
        const BYTE headerSize = r.U8At(6);
        if (r.Failed() || headerSize > blob.size())
            return Fail(error, "the header reaches beyond the layout");
        layout.firstRecord = headerSize;
        layout.recordSize = kStoredLayoutEntrySize;
    } else {
        layout.recordSize = kOldStoredLayoutRecordSize;
    }
    // The header size was checked against the blob, so the subtraction cannot wrap. Bytes left
    // over after the last whole record are ignored.
    const UINT64 count = (blob.size() - layout.firstRecord) / layout.recordSize;
    if (count == 0) return Fail(error, "the layout has no entries");
    if (count != keywordCount)
        return Fail(error, "the layout has " + std::to_string(count) + " entries for " +
                               std::to_string(keywordCount) + " keywords");

    UINT64 lastEnd = 0;
    for (UINT64 i = 0; i < count; ++i) {
        const UINT64 at = layout.firstRecord + i * layout.recordSize;
        const std::span<const BYTE> bytes = r.BytesAt(at, layout.recordSize);
        if (r.Failed()) return Fail(error, At(i) + "it lies beyond the layout");
        CByteReader record(bytes);
        if (layout.oldFormat) {
            // The old records keep their fields 32 bits wide: they must fit the 16-bit layout.
            const DWORD type = record.U32At(12), size = record.U32At(16), n = record.U32At(20),
                        offset = record.U32At(24);
            if (type >= kDataTypeCount) return Fail(error, At(i) + "its type id is unknown");
            if (size != GetFeatureDataElementSize(static_cast<BYTE>(type)))
                return Fail(error, At(i) + "its element size does not fit its type");
            // Tested before narrowing: a count of 65540 would otherwise turn into 4 and pass as
            // valid.
            if (n > 0xFFFF || offset > 0xFFFF)
                return Fail(error, At(i) + "its count or offset exceeds 16 bits");
        }
        const CFeatureLayoutEntry e = ReadStoredLayoutRecord(bytes, layout.oldFormat);
        if (e.TypeId() >= kDataTypeCount) return Fail(error, At(i) + "its type id is unknown");
        if (e.elementSize != GetFeatureDataElementSize(e.TypeId()))
            return Fail(error, At(i) + "its element size does not fit its type");
        // Overwritten on each pass, so after the loop it holds the end of the last entry, not the
        // largest end.
        lastEnd = UINT64(e.offset) + e.ByteSize();
        if (lastEnd > kMaxFeatureDataSize) return Fail(error, At(i) + "its value reaches past 65535 bytes");
        layout.records.push_back(e);
    }
    // The last entry's end becomes the size of the whole package, so no earlier value may reach
    // past it. Entries ending at 4, 12 and 8 fail, because 12 lies beyond 8.
    for (size_t i = 0; i < layout.records.size(); ++i)
        if (UINT64(layout.records[i].offset) + layout.records[i].ByteSize() > lastEnd)
            return Fail(error, At(i) + "its value reaches past the end of the last entry");
    layout.valueSize = static_cast<DWORD>(lastEnd);
    *out = std::move(layout);
    return true;
}

} // namespace Zqpf
