/*
 * Tests the spooler through its public calls, with each test starting from a driver and a printer
 * that the fixture installs on the FILE: port. Results are read back along a second path where one
 * exists: the registry for printer data and port settings, the host's files for spooled and
 * delivered bytes. Helpers do the repeated work, such as asking for a buffer's size before filling
 * it, opening handles and printing a whole document. Settings stand in for the current user, their
 * rights, the computer's name and the spooler's running state, and are changed in the middle of
 * tests. The last part adds ports and checks delivery to files and TCP listeners, with child
 * processes and threads where several callers must work at once.
 */
#include "platform/spooler.h"
#include "platform/spooler_claim.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char16_t* kPrinter = u"Plv Test Printer";
constexpr const char16_t* kDriver = u"Plv Sample Driver";
// Ends in a backslash, so that Installed can append a bare file name.
constexpr const char16_t* kInstalled = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// The Windows path of a file in the driver folder. To look at the file itself, a test passes it on
// to PlvMapPath.
std::u16string Installed(const char16_t* name)
{
    return std::u16string(kInstalled) + name;
}

// Runs a call of the two-call protocol three times: without a buffer, with one byte too few
// and with the size it asked for; returns the filled buffer.
std::vector<BYTE> Fetch(const std::function<BOOL(LPBYTE, DWORD, LPDWORD)>& call)
{
    DWORD needed = 0;
    SetLastError(0);
    // With no buffer the call must fail and tell the size. A call with nothing to return would
    // need 0 bytes and fail the checks below, so Fetch is not for lists that may be empty.
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GT(needed, 0u);
    // The 16 bytes past the size are a guard: with a needed size of 100, bytes 100 to 115 must
    // still be 0xCD after the good call.
    std::vector<BYTE> buf(needed + 16, 0xCD);
    DWORD again = 0;
    // One byte too few must fail like no buffer at all, ask for the same size and write nothing.
    EXPECT_FALSE(call(buf.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(buf[0], 0xCD) << "a small buffer stays untouched";
    EXPECT_TRUE(call(buf.data(), needed, &again)) << GetLastError();
    for (size_t i = needed; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xCD) << "written past the size at " << i;
    // Shrinking does not move the bytes, and returning the vector hands over its storage. The
    // pointers inside the records therefore stay valid; in a copy of the vector they would still
    // point at the original.
    buf.resize(needed);
    return buf;
}

// Copies record number index out of the buffer, counting in records of T from its start. The index
// is not checked, so tests compare the returned count first.
template <typename T> T At(const std::vector<BYTE>& buf, size_t index = 0)
{
    T value;
    std::memcpy(&value, buf.data() + index * sizeof(T), sizeof(T));
    return value;
}

// The text a packed pointer names, checked to lie inside the buffer.
std::u16string Text(const std::vector<BYTE>& buf, const WCHAR* p)
{
    // A null pointer gets a text of its own, so that a test can tell it from an empty string.
    if (!p) return u"<null>";
    const auto* b = reinterpret_cast<const BYTE*>(p);
    // Checks where the text starts, not where it ends. A failure is reported and the text is still
    // read.
    EXPECT_TRUE(b >= buf.data() && b < buf.data() + buf.size()) << "a string outside the buffer";
    return std::u16string(p);
}

// Splits a list of texts that ends with an empty one: for a, NUL, bc, NUL, NUL it gives a and bc,
// stepping over 2 and then 3 characters. Null gives an empty list.
std::vector<std::u16string> MultiText(const WCHAR* p)
{
    std::vector<std::u16string> out;
    while (p && *p) {
        out.emplace_back(p);
        p += out.back().size() + 1;
    }
    return out;
}

// Builds a DEVMODE with private driver bytes behind its fixed part. The device name is copied
// without its NUL, so it must be shorter than its field; the cleared structure supplies the end.
std::vector<BYTE> MakeDevmode(const char16_t* device, SHORT paper, size_t extra)
{
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra);
    // Filled as a structure of its own and then copied, because the byte vector is only storage.
    DEVMODEW dm{};
    std::memcpy(dm.dmDeviceName, device, std::char_traits<char16_t>::length(device) * 2);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = static_cast<WORD>(extra);
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = paper;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    std::memcpy(bytes.data(), &dm, sizeof dm);
    // The private bytes run 1, 4, 7 and so on, so a lost, shifted or cleared tail shows in a
    // comparison.
    for (size_t i = 0; i < extra; ++i) bytes[sizeof dm + i] = static_cast<BYTE>(i * 3 + 1);
    return bytes;
}

// The length comes from the DEVMODE's own two sizes, fixed and private part together. Null gives
// no bytes, which lets a test compare with an empty vector.
std::vector<BYTE> DevmodeBytes(const DEVMODEW* dm)
{
    if (!dm) return {};
    const auto* b = reinterpret_cast<const BYTE*>(dm);
    return std::vector<BYTE>(b, b + dm->dmSize + dm->dmDriverExtra);
}

// Owns one printer handle and closes it at the end of its scope, also when an assertion leaves the
// test early. Copying is ruled out, since two owners would close the same handle twice.
class CPrinter
{
public:
    CPrinter() = default;
    ~CPrinter()
    {
        // The result is not looked at here. A test that cares whether closing works calls Close
        // instead.
        if (m_h) ClosePrinter(m_h);
    }
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    HANDLE get() const { return m_h; }
    // For OpenPrinterW to write into. The object should be empty then, as a handle already held
    // would be overwritten and not closed.
    HANDLE* out() { return &m_h; }
    void Close()
    {
        if (m_h) {
            EXPECT_TRUE(ClosePrinter(m_h));
        }
        // Cleared so that the destructor does not close the handle a second time.
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

// Gives each test a folder of driver files and an installed printer, and hands out handles with
// full rights or with the use right.
class SpoolerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source = plvtest::Root() + "/src";
        ASSERT_TRUE(PlvCreateHostFolders(m_source));
        // Each file's content names the file, so a copy that ended up under the wrong name is
        // noticed.
        for (const char* f :
             {"plvrend.dll", "model.gpd", "plvui.dll", "b.dxd", "a.dxdt", "model.cfg", "help.hlp"})
            plvtest::WriteHostFile(m_source + "/" + f, std::string("contents of ") + f);
        // FILE: has no file of its own, so a job without an output file stays queued there, where
        // the tests can look at it.
        ASSERT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_SUCCESS);
    }

    // Describes an installation without doing it. Tests change the result, for example its
    // dependent files, before they pass it to PlvInstallPrinter.
    PlvPrinterSetup PrinterSetup(const char16_t* printer, PlvPortSetup port) const
    {
        PlvPrinterSetup s;
        s.sourceFolder = m_source;
        s.driverName = kDriver;
        s.driverFile = u"plvrend.dll";
        s.dataFile = u"model.gpd";
        s.configFile = u"plvui.dll";
        s.helpFile = u"help.hlp";
        // Deliberately not in alphabetical order: the driver tests expect the list back just like
        // this.
        s.dependentFiles = {u"b.dxd", u"a.dxdt", u"model.cfg"};
        s.monitorName = u"Plv Language Monitor";
        s.port = std::move(port);
        s.printerName = printer;
        s.comment = u"For tests";
        s.location = u"Room 1";
        return s;
    }

    // The assertion inside ends this helper and not the test that called it; the test then goes on
    // with an empty handle.
    void OpenAdmin(CPrinter* p, const char16_t* name = kPrinter)
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name, p->out(), &defaults)) << GetLastError();
    }
    // Without defaults the handle gets the use right alone, as a plain user's program would have
    // it.
    void OpenUse(CPrinter* p, const char16_t* name = kPrinter)
    {
        ASSERT_TRUE(OpenPrinterW(name, p->out(), nullptr)) << GetLastError();
    }

    std::string m_source;
};

TEST_F(SpoolerTest, InstallerCopiesTheFilesAndRegistersPortAndPrinter)
{
    for (const char* f :
         {"plvrend.dll", "model.gpd", "plvui.dll", "b.dxd", "a.dxdt", "model.cfg", "help.hlp"}) {
        // Tells a file that could not be read from one that is empty.
        bool ok = false;
        EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(Installed(PlvUtf8ToUtf16(f).c_str())), &ok),
                  std::string("contents of ") + f);
        EXPECT_TRUE(ok) << f;
    }
    WCHAR dir[MAX_PATH];
    DWORD needed = 0;
    ASSERT_TRUE(
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
    EXPECT_EQ(std::u16string(dir), u"C:\\Windows\\System32\\spool\\drivers\\x64");
    // The size is counted in bytes with the ending NUL, so it is twice the characters plus one.
    EXPECT_EQ(needed, (std::u16string(dir).size() + 1) * 2);

    // Again, and with a second printer on a Standard TCP/IP port: nothing doubles.
    ASSERT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_SUCCESS);
    ASSERT_EQ(PlvInstallPrinter(PrinterSetup(
                  u"Plv Net", PlvPortSetup{u"IP_10.0.0.5", EPlvPortKind::StandardTcpRaw, u"10.0.0.5", 9100})),
              ERROR_SUCCESS);
    DWORD count = 0;
    const std::vector<BYTE> printers = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, b, cb, n, &count);
    });
    // Two, although three installations ran: installing the first printer again added nothing.
    ASSERT_EQ(count, 2u);
    // The printer installed last comes first here, as the list goes by name and not by age.
    EXPECT_EQ(Text(printers, At<PRINTER_INFO_5W>(printers, 0).pPrinterName), u"Plv Net");
    EXPECT_EQ(Text(printers, At<PRINTER_INFO_5W>(printers, 0).pPortName), u"IP_10.0.0.5");
    EXPECT_EQ(Text(printers, At<PRINTER_INFO_5W>(printers, 1).pPrinterName), kPrinter);

    const std::vector<BYTE> ports =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return EnumPortsW(nullptr, 2, b, cb, n, &count); });
    // The two ports the printers were installed on, FILE: just once although it was asked for
    // twice.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Text(ports, At<PORT_INFO_2W>(ports, 0).pPortName), u"FILE:");
    EXPECT_EQ(Text(ports, At<PORT_INFO_2W>(ports, 0).pMonitorName), u"Local Port");
    EXPECT_EQ(Text(ports, At<PORT_INFO_2W>(ports, 1).pPortName), u"IP_10.0.0.5");
    EXPECT_EQ(Text(ports, At<PORT_INFO_2W>(ports, 1).pMonitorName), u"Standard TCP/IP Port");

    HKEY key = nullptr;
    // Reads the port's settings through the registry calls, as they are kept under the monitor's
    // key and other programs look for them there.
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\"
                      u"IP_10.0.0.5",
                      0, KEY_READ, &key),
        ERROR_SUCCESS);
    WCHAR host[64];
    DWORD size = sizeof host, number = 0, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"HostName", nullptr, &type, reinterpret_cast<LPBYTE>(host), &size), 0);
    EXPECT_EQ(std::u16string(host), u"10.0.0.5");
    // The size goes in as the room and comes out as the length, so it must be set again before the
    // next value.
    size = sizeof number;
    EXPECT_EQ(RegQueryValueExW(key, u"PortNumber", nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size),
              0);
    EXPECT_EQ(number, 9100u);
    RegCloseKey(key);
}

TEST_F(SpoolerTest, GetPrinterAnswersEachLevel)
{
    // The 40 private bytes check that levels 2 and 8 return the driver's part too.
    const std::vector<BYTE> devmode = MakeDevmode(kPrinter, DMPAPER_A4, 40);
    {
        // The scope closes the administrator's handle before anything is read, so what the use
        // handle shows below was stored and not just held by the first handle.
        CPrinter admin;
        OpenAdmin(&admin);
        // The record takes a pointer that is not const, although the call gets a DEVMODE it only
        // reads.
        PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(const_cast<BYTE*>(devmode.data()))};
        ASSERT_TRUE(SetPrinterW(admin.get(), 8, reinterpret_cast<LPBYTE>(&info8), 0)) << GetLastError();
    }
    // One row for each level with its own checks. The loop below gets the buffer through Fetch, so
    // the two-call protocol is tested at each of these levels too.
    struct Row
    {
        const char* name;
        DWORD level;
        std::function<void(const std::vector<BYTE>&)> check;
    } rows[] = {
        {"level 1", 1,
         [](const std::vector<BYTE>& b) {
             const auto i = At<PRINTER_INFO_1W>(b);
             EXPECT_EQ(i.Flags, PRINTER_ENUM_ICON8);
             EXPECT_EQ(Text(b, i.pName), kPrinter);
             EXPECT_EQ(Text(b, i.pDescription), u"Plv Test Printer,Plv Sample Driver,Room 1");
             EXPECT_EQ(Text(b, i.pComment), u"For tests");
         }},
        {"level 2", 2,
         [&](const std::vector<BYTE>& b) {
             const auto i = At<PRINTER_INFO_2W>(b);
             // Null and not an empty text: the printer is local and has no server to name.
             EXPECT_EQ(i.pServerName, nullptr);
             EXPECT_EQ(Text(b, i.pPrinterName), kPrinter);
             EXPECT_EQ(Text(b, i.pShareName), u"");
             EXPECT_EQ(Text(b, i.pPortName), u"FILE:");
             EXPECT_EQ(Text(b, i.pDriverName), kDriver);
             EXPECT_EQ(Text(b, i.pComment), u"For tests");
             EXPECT_EQ(Text(b, i.pLocation), u"Room 1");
             EXPECT_EQ(Text(b, i.pPrintProcessor), u"winprint");
             EXPECT_EQ(Text(b, i.pDatatype), u"RAW");
             EXPECT_EQ(DevmodeBytes(i.pDevMode), devmode);
             // The DEVMODE lies behind texts of any length, so its start must have been moved up
             // to a multiple of 8.
             EXPECT_EQ(reinterpret_cast<UINT_PTR>(i.pDevMode) % 8, 0u);
             EXPECT_EQ(i.Attributes & PRINTER_ATTRIBUTE_LOCAL, PRINTER_ATTRIBUTE_LOCAL);
             EXPECT_EQ(i.Priority, DEF_PRIORITY);
             EXPECT_EQ(i.cJobs, 0u);
         }},
        {"level 4", 4,
         [](const std::vector<BYTE>& b) {
             const auto i = At<PRINTER_INFO_4W>(b);
             EXPECT_EQ(Text(b, i.pPrinterName), kPrinter);
             EXPECT_EQ(i.pServerName, nullptr);
             // Compares the whole mask, so a stray attribute would fail, whereas level 2 above
             // looks at one bit.
             EXPECT_EQ(i.Attributes, PRINTER_ATTRIBUTE_LOCAL);
         }},
        {"level 5", 5,
         [](const std::vector<BYTE>& b) {
             const auto i = At<PRINTER_INFO_5W>(b);
             EXPECT_EQ(Text(b, i.pPrinterName), kPrinter);
             EXPECT_EQ(Text(b, i.pPortName), u"FILE:");
             EXPECT_EQ(i.Attributes, PRINTER_ATTRIBUTE_LOCAL);
             // The time-outs AddPrinterW gives a new printer; no setup member or level-2 record
             // sets them.
             EXPECT_EQ(i.DeviceNotSelectedTimeout, 15000u);
             EXPECT_EQ(i.TransmissionRetryTimeout, 45000u);
         }},
        {"level 8", 8,
         [&](const std::vector<BYTE>& b) {
             EXPECT_EQ(DevmodeBytes(At<PRINTER_INFO_8W>(b).pDevMode), devmode);
         }},
    };
    CPrinter use;
    OpenUse(&use);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<BYTE> buf =
            Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(use.get(), row.level, b, cb, n); });
        // An empty buffer means Fetch has already reported a failure, and the checks would read
        // past its end.
        if (!buf.empty()) row.check(buf);
    }
    DWORD needed = 0;
    PRINTER_INFO_9W info9{};
    // Without a DEVMODE nothing follows the fixed record, so a plain structure is room enough.
    ASSERT_TRUE(GetPrinterW(use.get(), 9, reinterpret_cast<LPBYTE>(&info9), sizeof info9, &needed));
    EXPECT_EQ(info9.pDevMode, nullptr) << "no DEVMODE of the user's own yet";
    // Level 3 has no record here, and the level is refused whatever the buffer is.
    EXPECT_FALSE(GetPrinterW(use.get(), 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolerTest, GetPrinterDriverAnswersEachLevel)
{
    CPrinter use;
    OpenUse(&use);
    // No environment is named here, yet the driver found is the same one that Windows x64 names
    // below.
    const std::vector<BYTE> one = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterDriverW(use.get(), nullptr, 1, b, cb, n); });
    EXPECT_EQ(Text(one, At<DRIVER_INFO_1W>(one).pName), kDriver);

    const std::vector<BYTE> two = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterDriverW(use.get(), nullptr, 2, b, cb, n); });
    const auto d2 = At<DRIVER_INFO_2W>(two);
    EXPECT_EQ(d2.cVersion, 3u);
    EXPECT_EQ(Text(two, d2.pEnvironment), u"Windows x64");
    // The paths are those in the driver folder, not those of the source the files were copied
    // from.
    EXPECT_EQ(Text(two, d2.pDriverPath), Installed(u"plvrend.dll"));
    EXPECT_EQ(Text(two, d2.pConfigFile), Installed(u"plvui.dll"));

    const std::vector<BYTE> three = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) {
        return GetPrinterDriverW(use.get(), u"Windows x64", 3, b, cb, n);
    });
    const auto d3 = At<DRIVER_INFO_3W>(three);
    EXPECT_EQ(Text(three, d3.pName), kDriver);
    EXPECT_EQ(Text(three, d3.pDataFile), Installed(u"model.gpd"));
    EXPECT_EQ(Text(three, d3.pHelpFile), Installed(u"help.hlp"));
    EXPECT_EQ(Text(three, d3.pMonitorName), u"Plv Language Monitor");
    // The setup names no default datatype, and its absence comes back as null.
    EXPECT_EQ(d3.pDefaultDataType, nullptr);
    // Called for its check that the list lies inside the buffer; the text itself is not needed.
    Text(three, d3.pDependentFiles);
    EXPECT_EQ(
        MultiText(d3.pDependentFiles),
        (std::vector<std::u16string>{Installed(u"b.dxd"), Installed(u"a.dxdt"), Installed(u"model.cfg")}))
        << "in the order the driver lists them";

    DWORD needed = 0;
    // The driver was installed for x64 alone, so for another known environment it counts as
    // unknown.
    EXPECT_FALSE(GetPrinterDriverW(use.get(), u"Windows NT x86", 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
}

TEST_F(SpoolerTest, OpenPrinterFindsPrintersByNameAndChecksRights)
{
    CPrinter missing;
    EXPECT_FALSE(OpenPrinterW(u"No Such Printer", missing.out(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // A failed open leaves null, so the destructor has nothing to close.
    EXPECT_EQ(missing.get(), nullptr);

    CPrinter upper;
    OpenUse(&upper, u"PLV TEST PRINTER");
    // From here on the computer has a name, and a printer may be asked for with it in front, again
    // in any case.
    PlvSetSetting("ComputerName", "PLVHOST");
    CPrinter unc;
    OpenUse(&unc, u"\\\\plvhost\\Plv Test Printer");
    CPrinter other;
    // The printer exists here, but the name asks for another computer's, so it must not be found.
    EXPECT_FALSE(OpenPrinterW(u"\\\\elsewhere\\Plv Test Printer", other.out(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);

    // The rest of the test runs as a plain user.
    PlvSetSetting("UserIsAdmin", "0");
    CPrinter denied;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // The full rights are refused as a whole; the handle is not opened with fewer.
    EXPECT_FALSE(OpenPrinterW(kPrinter, denied.out(), &all));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CPrinter allowed;
    // The same user may still open the printer for use.
    OpenUse(&allowed);
    PRINTER_INFO_2W info{};
    // The record is empty and would be refused for its name, but the right is checked first and
    // decides the error.
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A bare handle, because the test closes it itself and then uses it again. A CPrinter would
    // close it once more.
    HANDLE closed = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &closed, nullptr));
    ASSERT_TRUE(ClosePrinter(closed));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(closed, 4, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Closing twice fails and does no harm to other handles' bookkeeping that the test could
    // notice.
    EXPECT_FALSE(ClosePrinter(closed));
}

TEST_F(SpoolerTest, StoppedSpoolerRefusesNewHandlesAndListings)
{
    // Opened while the spooler runs, to be used after it has stopped.
    CPrinter before;
    OpenUse(&before);
    PlvSetSetting("SpoolerRunning", "0");
    CPrinter refused;
    EXPECT_FALSE(OpenPrinterW(kPrinter, refused.out(), nullptr));
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(refused.get(), nullptr);
    // Starts at 7, so that the 0 below shows the call cleared it even though it failed.
    DWORD needed = 0, returned = 7;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(returned, 0u);
    // No buffer is given, so the call may fail for its size alone. That error, and the size below,
    // show that the printer was still read.
    EXPECT_TRUE(GetPrinterW(before.get(), 4, nullptr, 0, &needed) ||
                GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        << "a handle opened before goes on working";
    EXPECT_GT(needed, 0u);

    PlvSetSetting("SpoolerRunning", "1");
    CPrinter again;
    OpenUse(&again);
}

TEST_F(SpoolerTest, AUseHandleCannotChangeThePrinter)
{
    // Stored by an administrator first, so the refused writes and deletions have a value they
    // could damage. It is read again at the end.
    const DWORD value = 42;
    {
        CPrinter admin;
        OpenAdmin(&admin);
        ASSERT_EQ(SetPrinterDataExW(admin.get(), u"PrinterDriverData", u"PRNID", REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
    }
    CPrinter use;
    OpenUse(&use);
    // The calls on printer data return their error, unlike SetPrinterW and DeletePrinter, which
    // return FALSE and leave it to GetLastError.
    EXPECT_EQ(SetPrinterDataExW(use.get(), u"PrinterDriverData", u"PRNID", REG_DWORD,
                                reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetPrinterDataW(use.get(), u"Other", REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterDataExW(use.get(), u"PrinterDriverData", u"PRNID"), ERROR_ACCESS_DENIED);
    // Without a key name the call means PrinterDriverData, so this aims at the same value as the
    // line before.
    EXPECT_EQ(DeletePrinterDataW(use.get(), u"PRNID"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterKeyW(use.get(), u"PrinterDriverData"), ERROR_ACCESS_DENIED);
    const std::vector<BYTE> devmode = MakeDevmode(kPrinter, DMPAPER_LETTER, 0);
    PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(const_cast<BYTE*>(devmode.data()))};
    EXPECT_FALSE(SetPrinterW(use.get(), 8, reinterpret_cast<LPBYTE>(&info8), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeletePrinter(use.get()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    DWORD type = 0, read = 0, needed = 0;
    // Reading needs no more than the use right. The value still being 42 shows that none of the
    // refused calls did part of its work.
    EXPECT_EQ(GetPrinterDataExW(use.get(), u"PrinterDriverData", u"PRNID", &type,
                                reinterpret_cast<LPBYTE>(&read), sizeof read, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(read, 42u);
    EXPECT_EQ(type, REG_DWORD);
    // The user's own DEVMODE needs only the use right.
    PRINTER_INFO_9W info9{info8.pDevMode};
    EXPECT_TRUE(SetPrinterW(use.get(), 9, reinterpret_cast<LPBYTE>(&info9), 0)) << GetLastError();
}

// A text as the bytes of a registry value. With the NUL an empty text makes 2 bytes; without it
// abc makes 6.
std::vector<BYTE> Wide(std::u16string_view s, bool nul = true)
{
    std::vector<BYTE> out(s.size() * 2);
    if (!out.empty()) std::memcpy(out.data(), s.data(), out.size());
    if (nul) out.insert(out.end(), {0, 0});
    return out;
}

TEST_F(SpoolerTest, PrinterDataOfEveryTypeLivesInTheRegistry)
{
    // One row for each kind of value, with the border cases: text without its NUL, empty text, no
    // bytes at all, and one of 3000 bytes.
    struct Row
    {
        const char* name;
        const char16_t* key;
        const char16_t* value;
        DWORD type;
        std::vector<BYTE> data;
    } rows[] = {
        {"text", u"PrinterDriverData", u"PRNID", REG_SZ,
         Wide(u"Plv Sample Driver:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")},
        {"text without NUL", u"PrinterDriverData", u"Raw", REG_SZ, Wide(u"abc", false)},
        {"empty text", u"PrinterDriverData", u"Empty", REG_SZ, Wide(u"")},
        {"expandable", u"PrinterDriverData\\NonDev", u"Folder", REG_EXPAND_SZ, Wide(u"%APPDATA%\\plv")},
        {"multi", u"PrinterDriverData\\NonDev", u"List", REG_MULTI_SZ,
         Wide(std::u16string(u"a\0bc\0\0", 6), false)},
        {"dword", u"PrinterDriverData", u"UpdateTime", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"qword", u"PrinterDriverData\\DriverSettings", u"Stamp", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"binary", u"PrinterDriverData", u"FeatureDataCache_PrinterData_Ex", REG_BINARY,
         std::vector<BYTE>(3000, 0xA5)},
        {"empty binary", u"PrinterDriverData", u"Nothing", REG_BINARY, {}},
        {"none", u"DsDriver", u"Marker", REG_NONE, {9}},
    };
    // Values are written with one handle and read with another, so nothing can come from what the
    // writing handle remembers.
    CPrinter admin, use;
    OpenAdmin(&admin);
    OpenUse(&use);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The key may be a path of several names; keys on the way that do not exist yet are made
        // by the call.
        ASSERT_EQ(SetPrinterDataExW(admin.get(), row.key, row.value, row.type, row.data.data(),
                                    static_cast<DWORD>(row.data.size())),
                  ERROR_SUCCESS);
        DWORD type = 0, needed = 0;
        // Asks for the size alone. An empty value fits even into no buffer and succeeds; any other
        // reports that there is more, with its type and size filled in.
        const DWORD empty = GetPrinterDataExW(use.get(), row.key, row.value, &type, nullptr, 0, &needed);
        EXPECT_EQ(empty, row.data.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(needed, row.data.size());
        // Four bytes more than needed, so the call has to report the true size and not the room it
        // was given.
        std::vector<BYTE> buf(row.data.size() + 4, 0xEE);
        // An empty value has no size that is one byte too small; subtracting one from 0 would ask
        // for a huge buffer.
        if (!row.data.empty()) {
            EXPECT_EQ(
                GetPrinterDataExW(use.get(), row.key, row.value, &type, buf.data(), needed - 1, &needed),
                ERROR_MORE_DATA);
            EXPECT_EQ(buf[0], 0xEE);
        }
        ASSERT_EQ(GetPrinterDataExW(use.get(), row.key, row.value, &type, buf.data(),
                                    static_cast<DWORD>(buf.size()), &needed),
                  ERROR_SUCCESS);
        buf.resize(needed);
        // The bytes come back exactly as stored. For the text without a NUL this means none was
        // added.
        EXPECT_TRUE(plvtest::BytesEqual(buf, row.data));

        // The same value, read as the registry key under the printer's key.
        const std::u16string path = std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") +
                                    kPrinter + u"\\" + row.key;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD size = 0;
        // Asking without a buffer gives type and size, enough to see that both interfaces reach
        // the same value.
        EXPECT_EQ(RegQueryValueExW(key, row.value, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, row.data.size());
        RegCloseKey(key);
    }
    DWORD type = 0, needed = 0;
    // Too small for the text on purpose: the answer that there is more data already proves the
    // value was found.
    BYTE small[4];
    EXPECT_EQ(GetPrinterDataW(use.get(), u"prnid", &type, small, sizeof small, &needed), ERROR_MORE_DATA)
        << "GetPrinterDataW reads PrinterDriverData, names in any case";
    EXPECT_EQ(needed, rows[0].data.size());
    EXPECT_EQ(GetPrinterDataW(use.get(), u"Missing", &type, small, sizeof small, &needed),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrinterDataExW(use.get(), u"NoSuchKey", u"PRNID", &type, small, sizeof small, &needed),
              ERROR_FILE_NOT_FOUND);
    // An empty key name is an error for a value, while the calls that list or delete keys take it
    // for the printer itself, as the next test shows.
    EXPECT_EQ(GetPrinterDataExW(use.get(), u"", u"PRNID", &type, small, sizeof small, &needed),
              ERROR_INVALID_PARAMETER);
}

TEST_F(SpoolerTest, PrinterDataEnumerationAndDeletion)
{
    CPrinter admin;
    OpenAdmin(&admin);
    const DWORD one = 1, two = 2;
    // Made before Alpha, so that creation order and alphabetical order differ and the listing
    // shows which one is used.
    ASSERT_EQ(SetPrinterDataW(admin.get(), u"Zeta", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), 0u);
    // The temporary bytes live until the call has returned. Their length is 10: four characters
    // and a NUL of two bytes each.
    ASSERT_EQ(SetPrinterDataW(admin.get(), u"Alpha", REG_SZ, Wide(u"text").data(), 10), 0u);
    ASSERT_EQ(SetPrinterDataExW(admin.get(), u"PrinterDriverData\\NonDev", u"x", REG_DWORD,
                                reinterpret_cast<const BYTE*>(&two), 4),
              0u);
    // DriverSettings gets no value of its own; it exists because the path to Capabilities leads
    // through it.
    ASSERT_EQ(SetPrinterDataExW(admin.get(), u"PrinterDriverData\\DriverSettings\\Capabilities", u"y",
                                REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
              0u);
    ASSERT_EQ(
        SetPrinterDataExW(admin.get(), u"DsSpooler", u"z", REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
        0u);

    // Every value of a key in one buffer.
    DWORD needed = 0, count = 7;
    EXPECT_EQ(EnumPrinterDataExW(admin.get(), u"PrinterDriverData", nullptr, 0, &needed, &count),
              ERROR_MORE_DATA);
    // The 7 has been replaced by 0, so a caller whose buffer was too small cannot take the old
    // number for a count.
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buf(needed);
    ASSERT_EQ(EnumPrinterDataExW(admin.get(), u"PrinterDriverData", buf.data(), needed, &needed, &count),
              ERROR_SUCCESS);
    ASSERT_EQ(count, 2u);
    const auto first = At<PRINTER_ENUM_VALUESW>(buf, 0), second = At<PRINTER_ENUM_VALUESW>(buf, 1);
    // At in the line above took copies of the records, but their pointers lead into buf, which
    // Text checks.
    EXPECT_EQ(Text(buf, first.pValueName), u"Zeta") << "values in creation order";
    // In bytes with the NUL: four characters and one more, two bytes each.
    EXPECT_EQ(first.cbValueName, 10u);
    EXPECT_EQ(first.dwType, REG_DWORD);
    ASSERT_EQ(first.cbData, 4u);
    // Compared as bytes, as the data may lie at any address inside the buffer.
    EXPECT_EQ(std::memcmp(first.pData, &one, 4), 0);
    EXPECT_EQ(Text(buf, second.pValueName), u"Alpha");
    EXPECT_EQ(Text(buf, reinterpret_cast<const WCHAR*>(second.pData)), u"text");

    // The sub keys.
    auto keys = [&](const char16_t* key) {
        DWORD size = 0;
        // Even an empty list asks for room, because its ending NUL has to fit. The lambda
        // therefore also works for a key without sub keys.
        EXPECT_EQ(EnumPrinterKeyW(admin.get(), key, nullptr, 0, &size), ERROR_MORE_DATA);
        std::u16string list(size / 2, u'\0');
        EXPECT_EQ(EnumPrinterKeyW(admin.get(), key, list.data(), size, &size), ERROR_SUCCESS);
        return MultiText(list.c_str());
    };
    // Sub keys come by name, in contrast to the values above: DsSpooler was made last and stands
    // first.
    EXPECT_EQ(keys(u""), (std::vector<std::u16string>{u"DsSpooler", u"PrinterDriverData"}));
    EXPECT_EQ(keys(u"PrinterDriverData"), (std::vector<std::u16string>{u"DriverSettings", u"NonDev"}));
    EXPECT_TRUE(keys(u"PrinterDriverData\\NonDev").empty());

    // One value at a time, with the query of the largest sizes first.
    DWORD maxName = 0, maxData = 0, type = 0;
    // With no buffers and sizes of 0 the call does not return a value but the largest name and the
    // largest data, for a caller to make room once.
    ASSERT_EQ(EnumPrinterDataW(admin.get(), 0, nullptr, 0, &maxName, nullptr, nullptr, 0, &maxData),
              ERROR_SUCCESS);
    EXPECT_EQ(maxName, 12u); // "Alpha" and its NUL
    // The largest data belongs to the text, whose 10 bytes exceed the 4 of the number.
    EXPECT_EQ(maxData, 10u);
    WCHAR name[16];
    BYTE data[16];
    DWORD cbName = 0, cbData = 0;
    // Index 1 is the second value created, in the same order as the listing of all values.
    ASSERT_EQ(EnumPrinterDataW(admin.get(), 1, name, sizeof name, &cbName, &type, data, sizeof data, &cbData),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Alpha");
    EXPECT_EQ(cbData, 10u);
    // The name has room but the data needs 10 bytes and gets 4, so the data buffer is tested on
    // its own.
    EXPECT_EQ(EnumPrinterDataW(admin.get(), 1, name, sizeof name, &cbName, &type, data, 4, &cbData),
              ERROR_MORE_DATA);
    // Two values have the indexes 0 and 1; the first index past them ends the enumeration.
    EXPECT_EQ(EnumPrinterDataW(admin.get(), 2, name, sizeof name, &cbName, &type, data, sizeof data, &cbData),
              ERROR_NO_MORE_ITEMS);

    // Deletion: a value, a key with its sub keys, then everything.
    EXPECT_EQ(DeletePrinterDataW(admin.get(), u"zeta"), ERROR_SUCCESS);
    // The first deletion worked with the name in lower case, and this one shows the value is
    // really gone.
    EXPECT_EQ(DeletePrinterDataW(admin.get(), u"zeta"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeletePrinterDataExW(admin.get(), u"PrinterDriverData\\NonDev", u"x"), ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinterKeyW(admin.get(), u"PrinterDriverData\\DriverSettings"), ERROR_SUCCESS);
    // DriverSettings went together with Capabilities below it. NonDev stays although its last
    // value was deleted above.
    EXPECT_EQ(keys(u"PrinterDriverData"), std::vector<std::u16string>{u"NonDev"});
    EXPECT_EQ(DeletePrinterKeyW(admin.get(), u"PrinterDriverData\\DriverSettings"), ERROR_FILE_NOT_FOUND);
    // The empty name deletes what lies below the printer's key and leaves the printer, which the
    // last lines read again.
    EXPECT_EQ(DeletePrinterKeyW(admin.get(), u""), ERROR_SUCCESS);
    EXPECT_TRUE(keys(u"").empty());
    std::vector<BYTE> info4 =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(admin.get(), 4, b, cb, n); });
    EXPECT_EQ(Text(info4, At<PRINTER_INFO_4W>(info4).pPrinterName), kPrinter) << "the printer itself stays";
}

// Reads a job's spool file straight from the host. A file that is not there gives a text of its
// own, so it differs from an empty one.
std::string ReadSpool(DWORD jobId)
{
    char name[64];
    // The file is named after the job's id, filled up to five digits: job 7 is 00007.SPL.
    std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", jobId);
    bool ok = false;
    const std::string bytes = plvtest::ReadHostFile(PlvMapPath(PlvUtf8ToUtf16(name)), &ok);
    return ok ? bytes : "<missing>";
}

// Starts a document with neither an output file nor a datatype, so the printer's port and its
// datatype decide. Gives the job's id, or 0 with the error left for the caller.
DWORD StartDoc(HANDLE h, const char16_t* document)
{
    // A copy, because the record's member points to text that is not const.
    std::u16string doc = document;
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
}

// Writes the bytes and checks that the count says all of them after a success and none after a
// failure. The failure itself is the caller's to judge, as some tests expect it.
BOOL Write(HANDLE h, std::string_view bytes)
{
    DWORD written = 0;
    const BOOL ok =
        WritePrinter(h, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
    EXPECT_EQ(written, ok ? bytes.size() : 0u);
    return ok;
}

TEST_F(SpoolerTest, AJobSpoolsItsBytesAndReportsItself)
{
    PlvSetSetting("UserName", "carol");
    PlvSetSetting("ComputerName", "PLVHOST");
    const std::vector<BYTE> devmode = MakeDevmode(kPrinter, DMPAPER_A4, 12);
    // The DEVMODE is given when the printer is opened and has to reach the job. An access of 0
    // asks for the use right.
    PRINTER_DEFAULTSW defaults{nullptr, reinterpret_cast<LPDEVMODEW>(const_cast<BYTE*>(devmode.data())), 0};
    CPrinter use;
    ASSERT_TRUE(OpenPrinterW(kPrinter, use.out(), &defaults));
    // Without a started document there is no job to write to, and no job to end either.
    EXPECT_FALSE(Write(use.get(), "x"));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    EXPECT_FALSE(EndDocPrinter(use.get()));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);

    const DWORD job = StartDoc(use.get(), u"Report.txt");
    ASSERT_NE(job, 0u) << GetLastError();
    // A handle has one document at a time; the refused start must leave the first one open, which
    // the writes below rely on.
    EXPECT_EQ(StartDoc(use.get(), u"Second"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
    ASSERT_TRUE(StartPagePrinter(use.get()));
    ASSERT_TRUE(Write(use.get(), "\x1b%-12345X@PJL\r\n"));
    // The length is given because the text ends in a NUL that belongs to the data; taken as a
    // plain string it would end before it.
    ASSERT_TRUE(Write(use.get(), std::string_view("page one\0", 9)));
    ASSERT_TRUE(EndPagePrinter(use.get()));
    ASSERT_TRUE(StartPagePrinter(use.get()));
    ASSERT_TRUE(Write(use.get(), "page two"));
    ASSERT_TRUE(EndPagePrinter(use.get()));

    // Looked at before the document ends: the job is already listed, with its pages counted so
    // far.
    const std::vector<BYTE> spooling =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetJobW(use.get(), job, 1, b, cb, n); });
    const auto j1 = At<JOB_INFO_1W>(spooling);
    EXPECT_EQ(j1.JobId, job);
    // A document that has not been ended is still being spooled, whatever was written so far.
    EXPECT_EQ(j1.Status & JOB_STATUS_SPOOLING, JOB_STATUS_SPOOLING);
    EXPECT_EQ(j1.TotalPages, 2u);
    EXPECT_EQ(Text(spooling, j1.pPrinterName), kPrinter);
    // The machine's name is stored with the two leading backslashes of a network name.
    EXPECT_EQ(Text(spooling, j1.pMachineName), u"\\\\PLVHOST");
    EXPECT_EQ(Text(spooling, j1.pUserName), u"carol");
    EXPECT_EQ(Text(spooling, j1.pDocument), u"Report.txt");
    EXPECT_EQ(Text(spooling, j1.pDatatype), u"RAW");
    // There is no status text, so the numbers in Status tell the state.
    EXPECT_EQ(j1.pStatus, nullptr);
    EXPECT_EQ(j1.Position, 1u);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    EXPECT_EQ(j1.Submitted.wYear, now.wYear);

    // Ends the spooling. On FILE: without an output file the job then waits in the queue.
    ASSERT_TRUE(EndDocPrinter(use.get()));
    // What users print is theirs: the spool folder and its files are the spooler's owner's alone.
    struct stat st{};
    ASSERT_EQ(::stat(PlvMapPath(u"C:\\Windows\\System32\\spool\\PRINTERS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char spool[64];
    std::snprintf(spool, sizeof spool, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", job);
    ASSERT_EQ(::stat(PlvMapPath(PlvUtf8ToUtf16(spool)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The pieces in the order written, 15, 9 and 8 bytes, which makes the 32; the length is needed
    // for the NUL in the middle.
    const std::string expected = std::string("\x1b%-12345X@PJL\r\npage one\0page two", 32);
    EXPECT_TRUE(plvtest::BytesEqual(ReadSpool(job), expected));
    const std::vector<BYTE> done =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetJobW(use.get(), job, 2, b, cb, n); });
    const auto j2 = At<JOB_INFO_2W>(done);
    EXPECT_EQ(j2.Status & JOB_STATUS_SPOOLING, 0u) << "queued, no longer spooling";
    EXPECT_EQ(j2.Size, expected.size());
    EXPECT_EQ(j2.TotalPages, 2u);
    EXPECT_EQ(Text(done, j2.pDriverName), kDriver);
    EXPECT_EQ(Text(done, j2.pPrintProcessor), u"winprint");
    EXPECT_EQ(Text(done, j2.pNotifyName), u"carol");
    // The printer has no default here, so the job's DEVMODE can come from the handle alone.
    EXPECT_EQ(DevmodeBytes(j2.pDevMode), devmode) << "the handle's DEVMODE";

    DWORD needed = 0;
    // An id that was not given out is a bad parameter, not a missing file.
    EXPECT_FALSE(GetJobW(use.get(), job + 100, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const std::vector<BYTE> printer =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(use.get(), 2, b, cb, n); });
    // The printer's record counts the waiting job.
    EXPECT_EQ(At<PRINTER_INFO_2W>(printer).cJobs, 1u);
}

// A metafile job is the print processor's to play: it is not delivered, not even to the file
// it names, but stays queued whole, and its despooler reads it back once it is spooled. A job of
// another kind printed beside it is delivered as ever.
TEST_F(SpoolerTest, AMetafileJobWaitsForItsPrintProcessor)
{
    CPrinter use;
    OpenUse(&use);
    // A file that a job of another datatype would be written to. It must not appear while the
    // metafile job is the only one.
    const std::string target = plvtest::Root() + "/metafile.prn";
    const std::u16string output = PlvWindowsPath(target);
    std::u16string name = u"Drawn", datatype = u"NT EMF 1.008";
    // Name, output file and datatype in this order; the datatype is what keeps the job from being
    // delivered.
    DOC_INFO_1W info{name.data(), const_cast<LPWSTR>(output.c_str()), datatype.data()};
    const DWORD job = StartDocPrinterW(use.get(), 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job, 0u) << GetLastError();
    ASSERT_TRUE(Write(use.get(), "records"));
    std::vector<BYTE> read;
    // The bytes may be read once the document has ended, as half a job could not be played.
    EXPECT_FALSE(PlvReadSpooledJob(use.get(), job, &read));
    EXPECT_EQ(GetLastError(), ERROR_BUSY) << "still being spooled";
    // The 10 bytes include the ending NUL, which has to survive the way through the spool file.
    ASSERT_TRUE(Write(use.get(), std::string_view(" and more\0", 10)));
    ASSERT_TRUE(EndDocPrinter(use.get()));
    EXPECT_FALSE(std::filesystem::exists(target)) << "a metafile job is not delivered";
    ASSERT_TRUE(PlvReadSpooledJob(use.get(), job, &read));
    EXPECT_TRUE(plvtest::BytesEqual(std::string(read.begin(), read.end()), std::string_view("records and more\0", 17)));
    EXPECT_FALSE(PlvReadSpooledJob(use.get(), job + 100, &read));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // No place for the bytes is refused even for a job that could be read.
    EXPECT_FALSE(PlvReadSpooledJob(use.get(), job, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const std::vector<BYTE> queued =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetJobW(use.get(), job, 1, b, cb, n); });
    // Neither being spooled nor printed: the job waits, and reading it twice did not change that.
    EXPECT_EQ(At<JOB_INFO_1W>(queued).Status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTED), 0u);

    std::u16string raw = u"RAW";
    DOC_INFO_1W plain{name.data(), const_cast<LPWSTR>(output.c_str()), raw.data()};
    // The same printer, handle and output file with another datatype: this job is delivered when
    // its document ends, past the waiting one.
    ASSERT_NE(StartDocPrinterW(use.get(), 1, reinterpret_cast<LPBYTE>(&plain)), 0u);
    ASSERT_TRUE(Write(use.get(), "bytes"));
    ASSERT_TRUE(EndDocPrinter(use.get()));
    EXPECT_EQ(plvtest::ReadHostFile(target), "bytes");
    ASSERT_TRUE(SetJobW(use.get(), job, 0, nullptr, JOB_CONTROL_DELETE));
    // A deleted job cannot be read any more.
    EXPECT_FALSE(PlvReadSpooledJob(use.get(), job, &read));
}

// A job that a process left unfinished when it died is failed, never printed later unasked: a
// job it was spooling when it died, and a metafile job whose print processor died while it
// rendered it, which is not rendered a second time. A claimed job that is rendered whole leaves
// the queue.
TEST_F(SpoolerTest, JobsLeftByADeadProcessAreFailed)
{
    // Runs a helper program that starts a job on the printer and ends without finishing it, and
    // gives the job's id, which the program prints. It has to be a real process, since its death
    // is what the spooler must notice.
    const auto jobOf = [&](const char* datatype) {
        const std::string command = "PLV_ROOT='" + plvtest::Root() + "' '" +
                                    plvtest::BuiltProgram("platform/dying_spooler") + "' '" +
                                    PlvUtf16ToUtf8(kPrinter) + "' '" + datatype + "'";
        FILE* out = popen(command.c_str(), "r");
        EXPECT_NE(out, nullptr);
        unsigned long id = 0;
        if (out) {
            EXPECT_EQ(std::fscanf(out, "%lu", &id), 1);
            // The helper itself has to end in order; a failure inside it would make the id
            // worthless.
            EXPECT_EQ(pclose(out), 0);
        }
        return static_cast<DWORD>(id);
    };
    CPrinter use;
    OpenUse(&use);
    // The job's status bits, or all bits set when the job does not exist, which no real status
    // here equals.
    const auto status = [&](DWORD job) {
        DWORD needed = 0;
        // Too small a buffer is the expected answer to the first call. Any other failure means the
        // job is not there.
        if (!GetJobW(use.get(), job, 1, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return DWORD(~0u);
        std::vector<BYTE> info(needed);
        EXPECT_TRUE(GetJobW(use.get(), job, 1, info.data(), needed, &needed));
        return At<JOB_INFO_1W>(info).Status;
    };
    // The bits that tell where a job stands. Others are masked out, so they cannot disturb the
    // comparisons.
    constexpr DWORD kState = JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_ERROR | JOB_STATUS_PRINTED;
    for (const char* datatype : {"RAW", "NT EMF 1.008"}) {
        SCOPED_TRACE(datatype);
        const DWORD left = jobOf(datatype);
        ASSERT_NE(left, 0u);
        // Looking at the job is enough: nobody was told about the death, yet it shows as failed.
        EXPECT_EQ(status(left) & kState, DWORD(JOB_STATUS_ERROR));
        std::vector<BYTE> read;
        // A failed job cannot be claimed, so it is not printed later without being asked for.
        EXPECT_EQ(PlvClaimSpooledJob(use.get(), left, &read), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_BUSY);
    }
    // A metafile job spooled whole, claimed by a print processor that dies while it renders.
    std::u16string name = u"Drawn", datatype = u"NT EMF 1.008";
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    // Spools one metafile job whole in this process. On the way it checks that an unfinished job
    // whose process lives is not taken for a failed one.
    const auto spool = [&] {
        const DWORD job = StartDocPrinterW(use.get(), 1, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(job, 0u) << GetLastError();
        EXPECT_TRUE(Write(use.get(), "records"));
        EXPECT_EQ(status(job) & kState, DWORD(JOB_STATUS_SPOOLING)) << "its spooler is alive";
        EXPECT_TRUE(EndDocPrinter(use.get()));
        return job;
    };
    const DWORD rendered = spool();
    std::vector<BYTE> read;
    // The claim hands over the bytes and a handle that stands for the claimer being alive. While
    // it is open the job counts as printing.
    HANDLE claim = PlvClaimSpooledJob(use.get(), rendered, &read);
    ASSERT_NE(claim, nullptr) << GetLastError();
    EXPECT_EQ(std::string(read.begin(), read.end()), "records");
    EXPECT_EQ(status(rendered) & kState, DWORD(JOB_STATUS_PRINTING)) << "its print processor is alive";
    // Refused while the first claim is open, so two print processors cannot render one job.
    EXPECT_EQ(PlvClaimSpooledJob(use.get(), rendered, &read), nullptr) << "claimed once";
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    ASSERT_TRUE(CloseHandle(claim)); // what its process's death does
    // The claim ended without a word of success, so the job has failed, and the next claim is
    // refused as well.
    EXPECT_EQ(status(rendered) & kState, DWORD(JOB_STATUS_ERROR));
    EXPECT_EQ(PlvClaimSpooledJob(use.get(), rendered, &read), nullptr) << "never rendered twice";
    const DWORD whole = spool();
    claim = PlvClaimSpooledJob(use.get(), whole, &read);
    ASSERT_NE(claim, nullptr) << GetLastError();
    // Ending the claim this way reports the job as rendered whole, which takes it and its spool
    // file away.
    EXPECT_TRUE(PlvEndClaimedJob(use.get(), whole, claim));
    EXPECT_EQ(status(whole), DWORD(~0u)) << "gone";
    EXPECT_EQ(ReadSpool(whole), "<missing>");
}

TEST_F(SpoolerTest, TheQueueOrdersPausesAndCancelsJobs)
{
    // The jobs belong to the user set when they were started; the rights checked further down
    // depend on it.
    PlvSetSetting("UserName", "dave");
    CPrinter mine;
    OpenUse(&mine);
    DWORD ids[3];
    for (int i = 0; i < 3; ++i) {
        ids[i] = StartDoc(mine.get(), i == 0 ? u"first" : i == 1 ? u"second" : u"third");
        ASSERT_NE(ids[i], 0u);
        ASSERT_TRUE(Write(mine.get(), "data"));
        ASSERT_TRUE(EndDocPrinter(mine.get()));
    }
    // The ids in queue order. It also checks that the positions count up from 1 without a gap. The
    // queue must hold a job, as Fetch expects something to return.
    auto order = [&]() {
        DWORD count = 0;
        const std::vector<BYTE> buf = Fetch(
            [&](LPBYTE b, DWORD cb, LPDWORD n) { return EnumJobsW(mine.get(), 0, 10, 1, b, cb, n, &count); });
        std::vector<DWORD> out;
        for (DWORD i = 0; i < count; ++i) {
            EXPECT_EQ(At<JOB_INFO_1W>(buf, i).Position, i + 1);
            out.push_back(At<JOB_INFO_1W>(buf, i).JobId);
        }
        return out;
    };
    EXPECT_EQ(order(), (std::vector<DWORD>{ids[0], ids[1], ids[2]}));

    // Priority 99 and position 1 for the last job, as the job-start actions do.
    std::vector<BYTE> info =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetJobW(mine.get(), ids[2], 1, b, cb, n); });
    auto j = At<JOB_INFO_1W>(info);
    j.Priority = 99;
    j.Position = 1;
    ASSERT_TRUE(SetJobW(mine.get(), ids[2], 1, reinterpret_cast<LPBYTE>(&j), 0)) << GetLastError();
    // The last job moved to the front and the other two kept their order behind it.
    EXPECT_EQ(order(), (std::vector<DWORD>{ids[2], ids[0], ids[1]}));
    info = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetJobW(mine.get(), ids[2], 1, b, cb, n); });
    EXPECT_EQ(At<JOB_INFO_1W>(info).Priority, 99u);
    // The change went through a whole job record, yet the document's name is what it was.
    EXPECT_EQ(Text(info, At<JOB_INFO_1W>(info).pDocument), u"third");
    j.Priority = 100;
    EXPECT_FALSE(SetJobW(mine.get(), ids[2], 1, reinterpret_cast<LPBYTE>(&j), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A command comes with level 0 and no record. It works for the user's own job with just the
    // use right.
    ASSERT_TRUE(SetJobW(mine.get(), ids[0], 0, nullptr, JOB_CONTROL_PAUSE));
    info = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetJobW(mine.get(), ids[0], 1, b, cb, n); });
    EXPECT_EQ(At<JOB_INFO_1W>(info).Status & JOB_STATUS_PAUSED, JOB_STATUS_PAUSED);
    ASSERT_TRUE(SetJobW(mine.get(), ids[0], 0, nullptr, JOB_CONTROL_RESUME));

    // Another user with a use handle may not touch dave's jobs; an administrator may.
    PlvSetSetting("UserName", "erin");
    CPrinter theirs;
    OpenUse(&theirs);
    // The printer handle is valid, so it is the job's owner who makes the difference.
    EXPECT_FALSE(SetJobW(theirs.get(), ids[1], 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CPrinter admin;
    OpenAdmin(&admin);
    // The current user still owns none of the jobs; the administer right of the handle allows it.
    ASSERT_TRUE(SetJobW(admin.get(), ids[1], 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_EQ(ReadSpool(ids[1]), "<missing>") << "the spool file goes with the job";
    EXPECT_EQ(order(), (std::vector<DWORD>{ids[2], ids[0]}));

    // A job deleted while it is being written: the writer learns it.
    PlvSetSetting("UserName", "dave");
    // A fourth job, left open so that it can be deleted under its writer.
    const DWORD open = StartDoc(mine.get(), u"interrupted");
    ASSERT_NE(open, 0u);
    ASSERT_TRUE(Write(mine.get(), "before"));
    // Goes through another handle, so the writing handle is not told and finds out at its next
    // call.
    ASSERT_TRUE(SetJobW(admin.get(), open, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_FALSE(Write(mine.get(), "after"));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    // Ending the document gives the same error, so a program that looks at the last call alone
    // learns it too.
    EXPECT_FALSE(EndDocPrinter(mine.get()));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);

    // The handle accepts a new document after the cancelled one; the failed end above has released
    // it.
    const DWORD aborted = StartDoc(mine.get(), u"aborted");
    ASSERT_TRUE(Write(mine.get(), "x"));
    // Gives the document up from the writer's side, and its spool file goes at once.
    ASSERT_TRUE(AbortPrinter(mine.get()));
    EXPECT_EQ(ReadSpool(aborted), "<missing>");
    EXPECT_EQ(order(), (std::vector<DWORD>{ids[2], ids[0]}));
}

TEST_F(SpoolerTest, DefaultDevmodesOfThePrinterAndOfEachUser)
{
    // The two differ in paper size, so each check below can tell whose DEVMODE came back.
    const std::vector<BYTE> global = MakeDevmode(kPrinter, DMPAPER_LETTER, 20);
    const std::vector<BYTE> mine = MakeDevmode(kPrinter, DMPAPER_A4, 20);
    CPrinter admin;
    OpenAdmin(&admin);
    PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(const_cast<BYTE*>(global.data()))};
    ASSERT_TRUE(SetPrinterW(admin.get(), 8, reinterpret_cast<LPBYTE>(&info8), 0));
    // From here the level-9 calls concern this user; the level-8 call above was for everybody.
    PlvSetSetting("UserName", "frank");
    PRINTER_INFO_9W info9{reinterpret_cast<LPDEVMODEW>(const_cast<BYTE*>(mine.data()))};
    ASSERT_TRUE(SetPrinterW(admin.get(), 9, reinterpret_cast<LPBYTE>(&info9), 0));

    // Reads the DEVMODE at a level. Level 9 is read through the level-8 record, as both consist of
    // one pointer. The bytes are copied before the buffer they lie in goes away.
    auto level = [&](DWORD l) {
        const std::vector<BYTE> b =
            Fetch([&](LPBYTE p, DWORD cb, LPDWORD n) { return GetPrinterW(admin.get(), l, p, cb, n); });
        const LPDEVMODEW dm = l == 2 ? At<PRINTER_INFO_2W>(b).pDevMode : At<PRINTER_INFO_8W>(b).pDevMode;
        return DevmodeBytes(dm);
    };
    EXPECT_EQ(level(2), mine) << "level 2 gives the user's own";
    EXPECT_EQ(level(8), global);
    EXPECT_EQ(level(9), mine);
    PlvSetSetting("UserName", "grace");
    // The first user's own DEVMODE must not show for the second, who falls back to the printer's.
    EXPECT_EQ(level(2), global) << "another user has none of their own";
    PlvSetSetting("UserName", "frank");
    PRINTER_INFO_9W none{nullptr};
    // A null DEVMODE removes the user's own, and level 2 gives the printer's again.
    ASSERT_TRUE(SetPrinterW(admin.get(), 9, reinterpret_cast<LPBYTE>(&none), 0));
    EXPECT_EQ(level(2), global);

    std::vector<BYTE> tooSmall = global;
    const WORD size = 40;
    // Changes the size field alone to 40, less than the structure needs, and leaves the rest of a
    // good DEVMODE as it is.
    std::memcpy(tooSmall.data() + offsetof(DEVMODEW, dmSize), &size, 2);
    PRINTER_INFO_8W bad{reinterpret_cast<LPDEVMODEW>(tooSmall.data())};
    EXPECT_FALSE(SetPrinterW(admin.get(), 8, reinterpret_cast<LPBYTE>(&bad), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(level(8), global) << "a failed call changes nothing";
}

TEST_F(SpoolerTest, SetPrinterLevel2ChecksWhatItNamesAndRenames)
{
    CPrinter admin;
    OpenAdmin(&admin);
    std::vector<BYTE> buf =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(admin.get(), 2, b, cb, n); });
    // A valid record to start from. Its texts lie in buf, which must stay as it is until the last
    // call with this record.
    PRINTER_INFO_2W info = At<PRINTER_INFO_2W>(buf);
    std::u16string port = u"LPT9:", driver = u"Unknown Driver", badName = u"A,B", renamed = u"Plv Renamed",
                   comment = u"changed";
    // Each row spoils one member of the valid record, so the error can come from that member
    // alone. The second name is refused for its comma.
    struct Row
    {
        const char* name;
        std::function<void(PRINTER_INFO_2W&)> change;
        DWORD error;
    } rows[] = {
        {"unknown port", [&](PRINTER_INFO_2W& i) { i.pPortName = port.data(); }, ERROR_UNKNOWN_PORT},
        {"unknown driver", [&](PRINTER_INFO_2W& i) { i.pDriverName = driver.data(); },
         ERROR_UNKNOWN_PRINTER_DRIVER},
        {"bad name", [&](PRINTER_INFO_2W& i) { i.pPrinterName = badName.data(); },
         ERROR_INVALID_PRINTER_NAME},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so one row's change does not reach the next.
        PRINTER_INFO_2W changed = info;
        row.change(changed);
        EXPECT_FALSE(SetPrinterW(admin.get(), 2, reinterpret_cast<LPBYTE>(&changed), 0));
        EXPECT_EQ(GetLastError(), row.error);
    }
    PRINTER_INFO_2W changed = info;
    // Two changes in one call: the name, which renames the printer's key, and a plain text.
    changed.pPrinterName = renamed.data();
    changed.pComment = comment.data();
    ASSERT_TRUE(SetPrinterW(admin.get(), 2, reinterpret_cast<LPBYTE>(&changed), 0)) << GetLastError();
    CPrinter old;
    // The old name must lead nowhere once the new one is in use.
    EXPECT_FALSE(OpenPrinterW(kPrinter, old.out(), nullptr));
    CPrinter now;
    OpenUse(&now, u"plv renamed");
    // The handle was opened under the old name and still reaches the printer, as it holds the key
    // and not the name.
    buf = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(admin.get(), 2, b, cb, n); });
    EXPECT_EQ(Text(buf, At<PRINTER_INFO_2W>(buf).pPrinterName), renamed) << "the handle follows the rename";
    EXPECT_EQ(Text(buf, At<PRINTER_INFO_2W>(buf).pComment), comment);
}

TEST_F(SpoolerTest, DeletingPrintersAndDrivers)
{
    // The fixture's printer uses the driver, which protects it from deletion.
    EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
    EXPECT_EQ(GetLastError(), ERROR_PRINTER_DRIVER_IN_USE);
    CPrinter admin;
    OpenAdmin(&admin);
    // On FILE: the ended job stays queued, so the printer is deleted with a job waiting.
    const DWORD job = StartDoc(admin.get(), u"pending");
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(Write(admin.get(), "queued bytes"));
    ASSERT_TRUE(EndDocPrinter(admin.get()));
    const DWORD value = 5;
    ASSERT_EQ(SetPrinterDataW(admin.get(), u"v", REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), 0u);

    // No job is printing, so the printer goes at once and its waiting job with it; the pending
    // state is not needed.
    ASSERT_TRUE(DeletePrinter(admin.get())) << GetLastError();
    EXPECT_EQ(ReadSpool(job), "<missing>");
    DWORD needed = 0;
    // The handle is still open but has no printer behind it, and says so.
    EXPECT_FALSE(GetPrinterW(admin.get(), 4, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Closing it must work nevertheless, which Close checks.
    admin.Close();
    CPrinter gone;
    EXPECT_FALSE(OpenPrinterW(kPrinter, gone.out(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    HKEY key = nullptr;
    // The key had the value v below it, so its absence shows the whole tree was deleted.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Plv Test Printer", 0,
                            KEY_READ, &key),
              ERROR_FILE_NOT_FOUND)
        << "the printer's key and data are gone";

    // With the last printer gone, nothing holds the driver any more.
    ASSERT_TRUE(DeletePrinterDriverW(nullptr, nullptr, kDriver)) << GetLastError();
    EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    bool ok = false;
    // The content does not matter here, just whether the file could be read.
    plvtest::ReadHostFile(PlvMapPath(Installed(u"plvrend.dll")), &ok);
    EXPECT_TRUE(ok) << "the driver's files stay";

    // A printer cannot be added on a driver that is not installed.
    std::u16string name = u"Orphan", port = u"FILE:", driver = kDriver, processor = u"winprint";
    // All required members are filled, with a port and a print processor that exist, so the
    // missing driver is the one reason to fail.
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
}

TEST_F(SpoolerTest, AddingDriversPortsAndPrintersChecksTheirInput)
{
    // A driver whose dependent file is missing is not registered.
    std::u16string name = u"Broken", driverPath = PlvWindowsPath(m_source + "/plvrend.dll"),
                   data = PlvWindowsPath(m_source + "/model.gpd"),
                   config = PlvWindowsPath(m_source + "/plvui.dll");
    // Put together character by character because a literal would end at its first NUL. The second
    // file of the list does not exist.
    std::u16string deps = std::u16string(u"b.dxd") + u'\0' + u"missing.dxd" + u'\0' + u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pDependentFiles = deps.data();
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The same record without dependent files, so that the version is what the next call is judged
    // by.
    info.pDependentFiles = nullptr;
    // Versions 3, 2 and 0 exist; 1 does not.
    info.cVersion = 1;
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    info.cVersion = 3;
    // This registers the driver that the printer at the end of the test is put on.
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();

    // Port records: an existing one, a bad one.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    CPrinter tcp;
    ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", tcp.out(), &admin));
    PORT_DATA_1 record{};
    // Eight bytes are the four characters without a NUL; the cleared record supplies it.
    std::memcpy(record.sztPortName, u"IP_1", 8);
    std::memcpy(record.sztHostAddress, u"192.0.2.1", 18);
    record.dwVersion = 1;
    record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    record.cbSize = sizeof record;
    record.dwPortNumber = 9100;
    // Both start at 1, so a status of 0 afterwards was written by the call.
    DWORD status = 1, needed = 1;
    // The call returns whether the monitor was reached; what the monitor answered stands in
    // status. So even the refused requests below return TRUE.
    ASSERT_TRUE(XcvDataW(tcp.get(), u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record,
                         nullptr, 0, &needed, &status));
    EXPECT_EQ(status, ERROR_SUCCESS);
    ASSERT_TRUE(XcvDataW(tcp.get(), u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record,
                         nullptr, 0, &needed, &status));
    // The second request is the same as the first, and the name is taken by now.
    EXPECT_EQ(status, ERROR_ALREADY_EXISTS);
    std::fill(std::begin(record.sztPortName), std::end(record.sztPortName), u'X'); // no NUL in its field
    ASSERT_TRUE(XcvDataW(tcp.get(), u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record,
                         nullptr, 0, &needed, &status));
    EXPECT_EQ(status, ERROR_INVALID_PARAMETER);
    // Says 100 bytes, less than the record has, although the rest is there in memory; the length
    // given has to count.
    ASSERT_TRUE(XcvDataW(tcp.get(), u"AddPort", reinterpret_cast<const BYTE*>(&record), 100, nullptr, 0,
                         &needed, &status));
    EXPECT_EQ(status, ERROR_INVALID_PARAMETER) << "a short record";
    CPrinter local;
    ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", local.out(), nullptr));
    // The port's name in bytes: 14 characters and the NUL, two bytes each.
    ASSERT_TRUE(XcvDataW(local.get(), u"AddPort", reinterpret_cast<const BYTE*>(u"C:\\out\\job.prn"), 30,
                         nullptr, 0, &needed, &status));
    EXPECT_EQ(status, ERROR_ACCESS_DENIED) << "the handle lacks SERVER_ACCESS_ADMINISTER";

    // A printer on the new driver and port; the same name again fails.
    std::u16string printer = u"Plv TCP", port = u"ip_1", processor = u"WinPrint";
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pPortName = port.data();
    p.pDriverName = name.data();
    p.pPrintProcessor = processor.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(h, nullptr) << GetLastError();
    // Closes the handle; the printer itself stays and takes up its name for the next call.
    ClosePrinter(h);
    // The record points at this text, so the next call asks for the same name in another case.
    // That counts as taken.
    printer = u"PLV tcp";
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PRINTER_ALREADY_EXISTS);
    printer = u"Plv Other";
    processor = u"lpr";
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
}

struct CFileStamp
{
    ino_t inode = 0;
    struct timespec written
    {
    };
    bool operator==(const CFileStamp& o) const
    {
        return inode == o.inode && written.tv_sec == o.written.tv_sec && written.tv_nsec == o.written.tv_nsec;
    }
};

// Lets a test see whether a file was replaced or written again between two looks.
CFileStamp StampOf(const std::string& hostPath)
{
    struct stat st;
    // A file that is not there gives inode 0, which the caller asserts against before it trusts a
    // comparison.
    if (::stat(hostPath.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_mtim};
}

// Sets a write time with 500 nanoseconds in it. A Windows file time counts in steps of 100, so
// this fraction comes through exactly and shows a copy that keeps whole seconds only.
void SetWriteTime(const std::string& hostPath, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0);
}

// An installation that would change nothing leaves the driver's files alone and needs no right
// to change drivers; a source whose contents changed is installed again, however its time and
// size look.
TEST_F(SpoolerTest, InstallerInstallsOnlyWhatIsMissingOrDiffers)
{
    const std::string installed = PlvMapPath(Installed(u"b.dxd"));
    const CFileStamp before = StampOf(installed);
    // Makes sure the file exists, as two stamps of a missing file would be equal as well.
    ASSERT_NE(before.inode, 0u);
    // The user loses the right to install drivers; the same installation must still succeed,
    // because there is nothing to do.
    PlvSetSetting("UserIsAdmin", "0");
    EXPECT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_SUCCESS);
    EXPECT_TRUE(StampOf(installed) == before) << "an installed file was written again";

    // The same size and time, other contents.
    const std::string source = m_source + "/b.dxd";
    // The source's times are kept so that they can be put back after the change.
    struct stat old;
    ASSERT_EQ(::stat(source.c_str(), &old), 0);
    // As long as the old content, differing in the case of one word.
    plvtest::WriteHostFile(source, "CONTENTS of b.dxd");
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    // With size and time as before, only comparing the contents can find the change.
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    // Also proof that the change was noticed: otherwise this would succeed like the first run.
    EXPECT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_ACCESS_DENIED)
        << "a driver that differs needs the right to install it";
    PlvSetSetting("UserIsAdmin", "1");
    EXPECT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_SUCCESS);
    EXPECT_EQ(plvtest::ReadHostFile(installed), "CONTENTS of b.dxd");

    // A record that names other files is installed again too.
    PlvPrinterSetup fewer = PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"});
    // The files in the folder are all in place; the driver's record is what differs.
    fewer.dependentFiles = {u"b.dxd"};
    EXPECT_EQ(PlvInstallPrinter(fewer), ERROR_SUCCESS);
    CPrinter printer;
    OpenUse(&printer);
    const std::vector<BYTE> d3 = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) {
        return GetPrinterDriverW(printer.get(), nullptr, 3, b, cb, n);
    });
    // The new list replaces the old one and is not added to it.
    EXPECT_EQ(MultiText(At<DRIVER_INFO_3W>(d3).pDependentFiles),
              std::vector<std::u16string>{Installed(u"b.dxd")});
}

// A kept file (the administrator's configuration) is installed while the driver folder has
// none; an installed copy, edited there, stays as the administrator left it: a run that finds
// the rest in place writes nothing, and a driver installed again for another changed file keeps
// it too. Once removed, the source's copy comes back.
TEST_F(SpoolerTest, InstallerKeepsTheAdministratorsCopyOfAKeptFile)
{
    PlvPrinterSetup setup = PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"});
    // In another case than the list of dependent files has it; the two must match all the same.
    setup.keptFiles = {u"MODEL.CFG"};
    const std::string config = PlvMapPath(Installed(u"model.cfg"));
    const std::string edited = "contents of model.cfg\r\nJobType.display=hide\r\n";
    // Plays the administrator, who edits the installed copy. The source keeps its own text, so the
    // two differ from now on.
    plvtest::WriteHostFile(config, edited);
    const CFileStamp before = StampOf(config);
    PlvSetSetting("UserIsAdmin", "0");
    EXPECT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS) << "nothing to install, no right needed";
    EXPECT_TRUE(StampOf(config) == before) << "the edited copy was written again";

    PlvSetSetting("UserIsAdmin", "1");
    // Another file changes, so the driver really is installed again while the kept file must be
    // passed over.
    plvtest::WriteHostFile(m_source + "/b.dxd", "new contents of b.dxd");
    ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(Installed(u"b.dxd"))), "new contents of b.dxd");
    EXPECT_EQ(plvtest::ReadHostFile(config), edited);
    CPrinter printer;
    OpenUse(&printer);
    const std::vector<BYTE> d3 = Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) {
        return GetPrinterDriverW(printer.get(), nullptr, 3, b, cb, n);
    });
    // The kept file is still listed as one of the driver's, although it was not copied.
    EXPECT_EQ(MultiText(At<DRIVER_INFO_3W>(d3).pDependentFiles),
              (std::vector<std::u16string>{Installed(u"b.dxd"), Installed(u"a.dxdt"), Installed(u"model.cfg")}));

    // With the installed copy gone there is nothing left to preserve.
    ASSERT_EQ(::unlink(config.c_str()), 0);
    ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
    EXPECT_EQ(plvtest::ReadHostFile(config), "contents of model.cfg");

    // Without the mark, the same edit is the source's copy again after the next installation.
    plvtest::WriteHostFile(config, edited);
    // The plain setup marks no file as kept, so the edit counts as a difference like any other.
    ASSERT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_SUCCESS);
    EXPECT_EQ(plvtest::ReadHostFile(config), "contents of model.cfg");
}

// As the system's file copy, the driver's files keep their source's last-write time, so that a
// description's cache stamp over the installed files stays what it was when nothing changed.
TEST_F(SpoolerTest, InstalledFilesKeepTheSourcesLastWriteTime)
{
    const std::string source = m_source + "/b.dxd";
    // Run through a macro because an assertion inside the helper would not stop this test by
    // itself.
    ASSERT_NO_FATAL_FAILURE(SetWriteTime(source, 1000000000));
    PlvPrinterSetup setup = PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"});
    // New contents make the next installation copy the file. Writing them changed the time, so it
    // is set once more below.
    plvtest::WriteHostFile(source, "new contents of b.dxd");
    ASSERT_NO_FATAL_FAILURE(SetWriteTime(source, 1000000000));
    ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
    const CFileStamp copied = StampOf(PlvMapPath(Installed(u"b.dxd")));
    // A time well in the past, which a file written just now could not have by chance.
    EXPECT_EQ(copied.written.tv_sec, 1000000000);
    EXPECT_EQ(copied.written.tv_nsec, 500);
    WIN32_FILE_ATTRIBUTE_DATA a{}, b{};
    // The same comparison through the Windows file calls, which is how a driver would look at the
    // two files.
    ASSERT_TRUE(GetFileAttributesExW(PlvWindowsPath(source).c_str(), GetFileExInfoStandard, &a));
    ASSERT_TRUE(GetFileAttributesExW(Installed(u"b.dxd").c_str(), GetFileExInfoStandard, &b));
    EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime), 0);
}

// Installs of one driver by several processes at once all succeed, and a reader of the
// installed folder meanwhile sees each file whole: the old copy or the new one, never a part.
TEST_F(SpoolerTest, InstallsAtOnceSucceedAndReadersSeeWholeFiles)
{
    std::string big;
    // More than 1 MiB of numbered lines: long enough for a reader to come in the middle of a copy,
    // and a file cut short cannot equal the whole.
    for (int i = 0; big.size() < (1u << 20); ++i) big += "*Entry" + std::to_string(i) + ": value\r\n";
    plvtest::WriteHostFile(m_source + "/b.dxd", big);
    // Installed once before the processes start, so each read below finds a complete file to begin
    // with.
    ASSERT_EQ(PlvInstallPrinter(PrinterSetup(kPrinter, PlvPortSetup{u"FILE:"})), ERROR_SUCCESS);
    const std::u16string name = kDriver, driver = PlvWindowsPath(m_source + "/plvrend.dll"),
                         data = PlvWindowsPath(m_source + "/model.gpd"),
                         config = PlvWindowsPath(m_source + "/plvui.dll"),
                         deps = PlvWindowsPath(m_source + "/b.dxd") + u'\0' + u'\0';

    constexpr int kProcesses = 4;
    constexpr int kInstalls = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child has texts of its own to point the record at, as the members are not
            // const.
            std::u16string n = name, dr = driver, da = data, co = config, de = deps;
            DRIVER_INFO_3W info{};
            info.cVersion = 3;
            info.pName = n.data();
            info.pDriverPath = dr.data();
            info.pDataFile = da.data();
            info.pConfigFile = co.data();
            info.pDependentFiles = de.data();
            // A child leaves with _exit, so it does not run the rest of the test or its clean-up.
            // It reports an error as its exit status, which has 8 bits, hence the limit of 255.
            for (int i = 0; i < kInstalls; ++i)
                if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES))
                    ::_exit(static_cast<int>(std::min<DWORD>(GetLastError(), 255)));
            ::_exit(0);
        }
        children.push_back(pid);
    }
    const std::string installed = PlvMapPath(Installed(u"b.dxd"));
    int cut = 0, reads = 0;
    std::vector<int> statuses;
    // Reads the file again and again until all children have been collected. Waiting does not
    // block, so the reading goes on while they install.
    while (statuses.size() < children.size()) {
        const std::string now = plvtest::ReadHostFile(installed);
        ++reads;
        // All processes install the same bytes, so old and new copies look alike and anything else
        // is a part of one.
        if (now != big) ++cut;
        int status = 0;
        if (::waitpid(-1, &status, WNOHANG) > 0) statuses.push_back(status);
    }
    EXPECT_EQ(cut, 0) << "of " << reads << " reads";
    for (int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "an install failed with " << WEXITSTATUS(status);
}

// --- delivery to ports ------------------------------------------------------------------------

// The jobs of the printer as (id, status) in queue order.
std::vector<std::pair<DWORD, DWORD>> Jobs(HANDLE h)
{
    // Makes the two calls itself and not through Fetch, as the queue may well be empty here.
    DWORD needed = 0, count = 0;
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed);
    std::vector<std::pair<DWORD, DWORD>> out;
    // No bytes needed means no jobs. If the second call fails, the list is empty as well, so a
    // caller that waits for a job simply looks again.
    if (needed == 0 || !EnumJobsW(h, 0, 100, 1, buf.data(), needed, &needed, &count)) return out;
    for (DWORD i = 0; i < count; ++i)
        out.emplace_back(At<JOB_INFO_1W>(buf, i).JobId, At<JOB_INFO_1W>(buf, i).Status);
    return out;
}

// Prints one document of `bytes` (in pieces of at most 1 MiB) and ends it; the job's id.
DWORD PrintDocument(HANDLE h, std::string_view bytes, const char16_t* outputFile = nullptr)
{
    std::u16string doc = u"Delivered", output = outputFile ? outputFile : u"";
    // With no output file the job goes to the printer's port; a name given here takes its place.
    DOC_INFO_1W info{doc.data(), outputFile ? output.data() : nullptr, nullptr};
    const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(job, 0u) << GetLastError();
    if (job == 0) return 0;
    EXPECT_TRUE(StartPagePrinter(h));
    // A job of 3 MiB and 17 bytes takes four writes, the last of 17 bytes. An empty document makes
    // none.
    for (size_t at = 0; at < bytes.size(); at += 1u << 20) EXPECT_TRUE(Write(h, bytes.substr(at, 1u << 20)));
    EXPECT_TRUE(EndPagePrinter(h));
    // Delivery has been tried when this returns, so tests look at the port right afterwards. A
    // failed delivery still returns TRUE; it shows in the job's status.
    EXPECT_TRUE(EndDocPrinter(h)) << GetLastError();
    return job;
}

// Adds what the delivery tests share: an administrator's handle, ways to make ports and put the
// printer on them, and looks at single jobs.
class SpoolerPortTest : public SpoolerTest
{
protected:
    void SetUp() override
    {
        SpoolerTest::SetUp();
        // After the base class, which installs the printer that is opened here.
        OpenAdmin(&m_admin);
    }

    // Registers a file path as a port of the local monitor. It makes no folder or file; whether
    // the path works shows when a job is printed.
    void AddLocalPort(const std::u16string& name)
    {
        CPrinter monitor;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", monitor.out(), &admin));
        DWORD status = 0, needed = 0;
        // The name goes over as bytes with its NUL counted in.
        ASSERT_TRUE(XcvDataW(monitor.get(), u"AddPort", reinterpret_cast<const BYTE*>(name.c_str()),
                             static_cast<DWORD>((name.size() + 1) * 2), nullptr, 0, &needed, &status));
        ASSERT_EQ(status, ERROR_SUCCESS);
    }
    // Registers a TCP port on this machine. The name is copied without its NUL and must be shorter
    // than its field, which the cleared record ends.
    void AddTcpPort(const std::u16string& name, USHORT number, DWORD protocol = PROTOCOL_RAWTCP_TYPE)
    {
        CPrinter monitor;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", monitor.out(), &admin));
        PORT_DATA_1 record{};
        std::memcpy(record.sztPortName, name.data(), name.size() * 2);
        std::memcpy(record.sztHostAddress, u"127.0.0.1", 20);
        record.dwVersion = 1;
        record.dwProtocol = protocol;
        record.cbSize = sizeof record;
        record.dwPortNumber = number;
        DWORD status = 0, needed = 0;
        ASSERT_TRUE(XcvDataW(monitor.get(), u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record,
                             nullptr, 0, &needed, &status));
        ASSERT_EQ(status, ERROR_SUCCESS);
    }
    // Puts the printer on `port` with PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS set or cleared.
    void UsePort(std::u16string port, bool keepPrinted = false)
    {
        DWORD needed = 0;
        GetPrinterW(m_admin.get(), 2, nullptr, 0, &needed);
        // Reads the printer's whole record, changes two members in place and sets it again, so the
        // driver, the comment and the rest stay as they were. The texts lie in buf, which lives
        // through the call.
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(GetPrinterW(m_admin.get(), 2, buf.data(), needed, &needed));
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
        info->pPortName = port.data();
        info->Attributes = keepPrinted ? info->Attributes | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS
                                       : info->Attributes & ~PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
        ASSERT_TRUE(SetPrinterW(m_admin.get(), 2, buf.data(), 0)) << GetLastError();
    }
    // Writes the printer's transmission time-out into its registry key, since no SetPrinterW level
    // used here carries it.
    void SetTimeout(DWORD ms)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegOpenKeyExW(
                HKEY_LOCAL_MACHINE,
                (std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + kPrinter).c_str(),
                0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"txTimeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), 4),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The record's texts and DEVMODE lie in m_jobBuffer, so they are good until the next call of
    // Job.
    JOB_INFO_2W Job(DWORD id)
    {
        DWORD needed = 0;
        GetJobW(m_admin.get(), id, 2, nullptr, 0, &needed);
        m_jobBuffer.assign(needed, 0);
        JOB_INFO_2W info{};
        EXPECT_TRUE(GetJobW(m_admin.get(), id, 2, m_jobBuffer.data(), needed, &needed)) << GetLastError();
        // For a job that is not there the buffer is empty; the limit keeps the copy from reading
        // past it, and a cleared record is returned.
        std::memcpy(&info, m_jobBuffer.data(), std::min(sizeof info, m_jobBuffer.size()));
        return info;
    }
    // Takes the error for an unknown id as the sign. A job that exists fails too without a buffer,
    // but for its size.
    bool JobGone(DWORD id)
    {
        DWORD needed = 0;
        return !GetJobW(m_admin.get(), id, 1, nullptr, 0, &needed) &&
               GetLastError() == ERROR_INVALID_PARAMETER;
    }

    CPrinter m_admin;
    std::vector<BYTE> m_jobBuffer;
};

// Every byte value, NULs and line ends included, and more than one piece of the copy.
std::string JobBytes(size_t size, int seed)
{
    std::string bytes(size, '\0');
    // Since 131 is odd, 256 bytes in a row take on all 256 values. The seed shifts the start: with
    // 7 the bytes begin 7, 138, 13.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed)) % 256);
    return bytes;
}

TEST_F(SpoolerPortTest, AFilePortGetsTheJobWholeAndTheJobLeavesTheQueue)
{
    // A port does not make its folder, as the end of this test shows, so it has to exist.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\out")));
    const std::u16string port = u"C:\\out\\job.prn";
    const std::string file = PlvMapPath(port);
    AddLocalPort(port);
    UsePort(port);
    // Longer than the new job: if the file were written over in place, 100000 old bytes would be
    // left at its end.
    plvtest::WriteHostFile(file, std::string(300000, 'o')); // an older, longer job
    const std::string bytes = JobBytes(200000, 7);
    const DWORD job = PrintDocument(m_admin.get(), bytes);
    EXPECT_TRUE(plvtest::BytesEqual(plvtest::ReadHostFile(file), bytes)) << "replaced whole";
    // A delivered job leaves nothing behind, neither in the queue nor in the spool folder.
    EXPECT_TRUE(JobGone(job));
    EXPECT_EQ(ReadSpool(job), "<missing>");
    EXPECT_TRUE(Jobs(m_admin.get()).empty());

    // The printer keeps printed jobs: the job stays, printed, with its spool file.
    UsePort(port, true);
    const std::string second = JobBytes(1000, 9);
    const DWORD kept = PrintDocument(m_admin.get(), second);
    EXPECT_TRUE(plvtest::BytesEqual(plvtest::ReadHostFile(file), second));
    // Exactly one of the four states must be set: the job is printed, and neither still under way
    // nor failed.
    const JOB_INFO_2W info = Job(kept);
    EXPECT_EQ(info.Status &
                  (JOB_STATUS_PRINTED | JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING | JOB_STATUS_ERROR),
              JOB_STATUS_PRINTED);
    EXPECT_EQ(info.PagesPrinted, 1u);
    EXPECT_EQ(info.Size, second.size());
    EXPECT_TRUE(plvtest::BytesEqual(ReadSpool(kept), second));

    // A job whose file cannot be made stays with its error, never as printed; the call succeeds
    // as the document was spooled.
    const std::u16string nowhere = u"C:\\no such folder\\job.prn";
    AddLocalPort(nowhere);
    UsePort(nowhere, true);
    // PrintDocument expects the end of the document to succeed, although nothing can be delivered.
    const DWORD failed = PrintDocument(m_admin.get(), "lost?");
    const JOB_INFO_2W error = Job(failed);
    // Keeping printed jobs is on, so the job would stay in any case; what counts is that it does
    // not claim to be printed.
    EXPECT_EQ(error.Status & (JOB_STATUS_PRINTED | JOB_STATUS_PRINTING | JOB_STATUS_ERROR), JOB_STATUS_ERROR);
    EXPECT_EQ(error.PagesPrinted, 0u);
    // The bytes are kept with the failed job, so it is not lost.
    EXPECT_EQ(ReadSpool(failed), "lost?");
    UsePort(nowhere);
    const DWORD failedAgain = PrintDocument(m_admin.get(), "lost?");
    // With keeping turned off a printed job would be gone, so here it is the failure that holds
    // it.
    EXPECT_FALSE(JobGone(failedAgain)) << "a failed job stays without keep-printed-jobs too";
    std::error_code ec;
    // The missing folder was not made along the way.
    EXPECT_FALSE(std::filesystem::exists(PlvMapPath(u"C:\\no such folder"), ec));
}

// A job holds what its user printed: its file is the user's alone whatever the umask lets
// others have, and a path where someone else put another way in (a pipe, a file or link of
// another user) gets nothing; the job stays with its error.
TEST_F(SpoolerPortTest, AFilePortsJobIsTheUsersAlone)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\out")));
    const std::u16string port = u"C:\\out\\mine.prn";
    const std::string file = PlvMapPath(port);
    AddLocalPort(port);
    UsePort(port);
    // This mask would leave a new file readable for everyone, so the mode below must come from the
    // spooler itself. The old mask is put back right after.
    const mode_t mask = ::umask(022);
    PrintDocument(m_admin.get(), "secret passcode");
    ::umask(mask);
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(plvtest::ReadHostFile(file), "secret passcode");
    struct Row
    {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    const std::string elsewhere = PlvMapPath(u"C:\\out\\theirs.txt");
    plvtest::WriteHostFile(elsewhere, "theirs");
    // The pipe can be made by any user. Writing into it would pass the job to whoever reads the
    // other end.
    std::vector<Row> rows = {{"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }}};
    // Giving a file to another user takes root, so these two rows are tested only when the tests
    // run as root.
    if (::geteuid() == 0) {
        rows.push_back({"a file of another user", [](const std::string& path) {
                            plvtest::WriteHostFile(path, "theirs");
                            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                        }});
        // The link leads to a file with known text and is itself given to the other user; lchown
        // changes the link and not its target.
        rows.push_back({"a link of another user", [&](const std::string& path) {
                            ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
                            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
                        }});
    }
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A path of its own for each row: planted0.prn, planted1.prn and so on.
        const std::u16string planted = u"C:\\out\\planted" + std::u16string(1, char16_t(u'0' + n++)) + u".prn";
        const std::string path = PlvMapPath(planted);
        // The foreign entry stands before the port is added and before anything is printed to it.
        row.plant(path);
        AddLocalPort(planted);
        UsePort(planted);
        const DWORD job = PrintDocument(m_admin.get(), "secret passcode");
        // The job must have failed, and the next line shows that its bytes are still in the spool
        // file.
        EXPECT_EQ(Job(job).Status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), JOB_STATUS_ERROR);
        EXPECT_EQ(ReadSpool(job), "secret passcode");
        struct stat now{};
        // lstat looks at the entry itself, so a link is seen as a link and its target is left for
        // the check after the loop.
        ASSERT_EQ(::lstat(path.c_str(), &now), 0);
        if (S_ISREG(now.st_mode)) EXPECT_EQ(plvtest::ReadHostFile(path), "theirs");
    }
    // Nothing was written through the link.
    EXPECT_EQ(plvtest::ReadHostFile(elsewhere), "theirs");
    UsePort(port);
}

TEST_F(SpoolerPortTest, TheDocumentsOutputFileTakesTheJobAndFileAloneKeepsItQueued)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\out")));
    UsePort(u"FILE:");
    const DWORD queued = PrintDocument(m_admin.get(), "stays");
    // A status of 0 is a job that simply waits: not printed, but not failed either.
    EXPECT_EQ(Jobs(m_admin.get()), (std::vector<std::pair<DWORD, DWORD>>{{queued, 0}}));
    EXPECT_EQ(ReadSpool(queued), "stays");
    // The folder is written in another case than it was made in and must be found. The NUL in the
    // middle has to arrive.
    const DWORD named = PrintDocument(m_admin.get(), std::string_view("to\0file", 7), u"C:\\OUT\\named.prn");
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(u"C:\\out\\named.prn")), std::string("to\0file", 7));
    EXPECT_TRUE(JobGone(named));
    // The delivered job left the queue, and the one without an output file is still there.
    EXPECT_EQ(Jobs(m_admin.get()).size(), 1u);
}

// Two processes print to one file port at once, many times: every look at the file finds one
// whole job, and no temporary file is left behind.
TEST_F(SpoolerPortTest, TwoProcessesPrintingToOneFilePortEachLeaveAWholeJob)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\out")));
    const std::u16string port = u"C:\\out\\shared.prn";
    AddLocalPort(port);
    UsePort(port);
    // Closed before the processes split, so the children do not work with a copy of the parent's
    // handle.
    m_admin.Close();
    constexpr size_t kSize = 256 * 1024;
    constexpr int kJobs = 12;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each process prints a single letter over and over, so a file mixed from two jobs is
            // easy to tell.
            const std::string bytes(kSize, static_cast<char>('A' + p));
            HANDLE h = nullptr;
            // Status 100 is kept for a failed open; errors of the printing itself are limited to
            // 99 below.
            if (!OpenPrinterW(kPrinter, &h, nullptr)) ::_exit(100);
            for (int i = 0; i < kJobs; ++i) {
                std::u16string doc = u"side by side";
                DOC_INFO_1W info{doc.data(), nullptr, nullptr};
                DWORD written = 0;
                if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) == 0 ||
                    !WritePrinter(h, const_cast<char*>(bytes.data()), kSize, &written) || !EndDocPrinter(h))
                    ::_exit(static_cast<int>(std::min<DWORD>(GetLastError(), 99)));
            }
            ClosePrinter(h);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    const std::string file = PlvMapPath(port);
    int mixed = 0, reads = 0;
    std::vector<int> statuses;
    while (statuses.size() < children.size()) {
        // Before the first delivery there is no file yet. Such looks do not count.
        bool ok = false;
        const std::string now = plvtest::ReadHostFile(file, &ok);
        if (ok) {
            ++reads;
            // A whole job has the full size and one letter throughout. Anything shorter or mixed
            // was seen half written.
            if (now.size() != kSize || (now != std::string(kSize, 'A') && now != std::string(kSize, 'B')))
                ++mixed;
        }
        // Does not wait, so the file is read without a break until both children have ended.
        int status = 0;
        if (::waitpid(-1, &status, WNOHANG) > 0) statuses.push_back(status);
    }
    for (int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a child failed with " << WEXITSTATUS(status);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    const std::string last = plvtest::ReadHostFile(file);
    EXPECT_TRUE(last == std::string(kSize, 'A') || last == std::string(kSize, 'B'));
    // The folder was made for this port, so the job's file is all that may be in it; another entry
    // would be left from a delivery.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left";
    // A new handle, as the fixture's was closed above. All 24 jobs must have left the queue.
    CPrinter use;
    OpenUse(&use);
    EXPECT_TRUE(Jobs(use.get()).empty());
}

// A TCP listener of the test on 127.0.0.1: takes one connection and reads it to its end.
class CListener
{
public:
    // With accept off it listens but takes nothing, so a sender can connect and then gets stuck. A
    // small receive buffer makes that happen after fewer bytes.
    explicit CListener(bool accept = true, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // The port number stays 0, so the system picks a free one, and it is read back below.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        EXPECT_EQ(::listen(m_fd, 4), 0);
        // Started after the socket listens, so a sender cannot come too early.
        if (accept) m_thread = std::thread([this] { Serve(); });
    }
    ~CListener()
    {
        // The thread uses the socket, so it has to end before the socket is closed.
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
    }
    // The bytes received, once the sender closed (or 10 s passed).
    std::string Received()
    {
        // Waits for the thread, after which nobody adds to the text any more.
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }
    USHORT port = 0;

private:
    void Serve()
    {
        // Gives up after 10 seconds, so a test whose sender stays away ends instead of hanging.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return;
        const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        char buf[65536];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 10000) != 1) break;
            // 0 means the sender closed the connection, which is the end of the job; a negative
            // result is an error and ends it too.
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            m_received.append(buf, static_cast<size_t>(n));
        }
        ::close(c);
    }
    int m_fd = -1;
    std::thread m_thread;
    std::string m_received;
};

TEST_F(SpoolerPortTest, ARawTcpPortSendsTheJobToItsListener)
{
    CListener listener;
    AddTcpPort(u"IP_127.0.0.1", listener.port);
    UsePort(u"IP_127.0.0.1");
    // Several MiB and a few odd bytes, so the job is sent in more than one piece and its last
    // piece is not a full one.
    const std::string bytes = JobBytes(3 * 1024 * 1024 + 17, 3);
    const DWORD job = PrintDocument(m_admin.get(), bytes);
    // Waits for the end of the connection, so a sender that left it open would be noticed by the
    // delay.
    EXPECT_TRUE(plvtest::BytesEqual(listener.Received(), bytes));
    EXPECT_TRUE(JobGone(job));
}

// While a job's bytes wait on the network, the spooler's other callers go on: another handle
// changes the printing job and then deletes it, and the delivery that ends later brings
// nothing back.
TEST_F(SpoolerPortTest, AWaitingDeliveryHoldsNoTransaction)
{
    // Takes connections into its queue and never reads, so the delivery stays under way while the
    // test works.
    CListener stuck(false, 4096);
    AddTcpPort(u"IP_stuck", stuck.port);
    // Long enough for the steps below, and the limit after which the stuck sender gives up.
    SetTimeout(2000);
    UsePort(u"IP_stuck");
    CPrinter printing;
    // The sending thread has a handle of its own, so the main thread's calls through the other one
    // do not wait for it.
    OpenUse(&printing);
    // 24 MiB are more than the sockets' buffers take in, so the sender cannot finish by itself.
    std::thread sender([&] { PrintDocument(printing.get(), JobBytes(24u << 20, 1)); });
    DWORD job = 0;
    (void)plvtest::WaitUntil([&] {
        // The job's id is known to the sending thread alone until it returns, so it is looked for
        // by its status.
        for (const auto& [id, status] : Jobs(m_admin.get()))
            if (status & JOB_STATUS_PRINTING) job = id;
        return job != 0;
    });
    ASSERT_NE(job, 0u) << "the job never showed as printing";
    JOB_INFO_1W change{};
    change.Priority = 42;
    // Leaves the job's place in the queue alone, so that the priority is the one thing changed.
    change.Position = JOB_POSITION_UNSPECIFIED;
    EXPECT_TRUE(SetJobW(m_admin.get(), job, 1, reinterpret_cast<LPBYTE>(&change), 0)) << GetLastError();
    const JOB_INFO_2W during = Job(job);
    EXPECT_EQ(during.Priority, 42u);
    EXPECT_EQ(during.Status & JOB_STATUS_PRINTING, JOB_STATUS_PRINTING)
        << "changed while the bytes still wait";
    // The job goes while its bytes are still being sent.
    EXPECT_TRUE(SetJobW(m_admin.get(), job, 0, nullptr, JOB_CONTROL_DELETE));
    // Waits for the delivery to give up. The checks come after it, because its end is the moment
    // that could bring the job back.
    sender.join();
    EXPECT_TRUE(JobGone(job));
    EXPECT_EQ(ReadSpool(job), "<missing>");
}

// A port nobody listens on, one that takes nothing within the time-out, and an LPR port: each
// job stays with its error and its bytes, never as printed.
TEST_F(SpoolerPortTest, AFailedNetworkDeliveryKeepsTheJobWithItsError)
{
    // Holding the number without listening makes a connection fail at once, and keeps another
    // program from taking it during the test.
    const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // bound, never listening
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    ::getsockname(bound, reinterpret_cast<sockaddr*>(&a), &size);
    CListener stuck(false, 4096); // listens, never reads
    AddTcpPort(u"IP_refused", ntohs(a.sin_port));
    AddTcpPort(u"IP_stuck", stuck.port);
    // Uses the number of a socket that does listen, so the refusal comes from the protocol and not
    // from a missing listener.
    AddTcpPort(u"LPR_queue", stuck.port, PROTOCOL_LPR_TYPE);
    // Short, as the row that gets stuck has to sit it out.
    SetTimeout(300);
    struct Row
    {
        const char* name;
        const char16_t* port;
        // Just the time-out needs a large job, one that does not fit into the sockets' buffers.
        size_t size;
    };
    const Row rows[] = {
        {"refused", u"IP_refused", 1000},
        {"time-out", u"IP_stuck", 24u << 20},
        {"LPR", u"LPR_queue", 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UsePort(row.port);
        const std::string bytes = JobBytes(row.size, 5);
        const DWORD job = PrintDocument(m_admin.get(), bytes);
        const JOB_INFO_2W info = Job(job);
        // Failed and nothing else: the printing state must have been taken back as well.
        EXPECT_EQ(info.Status &
                      (JOB_STATUS_PRINTED | JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING | JOB_STATUS_ERROR),
                  JOB_STATUS_ERROR);
        EXPECT_EQ(info.PagesPrinted, 0u);
        // The size is that of the spooled document, no matter how much of it was sent.
        EXPECT_EQ(info.Size, row.size);
        // Compared as a plain truth value, so that a failure does not print up to 24 MiB of bytes.
        EXPECT_TRUE(ReadSpool(job) == bytes);
    }
    // The three failed jobs are still there, although the printer was moved to another port after
    // each of the first two.
    EXPECT_EQ(Jobs(m_admin.get()).size(), 3u);
    ::close(bound);
}

} // namespace
