// Printer device contexts and the document events their driver is given.
#include "platform/printer_dc.h"

#include "platform/compstui.h"
#include "platform/gdi/print_core.h"
#include "platform/gdi_paths.h"
#include "platform/gdi_regions.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct CEvent
{
    int code;
    // Kept so that a test can check that all events of one DC carry the same printer handle.
    HANDLE printer;
    // Null for DOCUMENTEVENT_CREATEDCPRE, which comes before there is a DC.
    HDC dc;
    std::vector<BYTE> input; // an escape's input as the driver saw it
    int escape = 0;
};

// In order of delivery. The filter query is missing here on purpose: the entry returns before it
// records that one.
std::vector<CEvent> g_events;
std::vector<DWORD> g_filter; // the filter the driver answers; empty: it does not answer
// The answer to DOCUMENTEVENT_CREATEDCPRE alone; the other recorded events get
// DOCUMENTEVENT_SUCCESS, so a test can refuse the DC without disturbing later steps.
int g_createAnswer = DOCUMENTEVENT_SUCCESS;

// Answers the filter query from g_filter and returns at once. For the other codes it records the
// event and answers success or, for the creation event, g_createAnswer. An escape's input is
// copied before its first byte is overwritten, so the record shows what came in and the caller's
// buffer shows what went out.
int RecordingEntry(HANDLE printer, HDC dc, int code, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    CEvent event{code, printer, dc, {}};
    if (code == DOCUMENTEVENT_QUERYFILTER) {
        // An answer other than success means that the DC gets every event, which is what the tests
        // with an empty g_filter rely on.
        if (g_filter.empty()) return DOCUMENTEVENT_UNSUPPORTED;
        auto* filter = static_cast<DOCEVENT_FILTER*>(out);
        // The codes start at offset 16 and take 4 bytes each, so room for 14 codes, for example,
        // needs at least 72 bytes.
        EXPECT_GE(outSize, 16 + 4 * filter->cElementsAllocated);
        // The copy below goes by g_filter's own size, so a test must keep its filter within
        // cElementsAllocated. Two codes, as in the filter test, give a count of 2 and 8 bytes
        // copied.
        filter->cElementsReturned = UINT(g_filter.size());
        std::memcpy(filter->aDocEventCall, g_filter.data(), 4 * g_filter.size());
        return DOCUMENTEVENT_SUCCESS;
    }
    if (code == DOCUMENTEVENT_ESCAPE) {
        EXPECT_EQ(inSize, sizeof(DOCEVENT_ESCAPE));
        const auto* escape = static_cast<const DOCEVENT_ESCAPE*>(in);
        event.escape = escape->iEscape;
        const BYTE* bytes = static_cast<const BYTE*>(escape->pvInData);
        // This copy has to come before the write below: for the packet "abc" the event keeps a, b,
        // c while the caller finds 0x5A in place of the a. A size of zero leaves the input empty.
        event.input.assign(bytes, bytes + escape->cjInput);
        // The driver answers into the input.
        if (escape->cjInput > 0) static_cast<BYTE*>(escape->pvInData)[0] = 0x5A;
    }
    g_events.push_back(event);
    return code == DOCUMENTEVENT_CREATEDCPRE ? g_createAnswer : DOCUMENTEVENT_SUCCESS;
}

// Fixture with one installed printer, "Test Printer" on driver "Test Driver", whose document
// events go to RecordingEntry. It registers no print core, so escapes on its DCs are answered 0.
class PrinterDcTest : public ::testing::Test
{
protected:
    // A fatal assertion in here keeps gtest from running the test body, so the tests can take the
    // printer and the entry as given.
    void SetUp() override
    {
        // The globals outlive a fixture, so what an earlier test recorded or prepared has to go
        // before this one creates a DC.
        g_events.clear();
        g_filter.clear();
        g_createAnswer = DOCUMENTEVENT_SUCCESS;
        const std::string source = plvtest::Root() + "/src";
        ASSERT_TRUE(PlvCreateHostFolders(source));
        // These names must match driverFile, dataFile and configFile of the setup below, and the
        // files must be in the source folder before the printer is installed from it.
        for (const char* file : {"render.dll", "test.gpd", "ui.dll"})
            plvtest::WriteHostFile(source + "/" + file, std::string("contents of ") + file);
        PlvPrinterSetup setup;
        setup.sourceFolder = source;
        setup.driverName = u"Test Driver";
        setup.driverFile = u"render.dll";
        setup.dataFile = u"test.gpd";
        setup.configFile = u"ui.dll";
        // PersonalityEntry checks for this port name, so the two have to change together.
        setup.port = PlvPortSetup{u"FILE:"};
        setup.printerName = u"Test Printer";
        ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
        // The name is in capitals although the driver was installed as "Test Driver"; the tests
        // see events at all just because the comparison ignores case.
        ASSERT_TRUE(PlvSetDocumentEventEntry(u"TEST DRIVER", &RecordingEntry));
    }
};

// Reduces the record to its codes, so that a test can compare the whole sequence at once; a
// missing, extra or misplaced event shows up in one assertion.
std::vector<int> Codes()
{
    std::vector<int> codes;
    for (const CEvent& event : g_events) codes.push_back(event.code);
    return codes;
}

// The life of a DC: its creation, an escape whose input the driver answers into, its deletion;
// every event on the DC's printer handle.
TEST_F(PrinterDcTest, RunsTheDriversDocumentEvents)
{
    HDC dc = CreateDCW(u"WINSPOOL", u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    // Shifting by 31 rather than 32 also requires the top bit of the low half to be clear. Such a
    // handle stays the same when a program keeps it in a signed 32-bit field and widens it again.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(dc) >> 31, 0u) << "the handle fits in 32 bits";
    EXPECT_TRUE(PlvIsPrinterDC(dc));
    char packet[] = "abc";
    EXPECT_EQ(ExtEscape(dc, 4608, 3, packet, 0, nullptr), 0) << "no rendering side answers yet";
    // The driver's write has to reach the caller's own buffer, although the parameter is declared
    // as const input.
    EXPECT_EQ(packet[0], 0x5A);
    EXPECT_TRUE(DeleteDC(dc));
    // The second deletion finds no live DC. It must not reach the driver either: the list below
    // holds a single DOCUMENTEVENT_DELETEDC.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(Codes(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST,
                                         DOCUMENTEVENT_ESCAPE, DOCUMENTEVENT_DELETEDC}));
    // Fatal, because the checks below index the events up to 3.
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[0].dc, nullptr) << "CREATEDCPRE comes before the DC";
    EXPECT_EQ(g_events[2].escape, 4608);
    EXPECT_EQ(g_events[2].input, (std::vector<BYTE>{'a', 'b', 'c'}));
    for (const CEvent& event : g_events) EXPECT_EQ(event.printer, g_events[0].printer);
    EXPECT_EQ(g_events[3].dc, dc);
    SetLastError(0);
    // The handle is dead by now, so the call fails before any device could answer; -1 tells this
    // apart from the 0 of an unsupported escape.
    EXPECT_EQ(ExtEscape(dc, 4608, 3, packet, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A filter the driver answers: events it leaves out are not delivered.
TEST_F(PrinterDcTest, DeliversOnlyTheFilteredEvents)
{
    // Leaves out DOCUMENTEVENT_CREATEDCPOST and DOCUMENTEVENT_ESCAPE, so one event is dropped
    // during creation and one during use.
    g_filter = {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_DELETEDC};
    HDC dc = CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    char packet[] = "abc";
    EXPECT_EQ(ExtEscape(dc, 4608, 3, packet, 0, nullptr), 0);
    // The untouched first byte proves that the entry was not called for the escape, independently
    // of what was recorded.
    EXPECT_EQ(packet[0], 'a');
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Codes(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_DELETEDC}));
}

// What CreateDCW and ExtEscape refuse.
TEST_F(PrinterDcTest, RefusesWhatIsNoPrinterDc)
{
    struct CRow
    {
        const char* name;
        LPCWSTR driver;
        LPCWSTR device;
        DWORD error;
    };
    // The display row names the installed printer, so the driver name is the one thing that can
    // cause its refusal. The unknown printer goes with a null driver, which is accepted, so there
    // the device decides.
    for (const CRow& row : {CRow{"no device", nullptr, nullptr, ERROR_INVALID_PARAMETER},
                            CRow{"the display", u"DISPLAY", u"Test Printer", ERROR_NOT_SUPPORTED},
                            CRow{"an unknown printer", nullptr, u"No Such Printer", ERROR_INVALID_PRINTER_NAME}}) {
        SCOPED_TRACE(row.name);
        // Clears the error so that a row cannot pass on the value the row before it left.
        SetLastError(0);
        EXPECT_EQ(CreateDCW(row.driver, row.device, nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // From here the driver itself refuses: the printer exists, but the answer to
    // DOCUMENTEVENT_CREATEDCPRE stops the creation.
    g_createAnswer = DOCUMENTEVENT_FAILURE;
    EXPECT_EQ(CreateDCW(nullptr, u"Test Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
    // Has to be put back before the next CreateDCW, which needs a live DC for the size checks.
    g_createAnswer = DOCUMENTEVENT_SUCCESS;
    HDC dc = CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    char packet[4] = {};
    // A negative input size is refused even with a buffer, and on the next line a size of 4 is
    // refused without one. The error code is read after the second call.
    EXPECT_EQ(ExtEscape(dc, 1, -1, packet, 0, nullptr), -1);
    EXPECT_EQ(ExtEscape(dc, 1, 4, nullptr, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A driver without an entry still gets its DC, whose events go nowhere.
    ASSERT_TRUE(PlvSetDocumentEventEntry(u"Test Driver", nullptr));
    // Forgets the events of the DCs above, so that the emptiness check below speaks for the quiet
    // DC alone.
    g_events.clear();
    HDC quiet = CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(ExtEscape(quiet, 4608, 4, packet, 0, nullptr), 0);
    EXPECT_TRUE(DeleteDC(quiet));
    EXPECT_TRUE(g_events.empty());
    // This DC was created while the entry was still registered. It is deleted after the check for
    // no events, so whatever its deletion delivers cannot disturb that check.
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace

namespace {

// Plays a core's answer to DeviceCapabilities, with two names in slots of 32 characters. It also
// checks that the device and port arrive as wide strings even when the caller used the ANSI
// function.
int PersonalityEntry(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output)
{
    EXPECT_EQ(std::u16string(device), u"Test Printer");
    // A null port is replaced first, because building a u16string from a null pointer is
    // undefined; the text then makes the mismatch readable.
    EXPECT_EQ(std::u16string(port ? port : u"(none)"), u"FILE:");
    if (capability != 25) return -1;
    // A null output asks for the count alone, so nothing may be written then; both kinds of call
    // end with the same answer.
    if (output) {
        // Two slots of 32 characters of 2 bytes each are 128 bytes. Zeroing them first supplies
        // the terminators, because the copies below leave those out: "PostScript" is copied as 10
        // characters and character 10 stays zero.
        std::memset(output, 0, 2 * 32 * sizeof(WCHAR));
        std::memcpy(output, u"PostScript", 10 * sizeof(WCHAR));
        // The second slot starts at character 32, however short the first name is.
        std::memcpy(output + 32, u"PCLXL", 5 * sizeof(WCHAR));
    }
    return 2;
}

// A program in the system code page: its DC reaches the driver's events, and DeviceCapabilities
// is answered by the core that serves the printer's driver, in slots of 32 characters.
TEST_F(PrinterDcTest, ServesAnsiCallersAndTheCoresCapabilities)
{
    // The ANSI names must find the same printer and the same entry as the wide ones, which the
    // event list below confirms.
    HDC dc = CreateDCA(nullptr, "Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Codes(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST,
                                         DOCUMENTEVENT_DELETEDC}));
    SetLastError(0);
    EXPECT_EQ(CreateDCA("DISPLAY", "Test Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    SetLastError(0);
    // The printer exists but no capabilities entry is registered yet, hence ERROR_NOT_SUPPORTED
    // rather than the invalid printer name checked further down.
    EXPECT_EQ(DeviceCapabilitiesA("Test Printer", "FILE:", 25, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED) << "no core serves the driver yet";
    ASSERT_TRUE(PlvSetDeviceCapabilitiesEntry(u"test driver", &PersonalityEntry));
    EXPECT_EQ(DeviceCapabilitiesA("Test Printer", "FILE:", 25, nullptr, nullptr), 2);
    // Filled with x, so that a terminator found below must have been written by the call and was
    // not there before.
    std::vector<char> slots(2 * 32, 'x');
    ASSERT_EQ(DeviceCapabilitiesA("Test Printer", "FILE:", 25, slots.data(), nullptr), 2);
    // Eleven bytes take in the terminator after the ten letters; comparing up to the terminator
    // alone would not show that it stands in the right place.
    EXPECT_EQ(std::string(slots.data(), 11), std::string("PostScript", 11));
    // In the ANSI answer a slot is 32 bytes, so the second name starts at byte 32, not at byte 64
    // as it does in the wide buffer.
    EXPECT_EQ(std::string(slots.data() + 32, 6), std::string("PCLXL", 6));
    std::vector<WCHAR> wide(2 * 32, u'x');
    ASSERT_EQ(DeviceCapabilitiesW(u"Test Printer", u"FILE:", 25, wide.data(), nullptr), 2);
    EXPECT_EQ(std::u16string(wide.data()), u"PostScript");
    SetLastError(0);
    EXPECT_EQ(DeviceCapabilitiesA("No Such Printer", "FILE:", 25, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // A null entry withdraws the registration, after which the call below fails as it did before
    // there was one.
    ASSERT_TRUE(PlvSetDeviceCapabilitiesEntry(u"Test Driver", nullptr));
    EXPECT_EQ(DeviceCapabilitiesW(u"Test Printer", u"FILE:", 25, nullptr, nullptr), -1);
}

} // namespace

// --- the print core of printer DCs ------------------------------------------------------------

namespace {

// A core that writes each step's name into the job and keeps every call.
class CRecordingCore : public IPlvPrintCore
{
public:
    // Step names in call order. Drawings go into their own list, so a test of the document order
    // is not disturbed by them.
    std::vector<std::string> steps;
    // Copies, so a drawing can still be inspected after the DC has changed or is gone. Tests that
    // draw repeatedly clear the list between steps.
    std::vector<CPlvDrawing> drawings;
    std::u16string output;
    DWORD jobId = 0;
    // Set to false to play a core that could not write the job whole; EndDoc then has to fail and
    // the job must not be delivered.
    bool endDocAnswer = true;

    // Fills in the device that the other tests calculate with: 600 dots per inch, and a sheet of
    // 4960 by 7014 with a margin of 100 on each side. That leaves 4960 - 200 = 4760 by 7014 - 200
    // = 6814 printable dots.
    bool CreateDc(HDC, const CPlvPrinterDcInfo& info, GDIINFO* gdi) override
    {
        steps.push_back("create");
        EXPECT_NE(info.printer, nullptr);
        EXPECT_EQ(info.device, u"Test Printer");
        gdi->ulVersion = 0x500;
        gdi->ulTechnology = DT_RASPRINTER;
        gdi->ulHorzRes = 4760;
        gdi->ulVertRes = 6814;
        gdi->ulLogPixelsX = 600;
        gdi->ulLogPixelsY = 600;
        gdi->szlPhysSize = SIZEL{4960, 7014};
        gdi->ptlPhysOffset = POINTL{100, 100};
        return true;
    }
    // Changes the resolution and leaves the other fields as they are, so a test can tell by
    // LOGPIXELSY going from 600 to 300 that the DC took over the new values.
    bool ResetDc(HDC, const DEVMODEW*, GDIINFO* gdi) override
    {
        steps.push_back("reset");
        gdi->ulLogPixelsX = gdi->ulLogPixelsY = 300;
        return true;
    }
    // Keeps what the spooler job was opened with. It writes nothing into the job, which is why
    // "startdoc" is among the steps but not in the delivered file.
    bool StartDoc(HDC, const CPlvDocument& document) override
    {
        steps.push_back("startdoc");
        output = document.output;
        jobId = document.jobId;
        return true;
    }
    bool StartPage(HDC dc) override { return Write(dc, "startpage"); }
    bool EndPage(HDC dc) override { return Write(dc, "endpage"); }
    // The step is written whether or not the document is aborted, and the answer depends on
    // endDocAnswer alone. An aborted job therefore has bytes in it, and their absence from the
    // output file proves that the job was dropped.
    bool EndDoc(HDC dc, bool abort) override
    {
        Write(dc, abort ? "abortdoc" : "enddoc");
        return endDocAnswer;
    }
    int Escape(HDC, int escape, int, const void*, int, void*) override
    {
        steps.push_back("escape " + std::to_string(escape));
        // Differs from the 0 of a DC without a core, so a test can tell who answered.
        return 7;
    }
    bool Draw(HDC, const CPlvDrawing& drawing) override
    {
        drawings.push_back(drawing);
        return true;
    }
    void DeleteDc(HDC) override { steps.push_back("delete"); }

private:
    // Records the step, then writes its name and a semicolon through the DC's printer handle. A
    // short write counts as failure: "startpage;" must be taken as all 10 bytes. The page steps
    // pass this result on as the core's own answer.
    bool Write(HDC dc, const std::string& step)
    {
        steps.push_back(step);
        DWORD written = 0;
        std::string bytes = step + ";";
        return WritePrinter(PlvPrinterDcHandle(dc), bytes.data(), DWORD(bytes.size()), &written) && written == bytes.size();
    }
};

// Adds the recording core to the printer of the base fixture. The base SetUp has to run first,
// because it installs the driver that the core is registered for.
class PrintCoreTest : public PrinterDcTest
{
protected:
    void SetUp() override
    {
        PrinterDcTest::SetUp();
        ASSERT_TRUE(PlvSetPrintCore(u"test driver", &core));
    }
    // The core is a member and dies with the fixture, so its registration must be withdrawn before
    // that or the table would keep a dangling pointer.
    void TearDown() override { PlvSetPrintCore(u"Test Driver", nullptr); }
    // Uses EXPECT, as gtest's fatal assertions need a function that returns void. Callers
    // therefore check the handle themselves before they use it.
    HDC Open()
    {
        HDC dc = CreateDCW(u"WINSPOOL", u"Test Printer", nullptr, nullptr);
        EXPECT_NE(dc, nullptr) << GetLastError();
        return dc;
    }
    CRecordingCore core;
};

// A document of two pages: the driver's events and the core's steps in the system's order, the
// job delivered into DOCINFOW's output file with what the core wrote, GetDeviceCaps from the
// core's GDIINFO (and from the new one after ResetDCW).
TEST_F(PrintCoreTest, RunsADocumentThroughTheCoreAndTheSpooler)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4760);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4960);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 100);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), int(DT_RASPRINTER));
    char packet[4] = {};
    EXPECT_EQ(ExtEscape(dc, 4608, 4, packet, 0, nullptr), 7) << "the core answers the escape";

    const std::string file = plvtest::Root() + "/job.prn";
    const std::u16string windowsFile = PlvWindowsPath(file);
    // The output file names where the job is delivered, so its content can be read back at the
    // end. The data type is given outright, unlike in the test of broken jobs, where it is null.
    DOCINFOW info{sizeof(DOCINFOW), u"Two pages", windowsFile.c_str(), u"RAW", 0};
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0) << GetLastError();
    EXPECT_EQ(core.jobId, DWORD(job));
    EXPECT_EQ(core.output, windowsFile);
    SetLastError(0);
    // The document is still open. The refusal must leave it usable, since the pages below belong
    // to the job of the first call.
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(StartPage(dc), 1);
        // Refused before the driver or the core hears of it: the lists at the end show just one
        // start for each page.
        EXPECT_EQ(StartPage(dc), SP_ERROR) << "a page is open";
        ASSERT_EQ(EndPage(dc), 1);
        if (page == 0) {
            // dmSize is the one field filled in; the recording core does not look at the DEVMODE.
            DEVMODEW devmode{};
            devmode.dmSize = sizeof devmode;
            // ResetDCW is allowed here because the first page has ended and the second has not
            // begun. It answers with the same handle, so the loop goes on with dc.
            ASSERT_EQ(ResetDCW(dc, &devmode), dc) << "between pages";
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
        }
    }
    ASSERT_EQ(EndDoc(dc), 1) << GetLastError();
    bool read = false;
    // The file holds what Write put into the job, in order. The reset between the pages left no
    // bytes, because that step is recorded without being written.
    EXPECT_EQ(plvtest::ReadHostFile(file, &read), "startpage;endpage;startpage;endpage;enddoc;");
    EXPECT_TRUE(read);
    EXPECT_TRUE(DeleteDC(dc));
    // The refused second StartDocW and the refused StartPage calls have left no step here.
    EXPECT_EQ(core.steps, (std::vector<std::string>{"create", "escape 4608", "startdoc", "startpage", "endpage",
                                                    "reset", "startpage", "endpage", "enddoc", "delete"}));
    // The reset pair lies between the end of page one and the start of page two, and each POST
    // event follows the step it reports on.
    EXPECT_EQ(Codes(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST,
                                         DOCUMENTEVENT_ESCAPE, DOCUMENTEVENT_STARTDOC, DOCUMENTEVENT_STARTDOCPOST,
                                         DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_RESETDCPRE,
                                         DOCUMENTEVENT_RESETDCPOST, DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE,
                                         DOCUMENTEVENT_ENDDOC, DOCUMENTEVENT_ENDDOCPOST, DOCUMENTEVENT_DELETEDC}));
}

// A job the core did not write whole, an aborted one and one left open at DeleteDC are deleted,
// never delivered; page steps without a document are refused.
TEST_F(PrintCoreTest, NeverDeliversAJobThatWasNotWrittenWhole)
{
    struct CRow
    {
        const char* name;
        int end; // 0 EndDoc with a failing core, 1 AbortDoc, 2 DeleteDC
        int answer;
    };
    for (const CRow& row : {CRow{"the core's end failed", 0, SP_ERROR}, CRow{"aborted", 1, 1},
                            CRow{"left open", 2, TRUE}}) {
        SCOPED_TRACE(row.name);
        // False just for the first row, so there the refusal comes from the core. In the other two
        // the core answers well and the job must be dropped all the same.
        core.endDocAnswer = row.end != 0;
        HDC dc = Open();
        ASSERT_NE(dc, nullptr);
        // Each row has its own file (0.prn, 1.prn, 2.prn), so a file delivered by one row cannot
        // be taken for that of another.
        const std::string file = plvtest::Root() + "/" + std::to_string(row.end) + ".prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Broken", windowsFile.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        // The page is started and never ended, so the job already holds bytes when the document is
        // broken off.
        ASSERT_EQ(StartPage(dc), 1);
        if (row.end == 0) {
            EXPECT_EQ(EndDoc(dc), row.answer);
        } else if (row.end == 1) {
            EXPECT_EQ(AbortDoc(dc), row.answer);
        }
        // In the last row this is the call under test: DeleteDC finds the document open and aborts
        // it. In the other rows the document is already over, and the deletion must still succeed.
        EXPECT_TRUE(DeleteDC(dc));
        // Starts as true, so that the check below can pass only if the read reported the file as
        // missing.
        bool read = true;
        plvtest::ReadHostFile(file, &read);
        EXPECT_FALSE(read) << "nothing half-written is delivered";
    }
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    SetLastError(0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    // EndDoc is refused like the page step above: without a StartDocW there is no job to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // A cbSize of 8 stands against the structure's 40 bytes, so the call is refused for its size
    // before any job is opened.
    DOCINFOW shortInfo{8, u"x", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &shortInfo), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(DeleteDC(dc));
    // The same short structure, but the DC is deleted now: the handle's error comes first, so the
    // DC is checked before the structure.
    EXPECT_EQ(StartDocW(dc, &shortInfo), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The device points of a rectangle's corners under each mapping: the page's mapping at the
// device's 600 dots per inch, and a world transform before it.
TEST_F(PrintCoreTest, MapsLogicalUnitsToTheDevicesPixels)
{
    struct CRow
    {
        const char* name;
        // Puts the new DC into the mapping under test; it runs before the rectangle is drawn.
        std::function<void(HDC)> set;
        double x0, y0, x1, y1; // device points of (0, 0) and (100, 200)
    };
    const CRow rows[] = {
        {"text", [](HDC) {}, 0, 0, 100, 200},
        {"0.1 mm, y up", [](HDC dc) { SetMapMode(dc, MM_LOMETRIC); }, 0, 0, 100 * 600 / 254.0, -200 * 600 / 254.0},
        {"twips", [](HDC dc) { SetMapMode(dc, MM_TWIPS); }, 0, 0, 100 * 600 / 1440.0, -200 * 600 / 1440.0},
        {"anisotropic with origins",
         [](HDC dc) {
             SetMapMode(dc, MM_ANISOTROPIC);
             // Device x is (x - 10) * 300 / 100 + 5 and device y is y * -50 / 100 + 7. The corner
             // (0, 0) lands on (-25, 7) and (100, 200) on (275, -93), because the negative extent
             // turns the y axis over.
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 300, -50, nullptr);
             SetWindowOrgEx(dc, 10, 0, nullptr);
             SetViewportOrgEx(dc, 5, 7, nullptr);
         },
         5 - 30, 7, 5 + 270, 7 - 100},
        {"isotropic keeps the smaller scale",
         [](HDC dc) {
             // The extents ask for a scale of 3 across and 0.5 down. The isotropic mode brings
             // both to 0.5 and keeps the signs, so (100, 200) becomes (50, -100).
             SetMapMode(dc, MM_ISOTROPIC);
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 300, -50, nullptr);
         },
         0, 0, 50, -100},
        {"world transform first",
         [](HDC dc) {
             // GDI accepts a world transform just in the advanced graphics mode, so this line must
             // come before SetWorldTransform.
             SetGraphicsMode(dc, GM_ADVANCED);
             // Gives x' = 10 - y and y' = 20 + x. The corner (100, 200) turns into (-190, 120),
             // which the page mapping then doubles to (-380, 240). Applied the other way round,
             // the shift would not be doubled.
             const XFORM turn{0, 1, -1, 0, 10, 20}; // a quarter turn, then a shift
             SetWorldTransform(dc, &turn);
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 1, 1, nullptr);
             SetViewportExtEx(dc, 2, 2, nullptr);
         },
         20, 40, 20 - 400, 40 + 200},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share the fixture's core, so the rectangle of the row before has to go for the
        // count of 1 to hold.
        core.drawings.clear();
        HDC dc = Open();
        ASSERT_NE(dc, nullptr);
        row.set(dc);
        ASSERT_TRUE(Rectangle(dc, 0, 0, 100, 200)) << GetLastError();
        ASSERT_EQ(core.drawings.size(), 1u);
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.kind, CPlvDrawing::EKind::StrokeAndFill);
        // A rectangle has four points and no repeated first one; the close flag on the last
        // supplies the fourth side. Point 2 is therefore the corner opposite to point 0.
        ASSERT_EQ(d.path.size(), 4u);
        EXPECT_NEAR(d.path[0].x, row.x0, 1e-6);
        EXPECT_NEAR(d.path[0].y, row.y0, 1e-6);
        EXPECT_NEAR(d.path[2].x, row.x1, 1e-6);
        EXPECT_NEAR(d.path[2].y, row.y1, 1e-6);
        EXPECT_EQ(d.path[0].type, PT_MOVETO);
        EXPECT_EQ(d.path[3].type, PT_LINETO | PT_CLOSEFIGURE);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// Paths, saved states, pens, brushes, clips and text as the core receives them.
TEST_F(PrintCoreTest, HandsTheCoreTheDrawingWithTheDcsState)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    // The window extent stays at 1, so one logical unit is two device pixels; the device values
    // expected below are twice the logical ones.
    SetViewportExtEx(dc, 2, 2, nullptr);
    LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
    // In logical units like the pen's width: the core receives 8 and 4 for the dashes and 6 for
    // the width of 3.
    const DWORD dashes[] = {4, 2};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &red, 2, dashes);
    ASSERT_NE(pen, nullptr);
    HBRUSH hatch = CreateHatchBrush(3, RGB(0, 0, 255));
    ASSERT_NE(hatch, nullptr);
    // Saved after the mapping is set and before the pen, brush and fill mode change. The first
    // restore below thus brings back the default drawing tools but keeps the doubling.
    ASSERT_EQ(SaveDC(dc), 1);
    SelectObject(dc, pen);
    SelectObject(dc, hatch);
    SetPolyFillMode(dc, WINDING);

    SetLastError(0);
    EXPECT_FALSE(FillPath(dc)) << "no path";
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
    ASSERT_TRUE(BeginPath(dc));
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 5, 1);
    const POINT curve[] = {{6, 2}, {6, 4}, {5, 5}};
    ASSERT_TRUE(PolyBezierTo(dc, curve, 3));
    // Two points do not make a whole curve. The refused call must add nothing to the path, which
    // the exact point count further down confirms.
    EXPECT_FALSE(PolyBezierTo(dc, curve, 2)) << "a curve takes three points";
    ASSERT_TRUE(CloseFigure(dc));
    ASSERT_TRUE(Ellipse(dc, 10, 10, 20, 20));
    ASSERT_TRUE(EndPath(dc));
    EXPECT_TRUE(core.drawings.empty()) << "a path draws nothing until it is used";
    ASSERT_TRUE(StrokeAndFillPath(dc));
    ASSERT_EQ(core.drawings.size(), 1u);
    {
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.kind, CPlvDrawing::EKind::StrokeAndFill);
        // The first figure has 5 points, a move, a line and three for the curve; the ellipse has
        // 13, a move and four curves of three.
        ASSERT_EQ(d.path.size(), 5u + 13u);
        EXPECT_EQ(d.path[0].type, PT_MOVETO);
        EXPECT_EQ(d.path[1].type, PT_LINETO);
        EXPECT_EQ(d.path[2].type, PT_BEZIERTO);
        // CloseFigure adds no point of its own but marks the last one, here the curve's end at (5,
        // 5), which is (10, 10) on the device.
        EXPECT_EQ(d.path[4].type, PT_BEZIERTO | PT_CLOSEFIGURE);
        EXPECT_DOUBLE_EQ(d.path[4].x, 10);
        EXPECT_EQ(d.path[5].type, PT_MOVETO);
        EXPECT_DOUBLE_EQ(d.path[5].x, 40) << "the ellipse's right end at twice the units";
        EXPECT_EQ(d.path.back().type, PT_BEZIERTO | PT_CLOSEFIGURE);
        EXPECT_EQ(d.pen.style & PS_ENDCAP_MASK, PS_ENDCAP_FLAT);
        EXPECT_DOUBLE_EQ(d.pen.width, 6);
        EXPECT_EQ(d.pen.dashes, (std::vector<double>{8, 4}));
        EXPECT_EQ(d.pen.color, RGB(255, 0, 0));
        EXPECT_EQ(d.brush.style, BS_HATCHED);
        EXPECT_EQ(d.brush.hatch, 3u);
        EXPECT_EQ(d.fillMode, WINDING);
        EXPECT_TRUE(d.clip.Trivial());
    }
    // StrokeAndFillPath has used the path up, so there is none left to stroke.
    EXPECT_FALSE(StrokePath(dc)) << "a path is used once";

    // The clip: a rectangle in logical units, then a path within it.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 50, 40), SIMPLEREGION);
    BeginPath(dc);
    Rectangle(dc, 5, 5, 10, 10);
    EndPath(dc);
    ASSERT_TRUE(SelectClipPath(dc, RGN_AND));
    // Minus one takes the latest saved state, which here is level 1 and the only one. That is why
    // restoring level 1 on the next line fails.
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing is saved any more";
    core.drawings.clear();
    ASSERT_TRUE(Polygon(dc, curve, 3));
    ASSERT_EQ(core.drawings.size(), 1u);
    EXPECT_EQ(core.drawings[0].pen.style, UINT(PS_SOLID)) << "the saved pen came back";
    EXPECT_EQ(core.drawings[0].fillMode, ALTERNATE);
    EXPECT_TRUE(core.drawings[0].clip.Trivial()) << "and the clip of the saved state";

    SaveDC(dc);
    IntersectClipRect(dc, 0, 0, 50, 40);
    BeginPath(dc);
    Rectangle(dc, 5, 5, 10, 10);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    core.drawings.clear();
    // With neither pen nor brush the call still succeeds, but no drawing is handed to the core.
    EXPECT_TRUE(Rectangle(dc, 0, 0, 1, 1));
    EXPECT_TRUE(core.drawings.empty()) << "nothing to paint with";
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    LOGFONTW font{};
    font.lfHeight = -12;
    // Twelve characters: the eleven of the name and its terminator.
    std::memcpy(font.lfFaceName, u"DejaVu Sans", 12 * sizeof(WCHAR));
    HFONT hfont = CreateFontIndirectW(&font);
    SelectObject(dc, hfont);
    SetTextColor(dc, RGB(0, 128, 0));
    SetTextAlign(dc, TA_BASELINE);
    const INT advances[] = {7, 8};
    const RECT box{1, 1, 30, 20};
    // The position, box, advances and font height all go through the mapping: (3, 4) becomes (6,
    // 8), the box's right edge 30 becomes 60, the advances 7 and 8 become 14 and 16, and the
    // height -12 becomes -24.
    ASSERT_TRUE(ExtTextOutW(dc, 3, 4, ETO_CLIPPED, &box, u"Hi", 2, advances));
    ASSERT_EQ(core.drawings.size(), 1u);
    {
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.kind, CPlvDrawing::EKind::Text);
        EXPECT_EQ(d.text, u"Hi");
        EXPECT_DOUBLE_EQ(d.x, 6);
        EXPECT_DOUBLE_EQ(d.y, 8);
        EXPECT_EQ(d.advances, (std::vector<double>{14, 16}));
        EXPECT_EQ(d.font.lfHeight, -24);
        EXPECT_EQ(d.textColor, RGB(0, 128, 0));
        EXPECT_EQ(d.textAlign, TA_BASELINE);
        ASSERT_TRUE(d.textRect.has_value());
        EXPECT_EQ(d.textRect->right, 60);
        ASSERT_TRUE(d.clip.rect.has_value());
        EXPECT_EQ(d.clip.rect->right, 100);
        EXPECT_EQ(d.clip.rect->bottom, 80);
        // The clip path stays a path beside the clip rectangle. Its point 2 is the corner (10, 10)
        // in logical units, so 20 on the device.
        ASSERT_EQ(d.clip.paths.size(), 1u);
        EXPECT_DOUBLE_EQ(d.clip.paths.front()[2].x, 20);
        EXPECT_EQ(d.charExtra, 0);
    }
    // The character extra is the DC's, in device units, for text without a spacing array; an
    // escapement travels with the font.
    EXPECT_EQ(SetTextCharacterExtra(dc, 3), 0);
    // The getter gives the logical 3, while the core is later handed 6, the value in device units.
    EXPECT_EQ(GetTextCharacterExtra(dc), 3);
    font.lfEscapement = 900;
    HFONT turned = CreateFontIndirectW(&font);
    SelectObject(dc, turned);
    core.drawings.clear();
    ASSERT_TRUE(ExtTextOutW(dc, 3, 4, 0, nullptr, u"Hi", 2, nullptr));
    // The same text with a spacing array: the extra space of 3 is still set in the DC but must not
    // be handed over as well, or it could be applied on top of the array.
    ASSERT_TRUE(ExtTextOutW(dc, 3, 4, 0, nullptr, u"Hi", 2, advances));
    ASSERT_EQ(core.drawings.size(), 2u);
    EXPECT_TRUE(core.drawings[0].advances.empty());
    EXPECT_DOUBLE_EQ(core.drawings[0].charExtra, 6);
    EXPECT_EQ(core.drawings[0].font.lfEscapement, 900);
    EXPECT_EQ(core.drawings[1].charExtra, 0) << "the spacing array holds the space";
    // Puts the other font back first, since GDI does not delete an object that is still selected
    // into a DC.
    SelectObject(dc, hfont);
    EXPECT_TRUE(DeleteObject(turned));
    // Goes back to the state saved before the clip, text colour and fonts were set. This also
    // releases hfont, which is deleted below while the DC is still alive.
    RestoreDC(dc, 1);
    EXPECT_EQ(GetTextCharacterExtra(dc), 0) << "the saved state's";
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(hatch));
    EXPECT_TRUE(DeleteObject(hfont));
    EXPECT_TRUE(DeleteDC(dc));

    // A memory DC keeps the state but draws none of it through a core.
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    // The answer is the mode before the change, so a new memory DC starts in MM_TEXT. That the
    // mode is taken at all shows that the state is kept.
    EXPECT_EQ(SetMapMode(memory, MM_LOMETRIC), MM_TEXT);
    SetLastError(0);
    EXPECT_FALSE(Polyline(memory, curve, 3));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(DeleteDC(memory));
}

// Regions selected as the clip reach the core as the rectangles of the clip's area, joined with
// what was clipped before by each mode; a clip path stays a path where a region only narrows it.
TEST_F(PrintCoreTest, HandsTheCoreRegionClips)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    // A solid fill without a pen makes sure that the probing rectangle yields exactly one drawing.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // The clip cannot be seen by itself, so this draws a rectangle and returns the clip that came
    // with it. An empty clip is returned when nothing was drawn, so that the caller fails on its
    // checks instead of reading from an empty list.
    const auto clipOfARectangle = [&]() {
        core.drawings.clear();
        EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
        EXPECT_EQ(core.drawings.size(), 1u);
        return core.drawings.empty() ? CPlvClip{} : core.drawings.back().clip;
    };
    // Adds up the region's rectangles, or takes the single rectangle when there is no region. The
    // sum is the clip's area as long as the region's rectangles do not overlap, so an overlap
    // would show as too large a number.
    const auto area = [](const CPlvClip& clip) {
        long pixels = 0;
        if (clip.region)
            for (const RECT& r : *clip.region) pixels += long(r.right - r.left) * (r.bottom - r.top);
        else if (clip.rect)
            pixels = long(clip.rect->right - clip.rect->left) * (clip.rect->bottom - clip.rect->top);
        return pixels;
    };
    HRGN left = CreateRectRgn(0, 0, 100, 100);
    // Each square has 10000 pixels and they share 50 by 50 = 2500. Hence 17500 for either, 15000
    // for exactly one, 7500 for the first without the second, and 2500 for both.
    HRGN right = CreateRectRgn(50, 50, 150, 150);
    ASSERT_EQ(SelectClipRgn(dc, left), SIMPLEREGION);
    CPlvClip clip = clipOfARectangle();
    ASSERT_TRUE(clip.rect.has_value());
    EXPECT_FALSE(clip.region.has_value()) << "one rectangle stays a rectangle";
    EXPECT_EQ(clip.rect->right, 100);

    struct CCase
    {
        int mode;
        int complexity;
        long pixels;
    } cases[] = {
        {RGN_OR, COMPLEXREGION, 17500},
        {RGN_XOR, COMPLEXREGION, 15000},
        {RGN_DIFF, COMPLEXREGION, 7500},
        {RGN_AND, SIMPLEREGION, 2500},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // Starts each mode from the same square; otherwise a case would build on the result of the
        // one before it.
        ASSERT_EQ(SelectClipRgn(dc, left), SIMPLEREGION);
        EXPECT_EQ(ExtSelectClipRgn(dc, right, c.mode), c.complexity);
        clip = clipOfARectangle();
        EXPECT_EQ(area(clip), c.pixels);
        // Just a clip that is more than one rectangle comes with a region; the intersection is a
        // single square and arrives as a plain rectangle.
        EXPECT_EQ(clip.region.has_value(), c.complexity == COMPLEXREGION);
        ASSERT_TRUE(clip.rect.has_value()) << "the bounds stand beside the region";
        // The bounds' right edge: taking the corner away leaves the first square reaching 100, the
        // shared square also ends at 100, and the two joining modes reach 150.
        EXPECT_EQ(clip.rect->right, c.mode == RGN_DIFF ? 100 : c.mode == RGN_AND ? 100 : 150);
    }

    // Without a clip, the device's area stands for it: the page less a square.
    ASSERT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_TRUE(clipOfARectangle().Trivial());
    // There is no clip to subtract from, so the printable area is used: 4760 * 6814 pixels less
    // the 10000 of the square.
    EXPECT_EQ(ExtSelectClipRgn(dc, left, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(area(clipOfARectangle()), 4760L * 6814 - 10000);
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR_REGION) << "only RGN_COPY takes no region";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A clip rectangle narrows a region; a saved state keeps its region.
    ASSERT_EQ(SelectClipRgn(dc, left), SIMPLEREGION);
    ExtSelectClipRgn(dc, right, RGN_OR);
    ASSERT_EQ(SaveDC(dc), 1);
    // Between y 60 and 70 the squares cover x 0 to 100 and 50 to 150, which together form one band
    // 150 wide and 10 high. That explains both the simple result and the 1500 pixels below.
    EXPECT_EQ(IntersectClipRect(dc, 0, 60, 200, 70), SIMPLEREGION) << "a band across both squares";
    clip = clipOfARectangle();
    EXPECT_EQ(area(clip), 1500);
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(area(clipOfARectangle()), 17500);

    // A region narrowing a clip path keeps the path; a path joined by another mode is pixels.
    ASSERT_TRUE(BeginPath(dc));
    Rectangle(dc, 0, 0, 20, 20);
    ASSERT_TRUE(EndPath(dc));
    // RGN_COPY replaces the restored region, so the clip is now this path alone.
    ASSERT_TRUE(SelectClipPath(dc, RGN_COPY));
    // The region contains the whole path and changes nothing in its extent, yet the answer is
    // COMPLEXREGION, as the clip still holds a path.
    EXPECT_EQ(ExtSelectClipRgn(dc, left, RGN_AND), COMPLEXREGION);
    clip = clipOfARectangle();
    EXPECT_EQ(clip.paths.size(), 1u);
    ASSERT_TRUE(BeginPath(dc));
    Rectangle(dc, 200, 200, 210, 220);
    ASSERT_TRUE(EndPath(dc));
    // Paths in a clip narrow each other, so a union cannot be kept as a list of them; the clip
    // turns into rectangles. The areas are 20 * 20 = 400 and 10 * 20 = 200.
    ASSERT_TRUE(SelectClipPath(dc, RGN_OR));
    clip = clipOfARectangle();
    EXPECT_TRUE(clip.paths.empty());
    ASSERT_TRUE(clip.region.has_value());
    EXPECT_EQ(area(clip), 400 + 200) << "the square of the first path and the second path's pixels";

    EXPECT_TRUE(DeleteObject(left));
    EXPECT_TRUE(DeleteObject(right));
    EXPECT_TRUE(DeleteDC(dc));
}

// The figure of a drawing as its points' kinds and where it ends.
std::vector<BYTE> Kinds(const CPlvPath& path)
{
    std::vector<BYTE> kinds;
    // The close flag stays in the value, so one comparison covers both the kinds of points and
    // where figures are closed.
    for (const CPlvPathPoint& p : path) kinds.push_back(p.type);
    return kinds;
}

// Arcs, chords, pies and the arc direction: where each figure starts and ends, how many quarter
// curves it takes, which way it turns and how it is closed, under a y-down and a y-up mapping.
TEST_F(PrintCoreTest, DrawsArcsWithGdisGeometry)
{
    // Short names for the tables below. A curve takes three B, for its two control points and its
    // end, so a quarter of an ellipse reads M, B, B, B.
    constexpr BYTE M = PT_MOVETO, L = PT_LINETO, B = PT_BEZIERTO, C = PT_CLOSEFIGURE;
    const double k = 600 / 254.0; // MM_LOMETRIC at 600 dots per inch
    struct CRow
    {
        const char* name;
        std::function<BOOL(HDC)> draw;
        CPlvDrawing::EKind kind;
        std::vector<BYTE> kinds;
        double x0, y0, xEnd, yEnd; // the first and last device points
        // The start and end points alone do not tell the two directions apart. From the right end
        // of the circle, a first curve ending at y 0 went up and one ending at y 100 went down.
        double yTurn;              // the device y of the first curve's end (which way it turns)
    };
    const CRow rows[] = {
        {"a quarter counter-clockwise, up the page",
         [](HDC dc) { return Arc(dc, 0, 0, 100, 100, 100, 50, 50, 0); }, CPlvDrawing::EKind::Stroke,
         {M, B, B, B}, 100, 50, 50, 0, 0},
        {"clockwise: three quarters, down first",
         [](HDC dc) {
             // The setter answers with the direction before it, which also shows that a new DC
             // starts out counter-clockwise.
             EXPECT_EQ(SetArcDirection(dc, AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
             return Arc(dc, 0, 0, 100, 100, 100, 50, 50, 0);
         },
         CPlvDrawing::EKind::Stroke, {M, B, B, B, B, B, B, B, B, B}, 100, 50, 50, 0, 100},
        {"radials that meet: the whole ellipse",
         [](HDC dc) { return Arc(dc, 0, 0, 100, 100, 100, 50, 200, 50); }, CPlvDrawing::EKind::Stroke,
         {M, B, B, B, B, B, B, B, B, B, B, B, B}, 100, 50, 100, 50, 0},
        {"chord closed by its line", [](HDC dc) { return Chord(dc, 0, 0, 100, 100, 100, 50, 50, 0); },
         CPlvDrawing::EKind::StrokeAndFill, {M, B, B, B | C}, 100, 50, 50, 0, 0},
        {"pie closed through the centre", [](HDC dc) { return Pie(dc, 0, 0, 100, 100, 100, 50, 50, 0); },
         CPlvDrawing::EKind::StrokeAndFill, {M, B, B, B, L | C}, 100, 50, 50, 50, 0},
        {"y up: still counter-clockwise as the device shows it",
         [](HDC dc) {
             // The box now reaches down to -100 because y grows upwards. The arc must still run
             // from the right end to the top on the device, so its end has a device y of 0 and its
             // start one of 50 * k.
             SetMapMode(dc, MM_LOMETRIC);
             return Arc(dc, 0, 0, 100, -100, 100, -50, 50, 0);
         },
         CPlvDrawing::EKind::Stroke, {M, B, B, B}, 100 * k, 50 * k, 50 * k, 0, 0},
        {"arc to: a line from the current position, which moves to the arc's end",
         [](HDC dc) {
             // The figure begins here, and ArcTo adds a line to the arc's start at (100, 50). The
             // first expected point is therefore (0, 0), not the start of the arc.
             MoveToEx(dc, 0, 0, nullptr);
             return ArcTo(dc, 0, 0, 100, 100, 100, 50, 50, 0);
         },
         CPlvDrawing::EKind::Stroke, {M, L, B, B, B}, 0, 0, 50, 0, 0},
        {"angle arc: a line to the circle, then the sweep",
         [](HDC dc) { return AngleArc(dc, 50, 50, 10, 0, 90); }, CPlvDrawing::EKind::Stroke, {M, L, B, B, B}, 0,
         0, 50, 40, 40},
        {"angle arc swept the other way", [](HDC dc) { return AngleArc(dc, 50, 50, 10, 0, -90); },
         CPlvDrawing::EKind::Stroke, {M, L, B, B, B}, 0, 0, 50, 60, 60},
        // A document's numbers may lie at the ends of the integers: the centre of a box whose
        // sides sum past them is still the centre.
        {"pie of a box as wide as the integers",
         [](HDC dc) { return Pie(dc, 2000000000, 2000000000, 2000000100, 2000000100, 2000000100, 2000000050, 2000000050, 2000000000); },
         CPlvDrawing::EKind::StrokeAndFill, {M, B, B, B, L | C}, 2000000100, 2000000050, 2000000050, 2000000050, 2000000000},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        core.drawings.clear();
        // A new DC for each row, so that the arc direction, mapping and position set by one row do
        // not reach the next.
        HDC dc = Open();
        ASSERT_NE(dc, nullptr);
        ASSERT_TRUE(row.draw(dc)) << GetLastError();
        ASSERT_EQ(core.drawings.size(), 1u);
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.kind, row.kind);
        ASSERT_EQ(Kinds(d.path), row.kinds);
        EXPECT_NEAR(d.path.front().x, row.x0, 1e-6);
        EXPECT_NEAR(d.path.front().y, row.y0, 1e-6);
        EXPECT_NEAR(d.path.back().x, row.xEnd, 1e-6);
        EXPECT_NEAR(d.path.back().y, row.yEnd, 1e-6);
        // The first curve ends at index 3 after a move, or at index 4 when a line to the arc's
        // start lies between them.
        const size_t firstCurveEnd = row.kinds[1] == L ? 4 : 3;
        EXPECT_NEAR(d.path[firstCurveEnd].y, row.yTurn, 1e-6);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// ArcTo and AngleArc move the current position; in a path they go on with the open figure; the
// arc direction is kept by SaveDC; the refusals.
TEST_F(PrintCoreTest, ArcsMoveTheCurrentPositionAndJoinPaths)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    // Starts at the top of the circle, (50, 40), and sweeps a quarter turn to its left end at (40,
    // 50), where the next line must begin.
    ASSERT_TRUE(AngleArc(dc, 50, 50, 10, 90, 90));
    ASSERT_TRUE(LineTo(dc, 0, 0));
    ASSERT_EQ(core.drawings.size(), 2u);
    EXPECT_NEAR(core.drawings[1].path[0].x, 40, 1e-6) << "the line starts where the arc ended";
    EXPECT_NEAR(core.drawings[1].path[0].y, 50, 1e-6);

    core.drawings.clear();
    ASSERT_TRUE(BeginPath(dc));
    MoveToEx(dc, 5, 5, nullptr);
    LineTo(dc, 10, 5);
    // Within the open path this continues the figure from (10, 5): one line to the arc's start and
    // then the curve, with no new move.
    ASSERT_TRUE(ArcTo(dc, 0, 0, 100, 100, 100, 50, 50, 0));
    // Pie does not use the current position: it begins with its own move and closes through the
    // centre, which gives the last five points of the list below.
    ASSERT_TRUE(Pie(dc, 0, 0, 10, 10, 10, 5, 5, 0));
    ASSERT_TRUE(EndPath(dc));
    EXPECT_TRUE(core.drawings.empty());
    ASSERT_TRUE(StrokePath(dc));
    ASSERT_EQ(core.drawings.size(), 1u);
    constexpr BYTE M = PT_MOVETO, L = PT_LINETO, B = PT_BEZIERTO, C = PT_CLOSEFIGURE;
    EXPECT_EQ(Kinds(core.drawings[0].path), (std::vector<BYTE>{M, L, L, B, B, B, M, B, B, B, L | C}))
        << "ArcTo goes on with the figure, Pie starts its own";

    ASSERT_EQ(SaveDC(dc), 1);
    EXPECT_EQ(SetArcDirection(dc, AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetArcDirection(dc), AD_COUNTERCLOCKWISE);

    SetLastError(0);
    // Three is neither of the two directions. Zero is the failure answer, distinct from any
    // previous direction.
    EXPECT_EQ(SetArcDirection(dc, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // The radius is unsigned, and this one is just past the largest signed 32-bit value.
    EXPECT_FALSE(AngleArc(dc, 0, 0, 0x80000000u, 0, 90));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    SetLastError(0);
    EXPECT_FALSE(Arc(memory, 0, 0, 10, 10, 10, 5, 5, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED) << "a memory DC has no arcs of its own";
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(dc));
}

// Rounded rectangles and figures of several polygons and polylines.
TEST_F(PrintCoreTest, DrawsRoundedRectanglesAndFiguresOfSeveralParts)
{
    constexpr BYTE M = PT_MOVETO, L = PT_LINETO, B = PT_BEZIERTO, C = PT_CLOSEFIGURE;
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    // The corner ellipse is 20 wide and 400 high, but the box is 50 high, so the height is limited
    // to 50. The corners are then 10 across and 25 down: the figure starts at x 100 - 10 = 90 and
    // its first corner ends at (0, 25).
    ASSERT_TRUE(RoundRect(dc, 0, 0, 100, 50, 20, 400));
    ASSERT_EQ(core.drawings.size(), 1u);
    {
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.kind, CPlvDrawing::EKind::StrokeAndFill);
        std::vector<BYTE> kinds{M};
        // Four times a side and a corner curve after the first move, 17 points in all; the close
        // flag then goes on the very last one.
        for (int corner = 0; corner < 4; ++corner) kinds.insert(kinds.end(), {L, B, B, B});
        kinds.back() |= C;
        EXPECT_EQ(Kinds(d.path), kinds);
        EXPECT_NEAR(d.path[0].x, 90, 1e-6) << "the corner 20 wide";
        EXPECT_NEAR(d.path[4].x, 0, 1e-6);
        EXPECT_NEAR(d.path[4].y, 25, 1e-6) << "a corner no higher than the box";
        double top = 1e9, bottom = -1e9;
        // Goes through the control points too, so a curve that bulges out of the box because of an
        // unlimited corner height would be found.
        for (const CPlvPathPoint& p : d.path) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        EXPECT_NEAR(top, 0, 1e-6);
        EXPECT_NEAR(bottom, 50, 1e-6);
    }

    core.drawings.clear();
    // Seven points for both calls, which split them differently: 3 and 4 for the polygons, 2 and 5
    // for the lines.
    const POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}, {20, 30}};
    const INT polygonCounts[] = {3, 4};
    SetPolyFillMode(dc, WINDING);
    ASSERT_TRUE(PolyPolygon(dc, points, polygonCounts, 2));
    const DWORD lineCounts[] = {2, 5};
    ASSERT_TRUE(PolyPolyline(dc, points, lineCounts, 2));
    ASSERT_EQ(core.drawings.size(), 2u);
    EXPECT_EQ(core.drawings[0].kind, CPlvDrawing::EKind::StrokeAndFill);
    EXPECT_EQ(core.drawings[0].fillMode, WINDING);
    // Each polygon starts with its own move and is closed on its last point; the polylines below
    // have the moves but no close flag.
    EXPECT_EQ(Kinds(core.drawings[0].path), (std::vector<BYTE>{M, L, L | C, M, L, L, L | C}));
    EXPECT_EQ(core.drawings[1].kind, CPlvDrawing::EKind::Stroke);
    EXPECT_EQ(Kinds(core.drawings[1].path), (std::vector<BYTE>{M, L, M, L, L, L, L}));
    // The second polyline starts at the third point, (10, 10), so no point is skipped or used
    // twice at the boundary.
    EXPECT_DOUBLE_EQ(core.drawings[1].path[2].x, 10);

    // The first polygon is valid and the second has a single point, so the whole call must be
    // refused, not just its second part.
    const INT shortCounts[] = {3, 1};
    struct CRefusal
    {
        const char* name;
        std::function<BOOL()> call;
    } refusals[] = {
        {"a polygon of one point", [&] { return PolyPolygon(dc, points, shortCounts, 2); }},
        {"no polygons", [&] { return PolyPolygon(dc, points, polygonCounts, 0); }},
        {"no points", [&] { return PolyPolyline(dc, nullptr, lineCounts, 2); }},
        {"no counts", [&] { return PolyPolyline(dc, points, nullptr, 2); }},
    };
    for (const CRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        SetLastError(0);
        EXPECT_FALSE(refusal.call());
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(DeleteDC(dc));
}

// Colours that name palette entries reach the core as the entries they name when the DC draws:
// of the default palette, of a selected one, after its entries change and after it shrinks.
TEST_F(PrintCoreTest, ResolvesPaletteColoursWhenTheDcDraws)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    // Holds an index rather than a colour, and the brush is never changed below; its colour varies
    // in the drawings because the palette does.
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTERGB(1, 2, 3));
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(pen, nullptr);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    SetTextColor(dc, PALETTEINDEX(13));
    // Draws with whatever palette is current and returns what the core was given. A default
    // drawing comes back when there was none, which the colour checks then reject.
    const auto draw = [&]() {
        core.drawings.clear();
        EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
        return core.drawings.empty() ? CPlvDrawing{} : core.drawings[0];
    };
    CPlvDrawing d = draw();
    EXPECT_EQ(d.brush.color, RGB(0x80, 0, 0)) << "entry 1 of the default palette";
    EXPECT_EQ(d.pen.color, RGB(1, 2, 3));
    EXPECT_EQ(d.textColor, RGB(0xFF, 0, 0));

    // LOGPALETTE declares a single entry at its end; the array behind it supplies the other two,
    // so that the three entries lie one after another as the count of 3 says.
    struct
    {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } logical{{0x300, 3, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}, {70, 80, 90, 0}}};
    HPALETTE palette = CreatePalette(&logical.head);
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(SelectPalette(dc, palette, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(dc), 3u);
    d = draw();
    EXPECT_EQ(d.brush.color, RGB(40, 50, 60));
    // The text colour still names entry 13, and this palette has three entries.
    EXPECT_EQ(d.textColor, RGB(10, 20, 30)) << "an index past the end takes entry 0";

    const PALETTEENTRY changed[] = {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}};
    // Three entries are offered from index 1 on, but just 1 and 2 exist, so the third is left out
    // and the answer is 2.
    EXPECT_EQ(SetPaletteEntries(palette, 1, 3, changed), 2u) << "only the entries there are set";
    d = draw();
    EXPECT_EQ(d.brush.color, RGB(1, 1, 1));
    PALETTEENTRY read[3]{};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 3, read), 3u);
    EXPECT_EQ(read[2].peRed, 2);

    // With one entry left, the brush's index 1 lies past the end and falls back to entry 0, which
    // is still 10, 20, 30.
    ASSERT_TRUE(ResizePalette(palette, 1));
    d = draw();
    EXPECT_EQ(d.brush.color, RGB(10, 20, 30)) << "entry 1 is gone";
    ASSERT_TRUE(ResizePalette(palette, 4));
    // Without a buffer the call answers the number of entries, here the new size.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 4u);
    ASSERT_EQ(GetPaletteEntries(palette, 3, 1, read), 1u);
    EXPECT_EQ(read[0].peRed, 0) << "new entries are black";

    struct CRefusal
    {
        const char* name;
        std::function<bool()> call;
        DWORD error;
    } refusals[] = {
        {"set past the end", [&] { return SetPaletteEntries(palette, 4, 1, changed) != 0; }, ERROR_INVALID_PARAMETER},
        {"set nothing", [&] { return SetPaletteEntries(palette, 0, 0, changed) != 0; }, ERROR_INVALID_PARAMETER},
        {"set no palette", [&] { return SetPaletteEntries(nullptr, 0, 1, changed) != 0; }, ERROR_INVALID_HANDLE},
        {"resize to none", [&] { return ResizePalette(palette, 0) != FALSE; }, ERROR_INVALID_PARAMETER},
        {"resize past 1024", [&] { return ResizePalette(palette, 1025) != FALSE; }, ERROR_INVALID_PARAMETER},
    };
    for (const CRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        SetLastError(0);
        EXPECT_FALSE(refusal.call());
        EXPECT_EQ(GetLastError(), refusal.error);
    }
    // Takes the palette out of the DC before it is deleted further down.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(palette);
    DeleteObject(brush);
    DeleteObject(pen);
}

// A 32-bit DIB's pixel (top-down or bottom-up) as a COLORREF.
COLORREF DibPixel(const CPlvDrawing& d, int x, int y)
{
    LONG width = 0, height = 0;
    // The DIB's header is held as raw bytes, so the width at offset 4 and the height at offset 8
    // are copied out instead of being read through a cast pointer.
    std::memcpy(&width, d.dibInfo.data() + 4, 4);
    std::memcpy(&height, d.dibInfo.data() + 8, 4);
    // A negative height means that the rows are stored from the top. Otherwise they run from the
    // bottom: with a height of 4, the picture's row 0 is stored row 3.
    const int row = height < 0 ? y : static_cast<int>(height) - 1 - y;
    // At 4 bytes a pixel a row needs no padding, so the offset follows from the width alone.
    const BYTE* p = d.dibBits.data() + (static_cast<size_t>(row) * static_cast<size_t>(width) + x) * 4;
    // The bytes are stored as blue, green, red, and so are read back to front for RGB.
    return RGB(p[2], p[1], p[0]);
}

// The transfers of a printer DC reach the core as one bitmap drawing each: the source's pixels
// in the order the call reads them, the device rectangle, the operation and what goes with it.
TEST_F(PrintCoreTest, HandsTheCoreBitBlockTransfers)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 2, 2, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    const DWORD colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9), RGB(1, 2, 3), RGB(4, 5, 6)};
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Fills row 0 with red, green and blue and row 1 with the three dark colours, so each pixel
    // read back below tells which source position it came from.
    for (int i = 0; i < 6; ++i) SetPixel(memory, i % 3, i / 3, colours[i]);
    HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
    SelectObject(dc, brush);
    SetStretchBltMode(dc, COLORONCOLOR);

    ASSERT_TRUE(BitBlt(dc, 10, 20, 2, 2, memory, 1, 0, SRCCOPY)) << GetLastError();
    // Starts past the right edge of column 2 and reads three columns to the left. The pixels must
    // reach the core already mirrored, with blue first.
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 30, 20, memory, 2, 0, -3, 2, SRCINVERT));
    ASSERT_TRUE(PatBlt(dc, 1, 1, 5, 5, PATCOPY));
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dc, 0, 0, 6, 4, memory, 0, 0, 3, 2, half));
    ASSERT_TRUE(TransparentBlt(dc, 0, 0, 3, 2, memory, 0, 0, 3, 2, RGB(9, 9, 9)));
    ASSERT_EQ(core.drawings.size(), 5u);
    // Even transfers that do not paint with the brush carry it and the stretch mode, as both are
    // part of the DC's state.
    for (const CPlvDrawing& d : core.drawings) {
        EXPECT_EQ(d.kind, CPlvDrawing::EKind::Bitmap);
        EXPECT_EQ(d.stretchMode, COLORONCOLOR);
        EXPECT_EQ(d.brush.color, RGB(7, 8, 9));
    }
    {
        SCOPED_TRACE("BitBlt: the two columns from x 1, the target in device pixels");
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.blit, CPlvDrawing::EBlit::Rop);
        EXPECT_EQ(d.rop, SRCCOPY);
        EXPECT_EQ(d.target.left, 20);
        EXPECT_EQ(d.target.top, 40);
        EXPECT_EQ(d.target.right, 24);
        EXPECT_EQ(d.target.bottom, 44);
        EXPECT_EQ(d.source.right, 2);
        EXPECT_EQ(d.source.bottom, 2);
        // Source column 1 has become column 0 of the drawing, so (0, 0) is green and (1, 1) is the
        // sixth colour.
        EXPECT_EQ(DibPixel(d, 0, 0), RGB(0, 255, 0));
        EXPECT_EQ(DibPixel(d, 1, 1), RGB(4, 5, 6));
    }
    {
        SCOPED_TRACE("StretchBlt with a negative source width: read right to left");
        const CPlvDrawing& d = core.drawings[1];
        EXPECT_EQ(d.rop, SRCINVERT);
        EXPECT_EQ(d.target.right, 60);
        EXPECT_EQ(DibPixel(d, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(DibPixel(d, 2, 0), RGB(255, 0, 0));
    }
    {
        SCOPED_TRACE("PatBlt: no source");
        const CPlvDrawing& d = core.drawings[2];
        EXPECT_TRUE(d.dibInfo.empty());
        EXPECT_EQ(d.rop, PATCOPY);
        EXPECT_EQ(d.target.right, 12);
    }
    EXPECT_EQ(core.drawings[3].blit, CPlvDrawing::EBlit::AlphaBlend);
    EXPECT_EQ(core.drawings[3].blend.SourceConstantAlpha, 128);
    EXPECT_EQ(core.drawings[4].blit, CPlvDrawing::EBlit::Transparent);
    EXPECT_EQ(core.drawings[4].transparent, RGB(9, 9, 9));

    // A monochrome source takes the printer DC's text colour for 0 and its background for 1.
    core.drawings.clear();
    // One bit a pixel, so it has no colours of its own; they are taken from the printer DC at the
    // time of the transfer.
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
    SelectObject(memory, mono);
    SetPixel(memory, 1, 0, RGB(255, 255, 255));
    SetTextColor(dc, RGB(10, 20, 30));
    // Given as a palette index to check that the background is resolved before it goes into the
    // bitmap's colour table; entry 13 of the default palette is red.
    SetBkColor(dc, PALETTEINDEX(13));
    ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, memory, 0, 0, SRCCOPY));
    ASSERT_EQ(core.drawings.size(), 1u);
    {
        const CPlvDrawing& d = core.drawings[0];
        // The 40 bytes of the header and two table entries of 4 bytes; the checks below read up to
        // byte 46.
        ASSERT_GE(d.dibInfo.size(), 48u);
        EXPECT_EQ(d.dibInfo[14], 1) << "one bit a pixel";
        // A table entry is stored as blue, green, red and a spare byte, so red is at offset 42 for
        // the entry of 0 and at 46 for the entry of 1.
        EXPECT_EQ(RGB(d.dibInfo[42], d.dibInfo[41], d.dibInfo[40]), RGB(10, 20, 30));
        EXPECT_EQ(RGB(d.dibInfo[46], d.dibInfo[45], d.dibInfo[44]), RGB(255, 0, 0));
        // Two pixels need two bits, but a DIB row is padded to 4 bytes.
        ASSERT_EQ(d.dibBits.size(), 4u);
        // The leftmost pixel is the highest bit, so the second pixel alone gives binary 01000000.
        EXPECT_EQ(d.dibBits[0], 0x40) << "the second pixel set";
    }

    struct CRefusal
    {
        const char* name;
        std::function<BOOL()> call;
        DWORD error;
    } refusals[] = {
        {"PatBlt with a source operation", [&] { return PatBlt(dc, 0, 0, 1, 1, SRCCOPY); }, ERROR_INVALID_PARAMETER},
        {"a source operation without source", [&] { return BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY); },
         ERROR_INVALID_PARAMETER},
        {"a printer DC as the source", [&] { return BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY); },
         ERROR_INVALID_HANDLE},
        {"a blend other than over",
         [&] { return AlphaBlend(dc, 0, 0, 1, 1, memory, 0, 0, 1, 1, BLENDFUNCTION{1, 0, 255, 0}); },
         ERROR_INVALID_PARAMETER},
        {"a mirrored blend", [&] { return AlphaBlend(dc, 0, 0, -1, 1, memory, 0, 0, 1, 1, half); },
         ERROR_INVALID_PARAMETER},
        {"a blend into a memory DC", [&] { return AlphaBlend(memory, 0, 0, 1, 1, memory, 0, 0, 1, 1, half); },
         ERROR_NOT_SUPPORTED},
        {"a source larger than any bitmap",
         [&] { return StretchBlt(dc, 0, 0, 1, 1, memory, 0, 0, 100000, 100000, SRCCOPY); }, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const CRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        SetLastError(0);
        EXPECT_FALSE(refusal.call());
        EXPECT_EQ(GetLastError(), refusal.error);
    }
    // Puts the first bitmap of the memory DC back, so that mono is no longer selected when it is
    // deleted; the other bitmap was already displaced by mono.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteObject(mono);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(brush);
}

// Callers' DIBs on a printer DC: StretchDIBits of a bottom-up DIB's lower rows, palette indexes
// resolved against the DC's palette, and SetDIBitsToDevice of a band of scan lines.
TEST_F(PrintCoreTest, HandsTheCoreCallersBitmaps)
{
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    // An 8-bit bottom-up DIB of 1 x 4 whose rows (bottom first) hold indexes 0, 1, 2, 3.
    struct
    {
        BITMAPINFOHEADER header;
        WORD indexes[4];
    } info{{40, 1, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0}, {13, 14, 15, 16}};
    // Each row has one pixel and three bytes of padding, as DIB rows are multiples of 4 bytes.
    const BYTE rows[16] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    // Draws two rows, yet the expected answer is 4, the number of scan lines in the DIB.
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 10, 20, 0, 0, 1, 2, rows, reinterpret_cast<const BITMAPINFO*>(&info),
                            DIB_PAL_COLORS, SRCCOPY),
              4);
    ASSERT_EQ(core.drawings.size(), 1u);
    {
        const CPlvDrawing& d = core.drawings[0];
        // The source rectangle counts from the bottom for such a DIB, while the core counts from
        // the top: rows 0 and 1 from below are rows 2 and 3 of four.
        EXPECT_EQ(d.source.top, 2) << "the two bottom rows are the picture's lower half";
        EXPECT_EQ(d.source.bottom, 4);
        // The four index words have become four colour entries of 4 bytes, so the core needs no
        // palette to read the bitmap.
        ASSERT_EQ(d.dibInfo.size(), 40u + 16u);
        // The default palette's entries 13 to 16: red, green, yellow, blue.
        const COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 0, 255)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(RGB(d.dibInfo[40 + 4 * i + 2], d.dibInfo[40 + 4 * i + 1], d.dibInfo[40 + 4 * i]), expected[i]);
        EXPECT_EQ(d.dibBits.size(), 16u);
    }

    // SetDIBitsToDevice given scan lines 1 and 2 of the four (counted from the bottom) and asked
    // for the whole column: only the rows given are drawn, where they lie in the picture.
    core.drawings.clear();
    // The same header now describes 32-bit pixels, which carry their colours themselves, so the
    // table is dropped along with its count.
    info.header.biClrUsed = 0;
    info.header.biBitCount = 32;
    const DWORD band[2] = {0x00112233, 0x00445566};
    ASSERT_EQ(SetDIBitsToDevice(dc, 100, 200, 1, 4, 0, 0, 1, 2, band, reinterpret_cast<const BITMAPINFO*>(&info),
                                DIB_RGB_COLORS),
              2);
    ASSERT_EQ(core.drawings.size(), 1u);
    {
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.target.top, 201) << "scan lines 1 and 2 are rows 1 and 2 from the top";
        EXPECT_EQ(d.target.bottom, 203);
        EXPECT_EQ(d.target.left, 100);
        EXPECT_EQ(d.target.right, 101);
        EXPECT_EQ(d.source.top, 0);
        EXPECT_EQ(d.source.bottom, 2);
        EXPECT_EQ(d.dibBits.size(), 8u);
        // The band is stored from the bottom too, so its second value is the upper row.
        EXPECT_EQ(DibPixel(d, 0, 0), RGB(0x44, 0x55, 0x66)) << "the upper of the two";
    }
    SetLastError(0);
    // One scan line is announced but there are no bits for it; the answer 0 means that no line was
    // drawn.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 1, 1, 0, 0, 0, 1, nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                DIB_RGB_COLORS),
              0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace
