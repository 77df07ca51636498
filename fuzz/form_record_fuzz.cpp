// The spooler's form records over arbitrary bytes: every value of the forms key of the machine
// registry is outside input (any program may write one). A record that is accepted must be a
// valid form and must write back to exactly the bytes it was read from.

#include "fuzz/fuzz_support.h"
#include "platform/spooler_internal.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plvspl::CFormRecord form;
    if (!plvspl::ParseFormRecord(std::span<const BYTE>(data, size), &form)) return 0;
    plvfuzz::Check(form.size.cx > 0 && form.size.cy > 0 && form.area.left < form.area.right &&
                   form.area.top < form.area.bottom && form.area.right <= form.size.cx &&
                   form.area.bottom <= form.size.cy);
    plvfuzz::Check(form.flags == FORM_USER || form.flags == FORM_PRINTER);
    const std::vector<BYTE> again = plvspl::BuildFormRecord(form);
    plvfuzz::Check(again == std::vector<BYTE>(data, data + size));
    return 0;
}
