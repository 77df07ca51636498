/*
 * Runs the fax proxy against test libraries standing beside the test program and against stub
 * data, and checks what passes each way. The stubs supply the library name, option values, the
 * registry key text and the help file. A test sets the library's answers, calls the proxy, then
 * reads back what the library received. The cases cover the data folder and its key, plain and
 * extended starts, flag bits, the phone book, and the refusals when the library, help file or data
 * are absent.
 */
#include "framework/model/outside/CDFaxHandlerProxy.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/outside_library.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

constexpr char16_t kKey[] = u"Software\\PLV\\FaxData";
constexpr char16_t kSharedFolder[] = u"C:\\Users\\Public\\Documents";

class CFaxModel : public CDeviceModelMgrStub
{
public:
    std::map<std::string, std::string> globals;
    CDeviceDescription_PlugIn* description = nullptr;

    // A missing attribute leaves the caller's text as it was, unlike GetOptionString below, which
    // empties it.
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto it = globals.find(attribute);
        if (it == globals.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
    CDeviceDescription_PlugIn* GetPlugInDescription() override { return description; }
};

class CFaxDataMgr : public CDataMgrStub
{
public:
    CFaxModel model;
    std::map<std::string, std::string> options;
    std::map<std::string, std::list<std::string>> featureAttributes;
    // String 20835 is the registry key text that the proxy is expected to hand out. Clearing this
    // map makes the key lookup fail.
    std::map<UINT, std::u16string> strings{{20835, kKey}};

    IDeviceModelMgr* GetDeviceModelMgr() override { return &model; }
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    // The map key joins both names with a slash, as in "PaperSize/DefaultOption". Found values are
    // appended, so whatever the caller's list already held stays in front.
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        const auto it = featureAttributes.find(keyword + "/" + attribute);
        if (it == featureAttributes.end()) return E_FAIL;
        values.insert(values.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        const auto it = strings.find(id);
        if (it == strings.end()) return false;
        text = it->second;
        return true;
    }
};

class CHelp : public CDFaxHandlerProxy::IHelpProvider
{
public:
    std::u16string path = u"C:\\Drivers\\AURHELP.CHM";
    // A made-up value that opens nothing. The extended start test compares it with the handle that
    // reached the library.
    HANDLE printer = reinterpret_cast<HANDLE>(0x77);
    // An empty path is still copied out but reported as a failure, which is how a test plays a
    // missing help file.
    bool GetHelpFile(std::u16string& out) override
    {
        out = path;
        return !path.empty();
    }
    HANDLE GetPrinterHandle() override { return printer; }
};

// The test's own reference to the fax library beside the test program, through which it sets
// the library's answers and reads what the proxy gave it.
class FaxProxyTest : public ::testing::Test
{
protected:
    void SetUp() override { m_data.model.globals["*DFaxDLL:"] = "PLVFAXT.DLL"; }

    // The name counts on the first call only. Later calls return the library already held,
    // whatever name they pass.
    plvtest::CTestLibrary& Library(const char16_t* name = u"PLVFAXT.DLL")
    {
        if (!m_library) m_library = std::make_unique<plvtest::CTestLibrary>(PlugInFolder() + name);
        return *m_library;
    }
    // The index picks the recorded text: 0 is the help file, 1 the key passed at the start, 2 the
    // key passed to the phone book. The library's function fills the buffer and returns the
    // length. Both constructor arguments are evaluated before the string copies the buffer, so the
    // one-line form reads the filled text.
    std::u16string LibraryText(int which)
    {
        char16_t buffer[512] = {};
        const auto text = Library().Proc<size_t (*)(int, char16_t*, size_t)>("PlvTestFaxText");
        return std::u16string(buffer, text(which, buffer, 512));
    }
    // The first number is the answer to the help call, the second the answer to a start. Zero is a
    // refusal in both.
    void SetAnswers(int setHelp, int start)
    {
        Library().Proc<void (*)(int, int)>("PlvTestFaxSetAnswers")(setHelp, start);
    }

    CFaxDataMgr m_data;
    CHelp m_help;
    std::unique_ptr<plvtest::CTestLibrary> m_library;
};

// Reads the folder that the proxy stored under the data key for the current user. Empty text means
// that nothing was stored.
std::u16string FolderValue()
{
    std::u16string folder;
    CCurrentUserRegAccess(kKey).GetString(u"", folder);
    return folder;
}

TEST_F(FaxProxyTest, StartsAFaxJobWithTheDataKeyAndReadsTheLibrarysText)
{
    Library();
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    ASSERT_TRUE(proxy.IsLibraryLoaded());
    std::string text;
    BOOL cancelled = FALSE;
    EXPECT_EQ(proxy.StartDocFax(nullptr, text, &cancelled), 1);
    EXPECT_EQ(text, "0312345678");
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(LibraryText(0), u"C:\\Drivers\\AURHELP.CHM");
    EXPECT_EQ(LibraryText(1), kKey) << "the key in the buffer";
    EXPECT_EQ(FolderValue(), kSharedFolder) << "no description: the shared documents folder alone";
    // INVALID_FILE_ATTRIBUTES has all bits set, so testing the directory bit alone would also
    // succeed for a path that does not exist.
    const DWORD attributes = GetFileAttributesW(kSharedFolder);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << "created";
    // With no options set, a plain start passes just these base bits. TheOptionBits checks what
    // each option adds to them.
    EXPECT_EQ(Library().Proc<UINT (*)()>("PlvTestFaxOptions")(), 0x100020u);
}

TEST_F(FaxProxyTest, TheDataFolderFollowsTheDescriptionsStrings)
{
    for (const char* library : {"PLVFLDR.DLL"})
        ASSERT_TRUE(
            plvtest::InstallBuiltFile(std::string("resources/") + library, u"C:\\Model\\PLVFLDR.DLL"));
    // The default string library is named indirectly: StringRes is an option of the RESDLL
    // feature, and its *Name gives the file, installed above in the folder of the description.
    auto description = plvtest::DescriptionFromText("*DefaultStringDLL: StringRes\n"
                                                    "*Feature: RESDLL\n{\n    *Option: StringRes\n    {\n"
                                                    "        *Name: \"PLVFLDR.DLL\"\n    }\n}\n",
                                                    u"C:\\Model\\test.dxd");
    // The model keeps a bare pointer, so the description is declared before the proxy and outlives
    // it.
    m_data.model.description = description.get();
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::u16string key;
    proxy.GetFaxDataFolderKey(key);
    // The caller gets the registry key, not the folder. The folder itself is the value stored
    // under that key, checked next.
    EXPECT_EQ(key, kKey);
    const std::u16string folder = u"C:\\Users\\Public\\Documents\\PLV Aurora\\Fax Data";
    EXPECT_EQ(FolderValue(), folder);
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FaxProxyTest, TheDataKeyIsEmptyWhenItCannotBeMade)
{
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    // Old text shows that a failure empties the output rather than leaving it alone.
    std::u16string key = u"stale";
    m_data.strings.clear();
    proxy.GetFaxDataFolderKey(key);
    EXPECT_EQ(key, u"") << "no key string";

    // The key string is put back so that the next failure can come only from the folder.
    m_data.strings[20835] = kKey;
    PlvSetSetting("CommonDocumentsFolder", "");
    proxy.GetFaxDataFolderKey(key);
    EXPECT_EQ(key, u"") << "no folder";

    // A file where the folder should be.
    PlvSetSetting("CommonDocumentsFolder", "C:\\Shared");
    HANDLE file = CreateFileW(u"C:\\Shared", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // A directory cannot be created where a file of that name exists, so the folder step fails
    // although both the key text and the path are known.
    proxy.GetFaxDataFolderKey(key);
    EXPECT_EQ(key, u"");
    // The value is still unset after all three failures, so a folder that could not be made is not
    // recorded.
    EXPECT_EQ(FolderValue(), u"") << "nothing stored";
}

// The library hands over a record whose texts lie in its own memory. The proxy must copy them into
// one block and give that memory back, once for each start.
TEST_F(FaxProxyTest, ExtendedStartPacksTheAddressRecordAndFreesTheLibrarysMemory)
{
    Library().Proc<void (*)(int)>("PlvTestFaxSetRecordMode")(1);
    m_data.featureAttributes["PaperSize/DefaultOption"] = {"Letter"};
    m_data.options["PDLKind"] = "PS";
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::string text;
    CFaxAddressBlock block;
    BOOL cancelled = FALSE;
    ASSERT_EQ(proxy.StartDocFaxEx(nullptr, text, block, &cancelled), 1);
    EXPECT_EQ(text, "0312345678");
    EXPECT_EQ(Library().Proc<int (*)()>("PlvTestFaxFrees")(), 1);
    EXPECT_EQ(Library().Proc<HANDLE (*)()>("PlvTestFaxPrinter")(), m_help.printer);
    // The sum is 0x10003C: base 0x100020, 0xC for the extended start with Letter, and 0x10 for
    // PostScript.
    EXPECT_EQ(Library().Proc<UINT (*)()>("PlvTestFaxOptions")(), 0x100020u | 0xC | 0x10)
        << "Letter adds 0xC with the extended start, PostScript 0x10";

    // 72 bytes of head, the list "0311", "0322" and its end (11 units), "Cover" (6), "Last text" (10).
    ASSERT_EQ(block.size, 72u + (11 + 6 + 10) * 2);
    // The head is a 4-byte number, three single bytes, one padding byte and eight 8-byte pointers:
    // 8 + 64 = 72. The texts add 27 units of 2 bytes, so the block has 126 bytes.
    const BYTE* b = block.data.get();
    INT32 filled = 0;
    std::memcpy(&filled, b, 4);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(b[4], 7);
    EXPECT_EQ(b[5], 8);
    EXPECT_EQ(b[6], 9);
    EXPECT_EQ(b[7], 0) << "padding not copied";
    const WCHAR* pointers[8] = {};
    std::memcpy(pointers, b + 8, sizeof pointers);
    // The pointers must lead into the block itself, since the library's memory has been freed by
    // now. The texts follow one another at offsets 72, 72 + 22 = 94 and 94 + 12 = 106.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pointers[0]), b + 72);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pointers[1]), b + 72 + 22);
    EXPECT_EQ(std::u16string(pointers[1]), u"Cover");
    // Texts that the record lacks stay null and take no room in the block.
    for (int i = 2; i < 7; ++i) EXPECT_EQ(pointers[i], nullptr) << i;
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pointers[7]), b + 72 + 22 + 12);
    EXPECT_EQ(std::u16string(pointers[7]), u"Last text");

    std::vector<std::u16string> destinations;
    ASSERT_TRUE(MultiSzToVector(block, destinations));
    EXPECT_EQ(destinations, (std::vector<std::u16string>{u"0311", u"0322"}));

    // A second start for the job leaves only the second block.
    Library().Proc<void (*)(int)>("PlvTestFaxSetRecordMode")(0);
    // The same holder is passed again, still owning the first block of 126 bytes. Afterwards it
    // holds 72 + 22 = 94 bytes.
    ASSERT_EQ(proxy.StartDocFaxEx(nullptr, text, block, &cancelled), 1);
    EXPECT_EQ(block.size, 72u + 11 * 2) << "only the destination list";
    // The counter runs on over both starts, so 2 means one release for each.
    EXPECT_EQ(Library().Proc<int (*)()>("PlvTestFaxFrees")(), 2);
}

TEST_F(FaxProxyTest, AnAddressTextWithoutAnEndInReachGivesNoBlock)
{
    Library().Proc<void (*)(int)>("PlvTestFaxSetRecordMode")(2);
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::string text;
    CFaxAddressBlock block;
    // The holder starts with an old block, to show that it is emptied when the new record cannot
    // be packed. The start itself still counts as successful.
    block.data = std::make_unique<BYTE[]>(4);
    block.size = 4;
    EXPECT_EQ(proxy.StartDocFaxEx(nullptr, text, block, nullptr), 1);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.size, 0u);
    EXPECT_EQ(Library().Proc<int (*)()>("PlvTestFaxFrees")(), 1)
        << "the library's memory is still given back";
    std::vector<std::u16string> destinations{u"stale"};
    // An empty block gives false and also clears the vector, so the stale entry must be gone.
    EXPECT_FALSE(MultiSzToVector(block, destinations));
    EXPECT_TRUE(destinations.empty());
}

TEST_F(FaxProxyTest, TheLibrarysTextIsReadNoFurtherThanItsBuffer)
{
    Library().Proc<void (*)(const char*, int)>("PlvTestFaxSetReply")("", 1);
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::string text;
    ASSERT_EQ(proxy.StartDocFax(nullptr, text, nullptr), 1);
    // The expected text is as long as the whole buffer, which leaves no place for a terminator.
    // The read therefore has to be bounded by the buffer's size.
    EXPECT_EQ(text, std::string(CDFaxHandlerProxy::kFaxBufferSize, 'A'));
}

// A refusal by the library's start sets the cancel flag and returns 0. The caller's text stays as
// it was, and no address block is made.
TEST_F(FaxProxyTest, ALibraryAnsweringZeroCancelsTheJob)
{
    SetAnswers(1, 0);
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::string text = "kept";
    BOOL cancelled = FALSE;
    CFaxAddressBlock block;
    EXPECT_EQ(proxy.StartDocFax(nullptr, text, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(text, "kept");
    // Reset so that the extended start has to set the flag by itself.
    cancelled = FALSE;
    EXPECT_EQ(proxy.StartDocFaxEx(nullptr, text, block, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(block.data, nullptr);
    // A refused start hands over no memory, so there is nothing to release.
    EXPECT_EQ(Library().Proc<int (*)()>("PlvTestFaxFrees")(), 0);
}

// The start would answer 1 if it were reached, so the zero results come from the help call. The
// cancel flag stays false here, which tells this failure from a job that the library refused.
TEST_F(FaxProxyTest, SetHelpFaxAnsweringZeroStopsEveryStartBeforeTheLibraryIsAsked)
{
    SetAnswers(0, 1);
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::string text;
    CFaxAddressBlock block;
    BOOL cancelled = FALSE;
    EXPECT_EQ(proxy.StartDocFax(nullptr, text, &cancelled), 0);
    EXPECT_EQ(proxy.StartDocFaxEx(nullptr, text, block, &cancelled), 0);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Library().Proc<int (*)()>("PlvTestFaxStarts")(), 0);

    CHelp noHelp;
    noHelp.path.clear();
    // The library accepts again, so the zeros below can only come from the empty path and the null
    // provider.
    SetAnswers(1, 1);
    CDFaxHandlerProxy withoutHelp(&noHelp, &m_data);
    EXPECT_EQ(withoutHelp.SetHelpFax(), 0) << "no help file";
    CDFaxHandlerProxy withoutProvider(nullptr, &m_data);
    EXPECT_EQ(withoutProvider.SetHelpFax(), 0);
}

// The library loads, but the extended start returns 0 and keeps the caller's old block, pointer
// and size alike. This differs from a start that ran but gave an unusable record, where the holder
// is emptied.
TEST_F(FaxProxyTest, ALibraryWithoutTheExtendedEntryLeavesTheHolderAlone)
{
    m_data.model.globals["*DFaxDLL:"] = "PLVFAXTNOEX.DLL";
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    ASSERT_TRUE(proxy.IsLibraryLoaded());
    std::string text;
    CFaxAddressBlock block;
    block.data = std::make_unique<BYTE[]>(8);
    block.size = 8;
    const BYTE* before = block.data.get();
    EXPECT_EQ(proxy.StartDocFaxEx(nullptr, text, block, nullptr), 0);
    EXPECT_EQ(block.data.get(), before);
    EXPECT_EQ(block.size, 8u);
}

TEST_F(FaxProxyTest, ThePhoneBookOpensWithTheDataKey)
{
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    std::u16string key;
    proxy.GetFaxDataFolderKey(key);
    // The proxy passes on the key that its caller supplies, so the key is fetched first.
    EXPECT_TRUE(proxy.CallPhonebook(nullptr, key));
    EXPECT_EQ(LibraryText(2), kKey);
}

TEST_F(FaxProxyTest, TheOptionBits)
{
    struct Row
    {
        const char* name;
        const char* keyword;
        const char* value;
        UINT bit;
    } rows[] = {
        {"phone book expansion", "PhonebookExpansion", "True", 0x2},
        {"PostScript", "PDLKind", "PS", 0x10},
        {"PCL XL", "PDLKind", "XL", 0},
        {"re-entry", "ReentryFaxAddress", "On", 0x10000},
        {"restricted multi-address", "RestrictMultiaddressSend", "On", 0x20000},
        {"speed dial", "AddressSpecifyingMethod", "Speeddial", 0x40000},
        {"address book", "AddressSpecifyingMethod", "Addressbook", 0x80000},
        {"UTF-8 job texts", "pfsst_PJLUTF8", "On", 0x200000},
        {"phone book expansion off", "PhonebookExpansion", "False", 0},
    };
    // Each row gets its own data manager, so bits from earlier rows cannot add up. For PostScript
    // the plain flags are 0x100030 and the extended ones 0x100034. A row with bit 0 names a value
    // that must add nothing.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFaxDataMgr data;
        data.options[row.keyword] = row.value;
        CDFaxHandlerProxy proxy(&m_help, &data);
        EXPECT_EQ(proxy.GetFaxFlags(), 0x100020u | row.bit);
        EXPECT_EQ(proxy.GetFaxFlagsEx(), 0x100024u | row.bit);
    }
    CFaxDataMgr a4;
    // A4 leaves the extended flags at their base. Of the 0xC seen with Letter, 0x4 thus belongs to
    // the extended start and 0x8 to Letter.
    a4.featureAttributes["PaperSize/DefaultOption"] = {"A4"};
    EXPECT_EQ(CDFaxHandlerProxy(&m_help, &a4).GetFaxFlagsEx(), 0x100024u);
}

TEST_F(FaxProxyTest, WithoutTheLibraryEveryCallAnswersZero)
{
    // A null library leaves the attribute out, while the last row has it present but empty. The
    // rows with a folder, path or drive show that only a bare file name is accepted.
    struct Row
    {
        const char* name;
        const char* library; // null: no "*DFaxDLL:"
    } rows[] = {
        {"no keyword", nullptr},
        {"missing library", "NOFAX.DLL"},
        {"a path in the name", "..\\model\\PLVFAXT.DLL"},
        {"a folder in the name", "sub\\PLVFAXT.DLL"},
        {"a drive in the name", "Z:PLVFAXT.DLL"},
        {"empty name", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFaxDataMgr data;
        if (row.library) data.model.globals["*DFaxDLL:"] = row.library;
        CDFaxHandlerProxy proxy(&m_help, &data);
        EXPECT_FALSE(proxy.IsLibraryLoaded());
        EXPECT_EQ(proxy.SetHelpFax(), 0);
        std::string text = "kept";
        BOOL cancelled = FALSE;
        CFaxAddressBlock block;
        EXPECT_EQ(proxy.StartDocFax(nullptr, text, &cancelled), 0);
        EXPECT_EQ(proxy.StartDocFaxEx(nullptr, text, block, &cancelled), 0);
        // Having no library is not a cancelled job, so the flag stays false although both starts
        // return 0.
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(text, "kept");
        EXPECT_FALSE(proxy.CallPhonebook(nullptr, u"key"));
    }
    // A null data manager is allowed as well: no library is loaded and the key comes back empty.
    CDFaxHandlerProxy noData(&m_help, nullptr);
    EXPECT_FALSE(noData.IsLibraryLoaded());
    std::u16string key = u"stale";
    noData.GetFaxDataFolderKey(key);
    EXPECT_EQ(key, u"");
}

// A load by bare name would find this file in System32, so the failure shows that the proxy does
// not leave the lookup to the system's search order.
TEST_F(FaxProxyTest, TheSearchPathIsNeverUsed)
{
    // The library on the search path only, under a name the plug-in's folder lacks.
    ASSERT_TRUE(
        plvtest::InstallBuiltFile("framework/model/PLVFAXT.DLL", u"C:\\Windows\\System32\\ONPATH.DLL"));
    m_data.model.globals["*DFaxDLL:"] = "ONPATH.DLL";
    CDFaxHandlerProxy proxy(&m_help, &m_data);
    EXPECT_FALSE(proxy.IsLibraryLoaded());
}

} // namespace
} // namespace Zqpf
