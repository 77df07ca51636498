#pragma once
// The installed driver of a printer as the spooler describes it, and the two questions about
// it that the framework asks all the time: the driver's name, and which of its dependent files
// has a given extension (the ".cfg" configuration file, the description files).
//
// Nothing here throws; a driver that cannot be read shows as no buffer or an empty text.

#include "platform/spooler.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

// Owner of the buffer that GetPrinterDriverW filled for one printer and one information level
// (null when none). The record's strings point into the buffer, so they live as long as the
// object. CDriverInfo1 and CDriverInfo3 give the buffer typed for their level; the base is
// used as it is where only the bytes matter. Not copyable; one thread at a time.
class CDriverInfo
{
public:
    CDriverInfo() = default;
    CDriverInfo(const CDriverInfo&) = delete;
    CDriverInfo& operator=(const CDriverInfo&) = delete;
    // Frees the buffer.
    virtual ~CDriverInfo();

    // Fetches the driver information of the printer at `level` for the default environment
    // (meant to be called once per object). The buffer is dropped first; when the spooler
    // reports a size of 0 nothing more happens; otherwise a buffer of that size is allocated
    // and filled, and when that fetch fails the object holds no buffer. The caller tests
    // GetBuffer (or the typed accessor) afterwards. The handle is borrowed for the call only.
    void Load(HANDLE printer, DWORD level);

    // The filled buffer, or null. Owned by this object.
    BYTE* GetBuffer() const { return m_buffer.get(); }
    // The level of the held buffer; 0 without one.
    DWORD GetLevel() const { return m_buffer ? m_level : 0; }

private:
    std::unique_ptr<BYTE[]> m_buffer;
    DWORD m_level = 0;
};

// Level 1: the driver's name.
class CDriverInfo1 : public CDriverInfo
{
public:
    // The buffer as DRIVER_INFO_1W; null without a buffer or when it was loaded at another
    // level (so that a record of one level is never read as another).
    virtual DRIVER_INFO_1W* GetInfo() const;
};

// Level 3: the driver's files, among them the NUL-separated dependent-files list.
class CDriverInfo3 : public CDriverInfo
{
public:
    // The buffer as DRIVER_INFO_3W; null without a buffer or when it was loaded at another
    // level.
    virtual DRIVER_INFO_3W* GetInfo() const;
};

// The name of the printer's driver (pName at level 1); empty when it cannot be had.
std::u16string GetDriverName(HANDLE printer);

// The first entry of the driver's dependent-files list (level 3) whose extension matches
// `extension` (with its dot, e.g. u".cfg") as HasFileExtension decides, as the spooler lists it
// (a full path); empty when the driver cannot be read, has no list or no entry matches.
std::u16string GetDependentFileByExt(HANDLE printer, std::u16string_view extension);
// Every entry of that list with the extension, in the driver's order; empty as above.
std::vector<std::u16string> GetDependentFilesByExt(HANDLE printer, std::u16string_view extension);

// True when `fileName` ends in `extension` (given with its dot): the part of the name from its
// last '.' equals the extension, the ASCII letters A-Z compared without regard to case (no
// other character is folded). False when the name holds no '.'. So "model.DXDB" has ".dxdb",
// while "model.dxd" and "archive.dxdb.bak" have not.
bool HasFileExtension(std::u16string_view fileName, std::u16string_view extension);

// Walks a NUL-separated list ended by an empty entry (the form of pDependentFiles), calling
// `visit` with each entry in order until it answers true. A null list visits nothing.
template <typename Visit> void ForEachMultiSzEntry(const WCHAR* list, Visit&& visit)
{
    if (!list) return;
    for (const WCHAR* p = list; *p;) {
        const std::u16string_view entry(p);
        if (visit(entry)) return;
        p += entry.size() + 1;
    }
}

} // namespace Zqpf
