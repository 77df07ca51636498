#pragma once
// Kernel-style handles of the platform layer and CloseHandle.
//
// A HANDLE given out by a platform call points at an object derived from CPlvHandleObject. Its
// header carries a magic value and the handle kind, so that a call can check that it was given
// a live handle of the right kind before it touches the object: a stale, foreign or garbage
// value fails with ERROR_INVALID_HANDLE instead of being dereferenced. Every live handle is
// entered in one process-wide table; a handle is live from PlvRegisterHandle until it is
// released.
//
// To add a kind: add an enumerator below, derive the object from CPlvHandleObject, hand it out
// with PlvRegisterHandle and find it again with PlvLookupHandle. CloseHandle closes every kind
// except those that the system closes with a call of their own (find handles: FindClose).

#include "platform/types.h"

#include <memory>

enum class PlvHandleKind : DWORD
{
    File = 1,          // CreateFileW
    FindFile = 2,      // FindFirstFileW; closed by FindClose, not by CloseHandle
    Token = 3,         // OpenProcessToken, OpenThreadToken
    CryptProvider = 4, // CryptAcquireContextW; closed by CryptReleaseContext
    CryptHash = 5,     // CryptCreateHash; closed by CryptDestroyHash
    Thread = 6,        // CreateThread
    Mutex = 7,         // CreateMutexW, OpenMutexW
    FileMapping = 8,   // CreateFileMappingW
    Process = 9,       // CreateProcessW, OpenProcess
    Snapshot = 10,     // CreateToolhelp32Snapshot
    Service = 11,      // OpenSCManagerW, OpenServiceW; closed by CloseServiceHandle
    Semaphore = 12,    // CreateSemaphoreW
    DeviceInfoSet = 13, // SetupDiGetClassDevsW; closed by SetupDiDestroyDeviceInfoList
};

// The common header of every handle object. The destructor releases what the object holds
// (a file descriptor, ...); it runs when the handle is closed.
class CPlvHandleObject
{
public:
    explicit CPlvHandleObject(PlvHandleKind kind) : m_kind(kind) {}
    virtual ~CPlvHandleObject();
    CPlvHandleObject(const CPlvHandleObject&) = delete;
    CPlvHandleObject& operator=(const CPlvHandleObject&) = delete;

    PlvHandleKind Kind() const { return m_kind; }
    bool IsIntact() const { return m_magic == kMagic; }

private:
    static constexpr DWORD kMagic = 0x484C5650; // "PVLH"
    DWORD m_magic = kMagic;
    PlvHandleKind m_kind;
};

// Enters the object in the handle table and returns it as a HANDLE; the table owns it from then
// on. Never fails for a non-null object.
HANDLE PlvRegisterHandle(std::unique_ptr<CPlvHandleObject> object);

// The object behind a live handle of the given kind, borrowed (valid until the handle is
// closed). Null with ERROR_INVALID_HANDLE for null, INVALID_HANDLE_VALUE, a value that is not a
// live handle, or a handle of another kind.
CPlvHandleObject* PlvLookupHandle(HANDLE handle, PlvHandleKind kind);

// Removes a live handle of the given kind from the table and destroys its object. FALSE with
// ERROR_INVALID_HANDLE when the handle is not a live handle of that kind (nothing changes).
BOOL PlvCloseHandleOfKind(HANDLE handle, PlvHandleKind kind);

// Closes a live handle of any kind that CloseHandle closes. FALSE with ERROR_INVALID_HANDLE for a
// value that is not such a handle (a closed one included); nothing changes then.
BOOL CloseHandle(HANDLE handle);
