/*
 * Checks how the socket and IP Helper tables bind at run time, to the system libraries and to
 * cut-down ones registered here under names of their own. A test names its libraries first, since
 * a bound table is not looked up again, then binds through load() or a call that binds on demand,
 * and compares statuses, flags and recorded "socket" log lines. Each fixture test must balance its
 * start-ups, which are counted at its end.
 */
#include "devcomm/transport/pmc_socket_api.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/transport/NPmcNetworkUtility.h"

#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Socket libraries of our own for the binding's failure paths: built-in modules that forward
// a chosen part of the real "ws2_32.dll".
void RegisterPartialLibrary(const char16_t* name, const std::vector<std::string>& leaveOut)
{
    // The export names behind the 32 slots of the socket table, the three optional ones last. The
    // helper of select is exported with two leading underscores that its slot name lacks.
    static const char* const kAll[] = {
        "WSAStartup",  "WSACleanup",   "WSAGetLastError", "socket",        "bind",
        "htons",       "ntohs",        "getsockname",     "gethostname",   "gethostbyname",
        "getsockopt",  "setsockopt",   "inet_addr",       "inet_ntoa",     "sendto",
        "recvfrom",    "select",       "closesocket",     "gethostbyaddr", "getservbyname",
        "htonl",       "ntohl",        "connect",         "listen",        "ioctlsocket",
        "recv",        "send",         "accept",          "__WSAFDIsSet",  "getaddrinfo",
        "getnameinfo", "freeaddrinfo",
    };
    // The handle is kept, because the registered procedures are addresses inside this module.
    HMODULE real = LoadLibraryA("ws2_32.dll");
    for (const char* proc : kAll) {
        bool skip = false;
        for (const std::string& s : leaveOut) skip = skip || s == proc;
        // A name left out is simply not registered, so looking it up fails with error 127, as it
        // would in an older library.
        if (!skip) PlvRegisterBuiltinProc(name, proc, GetProcAddress(real, proc));
    }
}

class SocketApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static initialiser runs the registrations once per process, for the first test of
        // this fixture; later tests reuse them.
        static const bool registered = [] {
            RegisterPartialLibrary(u"plvtest_ws_v1.dll", {"getaddrinfo", "getnameinfo", "freeaddrinfo"});
            RegisterPartialLibrary(u"plvtest_ws_noselect.dll", {"select"});
            HMODULE real = LoadLibraryA("iphlpapi.dll");
            // Only one of the three IP Helper functions is registered, so the other two slots must
            // stay null after a binding.
            PlvRegisterBuiltinProc(u"plvtest_iphlp.dll", "GetAdaptersInfo",
                                   GetProcAddress(real, "GetAdaptersInfo"));
            return true;
        }();
        (void)registered;
        IPmcLogSession* log = pmc_get_log_manager()->get_session("socket", nullptr);
        log->attach_stream(&m_lines);
        // All levels are let through, so a line can be found whatever level it was written at.
        log->set_level_mask(NPmcLogLevel::kAll);
    }
    // Runs after the locals of the test body are gone, so a CPmcWinsockScope declared there has
    // already done its cleanup when the count is compared with 0.
    void TearDown() override { EXPECT_EQ(PlvWinsockStartupCount(), 0); }

    bool Logged(const std::string& text)
    {
        for (const std::string& line : m_lines.lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    plvtest::CRecordingStream m_lines{"socket lines"};
};

TEST_F(SocketApiTest, BindsTheSystemLibraryWithTheNameFunctions)
{
    EXPECT_FALSE(NPmcSocketAPI::is_loaded());
    ASSERT_EQ(NPmcSocketAPI::load(), 0);
    EXPECT_TRUE(NPmcSocketAPI::is_loaded());
    EXPECT_TRUE(NPmcSocketAPI::is_extended());
    // These two are the last required and the last optional slot of the table, one from each
    // group.
    EXPECT_NE(NPmcSocketAPI::api().WSAFDIsSet, nullptr);
    EXPECT_NE(NPmcSocketAPI::api().freeaddrinfo, nullptr);
    EXPECT_TRUE(Logged("[NPmcSocketAPI::set_api] enter."));
    EXPECT_TRUE(Logged("[NPmcSocketAPI::set_api] exit."));

    ASSERT_EQ(NPmcSocketAPI::startup_v1(), 0);
    ASSERT_EQ(NPmcSocketAPI::startup_v2(), 0);
    EXPECT_EQ(PlvWinsockStartupCount(), 2);
    // The count falls from 2 to 1 here, is 2 again inside the scope, 1 after it and 0 after the
    // last cleanup, which TearDown checks.
    NPmcSocketAPI::cleanup();
    {
        CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
        EXPECT_EQ(scope.status(), 0);
        EXPECT_EQ(PlvWinsockStartupCount(), 2);
    }
    NPmcSocketAPI::cleanup();
}

TEST_F(SocketApiTest, ALibraryWithoutTheNameFunctionsGivesTheIpv4OnlyService)
{
    // Null for the fallback restores its default name, which is not needed because the first
    // library loads.
    NPmcSocketAPI::set_library_names_for_test("plvtest_ws_v1.dll", nullptr);
    ASSERT_EQ(NPmcSocketAPI::load(), 0);
    EXPECT_FALSE(NPmcSocketAPI::is_extended());
    // A missing optional function is an expected outcome: it only clears the extended flag and
    // leaves no failure line.
    EXPECT_FALSE(Logged("fail GetProcAddress"));
    // Starts as IPv4 so that the kProtocolNone expected below proves the failing call wrote the
    // output.
    IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kProtocolIPv4;
    EXPECT_EQ(NPmcNetworkUtility::protocol_of("::1", &protocol), -7);
    EXPECT_EQ(protocol, IPmcNetworkAddress::kProtocolNone);
}

TEST_F(SocketApiTest, AMissingRequiredFunctionFailsEveryTimeWithoutTheFallback)
{
    // The fallback named here is the complete system library, so load() would return 0 if it were
    // tried after the first one failed in set_api.
    NPmcSocketAPI::set_library_names_for_test("plvtest_ws_noselect.dll", "ws2_32.dll");
    // The second round shows that a failed binding is not remembered: the table stays unbound and
    // the lookup runs and fails again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(NPmcSocketAPI::load(), -1);
        EXPECT_FALSE(NPmcSocketAPI::is_loaded());
    }
    EXPECT_TRUE(Logged("[NPmcSocketAPI::set_api] fail GetProcAddress \"select\": GetLastError()=127"));
    // Both this call and startup_v2 try to bind once more; one turns the failure into false, the
    // other passes on the -1 of the binding.
    EXPECT_FALSE(NPmcSocketAPI::is_extended());
    EXPECT_EQ(NPmcSocketAPI::startup_v2(), -1);
}

TEST_F(SocketApiTest, NoLibraryAtAll)
{
    NPmcSocketAPI::set_library_names_for_test("plvtest_no_such_sockets.dll", "plvtest_no_such_either.dll");
    EXPECT_EQ(NPmcSocketAPI::load(), -10);
    EXPECT_EQ(NPmcSocketAPI::startup_v1(), -10);
    // With a status other than 0 the end of this scope calls no cleanup.
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion11);
    EXPECT_EQ(scope.status(), -10);
    // Nothing to clean up before a binding.
    NPmcSocketAPI::cleanup();
    int status = 0;
    // The utility object exists even without a socket library; the missing library shows up as -10
    // from its calls, even for a numeric address.
    EXPECT_NE(NPmcNetworkUtility::instance(&status), nullptr);
    IPmcNetworkAddress::EProtocol protocol;
    EXPECT_EQ(NPmcNetworkUtility::protocol_of("10.0.0.1", &protocol), -10);
}

// Eight threads race for the first binding. A thread that got 0 from load() must also see the
// extended flag set, which holds only if the table is published after it is filled.
TEST_F(SocketApiTest, ThreadsBindingAtOnceSeeOneTable)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (NPmcSocketAPI::load() != 0 || !NPmcSocketAPI::is_extended()) ++failures;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // One "enter" line for eight callers shows that the threads that waited for the critical
    // section tested again inside it and did not fill the table twice. The lines are read only
    // after all threads have been joined.
    size_t enters = 0;
    for (const std::string& line : m_lines.lines())
        enters += line.find("[NPmcSocketAPI::set_api] enter.") != std::string::npos;
    EXPECT_EQ(enters, 1u);
}

TEST_F(SocketApiTest, IpHelperBindsWithMissingFunctionsLeftNull)
{
    NPmcIpHelpAPI::set_library_name_for_test("plvtest_iphlp.dll");
    ASSERT_EQ(NPmcIpHelpAPI::load(), 0);
    EXPECT_TRUE(NPmcIpHelpAPI::is_loaded());
    EXPECT_NE(NPmcIpHelpAPI::api().GetAdaptersInfo, nullptr);
    EXPECT_EQ(NPmcIpHelpAPI::api().GetAdaptersAddresses, nullptr);
    EXPECT_EQ(NPmcIpHelpAPI::api().GetBestInterfaceEx, nullptr);
    EXPECT_TRUE(
        Logged("[NPmcIpHelpAPI::set_api] fail GetProcAddress \"GetBestInterfaceEx\": GetLastError()=127"));
    // Starts true, so the false below must come from the call: without GetAdaptersAddresses it
    // reports IPv6 as unavailable, with status 0.
    bool available = true;
    EXPECT_EQ(NPmcNetworkUtility::is_transport_available(IPmcNetworkAddress::kProtocolIPv6, &available), 0);
    EXPECT_FALSE(available);

    // Changing the name does not unbind the table, so load() returns 0 without trying the missing
    // library.
    NPmcIpHelpAPI::set_library_name_for_test("plvtest_no_such_iphlp.dll");
    EXPECT_EQ(NPmcIpHelpAPI::load(), 0) << "bound already";
}

TEST(PmcLibraryTest, LoadingAndFreeingByMode)
{
    // Modes 0, 1 and 2 take the three loading paths, and each must give null for a library that
    // does not exist.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        HMODULE m = pmc_load_library("ws2_32.dll", mode);
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(pmc_load_library("plvtest_no_such_library.dll", mode), nullptr);
        EXPECT_TRUE(pmc_free_library(m, 0));
    }
    // Mode 1 frees on the NT platform only, which this is; other modes free nothing.
    EXPECT_TRUE(pmc_free_library(LoadLibraryA("ws2_32.dll"), 1));
    EXPECT_EQ(pmc_load_library(nullptr, 0), nullptr);
    EXPECT_FALSE(pmc_free_library(LoadLibraryA("ws2_32.dll"), 2));
    DWORD platform = 0;
    ASSERT_TRUE(pmc_get_os_platform(&platform));
    // 2 is VER_PLATFORM_WIN32_NT, the platform on which mode 1 frees.
    EXPECT_EQ(platform, 2u);
}

} // namespace
