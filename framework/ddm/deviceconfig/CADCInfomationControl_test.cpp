// The device configuration through the stand-in library in the driver folder of a test printer,
// over a facade of tables: the binding, the run's modes, the fixed-feature check, the rules
// and the tray paper.
#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/ddm/deviceconfig/adc_binding.h"
#include "framework/ddm/testhelpers/adc_standin.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/message_box.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace Zqpf {
namespace {

using plvtest::AdcCalls;
using plvtest::TakeAdcLog;

// The table that also takes wide options and lists, as the model does.
class CAdcTable final : public plvtest::CTableManager
{
public:
    // The tables hold narrow text, so the wide option is turned into UTF-8 and goes through the
    // same setter as the others. Tests can then compare each stored value as a plain string.
    HRESULT SetOptionW(const std::string& keyword, const std::u16string& option) override
    {
        return SetOptionString(keyword, WStringToUtf8(option));
    }
    // Names are appended to whatever the caller's list already holds, and the result of
    // GetOptionNames is passed on unchanged, so a failing lookup still reports its own code.
    HRESULT GetOptionNameList(const std::string& keyword, std::list<std::string>& out, DWORD mask) override
    {
        std::vector<std::string> names;
        const HRESULT hr = GetOptionNames(keyword, names, mask);
        out.insert(out.end(), names.begin(), names.end());
        return hr;
    }
    // A feature counts as present here as soon as the options map has an entry for it, whatever
    // its value. A test makes a feature known to the model by giving it a start option.
    HRESULT GetFeatureNames(std::vector<std::string>& names) override
    {
        for (const auto& [name, option] : options) names.push_back(name);
        return S_OK;
    }
};

// The facade with the printer, the string modules and the plug-in's texts.
class CAdcFacade final : public CDataMgr
{
public:
    // Borrowed handle: the fixture's m_printer owns it, and nothing in this class closes it.
    HANDLE printer = nullptr;
    // The text behind string id 8308. With "4530" a run sends the attribute "_ZQZADC_LangId 4530";
    // a test replaces it to see how other texts are taken.
    std::u16string language = u"4530";
    bool GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries) override
    {
        if (kind != "String") return false;
        libraries = u"StringRes";
        return true;
    }
    // The module name is ignored and just one id is known, so a request for another string fails
    // and leaves the caller's text as it was.
    bool LoadString(const std::u16string&, UINT id, std::u16string& text) override
    {
        if (id != 8308) return false;
        text = language;
        return true;
    }
    // These two texts are what the report test finds in "ADCResult": id 30107 gives "read" and id
    // 30108 gives "not read". Other ids fail.
    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        if (id != 30107 && id != 30108) return false;
        text = id == 30107 ? u"read" : u"not read";
        return true;
    }
    HANDLE GetContext() override { return printer; }
};

// Each test gets its own printer, tables and facade. The facade keeps a raw handle and is given
// the address of the table, so both are declared before it and are destroyed after it.
class CADCInfomationControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallTestPrinter(u"ADC Driver", u"ADC Printer", {u"AURC4530.dxd"}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(u"ADC Printer", true, &m_printer));
        ASSERT_TRUE(plvtest::InstallAdcStandIn(""));
        facade.printer = m_printer.get();
        facade.SetDeviceModelMgr(&table);
        table.globals = {{"*DriverADCDLL:", "AURADC.DLL"},
                         {"*AddResoDLL:", "AURRES.DLL"},
                         {"*DeviceDLL:", "plvcomm.so"},
                         {"*SysObjectID:", "1.3.6.1.4.1.99999.1"}};
        table.options = {{"NetworkAddress", "192.0.2.7"}, {"CommunityName", "secret"},
                         {"pfsst_FeatureSet", "ZQ"},      {"GetTrayInfomation", "Mid"},
                         {"ADCResult", ""},               {"CapsPapersChanged", "Off"},
                         {"HardDisk", "False"},           {"HardDisk_ADC", "False"}};
        // The run works through this list of installable features. With HardDisk as the sole
        // entry, the "HardDisk" option shows whether the device's answers were applied.
        table.optionLists["InstallableOptionList"] = {"HardDisk"};
    }
    // The attributes set, as "name value", in order.
    static std::vector<std::string> Attributes(const std::vector<std::string>& log)
    {
        std::vector<std::string> set;
        // A logged line holds the entry name, the device handle and then the attribute with its
        // value. The first two words are dropped because a handle differs from run to run; the
        // rest is taken up to the line end, so a value with blanks, such as the community's length
        // and digest, stays whole.
        for (const std::string& line : AdcCalls(log, "SetAttribute ")) {
            std::istringstream in(line);
            std::string entry, handle, rest;
            in >> entry >> handle;
            std::getline(in >> std::ws, rest);
            set.push_back(rest);
        }
        return set;
    }

    plvtest::CPrinterHandle m_printer;
    CAdcTable table;
    CAdcFacade facade;
};

// --- the binding --------------------------------------------------------------------------------

TEST_F(CADCInfomationControlTest, TheBindingKeepsOnePathWholeAndTheLibraryLoadedWhileADeviceIsOpen)
{
    const std::string path = WStringToUtf8(std::u16string(plvtest::kInstalledDriverFolder) + u"AURADC.DLL");
    EXPECT_FALSE(AdcSetLibraryPath(nullptr));
    // 260 characters need 261 bytes with the terminator. The path has to be refused rather than
    // cut, since a cut path would name another file.
    EXPECT_FALSE(AdcSetLibraryPath(std::string(260, 'x').c_str())) << "a path that does not fit whole";
    EXPECT_TRUE(AdcSetLibraryPath(path.c_str()));
    // Binding the same path again succeeds, so every run may set it without asking first. A
    // different path is refused while the first one is bound.
    EXPECT_TRUE(AdcSetLibraryPath(path.c_str()));
    EXPECT_FALSE(AdcSetLibraryPath("C:\\Other\\AURADC.DLL"));
    EXPECT_TRUE(AdcGetKernelProcs());

    const ADC_HANDLE device = AdcOpenDevice("AURRES.DLL", "plvcomm.so", 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(AdcHeldReferencesForTest(), 1u);
    const HMODULE loaded = GetModuleHandleA(path.c_str());
    ASSERT_NE(loaded, nullptr) << "the library stays loaded between the calls of an open device";
    // One module reference for one open device: the calls made in between must not leave
    // references of their own behind, or the library would stay loaded after the close.
    EXPECT_EQ(PlvModuleReferences(loaded), 1);
    // Starting at 7 makes sure that the 1 checked below was written by the call and was not there
    // before.
    WORD hardDisk = 7;
    plvtest::WriteAdcAnswers("[Value]\nHardDisk=1\n");
    EXPECT_EQ(AdcGetValueBoolean(device, "HardDisk", 0, &hardDisk), 0) << "the handle stays usable";
    EXPECT_EQ(hardDisk, 1);
    EXPECT_EQ(AdcCloseDevice(device), 0);
    EXPECT_EQ(AdcHeldReferencesForTest(), 0u);
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "unloaded with the last device";
    EXPECT_EQ(AdcCloseDevice(device), 87) << "the stand-in refuses a closed handle";
}

TEST_F(CADCInfomationControlTest, ALibraryNameOrPathRefusedMakesTheRunFailBeforeAnyLoad)
{
    // The table entry has to be a plain file name within the driver folder. Four of these names
    // contain a separator, and "." names a folder instead of a file.
    for (const char* name : {"..\\AURADC.DLL", "C:\\AURADC.DLL", ".", "sub\\AURADC.DLL", "sub/AURADC.DLL"}) {
        SCOPED_TRACE(name);
        table.globals["*DriverADCDLL:"] = name;
        EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(1, nullptr), 1);
        EXPECT_TRUE(TakeAdcLog().empty());
    }
    table.globals["*DriverADCDLL:"] = "AURADC.DLL";
    // The binding now holds a foreign path, so the run's own path in the driver folder differs
    // from it and is refused, although the library name in the table is fine again.
    ASSERT_TRUE(AdcSetLibraryPath("C:\\Another\\Folder\\AURADC.DLL")) << "another printer's library first";
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(1, nullptr), 1);
    EXPECT_TRUE(TakeAdcLog().empty());
    EXPECT_EQ(table.options["NetworkAddress"], "192.0.2.7") << "a failed run keeps the user's address";
}

TEST_F(CADCInfomationControlTest, TwoThreadsBindAtOnce)
{
    const std::string path = WStringToUtf8(std::u16string(plvtest::kInstalledDriverFolder) + u"AURADC.DLL");
    // Both threads open and close without waiting for each other, so the number of open devices
    // moves between 0 and 2 and the library may be unloaded by one thread just as the other binds
    // it. Each thread must still get a working handle in all 20 rounds.
    auto run = [&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(AdcSetLibraryPath(path.c_str()));
            const ADC_HANDLE device = AdcOpenDevice("", "", 0);
            EXPECT_NE(device, nullptr);
            DWORD count = 0;
            EXPECT_EQ(AdcGetNumberOfInputTrayInfo(device, &count), 0);
            EXPECT_EQ(AdcCloseDevice(device), 0);
        }
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    // Read after both joins, when no call can be under way. Zero means that the 40 opens were
    // matched by 40 closes.
    EXPECT_EQ(AdcHeldReferencesForTest(), 0u);
}

// --- the run ------------------------------------------------------------------------------------

TEST_F(CADCInfomationControlTest, TheRunsModesSetTheirAttributesAndKeepOrWriteTheAddress)
{
    struct CCase
    {
        const char* name;
        // 1 is the interactive run, 2 fetches the address and 3 runs quietly. The mode decides
        // which attributes are sent and which results reach the model.
        WORD mode;
        const char* open;   // "OpenDevice" result line ("0": null handle), or empty
        INT32 select;
        INT32 result;
        std::vector<std::string> attributes;
        const char* out;     // the address handed back (null: untouched)
        const char* address; // "NetworkAddress" after the run
        const char* hardDisk;
    };
    const std::string c = "_ZQZADC_CommunityName length=6 sha256="
                          "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";
    // Mode 1 stores the reported address on 0 and on 8, but switches HardDisk on just for 0. Mode
    // 2 hands the address back on 0 and stores nothing. Mode 3 applies HardDisk on 0, and neither
    // stores nor hands back an address. Modes 2 and 3 send the stored address as the one to try;
    // mode 3 adds a timeout of 1 and no retries.
    const CCase cases[] = {
        {"interactive, open fails", 1, "0", 0, 1, {}, "", "192.0.2.7", "False"},
        {"interactive", 1, "", 0, 0, {"_ZQZADC_LangId 4530", "_ZQZADC_Mode 1", c}, "198.51.100.4", "198.51.100.4",
         "True"},
        {"interactive, accepted with 8", 1, "", 8, 8, {"_ZQZADC_LangId 4530", "_ZQZADC_Mode 1", c}, "198.51.100.4",
         "198.51.100.4", "False"},
        {"address only", 2, "", 0, 0,
         {"_ZQZADC_LangId 4530", "_ZQZADC_Mode 2", "_ZQZADC_EWSTryAddress 192.0.2.7", c}, "198.51.100.4",
         "192.0.2.7", "False"},
        {"address only, accepted with 8", 2, "", 8, 8,
         {"_ZQZADC_LangId 4530", "_ZQZADC_Mode 2", "_ZQZADC_EWSTryAddress 192.0.2.7", c}, nullptr, "192.0.2.7",
         "False"},
        {"quiet", 3, "", 0, 0,
         {"_ZQZADC_LangId 4530", "_ZQZADC_Mode 3", "_ZQZADC_EWSTryAddress 192.0.2.7", "_ZQZADC_RetrTimeout 1",
          "_ZQZADC_RetrRetries 0", c},
         nullptr, "192.0.2.7", "True"},
        {"quiet, selection fails", 3, "", 5, 5,
         {"_ZQZADC_LangId 4530", "_ZQZADC_Mode 3", "_ZQZADC_EWSTryAddress 192.0.2.7", "_ZQZADC_RetrTimeout 1",
          "_ZQZADC_RetrRetries 0", c},
         nullptr, "192.0.2.7", "False"},
    };
    for (const CCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Earlier rows may have written both options, so they are put back before each run.
        // Otherwise a "True" or a new address could be left over from the row before.
        table.options["NetworkAddress"] = "192.0.2.7";
        table.options["HardDisk"] = "False";
        std::string answers = "[Result]\nSelectDevice=" + std::to_string(k.select) + "\n";
        if (*k.open) answers += std::string("OpenDevice=") + k.open + "\n";
        answers += "[Value]\n_ZQZADC_NetworkAddress=198.51.100.4\n_ZQZADC_CommunityName=secret\nHardDisk=1\n";
        plvtest::WriteAdcAnswers(answers);
        // The marker tells an address that was not touched from one that was emptied: when the
        // open fails in mode 1 the string comes back as "", while mode 3 leaves the marker in
        // place.
        std::string out = "untouched";
        EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(k.mode, &out), k.result);
        const std::vector<std::string> log = TakeAdcLog();
        EXPECT_EQ(Attributes(log), k.attributes);
        EXPECT_EQ(out, k.out ? k.out : "untouched");
        EXPECT_EQ(table.options["NetworkAddress"], k.address);
        EXPECT_EQ(table.options["CommunityName"], "secret");
        EXPECT_EQ(table.options["HardDisk"], k.hardDisk);
        // A null handle must not be closed, so a row whose open fails expects no CloseDevice call,
        // and the others expect exactly one.
        const size_t opened = *k.open ? 0 : 1;
        EXPECT_EQ(AdcCalls(log, "CloseDevice").size(), opened) << "closed once on every path that opened it";
        EXPECT_EQ(AdcHeldReferencesForTest(), 0u);
        EXPECT_EQ(table.options["CapsPapersChanged"], "Off") << "only the report marks the caches";
    }
}

TEST_F(CADCInfomationControlTest, TheReportSetsTheCachesTheTrayInformationAndTheResultText)
{
    struct CCase
    {
        const char* name;
        const char* answers;
        INT32 result;
        const char* state;
        const char* caps;
        const char* text;
    };
    // The three texts move apart by result. 0 sets both switches to "On" and says "read"; 8 has
    // the tray information "On" but leaves the caches "Off" and says "not read"; 1 leaves both
    // "Off".
    const CCase cases[] = {
        {"read", "[Value]\n_ZQZADC_NetworkAddress=198.51.100.4\n_ZQZADC_CommunityName=other\n", 0, "On", "On",
         "read"},
        {"accepted with 8",
         "[Result]\nSelectDevice=8\n[Value]\n_ZQZADC_NetworkAddress=198.51.100.4\n_ZQZADC_CommunityName=secret\n", 8,
         "On",
         "Off", "not read"},
        {"printer switched off", "[Result]\nOpenDevice=0\n", 1, "Off", "Off", "not read"},
    };
    for (const CCase& k : cases) {
        SCOPED_TRACE(k.name);
        table.options["CapsPapersChanged"] = "Off";
        table.options["NetworkAddress"] = "192.0.2.7";
        table.options["CommunityName"] = "secret";
        plvtest::WriteAdcAnswers(k.answers);
        EXPECT_EQ(CADCInfomationControl(nullptr, &facade).ExecuteAndReport(nullptr), k.result);
        EXPECT_EQ(table.options["GetTrayInfomation"], k.state);
        EXPECT_EQ(table.options["CapsPapersChanged"], k.caps);
        EXPECT_EQ(table.options["ADCResult"], k.text);
        // Just the row that could not open the device keeps the old address; results 0 and 8 both
        // store the reported one.
        EXPECT_EQ(table.options["NetworkAddress"], k.result == 1 ? "192.0.2.7" : "198.51.100.4");
    }
    EXPECT_EQ(table.options["CommunityName"], "secret");
    (void)TakeAdcLog();
}

TEST_F(CADCInfomationControlTest, DeviceTextsAreCheckedBeforeTheyReachTheModel)
{
    // A language text without leading digits sets no language; an address with a blank or
    // without a terminator is not kept.
    facade.language = u"Version 4530";
    plvtest::WriteAdcAnswers("[Value]\n_ZQZADC_NetworkAddress=a b\n_ZQZADC_CommunityName=secret\n");
    std::string out;
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(1, &out), 0);
    std::vector<std::string> attributes = Attributes(TakeAdcLog());
    ASSERT_FALSE(attributes.empty());
    // The language attribute is normally sent first. "Version 4530" does not begin with a digit,
    // so no language is sent and the mode moves to the front.
    EXPECT_EQ(attributes.front(), "_ZQZADC_Mode 1");
    EXPECT_EQ(table.options["NetworkAddress"], "192.0.2.7");
    // An address with a blank is refused for the caller as well: the run succeeds with 0, yet the
    // string it hands back is empty.
    EXPECT_EQ(out, "");

    // 300 characters are more than the run's buffer takes. The 255 handed back, with a terminator,
    // make 256 bytes, so the read ends at the buffer and does not run on.
    plvtest::WriteAdcAnswers("[Value]\n_ZQZADC_NetworkAddress=" + std::string(300, '7') +
                             "\n_ZQZADC_CommunityName=secret\n");
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(1, &out), 0);
    EXPECT_EQ(out.size(), 255u) << "read within its buffer";
    (void)TakeAdcLog();
}

TEST_F(CADCInfomationControlTest, RunForAddressKeepsTheReportedAddressAndNeverTheGivenCommunity)
{
    plvtest::WriteAdcAnswers("[Value]\n_ZQZADC_NetworkAddress=198.51.100.9\nHardDisk=1\n");
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).RunForAddress("203.0.113.5", "public"), 0);
    const std::vector<std::string> attributes = Attributes(TakeAdcLog());
    EXPECT_NE(std::find(attributes.begin(), attributes.end(), "_ZQZADC_EWSTryAddress 203.0.113.5"),
              attributes.end());
    EXPECT_EQ(table.options["NetworkAddress"], "198.51.100.9");
    EXPECT_EQ(table.options["CommunityName"], "secret");
    EXPECT_EQ(table.options["HardDisk"], "True");
    EXPECT_EQ(table.options["CapsPapersChanged"], "On");

    plvtest::WriteAdcAnswers("[Result]\nSelectDevice=4\n");
    // A failing selection leaves the model as the first call set it, so the address of that run is
    // still there.
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).RunForAddress("203.0.113.5", "public"), 4);
    EXPECT_EQ(table.options["NetworkAddress"], "198.51.100.9");
    (void)TakeAdcLog();
}

TEST_F(CADCInfomationControlTest, AnAnswerAgainstAFixedFeatureAppliesNothing)
{
    // The fixed feature stands between two free ones. This shows that the whole list is checked
    // before the first option is written, not entry by entry.
    table.optionLists["InstallableOptionList"] = {"DuplexOption", "HardDisk", "RamDisk"};
    table.options["DuplexOption"] = "False";
    table.options["RamDisk"] = "False";
    // "NotChange" fixes HardDisk to its default option, "False". The device answers HardDisk=1,
    // which would be "True", and that is the conflict.
    table.featureAttributes[{"HardDisk", "*CustomizeFlag:"}] = {"NotChange"};
    table.featureAttributes[{"HardDisk", "DefaultOption"}] = {"False"};
    plvtest::WriteAdcAnswers("[Value]\nDuplexModule=1\nHardDisk=1\nRamDisk=1\n_ZQZADC_NetworkAddress=x\n");
    // Records of earlier message boxes may still be in the list, so the test counts the increase:
    // one box for the conflict, and none for the second run.
    const size_t before = PlvMessageBoxRecords().size();
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, nullptr), 1);
    EXPECT_EQ(table.options["DuplexOption"], "False") << "an entry before the conflict is not applied either";
    EXPECT_EQ(table.options["RamDisk"], "False");
    EXPECT_EQ(PlvMessageBoxRecords().size(), before + 1);

    // Fixed to the answered option: no conflict.
    table.featureAttributes[{"HardDisk", "DefaultOption"}] = {"True"};
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, nullptr), 0);
    EXPECT_EQ(table.options["DuplexOption"], "True");
    EXPECT_EQ(table.options["HardDisk"], "True");
    EXPECT_EQ(PlvMessageBoxRecords().size(), before + 1);
    (void)TakeAdcLog();
}

// --- the rules ----------------------------------------------------------------------------------

TEST_F(CADCInfomationControlTest, TheRulesTurnTheDevicesAnswersIntoOptions)
{
    struct CCase
    {
        const char* name;
        std::vector<std::string> list;
        std::string values;
        // An expected "" is an answer that was set to empty text, as for the unreadable cabinet.
        // That is different from "(none)", where the run gave no answer for the feature.
        std::map<std::string, std::string> expected; // "(none)": not set
        void (*prepare)(CAdcTable& t) = nullptr;
    };
    // MonopolyMailboxBin is a bit mask: 4 is bit 2, the third mailbox, so the permission for
    // mailbox 3 is "False" while mailbox 1, whose bit is clear, gets "True". The phone book counts
    // as expanded from 999 on. Paper groups 0 and 6 lie outside the known ones and give no answer,
    // whereas 3 gives "Legal13".
    const CCase cases[] = {
        {"mailbox 3 with bit value 4", {"PermissionMailbox3", "PermissionMailbox1"}, "MonopolyMailboxBin=4\n",
         {{"PermissionMailbox3", "False"}, {"PermissionMailbox1", "True"}}},
        {"phone book 998", {"PhonebookExpansion"}, "FAXMaxSpeedDial=998\n", {{"PhonebookExpansion", "False"}}},
        {"phone book 999", {"PhonebookExpansion"}, "FAXMaxSpeedDial=999\n", {{"PhonebookExpansion", "True"}}},
        {"paper group 0", {"RegionalPaperSetting"}, "PaperSizeGroupSetting=0\n", {{"RegionalPaperSetting", "(none)"}}},
        {"paper group 6", {"RegionalPaperSetting"}, "PaperSizeGroupSetting=6\n", {{"RegionalPaperSetting", "(none)"}}},
        {"paper group 3", {"RegionalPaperSetting"}, "PaperSizeGroupSetting=3\n", {{"RegionalPaperSetting", "Legal13"}}},
        {"a ROM limit missing on the second option", {"ROMVersion"},
         "PrinterRomVersionMajor=3\nPrinterRomVersionMinor=0\nPrinterRomVersionRevision=0\n",
         {{"ROMVersion", "(none)"}},
         [](CAdcTable& t) {
             // Version 3.0.0 is past V1's limit of 2.0.0, so the search moves on to V2. V2 has no
             // limit, and the run then gives no answer instead of going on to V3.
             t.optionLists["ROMVersion"] = {"V1", "V2", "V3"};
             t.optionAttributes[{"ROMVersion", "V1", "*Ildamar_ROMLimit:"}] = {"2.0.0"};
         }},
        {"a ROM version below the first limit", {"ROMVersion"},
         "PrinterRomVersionMajor=1\nPrinterRomVersionMinor=200\nPrinterRomVersionRevision=3\n",
         {{"ROMVersion", "V1"}},
         [](CAdcTable& t) {
             t.optionLists["ROMVersion"] = {"V1", "V2"};
             // 1.200.3 packs to 0x01C803, which is below 0x020000 for 2.0.0, so V1 is chosen. The
             // large minor part must not outweigh the smaller major part.
             t.optionAttributes[{"ROMVersion", "V1", "*Ildamar_ROMLimit:"}] = {"2.0.0"};
         }},
        {"tray rule A, the cabinet unreadable", {"TrayComposition"}, "InTrayEx1=1\nInTrayExistSTM=!5\n",
         {{"TrayComposition", ""}}},
        {"tray rule A, the cabinet's code 3", {"TrayComposition"}, "InTrayEx1=1\nInTrayExistSTM=!3\n",
         {{"TrayComposition", "2Tray"}}},
        {"tray rule A, nothing answered", {"TrayComposition"}, "", {{"TrayComposition", "2Tray"}},
         [](CAdcTable& t) { t.featureAttributes[{"TrayComposition", "DefaultOption"}] = {"2Tray"}; }},
        {"tray rule B, five trays and a feeder", {"TrayComposition"}, "InTrayExistHCF=1\n",
         {{"TrayComposition", "3Tray"}},
         [](CAdcTable& t) {
             // This option switches the tray rule; without it rule A applies. The loop below turns
             // "TrayCount" into the count the device reports, so five trays with a feeder give
             // "3Tray" and four give "2TrayCabinet".
             t.options["pfsst_ADCInputTrayPattern"] = "PatternB";
             t.options["TrayCount"] = "5";
         }},
        {"tray rule B, four trays and a feeder", {"TrayComposition"}, "InTrayExistHCF=1\nInTrayExistSTM=0\n",
         {{"TrayComposition", "2TrayCabinet"}},
         [](CAdcTable& t) {
             t.options["pfsst_ADCInputTrayPattern"] = "PatternB";
             t.options["TrayCount"] = "4";
         }},
        {"finisher 5 without a folding option", {"Finisher"}, "FinisherType=5\nFinisherFolder=1\n",
         {{"Finisher", "DFinisher"}, {"TriFoldOutputTray", "(none)"}}},
        {"finisher 5 with a folding option", {"Finisher"}, "FinisherType=5\nFinisherFolder=1\n",
         {{"Finisher", "DFinisherFold"}, {"TriFoldOutputTray", "True"}},
         [](CAdcTable& t) { t.optionLists["Finisher"] = {"None", "DFinisher", "DFinisherFold"}; }},
        {"the first right top tray without offset stacking", {"C3FinTopTray_Offset"},
         "FinisherType=9\nNumberOfOutputTray=3\nOutputTrayName=Left Tray\nOutputTrayName.1=Right Top Tray\n"
         "OutputTrayName.2=Right Top Tray\nOutputOffsetStacking=0\nOutputOffsetStacking.2=1\n",
         {{"C3FinTopTray_Offset", "False"}}},
        {"booklets 80 within 50", {"MaxBookletNumber"}, "FinisherBookletImpression=80\n",
         {{"MaxBookletNumber", "MaxBookletNum_50"}},
         [](CAdcTable& t) { t.featureAttributes[{"MaxBookletNumber", "*MaxValue:"}] = {"50"}; }},
        {"booklets beyond three digits", {"MaxBookletNumber"}, "FinisherBookletImpression=1000\n",
         {{"MaxBookletNumber", "(none)"}}},
        {"a passcode length of 7", {"MinDigitPasscode"}, "MinPasswordLength=7\n", {{"MinDigitPasscode", "7"}}},
        {"a passcode length of 150", {"MinDigitPasscode"}, "MinPasswordLength=150\n",
         {{"MinDigitPasscode", "(none)"}}},
        {"punch 2 and 4", {"HolePunchingSettings"}, "FinisherPunchHole2=1\nFinisherPunchHole4=1\n",
         {{"HolePunchingSettings", "2_4_Holes"}}},
        {"the diffusion's -1 and dual colour", {}, "DiffusionValueOfInitialLightK=-1\nDiffusionValueOfInitialDarkM=12\n"
         "DiffusionValueOfInitialDarkC=100\nPrintLimitedColorSetting=2\n",
         {{"Config_DiffusionValue_BlackLow", "0"}, {"Config_DiffusionValue_MagentaHigh", "12"},
          {"Config_DiffusionValue_CyanHigh", "(none)"}, {"DualColorPrint", "On"}}},
    };
    // Among the later rows are range edges: 80 booklets are held to the maximum of 50, 1000 gives
    // no answer, a passcode length of 150 is dropped while 7 is taken, and a diffusion of -1
    // becomes "0" while 100 is left out.
    for (const CCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The tables are cleared because the rows change them through prepare. The shared tray
        // list goes in before prepare runs, so a row can still replace any list.
        table.optionLists.clear();
        table.optionLists["InstallableOptionList"] = k.list;
        table.optionLists["TrayComposition"] = {"1Tray", "2Tray", "2TrayCabinet", "3Tray", "4Tray", "4TrayHC"};
        table.optionAttributes.clear();
        table.featureAttributes.clear();
        table.options.erase("pfsst_ADCInputTrayPattern");
        std::string trays;
        if (k.prepare) k.prepare(table);
        if (table.options.count("TrayCount")) trays = "[Tray]\nCount=" + table.options["TrayCount"] + "\n";
        // The extended tray entry is made to fail with 1, which keeps tray paper out of these
        // rows. The tray section has to come last, since lines after its heading would no longer
        // count as values.
        plvtest::WriteAdcAnswers("[Result]\nGetInputTrayInfoEx=1\n[Value]\n" + k.values + trays);
        // The run is kept as a named object because its answers are read after Execute. Checking
        // them instead of the table also shows features that were left without an answer.
        CADCInfomationControl run(nullptr, &facade);
        (void)run.Execute(3, nullptr);
        for (const auto& [feature, option] : k.expected) {
            const auto it = run.GetAnswers().find(feature);
            EXPECT_EQ(it == run.GetAnswers().end() ? "(none)" : it->second, option) << feature;
        }
        (void)TakeAdcLog();
    }
    // Each lower part takes 8 bits, so 1.2.3 becomes 0x010203. The major part has 16 bits, which
    // 70000 exceeds, and 256 does not fit into 8. Text that is refused gives 0, as does the run of
    // 32 digits.
    EXPECT_EQ(ParseVersionText("1.2.3"), 0x010203u);
    EXPECT_EQ(ParseVersionText("70000.1"), 0u) << "a major part beyond 16 bits";
    EXPECT_EQ(ParseVersionText("1.256"), 0u);
    EXPECT_EQ(ParseVersionText(std::string(32, '1')), 0u);
}

// --- the tray paper -----------------------------------------------------------------------------

TEST_F(CADCInfomationControlTest, TheTrayPaperLandsInThePerTrayVariables)
{
    table.optionLists["InstallableOptionList"] = {};
    table.optionLists["PaperSize"] = {"SpecifySize", "A4", "A3", "Hidden"};
    // Dimensions are in hundredths of a millimetre: A4 is 210 by 297 mm, hence 21000 and 29700.
    table.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"21000", "29700"};
    table.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"29700", "42000"};
    // The medium code lets a size be found without its dimensions. The record at index 3 measures
    // 50000 by 60000, which matches no option, but its code 3 makes it A3.
    table.optionAttributes[{"PaperSize", "A3", "*pfvMediumSize:"}] = {"3"};
    table.optionLists["PaperType"] = {"Plain", "Glossy"};
    table.optionAttributes[{"PaperType", "Plain", "*IldamarName:"}] = {"stationery"};
    table.optionAttributes[{"PaperType", "Glossy", "*IldamarName:"}] = {"glossy"};
    // With this composition indexes 0 to 3 are trays 1 to 4, index 4 is skipped and index 5 is
    // tray 7.
    table.options["TrayComposition"] = "4Tray";
    const std::string longName(64, 'g');
    // A record is width, length, type, colour and medium code. Index 1 is A4 with its sides
    // swapped, so it keeps the size and becomes "SEF". Index 2 fits no size and turns into
    // "*Size:10000,10500". The direction does not follow from width below length alone: 10000 by
    // 10500 is "SEF", 12000 by 30000 is "LEF".
    plvtest::WriteAdcAnswers("[Tray]\nCount=6\n"
                             "0=21000,29700,stationery,white,0\n"
                             "1=29700,21000,customPaper(Glossy),custom1(Sky),0\n"
                             "2=10000,10500,CUSTOMPAPER(x),Custom1(x),0\n"
                             "3=50000,60000,customPaper(),pink,3\n"
                             "4=1,1,stationery,white,0\n"
                             "5=12000,30000," + longName + ",red,0\n");
    // The device reports a type name of 64 characters and the option has 63. They still match, so
    // the name is cut to 63 characters and a terminator before it is compared.
    table.optionLists["PaperType"].push_back(std::string(63, 'g'));
    table.optionAttributes[{"PaperType", std::string(63, 'g'), "*IldamarName:"}] = {std::string(63, 'g')};
    // Type names are matched with their case: "customPaper(Glossy)" finds Glossy and
    // "CUSTOMPAPER(x)" finds Thick. The text in brackets becomes that option's custom name.
    // Colours are as strict, so "custom1(Sky)" is Custom01 while "Custom1(x)" ends as
    // "*Undefined".
    table.optionAttributes[{"PaperType", "Glossy", "*IldamarName:"}] = {"customPaper"};
    table.optionLists["PaperType"].push_back("Thick");
    table.optionAttributes[{"PaperType", "Thick", "*IldamarName:"}] = {"CUSTOMPAPER"};
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, nullptr), 0);
    const std::vector<std::string> log = TakeAdcLog();
    std::vector<std::string> read;
    // The tray index is the last word of the logged line, so everything after the last blank is
    // taken.
    for (const std::string& line : AdcCalls(log, "GetInputTrayInfoEx ")) read.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(read, (std::vector<std::string>{"0", "1", "2", "3", "5"})) << "index 4 is never read";
    const std::map<std::string, std::string> expected = {
        {"PaperSize_Tray1", "A4"},           {"PaperDirection_Tray1", "LEF"},
        {"PaperType_Tray1", "Plain"},        {"PaperColor_Tray1", "White"},
        {"PaperWidth_Tray1", "21000"},       {"PaperLength_Tray1", "29700"},
        {"PaperSize_Tray2", "A4"},           {"PaperDirection_Tray2", "SEF"},
        {"PaperType_Tray2", "Glossy"},       {"PaperColor_Tray2", "Custom01"},
        {"Glossy_CustomName", "Glossy"},     {"Custom01_CustomName", "Sky"},
        {"PaperSize_Tray3", "*Size:10000,10500"}, {"PaperDirection_Tray3", "SEF"},
        {"PaperType_Tray3", "Thick"},        {"Thick_CustomName", "x"},
        {"PaperColor_Tray3", "*Undefined"},
        {"PaperSize_Tray4", "A3"},           {"PaperColor_Tray4", "Pink"},
        {"PaperSize_Tray7", "*Size:12000,30000"}, {"PaperDirection_Tray7", "LEF"},
        {"PaperType_Tray7", std::string(63, 'g')},
    };
    for (const auto& [variable, text] : expected) EXPECT_EQ(table.options[variable], text) << variable;
    // Asked with count, because indexing the map with a missing key would create the entry and
    // hide the difference between absent and empty.
    EXPECT_EQ(table.options.count("PaperSize_Tray5"), 0u);

    // "4TrayHC" moves indexes 2 and 3 to trays 5 and 6; a failing record applies none of them.
    table.options["TrayComposition"] = "4TrayHC";
    plvtest::WriteAdcAnswers("[Tray]\nCount=4\n0=21000,29700,stationery,white,0\n1=21000,29700,stationery,white,0\n"
                             "2=21000,29700,stationery,white,0\n3=21000,29700,stationery,white,0\n");
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, nullptr), 0);
    EXPECT_EQ(table.options["PaperWidth_Tray5"], "21000");
    EXPECT_EQ(table.options["PaperWidth_Tray6"], "21000");
    table.options["PaperWidth_Tray1"] = "kept";
    table.optionLists["InstallableOptionList"] = {"HardDisk"};
    table.options["HardDisk"] = "False";
    // Three trays are announced but just one record is given, so reading index 1 fails. The good
    // record at index 0 is then dropped too, and "PaperWidth_Tray1" keeps its marker, while the
    // run still returns 0.
    plvtest::WriteAdcAnswers("[Value]\nHardDisk=1\n[Tray]\nCount=3\n0=21000,29700,stationery,white,0\n");
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, nullptr), 0);
    EXPECT_EQ(table.options["PaperWidth_Tray1"], "kept");
    EXPECT_EQ(table.options["HardDisk"], "True") << "the installed options stay applied";
    (void)TakeAdcLog();
}

TEST_F(CADCInfomationControlTest, ALibraryWithoutTheExtendedTrayEntriesIsAskedThePlainCount)
{
    ASSERT_TRUE(plvtest::InstallAdcStandIn("[Tray]\nCount=1\n0=21000,29700,stationery,white,9\n", "AURADC_plain.DLL"));
    table.optionLists["PaperSize"] = {"A4"};
    table.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"21000", "29700"};
    EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, nullptr), 0);
    const std::vector<std::string> log = TakeAdcLog();
    // The blank at the end of the searched names matters: without it "GetInputTrayInfo" would also
    // match calls of the extended entry, whose name begins the same way.
    EXPECT_EQ(AdcCalls(log, "GetNumberOfInputTrayInfo ").size(), 1u);
    EXPECT_EQ(AdcCalls(log, "GetInputTrayInfo ").size(), 1u);
    EXPECT_EQ(table.options["PaperSize_Tray1"], "A4") << "the plain record has no medium code";
}

} // namespace
} // namespace Zqpf
