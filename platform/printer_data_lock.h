#pragma once
// The machine-wide lock of one printer's data.
//
// The spooler orders single reads and writes of the printer's data, but a caller that reads
// values, changes some and writes them back (a settings package, the account values, the
// user's own DEVMODE) needs that whole sequence alone: two processes doing it at once would
// each write back what they had read, and the later write would undo the earlier one. Such
// callers hold this lock around the sequence.
//
// The lock belongs to the printer, not to the handle: every handle of one printer, in this
// process or in another one on the same machine root, takes the same lock, whatever its
// rights; the locks of two printers never meet. A thread holds it: the holding thread may take
// it again (each take is released once), other threads of the process and other processes
// wait until it is free. Waiting has no time limit, so a holder must not wait for anything
// that waits for the lock. A process that ends, however it ends, releases what it held: the
// lock is an advisory lock on a file under the machine root ("<root>/locks/printer-data/",
// one file per printer, named by the printer's registry key), which the system drops with the
// process's last descriptor of it.

#include "platform/errors.h"
#include "platform/types.h"

#include <memory>

class CPlvPrinterDataLock
{
public:
    // Takes the lock of the printer of `printer` (a printer handle of OpenPrinterW, any rights),
    // waiting while another thread or process holds it. IsHeld tells whether it was taken;
    // when it was not, Error says why: ERROR_INVALID_HANDLE for a handle that is not a printer
    // handle, or the error of making or locking the lock file.
    explicit CPlvPrinterDataLock(HANDLE printer);
    // Releases the lock when it was taken.
    ~CPlvPrinterDataLock();
    CPlvPrinterDataLock(const CPlvPrinterDataLock&) = delete;
    CPlvPrinterDataLock& operator=(const CPlvPrinterDataLock&) = delete;

    bool IsHeld() const { return m_lock != nullptr; }
    DWORD Error() const { return m_error; }

    // The lock shared by this process's holders of one printer; opaque outside platform/.
    struct CShared;

private:
    std::shared_ptr<CShared> m_lock;
    DWORD m_error = ERROR_SUCCESS;
};
