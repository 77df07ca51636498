#pragma once
// The outside status library "plvstat.dll", which tells the printer's state as a status record
// (monitor/status/status_record.h). It lies beside the monitor's program and is loaded from there
// by its full path, never from the search path. Without it (or its GetStatus) the monitor just
// gets no state from it.

#include "monitor/status/status_record.h"

#include "platform/types.h"

#include <array>
#include <string>

class CStatusLibrary
{
public:
    static constexpr char16_t kFileName[] = u"plvstat.dll";
    // GetStatus(address, record): the printer's IPv4 address in network order and the record of
    // 132 bytes; 0 when it filled the record.
    using PFN_GETSTATUS = int (*)(DWORD address, BYTE* record);

    CStatusLibrary() = default;
    ~CStatusLibrary();
    CStatusLibrary(const CStatusLibrary&) = delete;
    CStatusLibrary& operator=(const CStatusLibrary&) = delete;

    // Loads the library of that full path (freeing one loaded before); true when its GetStatus is
    // there. A missing file or entry point leaves the library not loaded.
    bool Load(const std::u16string& path);
    // The library beside the running program.
    bool LoadBesideProgram();
    bool IsLoaded() const { return m_getStatus != nullptr; }

    // Asks the library; 0 with the record filled, another value (the library's, or -1 when it is
    // not loaded) when not. The record is cleared before the call.
    int GetStatus(DWORD address, std::array<BYTE, Stm::kStatusRecordBytes>& record) const;

private:
    HMODULE m_module = nullptr;
    PFN_GETSTATUS m_getStatus = nullptr;
};
