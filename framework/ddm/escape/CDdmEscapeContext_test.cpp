// The session served directly, as the document events serve it, over the sample printer with a
// table core: the device configuration's answers through its test seam, the rules of the
// setting table that depend on the core (and the PostScript core's private part), the current
// watermark kept through confirm and save, and the stored font substitution table.
#include "framework/ddm/escape/CDdmEscapeContext.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/testhelpers/adc_standin.h"
#include "framework/ddm/testhelpers/ddm_packets.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/fonts/CFontSubstitute.h"
#include "framework/foundation/printer_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using plvtest::Packet;
using plvtest::ResultOf;

class CDdmEscapeContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::StoreSampleDefaultDevmode());
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        plvtest::AddSampleCore(m_core);
    }
    void TearDown() override
    {
        m_session.reset();
        if (m_printer) ClosePrinter(m_printer);
    }
    INT32 Send(std::vector<BYTE> packet) { return SendFor(packet); }
    // The packet handled; its answer (and its data, in place).
    INT32 SendFor(std::vector<BYTE>& packet)
    {
        EXPECT_TRUE(Zqpf::CDdmEscapeContext::Dispatch(m_session.get(), Helper(), 4608, packet.data(),
                                                      DWORD(packet.size()), m_postScript));
        return ResultOf(packet);
    }
    IPrintCoreHelper* Helper()
    {
        return m_postScript ? static_cast<IPrintCoreHelper*>(static_cast<IPrintCoreHelperPS*>(&m_psCore))
                            : static_cast<IPrintCoreHelperUni*>(&m_core);
    }
    // The setting table read back by interface identifier.
    std::map<WORD, plvtest::CReadEntry> Table()
    {
        std::vector<BYTE> size = Packet(1, 1, 0);
        EXPECT_EQ(SendFor(size), 1);
        std::vector<BYTE> get = plvtest::GetPacket(1, 0, plvtest::DataSizeOf(size));
        EXPECT_EQ(SendFor(get), 1);
        return plvtest::ReadTable(plvtest::DataOf(get));
    }
    void Begin(INT32 mode = 0)
    {
        std::vector<BYTE> open = Packet(0, 1000, mode);
        m_session = Zqpf::CDdmEscapeContext::Create(m_printer, Helper(), 4608, open.data(), DWORD(open.size()));
        ASSERT_TRUE(m_session);
        ASSERT_EQ(ResultOf(open), 1);
        ASSERT_EQ(Send(Packet(0, 1001, 0)), 1);
    }
    static std::vector<BYTE> Options(const std::string& address, const std::string& community)
    {
        std::vector<BYTE> data(1024, 0);
        std::memcpy(data.data(), address.data(), address.size());
        std::memcpy(data.data() + 512, community.data(), community.size());
        return data;
    }
    std::string Option(const char* feature)
    {
        std::string value;
        return m_session->GetModel()->GetOptionString(feature, value) == S_OK ? value : "(none)";
    }

    HANDLE m_printer = nullptr;
    plvtest::CTableHelperUni m_core;
    plvtest::CTableHelperPS m_psCore;
    bool m_postScript = false;
    std::unique_ptr<Zqpf::CDdmEscapeContext> m_session;
};

// The sample printer's default DEVMODE as the PostScript core lays it out: its own part of 120
// bytes, whose size stands in the word at byte 114 of that part, before the plug-in's part.
::testing::AssertionResult StorePostScriptDefaultDevmode(HANDLE printer)
{
    plvtest::CSampleDdm sample;
    if (auto built = sample.Build(); !built) return built;
    constexpr size_t kPublic = sizeof(DEVMODEW);
    constexpr WORD kUnidrvPart = 16, kPostScriptPart = 120;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(sample.Devmode());
    std::vector<BYTE> devmode(bytes, bytes + kPublic);
    devmode.resize(kPublic + kPostScriptPart, 0);
    std::memcpy(devmode.data() + kPublic + 114, &kPostScriptPart, 2);
    devmode.insert(devmode.end(), bytes + kPublic + kUnidrvPart, bytes + sample.Size());
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmDriverExtra = static_cast<WORD>(devmode.size() - kPublic);
    PRINTER_INFO_8W info{dm};
    if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0))
        return ::testing::AssertionFailure() << "SetPrinterW 8: " << GetLastError();
    return ::testing::AssertionSuccess();
}

// The configuration runs through the library in the driver's folder (the stand-in): its result
// codes become the escape's: 0 success (the address the device reports kept, the capability
// caches marked changed, the settings stored), 1 to 8 their own codes, any other failure -10;
// the former address comes back on failure. The community reaches the library but is never kept.
TEST_F(CDdmEscapeContextTest, AnswersTheDeviceConfigurationsCodes)
{
    ASSERT_TRUE(plvtest::InstallAdcStandIn(""));
    struct CRow
    {
        const char* name;
        INT32 run;
        INT32 result;
        const char* address;
    };
    for (const CRow& row : {CRow{"a failure of its own", 3, -29, ""}, CRow{"the last code", 8, -34, ""},
                            CRow{"a code outside 1 to 8", 9, -10, ""},
                            CRow{"success", 0, 1, "198.51.100.9"}}) {
        SCOPED_TRACE(row.name);
        plvtest::WriteAdcAnswers("[Result]\nSelectDevice=" + std::to_string(row.run) +
                                 "\n[Value]\n_ZQZADC_NetworkAddress=198.51.100.9\n");
        Begin();
        EXPECT_EQ(Send(Packet(3, 12, 0, Options("192.0.2.7", "private"))), row.result);
        const std::vector<std::string> log = plvtest::TakeAdcLog();
        const auto set = plvtest::AdcCalls(log, "SetAttribute ");
        EXPECT_TRUE(std::any_of(set.begin(), set.end(), [](const std::string& line) {
            return line.find("_ZQZADC_EWSTryAddress 192.0.2.7") != std::string::npos;
        }));
        EXPECT_TRUE(std::any_of(set.begin(), set.end(), [](const std::string& line) {
            return line.find("_ZQZADC_CommunityName length=7 sha256=") != std::string::npos;
        }));
        EXPECT_EQ(Option("NetworkAddress"), row.address);
        EXPECT_EQ(Option("CapsOtherChanged"), row.run == 0 ? "On" : "Off");
    }
    // A run that succeeds keeps the device's answers in the session's model.
    plvtest::WriteAdcAnswers("[Value]\n_ZQZADC_NetworkAddress=198.51.100.9\nHardDisk=1\n");
    Begin();
    ASSERT_EQ(Option("HardDisk"), "False");
    EXPECT_EQ(Send(Packet(3, 12, 0, Options("192.0.2.7", "private"))), 1);
    EXPECT_EQ(Option("HardDisk"), "True");
    EXPECT_EQ(Option("HardDisk_ADC"), "True");
    EXPECT_EQ(Option("NetworkAddress"), "198.51.100.9");
    (void)plvtest::TakeAdcLog();
    // And the printer keeps them: the next session reads them from its stores.
    Begin();
    EXPECT_EQ(Option("HardDisk"), "True");
    EXPECT_EQ(Option("HardDisk_ADC"), "True");
    EXPECT_EQ(Option("NetworkAddress"), "198.51.100.9");
}

// Without the library that "*DriverADCDLL:" names in the driver's folder: its first code.
TEST_F(CDdmEscapeContextTest, FailsTheConfigurationWithoutItsLibrary)
{
    Begin();
    EXPECT_EQ(Send(Packet(3, 12, 0, Options("192.0.2.7", "public"))), -27);
    EXPECT_EQ(Option("NetworkAddress"), "");
}

// A packet that does not even hold its header, or another escape, is not handled.
TEST_F(CDdmEscapeContextTest, HandlesNoShortPacket)
{
    Begin();
    std::vector<BYTE> packet = Packet(1, 2, 0);
    for (DWORD size : {0u, 15u}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Zqpf::CDdmEscapeContext::Dispatch(m_session.get(), Helper(), 4608, packet.data(), size, false));
        EXPECT_EQ(ResultOf(packet), -10);
        EXPECT_FALSE(Zqpf::CDdmEscapeContext::Create(m_printer, Helper(), 4608, packet.data(), size));
    }
    EXPECT_FALSE(Zqpf::CDdmEscapeContext::Dispatch(m_session.get(), Helper(), 4609, packet.data(),
                                                   DWORD(packet.size()), false));
    EXPECT_EQ(ResultOf(packet), -10);
}

// Interface identifiers 803 (the sample's memory, setting 4355) and 1428 (the fine-line mode,
// setting 8210) are written under the Unidrv core only when their value differs from the one the
// DEVMODE held before the table; under the PostScript core every entry is written. A table that
// changes each one and then writes its old value back shows which: the later entry is skipped
// under Unidrv only.
TEST_F(CDdmEscapeContextTest, SkipsUnchangedMemoryAndFineLineUnderUnidrvOnly)
{
    struct CRow
    {
        const char* name;
        bool postScript;
        INT32 memory;
        INT32 fineLine;
    };
    for (const CRow& row : {CRow{"Unidrv", false, 1024, 1}, CRow{"PostScript", true, 2048, 0}}) {
        SCOPED_TRACE(row.name);
        m_postScript = row.postScript;
        if (row.postScript) {
            ASSERT_TRUE(StorePostScriptDefaultDevmode(m_printer));
            m_psCore.Add("PageSize", {"A3", "A4", "A5", "Letter"}, "A4");
            m_psCore.Add("InputSlot", {"Tray1", "Tray2"});
        }
        Begin();
        const auto before = Table();
        ASSERT_EQ(plvtest::IntOf(before.at(803)), 2048) << "the sample has 2048 MB of memory";
        ASSERT_EQ(plvtest::IntOf(before.at(1428)), 0) << "the fine-line mode is off";
        ASSERT_EQ(Send(Packet(3, 1, 0,
                              plvtest::SettingTable({plvtest::IntEntry(803, 1024), plvtest::IntEntry(803, 2048),
                                                     plvtest::IntEntry(1428, 1), plvtest::IntEntry(1428, 0)}))),
                  1);
        const auto after = Table();
        EXPECT_EQ(plvtest::IntOf(after.at(803)), row.memory);
        EXPECT_EQ(plvtest::IntOf(after.at(1428)), row.fineLine);
        m_session.reset();
    }
}

// Loading the watermark lists at confirm and storing the user's at save go through the current
// watermark: the session puts it back, "wmName" with it, each time.
TEST_F(CDdmEscapeContextTest, KeepsTheCurrentWatermarkThroughConfirmAndSave)
{
    const Zqpf::CCurrentUserRegAccess mark(Zqpf::GetDriverRegistryPath(m_printer) + u"\\WaterMark\\" +
                                           Zqpf::WStringToHex(u"MINE"));
    ASSERT_TRUE(mark.SetDword(u"Order", 0));
    for (const auto& [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"wmType", u"Text"}, {u"wmText", u"users own"}, {u"wmPosition", u"Center"}, {u"wmBorder", u"Off"},
             {u"wmRepeatOnWholePage", u"Off"}, {u"wmTimeFormat", u"Date"}})
        ASSERT_TRUE(mark.SetString(name, value));
    Begin();
    EXPECT_EQ(Option("wmName"), "");
    EXPECT_EQ(Option("wmText"), "") << "the last mark loaded stayed current";
    ASSERT_EQ(Send(Packet(3, 6, 1, plvtest::NameList({"DRAFT"}, false))), 1);
    ASSERT_EQ(Send(Packet(0, 1002, 0)), 1);
    EXPECT_EQ(Option("wmName"), "DRAFT");
    EXPECT_EQ(Option("wmText"), "DRAFT");
    std::u16string text;
    ASSERT_TRUE(mark.GetString(u"wmText", text));
    EXPECT_EQ(text, u"users own") << "the user's mark was stored as it was";
}

// A user mark's name holds at most 63 characters: a longer one is refused when it is applied,
// as the store would not keep it at the save.
TEST_F(CDdmEscapeContextTest, AWatermarkNameLongerThanTheStoreKeepsIsRefusedAtOnce)
{
    Begin();
    EXPECT_EQ(Send(Packet(3, 6, Zqpf::DDMESC_ENTRY_APPLY, plvtest::NameList({std::string(70, 'L')}, false))),
              Zqpf::DDMESC_ERR_FAILED);
    EXPECT_EQ(Send(Packet(3, 6, Zqpf::DDMESC_ENTRY_APPLY, plvtest::NameList({std::string(63, 'L')}, false))), 1);
}

// The printer's stored font substitution table is the session's at confirm, and a save for the
// printer stores the session's whole table: the pairs it did not name stay.
TEST_F(CDdmEscapeContextTest, KeepsTheStoredFontTable)
{
    ASSERT_TRUE(Zqpf::SetPrinterDataBinary(m_printer, u"", u"FontSubTable",
                                           Zqpf::BuildFontSubTable({{u"Arial", u""}, {u"Times", u""}})));
    Begin(1);
    std::vector<BYTE> size = Packet(1, 3, 0);
    ASSERT_EQ(SendFor(size), 1);
    std::vector<BYTE> get = plvtest::GetPacket(3, 0, plvtest::DataSizeOf(size));
    ASSERT_EQ(SendFor(get), 1);
    EXPECT_EQ(plvtest::DataOf(get), (std::vector<BYTE>{'A', 'r', 'i', 'a', 'l', 0, 0, 'T', 'i', 'm', 'e', 's', 0, 0, 0}));
    ASSERT_EQ(Send(Packet(3, 3, 0, plvtest::NameList({"Courier", ""}))), 1);
    ASSERT_EQ(Send(Packet(0, 1002, 1)), 1);
    std::vector<BYTE> stored;
    ASSERT_TRUE(Zqpf::GetPrinterDataBinary(m_printer, u"", u"FontSubTable", stored));
    std::vector<std::u16string> faces;
    for (const auto& [face, device] : Zqpf::ParseFontSubTable(stored)) faces.push_back(face);
    EXPECT_EQ(faces, (std::vector<std::u16string>{u"Arial", u"Courier", u"Times"}));
}

} // namespace
