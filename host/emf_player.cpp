/*
 * Checks that a byte span is a whole enhanced metafile and sums it up. WalkEmf first tests the
 * fixed header fields, then steps from record to record by their stated sizes until the end
 * record, and last compares what it counted with what the header claims. A failed test leaves
 * through Fail, which stores the reason and returns false.
 */
#include "host/emf_player.h"

namespace plvhost {

namespace {

constexpr DWORD kEmrHeader = 1;
constexpr DWORD kEmrEof = 14;
constexpr DWORD kEmfSignature = 0x464D4520; // " EMF"
constexpr size_t kHeaderSize = 88;

// Puts the value together byte by byte, so neither the alignment of the data nor the byte order of
// the machine matters. It checks no bounds: the caller must know that four bytes follow `at`.
DWORD U32(std::span<const BYTE> b, size_t at)
{
    return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) | (static_cast<DWORD>(b[at + 2]) << 16) |
           (static_cast<DWORD>(b[at + 3]) << 24);
}

bool Fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

} // namespace

bool WalkEmf(std::span<const BYTE> bytes, CEmfSummary* summary, std::string* error)
{
    CEmfSummary s;
    if (bytes.size() < kHeaderSize) return Fail(error, "it is too short for a metafile header");
    if (U32(bytes, 0) != kEmrHeader) return Fail(error, "it does not begin with a metafile header");
    const DWORD headerSize = U32(bytes, 4);
    if (headerSize < kHeaderSize || headerSize % 4 != 0 || headerSize > bytes.size())
        return Fail(error, "its header has a bad size");
    if (U32(bytes, 40) != kEmfSignature) return Fail(error, "its header lacks the metafile signature");
    const DWORD fileBytes = U32(bytes, 48);
    const DWORD recordCount = U32(bytes, 52);
    if (fileBytes != bytes.size()) return Fail(error, "its header gives a size other than the file's");
    // The corners are signed, and are widened before the subtraction: from -2147483648 to
    // 2147483647 is 4294967295, which 32 signed bits cannot hold.
    const LONGLONG frameLeft = static_cast<INT32>(U32(bytes, 24)), frameTop = static_cast<INT32>(U32(bytes, 28));
    const LONGLONG frameRight = static_cast<INT32>(U32(bytes, 32)), frameBottom = static_cast<INT32>(U32(bytes, 36));
    s.frameWidth = frameRight - frameLeft;
    s.frameHeight = frameBottom - frameTop;
    size_t at = 0;
    bool ended = false;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return Fail(error, "a record is cut at byte " + std::to_string(at));
        const DWORD type = U32(bytes, at);
        const DWORD size = U32(bytes, at + 4);
        // The size is compared with the bytes left, not added to `at` first, so a huge size cannot
        // wrap around.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - at)
            return Fail(error, "the record at byte " + std::to_string(at) + " has a bad size");
        if (at > 0 && type == kEmrHeader) return Fail(error, "a second header at byte " + std::to_string(at));
        ++s.records;
        if (type == kEmrEof) {
            ended = true;
            at += size;
            break;
        }
        if (at > 0) ++s.drawingRecords;
        at += size;
    }
    if (!ended) return Fail(error, "it has no end record");
    if (at != bytes.size()) return Fail(error, "bytes follow its end record");
    if (recordCount != s.records) return Fail(error, "its header gives a record count other than the file's");
    // Written only on success; a refused file leaves the caller's summary untouched.
    if (summary) *summary = s;
    return true;
}

} // namespace plvhost
