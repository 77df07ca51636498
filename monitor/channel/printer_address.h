#pragma once
// The printer's IPv4 address as win.ini's "PrintPortInUse" holds it.
//
// The value is read strictly: four decimal parts of one to three digits, each at most 255, with
// nothing around them; a part with a leading zero ("010") is refused, since the system's address
// conversion would read it as octal where a person means decimal. Only a unicast address is a
// printer's: the "this network" block 0.0.0.0/8, multicast (224.0.0.0/4), the reserved block
// 240.0.0.0/4 with the broadcast address 255.255.255.255, the loopback network's broadcast
// 127.255.255.255 and the broadcast address of any network of this computer are not, so the
// monitor never sends a command to every device of a network.

#include "platform/types.h"

#include <optional>
#include <span>
#include <string_view>

namespace Stm {

// The address in host order, or nothing for text that is not a dotted-quad IPv4 address.
std::optional<ULONG> ParseIPv4Text(std::u16string_view text);
std::optional<ULONG> ParseIPv4Text(std::string_view text);

// True for a unicast address (host order) that is none of `localBroadcasts` (host order).
bool IsUnicastIPv4(ULONG address, std::span<const ULONG> localBroadcasts);

} // namespace Stm
