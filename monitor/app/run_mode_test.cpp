/*
 * Checks both parsers with tables of input and expected result, one table per test. Each row runs
 * through the parser on its own, with no state carried over, so a new case needs only a new row.
 */
#include "monitor/app/run_mode.h"

#include <gtest/gtest.h>

namespace {

using Stm::ERunMode;
using Stm::ETransport;

// Pins the edges of the word search: only the last word counts, only its first three characters
// are compared, and case does not matter. "INI " has an empty last word, so it gives the status
// window with noWord set although text was passed. In "a\tINI" the tab does not separate, so the
// compared word is "A", tab, "I", which matches nothing.
TEST(RunModeTest, TheWordAfterTheLastBlank)
{
    struct
    {
        const char* name;
        const char16_t* arguments;
        ERunMode mode;
        bool noWord;
    } rows[] = {
        {"no arguments", u"", ERunMode::StatusWindow, true},
        {"a lower-case alert word", u"ale", ERunMode::AlertWindow, false},
        {"the last of several words", u"INI x ale", ERunMode::AlertWindow, false},
        {"a longer word starting with STM", u"STMX", ERunMode::StatusWindow, false},
        {"a word that only holds STM", u"XSTM", ERunMode::StatusWindow, false},
        {"a longer word starting with CMD", u"cmdline", ERunMode::CommandBatch, false},
        {"the command batch", u"CMD", ERunMode::CommandBatch, false},
        {"the information batch", u"Ini", ERunMode::InformationBatch, false},
        {"the driver batch", u"DRV", ERunMode::DriverBatch, false},
        {"the job word", u"JBG", ERunMode::None, false},
        {"a blank at the end", u"INI ", ERunMode::StatusWindow, true},
        {"a tab is no blank", u"a\tINI", ERunMode::StatusWindow, false},
    };
    for (const auto& row : rows) {
        // The expectations do not stop the loop on a failure, so the row's name is attached to
        // tell which one failed.
        SCOPED_TRACE(row.name);
        const Stm::SRunMode mode = Stm::RunModeOfArguments(row.arguments);
        EXPECT_EQ(mode.mode, row.mode);
        EXPECT_EQ(mode.noWord, row.noWord);
    }
}

// Pins the order of the tests and the fixed digit positions. "USBLPT" is USB because that is
// looked for first, and its "LPT" at positions 3 to 5 is no number, so the port is 0. "XUSB012" is
// USB too, but position 3 holds "B", so its port is also 0. The rows that are not USB expect the
// default port 0.
TEST(RunModeTest, TheTransportWord)
{
    struct
    {
        const char* name;
        const char16_t* word;
        ETransport kind;
        int usbPort;
    } rows[] = {
        {"a USB port", u"USB012", ETransport::Usb, 12},
        {"the highest USB port", u"USB999", ETransport::Usb, 999},
        {"USB without its number", u"USB", ETransport::Usb, 0},
        {"USB with two digits", u"USB01", ETransport::Usb, 0},
        {"USB after other text", u"XUSB012", ETransport::Usb, 0},
        {"a parallel port", u"LPT1", ETransport::Lpt, 0},
        {"USB before LPT", u"USBLPT", ETransport::Usb, 0},
        {"the default", u"NONE", ETransport::Network, 0},
        {"a network port", u"IP_10.0.0.5", ETransport::Network, 0},
        {"lower case is another word", u"usb012", ETransport::Network, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Stm::STransport t = Stm::TransportOfPortWord(row.word);
        EXPECT_EQ(t.kind, row.kind);
        EXPECT_EQ(t.usbPort, row.usbPort);
    }
}

} // namespace
