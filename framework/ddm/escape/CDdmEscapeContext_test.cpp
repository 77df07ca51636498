// The session served directly, as the document events serve it, over the sample printer with a
// table core: the device configuration's answers through its test seam, and the PostScript
// core's private part.
#include "framework/ddm/escape/CDdmEscapeContext.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/deviceconfig/CADCInfomationControl.h"
#include "framework/ddm/testhelpers/ddm_packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using plvtest::Packet;
using plvtest::ResultOf;

INT32 g_runResult = 0;
std::string g_runAddress, g_runCommunity;

INT32 FakeRun(const std::string& address, const std::string& community, std::string* reported)
{
    g_runAddress = address;
    g_runCommunity = community;
    *reported = "198.51.100.9";
    return g_runResult;
}

class CDdmEscapeContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::StoreSampleDefaultDevmode());
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        plvtest::AddSampleCore(m_core);
    }
    void TearDown() override
    {
        m_session.reset();
        Zqpf::CADCInfomationControl::SetRunHookForTest(nullptr);
        if (m_printer) ClosePrinter(m_printer);
    }
    INT32 Send(std::vector<BYTE> packet)
    {
        EXPECT_TRUE(Zqpf::CDdmEscapeContext::Dispatch(m_session.get(), Helper(), 4608, packet.data(),
                                                      DWORD(packet.size()), false));
        return ResultOf(packet);
    }
    IPrintCoreHelper* Helper() { return static_cast<IPrintCoreHelperUni*>(&m_core); }
    void Begin()
    {
        std::vector<BYTE> open = Packet(0, 1000, 0);
        m_session = Zqpf::CDdmEscapeContext::Create(m_printer, Helper(), 4608, open.data(), DWORD(open.size()));
        ASSERT_TRUE(m_session);
        ASSERT_EQ(ResultOf(open), 1);
        ASSERT_EQ(Send(Packet(0, 1001, 0)), 1);
    }
    static std::vector<BYTE> Options(const std::string& address, const std::string& community)
    {
        std::vector<BYTE> data(1024, 0);
        std::memcpy(data.data(), address.data(), address.size());
        std::memcpy(data.data() + 512, community.data(), community.size());
        return data;
    }
    std::string Option(const char* feature)
    {
        std::string value;
        return m_session->GetModel()->GetOptionString(feature, value) == S_OK ? value : "(none)";
    }

    HANDLE m_printer = nullptr;
    plvtest::CTableHelperUni m_core;
    std::unique_ptr<Zqpf::CDdmEscapeContext> m_session;
};

// The configuration's result codes become the escape's: 0 success (the address the device
// reports kept, the capability caches marked changed), 1 to 8 their own codes, any other
// failure -10; the former address comes back on failure.
TEST_F(CDdmEscapeContextTest, AnswersTheDeviceConfigurationsCodes)
{
    Zqpf::CADCInfomationControl::SetRunHookForTest(&FakeRun);
    struct CRow
    {
        const char* name;
        INT32 run;
        INT32 result;
        const char* address;
    };
    for (const CRow& row : {CRow{"a failure of its own", 3, -29, ""}, CRow{"the last code", 8, -34, ""},
                            CRow{"a code outside 1 to 8", 9, -10, ""},
                            CRow{"success", 0, 1, "198.51.100.9"}}) {
        SCOPED_TRACE(row.name);
        Begin();
        g_runResult = row.run;
        EXPECT_EQ(Send(Packet(3, 12, 0, Options("192.0.2.7", "private"))), row.result);
        EXPECT_EQ(g_runAddress, "192.0.2.7");
        EXPECT_EQ(g_runCommunity, "private");
        EXPECT_EQ(Option("NetworkAddress"), row.address);
        EXPECT_EQ(Option("CapsOtherChanged"), row.run == 0 ? "On" : "Off");
    }
}

// Without the test seam the library that "*DriverADCDLL:" names is not there: its first code.
TEST_F(CDdmEscapeContextTest, FailsTheConfigurationWithoutItsLibrary)
{
    Begin();
    EXPECT_EQ(Send(Packet(3, 12, 0, Options("192.0.2.7", "public"))), -27);
    EXPECT_EQ(Option("NetworkAddress"), "");
}

// A packet that does not even hold its header, or another escape, is not handled.
TEST_F(CDdmEscapeContextTest, HandlesNoShortPacket)
{
    Begin();
    std::vector<BYTE> packet = Packet(1, 2, 0);
    for (DWORD size : {0u, 15u}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Zqpf::CDdmEscapeContext::Dispatch(m_session.get(), Helper(), 4608, packet.data(), size, false));
        EXPECT_EQ(ResultOf(packet), -10);
        EXPECT_FALSE(Zqpf::CDdmEscapeContext::Create(m_printer, Helper(), 4608, packet.data(), size));
    }
    EXPECT_FALSE(Zqpf::CDdmEscapeContext::Dispatch(m_session.get(), Helper(), 4609, packet.data(),
                                                   DWORD(packet.size()), false));
    EXPECT_EQ(ResultOf(packet), -10);
}

} // namespace
