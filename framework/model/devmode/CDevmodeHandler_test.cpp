#include "framework/model/devmode/CDevmodeHandler.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/log_enabler.h"
#include "framework/foundation/testhelpers/test_printer.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Zqpf::CDevmodeHandler;
using Zqpf::CurrentPartVersion;

constexpr const char16_t* kDriver = u"PLV Aurora DXDM";
constexpr const char16_t* kPrinter = u"PLV Aurora DXDM";
constexpr const char16_t* kDefaultFile = u"AURC4530.dxdm";
// The sample model's "*ModelID:".
constexpr DWORD kSampleModelId = 0x0C40;

DWORD At(const BYTE* part, size_t offset)
{
    DWORD v = 0;
    std::memcpy(&v, part + offset, sizeof(v));
    return v;
}

void Put(BYTE* part, size_t offset, DWORD value)
{
    std::memcpy(part + offset, &value, sizeof(value));
}

// The SetOptions calls among a table helper's calls (its reads are left out).
std::vector<std::string> SetOptionsCalls(const std::vector<std::string>& calls)
{
    std::vector<std::string> sets;
    for (const std::string& call : calls)
        if (call.rfind("SetOptions ", 0) == 0) sets.push_back(call);
    return sets;
}

// A part of `size` bytes with the header fields given; the value area holds `fill`.
std::vector<BYTE> MakePart(DWORD size, DWORD version, DWORD model, BYTE fill = 0xAB,
                           DWORD signatureCopy = Zqpf::kPrivatePartSignature)
{
    std::vector<BYTE> part(size, fill);
    for (size_t at : {0u, 12u}) Put(part.data(), at, size);
    Put(part.data(), 4, Zqpf::kPrivatePartSignature);
    Put(part.data(), 16, signatureCopy);
    for (size_t at : {8u, 20u}) Put(part.data(), at, version);
    if (size >= 28) Put(part.data(), 24, model);
    if (size >= 30) {
        part[28] = 0;
        part[29] = 1;
    }
    return part;
}

// The sample model installed as a driver that also lists a ".dxdm" default file, and its printer.
class CDevmodeHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
        plvtest::WriteHostFile(folder + "/" + PlvUtf16ToUtf8(kDefaultFile), "not a part");
        std::vector<std::u16string> files = plvmodels::SampleModelDependentFiles(folder);
        files.push_back(kDefaultFile);
        ASSERT_TRUE(plvtest::InstallPrinterFromFolder(kDriver, kPrinter, folder, files));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, true, &m_printer));
        m_handler = std::make_unique<CDevmodeHandler>(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
    }

    std::string DefaultFileHostPath() const
    {
        return PlvMapPath(std::u16string(plvtest::kInstalledDriverFolder) + kDefaultFile);
    }

    // A manager over the printer's description and a core without features, as the UI plug-in
    // binds it for a default.
    Zqpf::CDeviceModelMgr& Manager()
    {
        if (!m_manager) {
            m_manager = std::make_unique<Zqpf::CDeviceModelMgr>();
            m_manager->SetCoreHelperUni(&m_core);
            m_manager->SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer.get()));
            m_manager->SetContext(m_printer.get());
            EXPECT_EQ(m_manager->Initialize(1, 0, 0), S_OK);
        }
        return *m_manager;
    }

    // The public DEVMODE of the core with its 16-byte part (size word at offset 8), as the core
    // hands it to OEMDM_DEFAULT.
    std::vector<BYTE> CoreDevmode()
    {
        std::vector<BYTE> bytes(sizeof(DEVMODEW) + 16, 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = 16;
        const WORD coreSize = 16;
        std::memcpy(bytes.data() + sizeof(DEVMODEW) + 8, &coreSize, 2);
        return bytes;
    }

    // Builds the printer's default through the manager into a buffer of the part's size.
    std::vector<BYTE> BuildDefault()
    {
        std::vector<BYTE> core = CoreDevmode();
        std::vector<BYTE> part(m_handler->GetDevmodeSize(nullptr), 0xEE);
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = m_printer.get();
        param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(core.data());
        param.pOEMDMOut = part.data();
        param.cbBufSize = DWORD(part.size());
        EXPECT_EQ(m_handler->BuildDefaultDevmode(&param, &Manager()), S_OK);
        return part;
    }

    // The value of `keyword` in the value area of `part`, as the private DEVMODE store reads it.
    std::string ValueIn(std::vector<BYTE>& part, const char* keyword)
    {
        Zqpf::CPreservation_Devmode store;
        EXPECT_TRUE(store.Initialize(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer.get()),
                                     m_printer.get(), "OEMDM_MUST", nullptr, nullptr, false));
        const char* text = nullptr;
        if (store.GetValue(part.data() + 32, keyword, &text) != S_OK || !text) return "(none)";
        return text;
    }

    void StoreInPrinterData(const std::vector<BYTE>& bytes)
    {
        ASSERT_EQ(SetPrinterDataExW(m_printer.get(), u"PrinterDriverData", u"Default OEM DevMode", REG_BINARY,
                                    bytes.data(), DWORD(bytes.size())),
                  ERROR_SUCCESS);
    }

    plvtest::CPrinterHandle m_printer;
    plvtest::CTableHelperUni m_core;
    std::unique_ptr<Zqpf::CDeviceModelMgr> m_manager;
    std::unique_ptr<CDevmodeHandler> m_handler;
};

TEST(VersionStringToDwordTest, PacksTheComponentsAPointFollows)
{
    struct Row
    {
        const char* text;
        DWORD packed;
    } rows[] = {
        {"6.9.0.4", 0x69000000},  {"6.5.0.0", 0x65000000},   {"6.0.0.0", 0x60000000},
        {"6.9", 0x60000000},      {"6.9.0.", 0x69000000},    {"", 0},
        {"16.9.0.4", 0x09000000}, {"6.9.300.4", 0x692C0000}, {"x.9.1.2", 0x09010000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Zqpf::VersionStringToDword(row.text), row.packed);
    }
    EXPECT_EQ(CurrentPartVersion(), 0x69000000u);
}

// The values the bound settings hold for the printer's data and the user's key (set there by
// another command before the printer ever had a default DEVMODE) are not put back to their
// defaults by the build: the sheet that asked for the default saves them later.
TEST_F(CDevmodeHandlerTest, BuildingTheDefaultLeavesTheValuesKeptOutsideTheDevmode)
{
    struct Row
    {
        const char* keyword;
        const char* value; // not the description's default
    } rows[] = {
        {"pfsst_FeatureSet", "ZQ"},    // the printer's data, printer-wide
        {"PageLayout", "Booklet"},     // the user's key, the document's values
        {"TrayComposition", "4Tray"},  // the printer's data and the user's key, device options
        {"AutoConfiguration", "Off"},  // the same, device communication
    };
    Zqpf::CDeviceModelMgr& manager = Manager();
    for (const Row& row : rows) {
        DWORD result = 0;
        ASSERT_EQ(manager.SetOption(row.keyword, row.value, &result), S_OK) << row.keyword;
    }
    std::vector<BYTE> part = BuildDefault();
    EXPECT_EQ(ValueIn(part, "MultipleUp"), "None") << "the DEVMODE's own values take their defaults";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyword);
        const char* option = nullptr;
        ASSERT_EQ(manager.GetOption(row.keyword, &option), S_OK);
        EXPECT_STREQ(option, row.value);
    }
}

TEST_F(CDevmodeHandlerTest, BuildsTheDefaultAndKeepsItInThePrinterDataAndTheFile)
{
    const DWORD size = m_handler->LayoutPartSize();
    EXPECT_EQ(size % 4, 0u);
    EXPECT_GT(size, 32u);
    EXPECT_EQ(m_handler->GetDevmodeSize(nullptr), size);

    const FILETIME before = [&] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        const std::u16string path = std::u16string(plvtest::kInstalledDriverFolder) + kDefaultFile;
        EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
        return data.ftLastWriteTime;
    }();

    PlvSetSetting("Locale_IPAPERSIZE", "1");
    std::vector<BYTE> part = BuildDefault();
    EXPECT_EQ(At(part.data(), 0), size);
    EXPECT_EQ(At(part.data(), 12), size);
    EXPECT_EQ(At(part.data(), 4), Zqpf::kPrivatePartSignature);
    EXPECT_EQ(At(part.data(), 16), Zqpf::kPrivatePartSignature);
    EXPECT_EQ(At(part.data(), 8), 0x69000000u);
    EXPECT_EQ(At(part.data(), 20), 0x69000000u);
    EXPECT_EQ(At(part.data(), 24), kSampleModelId);
    EXPECT_EQ(part[28], 1) << "fresh default";
    EXPECT_EQ(part[29], 1) << "built while the user's paper is Letter";
    EXPECT_EQ(ValueIn(part, "Copies"), "1");
    EXPECT_EQ(ValueIn(part, "MultipleUp"), "None");

    // Kept in the printer's data and in the driver's default file (its time put back).
    std::vector<BYTE> stored;
    DWORD type = 0;
    DWORD needed = 0;
    stored.resize(size);
    ASSERT_EQ(GetPrinterDataExW(m_printer.get(), u"PrinterDriverData", u"Default OEM DevMode", &type,
                                stored.data(), size, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_TRUE(plvtest::BytesEqual(stored, part));
    const std::string file = plvtest::ReadHostFile(DefaultFileHostPath());
    EXPECT_TRUE(
        plvtest::BytesEqual(std::string_view(reinterpret_cast<const char*>(part.data()), part.size()), file));
    WIN32_FILE_ATTRIBUTE_DATA after{};
    const std::u16string path = std::u16string(plvtest::kInstalledDriverFolder) + kDefaultFile;
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(CompareFileTime(&before, &after.ftLastWriteTime), 0);

    // A new handler (a new process) takes the stored default without the description's defaults.
    CDevmodeHandler again(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
    std::vector<BYTE> copy(size, 0);
    OEMDMPARAM param{sizeof(OEMDMPARAM)};
    param.hPrinter = m_printer.get();
    param.pOEMDMOut = copy.data();
    param.cbBufSize = size - 1;
    EXPECT_EQ(again.GetDefaultDevmode(&param, true), E_OUTOFMEMORY) << "one byte short";
    param.cbBufSize = size;
    EXPECT_EQ(again.GetDefaultDevmode(&param, true), S_OK);
    EXPECT_TRUE(plvtest::BytesEqual(copy, part));

    // Without the printer's data the file serves, and EnsureStoredDefault writes it back there.
    ASSERT_EQ(DeletePrinterDataExW(m_printer.get(), u"PrinterDriverData", u"Default OEM DevMode"),
              ERROR_SUCCESS);
    CDevmodeHandler fromFile(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
    EXPECT_EQ(fromFile.ReadStoredDefault(), nullptr);
    EXPECT_TRUE(fromFile.EnsureStoredDefault());
    CDevmodeHandler third(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
    ASSERT_NE(third.ReadStoredDefault(), nullptr);
    EXPECT_TRUE(plvtest::BytesEqual(std::span<const BYTE>(third.ReadStoredDefault(), size), part));
}

// A user who may not change the printer builds a default for the request only: neither the
// printer's data nor the driver's default file gets it.
TEST_F(CDevmodeHandlerTest, StoresNoDefaultForAUserWhoMayNotChangeThePrinter)
{
    PlvSetSetting("UserIsAdmin", "0");
    const std::vector<BYTE> part = BuildDefault();
    EXPECT_EQ(At(part.data(), 24), kSampleModelId);
    ASSERT_NE(m_handler->CachedDefault(), nullptr);
    DWORD type = 0;
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataExW(m_printer.get(), u"PrinterDriverData", u"Default OEM DevMode", &type, nullptr,
                                0, &needed),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plvtest::ReadHostFile(DefaultFileHostPath()), "not a part");
}

// A stored default is taken only when it is a whole current part of this model and layout.
TEST_F(CDevmodeHandlerTest, AcceptsOnlyAStoredDefaultOfThisModelAndLayout)
{
    const DWORD size = m_handler->LayoutPartSize();
    struct Row
    {
        const char* name;
        std::vector<BYTE> part;
        bool accepted;
    };
    std::vector<Row> rows;
    rows.push_back({"current", MakePart(size, 0x69000000, kSampleModelId), true});
    rows.push_back({"low version bits are not compared", MakePart(size, 0x6900FFFF, kSampleModelId), true});
    rows.push_back({"only the header", MakePart(32, 0x69000000, kSampleModelId), false});
    rows.push_back({"another version", MakePart(size, 0x68000000, kSampleModelId), false});
    rows.push_back({"another model", MakePart(size, 0x69000000, 0x0D40), false});
    rows.push_back({"another layout", MakePart(size + 4, 0x69000000, kSampleModelId), false});
    rows.push_back(
        {"signature copy differs", MakePart(size, 0x69000000, kSampleModelId, 0xAB, 0x12345678), false});
    std::vector<BYTE> lying = MakePart(size, 0x69000000, kSampleModelId);
    Put(lying.data(), 12, size - 4);
    rows.push_back({"size copy differs", lying, false});
    std::vector<BYTE> foreign = MakePart(size, 0x69000000, kSampleModelId);
    Put(foreign.data(), 4, 0x11223344);
    rows.push_back({"foreign signature", foreign, false});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoreInPrinterData(row.part);
        CDevmodeHandler handler(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
        const BYTE* read = handler.ReadStoredDefault();
        EXPECT_EQ(read != nullptr, row.accepted);
        if (read) {
            EXPECT_TRUE(plvtest::BytesEqual(std::span<const BYTE>(read, row.part.size()), row.part));
        }
    }
}

// A fresh default built for one paper locale is rebuilt for a user who may change the printer
// once the user's default paper changed; a user without that right keeps the stored one.
TEST_F(CDevmodeHandlerTest, RebuildsAFreshDefaultAfterThePaperLocaleChanged)
{
    PlvSetSetting("Locale_IPAPERSIZE", "9");
    const std::vector<BYTE> a4 = BuildDefault();
    ASSERT_EQ(a4[29], 0);
    PlvSetSetting("Locale_IPAPERSIZE", "1");
    std::vector<BYTE> out(a4.size());
    OEMDMPARAM param{sizeof(OEMDMPARAM)};
    param.hPrinter = m_printer.get();
    param.pOEMDMOut = out.data();
    param.cbBufSize = DWORD(out.size());
    CDevmodeHandler administrator(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
    EXPECT_EQ(administrator.GetDefaultDevmode(&param, true), E_FAIL);
    EXPECT_EQ(administrator.GetDefaultDevmode(&param, false), S_OK) << "the rendering plug-in does not check";

    PlvSetSetting("UserIsAdmin", "0");
    CDevmodeHandler user(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
    EXPECT_EQ(user.GetDefaultDevmode(&param, true), S_OK);
    EXPECT_TRUE(plvtest::BytesEqual(out, a4));
}

// An older part is carried into a current default by the version's rule; the output's header is
// never written by the copy.
TEST_F(CDevmodeHandlerTest, ConvertsOlderPartsByTheVersionTable)
{
    const std::vector<BYTE> current = BuildDefault();
    const DWORD size = DWORD(current.size());
    struct Row
    {
        const char* name;
        std::vector<BYTE> input;
        int copiedTo; // offset the input's bytes from 24 land at; -1: none
        bool flagsOnly;
    };
    std::vector<Row> rows;
    rows.push_back({"6.9, same model", MakePart(size, 0x69000000, kSampleModelId, 0x11), 24, false});
    rows.push_back({"6.9, another model", MakePart(size, 0x69000000, 0x0D40, 0x12), -1, false});
    rows.push_back({"6.5, same model", MakePart(size, 0x65000000, kSampleModelId, 0x13), 24, false});
    rows.push_back(
        {"6.2, before the model identifier", MakePart(size - 4, 0x62000000, 0x77, 0x14), 28, false});
    rows.push_back({"5.1, too old", MakePart(size, 0x51000000, kSampleModelId, 0x15), -1, false});
    rows.push_back({"signature copy differs: 5.0.0.0",
                    MakePart(size, 0x69000000, kSampleModelId, 0x16, 0x12345678), -1, false});
    rows.push_back({"0.9, only the flags", MakePart(size, 0x09000000, kSampleModelId, 0x17), -1, true});
    rows.push_back({"6.2 too long for the output", MakePart(size, 0x62000000, 0x77, 0x18), -1, false});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The input inside an application's DEVMODE: public part, a core part of 16 bytes, the part.
        std::vector<BYTE> app(sizeof(DEVMODEW) + 16 + row.input.size(), 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(app.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = WORD(16 + row.input.size());
        std::memcpy(app.data() + sizeof(DEVMODEW) + 16, row.input.data(), row.input.size());
        std::vector<BYTE> out = current;
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = m_printer.get();
        param.pPublicDMIn = dm;
        param.pOEMDMIn = app.data() + sizeof(DEVMODEW) + 16;
        param.pOEMDMOut = out.data();
        param.cbBufSize = size;
        ASSERT_EQ(m_handler->ConvertDevmode(&param), S_OK);

        EXPECT_TRUE(plvtest::BytesEqual(std::span<const BYTE>(out.data(), 24),
                                        std::span<const BYTE>(current.data(), 24)))
            << "the header stays";
        std::vector<BYTE> expected = current;
        if (row.copiedTo >= 0)
            std::memcpy(expected.data() + row.copiedTo, row.input.data() + 24, row.input.size() - 24);
        if (row.flagsOnly) {
            expected[28] = row.input[28];
            expected[29] = row.input[29];
        }
        EXPECT_TRUE(plvtest::BytesEqual(out, expected));
    }
}

// A part handed in is read only inside the smaller of its size and size copy and, when it lies in
// the DEVMODE handed in with it, inside that DEVMODE's dmSize + dmDriverExtra: a part that claims
// more is cut there, never read beyond (the buffers below end exactly there).
TEST_F(CDevmodeHandlerTest, ReadsAPartOnlyInsideItsBounds)
{
    const std::vector<BYTE> current = BuildDefault();
    const DWORD size = DWORD(current.size());
    struct Row
    {
        const char* name;
        DWORD claimed, copy; // the part's size and size copy
        DWORD inside;        // the bytes of it inside the DEVMODE
        bool copied;
    };
    const Row rows[] = {
        {"claims more than the DEVMODE holds", size, size, 40, true},
        {"size copy smaller", size, 40, size, true},
        {"size smaller", 40, size, size, true},
        {"no room for the header", size, size, 12, false},
        {"claims far more", 0xFFFFFFF0, 0xFFFFFFF0, 64, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> input = MakePart(std::max<DWORD>(row.inside, 32), 0x69000000, kSampleModelId, 0x5A);
        Put(input.data(), 0, row.claimed);
        if (row.inside >= 16) Put(input.data(), 12, row.copy);
        const std::vector<BYTE> app = [&] {
            std::vector<BYTE> bytes(sizeof(DEVMODEW) + row.inside, 0);
            DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
            dm->dmSize = sizeof(DEVMODEW);
            dm->dmDriverExtra = WORD(row.inside);
            std::memcpy(bytes.data() + sizeof(DEVMODEW), input.data(), row.inside);
            return bytes;
        }();
        std::vector<BYTE> out = current;
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = m_printer.get();
        param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(app.data()));
        param.pOEMDMIn = const_cast<BYTE*>(app.data()) + sizeof(DEVMODEW);
        param.pOEMDMOut = out.data();
        param.cbBufSize = size;
        ASSERT_EQ(m_handler->ConvertDevmode(&param), S_OK);
        const size_t readable = std::min<size_t>({row.claimed, row.copy, row.inside});
        std::vector<BYTE> expected = current;
        if (row.copied) std::memcpy(expected.data() + 24, input.data() + 24, readable - 24);
        EXPECT_TRUE(plvtest::BytesEqual(out, expected));
    }
}

TEST_F(CDevmodeHandlerTest, GivesAForeignPartAFreshHeader)
{
    const std::vector<BYTE> current = BuildDefault();
    std::vector<BYTE> out = current;
    out[28] = 0;
    std::vector<BYTE> foreign(64, 0x33);
    OEMDMPARAM param{sizeof(OEMDMPARAM)};
    param.hPrinter = m_printer.get();
    param.pOEMDMIn = foreign.data();
    param.pOEMDMOut = out.data();
    param.cbBufSize = DWORD(out.size());
    std::vector<BYTE> publicOut(sizeof(DEVMODEW), 0);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(publicOut.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmPrintQuality = DMRES_HIGH;
    dm->dmYResolution = 600;
    param.pPublicDMOut = dm;
    ASSERT_EQ(m_handler->ConvertDevmode(&param), S_OK);
    EXPECT_EQ(out[28], 1) << "fresh again";
    EXPECT_TRUE(plvtest::BytesEqual(std::span<const BYTE>(out.data() + 32, out.size() - 32),
                                    std::span<const BYTE>(current.data() + 32, current.size() - 32)));
    EXPECT_EQ(dm->dmPrintQuality, 600) << "a negative quality takes the resolution";
    EXPECT_EQ(m_handler->ConvertDevmode(nullptr), E_FAIL);
}

// Under Unidrv a merge clears DM_NUP and matches a custom size of the output to the form the
// input names when each edge lies within 1 mm; under PostScript it leaves the public fields.
TEST_F(CDevmodeHandlerTest, MergesThePaperUnderUnidrv)
{
    const std::vector<BYTE> current = BuildDefault();
    struct Row
    {
        const char* name;
        LONG core;
        SHORT inPaper;
        SHORT outWidth, outLength;
        DWORD outFields;
        SHORT paper, width, length;
        DWORD fields;
    };
    const DWORD custom = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_NUP;
    const Row rows[] = {
        {"within 1 mm of A4", Zqpf::kCoreDriverUnidrv, DMPAPER_A4, 2099, 2971, custom, DMPAPER_A4, 2100, 2970,
         DM_PAPERSIZE},
        {"turned A4", Zqpf::kCoreDriverUnidrv, DMPAPER_A4, 2975, 2095, custom, DMPAPER_A4, 2100, 2970,
         DM_PAPERSIZE},
        {"1.1 mm off", Zqpf::kCoreDriverUnidrv, DMPAPER_A4, 2089, 2970, custom, DMPAPER_USER, 2089, 2970,
         DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
        {"a named size stays", Zqpf::kCoreDriverUnidrv, DMPAPER_A4, 0, 0, DM_PAPERSIZE | DM_NUP,
         DMPAPER_LETTER, 0, 0, DM_PAPERSIZE},
        {"PostScript leaves it", Zqpf::kCoreDriverPostScript, DMPAPER_A4, 2099, 2971, custom, DMPAPER_LETTER,
         2099, 2971, custom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::SetCoreDriverKind(row.core);
        std::vector<BYTE> in(sizeof(DEVMODEW), 0);
        std::vector<BYTE> out(sizeof(DEVMODEW), 0);
        DEVMODEW* dmIn = reinterpret_cast<DEVMODEW*>(in.data());
        DEVMODEW* dmOut = reinterpret_cast<DEVMODEW*>(out.data());
        dmIn->dmSize = dmOut->dmSize = sizeof(DEVMODEW);
        dmIn->dmFields = DM_PAPERSIZE;
        dmIn->dmPaperSize = row.inPaper;
        dmOut->dmFields = row.outFields;
        dmOut->dmPaperSize = DMPAPER_LETTER;
        dmOut->dmPaperWidth = row.outWidth;
        dmOut->dmPaperLength = row.outLength;
        std::vector<BYTE> inPart = current;
        std::vector<BYTE> outPart = current;
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = m_printer.get();
        param.pPublicDMIn = dmIn;
        param.pPublicDMOut = dmOut;
        param.pOEMDMIn = inPart.data();
        param.pOEMDMOut = outPart.data();
        param.cbBufSize = DWORD(outPart.size());
        ASSERT_EQ(m_handler->MergeDevmode(&param), S_OK);
        EXPECT_EQ(dmOut->dmPaperSize, row.paper);
        EXPECT_EQ(dmOut->dmPaperWidth, row.width);
        EXPECT_EQ(dmOut->dmPaperLength, row.length);
        EXPECT_EQ(dmOut->dmFields, row.fields);
    }
}

TEST_F(CDevmodeHandlerTest, ATooSmallOutputIsRefused)
{
    const std::vector<BYTE> current = BuildDefault();
    std::vector<BYTE> out(current.size() - 4, 0);
    std::vector<BYTE> core = CoreDevmode();
    OEMDMPARAM param{sizeof(OEMDMPARAM)};
    param.hPrinter = m_printer.get();
    param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(core.data());
    param.pOEMDMIn = const_cast<BYTE*>(current.data());
    param.pOEMDMOut = out.data();
    param.cbBufSize = DWORD(out.size());
    EXPECT_EQ(m_handler->BuildDefaultDevmode(&param, &Manager()), E_OUTOFMEMORY);
    EXPECT_EQ(m_handler->ConvertDevmode(&param), E_FAIL);
    EXPECT_EQ(m_handler->MergeDevmode(&param), E_FAIL);
}

// The first modify pass of a fresh part sets the core's paper by the locale flag and the
// administrator's duplex default in the core's own option names, then takes the fresh flag; a
// second pass changes nothing.
TEST_F(CDevmodeHandlerTest, ModifiesAFreshPartOnce)
{
    struct Row
    {
        const char* name;
        LONG core;
        const char* preset; // the configuration file's "Duplex.default" (0 none, 1 long, 2 short edge)
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"Unidrv, short edge",
         Zqpf::kCoreDriverUnidrv,
         "2",
         {"SetOptions PaperSize=Letter", "SetOptions Duplex=HORIZONTAL"}},
        {"PostScript, short edge",
         Zqpf::kCoreDriverPostScript,
         "2",
         {"SetOptions PageSize=Letter", "SetOptions Duplex=DuplexTumble",
          "SetOptions %MetafileSpooling=False"}},
        {"Unidrv, long edge",
         Zqpf::kCoreDriverUnidrv,
         "1",
         {"SetOptions PaperSize=Letter", "SetOptions Duplex=VERTICAL"}},
        {"None leaves the core alone", Zqpf::kCoreDriverUnidrv, "0", {"SetOptions PaperSize=Letter"}},
        {"no preset", Zqpf::kCoreDriverUnidrv, nullptr, {"SetOptions PaperSize=Letter"}},
    };
    const std::string config = PlvMapPath(std::u16string(plvtest::kInstalledDriverFolder) + u"AURC4530.cfg");
    const std::string original = plvtest::ReadHostFile(config);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = original;
        if (row.preset) text += std::string("\r\n[PLV_Aurora_DXDM]\r\nDuplex.default=") + row.preset + "\r\n";
        plvtest::WriteHostFile(config, text);
        Zqpf::SetCoreDriverKind(row.core);
        plvtest::CTableHelperUni uni;
        plvtest::CTableHelperPS ps;
        const bool postScript = row.core == Zqpf::kCoreDriverPostScript;
        IPrintCoreHelper* core = postScript ? static_cast<IPrintCoreHelper*>(&ps) : &uni;
        std::vector<std::string>& calls = postScript ? ps.calls : uni.calls;
        std::vector<BYTE> part = MakePart(m_handler->LayoutPartSize(), 0x69000000, kSampleModelId, 0);
        part[28] = 1;
        part[29] = 1;
        std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        CDevmodeHandler handler(m_printer.get(), CDevmodeHandler::kHostUiPlugIn);
        handler.ModifyDevmode(dm, part.data(), core);
        EXPECT_EQ(SetOptionsCalls(calls), row.calls);
        EXPECT_EQ(part[28], 0);
        EXPECT_EQ(dm->dmICMIntent, row.core == Zqpf::kCoreDriverUnidrv ? DMICM_SATURATE : 0u);
        calls.clear();
        handler.ModifyDevmode(dm, part.data(), core);
        EXPECT_TRUE(SetOptionsCalls(calls).empty());
    }
}

// A copy of the sample model with `extra` added to its main description, installed as the
// printer `name` and opened with every right.
void InstallVariant(const std::u16string& name, const std::string& extra, plvtest::CPrinterHandle* printer)
{
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/" + PlvUtf16ToUtf8(name));
    plvtest::WriteHostFile(folder + "/AURC4530.dxd", plvtest::ReadHostFile(folder + "/AURC4530.dxd") + extra);
    EXPECT_TRUE(
        plvtest::InstallPrinterFromFolder(name, name, folder, plvmodels::SampleModelDependentFiles(folder)));
    EXPECT_TRUE(plvtest::OpenTestPrinter(name, true, printer));
}

// Under Unidrv, an application's part with "ChangePaperInfoHandling" "On" keeps its own paper: a
// form with the form's edges (form 9 is A4, 210 x 297 mm), a user-defined size with its width
// and length (a size without them keeps the output's). "Off", or "On" in a part that does not
// hold the whole value area, matches the output's custom size to the form instead.
TEST(CDevmodeHandlerPaperTest, AnApplicationPartThatAsksKeepsItsPaper)
{
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    plvtest::CPrinterHandle printer;
    InstallVariant(u"PLV Paper Handling",
                   "\r\n*Feature: ChangePaperInfoHandling\r\n{\r\n    *OEMDataType: OEMDM_MUST\r\n"
                   "    *InputType: PickOne\r\n    *DefaultOption: Off\r\n    *Option: Off\r\n"
                   "    *Option: On\r\n}\r\n",
                   &printer);
    CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostUiPlugIn);
    const DWORD size = handler.LayoutPartSize();
    struct Row
    {
        const char* name;
        const char* handling;
        DWORD inSize; // the part's size fields
        SHORT inPaper, inWidth, inLength;
        SHORT paper, width, length;
        DWORD fields;
    };
    const DWORD custom = DM_PAPERWIDTH | DM_PAPERLENGTH;
    const Row rows[] = {
        {"a form", "On", size, DMPAPER_A4, 0, 0, DMPAPER_A4, 2100, 2970, DM_PAPERSIZE | custom},
        {"a user-defined size", "On", size, DMPAPER_USER, 1000, 1500, DMPAPER_USER, 1000, 1500,
         DM_PAPERSIZE | custom},
        {"a user-defined size without its edges", "On", size, DMPAPER_USER, 0, 0, DMPAPER_USER, 2099, 2971,
         DM_PAPERSIZE | custom},
        {"Off", "Off", size, DMPAPER_A5, 0, 0, DMPAPER_USER, 2099, 2971, DM_PAPERSIZE | custom},
        {"On beyond the part", "On", 40, DMPAPER_A4, 0, 0, DMPAPER_A4, 2100, 2970, DM_PAPERSIZE},
    };
    Zqpf::CPreservation_Devmode store;
    ASSERT_TRUE(store.Initialize(Zqpf::CDXDSingleton::GetInstance()->Get(printer.get()), printer.get(),
                                 "OEMDM_MUST", nullptr, nullptr, false));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> inPart = MakePart(size, CurrentPartVersion(), kSampleModelId, 0);
        ASSERT_EQ(store.SetValue(inPart.data() + 32, "ChangePaperInfoHandling", row.handling), S_OK);
        Put(inPart.data(), 0, row.inSize);
        Put(inPart.data(), 12, row.inSize);
        std::vector<BYTE> outPart = MakePart(size, CurrentPartVersion(), kSampleModelId, 0);
        std::vector<BYTE> in(sizeof(DEVMODEW), 0);
        std::vector<BYTE> out(sizeof(DEVMODEW), 0);
        DEVMODEW* dmIn = reinterpret_cast<DEVMODEW*>(in.data());
        DEVMODEW* dmOut = reinterpret_cast<DEVMODEW*>(out.data());
        dmIn->dmSize = dmOut->dmSize = sizeof(DEVMODEW);
        dmIn->dmFields = DM_PAPERSIZE;
        dmIn->dmPaperSize = row.inPaper;
        dmIn->dmPaperWidth = row.inWidth;
        dmIn->dmPaperLength = row.inLength;
        dmOut->dmFields = custom;
        dmOut->dmPaperWidth = 2099;
        dmOut->dmPaperLength = 2971;
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = printer.get();
        param.pPublicDMIn = dmIn;
        param.pPublicDMOut = dmOut;
        param.pOEMDMIn = inPart.data();
        param.pOEMDMOut = outPart.data();
        param.cbBufSize = DWORD(outPart.size());
        ASSERT_EQ(handler.MergeDevmode(&param), S_OK);
        EXPECT_EQ(dmOut->dmPaperSize, row.paper);
        EXPECT_EQ(dmOut->dmPaperWidth, row.width);
        EXPECT_EQ(dmOut->dmPaperLength, row.length);
        EXPECT_EQ(dmOut->dmFields, row.fields);
    }
}

// At the printer's initialisation under the PostScript core, a customised driver sets each
// PostScript printer feature that starts from its customised default ("DefaultOption") back to
// it; a feature without that flag keeps its value, and so does every feature of a driver that is
// not customised or of the Unidrv core.
TEST(CDevmodeHandlerCustomizedTest, SetsTheCustomisedPostScriptDefaults)
{
    struct Row
    {
        const char* name;
        LONG core;
        bool customised;
        const char* jobTimeOut; // after the call
    };
    const Row rows[] = {
        {"PostScript, customised", Zqpf::kCoreDriverPostScript, true, "T120"},
        {"PostScript, not customised", Zqpf::kCoreDriverPostScript, false, "T60"},
        {"Unidrv, customised", Zqpf::kCoreDriverUnidrv, true, "T60"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::SetCoreDriverKind(row.core);
        std::string extra = row.customised ? "\r\n*CustomizedDriver: True\r\n" : "\r\n";
        for (const char* feature : {"JobTimeOut", "WaitTimeOut"}) {
            const std::string flag = std::string(feature) == "JobTimeOut" ? "DefaultOption" : "None";
            extra += std::string("*Feature: ") + feature +
                     "\r\n{\r\n    *OEMDataType: OEMDM_MUST\r\n    *InputType: PickOne\r\n"
                     "    *CustomizeFlag: " +
                     flag + "\r\n    *DefaultOption: T120\r\n    *Option: T60\r\n    *Option: T120\r\n}\r\n";
        }
        plvtest::CPrinterHandle printer;
        InstallVariant(u"PLV Customised " + PlvUtf8ToUtf16(std::to_string(++n)), extra, &printer);
        plvtest::CTableHelperPS ps;
        plvtest::CTableHelperUni uni;
        Zqpf::CDeviceModelMgr manager;
        if (row.core == Zqpf::kCoreDriverPostScript)
            manager.SetCoreHelperPS(&ps);
        else
            manager.SetCoreHelperUni(&uni);
        CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostUiPlugIn);
        std::vector<BYTE> part = MakePart(handler.LayoutPartSize(), CurrentPartVersion(), kSampleModelId, 0);
        manager.SetPlugInParameter(part.data());
        manager.SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(printer.get()));
        manager.SetContext(printer.get());
        ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
        ASSERT_EQ(manager.SetOptionString("JobTimeOut", "T60"), S_OK);
        ASSERT_EQ(manager.SetOptionString("WaitTimeOut", "T60"), S_OK);

        EXPECT_TRUE(handler.ApplyCustomizedPSDefaults(&manager));
        std::string value;
        EXPECT_EQ(manager.GetOptionString("JobTimeOut", value), S_OK);
        EXPECT_EQ(value, row.jobTimeOut);
        EXPECT_EQ(manager.GetOptionString("WaitTimeOut", value), S_OK);
        EXPECT_EQ(value, "T60");
        PlvResetProcessState(); // the next model is another description
    }
}

// The rendering plug-in's merge step: with "DevmodeEmulation" "On" in the private output, the
// configuration file's policy translates the paper source (its 15 is the driver's tray 3, 2) and
// recomputes the fields (collation and source merged, media not); with it "Off" nothing changes.
// The sample model with a private "DevmodeEmulation" feature of the default `emulation`,
// installed as its own printer and opened with every right; its configuration file has a merge
// policy.
void InstallEmulationVariant(const std::string& emulation, plvtest::CPrinterHandle* printer)
{
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model-" + emulation);
    std::string main = plvtest::ReadHostFile(folder + "/AURC4530.dxd");
    main += "\r\n*Feature: DevmodeEmulation\r\n{\r\n    *OEMDataType: OEMDM_MUST\r\n"
            "    *InputType: PickOne\r\n    *DefaultOption: " +
            emulation + "\r\n    *Option: On\r\n    *Option: Off\r\n}\r\n";
    plvtest::WriteHostFile(folder + "/AURC4530.dxd", main);
    const std::u16string name = u"PLV Policy " + PlvUtf8ToUtf16(emulation);
    ASSERT_TRUE(
        plvtest::InstallPrinterFromFolder(name, name, folder, plvmodels::SampleModelDependentFiles(folder)));
    ASSERT_TRUE(plvtest::OpenTestPrinter(name, true, printer));
}

TEST(CDevmodeHandlerPolicyTest, AppliesTheMergePolicyOnlyWithDevmodeEmulation)
{
    for (const char* emulation : {"On", "Off"}) {
        SCOPED_TRACE(emulation);
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        plvtest::CPrinterHandle printer;
        InstallEmulationVariant(emulation, &printer);
        CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostRenderPlugIn);
        ASSERT_NE(handler.MergePolicy(), nullptr);

        std::vector<BYTE> part = MakePart(handler.LayoutPartSize(), CurrentPartVersion(), kSampleModelId, 0);
        std::vector<BYTE> out(sizeof(DEVMODEW), 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(out.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmFields = DM_MEDIATYPE;
        dm->dmDefaultSource = 15;
        dm->dmCollate = DMCOLLATE_TRUE;
        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = printer.get();
        param.pPublicDMOut = dm;
        param.pOEMDMOut = part.data();
        param.cbBufSize = DWORD(part.size());
        EXPECT_EQ(handler.ApplyMergePolicy(&param), S_OK);
        if (std::string(emulation) == "On") {
            EXPECT_EQ(dm->dmDefaultSource, 2);
            EXPECT_EQ(dm->dmFields, DM_COLLATE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION);
        } else {
            EXPECT_EQ(dm->dmDefaultSource, 15);
            EXPECT_EQ(dm->dmFields, DM_MEDIATYPE);
        }
        EXPECT_EQ(handler.ApplyMergePolicy(nullptr), E_FAIL);
        PlvResetProcessState(); // the next model is another description
    }
}

// Every entry that builds a model or an accessor over a private part the caller gives reads it
// at every offset of the layout: a part that is not ours, or smaller than the layout, is left
// alone (a merge that refused a small output leaves it as it was, and the rendering plug-in
// applies the policy whatever the merge answered). Each part ends a full DEVMODE (the public
// part and the core's), so its room is known there too.
TEST(CDevmodeHandlerPolicyTest, EveryEntryLeavesAPartAloneThatIsNotAWholePartOfOurs)
{
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    plvtest::CPrinterHandle printer;
    InstallEmulationVariant("On", &printer);
    CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostRenderPlugIn);
    const DWORD layout = handler.LayoutPartSize();
    struct Row
    {
        const char* name;
        DWORD bytes;      // the part's room
        DWORD sizeField;  // its size field (and copy); 0 leaves the header zero
        DWORD signatureCopy;
        bool usable;
    };
    const Row rows[] = {
        {"the whole part of ours", layout, layout, Zqpf::kPrivatePartSignature, true},
        {"40 bytes a refused merge left as they were", 40, 0, 0, false},
        {"40 bytes whose header claims the layout", 40, layout, Zqpf::kPrivatePartSignature, false},
        {"a foreign signature copy", layout, layout, 0x12345678, false},
        {"the header of a smaller layout", layout, 64, Zqpf::kPrivatePartSignature, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        constexpr DWORD kCore = 16;
        std::vector<BYTE> devmode(sizeof(DEVMODEW) + kCore + row.bytes, 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = WORD(kCore + row.bytes);
        const WORD coreSize = kCore;
        std::memcpy(devmode.data() + sizeof(DEVMODEW) + 8, &coreSize, 2);
        BYTE* part = devmode.data() + sizeof(DEVMODEW) + kCore;
        if (row.sizeField) {
            const std::vector<BYTE> header =
                MakePart(std::min<DWORD>(row.bytes, 32), CurrentPartVersion(), kSampleModelId, 0, row.signatureCopy);
            std::memcpy(part, header.data(), header.size());
            for (size_t at : {0u, 12u}) Put(part, at, row.sizeField);
        }
        part[28] = 1; // fresh: a modify pass would take the flag
        dm->dmFields = DM_MEDIATYPE;
        dm->dmDefaultSource = 15;
        dm->dmCollate = DMCOLLATE_TRUE;
        const std::vector<BYTE> before = devmode;

        OEMDMPARAM param{sizeof(OEMDMPARAM)};
        param.hPrinter = printer.get();
        param.pPublicDMOut = dm;
        param.pOEMDMOut = part;
        param.cbBufSize = row.bytes;
        EXPECT_EQ(handler.ApplyMergePolicy(&param), row.usable ? S_OK : E_FAIL);
        EXPECT_EQ(dm->dmDefaultSource, row.usable ? 2 : 15);
        plvtest::CTableHelperUni core;
        handler.ModifyDevmode(dm, part, &core);
        EXPECT_EQ(part[28], row.usable ? 0 : 1);
        EXPECT_FALSE(handler.ApplyCustomizedDefaults(dm, part, &core)); // the sample is not customised
        if (!row.usable) {
            EXPECT_EQ(devmode, before);
            EXPECT_TRUE(core.calls.empty());
        }
    }
}

} // namespace

namespace {

// A copy of the sample model installed as the driver and printer `name` and opened with every
// right: each `edits` pair replaces its first text (which must occur once in the model's
// description files) by its second, and `extra` is added to the main description.
void InstallEditedVariant(const std::u16string& name,
                          const std::vector<std::pair<std::string, std::string>>& edits,
                          const std::string& extra, plvtest::CPrinterHandle* printer)
{
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/" + PlvUtf16ToUtf8(name));
    std::vector<int> found(edits.size(), 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".dxd" && ext != ".dxh") continue;
        std::string text = plvtest::ReadHostFile(entry.path().string());
        for (size_t i = 0; i < edits.size(); ++i) {
            const size_t at = text.find(edits[i].first);
            if (at == std::string::npos) continue;
            text.replace(at, edits[i].first.size(), edits[i].second);
            ++found[i];
        }
        if (ext == ".dxd") text += extra;
        plvtest::WriteHostFile(entry.path().string(), text);
    }
    for (size_t i = 0; i < edits.size(); ++i) EXPECT_EQ(found[i], 1) << edits[i].first;
    EXPECT_TRUE(
        plvtest::InstallPrinterFromFolder(name, name, folder, plvmodels::SampleModelDependentFiles(folder)));
    EXPECT_TRUE(plvtest::OpenTestPrinter(name, true, printer));
}

// `lines` put at the start of the block of the model's feature `feature`.
std::pair<std::string, std::string> IntoFeature(const std::string& feature, const std::string& lines)
{
    const std::string head = "\n*Feature: " + feature + "\r\n{\r\n";
    return {head, head + lines};
}

// The sample model's language feature kept in the printer's data (the light accessor reads it
// there), with `language` as its default.
std::pair<std::string, std::string> StoredLanguage(const std::string& language)
{
    return {"*OEMDataType: TEMPORARY\r\n    *InputType: PickOne\r\n    *DefaultOption: PCL\r\n",
            "*OEMDataType: PRINTERDATA\r\n    *InputType: PickOne\r\n    *DefaultOption: " + language +
                "\r\n"};
}

// A fresh DEVMODE of a PCL model takes the TrueType option of the user's locale: bitmaps in a
// Cyrillic or Greek locale, substituted device fonts elsewhere; an administrator's TrueType
// preset, another language or a part that is not fresh keeps the public field as it is.
TEST(CDevmodeHandlerTrueTypeTest, AFreshPclDevmodeTakesTheTrueTypeOptionOfTheLocale)
{
    struct Row
    {
        const char* name;
        const char* language;
        const char* country;
        const char* preset; // a line of the driver's section of the configuration file, or null
        bool fresh;
        SHORT ttOption; // dmTTOption afterwards (0: untouched)
    };
    const Row rows[] = {
        {"Greek locale", "PCL", "30", nullptr, true, DMTT_BITMAP},
        {"Russian locale", "PCL", "7", nullptr, true, DMTT_BITMAP},
        {"French locale", "PCL", "33", nullptr, true, DMTT_SUBDEV},
        {"the administrator's default", "PCL", "30", "Font_subst.default=1", true, 0},
        {"the administrator's enforced option", "PCL", "30", "Font_subst.enforced=0", true, 0},
        {"not PCL", "PS", "30", nullptr, true, 0},
        {"not fresh", "PCL", "30", nullptr, false, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        PlvSetSetting("Locale_ICOUNTRY", row.country);
        const std::u16string name = u"PLV TrueType " + PlvUtf8ToUtf16(std::to_string(++n));
        plvtest::CPrinterHandle printer;
        InstallEditedVariant(name, {StoredLanguage(row.language)}, "", &printer);
        if (row.preset) {
            const std::string config =
                PlvMapPath(std::u16string(plvtest::kInstalledDriverFolder) + u"AURC4530.cfg");
            std::string section = PlvUtf16ToUtf8(name);
            std::replace(section.begin(), section.end(), ' ', '_');
            plvtest::WriteHostFile(config, plvtest::ReadHostFile(config) + "\r\n[" + section + "]\r\n" +
                                               row.preset + "\r\n");
        }
        CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostUiPlugIn);
        std::vector<BYTE> part = MakePart(handler.LayoutPartSize(), CurrentPartVersion(), kSampleModelId, 0);
        part[28] = row.fresh ? 1 : 0;
        DEVMODEW dm{};
        dm.dmSize = sizeof(DEVMODEW);
        plvtest::CTableHelperUni core;
        handler.ModifyDevmode(&dm, part.data(), &core);
        EXPECT_EQ(dm.dmTTOption, row.ttOption);
        PlvResetProcessState(); // the next model is another description
    }
}

// The customised driver of these tests: fixed copies (3) and tray (Tray2, number 258), a
// landscape default for fresh DEVMODEs only, the fixed driver resolution dpi1200, and the
// application choosing the tray.
const std::vector<std::pair<std::string, std::string>> kCustomisedEdits = {
    IntoFeature("Copies", "    *CustomizeFlag: NotChange\r\n    *CustomizedDefault: 3\r\n"),
    IntoFeature("Orientation", "    *CustomizeFlag: DefaultOption\r\n    *CustomizedDefault: Landscape\r\n"),
    IntoFeature("InputBin", "    *CustomizeFlag: NotChange\r\n    *CustomizedDefault: Tray2\r\n"),
};
// The main description's additions of that driver, its fixed driver resolution `resolution`.
std::string CustomisedExtra(const std::string& resolution = "dpi1200")
{
    return "\r\n*CustomizedDriver: True\r\n"
           "*Feature: PaperTraySelectionMethod\r\n{\r\n"
           "    *OEMDataType: PRINTERDATA\r\n    *InputType: PickOne\r\n"
           "    *DefaultOption: Application\r\n    *Option: Driver\r\n"
           "    *Option: Application\r\n}\r\n"
           "*Feature: DriverResolution\r\n{\r\n"
           "    *OEMDataType: PRINTERDATA\r\n    *InputType: PickOne\r\n"
           "    *CustomizeFlag: NotChange\r\n    *CustomizedDefault: " +
           resolution +
           "\r\n"
           "    *DefaultOption: dpi600\r\n    *Option: dpi600\r\n"
           "    *Option: dpi1200\r\n    *Option: dpi450\r\n}\r\n";
}

// After a merge under Unidrv, a customised driver's defaults reach the core in its own option
// names ("Orientation" "LANDSCAPE_CC90"); what the core has no keyword for or refuses goes to the
// public DEVMODE (the copies, the tray by its number); the fixed resolution is the public
// resolution. A DefaultOption default is carried only into a fresh DEVMODE, a NotChange one at
// every merge; dmFields stays as the merge left it, apart from the fields that follow the
// features afterwards.
TEST(CDevmodeHandlerCustomizedTest, CarriesTheCustomisedDefaultsIntoTheCoreAndThePublicDevmode)
{
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    plvtest::CPrinterHandle printer;
    InstallEditedVariant(u"PLV Customised Sync", kCustomisedEdits, CustomisedExtra(), &printer);
    CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostUiPlugIn);
    std::vector<BYTE> part = MakePart(handler.LayoutPartSize(), CurrentPartVersion(), kSampleModelId, 0);
    part[28] = 1;
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = DM_ORIENTATION | DM_COPIES;
    dm.dmCopies = 1;
    // A core that marks field bits of its own when it takes an orientation.
    struct CMarkingCore : plvtest::CTableHelperUni
    {
        HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override
        {
            if (devmode && count == 1 && std::string(pairs[0].pszFeature) == "Orientation")
                devmode->dmFields |= DM_PAPERSIZE | DM_DUPLEX;
            return plvtest::CTableHelperUni::SetOptions(devmode, size, resolve, pairs, count, written,
                                                        result);
        }
    } core;
    core.Add("PaperSize", {"A4", "Letter"});
    core.Add("Orientation", {"PORTRAIT", "LANDSCAPE_CC90"});

    handler.ModifyDevmode(&dm, part.data(), &core);
    EXPECT_EQ(SetOptionsCalls(core.calls), (std::vector<std::string>{"SetOptions PaperSize=Letter",
                                                                     "SetOptions Orientation=LANDSCAPE_CC90",
                                                                     "SetOptions InputBin=Tray2"}));
    EXPECT_EQ(core.features["Orientation"].current, "LANDSCAPE_CC90");
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(dm.dmDefaultSource, 258) << "the core refused the tray";
    EXPECT_EQ(dm.dmPrintQuality, 1200);
    EXPECT_EQ(dm.dmYResolution, 1200);
    EXPECT_EQ(dm.dmFields & ~(DM_ICMMETHOD | DM_SCALE), DWORD(DM_ORIENTATION | DM_COPIES))
        << "the core's changes to the field bits are put back";
    EXPECT_EQ(part[28], 0);

    // A later merge: only the fixed features again.
    core.calls.clear();
    core.features["Orientation"].current = "PORTRAIT";
    dm.dmCopies = 5;
    dm.dmDefaultSource = 7;
    dm.dmPrintQuality = 300;
    handler.ModifyDevmode(&dm, part.data(), &core);
    EXPECT_EQ(SetOptionsCalls(core.calls), (std::vector<std::string>{"SetOptions InputBin=Tray2"}));
    EXPECT_EQ(core.features["Orientation"].current, "PORTRAIT");
    EXPECT_EQ(dm.dmCopies, 5) << "the copies are not among the features of a later merge";
    EXPECT_EQ(dm.dmDefaultSource, 258);
    EXPECT_EQ(dm.dmPrintQuality, 1200);
}

// Under PostScript the customised defaults reach the PPD's options: the tray as "InputSlot" (its
// own option name where it maps to none), the pages per sheet as "%PagePerSheet" with the
// option's number; a feature without a PPD keyword goes to the public DEVMODE (copies,
// orientation). The core's paper and metafile spooling of a fresh DEVMODE come first.
TEST(CDevmodeHandlerCustomizedTest, CarriesTheCustomisedDefaultsIntoThePostScriptCore)
{
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverPostScript);
    std::vector<std::pair<std::string, std::string>> edits = kCustomisedEdits;
    edits.push_back(
        IntoFeature("MultipleUp", "    *CustomizeFlag: NotChange\r\n    *CustomizedDefault: 4Up\r\n"));
    plvtest::CPrinterHandle printer;
    InstallEditedVariant(u"PLV Customised PostScript", edits, CustomisedExtra(), &printer);
    CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostUiPlugIn);
    std::vector<BYTE> part = MakePart(handler.LayoutPartSize(), CurrentPartVersion(), kSampleModelId, 0);
    part[28] = 1;
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    plvtest::CTableHelperPS core;
    core.Add("PageSize", {"A4", "Letter"});
    core.Add("%MetafileSpooling", {"True", "False"});
    core.Add("InputSlot", {"Tray1", "Tray2"});
    core.Add("%PagePerSheet", {"1", "2", "4"});

    handler.ModifyDevmode(&dm, part.data(), &core);
    EXPECT_EQ(SetOptionsCalls(core.calls),
              (std::vector<std::string>{"SetOptions PageSize=Letter", "SetOptions %MetafileSpooling=False",
                                        "SetOptions InputSlot=Tray2", "SetOptions %PagePerSheet=4"}));
    EXPECT_EQ(core.features["InputSlot"].current, "Tray2");
    EXPECT_EQ(core.features["%PagePerSheet"].current, "4");
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmDefaultSource, 0) << "no paper source step under PostScript";
    EXPECT_EQ(part[28], 0);
}

// The rendering plug-in's step after a merge: the same later-merge defaults for a customised
// driver (true), nothing for a driver that is not customised (false). A fixed resolution whose
// text has no number of dots makes the answer false and leaves the public resolution alone.
TEST(CDevmodeHandlerCustomizedTest, TheRenderingPlugInAppliesTheCustomisedDefaults)
{
    struct Row
    {
        const char* name;
        bool customised;
        const char* resolution; // the fixed driver resolution
        bool result;
        SHORT source, quality; // dmDefaultSource and dmPrintQuality afterwards
    };
    const Row rows[] = {
        {"customised", true, "dpi1200", true, 258, 1200},
        {"an unknown resolution", true, "dpi450", false, 258, 300},
        {"not customised", false, nullptr, false, 7, 300},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        plvtest::CPrinterHandle printer;
        InstallEditedVariant(u"PLV Render " + PlvUtf8ToUtf16(std::to_string(++n)),
                             row.customised ? kCustomisedEdits
                                            : std::vector<std::pair<std::string, std::string>>{},
                             row.customised ? CustomisedExtra(row.resolution) : "", &printer);
        CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostRenderPlugIn);
        std::vector<BYTE> part = MakePart(handler.LayoutPartSize(), CurrentPartVersion(), kSampleModelId, 0);
        DEVMODEW dm{};
        dm.dmSize = sizeof(DEVMODEW);
        dm.dmDefaultSource = 7;
        dm.dmPrintQuality = 300;
        plvtest::CTableHelperUni core;
        EXPECT_EQ(handler.ApplyCustomizedDefaults(&dm, part.data(), &core), row.result);
        EXPECT_EQ(dm.dmDefaultSource, row.source);
        EXPECT_EQ(dm.dmPrintQuality, row.quality);
        PlvResetProcessState(); // the next model is another description
    }
}

// The first handler of the process switches the trace log on from the printer's log enabler or
// the "Log" key of the driver's configuration file; without either the log is left alone.
TEST(CDevmodeHandlerTraceTest, TheLogEnablerSwitchesTheTraceOnAtConstruction)
{
    struct Row
    {
        const char* name;
        const char* enabler; // the enabler file's text, or null
        const char* log;     // the configuration file's [Log] Log value, or null
        bool configured;
        DWORD mask;
    };
    const Row rows[] = {
        {"the enabler", "[LOG_ENABLER]\r\nDEST_DIR=D:\\logs\r\nFLAG=0x10000001\r\nEXPIRE_DATE=0x7FFFFFFF\r\n",
         nullptr, true, 0x10000001},
        {"the configuration file", nullptr, "4", true, 4},
        {"neither", nullptr, nullptr, false, 0},
        {"a Log of 0", nullptr, "0", false, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u16string name = u"PLV Trace " + PlvUtf8ToUtf16(std::to_string(++n));
        plvtest::CPrinterHandle printer;
        InstallEditedVariant(name, {}, "", &printer);
        if (row.enabler) {
            WCHAR temp[MAX_PATH];
            const DWORD length = GetTempPathW(MAX_PATH, temp);
            const std::u16string path =
                std::u16string(temp, length) + Zqpf::DeriveLogEnablerName(name) + u".cfg";
            plvtest::WriteHostFile(PlvMapPath(path), row.enabler);
        }
        if (row.log) {
            // The key in place: the model's file has its own [LOG] section, switched off.
            const std::u16string config = std::u16string(plvtest::kInstalledDriverFolder) + u"AURC4530.cfg";
            ASSERT_TRUE(
                WritePrivateProfileStringW(u"Log", u"Log", PlvUtf8ToUtf16(row.log).c_str(), config.c_str()));
        }
        EXPECT_FALSE(Zqpf::IsTraceLogConfigured());
        {
            CDevmodeHandler handler(printer.get(), CDevmodeHandler::kHostUiPlugIn);
            EXPECT_EQ(Zqpf::IsTraceLogConfigured(), row.configured);
            if (row.configured) {
                EXPECT_EQ(Zqpf::CLog::GetTraceMask(), row.mask);
                Zqpf::CLog() << "traced\n" << std::flush;
                EXPECT_EQ(plvtest::ReadHostFile(plvtest::Root() + "/" +
                                                Zqpf::CLog::GetLogFilePath(Zqpf::CLog::kDefaultFile)),
                          "traced\n");
            } else {
                EXPECT_FALSE(std::filesystem::exists(plvtest::Root() + "/" + Zqpf::CLog::kLogFolder))
                    << "the log is not touched";
            }
        }
        // A second handler does not ask again.
        CDevmodeHandler again(printer.get(), CDevmodeHandler::kHostUiPlugIn);
        EXPECT_EQ(Zqpf::IsTraceLogConfigured(), row.configured);
        PlvResetProcessState(); // the next row is another process
        std::filesystem::remove_all(plvtest::Root() + "/" + Zqpf::CLog::kLogFolder);
    }
}

} // namespace
