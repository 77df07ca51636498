/*
 * Loads a saved print file into memory and finds where its page data begins and ends. Open reads
 * the bytes in chunks up to a size limit and closes the file again. Scan then runs ScanFormData
 * over that copy, forward for the language line and backward from the end for the closing exit
 * language. Open must come first, and it clears the bytes and scan result of the file before.
 */
#include "framework/jobheader/CZqFormFile.h"

#include <string_view>

namespace Zqpf {

namespace {

constexpr std::string_view kPclLanguageLine = "@PL>";
constexpr std::string_view kPjlLanguageLine = "@PJL ENTER LANGUAGE=";
constexpr std::string_view kOwnTrailer = "@PJL COMMENT ZQJOBINFO END";
constexpr std::string_view kExitLanguage = "%-12345X";
constexpr BYTE kEsc = 0x1B;

bool StartsWith(std::span<const BYTE> bytes, size_t at, std::string_view prefix)
{
    // The remaining size is taken only once `at` is known to lie within the bytes, so the
    // subtraction cannot wrap.
    if (at > bytes.size() || prefix.size() > bytes.size() - at) return false;
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + at), prefix.size()) == prefix;
}

} // namespace

bool ScanFormData(std::span<const BYTE> bytes, CFormScan& scan, EFormScanFailure* failure)
{
    const auto fail = [failure](EFormScanFailure why) {
        if (failure) *failure = why;
        return false;
    };
    if (failure) *failure = EFormScanFailure::None;
    const size_t size = bytes.size();
    size_t pos = 0;
    int kind = 0;
    while (kind == 0) {
        const size_t lineStart = pos;
        size_t length = 0;
        bool ended = false;
        while (pos < size) {
            const BYTE c = bytes[pos++];
            if (c == '\n') {
                ended = true;
                break;
            }
            // With 2048 bytes counted, only LF (taken above) or CR LF may follow. The limit holds
            // for the language line itself too.
            if (length == kMaxFormLine) {
                // A full line may only be followed by its line end.
                if (c == '\r' && pos < size && bytes[pos] == '\n') {
                    ++pos;
                    ended = true;
                    break;
                }
                return fail(EFormScanFailure::LineTooLong);
            }
            ++length;
        }
        // A last line without LF does not count, even when it begins like a language line. An
        // empty file also ends here.
        if (!ended) return fail(EFormScanFailure::NoLanguageLine);
        if (StartsWith(bytes, lineStart, kPclLanguageLine))
            kind = 1;
        else if (StartsWith(bytes, lineStart, kPjlLanguageLine))
            kind = 2;
    }
    const size_t bodyStart = pos;

    const size_t lowest = size > kFormTrailerWindow ? size - kFormTrailerWindow : 0;
    bool ownTrailer = false;
    bool found = false;
    size_t bodyEnd = 0;
    // `at` is compared before it is decremented, so index 0 is visited and a wrapped index is
    // never used. A 5000-byte file is searched from 4999 down to 2952.
    for (size_t at = size; at-- > lowest;) {
        const BYTE c = bytes[at];
        if (c == 0) return fail(EFormScanFailure::ZeroAfterExit);
        // Going backward, this sees only trailers behind the exit, because the loop stops at the
        // first exit it meets.
        if (c == '\n' && StartsWith(bytes, at + 1, kOwnTrailer)) ownTrailer = true;
        if (c == kEsc && StartsWith(bytes, at + 1, kExitLanguage)) {
            found = true;
            bodyEnd = at;
            break;
        }
    }
    // The closing exit language must close the body, not stand in front of it.
    if (!found) return fail(EFormScanFailure::NoClosingExit);
    if (bodyEnd < bodyStart) return fail(EFormScanFailure::ExitBeforeBody);
    scan.kind = ownTrailer ? 3 : kind;
    scan.bodyStart = bodyStart;
    scan.bodyEnd = bodyEnd;
    scan.fileSize = size;
    return true;
}

bool CZqFormFile::Open(LPCWSTR path, int, LPCWSTR extension)
{
    m_path = path ? path : u"";
    m_extension = extension ? extension : u"";
    m_data.clear();
    m_read = false;
    m_scan = CFormScan{};
    m_failure = EFailure::None;
    // The path is the user's: a link of another user is not followed.
    if (!path || !CZqFile::Open(path, kReadUserFile)) {
        m_failure = EFailure::CannotOpen;
        return false;
    }
    std::vector<BYTE> data;
    std::vector<BYTE> chunk(64 * 1024);
    for (;;) {
        const DWORD n = Read(chunk.data(), static_cast<DWORD>(chunk.size()));
        if (n == 0) break;
        // data.size() never passes the limit, so the difference cannot wrap; a file of exactly 16
        // MiB is still taken.
        if (n > kMaxFormFileSize - data.size()) {
            Close();
            m_failure = EFailure::TooLarge;
            return false;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    // A read of 0 bytes alone does not prove that the end was reached, so this is asked before
    // Close.
    const bool atEnd = IsEOF() == 1;
    Close();
    if (!atEnd) {
        m_failure = EFailure::CannotRead;
        return false;
    }
    m_data = std::move(data);
    m_read = true;
    return true;
}

bool CZqFormFile::Scan()
{
    m_scanFailure = EFormScanFailure::None;
    // An empty file counts as read and fails with NoLanguageLine; without a successful Open the
    // result is false and the failure stays None.
    return m_read && ScanFormData(m_data, m_scan, &m_scanFailure);
}

std::u16string CZqFormFile::GetDocumentName() const
{
    const size_t slash = m_path.rfind(u'\\');
    std::u16string name = slash == std::u16string::npos ? m_path : m_path.substr(slash + 1);
    // "C:\Forms\Letter.prn" with ".prn" gives "Letter". The match is case-sensitive, so
    // "Letter.PRN" keeps its ending.
    if (m_extension.size() == 4 && name.ends_with(m_extension)) name.resize(name.size() - m_extension.size());
    return name;
}

} // namespace Zqpf
