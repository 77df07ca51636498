#pragma once
// The optional job-owner library that the printer model's description names with "*DHDLL:".
//
// It formats the job owner that the printer records for a job (from the logon name of the user
// or from a name the user typed) and the host-address text; the job-information record of the
// job header asks it while it collects a job's attributes. The library is loaded by its full
// path beside the plug-in's own module: the description gives a bare file name, and a name
// with a path separator, a drive colon or ".." is refused (see
// framework/foundation/outside_library.h); the search path is never used.
//
// The texts the library writes are read within the caller's buffer: an answer that leaves no
// terminator in the buffer counts as a failure. A missing keyword, library or entry gives false
// without a message, and the job goes on without a job-owner text.

#include "platform/module.h"
#include "platform/types.h"

namespace Zqpf {

class IDeviceModelMgr;

using DHIsValidJobOwnerStringCodeAndLengthW_t = FARPROC;
using DHGetKVORStringOfJobOwnerFromInputW_t = int (*)(WORD kind, LPCWSTR name, WORD flag, void* reserved,
                                                      char* out, WORD* size, int* status);
using DHGetKVORStringOfJobOwnerStringFromUserHostName_t = int (*)(WORD kind, WORD flag, void* reserved,
                                                                  char* out, WORD* size, int* status);
using DHGetKVORStringOfHostAddress_t = int (*)(char* out, WORD* size, int* status);
using DHGetKVORStringOfNup_t = FARPROC;

// What the caller keeps for one collection. Load it with LoadJobOwnerDll (or let
// GetJobOwnerString do it) and release it with UnloadJobOwnerDll; the record does not release
// the library by itself.
struct JobOwnerLibrary
{
    IDeviceModelMgr* model = nullptr; // not owned
    HMODULE module = nullptr;
    DHIsValidJobOwnerStringCodeAndLengthW_t isValidJobOwner = nullptr;
    DHGetKVORStringOfJobOwnerFromInputW_t jobOwnerFromInput = nullptr;
    DHGetKVORStringOfJobOwnerStringFromUserHostName_t jobOwnerFromUserHostName = nullptr;
    DHGetKVORStringOfHostAddress_t hostAddress = nullptr;
    DHGetKVORStringOfNup_t nup = nullptr;
};

// Loads the library named by "*DHDLL:" and binds its five entries (each null when missing);
// true when the record holds a module (now or before, then nothing is loaded again).
bool LoadJobOwnerDll(JobOwnerLibrary& library);

// The job-owner text into `out` (`size` bytes, 8-bit text): by "SpecifyJobOwnerName_Admin", or
// "SpecifyJobOwnerName_User" when that cannot be read: "LoginName" asks
// "DHGetKVORStringOfJobOwnerStringFromUserHostName" (5, 1, 0, ...), "EnterName" asks
// "DHGetKVORStringOfJobOwnerFromInputW" (5, typed name "JobOwnerName_User", 1, 0, ...), loading
// the library first. Any other value empties `out` and answers false without loading it. True
// when the library answered success with a text that ends inside `out`.
bool GetJobOwnerString(JobOwnerLibrary& library, char* out, WORD size);

// The host-address text from "DHGetKVORStringOfHostAddress" into `out` (`size` bytes), loading
// the library first; true on the library's success with a text that ends inside `out`.
bool GetHostAddressString(JobOwnerLibrary& library, char* out, WORD size);

// Releases the library when the record holds one, and clears the record's module and entries.
void UnloadJobOwnerDll(JobOwnerLibrary& library);

} // namespace Zqpf
