// Printer device contexts and the document events their driver is given.
#include "platform/printer_dc.h"

#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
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
