/*
 * Checks how default folder paths are put together from the shared documents folder, the product
 * name and a sub-folder name. Small string libraries are installed beside made-up descriptions,
 * and settings stand in for the system's folder answers. The cases leave out one part at a time,
 * then repeat the lookup with the sample printer model.
 */
#include "framework/model/outside/CDefaultFolder.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/description/CResourceAccess.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

// A description whose string library holds the product folder name (20836) and the sub-folder
// names 26105 and 26107.
constexpr std::string_view kDescription = "*DefaultStringDLL: StringRes\n"
                                          "*Feature: RESDLL\n"
                                          "{\n"
                                          "    *Option: StringRes\n"
                                          "    {\n"
                                          "        *Name: \"PLVFLDR.DLL\"\n"
                                          "    }\n"
                                          "}\n";
// Names a second string library, which has the sub-folder names but no product folder name.
constexpr std::string_view kNoProductName = "*DefaultStringDLL: StringRes\n"
                                            "*Feature: RESDLL\n"
                                            "{\n"
                                            "    *Option: StringRes\n"
                                            "    {\n"
                                            "        *Name: \"PLVFLDR2.DLL\"\n"
                                            "    }\n"
                                            "}\n";

class DefaultFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both libraries go into C:\Model, the folder of the description files named in these
        // tests, because that is where the resource handler looks for them.
        for (const char* library : {"PLVFLDR.DLL", "PLVFLDR2.DLL"})
            ASSERT_TRUE(plvtest::InstallBuiltFile(std::string("resources/") + library,
                                                  u"C:\\Model\\" + PlvUtf8ToUtf16(library)));
        m_description = plvtest::DescriptionFromText(kDescription, u"C:\\Model\\test.dxd");
    }
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_description;
};

// Id 0 asks for no sub-folder, while 26999 asks for a string that does not exist. Both give the
// same path, with no trailing backslash.
TEST_F(DefaultFolderTest, SharedDocumentsThenProductThenSubFolder)
{
    struct Row
    {
        const char* name;
        int subFolder;
        const char* shared; // the setting CommonDocumentsFolder; null: the system's
        std::u16string expected;
    } rows[] = {
        {"all parts", 26105, nullptr, u"C:\\Users\\Public\\Documents\\PLV Aurora\\Forms"},
        {"fax data", 26107, nullptr, u"C:\\Users\\Public\\Documents\\PLV Aurora\\Fax Data"},
        {"no sub-folder", 0, nullptr, u"C:\\Users\\Public\\Documents\\PLV Aurora"},
        {"sub-folder string missing", 26999, nullptr, u"C:\\Users\\Public\\Documents\\PLV Aurora"},
        {"shared folder unknown", 26105, "", u"\\PLV Aurora\\Forms"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The setting outlasts a row, so rows that want the system's folder must clear it
        // explicitly.
        if (row.shared)
            PlvSetSetting("CommonDocumentsFolder", row.shared);
        else
            PlvClearSetting("CommonDocumentsFolder");
        CDefaultFolder folder(m_description.get(), row.subFolder);
        EXPECT_EQ(folder.GetCommonFolder(), row.expected);
    }
}

// The missing middle part must not leave a doubled backslash: the result is the shared folder, one
// backslash and "Forms".
TEST_F(DefaultFolderTest, WithoutTheProductNameTheSubFolderFollowsDirectly)
{
    auto description = plvtest::DescriptionFromText(kNoProductName, u"C:\\Model\\other.dxd");
    CDefaultFolder folder(description.get(), 26105);
    EXPECT_EQ(folder.GetProductFolderName(), u"");
    EXPECT_EQ(folder.GetCommonFolder(), u"C:\\Users\\Public\\Documents\\Forms");
}

TEST_F(DefaultFolderTest, WithoutADescriptionOnlyTheSharedFolderAndTheResourceFolderStays)
{
    // The resource folder is shared by the whole process, so a known value is set first and must
    // survive the construction below.
    CResourceAccess::GetInstance()->SetFolder(u"C:\\Elsewhere\\");
    CDefaultFolder folder(nullptr, 26105);
    EXPECT_EQ(folder.GetCommonFolder(), u"C:\\Users\\Public\\Documents");
    EXPECT_EQ(CResourceAccess::GetInstance()->GetFolder(), u"C:\\Elsewhere\\");
}

TEST_F(DefaultFolderTest, TheSampleModelNamesItsFolders)
{
    ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    // The description belongs to the singleton and CDefaultFolder only borrows it, so the printer
    // is closed after the last use.
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(printer);
    // Only the first element spells out its type. The other braces take the pair type from it.
    for (const auto& [id, expected] : {std::pair<int, std::u16string>{26105, u"\\PLV Aurora\\Forms"},
                                       {26106, u"\\PLV Aurora\\Favorites"},
                                       {26107, u"\\PLV Aurora\\Fax Data"}}) {
        SCOPED_TRACE(id);
        CDefaultFolder folder(description, id);
        // Comparing with the folder that the object itself reports keeps the test independent of
        // where the shared documents lie.
        EXPECT_EQ(folder.GetCommonFolder(), folder.GetCommonDocumentsFolder() + expected);
    }
    ClosePrinter(printer);
}

TEST_F(DefaultFolderTest, PersonalFolderIsTheUsersDocuments)
{
    CDefaultFolder folder(m_description.get(), 0);
    // Only the end is compared, since the part before it depends on the user's profile.
    EXPECT_TRUE(folder.GetPersonalFolder().ends_with(u"\\Documents"));
    // The same object now gives empty text, so the folder is looked up at each call and not kept
    // from construction.
    PlvSetSetting("PersonalFolder", "");
    EXPECT_EQ(folder.GetPersonalFolder(), u"");
}

} // namespace
} // namespace Zqpf
