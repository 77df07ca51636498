#pragma once
// Which files the document settings store may open.
//
// The document settings file is named by "DocPropFileName", a value of the private DEVMODE, and
// a DEVMODE is outside input: any application can hand one in. Opened blindly, that name would
// let an application make the driver read or write any INI-shaped file the user may touch. So
// the store opens only a file that the driver itself created for the purpose:
//   - it lies directly in the user's temporary folder (GetTempPathW), compared without regard
//     to ASCII case, with no "." or ".." component and no '/' anywhere;
//   - its name has the shape GetTempFileNameW gives with one of the driver's prefixes: "zq"
//     (the document-properties sheet's files) or "ddm" (the settings-interface sessions'),
//     then one to four hexadecimal digits and ".tmp", without regard to case;
//   - its full path is recorded as a REG_BINARY value under the user's key of the driver's
//     temporary files, HKEY_CURRENT_USER\<GetDriverRegistryPath>\TempFile (the creators record
//     every file they make there; see kDocumentFileRecordKey).
// Any other name counts as no file: reads fall through to the next location of their chain and
// writes fail.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// The sub key of the driver's per-user key under which the creators record their files.
inline constexpr const WCHAR* kDocumentFileRecordKey = u"TempFile";

// True when `path` has the place and shape above for the temporary folder `tempFolder` (as
// GetTempPathW gives it, with its final backslash). Pure; the recording is not checked.
bool IsDocumentFileName(std::u16string_view path, std::u16string_view tempFolder);

// True when `path` has that place and shape in the user's temporary folder and is recorded
// under the driver's "TempFile" key of `printer`'s description. Reads the registry; creates
// nothing. Throws what GetDriverRegistryPath throws when the description cannot be loaded.
bool IsDriverDocumentFile(HANDLE printer, std::u16string_view path);

} // namespace Zqpf
