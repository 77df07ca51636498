/*
 * Checks the path from a "RESDLL.option.id" reference to the text it stands for: the reference is
 * resolved to a library list and an id against a description, and a CResourceHandler then loads
 * the string from the libraries in a copied model folder. The library cache, its folder and the
 * default string list belong to the process, not to a handler, so several tests depend on the
 * order in which handlers are made, files are copied and PlvResetProcessState() is called. Outputs
 * are often preset to "<before>" or 99, which shows whether a failing call wrote to them.
 */
#include "framework/description/CResourceHandler.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CResourceAccess.h"
#include "framework/description/resource_dlls.h"
#include "framework/description/testhelpers/test_models.h"

#include "platform/paths.h"
#include "platform/reset.h"
#include "platform/resources.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CDXDAccess;
using Zqpf::CResourceAccess;
using Zqpf::CResourceHandler;

// A description of its own: resource options with one library, a list, none, and names that
// reach outside the folder.
constexpr std::string_view kDescription = "*DefaultStringDLL: StringRes\n"
                                          "*DefaultLayoutDLL: LayoutRes\n"
                                          "*Feature: RESDLL\n"
                                          "{\n"
                                          "    *Option: StringRes\n"
                                          "    {\n"
                                          "        *Name: \"AURSTR.DLL\"\n"
                                          "    }\n"
                                          "    *Option: Pair\n"
                                          "    {\n"
                                          "        *Name: \"RESTESTA.DLL, RESTESTB.DLL\"\n"
                                          "    }\n"
                                          "    *Option: NoName\n"
                                          "    {\n"
                                          "        *Other: x\n"
                                          "    }\n"
                                          "    *Option: LayoutRes\n"
                                          "    {\n"
                                          "        *Name: \"AURLAY.DLL\"\n"
                                          "    }\n"
                                          "}\n";

// Gives each test a copy of the model folder and two descriptions: m_description, parsed from the
// kDescription text, and m_sample, read from the AURC4530.dxd of the copy. Tests may add files to
// the folder because it is a copy.
class ResourceHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hostFolder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
        m_folder = PlvWindowsPath(m_hostFolder) + u"\\";
        m_description = plvtest::DescriptionFromText(kDescription, m_folder + u"test.dxd");
        m_sample = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(
            Zqpf::CDxdImage(Zqpf::CDxdTree((m_folder + u"AURC4530.dxd").c_str())));
        // Needed before GetDescriptionFolder() is used: the sample model test makes its handler
        // from that folder, not from m_folder.
        m_sample->SetDescriptionFolder((m_folder + u"AURC4530.dxd").c_str());
    }

    // The same folder in two forms: the host path serves the file helpers, the Windows path (with
    // its trailing backslash) the handlers and descriptions.
    std::string m_hostFolder;
    std::u16string m_folder;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_sample;
};

TEST_F(ResourceHandlerTest, ResolvesReferencesOfTheSampleModelAgainstItsLibrary)
{
    // Resolving needs only the description and loading needs only the folder, so the access object
    // and the handler are made separately and meet in `list` and `id`.
    const CDXDAccess access(m_sample.get());
    CResourceHandler handler(m_sample->GetDescriptionFolder());
    struct Row
    {
        const char* name;
        const char* reference;
        const char16_t* text;
    };
    // The third row shows that a reference may follow other text in the same value; the part
    // before "RESDLL." does not disturb the result.
    const Row rows[] = {
        {"feature name", "RESDLL.StringRes.1100", u"Paper Size"},
        {"option name", "RESDLL.StringRes.1102", u"A4 (210 x 297 mm)"},
        {"text before the reference", "Name: RESDLL.StringRes.2201", u"PCL XL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string list;
        UINT32 id = 0;
        ASSERT_TRUE(Zqpf::ResolveResourceReference(access, row.reference, list, id));
        EXPECT_EQ(list, u"AURSTR.DLL");
        std::u16string text;
        ASSERT_TRUE(handler.LoadString(list, id, text));
        EXPECT_EQ(text, row.text);
    }

    // Every display name of the model resolves and loads.
    std::vector<std::string> features;
    ASSERT_TRUE(access.GetValues(nullptr, "*Feature:", features, false));
    int names = 0;
    for (const std::string& feature : features) {
        Zqpf::CDxdEntryHandle entry;
        std::string reference;
        ASSERT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", feature, entry));
        // A feature need not have a display name reference; one without it is skipped and not
        // counted.
        if (!access.GetValue(&entry, "*rcNameID:", 0, reference)) continue;
        std::u16string list, text;
        UINT32 id = 0;
        ASSERT_TRUE(Zqpf::ResolveResourceReference(access, reference, list, id)) << reference;
        EXPECT_TRUE(handler.LoadString(list, id, text)) << reference;
        ++names;
    }
    // Keeps the loop above from passing without having checked anything, as it would if the
    // features or their references were no longer found.
    EXPECT_GT(names, 8);

    std::u16string text;
    // No list is passed here: the handler's own list is still empty, so GetString first fills it
    // with the default string library of the sample model, which the last check reads back.
    ASSERT_TRUE(handler.GetString(m_sample.get(), 1300, text));
    EXPECT_EQ(text, u"Paper Source");
    EXPECT_EQ(handler.GetLibraryList(), u"AURSTR.DLL");
}

TEST_F(ResourceHandlerTest, ReferencesThatDoNotResolveLeaveTheOutputs)
{
    const CDXDAccess access(m_description.get());
    struct Row
    {
        const char* name;
        const char* reference;
        bool resolves;
        const char16_t* list; // expected list; "<before>" when it is left as it was
        UINT32 id;
    };
    // Resolving checks the form of the reference and that the option exists, not that the option
    // names a library: "RESDLL.NoName.5" succeeds with id 5 but leaves the list alone, so a caller
    // must start with a list it can accept. An empty id counts as 0. The id must fit 32 bits:
    // 4294967295 is taken, 4294967296 is refused. On failure neither output changes.
    const Row rows[] = {
        {"one library", "RESDLL.StringRes.1100", true, u"AURSTR.DLL", 1100},
        {"a list", "RESDLL.Pair.17", true, u"RESTESTA.DLL, RESTESTB.DLL", 17},
        {"empty id", "RESDLL.StringRes.", true, u"AURSTR.DLL", 0},
        {"largest id", "RESDLL.StringRes.4294967295", true, u"AURSTR.DLL", 4294967295u},
        {"option without a name", "RESDLL.NoName.5", true, u"<before>", 5},
        {"missing option", "RESDLL.Missing.12", false, u"<before>", 99},
        {"bad id", "RESDLL.StringRes.12a", false, u"<before>", 99},
        {"negative id", "RESDLL.StringRes.-1", false, u"<before>", 99},
        {"id overflows", "RESDLL.StringRes.4294967296", false, u"<before>", 99},
        {"no dot after the option", "RESDLL.StringRes", false, u"<before>", 99},
        {"no reference", "Paper Size", false, u"<before>", 99},
        {"lower-case prefix", "resdll.StringRes.1", false, u"<before>", 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Preset anew for each row, or a value left by an earlier row could pass for one written
        // by this row.
        std::u16string list = u"<before>";
        UINT32 id = 99;
        EXPECT_EQ(Zqpf::ResolveResourceReference(access, row.reference, list, id), row.resolves);
        EXPECT_EQ(list, row.list);
        EXPECT_EQ(id, row.id);
    }

    // A description without the pseudo feature resolves nothing.
    const auto bare = plvtest::DescriptionFromText("*Feature: Other\n{\n}\n", m_folder + u"bare.dxd");
    std::u16string list;
    UINT32 id = 0;
    EXPECT_FALSE(Zqpf::ResolveResourceReference(CDXDAccess(bare.get()), "RESDLL.StringRes.1", list, id));
}

TEST_F(ResourceHandlerTest, LibraryListIsTriedInOrder)
{
    CResourceHandler handler(m_folder);
    struct Row
    {
        const char* name;
        const char16_t* list;
        UINT id;
        const char16_t* text; // null: not found
    };
    // The text tells which library answered, since both hold a string 1 with different words. For
    // id 18 the first library has only an empty string, for which LoadStringW returns 0, so the
    // second one supplies the text.
    const Row rows[] = {
        {"first holds it", u"RESTESTA.DLL, RESTESTB.DLL", 1, u"First library, string 1"},
        {"order reversed", u"RESTESTB.DLL,RESTESTA.DLL", 1, u"Second library, string 1"},
        {"only in the second", u"RESTESTA.DLL, RESTESTB.DLL", 2, u"Second library, string 2"},
        {"empty in the first", u"RESTESTA.DLL, RESTESTB.DLL", 18, u"Second library, string 18"},
        {"blanks around names", u"  RESTESTA.DLL  ,RESTESTB.DLL ", 17, u"First library, string 17"},
        {"missing library first", u"NOSUCH.DLL, RESTESTB.DLL", 1, u"Second library, string 1"},
        {"empty names skipped", u",, RESTESTB.DLL,", 2, u"Second library, string 2"},
        {"in neither", u"RESTESTA.DLL, RESTESTB.DLL", 3, nullptr},
        {"empty list", u"", 1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string text = u"<before>";
        EXPECT_EQ(handler.LoadString(row.list, row.id, text), row.text != nullptr);
        EXPECT_EQ(text, row.text ? row.text : u"<before>");
    }

    // The module of a resource id: block 1 holds strings 0-15, block 2 strings 16-31.
    HMODULE a = handler.FindResourceModule(u"RESTESTA.DLL", 0, nullptr);
    // Id 0 asks for the library itself: no resource is looked up, and the first name that loads is
    // the answer.
    HMODULE b = handler.FindResourceModule(u"RESTESTB.DLL", 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(handler.FindResourceModule(u"RESTESTB.DLL, RESTESTA.DLL", 1, RT_STRING), b);
    // Both libraries have block 2, so the order of the list decides. A block is present as soon as
    // one string in it is, so finding the block does not prove that a given string exists: string
    // 18 lies in block 18 / 16 + 1 = 2, which RESTESTA.DLL has for its string 17 although its
    // string 18 is empty.
    EXPECT_EQ(handler.FindResourceModule(u"RESTESTB.DLL, RESTESTA.DLL", 2, RT_STRING), b);
    EXPECT_EQ(handler.FindResourceModule(u"RESTESTA.DLL, RESTESTB.DLL", 1, RT_STRING), a);
    EXPECT_EQ(handler.FindResourceModule(u"RESTESTB.DLL, RESTESTA.DLL", 3, RT_STRING), nullptr);
    // Block 1 exists in both libraries, but as a string table; the type must match as well as the
    // id.
    EXPECT_EQ(handler.FindResourceModule(u"RESTESTA.DLL, RESTESTB.DLL", 1, RT_DIALOG), nullptr);
    EXPECT_EQ(handler.FindResourceModule(u"NOSUCH.DLL", 0, nullptr), nullptr);
}

TEST_F(ResourceHandlerTest, MissingOrDamagedLibrariesGiveTheFixedAnswers)
{
    // A file that exists but is no library must give the same answers as a file that is absent.
    plvtest::WriteHostFile(m_hostFolder + "/DAMAGED.DLL", "not a resource library at all, just text");
    plvtest::WriteHostFile(m_hostFolder + "/EMPTY.DLL", "");
    CResourceHandler handler(m_folder);
    for (const char16_t* list : {u"NOSUCH.DLL", u"DAMAGED.DLL", u"EMPTY.DLL"}) {
        SCOPED_TRACE(PlvUtf16ToUtf8(list));
        std::u16string text = u"<before>";
        EXPECT_FALSE(handler.LoadString(list, 1100, text));
        EXPECT_EQ(text, u"<before>");
        EXPECT_EQ(handler.FindResourceModule(list, 0, nullptr), nullptr);
    }
    // The model's layout library holds dialogs and icons, no strings.
    std::u16string text = u"<before>";
    EXPECT_FALSE(handler.LoadString(u"AURLAY.DLL", 1100, text));
    EXPECT_EQ(text, u"<before>");
    // Finding dialog 101 proves that AURLAY.DLL did load, so the failure just before comes from
    // its lack of strings and not from a failed load.
    EXPECT_NE(handler.FindResourceModule(u"AURLAY.DLL", 101, RT_DIALOG), nullptr);
    EXPECT_FALSE(handler.LoadString(u"AURSTR.DLL", 9999, text)) << "an id the library lacks";
    EXPECT_EQ(text, u"<before>");

    // A description without default string libraries: GetString answers false.
    const auto bare = plvtest::DescriptionFromText("*Feature: RESDLL\n{\n}\n", m_folder + u"bare.dxd");
    CResourceHandler other(m_folder);
    // The description has no default line. This holds only while the process has not yet found a
    // default string list, because a list found earlier would be given out for any description.
    EXPECT_FALSE(other.GetString(bare.get(), 1100, text));
    EXPECT_FALSE(other.GetString(nullptr, 1100, text));
    EXPECT_EQ(text, u"<before>");
    // A failed GetString must leave the handler's list empty, since a list that is not empty would
    // stop later calls from asking a description again.
    EXPECT_TRUE(other.GetLibraryList().empty());
}

TEST_F(ResourceHandlerTest, LibraryThatFailedIsNotLoadedAgain)
{
    CResourceHandler handler(m_folder);
    std::u16string text;
    // The first request must come before the file is copied: it enters LATE.DLL in the cache with
    // a null module, and that entry is what the next two checks meet.
    EXPECT_FALSE(handler.LoadString(u"LATE.DLL", 1, text));
    plvtest::CopyHostFile(m_hostFolder + "/RESTESTA.DLL", m_hostFolder + "/LATE.DLL");
    EXPECT_FALSE(handler.LoadString(u"LATE.DLL", 1, text)) << "the failure is remembered";
    // Making a handler sets the shared folder again but does not clear the map, so the remembered
    // failure outlives it.
    CResourceHandler another(m_folder);
    EXPECT_FALSE(another.LoadString(u"LATE.DLL", 1, text)) << "by every handler of the process";

    // A new process (here: the reset of the process-wide state) finds it.
    PlvResetProcessState();
    // A new handler is needed, not just a new call: the reset also dropped the shared folder, and
    // until a constructor or SetResourceFolder sets it the cache loads nothing.
    CResourceHandler fresh(m_folder);
    ASSERT_TRUE(fresh.LoadString(u"LATE.DLL", 1, text));
    EXPECT_EQ(text, u"First library, string 1");
}

TEST_F(ResourceHandlerTest, NamesThatReachOutsideTheFolderAreRefused)
{
    // Every one of these names a file that exists.
    plvtest::CopyHostFile(m_hostFolder + "/RESTESTA.DLL", m_hostFolder + "/sub/RESTESTA.DLL");
    plvtest::CopyHostFile(m_hostFolder + "/RESTESTA.DLL", plvtest::Root() + "/c/RESTESTA.DLL");
    const std::u16string full = m_folder + u"RESTESTA.DLL";
    // Covers a subfolder with either separator, the parent folder, a drive prefix, a leading
    // separator and a full path. The full path is refused even though it leads to a library inside
    // the folder, because the check looks at the form of the name and not at where it ends up.
    const std::u16string rows[] = {
        u"sub\\RESTESTA.DLL",
        u"sub/RESTESTA.DLL",
        u"..\\model\\RESTESTA.DLL",
        u"..",
        u"C:RESTESTA.DLL",
        u"\\RESTESTA.DLL",
        full,
    };
    CResourceHandler handler(m_folder);
    for (const std::u16string& name : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(name));
        EXPECT_FALSE(CResourceAccess::IsAcceptedLibraryName(name));
        std::u16string text = u"<before>";
        EXPECT_FALSE(handler.LoadString(name, 1, text));
        EXPECT_EQ(text, u"<before>");
        // LoadString has already asked for this name, so the null now comes from the map, where a
        // refused name is kept like a failed load.
        EXPECT_EQ(CResourceAccess::GetInstance()->GetModule(name), nullptr);
    }
    EXPECT_TRUE(CResourceAccess::IsAcceptedLibraryName(u"RESTESTA.DLL"));
    // Single dots inside a name are accepted; only two in a row are refused.
    EXPECT_TRUE(CResourceAccess::IsAcceptedLibraryName(u"my.strings.dll"));
    std::u16string text;
    EXPECT_TRUE(handler.LoadString(u"RESTESTA.DLL", 1, text)) << "the bare name loads";
}

TEST_F(ResourceHandlerTest, LibrariesComeFromTheFolderOfTheLastHandler)
{
    const std::string otherHost = plvtest::Root() + "/other";
    // The copy gets a name that the model folder does not have, so loading it proves which folder
    // was used.
    plvtest::CopyHostFile(m_hostFolder + "/RESTESTB.DLL", otherHost + "/ONLYHERE.DLL");
    CResourceHandler first(m_folder);
    std::u16string text;
    // Must be made after `first`, as the last constructor sets the shared folder. The cache adds
    // the missing backslash before it appends the library name.
    CResourceHandler second(PlvWindowsPath(otherHost)); // without a trailing backslash
    EXPECT_EQ(CResourceAccess::GetInstance()->GetFolder(), PlvWindowsPath(otherHost));
    ASSERT_TRUE(first.LoadString(u"ONLYHERE.DLL", 2, text)) << "the folder is shared";
    EXPECT_EQ(text, u"Second library, string 2");
    first.SetResourceFolder(m_folder);
    // The folder is given back just as it was set, here with its trailing backslash. Changing it
    // does not empty the map: a library already loaded is still found by name.
    EXPECT_EQ(CResourceAccess::GetInstance()->GetFolder(), m_folder);
}

TEST_F(ResourceHandlerTest, DefaultLibrariesOfEachKind)
{
    const CDXDAccess access(m_description.get());
    struct Row
    {
        const char* kind;
        bool found;
        const char16_t* list;
    };
    // kDescription has default lines for String and Layout only. The kind is matched with case, so
    // "string" fails where "String" is found, and a kind that fails leaves the list as it was.
    const Row rows[] = {
        {"String", true, u"AURSTR.DLL"}, {"Layout", true, u"AURLAY.DLL"}, {"Bitmap", false, u"<before>"},
        {"string", false, u"<before>"},  {"", false, u"<before>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        std::u16string list = u"<before>";
        EXPECT_EQ(Zqpf::GetDefaultResourceDLL(access, row.kind, list), row.found);
        EXPECT_EQ(list, row.list);
    }
    std::u16string list = u"<before>";
    // A null description is answered with false and does not touch the list.
    EXPECT_FALSE(Zqpf::GetDefaultResourceDLLFromDescription(nullptr, "String", list));
    EXPECT_EQ(list, u"<before>");
}

TEST_F(ResourceHandlerTest, DefaultListIsKeptOnlyAfterItWasFound)
{
    // The first description names no default: nothing is kept, and a later one is asked.
    const auto none = plvtest::DescriptionFromText("*DefaultStringDLL: Gone\n*Feature: RESDLL\n{\n}\n",
                                                   m_folder + u"none.dxd");
    std::u16string list = u"<before>";
    // The default line names the option Gone, which the description does not define, so the lookup
    // fails and must not be remembered as an answer.
    EXPECT_FALSE(Zqpf::GetDefaultResourceDLLFromDescription(none.get(), "String", list));
    EXPECT_EQ(list, u"<before>");
    ASSERT_TRUE(Zqpf::GetDefaultResourceDLLFromDescription(m_description.get(), "String", list));
    EXPECT_EQ(list, u"AURSTR.DLL");

    // Once found, the process keeps the answer, whatever description asks.
    const auto other = plvtest::DescriptionFromText(
        "*DefaultStringDLL: S\n*Feature: RESDLL\n{\n*Option: S\n{\n*Name: \"OTHER.DLL\"\n}\n}\n",
        m_folder + u"other.dxd");
    // Read afresh, this description would give OTHER.DLL; AURSTR.DLL shows that the answer came
    // from the process-wide value found by the call before.
    ASSERT_TRUE(Zqpf::GetDefaultResourceDLLFromDescription(other.get(), "String", list));
    EXPECT_EQ(list, u"AURSTR.DLL");
}

TEST_F(ResourceHandlerTest, HandlerKeepsItsOwnListOnceFilled)
{
    CResourceHandler handler(m_folder);
    std::u16string text;
    // Fills the handler's list with AURSTR.DLL, the state that the rest of the test relies on.
    ASSERT_TRUE(handler.GetString(m_description.get(), 1100, text));
    EXPECT_EQ(text, u"Paper Size");

    // Even with the process-wide default forgotten and a description that names other
    // libraries, the handler goes on with its own list.
    PlvResetProcessState();
    const auto other = plvtest::DescriptionFromText(
        "*DefaultStringDLL: S\n*Feature: RESDLL\n{\n*Option: S\n{\n*Name: \"RESTESTA.DLL\"\n}\n}\n",
        m_folder + u"other.dxd");
    // Made before `handler` is used again, because its constructor restores the shared folder that
    // the reset dropped; without it AURSTR.DLL could not be loaded again.
    CResourceHandler fresh(m_folder);
    // The handler's list is not empty, so `other` is not consulted and string 1100 still comes
    // from AURSTR.DLL.
    ASSERT_TRUE(handler.GetString(other.get(), 1100, text));
    EXPECT_EQ(text, u"Paper Size");
    EXPECT_EQ(handler.GetLibraryList(), u"AURSTR.DLL");
    // This handler starts with an empty list and the reset cleared the process-wide default, so
    // the answer now comes from `other`: RESTESTA.DLL and its string 1.
    ASSERT_TRUE(fresh.GetString(other.get(), 1, text));
    EXPECT_EQ(text, u"First library, string 1");
}

} // namespace
