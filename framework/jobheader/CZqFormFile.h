#pragma once
// CZqFormFile: a saved print file of a form, read for the job that registers the form on the
// printer.
//
// The page data of the form lies between the file's own language line and its closing
// universal exit language:
//   - the language line is the first line that begins with "@PL>" (kind 1) or with
//     "@PJL ENTER LANGUAGE=" (kind 2); the lines before it are skipped. Lines end at LF (a CR
//     before it stays part of the line) and hold at most 2048 bytes, or 2048 and a CR;
//   - the closing universal exit language is the last ESC "%-12345X" within the last 2048
//     bytes of the file, after which only non-zero bytes may follow. When a line
//     "@PJL COMMENT ZQJOBINFO END" follows it, the file carries its own job trailer (kind 3)
//     and the body runs to the end of the file.
//
// The file is outside input: it is read whole, with a bound, when it is opened. Only a regular
// file of at most kMaxFormFileSize bytes (what the device's form store takes) is taken; the scan
// (ScanFormData, a pure function over the bytes) never reads outside them.

#include "framework/foundation/CZqFile.h"

#include "platform/types.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace Zqpf {

// The largest form file the device's form store takes.
inline constexpr size_t kMaxFormFileSize = 16u << 20;
// The longest line the scan reads, without its LF (a CR may follow it).
inline constexpr size_t kMaxFormLine = 2048;
// How far from the end of the file the closing universal exit language may stand.
inline constexpr size_t kFormTrailerWindow = 2048;

// What the scan found.
struct CFormScan
{
    int kind = 0;         // 1 "@PL>", 2 "@PJL ENTER LANGUAGE=", 3 the file's own job trailer
    size_t bodyStart = 0; // just after the language line
    size_t bodyEnd = 0;   // the ESC of the closing universal exit language
    size_t fileSize = 0;
    // The bytes the job carries: to the end of the file for kind 3, else to bodyEnd.
    size_t BodyLength() const { return (kind == 3 ? fileSize : bodyEnd) - bodyStart; }
};

// Why a scan found no form.
enum class EFormScanFailure
{
    None,
    NoLanguageLine,  // no line before the end of the file is a language line
    LineTooLong,     // a line before the language line is longer than kMaxFormLine
    NoClosingExit,   // no closing universal exit language in the last kFormTrailerWindow bytes
    ZeroAfterExit,   // a zero byte after the closing universal exit language
    ExitBeforeBody,  // the closing universal exit language stands before the language line ends
};

// Scans the bytes of a form file. False, `scan` unchanged, for a file without a language line,
// with a line longer than kMaxFormLine, without a closing universal exit language within its
// last kFormTrailerWindow bytes, with a zero byte after it, or whose closing universal exit
// language stands before the end of the language line; `failure` (when given) then says which.
bool ScanFormData(std::span<const BYTE> bytes, CFormScan& scan, EFormScanFailure* failure = nullptr);

class CZqFormFile : public CZqFile
{
public:
    CZqFormFile() = default;
    using CZqFile::Open;

    // Why Open refused the file.
    enum class EFailure
    {
        None,
        CannotOpen, // missing, or no regular file (a folder or device never opens)
        CannotRead,
        TooLarge, // more than kMaxFormFileSize bytes
    };

    // Remembers the path and the expected extension (".prn", say; may be empty), opens the file
    // for reading (whatever `mode` asks: a form file is only read) and reads it whole. False,
    // holding no file and no bytes, when it cannot be opened or read or is larger than
    // kMaxFormFileSize; GetFailure tells which.
    virtual bool Open(LPCWSTR path, int mode, LPCWSTR extension);
    EFailure GetFailure() const { return m_failure; }

    // ScanFormData over the bytes read; false also when nothing was read.
    bool Scan();
    // Why the last Scan found no form (None after a scan that found one).
    EFormScanFailure GetScanFailure() const { return m_scanFailure; }
    const CFormScan& GetScan() const { return m_scan; }
    // The bytes read at Open.
    std::span<const BYTE> GetData() const { return m_data; }

    // The path after its last backslash, without the expected extension when the name ends in
    // it and the extension is 4 characters long.
    std::u16string GetDocumentName() const;

    const std::u16string& GetPath() const { return m_path; }

private:
    std::u16string m_path;
    std::u16string m_extension;
    std::vector<BYTE> m_data;
    bool m_read = false;
    EFailure m_failure = EFailure::None;
    CFormScan m_scan;
    EFormScanFailure m_scanFailure = EFormScanFailure::None;
};

} // namespace Zqpf
