/*
 * Calls the UI plug-in object as a print core would, against an installed sample printer and test
 * core helpers. The fixture gives each of its tests a new object and an open printer handle. The
 * DEVMODE tests then follow one path: publish a core helper, ask for the private part's size, have
 * a default built in a buffer of that size, and go on to a merge or a printer event. The core
 * kind, the constraint engine and the trace switch are reached without an object, so one test's
 * calls can show in another.
 */
#include "ui/entry/IOemUI.h"

#include "ui/entry/testing/core_helpers.h"
#include "ui/entry/ui_module.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CLog.h"
#include "framework/model/cstif/constraint_engine.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Zqpf::IOemUI;

// Copies the bytes because a byte buffer promises no DWORD alignment. Four bytes must remain after
// the offset.
DWORD At(const BYTE* part, size_t offset)
{
    DWORD v = 0;
    std::memcpy(&v, part + offset, sizeof(v));
    return v;
}

class IOemUITest : public ::testing::Test
{
protected:
    // The model is installed before the printer is opened, since the open finds it by name. Full
    // access is asked because writing printer data needs more than the default right to print. A
    // failed assertion here skips the test body, but TearDown still runs, possibly with a null
    // printer.
    void SetUp() override
    {
        m_ui = new IOemUI();
        ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
    }
    void TearDown() override
    {
        m_ui->Release();
        if (m_printer) ClosePrinter(m_printer);
    }

    // Builds a request around the caller's buffers without copying them, so the vector must
    // outlive the request and not be resized. A null vector gives a null output and size 0, which
    // is how the tests ask for the needed size.
    OEMDMPARAM Param(std::vector<BYTE>* out, DEVMODEW* publicIn = nullptr, DEVMODEW* publicOut = nullptr,
                     PVOID in = nullptr)
    {
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = m_printer;
        param.pPublicDMIn = publicIn;
        param.pPublicDMOut = publicOut;
        param.pOEMDMIn = in;
        param.pOEMDMOut = out ? out->data() : nullptr;
        param.cbBufSize = out ? DWORD(out->size()) : 0;
        return param;
    }

    IOemUI* m_ui = nullptr;
    HANDLE m_printer = nullptr;
    // The helpers are members, so they are still there when TearDown releases the object they were
    // published to.
    plvtest::CCoreUni m_uni;
    plvtest::CCorePS m_ps;
    plvtest::CCoreUI m_coreUI;
};

// A plain TEST, because the fixture would make an object before the first check. That check needs
// a process in which no earlier code has set the engine.
TEST(IOemUIEngineTest, TheObjectLendsItsSettingsModelsTheConstraintEngine)
{
    ASSERT_EQ(Zqpf::GetCstEngine(), nullptr) << "a fresh process state";
    IOemUI* ui = new IOemUI();
    EXPECT_NE(Zqpf::GetCstEngine(), nullptr);
    EXPECT_NE(Zqpf::GetCstMacroEvaluator(), nullptr);
    ui->Release();
}

TEST_F(IOemUITest, AnswersItsIdentity)
{
    // 0xDD and 0xCCCCCCCC are the values filled in before the call, so a row that expects them
    // says the output was left alone. The three-byte row still reports the 4 bytes needed, while
    // the interface version leaves even that untouched. The error column counts only in rows that
    // fail.
    struct Row
    {
        const char* name;
        DWORD mode;
        DWORD size;
        bool withNeeded;
        HRESULT hr;
        DWORD error;
        DWORD needed;
        DWORD answer;
    } rows[] = {
        {"signature", OEMGI_GETSIGNATURE, 4, true, S_OK, 0, 4, 0x5A515046},
        {"version", OEMGI_GETVERSION, 4, true, S_OK, 0, 4, 0x69000000},
        {"helper wanted", OEMGI_GETREQUESTEDHELPERINTERFACES, 8, true, S_OK, 0, 4, 1},
        {"publisher", OEMGI_GETPUBLISHERINFO, 4, true, E_FAIL, ERROR_NOT_SUPPORTED, 0, 0xCCCCCCCC},
        {"interface version is refused first", OEMGI_GETINTERFACEVERSION, 4, true, E_FAIL,
         ERROR_INVALID_PARAMETER, 0xDD, 0xCCCCCCCC},
        {"no size out", OEMGI_GETSIGNATURE, 4, false, E_FAIL, ERROR_INVALID_PARAMETER, 0xDD, 0xCCCCCCCC},
        {"three bytes", OEMGI_GETSIGNATURE, 3, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0xCCCCCCCC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DWORD buffer[2] = {0xCCCCCCCC, 0xCCCCCCCC};
        DWORD needed = 0xDD;
        SetLastError(0);
        EXPECT_EQ(m_ui->GetInfo(row.mode, buffer, row.size, row.withNeeded ? &needed : nullptr), row.hr);
        if (row.hr != S_OK) {
            EXPECT_EQ(GetLastError(), row.error);
        }
        if (row.withNeeded) {
            EXPECT_EQ(needed, row.needed);
        }
        EXPECT_EQ(buffer[0], row.answer);
    }

    CComPtr<IUnknown> unknown;
    for (const IID& iid : {IID_IUnknown, IID_IPrintOemUI, IID_IPrintOemUI2}) {
        EXPECT_EQ(m_ui->QueryInterface(iid, unknown.ReceiveVoid()), S_OK);
        EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(static_cast<IPrintOemUI2*>(m_ui)));
    }
    unknown.Reset();
    EXPECT_EQ(m_ui->QueryInterface(IID_IPrintOemPrintTicketProvider, unknown.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_FALSE(unknown);
    // An answer of 2 means the count was back at 1: the references from the three successful
    // queries have been given back too.
    EXPECT_EQ(m_ui->AddRef(), 2u);
    EXPECT_EQ(m_ui->Release(), 1u) << "the failed query added no reference";
}

// The core helper first (PostScript before Unidrv), then the UI helper; a third call fails.
TEST_F(IOemUITest, KeepsTheCoreHelperThenTheUiHelper)
{
    EXPECT_EQ(m_ui->PublishDriverInterface(&m_uni), S_OK);
    EXPECT_EQ(Zqpf::GetCoreDriverKind(), Zqpf::kCoreDriverUnidrv);
    EXPECT_EQ(m_ui->CoreHelper(), static_cast<IPrintCoreHelper*>(&m_uni));
    EXPECT_FALSE(m_ui->IsPostScriptCore());
    EXPECT_EQ(m_ui->Manager().GetCoreHelperUni(), &m_uni);
    EXPECT_EQ(m_ui->PublishDriverInterface(&m_ps), E_FAIL) << "a second core helper is no UI helper";
    EXPECT_EQ(m_ui->CoreHelper(), static_cast<IPrintCoreHelper*>(&m_uni));
    EXPECT_EQ(m_ui->PublishDriverInterface(&m_coreUI), S_OK);
    EXPECT_EQ(m_ui->PublishDriverInterface(&m_coreUI), E_FAIL);
    EXPECT_EQ(m_ui->PublishDriverInterface(nullptr), E_FAIL);

    // A new object has its own empty helper slots, so the PostScript helper refused above is
    // accepted here as the first one. The driver kind is not kept per object: this call changes
    // the process's answer from Unidrv to PostScript.
    IOemUI* postScript = new IOemUI();
    EXPECT_EQ(postScript->PublishDriverInterface(&m_ps), S_OK);
    EXPECT_TRUE(postScript->IsPostScriptCore());
    EXPECT_EQ(Zqpf::GetCoreDriverKind(), Zqpf::kCoreDriverPostScript);
    postScript->Release();
}

// The four requests the core makes of a new DEVMODE and of an application's one.
TEST_F(IOemUITest, SizesDefaultsConvertsAndMergesADevmode)
{
    ASSERT_EQ(m_ui->PublishDriverInterface(&m_uni), S_OK);
    OEMDMPARAM sizeQuery = Param(nullptr);
    ASSERT_EQ(m_ui->DevMode(OEMDM_SIZE, &sizeQuery), S_OK);
    const DWORD size = sizeQuery.cbBufSize;
    // Covers the fixed offsets used below, the highest being the byte at 28.
    ASSERT_GT(size, 32u);

    // The core's public DEVMODE with a 16-byte core part (size word at offset 8).
    std::vector<BYTE> core(sizeof(DEVMODEW) + 16, 0);
    DEVMODEW* publicDm = reinterpret_cast<DEVMODEW*>(core.data());
    publicDm->dmSize = sizeof(DEVMODEW);
    publicDm->dmDriverExtra = 16;
    core[sizeof(DEVMODEW) + 8] = 16;
    std::vector<BYTE> fresh(size, 0xEE);
    OEMDMPARAM defaults = Param(&fresh, publicDm);
    ASSERT_EQ(m_ui->DevMode(OEMDM_DEFAULT, &defaults), S_OK);
    // The part opens with its own size and has at offset 8 the version that GetInfo reports. Byte
    // 28 is the fresh-default flag, which the merge below clears.
    EXPECT_EQ(At(fresh.data(), 0), size);
    EXPECT_EQ(At(fresh.data(), 8), 0x69000000u);
    EXPECT_EQ(fresh[28], 1);
    ASSERT_NE(m_ui->DevmodeHandler(), nullptr);
    ASSERT_NE(m_ui->DevmodeHandler()->CachedDefault(), nullptr) << "kept as the default";

    // An application's DEVMODE holding an older part of the same layout, merged into the default.
    std::vector<BYTE> app(sizeof(DEVMODEW) + 16 + size, 0);
    DEVMODEW* appDm = reinterpret_cast<DEVMODEW*>(app.data());
    appDm->dmSize = sizeof(DEVMODEW);
    appDm->dmDriverExtra = WORD(16 + size);
    appDm->dmFields = DM_PAPERSIZE;
    appDm->dmPaperSize = DMPAPER_A3;
    BYTE* old = app.data() + sizeof(DEVMODEW) + 16;
    std::memcpy(old, fresh.data(), size);
    // Sets the words at offsets 8 and 20 back to 0x62000000, below the current 0x69000000; the
    // other bytes stay those of the fresh default.
    const DWORD v62 = 0x62000000;
    std::memcpy(old + 8, &v62, 4);
    std::memcpy(old + 20, &v62, 4);
    std::vector<BYTE> merged = fresh;
    std::vector<BYTE> outPublic(sizeof(DEVMODEW), 0);
    DEVMODEW* outDm = reinterpret_cast<DEVMODEW*>(outPublic.data());
    outDm->dmSize = sizeof(DEVMODEW);
    // DM_NUP is set here but not in the application's DEVMODE, so its removal by the merge can be
    // seen.
    outDm->dmFields = DM_PAPERSIZE | DM_NUP;
    outDm->dmPaperSize = DMPAPER_A3;
    OEMDMPARAM merge = Param(&merged, appDm, outDm, old);
    ASSERT_EQ(m_ui->DevMode(OEMDM_MERGE, &merge), S_OK);
    EXPECT_EQ(At(merged.data(), 8), 0x69000000u) << "the header is current";
    EXPECT_EQ(merged[28], 0) << "the modify pass took the fresh-default flag";
    EXPECT_EQ(outDm->dmFields & DM_NUP, 0u);
    WORD paper = 0;
    DWORD fields = 0;
    // Read before the convert below, which works on the same buffers. Equality with DM_PAPERSIZE
    // alone shows that no other field bit reached the model.
    m_ui->Manager().GetValuePair(&paper, &fields);
    EXPECT_EQ(paper, DMPAPER_A3);
    EXPECT_EQ(fields, DM_PAPERSIZE);

    OEMDMPARAM convert = Param(&merged, appDm, outDm, old);
    EXPECT_EQ(m_ui->DevMode(OEMDM_CONVERT, &convert), S_OK);
    // The four requests have the codes 1 to 4, so 0 and 5 lie just outside; both are accepted, not
    // refused.
    for (DWORD other : {0u, 5u}) {
        OEMDMPARAM param = Param(&merged);
        EXPECT_EQ(m_ui->DevMode(other, &param), S_OK);
    }
    EXPECT_EQ(m_ui->DevMode(OEMDM_SIZE, nullptr), E_INVALIDARG);
}

// A default that cannot be built from an unbound model is refused, not stored.
TEST_F(IOemUITest, RefusesADefaultWithoutACoreHelper)
{
    std::vector<BYTE> core(sizeof(DEVMODEW), 0);
    reinterpret_cast<DEVMODEW*>(core.data())->dmSize = sizeof(DEVMODEW);
    std::vector<BYTE> out(4096, 0);
    OEMDMPARAM param = Param(&out, reinterpret_cast<DEVMODEW*>(core.data()));
    EXPECT_EQ(m_ui->DevMode(OEMDM_DEFAULT, &param), E_FAIL);
    DWORD type = 0;
    DWORD needed = 0;
    // A null buffer of size 0 asks only for the value's size. Had a default been stored, this
    // would give ERROR_MORE_DATA, so the not-found code shows there is none. The printer must
    // therefore start the test without one.
    EXPECT_EQ(GetPrinterDataExW(m_printer, u"PrinterDriverData", u"Default OEM DevMode", &type, nullptr, 0,
                                &needed),
              ERROR_FILE_NOT_FOUND);
}

// The printer's initialisation makes sure of its stored default and binds the settings model to
// it; other events are the core's.
TEST_F(IOemUITest, InitialisesThePrinter)
{
    ASSERT_EQ(m_ui->PublishDriverInterface(&m_uni), S_OK);
    std::vector<BYTE> core(sizeof(DEVMODEW) + 16, 0);
    reinterpret_cast<DEVMODEW*>(core.data())->dmSize = sizeof(DEVMODEW);
    reinterpret_cast<DEVMODEW*>(core.data())->dmDriverExtra = 16;
    core[sizeof(DEVMODEW) + 8] = 16;
    OEMDMPARAM sizeQuery = Param(nullptr);
    ASSERT_EQ(m_ui->DevMode(OEMDM_SIZE, &sizeQuery), S_OK);
    std::vector<BYTE> fresh(sizeQuery.cbBufSize, 0);
    OEMDMPARAM defaults = Param(&fresh, reinterpret_cast<DEVMODEW*>(core.data()));
    ASSERT_EQ(m_ui->DevMode(OEMDM_DEFAULT, &defaults), S_OK);

    WCHAR name[] = u"PLV Aurora C4530 MFP";
    EXPECT_EQ(m_ui->PrinterEvent(name, PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
    // The S_OK alone proves little, since a printer that does not exist gets it too; the bound
    // model and its Copies option show that the work was done.
    EXPECT_TRUE(m_ui->Manager().IsInitialized());
    const char* copies = nullptr;
    EXPECT_EQ(m_ui->Manager().GetOption("Copies", &copies), S_OK);
    EXPECT_STREQ(copies, "1");
    EXPECT_EQ(m_ui->PrinterEvent(name, PRINTER_EVENT_DELETE, 0, 0), S_OK);
    WCHAR missing[] = u"No Such Printer";
    EXPECT_EQ(m_ui->PrinterEvent(missing, PRINTER_EVENT_INITIALIZE, 0, 0), S_OK) << "nothing to do";
    EXPECT_EQ(m_ui->DocumentPropertySheets(nullptr, 0), S_OK) << "no request: no sheet";
}

} // namespace

namespace {

// The first DEVMODE request configures the trace: with the interface-time bit of the driver's
// configuration file the DEVMODE and capability calls write their entry and exit lines.
TEST_F(IOemUITest, TracesItsInterfaceCallsWhenTheLogAsks)
{
    // The switch outlives a single object, and earlier tests have already made DEVMODE requests,
    // so it is forgotten to have the file read again.
    IOemUI::ForgetTraceSwitchForTest();
    const std::u16string config = Zqpf::GetDependentFileByExt(m_printer, u".cfg");
    ASSERT_FALSE(config.empty());
    // The key in place: the model's file has its own [LOG] section, switched off.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Log", u"Log", u"0x10000000", config.c_str()));
    ASSERT_EQ(m_ui->PublishDriverInterface(&m_uni), S_OK);
    OEMDMPARAM size = Param(nullptr);
    ASSERT_EQ(m_ui->DevMode(OEMDM_SIZE, &size), S_OK);
    DWORD count = 0;
    EXPECT_EQ(m_ui->DeviceCapabilities(nullptr, m_printer, nullptr, 1, nullptr, nullptr, nullptr, 0, &count),
              E_NOTIMPL);
    const std::string trace = plvtest::ReadHostFile(
        plvtest::Root() + "/" + Zqpf::CLog::GetLogFilePath(Zqpf::CLog::kInterfaceTraceFile));
    // Each text is looked for anywhere in the trace, so their order is not checked. The
    // calling-time text stops before the figure, which differs from run to run.
    for (const char* line :
         {"IN <<IOemUI::DevMode\n", "Mode = OEMDM_SIZE\n", "IOemUI::DevMode RetValue = S_OK\n",
          "IOemUI::DevMode -> Calling Time is ", "IN <<IOemUI::DeviceCapabilities\n",
          "Capability = DC_FIELDS\n", "IOemUI::DeviceCapabilities RetValue = 0X80004001\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
}

} // namespace
