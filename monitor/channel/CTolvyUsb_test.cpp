/*
 * Drives the printer channel against a UDP responder on the loopback network, checking the
 * datagrams sent, the codes parsed from the replies and the values left in win.ini and the
 * settings file. Each test starts a responder, then opens its channels on the port the responder
 * reports. The responder records what reaches it, so a test can show that nothing was sent as well
 * as what was. Cases without a printer's reply really wait out the channel's 500 ms.
 */
#include "monitor/channel/CTolvyUsb.h"

#include "monitor/testhelpers/monitor_fixture.h"
#include "monitor/testhelpers/udp_responder.h"

#include "platform/ini.h"
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using monitortest::Setting;
using monitortest::WinIni;

// Codes(&n) reports the count through n; only the first n entries are copied, so whatever lies
// behind them cannot upset a comparison with an expected list.
std::vector<INT32> CodesOf(const CTolvyUsb& channel)
{
    size_t n = 0;
    const auto codes = channel.Codes().Codes(&n);
    return std::vector<INT32>(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(n));
}

class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        monitortest::MakeProgramFolder(false);
        monitortest::SetPrinterAddress(u"127.0.0.1");
    }
    // Call this after the responder's Start, since the channel takes the printer's port at
    // construction. The channel comes back usable but without a socket.
    std::unique_ptr<CTolvyUsb> OpenChannel(const CUdpResponder& printer)
    {
        auto channel = std::make_unique<CTolvyUsb>(monitortest::kSettingsFile, printer.Port());
        channel->Open(0);
        return channel;
    }
};

TEST_F(ChannelTest, AQueryGoesOutAsOftenAsAskedAndTakesTheLastReply)
{
    CUdpResponder printer;
    printer.SetLines("Status?", {"CODE=41203", "CODE=10001"});
    ASSERT_TRUE(printer.Start());
    auto channel = OpenChannel(printer);
    EXPECT_FALSE(channel->IsSocketOpen()) << "the socket is made at its first use";
    EXPECT_EQ(channel->Query("Status?", 3), 1);
    EXPECT_EQ(printer.Received(), (std::vector<std::string>{"Status?", "Status?", "Status?"}));
    // The parser turns 41203 into 41201, while 10001 passes unchanged. Three replies of two codes
    // still leave two, because each parse rebuilds the list.
    EXPECT_EQ(CodesOf(*channel), (std::vector<INT32>{41201, 10001}));
    EXPECT_TRUE(channel->IsUsable());
    EXPECT_TRUE(channel->IsSocketOpen());
    EXPECT_EQ(WinIni(Stm::kPrinterSection, u"Connect"), "1");
    EXPECT_EQ(Setting(Stm::kMessageSection, u"STMreaddata"), "0");

    // A reply without a code counts as none.
    printer.SetLines("Version?", {"nothing to say"});
    // The datagram does arrive here, so only the lack of a code makes the result 0. That is why
    // the channel stays usable, unlike after a time-out.
    EXPECT_EQ(channel->Query("Version?", 1), 0);
    EXPECT_TRUE(channel->IsUsable());
    channel->Close();
    EXPECT_FALSE(channel->IsSocketOpen());
}

TEST_F(ChannelTest, ATimeOutMarksTheChannelNotUsableUntilItIsOpenedAgain)
{
    CUdpResponder printer;
    ASSERT_TRUE(printer.Start());
    auto channel = OpenChannel(printer);
    const ULONGLONG start = GetTickCount64();
    // The responder has no answer for this query, so the first receive runs out its 500 ms and
    // marks the channel not usable. The two repeats left then send nothing, and the count stays at
    // 1.
    EXPECT_EQ(channel->Query("Status?", 3), 0);
    EXPECT_GE(GetTickCount64() - start, CTolvyUsb::kTimeoutMs);
    EXPECT_FALSE(channel->IsUsable());
    EXPECT_FALSE(channel->IsSocketOpen());
    EXPECT_EQ(printer.ReceivedCount(), 1u) << "after the time-out the other repeats send nothing";
    EXPECT_EQ(channel->Query("Status?", 1), 0);
    EXPECT_EQ(printer.ReceivedCount(), 1u);

    printer.SetLines("Status?", {"CODE=10023"});
    // Only the new Open makes the channel usable again; the answer is set first so that it is
    // ready for the next query.
    channel->Open(0);
    EXPECT_EQ(channel->Query("Status?", 1), 1);
    EXPECT_EQ(CodesOf(*channel), (std::vector<INT32>{10023}));
}

TEST_F(ChannelTest, OnlyTheDatagramOfThePrintersAddressAndPortIsAReply)
{
    // The rows vary one part of the sender at a time: the right address with a wrong port, then a
    // wrong address with the right port. Matching only one of the two would let a decoy through.
    struct
    {
        const char* name;
        const char* decoyAddress;
        bool samePort;
        bool printerAnswers;
    } rows[] = {
        {"another port of the printer's address", "127.0.0.1", false, true},
        {"another address at the printer's port", "127.0.0.2", true, true},
        {"a stranger alone is no reply", "127.0.0.2", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CUdpResponder printer;
        printer.SetDecoySource(row.decoyAddress, row.samePort);
        CUdpResponder::SAnswer answer;
        // Decoy and printer carry different codes, so the parsed list tells which datagram was
        // taken: 41201 means the decoy, 10001 the printer.
        answer.decoy = "CODE=41201\r\n";
        if (row.printerAnswers) answer.datagrams = {"CODE=10001\r\n"};
        printer.SetAnswer("Status?", answer);
        ASSERT_TRUE(printer.Start());
        auto channel = OpenChannel(printer);
        EXPECT_EQ(channel->Query("Status?", 1), row.printerAnswers ? 1 : 0);
        EXPECT_EQ(CodesOf(*channel), row.printerAnswers ? std::vector<INT32>{10001} : std::vector<INT32>{});
        EXPECT_EQ(channel->IsUsable(), row.printerAnswers);
    }
}

TEST_F(ChannelTest, NothingGoesOutWithoutAUnicastPrinterAddress)
{
    CUdpResponder printer;
    printer.SetLines("Status?", {"CODE=10001"});
    ASSERT_TRUE(printer.Start());
    struct
    {
        const char* name;
        const char16_t* address; // null: no key
    } rows[] = {
        {"no address", nullptr},
        {"an empty address", u""},
        {"three parts", u"127.0.0"},
        {"a name", u"printer"},
        {"the broadcast address", u"255.255.255.255"},
        {"no address at all", u"0.0.0.0"},
        {"a multicast group", u"224.0.0.1"},
        {"the loopback network's broadcast", u"127.255.255.255"},
        {"longer than 15 characters, though its first 15 are an address", u"127.100.100.1009"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null value deletes the key, so "(missing)" after the query speaks for this row alone
        // and not for what an earlier one left.
        ASSERT_TRUE(WriteProfileStringW(Stm::kPrinterSection, u"Connect", nullptr));
        ASSERT_TRUE(WriteProfileStringW(Stm::kPrinterSection, u"PrintPortInUse", row.address));
        auto channel = OpenChannel(printer);
        EXPECT_EQ(channel->Query("Status?", 3), 0);
        EXPECT_FALSE(channel->IsUsable());
        EXPECT_FALSE(channel->IsSocketOpen()) << "no socket was even made";
        EXPECT_EQ(WinIni(Stm::kPrinterSection, u"Connect"), "(missing)");
        EXPECT_EQ(Setting(Stm::kMessageSection, u"STMreaddata"), "0");
    }
    // The responder has an answer ready and runs through all nine rows, so one count at the end
    // covers them together.
    EXPECT_EQ(printer.ReceivedCount(), 0u);
}

TEST_F(ChannelTest, TheChecksOfACommandsReply)
{
    CUdpResponder printer;
    printer.SetLines("Fatal;", {"CODE=00020", "CODE=04000"});
    printer.SetLines("Refused;", {"CODE=00001"});
    printer.SetLines("Taken;", {"CODE=00021"});
    // The code line is 12 bytes and the filler 600, 612 in all against the 511 that are kept. The
    // code stands first, so it survives the cut.
    printer.SetAnswer("Long;", {{"CODE=00020\r\n" + std::string(600, 'x')}, {}});
    ASSERT_TRUE(printer.Start());
    auto channel = OpenChannel(printer);

    EXPECT_EQ(channel->Query("Refused;", 1), 1);
    EXPECT_FALSE(channel->ReplyCheck(23));
    EXPECT_TRUE(channel->IsUsable()) << "a reply without the acknowledgement leaves the channel usable";
    EXPECT_EQ(channel->Query("Taken;", 1), 1);
    EXPECT_TRUE(channel->ReplyCheck(23));
    EXPECT_EQ(channel->Query("Long;", 1), 1);
    EXPECT_EQ(channel->Received().size(), CTolvyUsb::kReceiveBufferBytes - 1) << "the first 511 bytes";
    EXPECT_TRUE(channel->ReplyCheck(23));
    // This query comes last because its failed check marks the channel not usable, after which no
    // further query would be sent. The reply also holds 00020, which passed check 23 above; the
    // fatal 04000 outweighs it.
    EXPECT_EQ(channel->Query("Fatal;", 1), 1);
    EXPECT_TRUE(channel->IsFatal());
    EXPECT_FALSE(channel->ReplyCheck(23));
    EXPECT_FALSE(channel->IsUsable()) << "a fatal code ends the channel's use";
}

} // namespace
