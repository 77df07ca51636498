/*
 * Checks byte blocks against the bytes that are there before it hands out sizes, chunks or
 * sections, and builds settings blocks in the layout it reads. Reads go through a CByteReader,
 * whose failure state is tested after a group of reads and before their values are used.
 * ReadSettingsBlock takes the header first, then walks the sections and their values, and assigns
 * the caller's vector on success alone. CSettingsBlockWriter expects Header first, then
 * SectionHead with the values of that section, and Finish last, because Finish patches the section
 * count and the total into the header.
 */
#include "ddmif/access/access_blocks.h"

#include "ddmif/access/DdmAccessHandle.h"
#include "ddmif/plvddm.h"

#include "platform/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace plvddm {

CBlockShape NDevShape(DWORD driverVersion)
{
    return driverVersion == 0 ? CBlockShape{12, 16} : CBlockShape{20, 24};
}

CBlockShape InfoShape(DWORD driverVersion)
{
    return driverVersion == 0 ? CBlockShape{8, 12} : CBlockShape{16, 20};
}

bool BlockDataSize(std::span<const BYTE> block, CBlockShape shape, DWORD* dataSize)
{
    CByteReader r(block);
    const UINT64 size = r.U32At(shape.sizeField);
    // With the shape {12, 16} and a stored size of 4, a block of 20 bytes passes and one of 19
    // does not. The output is left as it was on failure.
    if (r.Failed() || !r.Fits(shape.dataOffset, size)) return false;
    *dataSize = static_cast<DWORD>(size);
    return true;
}

bool ChunkCount(DWORD total, DWORD* chunks)
{
    // Rounds up in 64 bits, since adding 767 to a total near the top of a DWORD would wrap to a
    // small count. 768 gives 1 chunk, 769 gives 2, and 0 gives none.
    const UINT64 n = (UINT64(total) + kChunkSize - 1) / kChunkSize;
    if (n > kMaxChunks) return false;
    *chunks = static_cast<DWORD>(n);
    return true;
}

bool JoinChunks(DWORD total, const std::vector<std::vector<BYTE>>& chunks, std::vector<BYTE>* block)
{
    DWORD count = 0;
    if (!ChunkCount(total, &count) || chunks.size() != count) return false;
    std::vector<BYTE> whole;
    whole.reserve(total);
    for (DWORD i = 0; i < count; ++i) {
        // A total of 1000 asks for 768 and then 232 bytes; an exact multiple such as 1536 asks for
        // a full last chunk. With a count of 0 the loop does not run, so count - 1 cannot wrap.
        const DWORD expected = i + 1 < count ? kChunkSize : total - kChunkSize * (count - 1);
        if (chunks[i].size() != expected) return false;
        whole.insert(whole.end(), chunks[i].begin(), chunks[i].end());
    }
    *block = std::move(whole);
    return true;
}

bool FaxAddressesFit(std::span<const BYTE> tail, DWORD headerSize, DWORD recordSize, DWORD count)
{
    // Both factors are 32 bits wide, so the product and the header size together still fit in 64
    // bits.
    const UINT64 need = UINT64(headerSize) + UINT64(recordSize) * count;
    return need <= tail.size();
}

std::u16string PrinterIdDigits(std::span<const BYTE> prnId)
{
    if (prnId.size() != 16) return {};
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string digits;
    for (BYTE b : prnId) {
        // The high half of the byte goes first, so 0x3F becomes "3F".
        digits.push_back(kDigits[b >> 4]);
        digits.push_back(kDigits[b & 15]);
    }
    return digits;
}

bool IsBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

// --- the settings block ------------------------------------------------------------------------

namespace {

bool KnownKind(WORD kind)
{
    // Kind 6 is not in the list, so a section that carries it gets kDdmOtherBlock.
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 7 ||
           kind == kSectionNqd || kind == kSectionSp;
}

bool NameSuits(WORD kind, std::span<const BYTE> name)
{
    switch (kind) {
    case 1:
    case kSectionNqd:
    case kSectionSp:
        return name.empty();
    case 5:
        // The name is a binary record number here, so its bytes may be zero and the NUL rule below
        // does not apply.
        return name.size() == 2;
    default:
        // A name with its NUL, and no NUL before it.
        return !name.empty() && name.back() == 0 &&
               std::find(name.begin(), name.end(), BYTE(0)) == name.end() - 1;
    }
}

} // namespace

INT32 ReadSettingsBlock(std::span<const BYTE> block, std::string_view driverName, DWORD driverSignature,
                        std::vector<CBlockSection>* sections)
{
    CByteReader r(block);
    const WORD headerSize = r.U16At(0);
    const std::span<const BYTE> name = r.BytesAt(2, kSettingsDriverNameSize);
    const DWORD signature = r.U32At(264);
    const WORD sectionCount = r.U16At(272);
    const DWORD totalSize = r.U32At(276);
    // One test covers the five header reads above; a block too short for any of them ends here,
    // before the values are compared.
    if (r.Failed()) return kDdmFailed;
    const auto nul = std::find(name.begin(), name.end(), BYTE(0));
    const std::string_view blockDriver(reinterpret_cast<const char*>(name.data()),
                                       size_t(nul - name.begin()));
    // A name field without a NUL in its 262 bytes is refused even if its characters match.
    if (headerSize != kSettingsHeaderSize || nul == name.end() || blockDriver != driverName ||
        signature != driverSignature)
        return kDdmOtherBlock;
    if (totalSize < kSettingsHeaderSize) return kDdmOtherBlock;
    if (totalSize > block.size()) return kDdmFailed;
    // The reader is confined to the announced total, so bytes that follow it in the caller's
    // buffer cannot be taken for sections.
    CByteReader body(block.first(totalSize));
    body.Seek(kSettingsHeaderSize);
    std::vector<CBlockSection> read;
    for (WORD s = 0; s < sectionCount; ++s) {
        CBlockSection section;
        section.kind = body.ReadU16();
        const WORD valueCount = body.ReadU16();
        const WORD nameSize = body.ReadU16();
        // The name, like the bytes of a value below, is a view and not a copy: the caller's block
        // must outlive the sections.
        section.name = body.ReadBytes(nameSize);
        if (body.Failed()) return kDdmFailed;
        if (!KnownKind(section.kind) || !NameSuits(section.kind, section.name)) return kDdmOtherBlock;
        const bool isBlock = section.kind == kSectionNqd || section.kind == kSectionSp;
        if (isBlock && valueCount != 0) return kDdmOtherBlock;
        // Each value takes at least its head: a count beyond what is left is a short block.
        if (UINT64(valueCount) * kSettingsValueHeadSize > body.Remaining()) return kDdmFailed;
        // The two block kinds announce a count of 0 and still carry exactly one value.
        const DWORD values = isBlock ? 1 : valueCount;
        for (DWORD v = 0; v < values; ++v) {
            CBlockValue value;
            value.id = body.ReadU16();
            (void)body.ReadU16();
            // The two bytes skipped between the id and the flags are written as zero by
            // CSettingsBlockWriter::Value.
            value.flags = body.ReadU32();
            const DWORD size = body.ReadU32();
            value.bytes = body.ReadBytes(size);
            if (body.Failed()) return kDdmFailed;
            if (isBlock && (value.id != 0 || value.flags != 0)) return kDdmOtherBlock;
            if (!isBlock && (value.flags & ~(kDdmValueString | kDdmValueLogFont)) != 0) return kDdmOtherBlock;
            if (!isBlock && (value.flags & (kDdmValueString | kDdmValueLogFont)) == 0 && size != 4)
                return kDdmOtherBlock;
            section.values.push_back(value);
        }
        read.push_back(std::move(section));
    }
    *sections = std::move(read);
    return kDdmOk;
}

void CSettingsBlockWriter::Put(const void* bytes, size_t n)
{
    if (m_buffer && !m_overflow) {
        // Compares without a sum that could wrap. With a capacity of 300 and 280 bytes used, a
        // piece of 24 overflows because 280 is above 276.
        if (n > m_capacity || m_size > m_capacity - n) {
            m_overflow = true;
        } else {
            std::memcpy(m_buffer + m_size, bytes, n);
        }
    }
    // The size grows even when nothing is copied, so Size() still tells the room needed after an
    // overflow. The overflow flag stays set, so a later, smaller piece is not copied behind a gap.
    m_size += n;
}

void CSettingsBlockWriter::Header(std::string_view driverName, DWORD driverSignature)
{
    BYTE header[kSettingsHeaderSize] = {};
    const WORD headerSize = kSettingsHeaderSize;
    std::memcpy(header, &headerSize, 2);
    // At most 261 characters are copied, and the zero fill supplies the NUL that the reader
    // demands.
    std::memcpy(header + 2, driverName.data(), std::min(driverName.size(), kSettingsDriverNameSize - 1));
    std::memcpy(header + 264, &driverSignature, 4);
    const DWORD version = kDdmInterfaceVersion;
    std::memcpy(header + 268, &version, 4);
    Put(header, sizeof(header));
}

void CSettingsBlockWriter::SectionHead(WORD kind, WORD valueCount, std::span<const BYTE> name)
{
    // The length of the name is stored in 16 bits, so a caller must keep it below 65536.
    const WORD head[3] = {kind, valueCount, static_cast<WORD>(name.size())};
    Put(head, sizeof(head));
    if (!name.empty()) Put(name.data(), name.size());
    ++m_sections;
}

void CSettingsBlockWriter::Value(WORD id, DWORD flags, std::span<const BYTE> bytes)
{
    BYTE head[kSettingsValueHeadSize] = {};
    const DWORD size = static_cast<DWORD>(bytes.size());
    std::memcpy(head, &id, 2);
    std::memcpy(head + 4, &flags, 4);
    std::memcpy(head + 8, &size, 4);
    Put(head, sizeof(head));
    if (!bytes.empty()) Put(bytes.data(), bytes.size());
}

bool CSettingsBlockWriter::Finish()
{
    if (!m_buffer) return true;
    // On failure the total in the header is still 0, which ReadSettingsBlock refuses as smaller
    // than a header.
    if (m_overflow || m_size > m_capacity || m_size > 0xFFFFFFFFu) return false;
    const DWORD total = static_cast<DWORD>(m_size);
    std::memcpy(m_buffer + 272, &m_sections, 2);
    std::memcpy(m_buffer + 276, &total, 4);
    return true;
}

} // namespace plvddm
