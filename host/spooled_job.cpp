/*
 * Turns the steps of a printed document into length-prefixed records in a printer job, and parses
 * such bytes back into a document with its steps in order. CSpoolingCore keeps a state for each DC
 * in m_spooling, guarded by m_spoolLock. CreateDc and ResetDc store the DEVMODE there, StartDoc
 * writes it out and turns on the recording of escapes, and RecordPage leaves a page's file for
 * EndPage to write. The lock is released before a record goes to the printer. ParseSpooledJob uses
 * none of this state and compares each stored length with the bytes that remain before reading by
 * it.
 */
#include "host/spooled_job.h"

#include "platform/devmode.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"

#include <cstring>

namespace plvhost {

namespace {

// Eight characters without a closing zero, so sizeof gives 8; the version follows at offset 8 and
// the first record at offset 12.
constexpr char kSignature[8] = {'P', 'L', 'V', 'S', 'P', 'O', 'O', 'L'};
constexpr DWORD kVersion = 1;
// These numbers are stored in the spool file, so changing one breaks the reading of jobs already
// written.
constexpr DWORD kDocumentRecord = 1;
constexpr DWORD kPageStartRecord = 2;
constexpr DWORD kEscapeRecord = 3;
constexpr DWORD kPageEndRecord = 4;

void Append32(std::vector<BYTE>& bytes, DWORD value)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// The caller must have checked that four bytes are there. The copy allows any alignment, and takes
// the bytes in the machine's own order, which matches Append32 on a little-endian machine.
DWORD Load32(const std::vector<BYTE>& bytes, size_t at)
{
    DWORD value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void AppendText(std::vector<BYTE>& bytes, const std::u16string& text)
{
    // The length counts UTF-16 units, not bytes: "ab" is stored as 2 and then four bytes, with no
    // terminator.
    Append32(bytes, static_cast<DWORD>(text.size()));
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
}

// The text at `at` of a record ending at `end`; false when it does not fit.
bool ReadText(const std::vector<BYTE>& bytes, size_t& at, size_t end, std::u16string* text)
{
    if (end - at < 4) return false;
    const DWORD units = Load32(bytes, at);
    at += 4;
    // Dividing the space left avoids doubling a length that could overflow. A text claiming 9
    // units with 2 bytes left is refused, as 9 > 1, before the resize can ask for memory.
    if (units > (end - at) / 2) return false;
    text->resize(units);
    for (DWORD i = 0; i < units; ++i)
        (*text)[i] = static_cast<char16_t>(bytes[at + 2 * i] | (bytes[at + 2 * i + 1] << 8));
    // Moves past the text, so that the next call starts at the next field.
    at += 2 * size_t(units);
    return true;
}

std::vector<BYTE> DevmodeBytes(const DEVMODEW* devmode)
{
    // No DEVMODE gives no bytes, which the reader accepts as a document without one.
    if (!devmode) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    // The driver's private data follow the public part directly, so both are copied in one run,
    // with the length taken from the structure's own fields.
    return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

} // namespace

bool ParseSpooledJob(const std::vector<BYTE>& bytes, CSpooledDocument* document, std::string* error)
{
    *document = CSpooledDocument{};
    if (bytes.size() > kLargestSpooledJob) {
        *error = "the spooled job is larger than the despooler reads";
        return false;
    }
    // The length test comes first and stops the signature and version from being read out of a
    // shorter buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0 ||
        Load32(bytes, 8) != kVersion) {
        *error = "the spooled job is no document this host spooled";
        return false;
    }
    bool haveDocument = false;
    size_t at = 12;
    while (at < bytes.size()) {
        // `at` never passes the end of the bytes, so this subtraction cannot wrap.
        if (bytes.size() - at < 8) {
            *error = "the spooled job ends inside a record's head";
            return false;
        }
        const DWORD kind = Load32(bytes, at), size = Load32(bytes, at + 4);
        at += 8;
        // Compared with what is left rather than by adding to `at`, so that a huge size cannot
        // overflow the sum.
        if (size > bytes.size() - at) {
            *error = "a record of the spooled job runs past its end";
            return false;
        }
        const size_t end = at + size;
        // True in two cases: a document record when one has been read, or another record when none
        // has. The first record must therefore be the document, and the later ones must not be.
        if ((kind == kDocumentRecord) == haveDocument) {
            *error = haveDocument ? "the spooled job has a second document"
                                  : "the spooled job does not start with its document";
            return false;
        }
        CSpooledStep step;
        switch (kind) {
        case kDocumentRecord: {
            size_t in = at;
            if (!ReadText(bytes, in, end, &document->name) || !ReadText(bytes, in, end, &document->output)) {
                *error = "the document of the spooled job does not hold its names";
                return false;
            }
            // The DEVMODE has no length of its own: it is whatever the two names leave of the
            // record, possibly nothing.
            document->devmode.assign(bytes.begin() + in, bytes.begin() + end);
            if (!document->devmode.empty()) {
                DEVMODEW head{};
                const bool whole = document->devmode.size() >= sizeof(DEVMODEW);
                // The fields are read from a copy, made only when the bytes cover a full
                // structure. The sizes it states must then add up to exactly the bytes present;
                // one byte more or less is refused.
                if (whole) std::memcpy(&head, document->devmode.data(), sizeof head);
                if (!whole || head.dmSize < sizeof(DEVMODEW) ||
                    size_t(head.dmSize) + head.dmDriverExtra != document->devmode.size()) {
                    *error = "the DEVMODE of the spooled job is not whole";
                    return false;
                }
            }
            haveDocument = true;
            break;
        }
        case kPageStartRecord:
            step.kind = CSpooledStep::EKind::StartPage;
            document->steps.push_back(std::move(step));
            break;
        case kEscapeRecord:
            if (size < 8) {
                *error = "an escape of the spooled job is shorter than its head";
                return false;
            }
            step.kind = CSpooledStep::EKind::Escape;
            step.escape = static_cast<INT32>(Load32(bytes, at));
            step.outputSize = static_cast<INT32>(Load32(bytes, at + 4));
            // The size is stored unsigned and read back signed, so 0xFFFFFFFF arrives as -1 and is
            // refused. The upper limit is 16777216 bytes.
            if (step.outputSize < 0 || step.outputSize > (1 << 24)) {
                *error = "an escape of the spooled job asks for an output it cannot have";
                return false;
            }
            step.data.assign(bytes.begin() + at + 8, bytes.begin() + end);
            document->steps.push_back(std::move(step));
            break;
        case kPageEndRecord:
            // The size test comes first, so that the kind is not read from beyond the record.
            if (size < 4 || Load32(bytes, at) > 1) {
                *error = "a page of the spooled job is of no kind it knows";
                return false;
            }
            step.kind = CSpooledStep::EKind::EndPage;
            step.pageKind = Load32(bytes, at);
            step.data.assign(bytes.begin() + at + 4, bytes.begin() + end);
            document->steps.push_back(std::move(step));
            break;
        default:
            *error = "the spooled job holds a record of a kind it does not know";
            return false;
        }
        // Continues at the record's stated end, however much of it the case has read.
        at = end;
    }
    // Reached by a job of just the 12 header bytes, for which the loop never runs.
    if (!haveDocument) {
        *error = "the spooled job holds no document";
        return false;
    }
    return true;
}

bool CSpoolingCore::CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi)
{
    // The base class goes first, so a DC it fails to create gets no entry. The DEVMODE is copied,
    // and the caller's pointer is not needed afterwards.
    if (!CPrintCore::CreateDc(dc, info, gdi)) return false;
    std::lock_guard guard(m_spoolLock);
    m_spooling[dc].devmode = DevmodeBytes(info.devmode);
    return true;
}

bool CSpoolingCore::ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi)
{
    if (!CPrintCore::ResetDc(dc, devmode, gdi)) return false;
    std::lock_guard guard(m_spoolLock);
    // Replaces the stored DEVMODE; the next StartDoc writes this one.
    m_spooling[dc].devmode = DevmodeBytes(devmode);
    return true;
}

bool CSpoolingCore::Write(HDC dc, DWORD kind, const std::vector<BYTE>& data)
{
    std::vector<BYTE> record;
    record.reserve(8 + data.size());
    Append32(record, kind);
    Append32(record, static_cast<DWORD>(data.size()));
    record.insert(record.end(), data.begin(), data.end());
    DWORD written = 0;
    // Head and data go out in one call, and a short write counts as failure. Three bytes of data
    // make a record of 11.
    return WritePrinter(PlvPrinterDcHandle(dc), record.data(), static_cast<DWORD>(record.size()), &written) &&
           written == record.size();
}

bool CSpoolingCore::StartDoc(HDC dc, const CPlvDocument& document)
{
    std::vector<BYTE> devmode;
    {
        std::lock_guard guard(m_spoolLock);
        devmode = m_spooling[dc].devmode;
    }
    // Written directly, not through Write, since the signature and version stand before the
    // records and have no kind or size.
    std::vector<BYTE> head(kSignature, kSignature + sizeof kSignature);
    Append32(head, kVersion);
    DWORD written = 0;
    if (!WritePrinter(PlvPrinterDcHandle(dc), head.data(), static_cast<DWORD>(head.size()), &written) ||
        written != head.size())
        return false;
    std::vector<BYTE> record;
    AppendText(record, document.name);
    AppendText(record, document.output);
    record.insert(record.end(), devmode.begin(), devmode.end());
    if (!Write(dc, kDocumentRecord, record)) return false;
    std::lock_guard guard(m_spoolLock);
    // Set only once the document record is out, so that no escape can be recorded ahead of it.
    m_spooling[dc].started = true;
    return true;
}

bool CSpoolingCore::StartPage(HDC dc)
{
    {
        std::lock_guard guard(m_spoolLock);
        CSpooling& spooling = m_spooling[dc];
        // Drops what was recorded before this page, so a page given nothing does not repeat an
        // earlier one.
        spooling.page.clear();
        spooling.pageKind = 0;
    }
    return Write(dc, kPageStartRecord, {});
}

void CSpoolingCore::RecordPage(HDC dc, const std::vector<BYTE>& file, bool picture)
{
    std::lock_guard guard(m_spoolLock);
    CSpooling& spooling = m_spooling[dc];
    // Replaces any earlier file of the page, so the last call before EndPage counts. It has to
    // come after StartPage, which clears the page.
    spooling.page = file;
    spooling.pageKind = picture ? 1 : 0;
}

bool CSpoolingCore::EndPage(HDC dc)
{
    std::vector<BYTE> record;
    {
        std::lock_guard guard(m_spoolLock);
        CSpooling& spooling = m_spooling[dc];
        // The kind is written even for an empty page, whose record then holds just these four
        // bytes.
        Append32(record, spooling.pageKind);
        record.insert(record.end(), spooling.page.begin(), spooling.page.end());
        spooling.page.clear();
    }
    return Write(dc, kPageEndRecord, record);
}

bool CSpoolingCore::EndDoc(HDC dc, bool)
{
    // The renderer never started this document: there is nothing of it to end.
    std::lock_guard guard(m_spoolLock);
    // Escapes sent from here on are no longer recorded, until another StartDoc succeeds.
    m_spooling[dc].started = false;
    return true;
}

int CSpoolingCore::Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out)
{
    bool started = false;
    {
        std::lock_guard guard(m_spoolLock);
        // Looked up with find, because indexing would create an entry for a DC that has none.
        const auto it = m_spooling.find(dc);
        started = it != m_spooling.end() && it->second.started;
    }
    // The escapes of a started document are kept with its pages for the spooler's renderer.
    if (started) {
        std::vector<BYTE> record;
        Append32(record, static_cast<DWORD>(escape));
        Append32(record, static_cast<DWORD>(outSize));
        // An escape without input is recorded as its 8-byte head alone, which the reader accepts.
        if (in && inSize > 0)
            record.insert(record.end(), static_cast<const BYTE*>(in), static_cast<const BYTE*>(in) + inSize);
        (void)Write(dc, kEscapeRecord, record);
    }
    // The caller gets the base class's answer whether or not the escape was recorded.
    return CPrintCore::Escape(dc, escape, inSize, in, outSize, out);
}

void CSpoolingCore::DeleteDc(HDC dc)
{
    CPrintCore::DeleteDc(dc);
    std::lock_guard guard(m_spoolLock);
    m_spooling.erase(dc);
}

} // namespace plvhost
