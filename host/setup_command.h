#pragma once
// The main job's installer options: the network printer's installation and the removal of a
// printer of either kind, run on the machine root by the installer's engine in the order the
// wizard runs them, from the build's staged package (whatever the current folder is).
//
//   plvhost --setup-network A.B.C.D
//   plvhost --setup-remove network|usb
//
// The installation sets the port address, adds the Standard TCP/IP port and installs the
// printer "RX7300LV LAN"; a failed step is rolled back at once by the removal, as the wizard
// does; an installed network printer is left as it is ("already installed"). The removal runs when a printer of the kind is installed. Every text the wizard's labels
// receive is printed as it comes ("status:", "from:", "to:", and "progress:" for the progress
// bar's positions), then "result: N", the step's result (0, a Windows error code, 65535 for an
// unsupported Windows); "not installed" when there is nothing to remove. The exit status is 0
// for a step that succeeded (or had nothing to do), 1 for a failed one, 2 for wrong arguments.

#include <string>

namespace plvhost {

// True for four decimal numbers from 0 to 255 with dots between; fills the four bytes.
bool ParseIpv4Address(const std::string& text, unsigned char bytes[4]);

// Returns 0 when the step succeeded, 1 when it failed (its result printed).
int RunSetupNetworkCommand(const std::string& address);
// `kind` is "network" or "usb".
int RunSetupRemoveCommand(const std::string& kind);
// The USB printer's installation from the staged package as the wizard runs it: an installed USB
// printer is left as it is, a failed installation is rolled back by the removal.
int RunSetupUsbCommand();
// Plugs the model's device (its printer function on USB printing port 1 and its scan interface)
// into the machine root's Plug and Play, or unplugs it; prints "plugged" or "unplugged".
int RunSetupPlugUsbCommand(bool plug);

} // namespace plvhost
