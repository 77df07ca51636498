#pragma once
// The library's string helpers: the password scrambler behind DdmDLL_EncryptString, the
// conversions of texts between the system code page and wide characters, and of a DEVMODE
// between its wide form (220-byte public part) and its ANSI form (156-byte public part).
//
// The scrambler is the framework's (framework/foundation/scramble.h): its key is the machine
// setting "ScrambleKey" with the framework's default, so that the driver unscrambles what this
// library produces. It hides a password from a casual look only. Nothing here logs, traces or
// keeps a source or output text.

#include "platform/devmode.h"
#include "platform/types.h"

namespace plvddm {

// DdmDLL_EncryptString's work, with its result codes (1, -5, -10): `source` scrambled and
// Base64-encoded into `output`, NUL-terminated. A null output with *outputSize 0 asks for the
// size needed (4 x ((n + 2) / 3) + 1 for a source of n characters).
INT32 EncryptString(const void* context, WORD method, const char* source, WORD sourceSize, char* output,
                    WORD* outputSize);

// The code page itself when it is not 0 and the system knows it, else the system ANSI page.
UINT ResolveCodePage(UINT codePage);

// `text` converted into a newly allocated, zero-filled string of the other form (free it with
// delete[]) in the resolved code page; *length receives its characters without the NUL. 1, or
// 0 for a null argument or a failed conversion (nothing allocated then). The narrowing puts no
// default character for a character the page lacks: the conversion fails instead.
int WidenString(const char* text, WCHAR** result, int* length, UINT codePage);
int NarrowString(const WCHAR* text, char** result, int* length, UINT codePage);

// The ANSI form's size of a DEVMODE of `size` bytes: size - 64, or 0 below the wide public part.
DWORD AnsiDevmodeSize(DWORD size);

// The conversions between the two forms, the device name taken from `deviceName` (the session's
// printer) and the driver's private part copied behind the public part. `wideSize` is the
// session's whole wide DEVMODE size; the ANSI record is wideSize - 64 bytes. The source's
// dmSize and dmDriverExtra must agree with those sizes (a record that claims more private bytes
// than the session's would copy past the buffers): 1, or 0 for a null record, a disagreeing
// size or a failed string conversion.
int DevmodeWideToAnsi(const char* deviceName, const BYTE* wide, BYTE* ansi, DWORD wideSize);
int DevmodeAnsiToWide(const char* deviceName, const BYTE* ansi, BYTE* wide, DWORD wideSize);

} // namespace plvddm
