#pragma once
// Probes of the program the renderer runs in, and the default user name of job records.

#include "platform/types.h"

// The host program's file name (the first argument of the command line after its last
// backslash) as a zero-filled UTF-16 copy that the caller frees with XLFreeBuffer; null when
// the command line cannot be split or memory runs out.
WCHAR* XLHostProgramName();

// 1 inside the 32-bit application host: the host program is "splwow64" or "splwow64.exe",
// compared without regard to case; else 0.
int XLIsSplwow64Host();

// 1 when the host program is the listed one, for which the shell offers the smaller set of
// drawing hooks: the first 8 characters of its name, lower-cased, in a 9-character buffer, are
// encoded by XLEncodeHostName and compared with the stored encoding of the listed program
// ("legacyap", a host whose drawing calls need the smaller set). 0 otherwise. The encoding
// depends on the machine's scramble key: under another key than the default no host is listed.
int XLIsListedHostProcess();

// The listed-host test's encoding: the `byteCount` bytes of `text` scrambled with the
// framework's byte scrambler into a buffer one byte longer, then Base64 into `output` (room
// for `outputLength` characters, a terminator included). 0 on success; the scrambler's and the
// encoder's negative codes; -10 when memory runs out.
int XLEncodeHostName(const BYTE* text, INT byteCount, char* output, INT outputLength);

// The user name for job records into `buffer` (`*size` characters with the terminator; *size
// receives the characters written without it): the system's user name, or, when that fails or
// is "System" (any case), the machine's logon "DefaultUserName" when it fits the buffer;
// leading blanks (U+0020 and the ideographic space U+3000) skipped; "UnknownUser" when no name
// is left. 0 for a null buffer or size, or a buffer too small for "UnknownUser"; else 1.
int XLGetDefaultUserName(WCHAR* buffer, DWORD* size);
