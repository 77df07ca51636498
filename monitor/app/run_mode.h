#pragma once
// How the monitor is asked to run: the mode word of its command line and the transport word of
// the settings data file. Pure functions over the two texts.

#include <string_view>

namespace Stm {

enum class ERunMode
{
    StatusWindow,     // "STM", or no known word
    AlertWindow,      // "ALE"
    CommandBatch,     // "CMD"
    InformationBatch, // "INI"
    DriverBatch,      // "DRV"
    None,             // "JBG": ends at once
};

struct SRunMode
{
    ERunMode mode = ERunMode::StatusWindow;
    // No word at all: the program was started without arguments (or they end in a blank).
    bool noWord = true;
};

// The mode of the arguments (the command line after the program's name): upper-cased, the three
// characters after the last blank, counting the blank that separates the arguments from the
// program's name, are the mode word. Anything else selects the status window.
SRunMode RunModeOfArguments(std::u16string_view arguments);

enum class ETransport
{
    Usb,     // "USB" in the word: the channel, with the port number of the word
    Lpt,     // "LPT": no channel
    Network, // anything else: the channel, port number 1
};

struct STransport
{
    ETransport kind = ETransport::Network;
    // The USB port: the three digits at positions 3 to 5 ("USB012" is 12); 0 when those are not
    // three digits.
    int usbPort = 0;
};

// DRVSPA "zPort" read: "USB" anywhere in it is a USB port, else "LPT" a parallel port, else the
// network.
STransport TransportOfPortWord(std::u16string_view zPort);

} // namespace Stm
