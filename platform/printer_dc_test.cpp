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

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct CEvent
{
    int code;
    HANDLE printer;
    HDC dc;
    std::vector<BYTE> input; // an escape's input as the driver saw it
    int escape = 0;
};

std::vector<CEvent> g_events;
std::vector<DWORD> g_filter; // the filter the driver answers; empty: it does not answer
int g_createAnswer = DOCUMENTEVENT_SUCCESS;

int RecordingEntry(HANDLE printer, HDC dc, int code, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    CEvent event{code, printer, dc, {}};
    if (code == DOCUMENTEVENT_QUERYFILTER) {
        if (g_filter.empty()) return DOCUMENTEVENT_UNSUPPORTED;
        auto* filter = static_cast<DOCEVENT_FILTER*>(out);
        EXPECT_GE(outSize, 16 + 4 * filter->cElementsAllocated);
        filter->cElementsReturned = UINT(g_filter.size());
        std::memcpy(filter->aDocEventCall, g_filter.data(), 4 * g_filter.size());
        return DOCUMENTEVENT_SUCCESS;
    }
    if (code == DOCUMENTEVENT_ESCAPE) {
        EXPECT_EQ(inSize, sizeof(DOCEVENT_ESCAPE));
        const auto* escape = static_cast<const DOCEVENT_ESCAPE*>(in);
        event.escape = escape->iEscape;
        const BYTE* bytes = static_cast<const BYTE*>(escape->pvInData);
        event.input.assign(bytes, bytes + escape->cjInput);
        // The driver answers into the input.
        if (escape->cjInput > 0) static_cast<BYTE*>(escape->pvInData)[0] = 0x5A;
    }
    g_events.push_back(event);
    return code == DOCUMENTEVENT_CREATEDCPRE ? g_createAnswer : DOCUMENTEVENT_SUCCESS;
}

class PrinterDcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        g_filter.clear();
        g_createAnswer = DOCUMENTEVENT_SUCCESS;
        const std::string source = plvtest::Root() + "/src";
        ASSERT_TRUE(PlvCreateHostFolders(source));
        for (const char* file : {"render.dll", "test.gpd", "ui.dll"})
            plvtest::WriteHostFile(source + "/" + file, std::string("contents of ") + file);
        PlvPrinterSetup setup;
        setup.sourceFolder = source;
        setup.driverName = u"Test Driver";
        setup.driverFile = u"render.dll";
        setup.dataFile = u"test.gpd";
        setup.configFile = u"ui.dll";
        setup.port = PlvPortSetup{u"FILE:"};
        setup.printerName = u"Test Printer";
        ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
        ASSERT_TRUE(PlvSetDocumentEventEntry(u"TEST DRIVER", &RecordingEntry));
    }
};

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
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(dc) >> 31, 0u) << "the handle fits in 32 bits";
    EXPECT_TRUE(PlvIsPrinterDC(dc));
    char packet[] = "abc";
    EXPECT_EQ(ExtEscape(dc, 4608, 3, packet, 0, nullptr), 0) << "no rendering side answers yet";
    EXPECT_EQ(packet[0], 0x5A);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(Codes(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST,
                                         DOCUMENTEVENT_ESCAPE, DOCUMENTEVENT_DELETEDC}));
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[0].dc, nullptr) << "CREATEDCPRE comes before the DC";
    EXPECT_EQ(g_events[2].escape, 4608);
    EXPECT_EQ(g_events[2].input, (std::vector<BYTE>{'a', 'b', 'c'}));
    for (const CEvent& event : g_events) EXPECT_EQ(event.printer, g_events[0].printer);
    EXPECT_EQ(g_events[3].dc, dc);
    SetLastError(0);
    EXPECT_EQ(ExtEscape(dc, 4608, 3, packet, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A filter the driver answers: events it leaves out are not delivered.
TEST_F(PrinterDcTest, DeliversOnlyTheFilteredEvents)
{
    g_filter = {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_DELETEDC};
    HDC dc = CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    char packet[] = "abc";
    EXPECT_EQ(ExtEscape(dc, 4608, 3, packet, 0, nullptr), 0);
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
    for (const CRow& row : {CRow{"no device", nullptr, nullptr, ERROR_INVALID_PARAMETER},
                            CRow{"the display", u"DISPLAY", u"Test Printer", ERROR_NOT_SUPPORTED},
                            CRow{"an unknown printer", nullptr, u"No Such Printer", ERROR_INVALID_PRINTER_NAME}}) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(CreateDCW(row.driver, row.device, nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
    g_createAnswer = DOCUMENTEVENT_FAILURE;
    EXPECT_EQ(CreateDCW(nullptr, u"Test Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
    g_createAnswer = DOCUMENTEVENT_SUCCESS;
    HDC dc = CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    char packet[4] = {};
    EXPECT_EQ(ExtEscape(dc, 1, -1, packet, 0, nullptr), -1);
    EXPECT_EQ(ExtEscape(dc, 1, 4, nullptr, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A driver without an entry still gets its DC, whose events go nowhere.
    ASSERT_TRUE(PlvSetDocumentEventEntry(u"Test Driver", nullptr));
    g_events.clear();
    HDC quiet = CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(ExtEscape(quiet, 4608, 4, packet, 0, nullptr), 0);
    EXPECT_TRUE(DeleteDC(quiet));
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace

namespace {

int PersonalityEntry(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output)
{
    EXPECT_EQ(std::u16string(device), u"Test Printer");
    EXPECT_EQ(std::u16string(port ? port : u"(none)"), u"FILE:");
    if (capability != 25) return -1;
    if (output) {
        std::memset(output, 0, 2 * 32 * sizeof(WCHAR));
        std::memcpy(output, u"PostScript", 10 * sizeof(WCHAR));
        std::memcpy(output + 32, u"PCLXL", 5 * sizeof(WCHAR));
    }
    return 2;
}

// A program in the system code page: its DC reaches the driver's events, and DeviceCapabilities
// is answered by the core that serves the printer's driver, in slots of 32 characters.
TEST_F(PrinterDcTest, ServesAnsiCallersAndTheCoresCapabilities)
{
    HDC dc = CreateDCA(nullptr, "Test Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Codes(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST,
                                         DOCUMENTEVENT_DELETEDC}));
    SetLastError(0);
    EXPECT_EQ(CreateDCA("DISPLAY", "Test Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    SetLastError(0);
    EXPECT_EQ(DeviceCapabilitiesA("Test Printer", "FILE:", 25, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED) << "no core serves the driver yet";
    ASSERT_TRUE(PlvSetDeviceCapabilitiesEntry(u"test driver", &PersonalityEntry));
    EXPECT_EQ(DeviceCapabilitiesA("Test Printer", "FILE:", 25, nullptr, nullptr), 2);
    std::vector<char> slots(2 * 32, 'x');
    ASSERT_EQ(DeviceCapabilitiesA("Test Printer", "FILE:", 25, slots.data(), nullptr), 2);
    EXPECT_EQ(std::string(slots.data(), 11), std::string("PostScript", 11));
    EXPECT_EQ(std::string(slots.data() + 32, 6), std::string("PCLXL", 6));
    std::vector<WCHAR> wide(2 * 32, u'x');
    ASSERT_EQ(DeviceCapabilitiesW(u"Test Printer", u"FILE:", 25, wide.data(), nullptr), 2);
    EXPECT_EQ(std::u16string(wide.data()), u"PostScript");
    SetLastError(0);
    EXPECT_EQ(DeviceCapabilitiesA("No Such Printer", "FILE:", 25, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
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
    std::vector<std::string> steps;
    std::vector<CPlvDrawing> drawings;
    std::u16string output;
    DWORD jobId = 0;
    bool endDocAnswer = true;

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
    bool ResetDc(HDC, const DEVMODEW*, GDIINFO* gdi) override
    {
        steps.push_back("reset");
        gdi->ulLogPixelsX = gdi->ulLogPixelsY = 300;
        return true;
    }
    bool StartDoc(HDC, const CPlvDocument& document) override
    {
        steps.push_back("startdoc");
        output = document.output;
        jobId = document.jobId;
        return true;
    }
    bool StartPage(HDC dc) override { return Write(dc, "startpage"); }
    bool EndPage(HDC dc) override { return Write(dc, "endpage"); }
    bool EndDoc(HDC dc, bool abort) override
    {
        Write(dc, abort ? "abortdoc" : "enddoc");
        return endDocAnswer;
    }
    int Escape(HDC, int escape, int, const void*, int, void*) override
    {
        steps.push_back("escape " + std::to_string(escape));
        return 7;
    }
    bool Draw(HDC, const CPlvDrawing& drawing) override
    {
        drawings.push_back(drawing);
        return true;
    }
    void DeleteDc(HDC) override { steps.push_back("delete"); }

private:
    bool Write(HDC dc, const std::string& step)
    {
        steps.push_back(step);
        DWORD written = 0;
        std::string bytes = step + ";";
        return WritePrinter(PlvPrinterDcHandle(dc), bytes.data(), DWORD(bytes.size()), &written) && written == bytes.size();
    }
};

class PrintCoreTest : public PrinterDcTest
{
protected:
    void SetUp() override
    {
        PrinterDcTest::SetUp();
        ASSERT_TRUE(PlvSetPrintCore(u"test driver", &core));
    }
    void TearDown() override { PlvSetPrintCore(u"Test Driver", nullptr); }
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
    DOCINFOW info{sizeof(DOCINFOW), u"Two pages", windowsFile.c_str(), u"RAW", 0};
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0) << GetLastError();
    EXPECT_EQ(core.jobId, DWORD(job));
    EXPECT_EQ(core.output, windowsFile);
    SetLastError(0);
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(StartPage(dc), 1);
        EXPECT_EQ(StartPage(dc), SP_ERROR) << "a page is open";
        ASSERT_EQ(EndPage(dc), 1);
        if (page == 0) {
            DEVMODEW devmode{};
            devmode.dmSize = sizeof devmode;
            ASSERT_EQ(ResetDCW(dc, &devmode), dc) << "between pages";
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
        }
    }
    ASSERT_EQ(EndDoc(dc), 1) << GetLastError();
    bool read = false;
    EXPECT_EQ(plvtest::ReadHostFile(file, &read), "startpage;endpage;startpage;endpage;enddoc;");
    EXPECT_TRUE(read);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(core.steps, (std::vector<std::string>{"create", "escape 4608", "startdoc", "startpage", "endpage",
                                                    "reset", "startpage", "endpage", "enddoc", "delete"}));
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
        core.endDocAnswer = row.end != 0;
        HDC dc = Open();
        ASSERT_NE(dc, nullptr);
        const std::string file = plvtest::Root() + "/" + std::to_string(row.end) + ".prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Broken", windowsFile.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        ASSERT_EQ(StartPage(dc), 1);
        if (row.end == 0) {
            EXPECT_EQ(EndDoc(dc), row.answer);
        } else if (row.end == 1) {
            EXPECT_EQ(AbortDoc(dc), row.answer);
        }
        EXPECT_TRUE(DeleteDC(dc));
        bool read = true;
        plvtest::ReadHostFile(file, &read);
        EXPECT_FALSE(read) << "nothing half-written is delivered";
    }
    HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    SetLastError(0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DOCINFOW shortInfo{8, u"x", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &shortInfo), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(DeleteDC(dc));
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
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 300, -50, nullptr);
             SetWindowOrgEx(dc, 10, 0, nullptr);
             SetViewportOrgEx(dc, 5, 7, nullptr);
         },
         5 - 30, 7, 5 + 270, 7 - 100},
        {"isotropic keeps the smaller scale",
         [](HDC dc) {
             SetMapMode(dc, MM_ISOTROPIC);
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 300, -50, nullptr);
         },
         0, 0, 50, -100},
        {"world transform first",
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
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
        core.drawings.clear();
        HDC dc = Open();
        ASSERT_NE(dc, nullptr);
        row.set(dc);
        ASSERT_TRUE(Rectangle(dc, 0, 0, 100, 200)) << GetLastError();
        ASSERT_EQ(core.drawings.size(), 1u);
        const CPlvDrawing& d = core.drawings[0];
        EXPECT_EQ(d.kind, CPlvDrawing::EKind::StrokeAndFill);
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
    SetViewportExtEx(dc, 2, 2, nullptr);
    LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
    const DWORD dashes[] = {4, 2};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &red, 2, dashes);
    ASSERT_NE(pen, nullptr);
    HBRUSH hatch = CreateHatchBrush(3, RGB(0, 0, 255));
    ASSERT_NE(hatch, nullptr);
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
        ASSERT_EQ(d.path.size(), 5u + 13u);
        EXPECT_EQ(d.path[0].type, PT_MOVETO);
        EXPECT_EQ(d.path[1].type, PT_LINETO);
        EXPECT_EQ(d.path[2].type, PT_BEZIERTO);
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
    EXPECT_FALSE(StrokePath(dc)) << "a path is used once";

    // The clip: a rectangle in logical units, then a path within it.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 50, 40), SIMPLEREGION);
    BeginPath(dc);
    Rectangle(dc, 5, 5, 10, 10);
    EndPath(dc);
    ASSERT_TRUE(SelectClipPath(dc, RGN_AND));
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
    EXPECT_TRUE(Rectangle(dc, 0, 0, 1, 1));
    EXPECT_TRUE(core.drawings.empty()) << "nothing to paint with";
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    LOGFONTW font{};
    font.lfHeight = -12;
    std::memcpy(font.lfFaceName, u"DejaVu Sans", 12 * sizeof(WCHAR));
    HFONT hfont = CreateFontIndirectW(&font);
    SelectObject(dc, hfont);
    SetTextColor(dc, RGB(0, 128, 0));
    SetTextAlign(dc, TA_BASELINE);
    const INT advances[] = {7, 8};
    const RECT box{1, 1, 30, 20};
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
        ASSERT_EQ(d.clip.paths.size(), 1u);
        EXPECT_DOUBLE_EQ(d.clip.paths[0][2].x, 20);
        EXPECT_EQ(d.charExtra, 0);
    }
    // The character extra is the DC's, in device units, for text without a spacing array; an
    // escapement travels with the font.
    EXPECT_EQ(SetTextCharacterExtra(dc, 3), 0);
    EXPECT_EQ(GetTextCharacterExtra(dc), 3);
    font.lfEscapement = 900;
    HFONT turned = CreateFontIndirectW(&font);
    SelectObject(dc, turned);
    core.drawings.clear();
    ASSERT_TRUE(ExtTextOutW(dc, 3, 4, 0, nullptr, u"Hi", 2, nullptr));
    ASSERT_TRUE(ExtTextOutW(dc, 3, 4, 0, nullptr, u"Hi", 2, advances));
    ASSERT_EQ(core.drawings.size(), 2u);
    EXPECT_TRUE(core.drawings[0].advances.empty());
    EXPECT_DOUBLE_EQ(core.drawings[0].charExtra, 6);
    EXPECT_EQ(core.drawings[0].font.lfEscapement, 900);
    EXPECT_EQ(core.drawings[1].charExtra, 0) << "the spacing array holds the space";
    SelectObject(dc, hfont);
    EXPECT_TRUE(DeleteObject(turned));
    RestoreDC(dc, 1);
    EXPECT_EQ(GetTextCharacterExtra(dc), 0) << "the saved state's";
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(hatch));
    EXPECT_TRUE(DeleteObject(hfont));
    EXPECT_TRUE(DeleteDC(dc));

    // A memory DC keeps the state but draws none of it through a core.
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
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
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    const auto clipOfARectangle = [&]() {
        core.drawings.clear();
        EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
        EXPECT_EQ(core.drawings.size(), 1u);
        return core.drawings.empty() ? CPlvClip{} : core.drawings.back().clip;
    };
    const auto area = [](const CPlvClip& clip) {
        long pixels = 0;
        if (clip.region)
            for (const RECT& r : *clip.region) pixels += long(r.right - r.left) * (r.bottom - r.top);
        else if (clip.rect)
            pixels = long(clip.rect->right - clip.rect->left) * (clip.rect->bottom - clip.rect->top);
        return pixels;
    };
    HRGN left = CreateRectRgn(0, 0, 100, 100);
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
        ASSERT_EQ(SelectClipRgn(dc, left), SIMPLEREGION);
        EXPECT_EQ(ExtSelectClipRgn(dc, right, c.mode), c.complexity);
        clip = clipOfARectangle();
        EXPECT_EQ(area(clip), c.pixels);
        EXPECT_EQ(clip.region.has_value(), c.complexity == COMPLEXREGION);
        ASSERT_TRUE(clip.rect.has_value()) << "the bounds stand beside the region";
        EXPECT_EQ(clip.rect->right, c.mode == RGN_DIFF ? 100 : c.mode == RGN_AND ? 100 : 150);
    }

    // Without a clip, the device's area stands for it: the page less a square.
    ASSERT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_TRUE(clipOfARectangle().Trivial());
    EXPECT_EQ(ExtSelectClipRgn(dc, left, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(area(clipOfARectangle()), 4760L * 6814 - 10000);
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR_REGION) << "only RGN_COPY takes no region";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A clip rectangle narrows a region; a saved state keeps its region.
    ASSERT_EQ(SelectClipRgn(dc, left), SIMPLEREGION);
    ExtSelectClipRgn(dc, right, RGN_OR);
    ASSERT_EQ(SaveDC(dc), 1);
    EXPECT_EQ(IntersectClipRect(dc, 0, 60, 200, 70), SIMPLEREGION) << "a band across both squares";
    clip = clipOfARectangle();
    EXPECT_EQ(area(clip), 1500);
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(area(clipOfARectangle()), 17500);

    // A region narrowing a clip path keeps the path; a path joined by another mode is pixels.
    ASSERT_TRUE(BeginPath(dc));
    Rectangle(dc, 0, 0, 20, 20);
    ASSERT_TRUE(EndPath(dc));
    ASSERT_TRUE(SelectClipPath(dc, RGN_COPY));
    EXPECT_EQ(ExtSelectClipRgn(dc, left, RGN_AND), COMPLEXREGION);
    clip = clipOfARectangle();
    EXPECT_EQ(clip.paths.size(), 1u);
    ASSERT_TRUE(BeginPath(dc));
    Rectangle(dc, 200, 200, 210, 220);
    ASSERT_TRUE(EndPath(dc));
    ASSERT_TRUE(SelectClipPath(dc, RGN_OR));
    clip = clipOfARectangle();
    EXPECT_TRUE(clip.paths.empty());
    ASSERT_TRUE(clip.region.has_value());
    EXPECT_EQ(area(clip), 400 + 200) << "the square of the first path and the second path's pixels";

    EXPECT_TRUE(DeleteObject(left));
    EXPECT_TRUE(DeleteObject(right));
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace
