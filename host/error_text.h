#pragma once
// How the main job names a Win32 error to its user, and how it reports a failure.

#include "platform/types.h"

#include <string>

namespace plvhost {

// The system's text of a Win32 error followed by its number, as "Access is denied. (error 5)";
// "error 1234" alone for a code that has no text.
std::string ErrorText(DWORD error);
// The same with the text's insert (%1, the file a loader could not take, say) filled with
// `insert`: "/tmp/x.so is not a valid Win32 application. (error 193)".
std::string ErrorText(DWORD error, const std::string& insert);

// A 32-bit value as eight hexadecimal digits, "0x80004005".
std::string HexText(DWORD value);

// "plvhost: MESSAGE" on standard error.
void ReportFailure(const std::string& message);

} // namespace plvhost
