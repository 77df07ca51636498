#pragma once
// A spooled job: what the application's printer DC records in place of rendering, when its
// document is spooled as a metafile and rendered later by the despooler (despool_command.h), as
// the system's metafile spooling keeps a document: its start (the name, the output file and the
// DC's DEVMODE), then in their order the pages with what they show and the escapes sent on the
// DC after the document started, which the spooler's renderer is given after its own StartDoc.
//
// The bytes of the spool file (little-endian): the signature "PLVSPOOL", a uint32 version (1),
// then records of a uint32 kind, a uint32 size and that many bytes:
//   1 document: uint32 name units, the name (UTF-16), uint32 output units, the output file
//     (UTF-16), the DEVMODE's bytes (dmSize + dmDriverExtra) to the record's end;
//   2 page start (no data);
//   3 escape: int32 escape, int32 output size, the input's bytes to the record's end;
//   4 page end: uint32 kind (0 metafile, 1 picture file), the page's file to the record's end
//     (none for a page of nothing).
// One document record comes first. The reader is bounded: a spool file larger than it takes, a
// record that runs past the file, a document record whose texts or DEVMODE do not fit it, a
// second document record or none are refused with the reason.
//
// CSpoolingCore is the print core of the application's DCs on that road: each DC's driver side
// is enabled as the print road does (print_core.h), so that the DC's escapes are answered by its
// renderer as ever, but the document steps do not reach the renderer: StartDoc writes the
// document record into the DC's spooler job (its printer handle), each escape after it is
// written as well before the renderer answers it, StartPage and EndPage write the page's records
// (the page's file as RecordPage gave it), and EndDoc ends nothing of the renderer's.

#include "host/print_core.h"

#include "platform/types.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plvhost {

// The largest spool file the despooler reads.
inline constexpr size_t kLargestSpooledJob = 512u << 20;

struct CSpooledStep
{
    enum class EKind
    {
        StartPage,
        Escape,
        EndPage,
    };
    EKind kind = EKind::StartPage;
    INT32 escape = 0;
    INT32 outputSize = 0;
    DWORD pageKind = 0; // 0 metafile, 1 picture file
    std::vector<BYTE> data;
};

struct CSpooledDocument
{
    std::u16string name;
    std::u16string output;
    std::vector<BYTE> devmode;
    std::vector<CSpooledStep> steps;
};

// Reads a spool file; false with the reason in *error.
bool ParseSpooledJob(const std::vector<BYTE>& bytes, CSpooledDocument* document, std::string* error);

class CSpoolingCore : public CPrintCore
{
public:
    bool CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi) override;
    bool ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi) override;
    bool StartDoc(HDC dc, const CPlvDocument& document) override;
    bool StartPage(HDC dc) override;
    bool EndPage(HDC dc) override;
    bool EndDoc(HDC dc, bool abort) override;
    int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) override;
    void DeleteDc(HDC dc) override;

    // What the open page of `dc` shows: the bytes of its metafile (picture false) or of its
    // picture file. A page given nothing shows nothing.
    void RecordPage(HDC dc, const std::vector<BYTE>& file, bool picture);

private:
    struct CSpooling
    {
        std::vector<BYTE> devmode;
        bool started = false;
        std::vector<BYTE> page;
        DWORD pageKind = 0;
    };
    bool Write(HDC dc, DWORD kind, const std::vector<BYTE>& data);

    std::mutex m_spoolLock;
    std::map<HDC, CSpooling> m_spooling;
};

} // namespace plvhost
