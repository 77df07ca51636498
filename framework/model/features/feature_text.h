#pragma once
// How the feature objects and the device model manager read the data of an attribute answer
// as text.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// The narrow text of an answer (data, size): the bytes up to the first NUL, never past `size`
// bytes when `size` is given (0 means the answer did not say and the text runs to its NUL).
// Empty for null data.
std::string_view AttributeText(const BYTE* data, DWORD size);

// The answer as UTF-8 text by its type: wide text (type 6) converted, 32-bit values (type 4)
// as unsigned decimal, anything else as narrow text (AttributeText).
std::string AttributeAsText(DWORD type, const BYTE* data, DWORD size);

} // namespace Zqpf
