// The UI plug-in object driven as the UI core drives it: the shared object plvui loaded by path,
// its object made through its class factory, the core's helpers published, then the core's
// calls in its order, each with the answer the core relies on.
#include "ui/entry/ui_module.h"

#include "ui/entry/testing/core_helpers.h"

#include "framework/foundation/printer_data.h"

#include "models/sample_model.h"

#include "platform/com_ptr.h"
#include "platform/compstui.h"
#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/objbase.h"
#include "platform/paths.h"
#include "platform/printoem.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Converts the untyped address through a plain function pointer first, so that the cast to T goes
// between function types. A missing export comes back as null, which the caller must test before
// calling.
template <typename T> T Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class IOemUICoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model has to be installed before the printer can be opened by its name. A failed
        // ASSERT leaves SetUp early, but TearDown still runs, so the handles there may be null.
        ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), ERROR_SUCCESS);
        // Full access, because the tests use this handle both for the plug-in's requests and for
        // reading the printer's data back.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        m_module = LoadLibraryW(PlvWindowsPath(PLV_UI_MODULE).c_str());
        ASSERT_NE(m_module, nullptr);
        const auto getClassObject = Entry<PLV_DLLGETCLASSOBJECT>(m_module, "DllGetClassObject");
        ASSERT_NE(getClassObject, nullptr);
        // Only needed to make the object: the factory's reference ends with SetUp, while the
        // object lives on through m_ui.
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(Zqpf::CLSID_OEMUI, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, m_ui.ReceiveVoid()), S_OK);
        // The Unidrv core's features the description maps.
        m_uni.Add("PaperSize", {"A3", "A4", "A5", "B4", "B5", "LETTER", "LEGAL", "TABLOID"}, "A4");
        m_uni.Add("Orientation", {"PORTRAIT", "LANDSCAPE_CC90"});
        m_uni.Add("InputBin", {"AUTO", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "MANUAL"});
        m_uni.Add("Duplex", {"NONE", "VERTICAL", "HORIZONTAL"});
        m_uni.Add("Resolution", {"DPI600", "DPI1200"});
    }
    void TearDown() override
    {
        // The object goes first: its Release and destructor are code inside the module, so a
        // release after FreeLibrary would call into unloaded memory. Leaving it to the member's
        // destructor would be too late, as members are destroyed after TearDown. The printer
        // closes last because the object was given its handle.
        m_ui.Reset();
        if (m_module) FreeLibrary(m_module);
        if (m_printer) ClosePrinter(m_printer);
    }

    HANDLE m_printer = nullptr;
    HMODULE m_module = nullptr;
    CComPtr<IPrintOemUI2> m_ui;
    plvtest::CCoreUni m_uni;
    plvtest::CCoreUI m_coreUI;
};

// One step of the call sequence. Both functions run in the loop, not when the table is built, so a
// row sees whatever the earlier rows left in the shared locals.
struct CCall
{
    const char* name;
    std::function<HRESULT()> call;
    // Compared for equality, not with SUCCEEDED, because some rows expect a success code other
    // than S_OK, such as 0x0004DC01.
    HRESULT answer;
    std::function<void()> check; // may be empty
};

// Walks one object through a table of calls whose rows depend on each other: the size request
// sizes both private buffers, the default request fills the first, the merge reads that and fills
// the second, and the capability calls read the merged result. Moving or removing a row can
// therefore break later ones.
TEST_F(IOemUICoreTest, AnswersTheCoresCallsInItsOrder)
{
    IPrintOemUI2* ui = m_ui.Get();
    // 77 is a marker that no successful size answer gives, so a row can tell "left alone" from
    // "written".
    DWORD needed = 77, info = 0, count = 0;
    // Starts non-null so that the first row proves a refused QueryInterface clears the pointer.
    void* other = &needed;
    std::vector<BYTE> part;
    // Only the block's own size is set. The buffer pointers stay null and cbBufSize 0, which is
    // what a size request passes in.
    OEMDMPARAM size{sizeof(OEMDMPARAM)};
    size.hPrinter = m_printer;
    DEVMODEW publicIn{}, publicOut{};
    publicIn.dmSize = publicOut.dmSize = sizeof(DEVMODEW);
    // Only the paper size is flagged as set. The ICM, TrueType and colour values below are filled
    // in without their field bits, so a bit found later was added by the merge.
    publicIn.dmFields = DM_PAPERSIZE;
    publicIn.dmPaperSize = DMPAPER_A3;
    publicIn.dmICMMethod = 2; // System, as an application sets it
    publicIn.dmTTOption = 1;
    publicIn.dmColor = 2;
    std::vector<BYTE> defaults, merged;
    // Must be called inside a row, after the size request has resized the vectors: data() and
    // size() are read at that moment, and earlier they would give an empty buffer.
    const auto request = [&](std::vector<BYTE>* out, DEVMODEW* in, DEVMODEW* publicOutput, PVOID privateIn) {
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = m_printer;
        param.pPublicDMIn = in;
        param.pPublicDMOut = publicOutput;
        param.pOEMDMIn = privateIn;
        param.pOEMDMOut = out->data();
        param.cbBufSize = DWORD(out->size());
        return param;
    };
    OEMCUIPPARAM items{sizeof(OEMCUIPPARAM)};
    // Non-zero beforehand, so the later check for 0 shows that the call really wrote the count.
    items.cOEMOptItems = 9;
    std::vector<WORD> papers;
    ATTRIBUTE_INFO_4 attributes{};
    // Preset to 1 so that both outcomes show: level 1 must leave it, level 4 must clear it to 0.
    attributes.dwColorOptimization = 1;
    INT eventResult = 99;
    // A writable array, since the interface takes the name as a non-const PWSTR.
    WCHAR printerName[] = u"PLV Aurora C4530 MFP";
    DRIVER_UPGRADE_INFO_1 upgrade{printerName, nullptr};

    // The lambdas capture by reference, so every local they use has to be declared above the table
    // and outlive the loop.
    const std::vector<CCall> calls = {
        {"QueryInterface of another interface", [&] { return ui->QueryInterface(IID_IClassFactory, &other); },
         E_NOINTERFACE, [&] { EXPECT_EQ(other, nullptr); }},
        {"GetInfo of the interface version",
         [&] { return ui->GetInfo(OEMGI_GETINTERFACEVERSION, &info, 4, &needed); }, E_FAIL,
         [&] {
             EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
             // An unknown request is refused before the size is written, so the 77 from the
             // declaration is still there.
             EXPECT_EQ(needed, 77u) << "not written";
         }},
        {"GetInfo with a short buffer", [&] { return ui->GetInfo(OEMGI_GETSIGNATURE, &info, 3, &needed); },
         E_FAIL,
         [&] {
             EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
             // A 3-byte buffer is too small for the 4-byte answer; the call fails but still
             // reports the size wanted.
             EXPECT_EQ(needed, 4u);
         }},
        {"GetInfo of the signature", [&] { return ui->GetInfo(OEMGI_GETSIGNATURE, &info, 4, &needed); }, S_OK,
         [&] { EXPECT_EQ(info, 0x5A515046u); }},
        {"GetInfo of the helpers wanted",
         [&] { return ui->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &info, 4, &needed); }, S_OK,
         [&] { EXPECT_EQ(info, OEMPUBLISH_IPRINTCOREHELPER); }},
        {"PublishDriverInterface of the Unidrv helper",
         [&] { return ui->PublishDriverInterface(&m_uni); },
         S_OK,
         {}},
        {"PublishDriverInterface of the UI helper",
         [&] { return ui->PublishDriverInterface(&m_coreUI); },
         S_OK,
         {}},
        {"PublishDriverInterface once more",
         [&] { return ui->PublishDriverInterface(&m_coreUI); },
         E_FAIL,
         {}},
        {"DevMode OEMDM_SIZE", [&] { return ui->DevMode(OEMDM_SIZE, &size); }, S_OK,
         [&] {
             EXPECT_GT(size.cbBufSize, 32u);
             // Both private buffers take their length from this answer; the default and merge rows
             // pass that length back as cbBufSize.
             defaults.assign(size.cbBufSize, 0);
             merged.assign(size.cbBufSize, 0);
         }},
        {"DevMode OEMDM_DEFAULT",
         [&] {
             OEMDMPARAM param = request(&defaults, &publicIn, nullptr, nullptr);
             return ui->DevMode(OEMDM_DEFAULT, &param);
         },
         S_OK, [&] { EXPECT_EQ(std::memcmp(defaults.data() + 4, "FPQZ", 4), 0) << "the signature"; }},
        {"DevMode OEMDM_MERGE brings the public fields in line",
         [&] {
             // The public output starts as a copy of the input, with ICM method 2 and only the
             // paper-size bit set. The changes checked below can then only come from the merge.
             std::memcpy(&publicOut, &publicIn, sizeof publicOut);
             OEMDMPARAM param = request(&merged, &publicIn, &publicOut, defaults.data());
             return ui->DevMode(OEMDM_MERGE, &param);
         },
         S_OK,
         [&] {
             // 0x800000 is DM_ICMMETHOD. The bit was clear on entry, and the method goes from 2 to
             // 1 (DMICMMETHOD_NONE).
             EXPECT_NE(publicOut.dmFields & 0x800000u, 0u) << "the ICM method is set";
             EXPECT_EQ(publicOut.dmICMMethod, 1u) << "None without ICM adjustment";
             // 0x10 is DM_SCALE, which the input never set; the merge must not add it.
             EXPECT_EQ(publicOut.dmFields & 0x10u, 0u) << "no zoom for the application";
         }},
        {"DevMode of an unknown request", [&] { return ui->DevMode(5, &size); }, S_OK, {}},
        {"CommonUIProp of the document sheet", [&] { return ui->CommonUIProp(OEMCUIP_DOCPROP, &items); },
         S_OK, [&] { EXPECT_EQ(items.cOEMOptItems, 0u) << "no items of its own"; }},
        {"CommonUIProp of another mode", [&] { return ui->CommonUIProp(3, &items); }, E_FAIL,
         [&] { EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER); }},
        {"DevQueryPrintEx",
         [&] { return ui->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr); },
         E_NOTIMPL,
         {}},
        {"DeviceCapabilities of a capability the core answers",
         [&] {
             return ui->DeviceCapabilities(nullptr, m_printer, printerName, DC_FIELDS, nullptr, nullptr,
                                           nullptr, 0, &count);
         },
         E_NOTIMPL,
         {}},
        {"DeviceCapabilities DC_PAPERS, the count",
         [&] {
             // A null output asks only for the number of papers, which comes back in count.
             return ui->DeviceCapabilities(nullptr, m_printer, printerName, DC_PAPERS, nullptr, &publicOut,
                                           merged.data(), 0, &count);
         },
         HRESULT(0x0004DC01),
         [&] {
             EXPECT_GT(count, 0u);
             // Sized here for the next row, whose lambda takes papers.data() only when it runs.
             papers.assign(count, 0);
         }},
        {"DeviceCapabilities DC_PAPERS, the list",
         [&] {
             return ui->DeviceCapabilities(nullptr, m_printer, printerName, DC_PAPERS, papers.data(),
                                           &publicOut, merged.data(), 0, &count);
         },
         HRESULT(0x0004DC01),
         [&] {
             EXPECT_EQ(count, papers.size());
             EXPECT_NE(std::find(papers.begin(), papers.end(), WORD(DMPAPER_A4)), papers.end());
         }},
        {"UpgradePrinter",
         [&] { return ui->UpgradePrinter(1, reinterpret_cast<PBYTE>(&upgrade)); },
         E_NOTIMPL,
         {}},
        {"PrinterEvent, the printer initialised",
         [&] { return ui->PrinterEvent(printerName, PRINTER_EVENT_INITIALIZE, 0, 0); }, S_OK,
         [&] {
             // The reads below pass no buffer. ERROR_MORE_DATA then means that the value exists
             // and has content, whereas an absent value would give a different error.
             DWORD type = 0, bytes = 0;
             EXPECT_EQ(GetPrinterDataExW(m_printer, u"PrinterDriverData", u"LogEnablerFileName", &type,
                                         nullptr, 0, &bytes),
                       ERROR_MORE_DATA);
             // 32 digits and the NUL are 33 UTF-16 units of 2 bytes each, so 66 bytes.
             EXPECT_EQ(bytes, 66u) << "32 hexadecimal digits and the NUL";
             EXPECT_EQ(GetPrinterDataExW(m_printer, u"PrinterDriverData", u"UserEntrySubPath", &type, nullptr,
                                         0, &bytes),
                       ERROR_MORE_DATA);
             EXPECT_EQ(GetPrinterDataExW(m_printer, u"PrinterDriverData", u"ResourseStringdll", &type,
                                         nullptr, 0, &bytes),
                       ERROR_MORE_DATA);
             EXPECT_EQ(GetPrinterDataExW(
                           m_printer, u"PrinterDriverData\\DriverSettings\\Capabilities\\DC_PAPERS_LONGTIME",
                           u"Result", &type, nullptr, 0, &bytes),
                       ERROR_MORE_DATA)
                 << "the capability cache refreshed";
         }},
        {"PrinterEvent of a new connection",
         [&] { return ui->PrinterEvent(printerName, PRINTER_EVENT_ADD_CONNECTION, 0, 0); },
         E_NOTIMPL,
         {}},
        {"QueryJobAttributes at level 1",
         [&] {
             // Passes the larger level 4 block under level 1; the method must go by the level and
             // not write fields that level 1 lacks.
             return ui->QueryJobAttributes(m_printer, &publicOut, 1, reinterpret_cast<LPBYTE>(&attributes));
         },
         S_OK, [&] { EXPECT_EQ(attributes.dwColorOptimization, 1u) << "level 1 has no such field"; }},
        {"QueryJobAttributes at level 4",
         [&] {
             return ui->QueryJobAttributes(m_printer, &publicOut, 4, reinterpret_cast<LPBYTE>(&attributes));
         },
         S_OK,
         [&] {
             // The field still held 1 after the level 1 row, so 0 shows that this call cleared it.
             EXPECT_EQ(attributes.dwColorOptimization, 0u);
             EXPECT_EQ(attributes.dwDuplexFlags, DONT_SEND_EXTRA_PAGES_FOR_DUPLEX);
         }},
        {"HideStandardUI", [&] { return ui->HideStandardUI(1); }, S_OK, {}},
        {"DocumentEvent with a result",
         [&] { return ui->DocumentEvent(m_printer, nullptr, 1, 0, nullptr, 0, nullptr, &eventResult); }, S_OK,
         [&] { EXPECT_EQ(eventResult, DOCUMENTEVENT_SUCCESS) << "the printer handle's object is made"; }},
        {"DocumentEvent without one",
         [&] { return ui->DocumentEvent(m_printer, nullptr, 10, 0, nullptr, 0, nullptr, nullptr); },
         S_OK,
         {}},
        {"DriverEvent", [&] { return ui->DriverEvent(1, 1, nullptr, 0); }, E_NOTIMPL, {}},
        {"QueryColorProfile",
         [&] {
             return ui->QueryColorProfile(m_printer, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
         },
         E_NOTIMPL,
         {}},
        {"FontInstallerDlgProc", [&] { return ui->FontInstallerDlgProc(nullptr, 0, 0, 0); }, E_NOTIMPL, {}},
        {"UpdateExternalFonts",
         [&] { return ui->UpdateExternalFonts(m_printer, nullptr, nullptr); },
         E_NOTIMPL,
         {}},
    };
    for (const CCall& call : calls) {
        SCOPED_TRACE(call.name);
        // Cleared before each call, so that an error code found by a check was set by this row and
        // not by an earlier one.
        SetLastError(0);
        // EXPECT rather than ASSERT, so the remaining rows still run after a mismatch; read the
        // first failing row first, as later ones may only follow from it.
        EXPECT_EQ(call.call(), call.answer);
        // Calling an empty std::function throws, hence the test for rows without a check.
        if (call.check) call.check();
    }
}

// The printing-preferences sheet through the common UI's protocol: the tabs the layout names,
// the header title, the settings written back when the sheet is confirmed, the tabs gone.
TEST_F(IOemUICoreTest, RunsThePrintingPreferencesSheet)
{
    ASSERT_EQ(m_ui->PublishDriverInterface(&m_uni), S_OK);
    OEMDMPARAM size{sizeof(OEMDMPARAM)};
    size.hPrinter = m_printer;
    ASSERT_EQ(m_ui->DevMode(OEMDM_SIZE, &size), S_OK);
    std::vector<BYTE> part(size.cbBufSize, 0);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    devmode.dmICMMethod = 2;
    devmode.dmTTOption = 1;
    devmode.dmColor = 2;
    OEMDMPARAM defaults{sizeof(OEMDMPARAM)};
    defaults.hPrinter = m_printer;
    defaults.pPublicDMIn = &devmode;
    defaults.pOEMDMOut = part.data();
    defaults.cbBufSize = DWORD(part.size());
    // The sheet reads its private part from this buffer, so it has to hold valid defaults before
    // the first sheet call.
    ASSERT_EQ(m_ui->DevMode(OEMDM_DEFAULT, &defaults), S_OK);

    WCHAR printerName[] = u"PLV Aurora C4530 MFP";
    // Carries pointers to the public DEVMODE and the private part, not copies, so both must stay
    // alive until the last sheet call. The confirmed sheet writes its public fields back through
    // it.
    OEMUIPSPARAM block{sizeof(OEMUIPSPARAM)};
    block.hPrinter = m_printer;
    block.pPrinterName = printerName;
    block.pPublicDM = &devmode;
    block.pOEMDM = part.data();
    PROPSHEETUI_INFO info{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION};
    // The request block travels here for every reason, while the lParam argument carries only what
    // a single reason needs, such as the header or the result.
    info.lParamInit = reinterpret_cast<LPARAM>(&block);
    PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER)};
    SETRESULT_INFO confirmed{sizeof(SETRESULT_INFO), 0, nullptr, CPSUI_OK};

    struct CReason
    {
        const char* name;
        WORD reason;
        LPARAM lParam;
        HRESULT answer;
    };
    // The order is the sheet's life: it is initialised, described, confirmed and destroyed. The
    // unknown reason comes last and must still answer 0.
    const CReason reasons[] = {
        {"init", PROPSHEETUI_REASON_INIT, 0, 0},
        {"header", PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header), 0},
        {"confirmed", PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&confirmed), 0},
        {"destroy", PROPSHEETUI_REASON_DESTROY, 0, 0},
        {"an unknown reason", 9, 0, 0},
    };
    for (const CReason& reason : reasons) {
        SCOPED_TRACE(reason.name);
        info.Reason = reason.reason;
        // Reset each round: the answers are all 0, so a stale 77 would reveal a call that did not
        // write Result.
        info.Result = 77;
        EXPECT_EQ(m_ui->DocumentPropertySheets(&info, reason.lParam), reason.answer);
        EXPECT_EQ(info.Result, ULONG_PTR(reason.answer));
    }
    // The title is read after the destroy call, so the string behind it must outlive the tabs.
    EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
    // dmFields was 0 before the sheet, so the ICM bit must come from the confirmation.
    EXPECT_NE(devmode.dmFields & 0x800000u, 0u) << "the confirmed sheet wrote the public fields";
    EXPECT_EQ(devmode.dmICMMethod, 1u) << "None: the model adjusts no colours by ICM";
    EXPECT_EQ(devmode.dmTTOption, 1) << "the model has no TrueType feature: the field stays";

    // Any version other than PROPSHEETUI_INFO_VERSION is refused. The return value is 0 just as
    // for accepted calls, so only the last error, cleared beforehand, tells the refusal apart.
    info.Version = 0x200;
    SetLastError(0);
    EXPECT_EQ(m_ui->DocumentPropertySheets(&info, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
