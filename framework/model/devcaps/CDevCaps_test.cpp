/*
 * Tests the capability handler, its objects and the stored answers against a sample printer and a
 * table model whose options a test can change. The storage tests run a bound query or a refresh so
 * that answers are stored, change the model, and then run an unbound pass: an old answer shows
 * that a stored copy was read, and false shows that it was refused. The fixture opens the printer
 * and fills the model before each of its tests, and tests of the per-user copies call MakeUserKey
 * first. Query performs the two-call protocol and checks the bytes behind the buffer.
 */
#include "framework/model/devcaps/CDevCaps.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/model/devcaps/CDevCap_InputBinCaps.h"
#include "framework/model/devcaps/CDevCap_PaperCaps.h"
#include "framework/model/devcaps/CDevCap_xxxExtentCaps.h"
#include "framework/model/devcaps/CDevCapsCache.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/features/hidden_options.h"
#include "framework/model/testing/caps_table_model.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

constexpr DWORD kList = CDevCaps::kListReturnCode;

// Reads element `index`, counted in units of T and not in bytes: At<INT32>(b, 3) starts at byte
// 12. memcpy avoids any alignment demand on the byte buffer. The index is not checked, so the
// caller must know the size.
template <typename T> T At(const std::vector<BYTE>& bytes, size_t index)
{
    T value;
    std::memcpy(&value, bytes.data() + index * sizeof(T), sizeof(T));
    return value;
}

// Reads one fixed-size name slot of `units` UTF-16 units, so slot 2 of 64 units starts at byte
// 256. The text ends at the first NUL; a slot without one comes back whole, because find then
// gives npos.
std::u16string Slot(const std::vector<BYTE>& bytes, size_t index, size_t units)
{
    std::u16string s(units, u'\0');
    std::memcpy(s.data(), bytes.data() + index * units * 2, units * 2);
    return s.substr(0, s.find(u'\0'));
}

// The sample printer's settings as the capability answers read them.
void FillSampleModel(CCapsTableModel& m)
{
    // This list feeds the paper answers, while the one set with 1 below feeds the extents, so a
    // test can change either alone.
    m.SetList("PaperSize", 23, {"A4", "Letter", "NoForm", "ZQL_1"});
    // As a model's master units measure it: 210 x 297 mm come a few micrometres short.
    m.AddPaper("A4", 9, u"A4", u"A4 (210 x 297 mm)", 209989, 296989);
    m.AddPaper("Letter", 1, u"Letter", u"Letter (8.5 x 11 in)", 215900, 279400);
    m.AddPaper("ZQL_1", 256, u"Flyer", u"Flyer (100 x 200 mm)", 100000, 200000, 2);
    m.displayNames[{"PaperSize", "NoForm"}] = u"No form"; // lacks FormID: no record
    // The extents are packed as length * 65536 + width, in tenths of a millimetre. A5 has the
    // smallest width, 148000 micrometres (1480), and the smallest length, 210000 (2100), which
    // gives 2100 * 65536 + 1480. A3 gives 4200 * 65536 + 2970 for the maximum.
    m.SetList("PaperSize", 1, {"A3", "A4", "A5", "Odd"});
    m.SetDimension("A3", 297000, 420000);
    m.SetDimension("A5", 148000, 210000);
    m.attributeBytes[{"PaperSize", "Odd", "PaperDimension"}] = std::vector<BYTE>(12, 0xFF);
    // NoMap gets a display name below but no *DdmMap: entry, so it yields no bin.
    m.SetList("InputBin", 0, {"Auto", "Tray1", "Tray2", "BypassTray", "NoMap"});
    // The numbers come as text, decimal or hexadecimal: 0x102 is bin 258.
    const std::pair<const char*, const char*> bins[] = {
        {"Auto", "7"}, {"Tray1", "257"}, {"Tray2", "0x102"}, {"BypassTray", "4"}};
    for (const auto& [option, map] : bins) m.attributeTexts[{"InputBin", option, "*DdmMap:"}] = {map};
    m.displayNames[{"InputBin", "Auto"}] = u"Auto Select";
    m.displayNames[{"InputBin", "Tray1"}] = u"Tray 1";
    m.displayNames[{"InputBin", "Tray2"}] = u"Tray 2";
    m.displayNames[{"InputBin", "BypassTray"}] = u"Bypass Tray";
    m.displayNames[{"InputBin", "NoMap"}] = u"No number";
    // With this value the bin lists begin with the form source, id 15. The bins test switches it
    // to Application to drop that entry.
    m.options["PaperTraySelectionMethod"] = "Printer";
    m.displayNames[{"DefaultSource", "FormSource"}] = u"Form Source";
    // Four options give four pairs. Draft is expected as 1200 x 1200, the same as DPI1200, so
    // duplicates are kept.
    m.SetList("Resolution", 0, {"DPI600", "DPI1200", "Draft", "DPI2400"});
    m.options["DuplexOption"] = "True";
    m.options["Finisher"] = "StapleFinisher";
    m.options["pfsst_ImagerType"] = "Color";
    for (const char* flag : CDevCaps_Handler::kChangeFlags) m.options[flag] = "Off";
}

// Opens the installed sample printer for each test and gives the model the same handle. The model
// is a member, so it outlives the handlers, which are locals of the test bodies.
class DevCapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all)) << GetLastError();
        m_model.printer = m_printer;
        FillSampleModel(m_model);
    }
    void TearDown() override
    {
        // The source may point to a local of the test body, so it is cleared here even if an
        // assertion stopped the test halfway.
        SetHiddenOptionSource(nullptr);
        // The handle is null when SetUp failed before the printer was opened.
        if (m_printer) ClosePrinter(m_printer);
    }
    // Creates the current user's key for this printer. With it, tests see the per-user copies;
    // without it, the unbound pass falls back on the printer copies.
    void MakeUserKey()
    {
        std::u16string key;
        ASSERT_TRUE(GetPrinterUserKey(m_printer, key));
        ASSERT_TRUE(EnsurePrinterUserKey(m_printer, key));
    }
    std::u16string UserEntry(const std::u16string& name)
    {
        std::u16string key;
        EXPECT_TRUE(GetPrinterUserKey(m_printer, key));
        return key + u"\\DriverSettings\\Capabilities\\" + name;
    }
    // Asks the size, then the data, as applications do; the answer's bytes.
    static std::vector<BYTE> Query(CDevCaps_Handler& h, INT32 pass, WORD cap, DWORD elementSize,
                                   DWORD* result)
    {
        DWORD count = 0;
        // A refused size query gives an empty vector and leaves `result` as the caller set it.
        if (!h.Answer(pass, cap, nullptr, 0, 0, &count)) return {};
        // Sixteen guard bytes follow the real buffer. For 4 pairs of 8 bytes the handler is told
        // 32 while the vector holds 48, so a stray write into bytes 32 to 47 shows up as a changed
        // 0xCD.
        std::vector<BYTE> bytes(count * elementSize + 16, 0xCD);
        const DWORD size = count * elementSize;
        EXPECT_TRUE(h.Answer(pass, cap, bytes.data(), size, 0, result));
        for (size_t i = size; i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], 0xCD) << "written past the buffer at " << i;
        bytes.resize(size);
        return bytes;
    }

    HANDLE m_printer = nullptr;
    CCapsTableModel m_model;
};

// Walks a table of the indexes that CreateDevCap serves without the PostScript core and compares
// each answer with the data of FillSampleModel. One handler serves the whole table, so later rows
// also run on objects made for earlier ones.
TEST_F(DevCapsTest, EveryIndexIsAnsweredFromTheModel)
{
    CDevCaps_Handler handler(&m_model, 0, m_printer, 1);
    struct Row
    {
        WORD cap;
        DWORD elementSize; // 0: a value answer
        DWORD result;
        DWORD returnCode;
        std::function<void(const std::vector<BYTE>&)> check;
    };
    const Row rows[] = {
        {DC_PAPERS, 2, 3, kList,
         [](const auto& b) {
             // NoForm produces no record, so ZQL_1 with code 256 comes third rather than fourth.
             EXPECT_EQ(At<WORD>(b, 0), 9);
             EXPECT_EQ(At<WORD>(b, 1), 1);
             EXPECT_EQ(At<WORD>(b, 2), 256);
         }},
        {DC_PAPERSIZE, 8, 3, kList,
         [](const auto& b) {
             // 209989 micrometres are 2099.89 tenths of a millimetre and must round to 2100;
             // cutting off the fraction would give 2099.
             EXPECT_EQ(At<INT32>(b, 0), 2100);
             EXPECT_EQ(At<INT32>(b, 1), 2970);
             EXPECT_EQ(At<INT32>(b, 2), 2159);
             EXPECT_EQ(At<INT32>(b, 3), 2794);
         }},
        {DC_PAPERNAMES, 128, 3, kList,
         [](const auto& b) {
             EXPECT_EQ(Slot(b, 0, 64), u"A4 (210 x 297 mm)");
             EXPECT_EQ(Slot(b, 2, 64), u"Flyer (100 x 200 mm)");
         }},
        {DC_MINEXTENT, 0, 2100u * 65536 + 1480, 0, nullptr},
        {DC_MAXEXTENT, 0, 4200u * 65536 + 2970, 0, nullptr},
        {DC_BINS, 2, 5, kList,
         [](const auto& b) {
             // The form source comes first, then the bins in the order of the option list, not
             // sorted by number.
             const WORD expected[] = {15, 7, 257, 258, 4};
             for (size_t i = 0; i < 5; ++i) EXPECT_EQ(At<WORD>(b, i), expected[i]) << i;
         }},
        {DC_BINNAMES, 48, 5, kList,
         [](const auto& b) {
             EXPECT_EQ(Slot(b, 0, 24), u"Form Source");
             EXPECT_EQ(Slot(b, 4, 24), u"Bypass Tray");
         }},
        {DC_DUPLEX, 0, 1, 0, nullptr},
        {DC_ENUMRESOLUTIONS, 8, 4, kList,
         [](const auto& b) {
             const INT32 expected[] = {600, 600, 1200, 1200, 1200, 1200, 2400, 2400};
             for (size_t i = 0; i < 8; ++i) EXPECT_EQ(At<INT32>(b, i), expected[i]) << i;
         }},
        {DC_TRUETYPE, 0, 7, 0, nullptr},
        {DC_ORIENTATION, 0, 90, 0, nullptr},
        {DC_COLLATE, 0, 1, 0, nullptr},
        {DC_STAPLE, 0, 1, 0, nullptr},
        {DC_COLORDEVICE, 0, 1, 0, nullptr},
        {DC_NUP, 4, 1, kList, [](const auto& b) { EXPECT_EQ(At<DWORD>(b, 0), 1u); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("DC index " + std::to_string(row.cap));
        ASSERT_NE(handler.GetDevCap(row.cap), nullptr);
        EXPECT_EQ(handler.GetDevCap(row.cap)->GetReturnCode(), row.returnCode);
        DWORD result = 0;
        if (row.elementSize == 0) {
            // A value answer needs no second call: the query with a null output already returns
            // the value itself.
            ASSERT_TRUE(handler.Answer(CDevCaps::kBoundPass, row.cap, nullptr, 0, 0, &result));
            EXPECT_EQ(result, row.result);
            continue;
        }
        const std::vector<BYTE> bytes =
            Query(handler, CDevCaps::kBoundPass, row.cap, row.elementSize, &result);
        EXPECT_EQ(result, row.result);
        // The check functions index the bytes without a bounds test, so the size is asserted
        // before they run.
        ASSERT_EQ(bytes.size(), row.result * row.elementSize);
        if (row.check) row.check(bytes);
    }
    // For an index without an object, Answer must refuse and GetDevCap must create nothing.
    for (const WORD other : {DC_COPIES, DC_MEDIATYPES, DC_MEDIATYPENAMES, WORD(0), WORD(200)}) {
        DWORD result = 5;
        EXPECT_FALSE(handler.Answer(CDevCaps::kBoundPass, other, nullptr, 0, 0, &result)) << other;
        EXPECT_EQ(handler.GetDevCap(other), nullptr);
    }
}

// Takes each element count from the size query instead of a fixed table, so the test holds for
// whatever counts the model gives. Only the element sizes are written down here.
TEST_F(DevCapsTest, ListsFollowTheSizeQueryProtocolAndNeverWritePastTheBuffer)
{
    CDevCaps_Handler handler(&m_model, 0, m_printer, 1);
    const std::pair<WORD, DWORD> lists[] = {{DC_PAPERS, 2}, {DC_PAPERSIZE, 8}, {DC_PAPERNAMES, 128},
                                            {DC_BINS, 2},   {DC_BINNAMES, 48}, {DC_ENUMRESOLUTIONS, 8},
                                            {DC_NUP, 4}};
    for (const auto& [cap, element] : lists) {
        SCOPED_TRACE("DC index " + std::to_string(cap));
        DWORD count = 0;
        ASSERT_TRUE(handler.Answer(CDevCaps::kBoundPass, cap, nullptr, 0, 0, &count));
        ASSERT_GT(count, 0u);
        std::vector<BYTE> buffer(count * element, 0xCD);
        // 77 is a marker: finding it again after the refused call shows that a refusal leaves the
        // result unwritten.
        DWORD result = 77;
        EXPECT_FALSE(
            handler.Answer(CDevCaps::kBoundPass, cap, buffer.data(), count * element - 1, 0, &result))
            << "a buffer one byte short is not answered";
        EXPECT_EQ(result, 77u);
        EXPECT_EQ(buffer, std::vector<BYTE>(count * element, 0xCD)) << "and stays untouched";
        ASSERT_TRUE(handler.Answer(CDevCaps::kBoundPass, cap, buffer.data(), count * element, 0, &result));
        EXPECT_EQ(result, count);
    }
}

// Calls the static FillNameSlots directly, so no printer or model is needed. In a slot of 64 units
// the longest stored name has 63, and the last unit stays NUL.
TEST(DevCapsSlotTest, NamesFillTheirSlotsAndNeverPassThem)
{
    for (const size_t units : {CCHPAPERNAME, CCHBINNAME, CCHMEDIATYPENAME}) {
        SCOPED_TRACE("slot of " + std::to_string(units));
        const std::u16string full(units - 1, u'F'); // fits with its NUL
        const std::u16string over(units + 5, u'O'); // cut to units - 1
        std::u16string pair(units - 2, u'P');       // a pair across the cut
        // The letters and the two halves make exactly `units`, one too many with the NUL. Cutting
        // at units - 1 would leave the high half alone, so both halves must go.
        pair += u"\xD83D\xDE00";
        const std::vector<std::u16string> names = {full, over, pair, u"short"};
        // The six extra bytes behind the last slot must keep their 0xCD.
        std::vector<BYTE> out(names.size() * units * 2 + 6, 0xCD);
        // The size is checked before the first write: one byte short fails, and byte 0 is
        // unchanged.
        EXPECT_FALSE(CDevCaps::FillNameSlots(names, units, out.data(),
                                             static_cast<DWORD>(names.size() * units * 2 - 1)));
        EXPECT_EQ(out[0], 0xCD);
        ASSERT_TRUE(
            CDevCaps::FillNameSlots(names, units, out.data(), static_cast<DWORD>(names.size() * units * 2)));
        EXPECT_EQ(Slot(out, 0, units), full);
        EXPECT_EQ(Slot(out, 1, units), over.substr(0, units - 1));
        EXPECT_EQ(Slot(out, 2, units), std::u16string(units - 2, u'P')) << "no half surrogate pair";
        EXPECT_EQ(Slot(out, 3, units), u"short");
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(At<WCHAR>(out, i * units + units - 1), u'\0') << "every slot ends in a NUL";
        for (size_t i = names.size() * units * 2; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCD);
    }
}

// The entry's "UpdateTime" set eleven seconds back.
void AgeShortTermEntry(const std::u16string& entryKey)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts units of 100 ns, so one second is 10000000 and eleven seconds lie just
    // past the ten-second limit. The halves are joined into 64 bits first because the subtraction
    // may borrow from the high word.
    const UINT64 ticks =
        ((static_cast<UINT64>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 11ull * 10000000;
    const FILETIME before{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // The entry stores its time as a SYSTEMTIME, so the result is converted before it is written.
    SYSTEMTIME old;
    ASSERT_TRUE(FileTimeToSystemTime(&before, &old));
    ASSERT_TRUE(CCurrentUserRegAccess(entryKey).SetBinary(u"UpdateTime", reinterpret_cast<const BYTE*>(&old),
                                                          sizeof old));
}

// Follows one stored answer from its creation through expiry to a change of user. The model
// shrinks from four resolutions to one on the way, so the count tells a stored answer from a
// computed one.
TEST_F(DevCapsTest, ShortTermEntriesServeTheUnboundPassForTenSecondsAndOneUser)
{
    MakeUserKey();
    {
        CDevCaps_Handler first(&m_model, 0, m_printer, 1);
        DWORD result = 0;
        EXPECT_FALSE(first.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, nullptr, 0, 0, &result))
            << "nothing stored";
        EXPECT_TRUE(first.Answer(CDevCaps::kUnboundPass, DC_TRUETYPE, nullptr, 0, 0, &result))
            << "a value never cached is answered without a bound model";
        EXPECT_EQ(result, 7u);
        // The bound pass computes 4 pairs of 8 bytes, and its data call stores them for later
        // unbound passes.
        EXPECT_EQ(Query(first, CDevCaps::kBoundPass, DC_ENUMRESOLUTIONS, 8, &result).size(), 32u);
    }
    // The model changes; a new handler's unbound pass answers what was stored.
    m_model.SetList("Resolution", 0, {"DPI300"});
    CDevCaps_Handler second(&m_model, 0, m_printer, 1);
    DWORD result = 0;
    const std::vector<BYTE> pairs = Query(second, CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, 8, &result);
    // Four pairs must come from storage, as the changed model alone would give one.
    ASSERT_EQ(result, 4u);
    EXPECT_EQ(At<INT32>(pairs, 2), 1200);

    // A count-only query does not renew the entry's time.
    AgeShortTermEntry(UserEntry(u"DC_ENUMRESOLUTIONS"));
    EXPECT_FALSE(second.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, nullptr, 0, 0, &result))
        << "eleven seconds old";
    // The bound pass does not depend on the expired entry and counts the single resolution of the
    // changed model.
    ASSERT_TRUE(second.Answer(CDevCaps::kBoundPass, DC_ENUMRESOLUTIONS, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 1u);
    EXPECT_FALSE(second.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, nullptr, 0, 0, &result));

    // Another user has no stored answers of this printer.
    ASSERT_TRUE(Query(second, CDevCaps::kBoundPass, DC_ENUMRESOLUTIONS, 8, &result).size() == 8u);
    // The query with a buffer has stored the entry again. This success shows that the refusal
    // below comes from the user change alone.
    ASSERT_TRUE(second.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, nullptr, 0, 0, &result));
    PlvSetSetting("UserName", "another-user");
    EXPECT_FALSE(second.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, nullptr, 0, 0, &result));
}

// Checks when a user's copy loses against the printer copy. What counts is the printer copy's
// stamp, not the mere fact that the copy was written again.
TEST_F(DevCapsTest, UserCopiesServeTheUnboundPassUntilThePrinterCopyIsStampedAgain)
{
    MakeUserKey();
    const WORD bins[] = {DC_BINS};
    // Puts a printer copy in place before any user copy exists.
    CDevCaps_Handler(&m_model, 0, m_printer, 1).Refresh(bins, 1, CDevCaps::kPrinterTarget, false);
    {
        CDevCaps_Handler query(&m_model, 0, m_printer, 1);
        DWORD result = 0;
        EXPECT_FALSE(query.Answer(CDevCaps::kUnboundPass, DC_BINS, nullptr, 0, 0, &result))
            << "the user has a key but no copy yet";
        // Five ids of 2 bytes make 10, and this data call is what writes the user's copy.
        EXPECT_EQ(Query(query, CDevCaps::kBoundPass, DC_BINS, 2, &result).size(), 10u);
    }
    // The model now has a single tray, so an answer of 5 below can only be the stored one.
    m_model.SetList("InputBin", 0, {"Auto"});
    CDevCaps_Handler later(&m_model, 0, m_printer, 1);
    DWORD result = 0;
    const std::vector<BYTE> ids = Query(later, CDevCaps::kUnboundPass, DC_BINS, 2, &result);
    ASSERT_EQ(result, 5u) << "the user's copy";
    EXPECT_EQ(At<WORD>(ids, 4), 4);

    // The printing preferences refresh without a stamp: the user's copy stays current.
    ::usleep(2000);
    // This refresh and the next differ only in the last constructor argument, 0 here and 1 there,
    // and that decides whether `later` still answers. The pause before each keeps a new time apart
    // from the earlier ones.
    CDevCaps_Handler(&m_model, 0, m_printer, 0).Refresh(bins, 1, CDevCaps::kPrinterTarget, false);
    EXPECT_TRUE(later.Answer(CDevCaps::kUnboundPass, DC_BINS, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 5u);
    // The printer's own refresh stamps the printer copy: every user's copy is stale.
    ::usleep(2000);
    CDevCaps_Handler(&m_model, 0, m_printer, 1).Refresh(bins, 1, CDevCaps::kPrinterTarget, false);
    EXPECT_FALSE(later.Answer(CDevCaps::kUnboundPass, DC_BINS, nullptr, 0, 0, &result));
}

// Puts one stored entry out of step in three ways and expects a refusal each time. "Result" and
// "Data" are separate registry values, so a reader cannot rely on them to match.
TEST_F(DevCapsTest, AStoredEntryThatDisagreesWithItselfOrTheBufferIsNotRead)
{
    MakeUserKey();
    CDevCaps_Handler handler(&m_model, 0, m_printer, 1);
    DWORD result = 0;
    ASSERT_EQ(Query(handler, CDevCaps::kBoundPass, DC_ENUMRESOLUTIONS, 8, &result).size(), 32u);
    std::vector<BYTE> buffer(32, 0xCD);
    // The intact entry is answered first, which ties the refusals below to the edits made after
    // it.
    ASSERT_TRUE(handler.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, buffer.data(), 32, 0, &result));
    EXPECT_EQ(At<INT32>(buffer, 0), 600);

    // "Result" written by another process before its "Data": five entries, four stored.
    const CCurrentUserRegAccess entry(UserEntry(u"DC_ENUMRESOLUTIONS"));
    // Five entries of 8 bytes need 40, but the data holds 32. The 40-byte buffer is large enough,
    // so only this mismatch can cause the refusal.
    ASSERT_TRUE(entry.SetDword(u"Result", 5));
    std::vector<BYTE> big(40, 0xCD);
    EXPECT_FALSE(handler.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, big.data(), 40, 0, &result));
    EXPECT_EQ(big, std::vector<BYTE>(40, 0xCD)) << "a stale entry is never copied";
    // Data larger than the caller's buffer.
    ASSERT_TRUE(entry.SetDword(u"Result", 4));
    // The count and the data agree again at 32 bytes, so the 24-byte buffer is the only obstacle.
    // The refill removes the bytes that the first answer left in the buffer.
    std::fill(buffer.begin(), buffer.end(), 0xCD);
    EXPECT_FALSE(handler.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, buffer.data(), 24, 0, &result));
    EXPECT_EQ(buffer, std::vector<BYTE>(32, 0xCD));
    // A count whose size would wrap 32 bits beside empty data.
    ASSERT_TRUE(entry.SetBinary(u"Data", buffer.data(), 0));
    // 0x20000000 * 8 is 0x100000000, which becomes 0 in 32 bits. A size check on that product
    // would find it equal to the empty data and accept the entry.
    ASSERT_TRUE(entry.SetDword(u"Result", 0x20000000u));
    EXPECT_FALSE(handler.Answer(CDevCaps::kUnboundPass, DC_ENUMRESOLUTIONS, buffer.data(), 32, 0, &result));
}

// Runs a checked refresh twice, first with all four flags Off and then with three of them On, and
// afterwards queries as a user without a key.
TEST_F(DevCapsTest, APrinterRefreshServesUsersWithoutAKeyAndResetsTheChangeFlags)
{
    const WORD six[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};
    {
        CDevCaps_Handler sheet(&m_model, 0, m_printer, 1);
        // Empties the log of option writes, so that it then holds just those of the refresh.
        m_model.sets.clear();
        sheet.Refresh(six, 6, CDevCaps::kPrinterTarget, true);
        // Nothing was marked changed but the papers (no forms time yet): all four flags go Off.
        ASSERT_EQ(m_model.sets.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(m_model.sets[i].first, CDevCaps_Handler::kChangeFlags[i]);
            EXPECT_EQ(m_model.sets[i].second, "Off");
        }
        DWORD value = 0;
        EXPECT_TRUE(GetPrinterDataDword(m_printer, u"DriverSettings\\Capabilities\\DC_PAPERS_LONGTIME",
                                        u"Result", value));
        EXPECT_EQ(value, 3u);
        EXPECT_FALSE(GetPrinterDataDword(m_printer, u"DriverSettings\\Capabilities\\DC_BINS_LONGTIME",
                                         u"Result", value))
            << "bins were not marked changed";
    }
    m_model.options["CapsInputBinsChanged"] = "On";
    // One flag that reads "On" is enough, whatever the forms time says.
    EXPECT_TRUE(CheckDevCapsCacheState(m_printer, &m_model));
    m_model.options["CapsExtentChanged"] = "On";
    m_model.options["CapsOtherChanged"] = "On";
    {
        CDevCaps_Handler sheet(&m_model, 0, m_printer, 1);
        sheet.Refresh(six, 6, CDevCaps::kPrinterTarget, true);
        for (const char* flag : CDevCaps_Handler::kChangeFlags)
            EXPECT_EQ(m_model.options[flag], "Off") << flag;
    }
    // False requires both the flags Off and a current forms time, so the refresh must have left
    // both in that state.
    EXPECT_FALSE(CheckDevCapsCacheState(m_printer, &m_model)) << "fresh after the refresh";

    // This user has no per-printer key: the unbound pass answers from the printer copies.
    m_model.SetList("InputBin", 0, {});
    // With both lists empty, the 3 papers and 5 bins below cannot have been computed from the
    // model.
    m_model.SetList("PaperSize", 23, {});
    CDevCaps_Handler app(&m_model, 0, m_printer, 1);
    DWORD result = 0;
    std::vector<BYTE> papers = Query(app, CDevCaps::kUnboundPass, DC_PAPERS, 2, &result);
    ASSERT_EQ(result, 3u);
    EXPECT_EQ(At<WORD>(papers, 0), 9);
    // `six` names DC_BINS and DC_MAXEXTENT but neither DC_BINNAMES nor DC_MINEXTENT, so refreshing
    // one index must store its sibling as well.
    EXPECT_EQ(Query(app, CDevCaps::kUnboundPass, DC_BINNAMES, 48, &result).size(), 5u * 48);
    ASSERT_TRUE(app.Answer(CDevCaps::kUnboundPass, DC_MINEXTENT, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 2100u * 65536 + 1480);

    // A change of the forms database makes the paper copies stale, the others not.
    FORM_INFO_1W form{0, const_cast<LPWSTR>(u"New Form"), SIZEL{1000, 1000}, RECTL{0, 0, 1000, 1000}};
    ::usleep(2000);
    // The added form moves the printer's forms time on, which the paper answers depend on and the
    // duplex answer does not.
    ASSERT_TRUE(AddFormW(m_printer, 1, reinterpret_cast<LPBYTE>(&form)));
    EXPECT_FALSE(app.Answer(CDevCaps::kUnboundPass, DC_PAPERS, nullptr, 0, 0, &result));
    EXPECT_TRUE(app.Answer(CDevCaps::kUnboundPass, DC_DUPLEX, nullptr, 0, 0, &result));
    // The flags are still Off, so this true comes from the forms time.
    EXPECT_TRUE(CheckDevCapsCacheState(m_printer, &m_model));
}

// Asks for collate again after each option change, so the bound pass has to compute the answer
// afresh each time.
TEST_F(DevCapsTest, UnderThePostScriptCoreCollateIsNeverStoredAndColourHasNoClass)
{
    MakeUserKey();
    CDevCaps_Handler handler(&m_model, 1, m_printer, 1);
    EXPECT_EQ(handler.GetDevCap(DC_COLORDEVICE), nullptr);
    // An explicit "False" is not the same as a missing option: once HardDisk is erased below, the
    // answer is 1.
    m_model.options["HardDisk"] = "False";
    DWORD result = 9;
    EXPECT_FALSE(handler.Answer(CDevCaps::kUnboundPass, DC_COLLATE, nullptr, 0, 0, &result));
    ASSERT_TRUE(handler.Answer(CDevCaps::kBoundPass, DC_COLLATE, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 0u) << "no spooling, hard disk or RAM disk";
    // Still refused after a successful bound pass, which shows that the answer was not stored for
    // the user.
    EXPECT_FALSE(handler.Answer(CDevCaps::kUnboundPass, DC_COLLATE, nullptr, 0, 0, &result));
    // A RAM disk alone is enough for collate, even with the hard disk reported as absent.
    m_model.options["RamDisk"] = "True";
    ASSERT_TRUE(handler.Answer(CDevCaps::kBoundPass, DC_COLLATE, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 1u);
    m_model.options.erase("HardDisk");
    m_model.options.erase("RamDisk");
    ASSERT_TRUE(handler.Answer(CDevCaps::kBoundPass, DC_COLLATE, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 1u) << "an unreadable hard disk counts as present";

    // A printer refresh writes the machine answer too.
    const WORD collate[] = {DC_COLLATE};
    handler.Refresh(collate, 1, CDevCaps::kPrinterTarget, false);
    // 9 is neither possible answer, so a 1 afterwards was really read from the entry.
    DWORD machine = 9;
    EXPECT_TRUE(GetPrinterDataDword(m_printer, u"DriverSettings\\Capabilities\\DC_COLLATE_LOCALMACHINE",
                                    u"Result", machine));
    EXPECT_EQ(machine, 1u);
}

// Drives CDevCap_InputBinCaps through a subclass, without a handler or a cache, and compares the
// bin ids in order for four settings.
TEST_F(DevCapsTest, BinsComeWithTheFormSourceWithoutHiddenOnesAndRemapped)
{
    class CHideTray2 : public IHiddenOptionSource
    {
    public:
        bool GetHiddenOptions(CDeviceDescription_PlugIn*, IDeviceModelMgr*, const char* feature,
                              std::vector<std::string>* options) override
        {
            // Answers for InputBin alone. The Tray2 it names is bin 258, which is the id the third
            // row lacks.
            if (std::string(feature) != "InputBin") return false;
            options->push_back("Tray2");
            return true;
        }
    } hide;
    class CPairs : public CDevCap_InputBinCaps
    {
    public:
        using CDevCap_InputBinCaps::CDevCap_InputBinCaps;
        bool GetChangedBinPairs(std::vector<std::pair<WORD, WORD>>& pairs) override
        {
            // These pairs are offered in every row but take effect only where DevmodeEmulation is
            // On. There 257 adds a 2 at the end, 4 puts a new 257 at the end in place of the old
            // one, and 99 matches no bin, so {7, 257, 258, 4} becomes {7, 258, 4, 2, 257}.
            pairs = {{257, 2}, {4, 257}, {99, 3}};
            return true;
        }
    };
    struct Row
    {
        const char* name;
        const char* method;
        const char* emulation;
        bool hideTray2;
        std::vector<WORD> expected;
    } rows[] = {
        {"all bins", "Printer", "Off", false, {15, 7, 257, 258, 4}},
        {"selection by the application: no form source", "Application", "Off", false, {7, 257, 258, 4}},
        {"a hidden bin goes", "Printer", "Off", true, {15, 7, 257, 4}},
        {"remapped under emulation", "Application", "On", false, {7, 258, 4, 2, 257}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_model.options["PaperTraySelectionMethod"] = row.method;
        m_model.options["DevmodeEmulation"] = row.emulation;
        // Set or cleared for each row, so that no row inherits the hidden bin of the one before.
        SetHiddenOptionSource(row.hideTray2 ? &hide : nullptr);
        CPairs bins(&m_model, nullptr);
        DWORD result = 0;
        ASSERT_TRUE(bins.Compute(DC_BINS, nullptr, 0, 0, &result));
        std::vector<WORD> ids;
        for (const auto& e : bins.GetBins()) ids.push_back(e.first);
        EXPECT_EQ(ids, row.expected);
        EXPECT_EQ(result, row.expected.size());
    }
    // The remapped entries keep their names.
    const auto remapped = CDevCap_InputBinCaps::RemapBins({{257, u"Tray 1"}, {4, u"Bypass"}}, {{257, 2}});
    // The source entry 257 stays beside the new 2, so two entries and one pair give three.
    ASSERT_EQ(remapped.size(), 3u);
    EXPECT_EQ(remapped[2], (CDevCap_InputBinCaps::CEntry{2, u"Tray 1"}));
}

// Checks what each core adds to the papers of the option list by calling Compute on objects that
// have no cache.
TEST_F(DevCapsTest, PaperListsAddTheDevmodesFormUnderUnidrvAndTheCustomSizeUnderPostScript)
{
    // Unidrv: the DEVMODE's paper code names a database form that no option has.
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    // The model points at this local DEVMODE, so a row only has to change dmPaperSize.
    m_model.publicData = &devmode;
    m_model.options["PaperSize"] = "A4";
    struct Row
    {
        const char* name;
        SHORT paper;
        size_t records;
    } rows[] = {
        {"a form of the database", 8, 4}, {"already listed", 9, 3},
        {"the user size", 256, 3},        {"the last form of the database is not taken", 118, 3},
        {"beyond the database", 119, 3},  {"negative", -3, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        devmode.dmPaperSize = row.paper;
        // A new object for each row, so a record added for one paper code cannot show up in the
        // next.
        CDevCap_PaperCaps_Uni papers(&m_model, nullptr);
        DWORD result = 0;
        ASSERT_TRUE(papers.Compute(DC_PAPERNAMES, nullptr, 0, 0, &result));
        EXPECT_EQ(papers.GetPapers().size(), row.records);
        // The fourth record is form 8 of the database. It takes its names and size from that form
        // but its keyword from the selected option, A4.
        if (row.records == 4) {
            const CFormInfo& added = papers.GetPapers().back();
            EXPECT_EQ(added.formId, 8);
            EXPECT_EQ(added.formName, u"A3");
            EXPECT_EQ(added.displayName, u"A3");
            EXPECT_EQ(added.width, 2970);
            EXPECT_EQ(added.keyword, "A4");
        }
    }

    // PostScript: a fixed paper whose code names another database form gives two records, and
    // the custom size comes last.
    m_model.attributeTexts[{"PaperSize", "A4", "*dmPaperSize:"}] = {"10"};
    m_model.displayNames[{"PaperSize", "SpecifySize"}] = u"Custom Size";
    CDevCap_PaperCaps_PS ps(&m_model, nullptr);
    DWORD result = 0;
    EXPECT_FALSE(ps.Compute(DC_PAPERS, nullptr, 0, 0, &result)) << "no default option for the custom size";
    // The custom size takes its dimensions from this option, so its width below is A4's 2100.
    m_model.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
    ASSERT_TRUE(ps.Compute(DC_PAPERS, nullptr, 0, 0, &result));
    // The three listed papers, the extra record for code 10 and the custom size make 5.
    ASSERT_EQ(result, 5u);
    const auto& list = ps.GetPapers();
    EXPECT_EQ(list[1].formId, 10);
    EXPECT_EQ(list[1].formName, u"A4 Small");
    EXPECT_EQ(list[1].displayName, u"A4 (210 x 297 mm)");
    EXPECT_EQ(list[4].formId, 256);
    EXPECT_EQ(list[4].keyword, "SpecifySize");
    EXPECT_EQ(list[4].width, 2100);
    std::vector<BYTE> names(5 * 128);
    ASSERT_TRUE(ps.Compute(DC_PAPERNAMES, names.data(), static_cast<DWORD>(names.size()), 0, &result));
    // The Unidrv list puts the display name "A4 (210 x 297 mm)" into this slot.
    EXPECT_EQ(Slot(names, 0, 64), u"A4") << "PostScript answers the form names";
    EXPECT_EQ(Slot(names, 4, 64), u"Custom Size");
}

// Separates a list whose options all drop out, which is still answered, from a feature without a
// list, which is not.
TEST_F(DevCapsTest, AnEmptyExtentListGivesTheLimits)
{
    // Odd is the only option left, and its dimension cannot be read as a size.
    m_model.SetList("PaperSize", 1, {"Odd"});
    CDevCap_xxxExtentCaps extents(&m_model, nullptr);
    DWORD result = 5;
    ASSERT_TRUE(extents.Compute(DC_MAXEXTENT, nullptr, 0, 0, &result));
    EXPECT_EQ(result, 0u);
    ASSERT_TRUE(extents.Compute(DC_MINEXTENT, nullptr, 0, 0, &result));
    // Both halves are 0xFFFF: no paper has lowered the minimum, just as none has raised the
    // maximum above 0.
    EXPECT_EQ(result, 0xFFFFFFFFu);
    EXPECT_TRUE(extents.GetExtents().empty()) << "a dimension of 12 bytes drops the option";
    // This model is never filled, so it has no PaperSize list at all and Compute returns false
    // instead of the limits.
    CCapsTableModel none;
    CDevCap_xxxExtentCaps unanswered(&none, nullptr);
    EXPECT_FALSE(unanswered.Compute(DC_MAXEXTENT, nullptr, 0, 0, &result));
}

} // namespace
} // namespace Zqpf
