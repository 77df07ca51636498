/*
 * Checks the command-line quoting by reading it back with CommandLineToArgvW, the file name rule
 * by a table of names, and the registry values against an installed sample printer. The registry
 * tests feed options and global keywords through a table model and read the results back from the
 * user's key. Values there outlive a test, so SetUp deletes them before each one.
 */
#include "ui/sheets/bidi/printer_bidi.h"

#include "ui/controls/testhelpers/table_settings.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/scramble.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/memory.h"
#include "platform/process.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The settings table with the description's global keywords of the test.
class CBidiTable : public plvtest::CControlsTable
{
public:
    // A keyword that is not in the map fails with E_FAIL, which is how a test makes one step of
    // the writing fail; a keyword with an empty value would succeed.
    std::map<std::string, std::string> globals;
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
};

std::vector<std::u16string> Split(const std::u16string& commandLine)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::u16string> split;
    for (int i = 0; i < count; ++i) split.emplace_back(arguments[i]);
    // The array and its strings are one block, so a single call frees them, after the strings have
    // been copied.
    LocalFree(arguments);
    return split;
}

TEST(CPrinterBidiTest, APrinterNameReachesTheProgramAsOneArgumentWhateverItHolds)
{
    // The names cover spaces, inner quotes, a backslash before the closing quote, backslashes
    // before an inner quote, a leading double backslash and the empty name, which must still
    // arrive as an argument.
    for (const std::u16string& name : {std::u16string(u"PLV Aurora C4530 MFP"), std::u16string(u"say \"hi\" now"),
                                      std::u16string(u"ends in \\"), std::u16string(u"both \\\" and \\\\"),
                                      std::u16string(u"\\\\server\\queue"), std::u16string()}) {
        SCOPED_TRACE(WStringToUtf8(name));
        const std::u16string quoted = QuoteCommandLineArgument(name);
        // A program path stands first because CommandLineToArgvW reads the first argument by
        // simpler rules, without backslash escapes; the quoted name has to be read by the rules
        // for the others.
        EXPECT_EQ(Split(u"C:\\d\\AURBIDI.EXE " + quoted), (std::vector<std::u16string>{u"C:\\d\\AURBIDI.EXE", name}));
        // If a trailing backslash escaped the closing quote, " -u" would become part of the name
        // and the count of arguments would be wrong.
        EXPECT_EQ(Split(u"C:\\d\\AURBIDI.EXE " + quoted + u" -u"),
                  (std::vector<std::u16string>{u"C:\\d\\AURBIDI.EXE", name, u"-u"}));
    }
}

TEST(CPrinterBidiTest, OnlyABareFileNameNamesTheProgram)
{
    const std::pair<std::u16string, bool> cases[] = {
        {u"AURBIDI.EXE", true}, {u"..\\x.exe", false}, {u"C:\\x.exe", false}, {u"a\\b.exe", false},
        {u"a/b.exe", false},    {u"C:x.exe", false},   {u"", false},          {u".", false},
        {u"..", false},
    };
    for (const auto& [name, bare] : cases) EXPECT_EQ(IsBareFileName(name), bare) << WStringToUtf8(name);
}

class CBidiValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // The printer's identifier, which names its user key, is made with the right to change it.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, &all));
        model.table.printer = printer;
        model.table.options["NetworkAddress"] = "10.0.0.5";
        model.table.options["CommunityName"] = "s3cret";
        model.Rules("*Tab: TAB_T001_Plain\n{\n}\n");
        // Without this, a value from an earlier run would pass for one just written. The results
        // are ignored because a value may not be there.
        for (const char16_t* name : {u"DeviceAddress", u"SNMPCNString", u"DataFileName", u"IldamarFileName",
                                     u"HelpFileID", u"PollingInterval"})
            (void)DeletePrinterUserValue(printer, kPrinterBidiSubKey, name);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp has failed, so the handle can still be
        // null here.
        if (printer) ClosePrinter(printer);
    }
    // Tries both kinds, since "PollingInterval" is stored as a number and the others as text.
    bool Has(const char16_t* name)
    {
        std::u16string text;
        DWORD number = 0;
        return GetPrinterUserString(printer, kPrinterBidiSubKey, name, text) ||
               GetPrinterUserDword(printer, kPrinterBidiSubKey, name, number);
    }
    // Gives the empty text for a missing value too, so it cannot show that a value exists; Has is
    // for that.
    std::u16string Text(const char16_t* name)
    {
        std::u16string text;
        (void)GetPrinterUserString(printer, kPrinterBidiSubKey, name, text);
        return text;
    }

    HANDLE printer = nullptr;
    plvtest::CControlsModelOver<CBidiTable> model;
};

TEST_F(CBidiValuesTest, TheValuesStopAtTheFirstMissingOneAndTheCommunityIsNeverInTheClear)
{
    const PrinterUserSubKey record{printer};
    // The address and the community come before the missing keyword and stay written; the four
    // values from "DataFileName" on must not appear.
    EXPECT_FALSE(WriteBidiRegistryValues(record, &model.data)) << "no *BidiDAT:";
    EXPECT_EQ(Text(u"DeviceAddress"), u"10.0.0.5");
    const std::u16string community = Text(u"SNMPCNString");
    EXPECT_EQ(community.find(u"s3cret"), std::u16string::npos);
    // Decrypting gives the community back, so the stored text is its scrambled form and not merely
    // something else.
    EXPECT_EQ(DecryptString(WStringToUtf8(community)), "s3cret");
    for (const char16_t* name : {u"DataFileName", u"IldamarFileName", u"HelpFileID", u"PollingInterval"})
        EXPECT_FALSE(Has(name)) << WStringToUtf8(name);

    model.table.globals["*BidiDAT:"] = "AURBIDI.DAT";
    model.table.globals["*DeviceDLL:"] = "plvcomm.so";
    // The scrambled community of the first call is still in the registry, so the empty text read
    // below shows that the second call replaced it.
    model.table.options["CommunityName"] = "";
    EXPECT_TRUE(WriteBidiRegistryValues(record, &model.data));
    EXPECT_EQ(Text(u"SNMPCNString"), u"") << "an empty community stays empty";
    EXPECT_EQ(Text(u"DataFileName"), u"AURBIDI.DAT");
    EXPECT_EQ(Text(u"IldamarFileName"), u"plvcomm.so");
    EXPECT_EQ(Text(u"HelpFileID"), u"AURC4530.CHM,11250");
    DWORD polling = 0;
    EXPECT_TRUE(GetPrinterUserDword(printer, kPrinterBidiSubKey, u"PollingInterval", polling));
    EXPECT_EQ(polling, 10u);
}

} // namespace
} // namespace Zqpf
