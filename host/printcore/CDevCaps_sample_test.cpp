// The capability answers over the real settings model of the sample printer: the sample
// description and the Unidrv core's helper over the sample GPD, through the device model
// manager.
#include "framework/description/CDXDSingleton.h"
#include "framework/model/devcaps/CDevCap_InputBinCaps.h"
#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/devcaps/CDevCaps_HandlerForDevice.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"

#include "models/sample_model.h"

#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Header plus 4096 bytes of settings. Together with the core part it must fit dmDriverExtra, which
// is a WORD and holds at most 65535.
constexpr WORD kPlugInPartSize = Zqpf::kPrivatePartHeaderSize + 4096;

// Gives each test an installed sample printer, an open handle and an initialised model manager.
// The core helper and the manager both work on the one DEVMODE in m_devmode, so that vector must
// not be resized after SetUp. A failed ASSERT in SetUp skips the test body, but TearDown still
// runs.
class DevCapsSampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), DWORD(ERROR_SUCCESS));
        // Full access is needed because a later test stores a default DEVMODE through SetPrinterW
        // on this handle.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        std::string error;
        m_uni.reset(
            plvcore::CPrintCoreHelperUni::Open(plvmodels::SampleModelFolder() + "/AURC4530.GPD", &error));
        ASSERT_TRUE(m_uni) << error;
        // The helper has to be open by now, since its settings decide how large the core part is.
        m_devmode = plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, m_uni->Settings().PartSize(),
                                               kPlugInPartSize);
        auto* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
        ASSERT_EQ(m_uni->Settings().WriteDefaultPart(dm, DWORD(m_devmode.size())), S_OK);
        m_uni->Settings().BindCurrentDevmode(dm, DWORD(m_devmode.size()));
        // The plug-in part follows the public and core parts. Its first four bytes hold its size
        // and the next four its signature.
        BYTE* part = m_devmode.data() + sizeof(DEVMODEW) + m_uni->Settings().PartSize();
        const DWORD partSize = kPlugInPartSize;
        std::memcpy(part, &partSize, sizeof partSize);
        std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, sizeof Zqpf::kPrivatePartSignature);
        // Set through a free function before the manager exists, so the core kind is in place when
        // Initialize runs.
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        m_manager = std::make_unique<Zqpf::CDeviceModelMgr>();
        m_manager->SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer));
        m_manager->SetCoreHelperUni(m_uni.get());
        m_manager->SetPublicData(dm);
        m_manager->SetPlugInParameter(part);
        m_manager->SetContext(m_printer);
        // The description, helper, DEVMODE, plug-in part and printer are handed over first, so
        // Initialize has them available. The transfer of settings follows on the initialised
        // model.
        ASSERT_EQ(m_manager->Initialize(1, 0, 0), S_OK);
        m_manager->TransferSettings(m_printer, 2, false, false);
    }
    void TearDown() override
    {
        // The manager was given the printer handle and a plain pointer to the helper, so it goes
        // before the handle is closed and while the helper still exists. The handle is null if
        // SetUp stopped early.
        m_manager.reset();
        if (m_printer) ClosePrinter(m_printer);
    }

    HANDLE m_printer = nullptr;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> m_uni;
    std::vector<BYTE> m_devmode;
    std::unique_ptr<Zqpf::CDeviceModelMgr> m_manager;
};

// The index counts elements, not bytes: At<INT32>(b, 3) reads bytes 12 to 15. Copying avoids any
// alignment demand on the buffer, but the range is not checked.
template <typename T> T At(const std::vector<BYTE>& bytes, size_t index)
{
    T value;
    std::memcpy(&value, bytes.data() + index * sizeof(T), sizeof(T));
    return value;
}

// Names lie in slots of fixed width. With 64 units a slot takes 128 bytes, so slot 8 starts at
// byte 1024. The text is cut at the first null; a name that fills its slot has none and is
// returned whole.
std::u16string Slot(const std::vector<BYTE>& bytes, size_t index, size_t units)
{
    std::u16string s(units, u'\0');
    std::memcpy(s.data(), bytes.data() + index * units * 2, units * 2);
    return s.substr(0, s.find(u'\0'));
}

// The size query, then the data, as an application asks; the answer's bytes.
std::vector<BYTE> Query(Zqpf::CDevCaps_Handler& h, INT32 pass, WORD cap, DWORD element, DWORD* result)
{
    DWORD count = 0;
    // Without a buffer the handler reports only the number of elements. If it refuses, the result
    // is an empty vector and the caller's result stays untouched.
    if (!h.Answer(pass, cap, nullptr, 0, 0, &count)) return {};
    // The count is in elements, so six bin names of 48 bytes need 288 bytes.
    std::vector<BYTE> bytes(size_t(count) * element);
    EXPECT_TRUE(h.Answer(pass, cap, bytes.data(), DWORD(bytes.size()), 0, result));
    return bytes;
}

TEST_F(DevCapsSampleTest, EveryIndexAnswersFromTheSamplePrinter)
{
    Zqpf::CDevCaps_Handler handler(m_manager.get(), 0, m_printer, 1);
    struct Row
    {
        WORD cap;
        DWORD element; // 0: a value answer
        // The number of elements for a list, or the answer itself where element is 0.
        DWORD result;
        // Null in the value rows, which leave the loop before it would be called.
        std::function<void(const std::vector<BYTE>&)> check;
    };
    const Row rows[] = {
        // The printer's papers by their paper codes, then the custom size; their sizes as the
        // GPD measures them, their display names from the model's strings.
        {DC_PAPERS, 2, 9,
         [](const auto& b) {
             const WORD expected[] = {8, 9, 11, 12, 13, 1, 5, 3, 256};
             for (size_t i = 0; i < 9; ++i) EXPECT_EQ(At<WORD>(b, i), expected[i]) << i;
         }},
        {DC_PAPERSIZE, 8, 9,
         [](const auto& b) {
             // A4 in tenths of a millimetre, rounded: the GPD's master units make it 209.99 x 296.99 mm.
             EXPECT_EQ(At<INT32>(b, 2), 2100);
             // A paper takes two INT32 values, width then length, so A4 as paper 1 is found at
             // indices 2 and 3.
             EXPECT_EQ(At<INT32>(b, 3), 2970);
         }},
        {DC_PAPERNAMES, 128, 9,
         [](const auto& b) {
             EXPECT_EQ(Slot(b, 1, 64), u"A4 (210 x 297 mm)");
             EXPECT_EQ(Slot(b, 8, 64), u"Custom Size");
         }},
        // The smallest paper is A5, the largest width A3's and the largest length Ledger's
        // (length x 65536 + width, tenths of a millimetre).
        {DC_MINEXTENT, 0, 2100u * 65536 + 1480, nullptr},
        {DC_MAXEXTENT, 0, 4318u * 65536 + 2970, nullptr},
        {DC_BINS, 2, 6,
         [](const auto& b) {
             const WORD expected[] = {7, 257, 258, 259, 260, 4};
             for (size_t i = 0; i < 6; ++i) EXPECT_EQ(At<WORD>(b, i), expected[i]) << i;
         }},
        {DC_BINNAMES, 48, 6,
         [](const auto& b) {
             // The names follow the order of the bin codes above: slot 0 belongs to code 7 and
             // slot 5 to code 4.
             EXPECT_EQ(Slot(b, 0, 24), u"Auto Select");
             EXPECT_EQ(Slot(b, 5, 24), u"Bypass Tray");
         }},
        {DC_DUPLEX, 0, 1, nullptr},
        {DC_ENUMRESOLUTIONS, 8, 2,
         [](const auto& b) {
             // A resolution is a pair of INT32 values. Index 0 is the first half of the first
             // pair, and index 3 the second half of the second.
             EXPECT_EQ(At<INT32>(b, 0), 600);
             EXPECT_EQ(At<INT32>(b, 3), 1200);
         }},
        {DC_TRUETYPE, 0, 7, nullptr},
        {DC_ORIENTATION, 0, 90, nullptr},
        {DC_COLLATE, 0, 1, nullptr},
        {DC_STAPLE, 0, 1, nullptr},
        {DC_COLORDEVICE, 0, 1, nullptr},
        {DC_NUP, 4, 1, [](const auto& b) { EXPECT_EQ(At<DWORD>(b, 0), 1u); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("DC index " + std::to_string(row.cap));
        DWORD result = 0;
        if (row.element == 0) {
            ASSERT_TRUE(handler.Answer(Zqpf::CDevCaps::kBoundPass, row.cap, nullptr, 0, 0, &result));
            EXPECT_EQ(result, row.result);
            continue;
        }
        const std::vector<BYTE> bytes =
            Query(handler, Zqpf::CDevCaps::kBoundPass, row.cap, row.element, &result);
        EXPECT_EQ(result, row.result);
        // Fatal on purpose: the checks read through At and Slot, which would run past a shorter
        // buffer.
        ASSERT_EQ(bytes.size(), size_t(row.result) * row.element);
        row.check(bytes);
    }

    // The installed options change what the printer answers.
    ASSERT_EQ(m_manager->SetOptionString("DuplexOption", "False"), S_OK);
    ASSERT_EQ(m_manager->SetOptionString("Finisher", "None"), S_OK);
    // Created after both options are set, so its answers reflect the changed printer. Duplex and
    // staple both drop from 1 to 0.
    Zqpf::CDevCaps_Handler after(m_manager.get(), 0, m_printer, 1);
    for (const WORD cap : {DC_DUPLEX, DC_STAPLE}) {
        // Starts at 9 so that the expected 0 must have been written. An absent ability is still a
        // successful answer.
        DWORD result = 9;
        ASSERT_TRUE(after.Answer(Zqpf::CDevCaps::kBoundPass, cap, nullptr, 0, 0, &result));
        EXPECT_EQ(result, 0u) << cap;
    }
}

// The paper sources of the sample's configuration file that applications name otherwise: trays 3
// and 4 and the manual feed, as the application's sources 15, 16 and 20.
TEST_F(DevCapsSampleTest, TheConfigurationFileGivesTheTranslatedBins)
{
    Zqpf::CDevCap_InputBinCaps bins(m_manager.get(), nullptr);
    std::vector<std::pair<WORD, WORD>> pairs;
    ASSERT_TRUE(bins.GetChangedBinPairs(pairs));
    const std::vector<std::pair<WORD, WORD>> expected = {
        {WORD(DMBIN_LOWER), 15}, {257, 16}, {WORD(DMBIN_MANUAL), 20}};
    // Vector comparison also checks the order of the pairs, not only their presence.
    EXPECT_EQ(pairs, expected);
}

TEST_F(DevCapsSampleTest, ARefreshStoresThePrinterCopiesAndClearsTheChangeFlags)
{
    // Turning on one change flag is enough for the cache check to report true. The refresh must
    // then reset both the flag and that check.
    ASSERT_EQ(m_manager->SetOptionString("CapsInputBinsChanged", "On"), S_OK);
    EXPECT_TRUE(Zqpf::CheckDevCapsCacheState(m_printer, m_manager.get()));
    const WORD six[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};
    // The second argument must match the length of the array, as the pointer carries no size.
    Zqpf::CDevCaps_Handler(m_manager.get(), 0, m_printer, 1)
        .Refresh(six, 6, Zqpf::CDevCaps::kPrinterTarget, true);
    std::string flag;
    ASSERT_EQ(m_manager->GetOptionString("CapsInputBinsChanged", flag), S_OK);
    EXPECT_EQ(flag, "Off");
    EXPECT_FALSE(Zqpf::CheckDevCapsCacheState(m_printer, m_manager.get()));

    // An application of a user without the printer's key: answered without a bound model.
    Zqpf::CDevCaps_Handler app(m_manager.get(), 0, m_printer, 1);
    DWORD result = 0;
    // Bin names are not among the six capabilities refreshed, yet the unbound pass must answer
    // them. Slot 1 covers bytes 48 to 95.
    const std::vector<BYTE> names = Query(app, Zqpf::CDevCaps::kUnboundPass, DC_BINNAMES, 48, &result);
    ASSERT_EQ(result, 6u);
    EXPECT_EQ(Slot(names, 1, 24), u"Tray 1");
    ASSERT_TRUE(app.Answer(Zqpf::CDevCaps::kUnboundPass, DC_PAPERS, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 9u);
}

TEST_F(DevCapsSampleTest, TheDeviceHandlerAnswersFromThePrintersDefaultDevmode)
{
    {
        // Without a printer default the handler has no model of its own and falls back to the
        // caller's manager. The block ends this handler before the default is set, and a new one
        // is created afterwards.
        Zqpf::CDevCaps_HandlerForDevice device(m_manager.get(), 0, m_printer);
        EXPECT_EQ(device.GetOwnModel(), nullptr) << "the printer has no default DEVMODE yet";
        EXPECT_EQ(device.GetManager(), m_manager.get());
    }
    // The printer's default: A6, a form the model has no paper for, where the application's
    // DEVMODE has A4.
    std::vector<BYTE> printerDefault = m_devmode;
    // Only the copy is changed, so the manager's DEVMODE keeps its paper and the two sources can
    // be told apart.
    reinterpret_cast<DEVMODEW*>(printerDefault.data())->dmPaperSize = DMPAPER_A6;
    // Level 8 carries the printer-wide default as a pointer, so the copy must stay alive for the
    // SetPrinterW call.
    PRINTER_INFO_8W info8{reinterpret_cast<DEVMODEW*>(printerDefault.data())};
    ASSERT_TRUE(SetPrinterW(m_printer, 8, reinterpret_cast<LPBYTE>(&info8), 0)) << GetLastError();
    // Set on the creator's model before the handler is made, so finding it in the handler's own
    // model shows that it was carried over.
    ASSERT_EQ(m_manager->SetOptionString("CapsPapersChanged", "On"), S_OK);

    Zqpf::CDevCaps_HandlerForDevice device(m_manager.get(), 0, m_printer);
    // Fatal because the lines below call through this pointer.
    ASSERT_NE(device.GetOwnModel(), nullptr);
    EXPECT_EQ(device.GetManager(), device.GetOwnModel());
    std::string flag;
    ASSERT_EQ(device.GetOwnModel()->GetOptionString("CapsPapersChanged", flag), S_OK);
    EXPECT_EQ(flag, "On") << "the change flags come from the creator's model";
    DWORD result = 0;
    const std::vector<BYTE> papers = Query(device, Zqpf::CDevCaps::kBoundPass, DC_PAPERS, 2, &result);
    // Nine papers plus the A6 form make 10. The check is fatal because index 9 below reads the
    // tenth entry.
    ASSERT_EQ(result, 10u) << "the printer's papers and its default's form";
    EXPECT_EQ(At<WORD>(papers, 9), DMPAPER_A6);
}

} // namespace
