#pragma once
// A lock shared by every process of the machine (the current machine root, PLV_ROOT).
//
// The system serialises some of its own work across processes: the spooler installs one printer
// driver at a time, for instance. The platform layer plays those services inside each process
// that calls them, so it takes a machine-wide lock of the same name around such work. The lock is
// an advisory lock on the file "<root>/locks/<name>.lock"; it is released when the object ends
// or its process dies, so a crashed holder never blocks the machine.
//
// Threads exclude each other too (each object opens the file anew). The lock is not re-entrant:
// a thread that already holds a name must not take it again. A child made by fork() must not
// release its parent's lock object (it shares the parent's lock).

#include "platform/types.h"

#include <string>
#include <string_view>

class CPlvMachineLock
{
public:
    // Waits until the lock `name` (letters, digits, '-' and '_') is held. When the lock file
    // cannot be made, nothing is held and Error() says why.
    explicit CPlvMachineLock(std::string_view name);
    ~CPlvMachineLock();
    CPlvMachineLock(const CPlvMachineLock&) = delete;
    CPlvMachineLock& operator=(const CPlvMachineLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // ERROR_SUCCESS while held; else the Win32 error of the failed step.
    DWORD Error() const { return m_error; }

    // The host path of the lock file of `name` under the current machine root.
    static std::string FilePath(std::string_view name);

private:
    int m_fd = -1;
    DWORD m_error = 0;
};
