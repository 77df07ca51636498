/*
 * Tests the INF reader on text in memory and then the printer installation that uses it. One
 * well-formed INF serves all tests: the first reads it as it stands, the second damages one spot
 * per case and expects a particular error. The last lays out the INF and its files under the
 * mapped C: drive and runs the installation command against the spooler, so it depends on the port
 * it adds beforehand.
 */
#include "platform/inf_file.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/printui.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both models sections exist, so a reader that ignored the decorated one would offer the wrong
// model. The comma inside the MONITOR string has to split into monitor name and file after
// substitution.
const std::string kInf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                         "[Manufacturer]\r\n%MAKER%=Models,NTamd64\r\n"
                         "[Models]\r\n\"Old One\"=Old.Install\r\n"
                         "[Models.NTamd64]\r\n\"Test Model\"=Test.Install,HWID\r\n"
                         "[Test.Install]\r\nCopyFiles=Files,@extra.dat\r\nDriverFile=drv.dll\r\nDataFile=data.gpd\r\n"
                         "ConfigFile=ui.dll\r\nLanguageMonitor=%MONITOR%\r\n"
                         "[Files]\r\ndrv.dll\r\nui.dll\r\ndata.gpd\r\nres.dll\r\nlm.dll\r\n"
                         "[SourceDisksNames]\r\n1=%DISK%,,,sub\r\n"
                         "[SourceDisksFiles]\r\ndrv.dll=1,amd64\r\nres.dll=1\r\n"
                         "[Strings]\r\nMAKER=\"Maker\"\r\nDISK=\"Disk\"\r\nMONITOR=\"Test Monitor,lm.dll\"\r\n";

std::optional<PlvInfDriver> Read(const std::string& text, const char16_t* model, DWORD* error)
{
    return PlvReadInfDriver(std::span(reinterpret_cast<const BYTE*>(text.data()), text.size()), model, error);
}

TEST(PlvInfFileTest, ReadsTheModelsDriverWithItsFilesAndTheirFolders)
{
    DWORD error = 1;
    // The lower-case model name checks that the comparison ignores case.
    const auto driver = Read(kInf, u"test model", &error);
    ASSERT_TRUE(driver) << error;
    EXPECT_EQ(driver->driverFile, u"drv.dll");
    EXPECT_EQ(driver->dataFile, u"data.gpd");
    EXPECT_EQ(driver->configFile, u"ui.dll");
    EXPECT_EQ(driver->monitorName, u"Test Monitor");
    // Six names are copied; the driver, data, configuration and monitor files drop out, which
    // leaves these two in copy order.
    EXPECT_EQ(driver->dependentFiles, (std::vector<std::u16string>{u"res.dll", u"extra.dat"}));
    // In order: driver, data, configuration, res.dll, extra.dat. The driver's entry names disk 1
    // and a subfolder, res.dll names the disk alone, and the other three have no entry and lie
    // beside the INF.
    EXPECT_EQ(driver->sourceFolders, (std::vector<std::u16string>{u"sub\\amd64", u"", u"", u"sub", u""}));
}

TEST(PlvInfFileTest, RefusesWhatIsNoPrinterInfOrNamesFilesElsewhere)
{
    // Each case replaces the first occurrence of one text in the valid INF, so the refusal can be
    // traced to that single change.
    struct
    {
        const char* what;
        std::string from, to;
        DWORD error;
    } cases[] = {
        {"another class", "Class=Printer", "Class=Net", ERROR_INVALID_DATA},
        {"no signature", "Signature=", "Sig=", ERROR_INVALID_DATA},
        {"a model it does not offer", "\"Test Model\"", "\"Other\"", ERROR_UNKNOWN_PRINTER_DRIVER},
        {"a missing install section", "[Test.Install]", "[Other.Install]", ERROR_INVALID_DATA},
        {"a driver file with a path", "DriverFile=drv.dll", "DriverFile=..\\..\\drv.dll", ERROR_INVALID_DATA},
        {"a copied file with a path", "res.dll\r\nlm.dll", "C:\\Windows\\res.dll\r\nlm.dll", ERROR_INVALID_DATA},
        {"a source folder above the INF", "1=%DISK%,,,sub", "1=%DISK%,,,..\\..", ERROR_INVALID_DATA},
        {"a source folder on a drive", "res.dll=1\r\n", "res.dll=1,C:\\x\r\n", ERROR_INVALID_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kInf;
        const size_t at = text.find(c.from);
        // Catches a case whose text no longer occurs in kInf; replace would throw at npos.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // Starts at 0 so that the comparison below proves the reader set the code.
        DWORD error = 0;
        EXPECT_FALSE(Read(text, u"Test Model", &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(PlvInfFileTest, ThePrinterInstallationEntryPointInstallsFromTheInfAndKeepsItsCopy)
{
    const std::string folder = PlvMapPath(u"C:\\pkg");
    ASSERT_TRUE(PlvCreateHostFolders(folder + "/sub/amd64"));
    plvtest::WriteHostFile(folder + "/test.inf", kInf);
    // The files lie exactly where the INF's source sections place them, and each contains its own
    // relative path.
    for (const char* file : {"sub/amd64/drv.dll", "ui.dll", "data.gpd", "sub/res.dll", "extra.dat", "lm.dll"})
        plvtest::WriteHostFile(folder + "/" + file, file);
    HANDLE monitor = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", &monitor, &admin));
    DWORD needed = 0, status = 1;
    const std::u16string port = u"C:\\out\\job.prn";
    // The size is in bytes and includes the terminating NUL, hence one more character times two.
    ASSERT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<const BYTE*>(port.c_str()),
                         static_cast<DWORD>((port.size() + 1) * 2), nullptr, 0, &needed, &status));
    ClosePrinter(monitor);

    // The tab before /f checks that tabs separate arguments as spaces do.
    const std::u16string command = u"/if /b \"Test Printer\"\t/f \"C:\\pkg\\test.inf\" /r \"C:\\out\\job.prn\" /m "
                                   u"\"Test Model\"";
    // An unknown port has to fail before the INF is copied, which the next check confirms by the
    // absence of oem0.inf.
    EXPECT_EQ(PlvPrintUIEntry(u"/if /b \"Test Printer\" /f \"C:\\pkg\\test.inf\" /r \"NoSuchPort\" /m \"Test Model\""),
              ERROR_UNKNOWN_PORT);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\INF\\oem0.inf"), INVALID_FILE_ATTRIBUTES) << "nothing kept";
    ASSERT_EQ(PlvPrintUIEntry(command.c_str()), ERROR_SUCCESS);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Test Printer", &printer, nullptr));
    ClosePrinter(printer);
    EXPECT_NE(GetFileAttributesW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\res.dll"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(u"C:\\Windows\\INF\\oem0.inf")), kInf);
    EXPECT_NE(GetFileAttributesW(u"C:\\Windows\\INF\\oem0.pnf"), INVALID_FILE_ATTRIBUTES);
    // Repeating the same command now fails, because the printer exists from the first run.
    EXPECT_EQ(PlvPrintUIEntry(command.c_str()), ERROR_PRINTER_ALREADY_EXISTS);
    EXPECT_EQ(PlvPrintUIEntry(u"/b x"), ERROR_INVALID_PARAMETER);
}

} // namespace
