// The monitor's program in a network namespace that the test makes, with a network of its own
// (10.88.0.0/24 on one end of a veth pair) and a listener on every address of the namespace at the
// printer's port: a "PrintPortInUse" that is empty, malformed or a broadcast address makes the
// monitor send nothing, so the listener hears nothing; the namespace's own unicast address is
// heard. Needs root (CAP_SYS_ADMIN) and iproute2; skipped with a message where a namespace
// cannot be made.

#include "monitor/testhelpers/monitor_fixture.h"

#include "platform/ini.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace {

using monitortest::Set;
using monitortest::Setting;
using monitortest::WinIni;

bool Sh(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class MonitorNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        static const unsigned run = std::random_device{}() % 1000000;
        m_namespace = "plvmon" + std::to_string(run) + "x" + std::to_string(counter++);
        if (!Sh("ip netns add " + m_namespace))
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        m_made = true;
        const std::string in = "ip -n " + m_namespace + " ";
        ASSERT_TRUE(Sh(in + "link set lo up") && Sh(in + "link add va type veth peer name vb") &&
                    Sh(in + "addr add 10.88.0.1/24 broadcast 10.88.0.255 dev va") &&
                    Sh(in + "link set va up") && Sh(in + "link set vb up"))
            << "setting up the namespace failed";
        monitortest::MakeProgramFolder(true);
        Set(Stm::kCommandSection, u"MaxCount", u"1");
        Set(Stm::kCommandSection, u"Cmd1", u"SET A");
    }
    void TearDown() override
    {
        StopListener();
        if (m_made) Sh("ip netns del " + m_namespace);
    }

    // The listener: the responder tool on every address of the namespace at port 9101.
    void StartListener()
    {
        const std::string script = plvtest::Root() + "/printer.txt";
        plvtest::WriteHostFile(script, "? SET A;\n= CODE=00020\n");
        m_log = plvtest::Root() + "/heard.txt";
        const std::string portFile = plvtest::Root() + "/port.txt";
        std::filesystem::remove(portFile);
        const std::string tool = plvtest::BuiltProgram("monitor/plvmon_responder");
        m_listener = ::fork();
        if (m_listener == 0) {
            ::execlp("ip", "ip", "netns", "exec", m_namespace.c_str(), tool.c_str(), "--script",
                     script.c_str(), "--address", "0.0.0.0", "--port", "9101", "--log", m_log.c_str(),
                     "--port-file", portFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        (void)plvtest::WaitUntil([&] { return !plvtest::ReadHostFile(portFile).empty(); });
        ASSERT_EQ(plvtest::ReadHostFile(portFile), "9101\n");
    }
    // What the listener heard, once it has ended.
    std::string StopListener()
    {
        if (m_listener <= 0) return {};
        ::kill(m_listener, SIGTERM);
        ::waitpid(m_listener, nullptr, 0);
        m_listener = 0;
        return plvtest::ReadHostFile(m_log);
    }
    int RunMonitor()
    {
        const std::string command = "ip netns exec " + m_namespace + " env PLV_MONITORPRINTERPORT=9101 '" +
                                    plvtest::BuiltProgram("monitor/plvmon") + "' CMD 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_namespace;
    bool m_made = false;
    pid_t m_listener = 0;
    std::string m_log;
};

TEST_F(MonitorNamespaceTest, NoCommandGoesToEveryDeviceOfTheNetwork)
{
    struct
    {
        const char* name;
        const char16_t* address;
        std::string heard;
        const char* result;
        const char* connect;
    } rows[] = {
        {"an empty address", u"", "", "0", "(missing)"},
        {"a malformed address", u"10.88.0.", "", "0", "(missing)"},
        {"the network's broadcast address", u"10.88.0.255", "", "0", "(missing)"},
        {"the broadcast address", u"255.255.255.255", "", "0", "(missing)"},
        {"the printer's own address", u"10.88.0.1", "SET A;\n", "1", "1"},
    };
    StartListener();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WriteProfileStringW(Stm::kPrinterSection, u"Connect", nullptr));
        monitortest::SetPrinterAddress(row.address);
        const std::string before = plvtest::ReadHostFile(m_log);
        EXPECT_EQ(RunMonitor(), 0);
        // The listener writes down what it hears, in its own time.
        (void)plvtest::WaitUntil(
            [&] { return plvtest::ReadHostFile(m_log).size() >= before.size() + row.heard.size(); });
        EXPECT_EQ(plvtest::ReadHostFile(m_log).substr(before.size()), row.heard);
        EXPECT_EQ(Setting(Stm::kCommandSection, u"Result"), row.result);
        EXPECT_EQ(WinIni(Stm::kPrinterSection, u"Connect"), row.connect) << "the socket is made only to send";
    }
    EXPECT_EQ(StopListener(), "SET A;\n");
}

} // namespace
