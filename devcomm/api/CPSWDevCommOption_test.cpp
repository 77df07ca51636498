// The device option objects against a printer's agent (Net-SNMP's snmpd serving the printer's
// tables from a table file the test writes): the model check over the agent's sysObjectID, one
// refresh over a table of printers and the keys each gives, the requests the readers make as
// the agent counts them, the log lines of failing readers, and the conversions on their own.
// Skipped where snmpd is not installed.

#include "devcomm/api/CPSWPelmorZorvOption.h"
#include "devcomm/api/CPSWPluginUSMDefault.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/testhelpers/printer_agent.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using plvtest::Bytes;
using plvtest::CRelay;

// A text in the form the version parser accepts: it gives major 2, minor 10 and revision 7.
constexpr const char* kRom = "Printer Controller v2.10.7 - Processor";

// A device option object bound to the agent's own port (the object itself always asks port
// 161), with the protected operations within the tests' reach.
class CBoundOption : public CPSWPelmorZorvOption
{
public:
    // The base's Init, the agent's port, then the model check, as Init runs it. The time-out
    // of one try is generous: an agent on a loaded machine may be slow, and a request that goes
    // unanswered on purpose costs it once.
    LONG Bind(USHORT port, IPSWPluginUSM* plugin, ULONG timeoutMs = 3000, const char* address = "127.0.0.1",
              IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kProtocolIPv4)
    {
        // Qualified with the base class so that the Init of the derived class, which runs the
        // model check itself, is not used: the check would go out before the port is changed.
        const LONG status = CPSWDevCommOption::Init(protocol, address, plugin, timeoutMs, 0, 0);
        if (status != NPmcStatus::kOk) return status;
        // Must stand between the two calls: after Init, which sets up the target, and before the
        // first request of the model check.
        m_target.port = port;
        return is_supported_device();
    }
    // The time-out of one try of the clients the readers open from now on. A relay's policy
    // calls it while the refresh waits for that relay to answer the request at hand, so the
    // reader that runs next opens its client with it.
    void SetTryTimeout(ULONG timeoutMs) { m_target.timeout = timeoutMs; }
    using CPSWDevCommOption::ConvertMediumLevel;
    using CPSWDevCommOption::has_device_index;
    using CPSWDevCommOption::MediaDimensionToMediumSize;
};

// The printer's objects, rendered as the pass program's table file.
struct CDevice
{
    // Serves both as the row's instance and as the value of the first column, which is the one the
    // device reader compares with 10.
    int index;
    std::string description;
    int status;
};
struct CInputTray
{
    int type, dimUnit, feed, crossFeed, capacityUnit, capacity, level;
    std::string name, description, mediaType;
};
struct COutputTray
{
    int type;
    std::string name;
    int offsetStacking;
};

struct CPrinter
{
    // The order counts, because tests erase rows by position: 104 must stay the sixth row, and 184
    // and 188 the last two. The ROM text belongs to device 10, the second row.
    std::vector<CDevice> devices = {
        {1, "Sample laser printer", 2},
        {10, kRom, 2},
        {11, "Hard disk", 2},
        {102, "Scanner", 2},
        {103, "Copier", 2},
        {104, "Fax", 2},
        {107, "HCF", 2},
        {113, "Side tray", 2},
        {133, "HCF 2", 2},
        {135, "Tandem tray", 2},
        {136, "HCF A3", 2},
        {141, "SIP fax", 3},
        {163, "PF32", 2},
        {167, "PF35", 2},
        {168, "Center tray 2", 2},
        {169, "PF31", 2},
        {171, "Offset catch tray", 2},
        {184, "Finisher", 2},
        {188, "Finisher B", 2},
    };
    // The first two trays have the same sides the other way round, so they give the same size, 25,
    // with directions 3 and 2. The level -3 of the second gives no percentage. The third uses
    // units 3 and 7, which are not converted, so its size stays 10000 and its capacity and level
    // -1.
    std::vector<CInputTray> inputTrays = {
        {4, 4, 297000, 210000, 8, 250, 125, "Tray 1", "Upper cassette", "stationery"},
        {5, 4, 210000, 297000, 8, 100, -3, "Bypass", "Manual feed tray", "transparency"},
        {4, 3, 116900, 82700, 7, 500, 250, "Tray 3", "Lower cassette", "stationery"},
    };
    // The 3 of the second tray makes OffsetCatch true for the printer and OutputOffsetStacking
    // true for index 1 alone.
    std::vector<COutputTray> outputTrays = {{3, "Center tray", 2}, {3, "Side tray", 3}};
    // Held as text, so that a test can write the value just as it is to stand in the table.
    std::string memoryKb = "2048";
    // 3 is one of the two duplex paths and 1 is not, so DuplexModule needs the second row.
    std::vector<int> mediaPaths = {1, 3};
    // 179 is the value the reader looks for; 12 is there as a row it must pass over.
    std::vector<int> propDevices = {12, 179};
    std::string netWare = "PLV-SAP-UNIT";
    // In the order of the suffixes in kFax below. Only a 1 sets a kit, so the first kit stays
    // false and the second becomes true.
    std::vector<int> fax = {0, 1, 200};
    // The -2 checks that a negative answer is not stored: PaperSize8KSetting stays 0.
    std::vector<int> details = {1, -2, 3, 8, 1, 4}; // the sixth is the fax type
    // Each text is a row's instance, the device index and then the finisher part. Part 8 is what
    // makes the refresh ask for the booklet text.
    std::vector<std::string> finisherRows = {"1.2", "1.3", "1.8", "1.9", "1.12"};
    std::string booklet = "Max Impression = 50";
    int embeddedFax = 1;
    // The SIP fax limit first, then the fax limit. Text() reads both without a test, so the vector
    // must keep two entries, with -1 standing for a limit not given.
    std::vector<int> serviceLimits = {20, 30};
    std::vector<int> cardif = {7, -1, 3, 9, 2};

    std::string Text() const
    {
        std::string out;
        // Writes one line per object, with a dot before the name: the default memory size becomes
        // ".1.3.6.1.2.1.25.2.2.0 integer 2048".
        auto line = [&](const std::string& oid, const char* type, const std::string& value) {
            out += "." + oid + " " + type + " " + value + "\n";
        };
        auto number = [](int n) { return std::to_string(n); };
        // All three columns get the same instance, so that a walk finds each row complete; a row
        // lacking a value would end the reader with kNotFound.
        for (const CDevice& d : devices) {
            line("1.3.6.1.2.1.25.3.2.1.1." + number(d.index), "integer", number(d.index));
            line("1.3.6.1.2.1.25.3.2.1.3." + number(d.index), "string", d.description);
            line("1.3.6.1.2.1.25.3.2.1.5." + number(d.index), "integer", number(d.status));
        }
        for (size_t i = 0; i < inputTrays.size(); ++i) {
            const CInputTray& t = inputTrays[i];
            // Instances count from 1 while the vector counts from 0: the name of the second tray
            // stands at 1.3.6.1.2.1.43.8.2.1.13.1.2.
            const std::string row = ".1." + number(static_cast<int>(i + 1));
            const std::string column = "1.3.6.1.2.1.43.8.2.1.";
            line(column + "2" + row, "integer", number(t.type));
            line(column + "3" + row, "integer", number(t.dimUnit));
            line(column + "6" + row, "integer", number(t.feed));
            line(column + "7" + row, "integer", number(t.crossFeed));
            line(column + "8" + row, "integer", number(t.capacityUnit));
            line(column + "9" + row, "integer", number(t.capacity));
            line(column + "10" + row, "integer", number(t.level));
            line(column + "13" + row, "string", t.name);
            line(column + "18" + row, "string", t.description);
            line(column + "21" + row, "string", t.mediaType);
        }
        for (size_t i = 0; i < outputTrays.size(); ++i) {
            const std::string row = ".1." + number(static_cast<int>(i + 1));
            line("1.3.6.1.2.1.43.9.2.1.2" + row, "integer", number(outputTrays[i].type));
            line("1.3.6.1.2.1.43.9.2.1.7" + row, "string", outputTrays[i].name);
            line("1.3.6.1.2.1.43.9.2.1.24" + row, "integer", number(outputTrays[i].offsetStacking));
        }
        // An empty text leaves the object out of the table altogether.
        if (!memoryKb.empty()) line("1.3.6.1.2.1.25.2.2.0", "integer", memoryKb);
        for (size_t i = 0; i < mediaPaths.size(); ++i)
            line("1.3.6.1.2.1.43.13.4.1.9.1." + number(static_cast<int>(i + 1)), "integer",
                 number(mediaPaths[i]));
        for (size_t i = 0; i < propDevices.size(); ++i)
            line("1.3.6.1.4.1.297.2.9999.25.3.2.1.1." + number(static_cast<int>(i + 1)), "integer",
                 number(propDevices[i]));
        line("1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104", "string", netWare);
        static const char* const kFax[] = {"13124141", "13124142", "13124143"};
        // A shorter vector leaves the last objects out. It must not have more entries than kFax,
        // and the same goes for details and kDetails below.
        for (size_t i = 0; i < fax.size(); ++i)
            line(std::string("1.3.6.1.4.1.253.8.64.4.2.1.5.10.") + kFax[i], "integer", number(fax[i]));
        static const char* const kDetails[] = {"1.1.1", "1.1.2", "1.1.4", "1.1.5", "1.1.6", "104.1.1"};
        for (size_t i = 0; i < details.size(); ++i)
            line(std::string("1.3.6.1.4.1.253.8.53.13.2.1.6.") + kDetails[i], "integer", number(details[i]));
        // The same value in each row, as the reader takes the finisher part from the row's name
        // and only needs the value to be there.
        for (const std::string& row : finisherRows) line("1.3.6.1.2.1.43.30.1.1.9." + row, "integer", "3");
        line("1.3.6.1.4.1.253.8.53.13.2.1.8.124.6.1", "string", booklet);
        line("1.3.6.1.4.1.253.8.74.5.2.1.4.11", "integer", number(embeddedFax));
        line("1.3.6.1.4.1.253.8.74.6.2.1.7.52.101.763.1", "integer", number(serviceLimits[0]));
        line("1.3.6.1.4.1.253.8.74.6.2.1.7.11.101.764.1", "integer", number(serviceLimits[1]));
        // An empty vector writes no line, so the agent has none of these objects.
        for (size_t i = 0; i < cardif.size(); ++i)
            line("1.3.6.1.4.1.297.2.9999.960.101." + number(static_cast<int>(i + 1)) + ".0", "integer",
                 number(cardif[i]));
        return out;
    }
};

// A key's answer as text: the bool overload's "true"/"false", the long overload's number or
// the text overload's text, whichever type the key has; "status N" when none answers 0.
std::string Answer(const CPSWDevCommOption& option, const char* key, int index = 0)
{
    // The overloads are tried in turn, and only kNotSupported leads on to the next.
    // "NumberOfInputTray" is refused as bool and then answered as a number, "3".
    bool flag = false;
    LONG number = 0;
    const char* text = nullptr;
    LONG status = option.get_option(key, &flag, index);
    if (status == 0) return flag ? "true" : "false";
    // Any other status means that the overload knows the key but not the index:
    // "InputTrayMediaSize" with index 3 ends as "status -11" without the text overload being
    // asked.
    if (status != NPmcStatus::kNotSupported) return "status " + std::to_string(status);
    status = option.get_option(key, &number, index);
    if (status == 0) return std::to_string(number);
    if (status != NPmcStatus::kNotSupported) return "status " + std::to_string(status);
    status = option.get_option(key, &text, index);
    if (status == 0) return text;
    // Also the end for keys no overload knows. Keys are compared exactly, so "scanner" and
    // "Scanner " both give "status -5".
    return "status " + std::to_string(status);
}

// The value is the text Answer returns, so values of all three types and refusals can stand in one
// table.
struct CKey
{
    const char* key;
    int index;
    std::string value;
};

// Uses EXPECT rather than ASSERT, so that a wrong key does not hide the ones after it.
void ExpectKeys(const CPSWDevCommOption& option, const std::vector<CKey>& keys)
{
    for (const CKey& k : keys)
        EXPECT_EQ(Answer(option, k.key, k.index), k.value) << k.key << "[" << k.index << "]";
}

// Every key of the full printer above.
const std::vector<CKey> kFullPrinterKeys = {
    {"Scanner", 0, "true"},
    {"Copier", 0, "true"},
    {"FAXUnit", 0, "true"},
    {"HardDisk", 0, "true"},
    {"DuplexModule", 0, "true"},
    {"OffsetCatch", 0, "true"},
    {"InTrayMSI", 0, "true"},
    {"OutTraySide", 0, "true"},
    {"InTrayExistHCF", 0, "true"},
    {"InTrayExistHCF2", 0, "true"},
    {"InTrayExistTTM", 0, "true"},
    {"InTrayExistHCFA3", 0, "true"},
    {"InTrayExistHCFPF35", 0, "true"},
    {"InTrayExistHCFPF31", 0, "true"},
    {"InTrayExistHCFPF32", 0, "true"},
    {"InTrayExistSTM", 0, "true"},
    {"OutputOffsetStacking", 0, "false"},
    {"OutputOffsetStacking", 1, "true"},
    {"OutTrayOffsetCatch", 0, "true"},
    {"OutTrayCenter2", 0, "false"},
    {"Finisher", 0, "true"},
    {"FinisherStaple", 0, "true"},
    {"FinisherPunch", 0, "true"},
    {"FinisherPunchHole2", 0, "true"},
    {"FinisherPunchHole3", 0, "true"},
    {"FinisherPunchHole4", 0, "false"},
    {"FinisherBooklet", 0, "true"},
    {"FinisherFolder", 0, "true"},
    {"FAXISDNG4Kit", 0, "false"},
    {"FAXLineSwitchKit", 0, "true"},
    {"MemorySizeInKByte", 0, "2048"},
    {"MemorySizeInMByte", 0, "2"},
    {"FAXMaxSpeedDial", 0, "200"},
    {"FAXType", 0, "4"},
    {"NumberOfInputTray", 0, "3"},
    {"InputTrayIndex", 0, "1"},
    {"InputTrayIndex", 2, "3"},
    {"InputTrayType", 1, "5"},
    {"InputTrayMaxCapacityInSheets", 0, "250"},
    {"InputTrayMaxCapacityInSheets", 1, "100"},
    {"InputTrayMaxCapacityInSheets", 2, "-1"},
    {"InputTrayCurrentLevelInPercent", 0, "50"},
    {"InputTrayCurrentLevelInPercent", 1, "-1"},
    {"InputTrayCurrentLevelInPercent", 2, "-1"},
    {"InputTrayMediaSize", 0, "25"},
    {"InputTrayMediaDirection", 0, "3"},
    {"InputTrayMediaSize", 1, "25"},
    {"InputTrayMediaDirection", 1, "2"},
    {"InputTrayMediaSize", 2, "10000"},
    {"InputTrayMediaDirection", 2, "1"},
    {"InputTrayMediaDimFeedDirChosen", 0, "297000"},
    {"InputTrayMediaDimXFeedDirChosen", 0, "210000"},
    {"NumberOfOutputTray", 0, "2"},
    {"PrinterRomVersionMajor", 0, "2"},
    {"PrinterRomVersionMinor", 0, "10"},
    {"PrinterRomVersionRevision", 0, "7"},
    {"PaperSizeGroupSetting", 0, "1"},
    {"PaperSize8KSetting", 0, "0"}, // the printer said -2
    {"FinisherBookletImpression", 0, "50"},
    {"FinisherType", 0, "10"},
    {"PrintLimitedColorSetting", 0, "3"},
    {"UserPromptSetting", 0, "1"},
    {"MinPasswordLength", 0, "8"},
    {"SvcMonSIPFAXMaxAddressNum", 0, "20"},
    {"SvcMonFAXMaxAddressNum", 0, "30"},
    {"FAXSIPStatus", 0, "3"},
    {"EmbeddedFAXServiceStatus", 0, "1"},
    {"CardifExtPDIInfo1", 0, "7"},
    {"CardifExtPDIInfo2", 0, "0"}, // the printer said -1
    {"CardifExtPDIInfo3", 0, "3"},
    {"CardifExtPDIInfo4", 0, "9"},
    {"CardifExtPDIInfo5", 0, "2"},
    {"PrinterRomVersion", 0, kRom},
    {"SysName", 0, "plv-printer"},
    {"NetWareSAPUnitName", 0, "PLV-SAP-UNIT"},
    {"InputTrayName", 1, "Bypass"},
    {"InputTrayDescription", 0, "Upper cassette"},
    {"InputTrayMediaType", 1, "transparency"},
    {"OutputTrayName", 1, "Side tray"},
    // Indexed keys outside their rows, keys of another type and keys that do not exist.
    {"InputTrayName", 3, "status -11"},
    {"InputTrayName", -1, "status -11"},
    {"InputTrayMediaSize", 3, "status -11"},
    {"OutputTrayName", 2, "status -11"},
    {"OutputOffsetStacking", -1, "status -11"},
    {"scanner", 0, "status -5"},
    {"Scanner ", 0, "status -5"},
    {"", 0, "status -5"},
};

class CPSWDevCommOptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets an agent of its own with the full printer. A test that needs another
        // printer replaces the table with SetTable, without a new start. The skip in SetUp keeps
        // the test's body from running.
        if (!m_agent.Start(CPSWPelmorZorvOption::kModelA, CPrinter().Text()))
            GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed or does not start";
        // Community-based requests with the agent's "public".
        m_plugin.set_settings(0, nullptr);
    }

    plvtest::CPrinterAgent m_agent;
    // Belongs to the fixture, so it outlives the option objects in the test bodies, which are
    // given its address.
    CPSWPluginUSMDefault m_plugin;
};

// Checks one refresh from several sides: by the keys, against the agent's own tools, through
// misuse of the overloads, through copies, and after the table has been emptied.
TEST_F(CPSWDevCommOptionTest, RefreshAnswersEveryKeyOfThePrinter)
{
    CBoundOption option;
    ASSERT_EQ(option.Bind(m_agent.port(), &m_plugin), 0);
    ASSERT_EQ(option.refresh_options(), 0);
    ExpectKeys(option, kFullPrinterKeys);

    // What the readers stored is what the tools read from the same agent.
    EXPECT_EQ(m_agent.Tool("snmpget", "1.3.6.1.2.1.1.5.0 1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104"),
              ".1.3.6.1.2.1.1.5.0 \"" + Answer(option, "SysName") +
                  "\"\n.1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104 \"" + Answer(option, "NetWareSAPUnitName") +
                  "\"\n");
    // The expected output is built from the option's answers, so it fails when either side
    // differs. Index i of the option is row i + 1 of the table.
    std::string names;
    for (int i = 0; i < 3; ++i)
        names += ".1.3.6.1.2.1.43.8.2.1.13.1." + std::to_string(i + 1) + " \"" +
                 Answer(option, "InputTrayName", i) + "\"\n";
    EXPECT_EQ(m_agent.Tool("snmpwalk", "1.3.6.1.2.1.43.8.2.1.13"), names);
    const std::string devices = m_agent.Tool("snmpwalk", "1.3.6.1.2.1.25.3.2.1.5");
    // The walk prints one line per row, so the line count is the number of devices in CPrinter,
    // 19.
    EXPECT_EQ(std::count(devices.begin(), devices.end(), '\n'), 19) << devices;
    EXPECT_NE(devices.find(".1.3.6.1.2.1.25.3.2.1.5.141 3\n"), std::string::npos) << devices;
    int status = 0;
    EXPECT_TRUE(option.has_device_index(141, &status));
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(option.has_device_index(1, nullptr));
    // A mark that would be overwritten if has_device_index wrote a status for a device it does not
    // find.
    status = 99;
    EXPECT_FALSE(option.has_device_index(2, &status));
    EXPECT_EQ(status, 99);

    // Null arguments, the overload without keys, and a key asked through another type.
    bool flag = false;
    LONG number = 0;
    ULONG unsignedNumber = 0;
    const char* text = nullptr;
    // A null key or a null output gives -2, while a known key asked through the wrong type gives
    // -5 like an unknown one.
    EXPECT_EQ(option.get_option(nullptr, &flag, 0), -2);
    EXPECT_EQ(option.get_option("Scanner", static_cast<bool*>(nullptr), 0), -2);
    EXPECT_EQ(option.get_option(nullptr, &number, 0), -2);
    EXPECT_EQ(option.get_option("SysName", static_cast<const char**>(nullptr), 0), -2);
    EXPECT_EQ(option.get_option("NumberOfInputTray", &flag, 0), -5);
    EXPECT_EQ(option.get_option("SysName", &number, 0), -5);
    EXPECT_EQ(option.get_option("Scanner", &text, 0), -5);
    // The overload for ULONG has no keys, so even a key with a number is refused; a null key still
    // gives -2.
    EXPECT_EQ(option.get_option("NumberOfInputTray", &unsignedNumber, 0), -5);
    EXPECT_EQ(option.get_option(nullptr, &unsignedNumber, 0), -2);

    // A copy answers the same, model included; the next refresh empties first.
    CBoundOption copy(option);
    ExpectKeys(copy, kFullPrinterKeys);
    // The model identifier kept by the bind must be copied too, not just the values of the
    // refresh.
    EXPECT_TRUE(copy.is_supported_OID(CPSWPelmorZorvOption::kModelA));
    CBoundOption assigned;
    assigned = option;
    ExpectKeys(assigned, kFullPrinterKeys);
    // Without rows the walks find nothing, yet the refresh succeeds. The system name is still
    // answered because it comes from the agent itself; CPrinter::Text does not write it.
    m_agent.SetTable("");
    EXPECT_EQ(option.refresh_options(), 0);
    ExpectKeys(option, {{"Scanner", 0, "false"},
                        {"NumberOfInputTray", 0, "0"},
                        {"SysName", 0, "plv-printer"},
                        {"PrinterRomVersion", 0, ""},
                        {"NetWareSAPUnitName", 0, ""},
                        // What the get-data client reads from the agent's "no such name".
                        {"MemorySizeInKByte", 0, "-1"},
                        {"InputTrayName", 0, "status -11"},
                        {"FinisherType", 0, "0"},
                        {"CardifExtPDIInfo1", 0, "0"}});
    // The copy must not share its rows with the original, which has just been emptied.
    ExpectKeys(copy, {{"Scanner", 0, "true"}, {"NumberOfInputTray", 0, "3"}});
}

// Each row changes one aspect of the full printer, refreshes, and checks the status with the keys
// the change affects.
TEST_F(CPSWDevCommOptionTest, PrintersGiveTheirKeys)
{
    struct Row
    {
        const char* name;
        std::function<void(CPrinter&)> change;
        // What refresh_options is to return. The keys are checked after a failure too, to show how
        // far the refresh came.
        LONG status;
        std::vector<CKey> keys;
    };
    // Longer than the 63 characters a name field keeps.
    const std::string longName(100, 'n');
    const Row rows[] = {
        {"1023 kilobytes are 0 megabytes",
         [](CPrinter& p) { p.memoryKb = "1023"; },
         0,
         {{"MemorySizeInKByte", 0, "1023"}, {"MemorySizeInMByte", 0, "0"}}},
        {"a memory size is stored as read",
         [](CPrinter& p) { p.memoryKb = "-5"; },
         0,
         {{"MemorySizeInKByte", 0, "-5"}, {"MemorySizeInMByte", 0, "0"}}},
        {"device row 188 without 184",
         [](CPrinter& p) { p.devices.erase(p.devices.end() - 2); },
         0,
         {{"FinisherType", 0, "13"}, {"Finisher", 0, "true"}, {"OutTrayCenter2", 0, "false"}}},
        {"device row 168 without a finisher",
         [](CPrinter& p) { p.devices.erase(p.devices.end() - 2, p.devices.end()); },
         0,
         {{"FinisherType", 0, "0"}, {"Finisher", 0, "false"}, {"OutTrayCenter2", 0, "true"}}},
        {"finisher part 6 alone; instance 10.8 and a name without an instance set nothing",
         [](CPrinter& p) { p.finisherRows = {"1", "1.6", "10.8", "1.20", "1.06", "2.10"}; },
         0,
         {{"FinisherPunch", 0, "true"},
          {"FinisherPunchHole4", 0, "true"},
          {"FinisherPunchHole2", 0, "false"},
          {"FinisherPunchHole3", 0, "false"},
          {"FinisherStaple", 0, "false"},
          {"FinisherBooklet", 0, "false"},
          {"FinisherFolder", 0, "false"},
          {"FinisherBookletImpression", 0, "0"}}},
        {"sizes within 2000 of a size, and one beyond",
         [](CPrinter& p) {
             // 2000 more than 297000, and the other side 2000 more than 210000, so the tray still
             // matches size 25. The second tray's 212001 is one step further and matches nothing,
             // so its size stays 10000, while the feed dimension is kept as read.
             p.inputTrays[0].feed = 299000;
             p.inputTrays[0].crossFeed = 212000;
             p.inputTrays[1].feed = 212001;
             p.inputTrays[1].crossFeed = 297000;
         },
         0,
         {{"InputTrayMediaSize", 0, "25"},
          {"InputTrayMediaDirection", 0, "3"},
          {"InputTrayMediaSize", 1, "10000"},
          {"InputTrayMediaDirection", 1, "1"},
          {"InputTrayMediaDimFeedDirChosen", 1, "212001"}}},
        {"a booklet text in another form, and a number out of range",
         [](CPrinter& p) { p.booklet = "Max Impression: 50"; },
         0,
         {{"FinisherBooklet", 0, "true"}, {"FinisherBookletImpression", 0, "0"}}},
        {"a booklet number too large for 32 bits",
         [](CPrinter& p) { p.booklet = "Max Impression = 4294967346"; },
         0,
         {{"FinisherBookletImpression", 0, "0"}}},
        {"texts longer than their fields are cut",
         [&](CPrinter& p) {
             // The 100 characters are cut to 63 here and in the output tray, and the 300 of the
             // description to 255.
             p.inputTrays[0].name = longName;
             p.outputTrays[0].name = longName;
             p.inputTrays[0].description = std::string(300, 'd');
         },
         0,
         {{"InputTrayName", 0, std::string(63, 'n')},
          {"OutputTrayName", 0, std::string(63, 'n')},
          {"InputTrayDescription", 0, std::string(255, 'd')}}},
        {"60 device rows keep the first 50",
         [](CPrinter& p) {
             // The indexes run from 50 to 109 and the first 50 rows end at 99, so 102, 103 and 104
             // are read but not stored. With no row 10 there is no ROM version, and that alone is
             // no failure.
             p.devices.clear();
             for (int i = 0; i < 60; ++i) p.devices.push_back({50 + i, "Unit " + std::to_string(i), 2});
         },
         0,
         {{"Scanner", 0, "false"},
          {"Copier", 0, "false"},
          {"FAXUnit", 0, "false"},
          {"FAXType", 0, "0"},
          {"PrinterRomVersion", 0, ""}}},
        {"a ROM version in another form: -1 after the whole device table",
         [](CPrinter& p) { p.devices[1].description = "Printer Controller 2.10.7"; },
         -1,
         {{"PrinterRomVersion", 0, "Printer Controller 2.10.7"},
          {"PrinterRomVersionMajor", 0, "0"},
          {"Finisher", 0, "true"},
          {"FAXSIPStatus", 0, "3"},
          {"SysName", 0, "plv-printer"},
          {"NumberOfInputTray", 0, "0"},
          {"MemorySizeInKByte", 0, "0"}}},
        {"a ROM version number out of range",
         [](CPrinter& p) { p.devices[1].description = "Printer Controller v2.99999999999.7 - Processor"; },
         -1,
         {{"PrinterRomVersionMajor", 0, "0"},
          {"PrinterRomVersionMinor", 0, "0"},
          {"OutTraySide", 0, "true"}}},
        {"no device row 104: no fax values, the fax type not asked",
         [](CPrinter& p) { p.devices.erase(p.devices.begin() + 5); },
         0,
         {{"FAXUnit", 0, "false"},
          {"FAXLineSwitchKit", 0, "false"},
          {"FAXMaxSpeedDial", 0, "0"},
          {"FAXType", 0, "0"},
          {"MinPasswordLength", 0, "8"}}},
        {"a printer without any option",
         [](CPrinter& p) {
             // Starts again from the defaults, then takes away what sets an option.
             p = CPrinter();
             // The version row stays, so that the printer still has a version to read: major 1.
             p.devices = {{1, "Sample laser printer", 2}, {10, "Printer Controller v1.0.0 - Processor", 2}};
             // Keeps the first tray, which is of type 4, so InTrayMSI turns false. In the same way
             // the one output tray left has the stacking value 2.
             p.inputTrays.resize(1);
             p.outputTrays.resize(1);
             p.mediaPaths = {1};
             p.propDevices = {};
             p.finisherRows = {};
             // No cardif objects at all, while the next two members are present with negative
             // values. Both cases must leave the options at 0.
             p.cardif = {};
             p.embeddedFax = -1;
             // Two entries rather than none, because Text() reads both.
             p.serviceLimits = {-1, -1};
         },
         0,
         {{"Scanner", 0, "false"},
          {"HardDisk", 0, "false"},
          {"DuplexModule", 0, "false"},
          {"OffsetCatch", 0, "false"},
          {"InTrayMSI", 0, "false"},
          {"InTrayExistSTM", 0, "false"},
          {"Finisher", 0, "false"},
          {"FinisherStaple", 0, "false"},
          {"FinisherType", 0, "0"},
          {"OutTrayCenter2", 0, "false"},
          {"FAXSIPStatus", 0, "0"},
          {"EmbeddedFAXServiceStatus", 0, "0"},
          {"SvcMonFAXMaxAddressNum", 0, "0"},
          {"CardifExtPDIInfo1", 0, "0"},
          {"NumberOfInputTray", 0, "1"},
          {"NumberOfOutputTray", 0, "1"},
          {"PrinterRomVersionMajor", 0, "1"}}},
    };
    // One object goes through all rows, so a value that outlived its refresh would show up as a
    // wrong key in a later row.
    CBoundOption option;
    ASSERT_EQ(option.Bind(m_agent.port(), &m_plugin), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so that changes do not add up.
        CPrinter printer;
        row.change(printer);
        m_agent.SetTable(printer.Text());
        // Not an ASSERT, since some rows expect -1 and the keys are to be compared in any case.
        EXPECT_EQ(option.refresh_options(), row.status);
        ExpectKeys(option, row.keys);
    }
}

TEST_F(CPSWDevCommOptionTest, ReadersAskOnlyWhatThePrinterHas)
{
    // The requests that reached the pass program for the fax and detail-setting objects.
    auto asked = [&](const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& request : m_agent.Requests()) {
            // Finding the prefix at position 0 is a starts-with test. Cutting four characters
            // removes "get " and leaves the dot, which is why the expected names below begin with
            // one.
            if (request.rfind("get ." + prefix, 0) == 0) out.push_back(request.substr(4));
        }
        return out;
    };
    CBoundOption option;
    ASSERT_EQ(option.Bind(m_agent.port(), &m_plugin), 0);
    const std::string faxValues = "1.3.6.1.4.1.253.8.64.4.2.1.5.10.";
    const std::string details = "1.3.6.1.4.1.253.8.53.13.2.1.6.";
    const std::string booklet = "1.3.6.1.4.1.253.8.53.13.2.1.8.124.6.1";
    {
        SCOPED_TRACE("a printer with a fax unit and a booklet maker");
        // Drops the requests seen so far, so that the counts cover the refresh alone.
        m_agent.ClearRequests();
        ASSERT_EQ(option.refresh_options(), 0);
        // Compares the order as well as the names: the three values are asked in the order they
        // were added, each once.
        EXPECT_EQ(asked(faxValues),
                  (std::vector<std::string>{"." + faxValues + "13124141", "." + faxValues + "13124142",
                                            "." + faxValues + "13124143"}));
        // Five settings, and the fax type because device 104 is there.
        EXPECT_EQ(asked(details).size(), 6u);
        EXPECT_EQ(asked(booklet).size(), 1u);
    }
    {
        SCOPED_TRACE("without device row 104 and finisher part 8");
        CPrinter printer;
        // The sixth default row is device 104.
        printer.devices.erase(printer.devices.begin() + 5);
        // One finisher part is left, but not part 8, on which the booklet request depends.
        printer.finisherRows = {"1.2"};
        m_agent.SetTable(printer.Text());
        m_agent.ClearRequests();
        ASSERT_EQ(option.refresh_options(), 0);
        EXPECT_TRUE(asked(faxValues).empty());
        // The five settings are still asked; only the name ending in 104.1.1 is gone.
        EXPECT_EQ(asked(details), (std::vector<std::string>{"." + details + "1.1.1", "." + details + "1.1.2",
                                                            "." + details + "1.1.4", "." + details + "1.1.5",
                                                            "." + details + "1.1.6"}));
        EXPECT_TRUE(asked(booklet).empty());
        // Not asked, so it keeps its initial value, although the agent's table still offers a 4.
        EXPECT_EQ(Answer(option, "FAXType"), "0");
    }
}

// A request that is meant to be answered is waited for this long (and a relay waits as long
// for the agent's answer), however loaded the machine: only a request that goes unanswered on
// purpose ever times out, and each costs the short time-out once.
constexpr ULONG kAnsweredWaitMs = 60000;
// Spent in full by each request that is left unanswered on purpose.
constexpr ULONG kUnansweredWaitMs = 1500;

// The contents of a BER object identifier (no tag and length) for the dotted text.
Bytes OidContents(const std::string& text)
{
    // Expects at least two numbers and no dot at the front, since stoul throws on an empty piece.
    std::vector<unsigned long> ids;
    for (size_t i = 0; i < text.size();) {
        // For the last number find returns npos, and min turns that into the end of the text; i
        // then passes the end and the loop stops.
        const size_t end = std::min(text.find('.', i), text.size());
        ids.push_back(std::stoul(text.substr(i, end - i)));
        i = end + 1;
    }
    // The first two numbers share one byte: 1.3 becomes 1 * 40 + 3 = 43.
    Bytes out{static_cast<unsigned char>(ids[0] * 40 + ids[1])};
    for (size_t i = 2; i < ids.size(); ++i) {
        // Seven bits per byte, the highest group first, with the top bit set on all bytes but the
        // last. 297 is 2 * 128 + 41 and becomes 82 29 in hex; 9999 is 78 * 128 + 15 and becomes CE
        // 0F.
        Bytes id{static_cast<unsigned char>(ids[i] & 0x7F)};
        // The lowest group is already in place, so each higher one is put in front of it.
        for (unsigned long rest = ids[i] >> 7; rest; rest >>= 7)
            id.insert(id.begin(), static_cast<unsigned char>(0x80 | (rest & 0x7F)));
        out.insert(out.end(), id.begin(), id.end());
    }
    return out;
}

// Leaves one chosen request unanswered per row, then checks the status, how far the refresh came,
// and the wording of the log line.
TEST_F(CPSWDevCommOptionTest, FailingReadersAreLoggedInTheirFamily)
{
    struct Row
    {
        const char* name;
        const char* dropped; // requests naming objects under it go unanswered
        LONG status;
        const char* line; // the line the failure writes, or null for none
        std::vector<CKey> keys;
    };
    const Row rows[] = {
        {"the device table, whose texts end in \" Fail\"",
         "1.3.6.1.2.1.25.3.2.1.1",
         -203,
         "[CPSWDevCommOption::refresh_hrdevice_table] pGetData->get_data() Fail -203",
         {{"SysName", 0, "plv-printer"}, {"Scanner", 0, "false"}, {"MemorySizeInKByte", 0, "0"}}},
        {"the vendor's device table, whose texts do not",
         "1.3.6.1.4.1.297.2.9999.25",
         -203,
         "[CPSWDevCommOption::refresh_zqPropHrDevice_table] pGetData->get_data() -203",
         {{"DuplexModule", 0, "true"}, {"InTrayExistSTM", 0, "false"}, {"NetWareSAPUnitName", 0, ""}}},
        {"the embedded fax service, not logged",
         "1.3.6.1.4.1.253.8.74.5",
         -203,
         nullptr,
         {{"FinisherBookletImpression", 0, "50"}, {"SvcMonSIPFAXMaxAddressNum", 0, "0"}}},
        {"the service limits, whose failure does not end the refresh",
         "1.3.6.1.4.1.253.8.74.6",
         0,
         "[CPSWDevCommOption::refresh_qvn_svc_mon_service_detail_setting] pGetData->get_data() -203",
         {{"SvcMonSIPFAXMaxAddressNum", 0, "0"}, {"CardifExtPDIInfo1", 0, "7"}}},
        {"the model check",
         "1.3.6.1.2.1.1.2",
         -203,
         "[CPSWPelmorZorvOption::is_supported_device] pGetData->get_data() -203",
         {}},
    };
    // Records the lines of all rows, so it is emptied with take() before the refresh under test
    // and again after each row.
    plvtest::CRecordedLog log("PSW", NPmcLogLevel::kError);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes dropped = OidContents(row.dropped);
        const auto names = [&dropped](const Bytes& request) {
            // Searches the raw bytes of the request. The contents of a longer name begin with
            // those of its prefix, so requests for objects under the dropped name match as well.
            return std::search(request.begin(), request.end(), dropped.begin(), dropped.end()) != request.end();
        };
        // Declared before the relay, whose policy refers to it, so the relay is destroyed first.
        CBoundOption option;
        // An empty key list marks the row that tests the bind; there is no refresh to check keys
        // after.
        if (row.keys.empty()) {
            // The model check is the bind's one request.
            CRelay relay(
                m_agent.port(),
                [&](int, const Bytes& request) { return names(request) ? CRelay::EAction::kDrop : CRelay::EAction::kForward; },
                nullptr, kAnsweredWaitMs);
            EXPECT_EQ(option.Bind(relay.port(), &m_plugin, kUnansweredWaitMs), row.status);
            // One request also shows that an unanswered one is not sent again.
            EXPECT_EQ(relay.requests(), 1);
        } else {
            // A refresh asks the same requests in the same order each time over one table. A
            // first refresh, every request answered, finds the first request that names the
            // dropped objects; in the second, the relay gives the short time-out to the clients
            // opened after it answers the request before that one, and the long one back when
            // the dropped request arrives, so that the readers after it wait for their answers.
            std::atomic<bool> dropping{false};
            // The index of the first request that names the dropped objects, or -1 while there was
            // none.
            std::atomic<int> firstNaming{-1};
            // The index of the request after which new clients get the short time-out. No request
            // has index -1, so nothing is shortened until it is set.
            std::atomic<int> shortenAfter{-1};
            CRelay relay(
                m_agent.port(),
                [&](int index, const Bytes& request) {
                    if (!names(request)) {
                        if (index == shortenAfter) option.SetTryTimeout(kUnansweredWaitMs);
                        return CRelay::EAction::kForward;
                    }
                    if (!dropping) {
                        int none = -1;
                        // Stores the index only while the value is still -1, so later requests of
                        // the same walk do not replace the first.
                        firstNaming.compare_exchange_strong(none, index);
                        return CRelay::EAction::kForward;
                    }
                    // The client waiting for this request already has the short time-out, so the
                    // change affects only the clients opened after it.
                    option.SetTryTimeout(kAnsweredWaitMs);
                    return CRelay::EAction::kDrop;
                },
                nullptr, kAnsweredWaitMs);
            ASSERT_EQ(option.Bind(relay.port(), &m_plugin, kAnsweredWaitMs), 0);
            // Requests are numbered from 0, so the count after the bind is also the index of the
            // refresh's first request.
            const int firstRefresh = relay.requests();
            ASSERT_EQ(option.refresh_options(), 0);
            // Also catches a name that no request contains, as firstNaming is then still -1.
            ASSERT_GE(firstNaming.load(), firstRefresh) << "no request names " << row.dropped;
            // If the bind takes one request and index 4 is the first hit, three requests come
            // before it. If 40 requests have passed when the second refresh starts, the drop falls
            // on index 43 and shortenAfter becomes 42.
            const int before = firstNaming - firstRefresh; // requests of the refresh before it
            (void)log.take();
            // Set only between the refreshes, so the first one is answered in full.
            dropping = true;
            // With nothing before the dropped request, no answered request of this refresh could
            // trigger the change, so the short time-out is set at once.
            if (before == 0)
                option.SetTryTimeout(kUnansweredWaitMs);
            else
                shortenAfter = relay.requests() + before - 1;
            EXPECT_EQ(option.refresh_options(), row.status);
            ExpectKeys(option, row.keys);
        }
        // A row without a line must leave the log empty, while the others only need to contain
        // theirs.
        const std::string written = log.take();
        if (row.line)
            EXPECT_NE(written.find(row.line), std::string::npos) << written;
        else
            EXPECT_EQ(written, "");
    }
}

TEST_F(CPSWDevCommOptionTest, CommunityOfEveryReader)
{
    plvtest::CRecordedLog log("PSW", NPmcLogLevel::kError);
    // The agent leaves a request with a community it does not know unanswered: those binds ask
    // the agent itself with the short time-out; the relay counts the requests of the others,
    // which it waits for with the long one.
    CRelay relay(m_agent.port(), nullptr, nullptr, kAnsweredWaitMs);
    // Shared by all the blocks; each sets its community before it binds, since the one set before
    // would otherwise still hold.
    CBoundOption option;
    {
        SCOPED_TRACE("a community the agent does not know goes unanswered");
        option.SetCommunityStr("plv-unknown");
        EXPECT_EQ(option.Bind(m_agent.port(), &m_plugin, kUnansweredWaitMs), -203);
    }
    {
        SCOPED_TRACE("a community longer than 255 characters is refused, and no request is made");
        // 7 + 249 = 256 characters, one more than is accepted.
        const std::string secret = "private" + std::string(249, 'x');
        option.SetCommunityStr(secret.c_str());
        EXPECT_EQ(option.Bind(relay.port(), &m_plugin, kAnsweredWaitMs), -2);
        // The refresh refuses as well, not only the bind: the first reader cannot open its client
        // and its status is returned.
        EXPECT_EQ(option.refresh_options(), -2);
        EXPECT_EQ(relay.requests(), 0);
        const std::string written = log.take();
        EXPECT_NE(written.find("the community is too long"), std::string::npos) << written;
        // The log may say that the community is too long but must not contain it; the run of x
        // would give it away.
        EXPECT_EQ(written.find("xxxx"), std::string::npos) << written;
    }
    {
        SCOPED_TRACE("255 characters fit; the agent's own community then binds");
        // The longest length accepted. The bind now gets as far as the agent, which leaves it
        // unanswered, so the status is -203 and not -2.
        option.SetCommunityStr(std::string(255, 'c').c_str());
        EXPECT_EQ(option.Bind(m_agent.port(), &m_plugin, kUnansweredWaitMs), -203);
        option.SetCommunityStr("private");
        EXPECT_EQ(option.Bind(relay.port(), &m_plugin, kAnsweredWaitMs), 0);
        EXPECT_EQ(option.refresh_options(), 0);
        EXPECT_EQ(Answer(option, "SysName"), "plv-printer");
        // The bind accounts for one request, so a larger count shows that the readers' requests
        // passed the relay too.
        EXPECT_GT(relay.requests(), 1);
    }
}

TEST_F(CPSWDevCommOptionTest, RefreshesOverSnmpV3WithTheDefaultUser)
{
    // Configures the default user, which is taken when the record names none.
    PlvSetSetting(CPSWPluginUSMDefault::kUserNameSetting, plvtest::kMd5Des.name);
    PlvSetSetting(CPSWPluginUSMDefault::kAuthPassPhraseSetting, plvtest::kMd5Des.authPhrase);
    PlvSetSetting(CPSWPluginUSMDefault::kPrivPassPhraseSetting, plvtest::kMd5Des.privPhrase);
    CPSWPluginUSMDefault plugin;
    // Zeroed, so its user name is empty and the configured user applies.
    PSWSnmpV3Settings record = {};
    // Not a level or a protocol: the defaults authPriv, HMAC-MD5 and DES.
    record.security_level = 5;
    record.auth_protocol = -1;
    record.priv_protocol = 9;
    // 2 with a record selects SNMPv3, where the fixture's 0 with no record selects a community.
    plugin.set_settings(2, &record);
    CBoundOption option;
    EXPECT_EQ(option.Bind(m_agent.port(), &plugin), 0);
    EXPECT_EQ(option.refresh_options(), 0);
    // The same keys as over a community: the way of asking must not change the answers.
    ExpectKeys(option, kFullPrinterKeys);

    // Another user of the record, one the agent does not know: refused by the agent.
    std::strcpy(record.user_name, "plvstranger");
    // The name in the record comes before the configured one, which is still set.
    plugin.set_settings(2, &record);
    CBoundOption stranger;
    EXPECT_NE(stranger.Bind(m_agent.port(), &plugin), 0);
    // The agent did not give its identifier, so there is nothing that even "1" could match.
    EXPECT_FALSE(stranger.is_supported_OID("1"));
    // Cleared before the next plug-in is tried, so that no default is left to fall back on.
    PlvClearSetting(CPSWPluginUSMDefault::kUserNameSetting);
    PlvClearSetting(CPSWPluginUSMDefault::kAuthPassPhraseSetting);
    PlvClearSetting(CPSWPluginUSMDefault::kPrivPassPhraseSetting);

    // With no default user configured and none in the record, no user is sent at all: the
    // agent refuses the request.
    CPSWPluginUSMDefault unconfigured;
    record.user_name[0] = '\0';
    unconfigured.set_settings(2, &record);
    // The case below only means something when neither source gives a name.
    ASSERT_STREQ(unconfigured.get_user_name(), "");
    CBoundOption nobody;
    EXPECT_NE(nobody.Bind(m_agent.port(), &unconfigured), 0);
    // As with the stranger, a refused bind keeps no identifier.
    EXPECT_FALSE(nobody.is_supported_OID("1"));
}

TEST(CPSWPelmorZorvOptionTest, AcceptsOnlyTheTwoModels)
{
    struct Row
    {
        const char* sysObjectId;
        LONG status;
    };
    const Row rows[] = {
        {CPSWPelmorZorvOption::kModelA, 0},  {CPSWPelmorZorvOption::kModelB, 0},
        {"1.3.6.1.4.1.53303.5.0.1.2.4", -2}, // a further sub-identifier: the comparison is exact
        {"1.3.6.1.4.1.53303.5.0.1.3", -2},   {"1.3.6.1.4.1.8072.3.2.10", -2},
    };
    CPSWPluginUSMDefault plugin;
    plugin.set_settings(0, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sysObjectId);
        // The identifier is set when an agent starts, so each row needs an agent of its own.
        plvtest::CPrinterAgent agent;
        if (!agent.Start(row.sysObjectId, ""))
            GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed or does not start";
        // Makes sure that the agent really reports this identifier, so that a refusal below is due
        // to the comparison.
        EXPECT_EQ(agent.Tool("snmpget", "1.3.6.1.2.1.1.2.0"),
                  ".1.3.6.1.2.1.1.2.0 ." + std::string(row.sysObjectId) + "\n");
        CBoundOption option;
        EXPECT_EQ(option.Bind(agent.port(), &plugin), row.status);
        // Refused or not, the printer's identifier is kept, and any leading part of it matches.
        const std::string id = row.sysObjectId;
        EXPECT_TRUE(option.is_supported_OID(id.c_str()));
        // The match goes by text and not by sub-identifier: "1.3.6.1.4.1.8072.3.2.10" without its
        // last two characters ends in a dot and still matches.
        EXPECT_TRUE(option.is_supported_OID(id.substr(0, id.size() - 2).c_str()));
        // An empty or null text counts as a leading part of any identifier.
        EXPECT_TRUE(option.is_supported_OID(""));
        EXPECT_TRUE(option.is_supported_OID(nullptr));
        // A text longer than the identifier does not match, even though it begins with it.
        EXPECT_FALSE(option.is_supported_OID((id + ".1").c_str()));
        EXPECT_FALSE(option.is_supported_OID("1.3.6.1.4.1.9"));
    }
}

// Runs without an agent: each call must be refused with -2 before a request is made.
TEST(CPSWPelmorZorvOptionTest, InitRefusesWhatItCannotBind)
{
    CPSWPluginUSMDefault plugin;
    CBoundOption option;
    EXPECT_EQ(option.Init(IPmcNetworkAddress::kProtocolNoTransport, "127.0.0.1", &plugin, 500, 0, 0), -2);
    EXPECT_EQ(option.Init(IPmcNetworkAddress::kProtocolNone, "127.0.0.1", &plugin, 500, 0, 0), -2);
    EXPECT_EQ(option.Init(IPmcNetworkAddress::kProtocolIPv4, "127.0.0.1", nullptr, 500, 0, 0), -2);
    // 64 digits, more than an address may have here.
    EXPECT_EQ(
        option.Init(IPmcNetworkAddress::kProtocolIPv4, std::string(64, '1').c_str(), &plugin, 500, 0, 0), -2);
    // An address of another protocol than the one given: refused before any request.
    EXPECT_EQ(option.Bind(9, &plugin, 3000, "::1", IPmcNetworkAddress::kProtocolIPv4), -2);
    // The port is arbitrary, as the bind fails before it sends anything.
    EXPECT_EQ(option.Bind(9, &plugin, 3000, "127.0.0.1", IPmcNetworkAddress::kProtocolIPv6), -2);
    // Refused calls leave no identifier behind.
    EXPECT_FALSE(option.is_supported_OID("1"));
}

TEST(CPSWDevCommOptionConversionTest, MediaSizesAndLevels)
{
    struct Size
    {
        LONG unit, feed, crossFeed, size, direction;
    };
    // Both sides may be off by up to 2000 either way: 295000 by 208000 and 299000 by 212000 match
    // like 297000 by 210000, but 212001 does not. In these rows the direction is 3 when the feed
    // side is the longer one and 2 when it is the shorter. A square, unit 3, and zero or negative
    // sides match nothing.
    const Size sizes[] = {
        {4, 297000, 210000, 25, 3}, {4, 210000, 297000, 25, 2},    {4, 210000, 210000, -9, -9},
        {4, 299000, 212000, 25, 3}, {4, 295000, 208000, 25, 3},    {4, 297000, 212001, -9, -9},
        {4, 279400, 215900, 1, 3},  {4, 235000, 120000, 10013, 3}, {4, 1456000, 1030000, 81, 3},
        {3, 2970, 2100, -9, -9},    {4, -1, 210000, -9, -9},       {4, 297000, -1, -9, -9},
        {4, 0, 0, -9, -9},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.unit) + ": " + std::to_string(s.feed) + " x " +
                     std::to_string(s.crossFeed));
        // -9 is a mark that no row expects from a conversion, so a -9 in the table means that the
        // output was left untouched.
        LONG size = -9, direction = -9;
        CBoundOption::MediaDimensionToMediumSize(s.unit, s.feed, s.crossFeed, &size, &direction);
        EXPECT_EQ(size, s.size);
        EXPECT_EQ(direction, s.direction);
    }
    struct Level
    {
        LONG unit, capacity, level, maxOut, percent;
    };
    // Percentages are cut, not rounded: 499 of 500 is 99.8 and gives 99. A capacity of 0 or less
    // is passed on as it is, without a percentage, and so is a capacity of 1 with the largest
    // 32-bit level, whose percentage would not fit. Unit 7 writes neither output.
    const Level levels[] = {
        {8, 250, 125, 250, 50}, {8, 250, -3, 250, -1},   {8, 0, 10, 0, -1},     {8, -5, 10, -5, -1},
        {8, 500, 499, 500, 99}, {8, 250, 250, 250, 100}, {7, 250, 125, -9, -9}, {8, 1, 2147483647, 1, -1},
    };
    for (const Level& l : levels) {
        SCOPED_TRACE(std::to_string(l.unit) + ": " + std::to_string(l.level) + " of " +
                     std::to_string(l.capacity));
        // The same mark as for the sizes; it tells an untouched percentage from the -1 written
        // when there is none.
        LONG maxOut = -9, percent = -9;
        CBoundOption::ConvertMediumLevel(l.unit, l.capacity, l.level, &maxOut, &percent);
        EXPECT_EQ(maxOut, l.maxOut);
        EXPECT_EQ(percent, l.percent);
    }
}

} // namespace
