// The shell-link parser over arbitrary bytes: a ".lnk" file may come from anywhere. What parses
// writes back into a link that parses to the same target, description and arguments.

#include "fuzz/fuzz_support.h"
#include "platform/shell_link.h"

#include <cstddef>
#include <cstdint>

namespace {

using plvfuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PlvShellLinkData link;
    if (!PlvParseShellLink(std::span<const BYTE>(data, size), &link)) return 0;
    // The target is written in the ANSI code page too; its wide form is the one read back.
    const std::string again = PlvWriteShellLink(link);
    PlvShellLinkData reread;
    Check(PlvParseShellLink(std::span(reinterpret_cast<const BYTE*>(again.data()), again.size()), &reread));
    Check(reread.target == link.target && reread.description == link.description.substr(0, 0xFFFF) &&
          reread.arguments == link.arguments.substr(0, 0xFFFF));
    return 0;
}
