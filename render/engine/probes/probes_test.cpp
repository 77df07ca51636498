/*
 * Exercises the device, host and resource-library probes against a fake settings model and
 * simulated system settings. The fixture links a context to a plug-in PDEV and that to the model,
 * so a test changes what the probes read by editing the model's maps. Command line, user name,
 * registry and printer data lie outside the fixture; the tests set them before calling a probe.
 * Most cases are rows of input and expected answer, chosen at the edges: wrong case, stray blanks,
 * absent values and buffers that are too small.
 */
#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/probes/host_probes.h"
#include "render/engine/probes/resource_module.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/testhelpers/test_printers.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>

namespace {

// A settings model that knows a few description keywords and option attributes.
class CKeywordModel : public Zqpf::CDeviceModelMgr
{
public:
    // Keys are stored with their leading asterisk and closing colon, exactly as the readers ask
    // for them.
    std::map<std::string, std::string> globals;
    std::map<std::string, std::string> options;
    std::map<std::string, std::string> attributes; // "feature|option|key"

    // A missing key returns E_FAIL and leaves value untouched, which is how the tests stand in for
    // a keyword absent from the description.
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto it = globals.find(attribute);
        if (it == globals.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override
    {
        const auto it = options.find(feature);
        if (it == options.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    // The three names are joined with bars into one map key, so feature "Copies", option "Range"
    // and "*MinValue:" look up "Copies|Range|*MinValue:". The value is appended to the list, so
    // whatever the caller had in it stays in front.
    HRESULT GetOptionAttributeString(const std::string& feature, const std::string& option,
                                     const std::string& key, std::list<std::string>& values) override
    {
        const auto it = attributes.find(feature + "|" + option + "|" + key);
        if (it == attributes.end()) return E_FAIL;
        values.push_back(it->second);
        return S_OK;
    }
};

class XLProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in PDEV points at m_model, which is declared before it and therefore destroyed
        // after it.
        m_plugin.m_pDeviceModel = &m_model;
        // The remaining fields of the context stay zero from its initializer; a test that needs
        // more must set it itself.
        m_pdev.leadingMagic = m_pdev.trailingMagic = kXLPDEVMagic;
        m_pdev.pluginPdev = &m_plugin;
    }
    CKeywordModel m_model;
    COemPDEVUni m_plugin;
    XLPDEV m_pdev{};
};

// The host program by the command line's first argument, in any case.
TEST_F(XLProbesTest, HostPrograms)
{
    // The rows cover a path in front of the name, a quoted path with a blank in it, upper case and
    // a missing extension. "LegacyApp.exe" and "legacyap" are both listed because only eight
    // characters count, while "legacy.exe" is cut to "legacy.e" and is not.
    struct Row
    {
        const char* commandLine;
        std::u16string name;
        int splwow64;
        int listed;
    } rows[] = {
        {"C:\\Windows\\SPLWOW64.EXE 1234", u"SPLWOW64.EXE", 1, 0},
        {"splwow64", u"splwow64", 1, 0},
        {"C:\\Apps\\LegacyApp.exe /print x", u"LegacyApp.exe", 0, 1},
        {"\"C:\\Program Files\\legacyap\" x", u"legacyap", 0, 1},
        {"C:\\Apps\\legacy.exe", u"legacy.exe", 0, 0},
        {"C:\\Apps\\plvhost.exe", u"plvhost.exe", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        PlvSetSetting("CommandLine", row.commandLine);
        // The probe hands over a buffer that the caller must free; the holder does so at the end
        // of each row.
        CXLBufferPtr<WCHAR> name(XLHostProgramName());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::u16string(name.get()), row.name);
        EXPECT_EQ(XLIsSplwow64Host(), row.splwow64);
        EXPECT_EQ(XLIsListedHostProcess(), row.listed);
    }
    // The setting outlives the row that made it, so it is cleared to keep it from reaching later
    // tests.
    PlvClearSetting("CommandLine");
    char code[25] = {};
    // The null test comes first and gives -1, a byte count below 1 gives -2. In the last call 18
    // bytes need 24 Base64 characters, but an output of 10 leaves only 9 beside the terminator, so
    // the result is -3.
    EXPECT_EQ(XLEncodeHostName(nullptr, 18, code, 25), -1);
    EXPECT_EQ(XLEncodeHostName(reinterpret_cast<const BYTE*>("x"), 0, code, 25), -2);
    EXPECT_EQ(XLEncodeHostName(reinterpret_cast<const BYTE*>("abcdefghijklmnopqr"), 18, code, 10), -3);
}

// The user name of job records: "System" takes the machine's logon name when it fits, leading
// blanks go, and nothing left is "UnknownUser".
TEST_F(XLProbesTest, DefaultUserNames)
{
    const std::u16string winlogon = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\";
    // "a logon name too long" has 21 characters and needs 22 with its terminator, more than the 16
    // offered, so the fixed text is expected. In the last row the literal is split before "ann"
    // because a hex escape would otherwise take the "a" as another digit.
    struct Row
    {
        const char* user;
        const char16_t* logon; // null: no value
        DWORD size;
        std::u16string expected;
    } rows[] = {
        {"jo", nullptr, 64, u"jo"},
        {"system", u"kiosk", 64, u"kiosk"},
        {"SYSTEM", nullptr, 64, u"UnknownUser"},
        {"system", u"a logon name too long", 16, u"UnknownUser"},
        {"\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80", nullptr, 64, u"UnknownUser"},
        {"  \xE3\x80\x80"
         "ann",
         nullptr, 64, u"ann"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.user);
        PlvSetSetting("UserName", row.user);
        // Clears the logon name of the row before; without this the "SYSTEM" row would find
        // "kiosk" instead of nothing.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, winlogon.c_str());
        if (row.logon) plvtest::SetMachineString(winlogon, u"DefaultUserName", row.logon);
        WCHAR buffer[64] = {};
        // The size goes in as the capacity and comes back as the length without the terminator, so
        // it is set afresh for each row.
        DWORD size = row.size;
        ASSERT_EQ(XLGetDefaultUserName(buffer, &size), 1);
        EXPECT_EQ(std::u16string(buffer), row.expected);
        EXPECT_EQ(size, row.expected.size());
    }
    PlvClearSetting("UserName");
    WCHAR tiny[4] = {};
    DWORD size = 4;
    // "UnknownUser" needs 12 characters with its terminator, so a capacity of 4 is refused before
    // any name is looked up.
    EXPECT_EQ(XLGetDefaultUserName(tiny, &size), 0);
}

// Capability bits by their keys' values; three bits always, 0x2000 never.
TEST_F(XLProbesTest, CapabilityBits)
{
    // Two values are near misses, one in lower case and one with a trailing blank, and must not
    // count as support.
    m_model.globals = {{"*CapSupport_JBA:", "True"},
                       {"*CapSupport_HEISEI_FONT:", "true"},
                       {"*CapSupport_RYOBI_FONT:", "True "},
                       {"*CapSupport_PCL_NEWSECTION_COMMAND:", "True"}};
    // 0x400 has a key that the model lacks, while 0x2000 and 0x1 have no key at all; both cases
    // answer 0.
    struct Row
    {
        DWORD bit;
        int answer;
    } rows[] = {{0x2000000, 1}, {0x1000, 0},  {0x800, 0},   {0xFFFF003C, 1}, {0x400, 0},
                {0x10000, 1},   {0x20000, 1}, {0x40000, 1}, {0x2000, 0},     {0x1, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(XLHasCapSupport(&m_pdev, row.bit), row.answer) << std::hex << row.bit;
    // Works on a copy, so the fixture's context keeps its plug-in PDEV. A fixed bit still answers
    // 1 there, and a bit that needs its key answers 0.
    XLPDEV bare = m_pdev;
    bare.pluginPdev = nullptr;
    EXPECT_EQ(XLHasCapSupport(&bare, 0x10000), 1);
    EXPECT_EQ(XLHasCapSupport(&bare, 0x2000000), 0);
}

// The keyword readers answer 0 only for a value they understand, and leave their output alone
// otherwise.
TEST_F(XLProbesTest, KeywordReaders)
{
    // 0xFF is none of the values the reader yields, so finding it afterwards shows that the output
    // was not written. The lower-case "color" is refused like an absent key.
    struct Row
    {
        const char* value; // null: absent
        int answer;
        BYTE colour;
    } colours[] = {
        {"BW", 0, 1}, {"COLOR", 0, 2}, {"COLORONLY", 0, 18}, {"color", 1, 0xFF}, {nullptr, 1, 0xFF}};
    for (const Row& row : colours) {
        // Erased first so that the row with a null value really runs without the key.
        m_model.globals.erase("*RMColorDevice:");
        if (row.value) m_model.globals["*RMColorDevice:"] = row.value;
        BYTE colour = 0xFF;
        EXPECT_EQ(XLReadColorDeviceKey(&m_pdev, &colour), row.answer);
        EXPECT_EQ(colour, row.colour);
    }
    // "FAX" is present but unknown and gives 0, the same answer as an absent key.
    struct Mode
    {
        const char* value;
        int deviceMode;
    } modes[] = {{"PRINTER", 1}, {"DIRECTFAX", 2}, {"PRINTER_MN", 3}, {"MF_MN", 4}, {"FAX", 0}, {nullptr, 0}};
    for (const Mode& mode : modes) {
        m_model.globals.erase("*RMDeviceMode:");
        if (mode.value) m_model.globals["*RMDeviceMode:"] = mode.value;
        EXPECT_EQ(XLGetDeviceMode(&m_pdev), mode.deviceMode) << (mode.value ? mode.value : "absent");
    }
    // This reader is more lenient than the one for option ranges: it skips a leading blank, takes
    // a plus sign, stops at the first other character and holds a number that is too large at
    // 0x7FFFFFFF. Text without digits counts as 0.
    struct Stream
    {
        const char* value;
        LONG expected;
    } streams[] = {{"2", 2}, {" -12abc", -12}, {"+7", 7}, {"x", 0}, {"99999999999", 0x7FFFFFFF}};
    for (const Stream& s : streams) {
        m_model.globals["*RMFontStream:"] = s.value;
        // Starts at 5, which no row expects, so that the 0 for "x" is seen to be written.
        LONG value = 5;
        EXPECT_EQ(XLReadFontStreamKey(&m_pdev, &value), 0);
        EXPECT_EQ(value, s.expected) << s.value;
    }
    m_model.globals["*RMNieIFDLL:"] = "PLVNIEIF.DLL";
    WCHAR* text = nullptr;
    ASSERT_EQ(XLReadRenderDllKey(&m_pdev, 4, &text), 0);
    EXPECT_EQ(std::u16string(text), u"PLVNIEIF.DLL");
    XLFreeBuffer(text);
    // Set to null again after the free, so that the check below can tell whether a failed read
    // touched the pointer.
    text = nullptr;
    EXPECT_EQ(XLReadRenderDllKey(&m_pdev, 1, &text), 1);
    EXPECT_EQ(XLReadRenderDllKey(&m_pdev, 2, &text), 1);
    EXPECT_EQ(text, nullptr);
    // Option ranges through the current option's keys.
    m_model.options["Copies"] = "Range";
    m_model.attributes = {{"Copies|Range|*MinValue:", "1"}, {"Copies|Range|*MaxValue:", "9999"}};
    LONG low = 0, high = 0;
    ASSERT_EQ(XLGetOptionMinMax(&m_plugin, "Copies", &low, &high), 1);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 9999);
    // With one end gone the whole range is refused, although the minimum could still be read.
    m_model.attributes.erase("Copies|Range|*MaxValue:");
    EXPECT_EQ(XLGetOptionMinMax(&m_plugin, "Copies", &low, &high), 0);
    // No plug-in PDEV: nothing is read.
    XLPDEV bare = m_pdev;
    bare.pluginPdev = nullptr;
    BYTE colour = 0xFF;
    EXPECT_EQ(XLReadColorDeviceKey(&bare, &colour), 1);
    EXPECT_EQ(colour, 0xFF);
}

// The resource-string library: loaded once from the module's own folder, counted, freed at the
// last release; a name that is not a bare file name loads nothing.
TEST_F(XLProbesTest, ResourceLibraryIsLoadedOnceFromTheModulesFolder)
{
    plvrendertest::InstallPrinterWithFiles(u"Resource Printer", {u"RES.DLL"});
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Resource Printer", &printer, &all));
    m_plugin.m_hPrinter = printer;
    // An ASSERT inside the lambda leaves only the lambda, so a failed write is reported but the
    // test goes on. The byte count includes the terminator, as stored text of type REG_SZ should.
    auto setName = [&](const std::u16string& name) {
        ASSERT_EQ(SetPrinterDataW(printer, u"ResourseStringdll", REG_SZ,
                                  reinterpret_cast<const BYTE*>(name.c_str()),
                                  static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    };
    // A parent folder, a drive path and a forward slash each make the name more than a bare file
    // name.
    for (const char16_t* refused : {u"..\\render\\AURSTR.DLL", u"C:\\AURSTR.DLL", u"sub/AURSTR.DLL"}) {
        setName(refused);
        XLLoadResourceModule(&m_plugin);
        EXPECT_EQ(XLGetResourceModule(), nullptr);
        // Released even after a refused load, so that loads and releases stay paired before the
        // counting part begins.
        XLReleaseResourceModule();
    }
    setName(u"AURSTR.DLL");
    XLLoadResourceModule(&m_plugin);
    const HMODULE first = XLGetResourceModule();
    ASSERT_NE(first, nullptr);
    // The second load takes no second handle, whatever the name says by now.
    setName(u"OTHER.DLL");
    // A second handle or a fresh look at the name would show here, since the printer data now
    // names another library.
    XLLoadResourceModule(&m_plugin);
    EXPECT_EQ(XLGetResourceModule(), first);
    DWORD number = 0;
    EXPECT_EQ(XLReadResourceNumber(&number), 1);
    EXPECT_EQ(number, 4530u);
    EXPECT_EQ(XLLoadResourceText(first, 8308), u"4530");
    EXPECT_EQ(XLLoadResourceText(first, 65000), u"") << "no such string";
    EXPECT_EQ(XLLoadResourceText(nullptr, 8308), u"") << "no library";
    // Two loads are outstanding, so the first release must leave the handle in place and only the
    // second may drop it.
    XLReleaseResourceModule();
    EXPECT_EQ(XLGetResourceModule(), first);
    XLReleaseResourceModule();
    EXPECT_EQ(XLGetResourceModule(), nullptr);
    EXPECT_EQ(XLReadResourceNumber(&number), 0);
    // The variable still held 4530, so this shows that a failed read sets it to 0.
    EXPECT_EQ(number, 0u);
    // Room for 8 characters holds 7 and the terminator; the folder is cut to fit and the call
    // still answers 1.
    WCHAR folder[8] = {};
    ASSERT_EQ(XLGetModuleDirectory(folder, 8), 1);
    EXPECT_EQ(std::u16string(folder), Zqpf::PlugInFolder().substr(0, 7));
    ClosePrinter(printer);
}

} // namespace
