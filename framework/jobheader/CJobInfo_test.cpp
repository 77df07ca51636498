/*
 * Exercises the job record from three sides: its items and their conversions, the serialised form,
 * and the collection from a printer, a spooled job and a table of options. CBlock builds
 * serialised blocks by hand, so the format is checked against bytes the record did not produce
 * itself. The base fixture sets the user and computer names before a test builds its records,
 * because the constructor already reads them. The derived fixture adds an installed printer and an
 * option table, and its Collect helper sets the model and the job id that the collection depends
 * on.
 */
#include "framework/jobheader/CJobInfo.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/foundation/testhelpers/test_printer.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using Bytes = std::vector<BYTE>;

// Low byte first: the magic 0x5A714A49 becomes 49 4A 71 5A.
void Put32(Bytes& b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A serialised block written by hand: entries as given, the header's count and payload size
// from them unless overridden.
class CBlock
{
public:
    // `size` lets an entry announce a length other than the one it carries. ~0u stands for the
    // real length, so 0xFFFFFFFF itself cannot be announced; the 4 GB row below uses 0xFFFFFFFE.
    // Nothing is checked here, so entries may be unordered, repeated or of an unknown id.
    CBlock& Entry(DWORD id, DWORD type, const Bytes& value, DWORD size = ~0u)
    {
        Put32(m_entries, id);
        Put32(m_entries, type);
        Put32(m_entries, size == ~0u ? static_cast<DWORD>(value.size()) : size);
        m_entries.insert(m_entries.end(), value.begin(), value.end());
        ++m_count;
        return *this;
    }
    // The NUL counts in the entry's size: "jo" gives a value of 3 bytes.
    CBlock& Text(DWORD id, const std::string& text)
    {
        Bytes value(text.begin(), text.end());
        value.push_back(0);
        return Entry(id, CJobInfo::TypeText, value);
    }
    // The deltas falsify only the two numbers in the header; the entries follow unchanged.
    Bytes Build(DWORD magic = CJobInfo::kSerialMagic, DWORD version = 2, int countDelta = 0,
                int payloadDelta = 0) const
    {
        Bytes b;
        Put32(b, magic);
        Put32(b, version);
        // The sum is unsigned, so a delta of -1 wraps round to one less: 2 entries are announced
        // as 1.
        Put32(b, static_cast<DWORD>(m_count + countDelta));
        Put32(b, static_cast<DWORD>(static_cast<int>(m_entries.size()) + payloadDelta));
        b.insert(b.end(), m_entries.begin(), m_entries.end());
        return b;
    }

private:
    Bytes m_entries;
    DWORD m_count = 0;
};

// A size that disagrees with GetSerializedSize fails the running test, but the bytes are still
// returned.
Bytes SerializeOf(const CJobInfo& info)
{
    Bytes out(info.GetSerializedSize());
    EXPECT_EQ(info.Serialize(out.data(), out.size()), out.size());
    return out;
}

// The names have to be in place before a record is built, since the constructor runs Reset, which
// reads them. A test that wants other names changes the settings first and builds its record
// afterwards.
class CJobInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlvSetSetting("UserName", "jo");
        PlvSetSetting("ComputerName", "ws1");
    }
};

TEST_F(CJobInfoTest, AFreshRecordSerialisesToTheAccountingRecordAndTheTwoNames)
{
    // The value slots begin at 4 + 34 * 20 = 684; with the 4 spare bytes at the end, 116657 bytes
    // are left for the values.
    EXPECT_EQ(CJobInfo::kBufferSize, 117345u);
    const CJobInfo info;
    // A new record is never empty: Reset has set items 3, 5 and 16, which appear here in ascending
    // id order.
    const Bytes expected = CBlock()
                               .Text(CJobInfo::UserName, "jo")
                               .Text(CJobInfo::HostName, "ws1")
                               .Entry(CJobInfo::AccountingRecord, CJobInfo::TypeBinary, Bytes(2092, 0))
                               .Build();
    // 16 + 15 + 16 + 2104 = 2151 bytes.
    ASSERT_EQ(expected.size(), 16u + (12 + 3) + (12 + 4) + (12 + 2092));
    EXPECT_EQ(info.GetSerializedSize(), expected.size());
    // The 0xEE filling shows a write past the returned size, which a zero filling could hide.
    Bytes out(expected.size() + 8, 0xEE);
    ASSERT_EQ(info.Serialize(out.data(), out.size()), expected.size());
    EXPECT_TRUE(plvtest::BytesEqual(std::span<const BYTE>(out.data(), expected.size()), expected));
    EXPECT_EQ(out[expected.size()], 0xEE) << "nothing written past the record";

    // The capacity has to be judged before the first byte goes out, otherwise a failed call would
    // leave half a record in the caller's buffer.
    Bytes small(expected.size() - 1, 0xEE);
    EXPECT_EQ(info.Serialize(small.data(), small.size()), 0u) << "one byte too small";
    EXPECT_EQ(small, Bytes(expected.size() - 1, 0xEE)) << "and nothing written";
}

TEST_F(CJobInfoTest, NamesFallBackWhenTheSystemGivesNone)
{
    // SetUp's computer name is replaced before the record exists. Fifteen characters is the
    // longest name accepted, so this one is a single character too long, and it is replaced as a
    // whole rather than cut.
    PlvSetSetting("ComputerName", "a-name-of-16-chr");
    const CJobInfo info;
    EXPECT_EQ(info.GetItemString(CJobInfo::UserName), "jo");
    EXPECT_EQ(info.GetItemString(CJobInfo::HostName), "UnknownHost") << "no room in 16 characters";
}

TEST_F(CJobInfoTest, ItemsKeepTheirTypesAndSizes)
{
    CJobInfo info;
    EXPECT_EQ(info.GetItemSize(CJobInfo::DocumentName), 0u) << "not set";
    // Ids 0 and 34 are the two edges: descriptor 0 stays empty and 34 is one past the last item.
    EXPECT_EQ(info.GetItemSize(0), 0u);
    EXPECT_EQ(info.GetItemSize(34), 0u);
    EXPECT_EQ(info.GetItemType(34), 0u);

    ASSERT_TRUE(info.SetItemString(CJobInfo::DocumentName, ""));
    // The size tells the two cases apart: 0 is an item not set, 1 is an empty text with its NUL.
    EXPECT_EQ(info.GetItemSize(CJobInfo::DocumentName), 1u) << "an empty text is set";
    const DWORD job = 42;
    ASSERT_TRUE(info.SetItemData(CJobInfo::JobId, &job, sizeof job));
    EXPECT_EQ(info.GetItemSize(CJobInfo::JobId), 4u);
    DWORD read = 0;
    EXPECT_TRUE(info.GetItemDword(CJobInfo::JobId, read));
    EXPECT_EQ(read, 42u);
    // The 7 is a marker: both failing reads below must leave it alone.
    WORD word = 7;
    EXPECT_FALSE(info.GetItemWord(CJobInfo::JobId, word)) << "another type";
    EXPECT_FALSE(info.GetItemWord(CJobInfo::PagesPerSheet, word)) << "not set";
    EXPECT_EQ(word, 7);

    // Too long for its slot: refused, the old value kept.
    ASSERT_TRUE(info.SetItemString(CJobInfo::HostName, "host"));
    // The slot has 61 bytes, 60 characters and the NUL; 61 characters would need 62.
    EXPECT_FALSE(info.SetItemW(CJobInfo::HostName, std::u16string(61, u'h')));
    EXPECT_FALSE(info.SetItemString(CJobInfo::HostName, std::string(61, 'h')));
    EXPECT_TRUE(info.SetItemString(CJobInfo::HostName, std::string(60, 'h')));
    EXPECT_EQ(info.GetItemSize(CJobInfo::HostName), 61u);
    const std::string full(61, 'x');
    EXPECT_FALSE(info.SetItemData(CJobInfo::HostName, full.data(), full.size())) << "no NUL left in the slot";
    EXPECT_FALSE(info.SetItemData(CJobInfo::JobId, full.data(), 5)) << "above the declared size";
    // A null pointer is refused even when no bytes are asked for.
    EXPECT_FALSE(info.SetItemData(CJobInfo::JobId, nullptr, 0));
    EXPECT_EQ(info.GetItemString(CJobInfo::HostName), std::string(60, 'h'));

    // A shorter value leaves nothing of a longer one behind.
    ASSERT_TRUE(info.SetItemData(CJobInfo::HostName, "ab", 2));
    // The two bytes came without a NUL. The zeroed rest of the slot ends the text; without that
    // clearing the old value would show through as "abhhh...".
    EXPECT_EQ(info.GetItemString(CJobInfo::HostName), "ab");
    EXPECT_FALSE(info.SetItemString(CJobInfo::JobId, "1")) << "not a text";
    EXPECT_EQ(info.GetItemString(CJobInfo::JobId), "");
}

TEST_F(CJobInfoTest, TextsFollowTheUtf8Flag)
{
    // Code page 932 stores each of the two characters in 2 bytes, so the number of stored bytes
    // differs from the number of characters.
    PlvSetSetting("AnsiCodePage", "932");
    CJobInfo ansi;
    ASSERT_TRUE(ansi.SetItemW(CJobInfo::DocumentName, u"\u65E5\u672C"));
    EXPECT_EQ(ansi.GetItemString(CJobInfo::DocumentName), "\x93\xFA\x96\x7B");
    std::u16string wide;
    // ANSI mode asks for room by stored bytes: (4 + 1) * 2 = 10. The converted text would need
    // only 6, yet 9 is refused.
    EXPECT_FALSE(ansi.GetItemW(CJobInfo::DocumentName, wide, 9))
        << "2 bytes for each stored byte and the NUL";
    ASSERT_TRUE(ansi.GetItemW(CJobInfo::DocumentName, wide, 10));
    EXPECT_EQ(wide, u"\u65E5\u672C");

    CJobInfo utf8;
    utf8.SetUtf8(true);
    ASSERT_TRUE(utf8.SetItemW(CJobInfo::DocumentName, u"\u65E5\u672C"));
    EXPECT_EQ(utf8.GetItemString(CJobInfo::DocumentName), "\xE6\x97\xA5\xE6\x9C\xAC");
    // UTF-8 mode asks for room by converted characters: (2 + 1) * 2 = 6, although 6 bytes and a
    // NUL are stored.
    EXPECT_FALSE(utf8.GetItemW(CJobInfo::DocumentName, wide, 5)) << "room for the characters and a NUL";
    ASSERT_TRUE(utf8.GetItemW(CJobInfo::DocumentName, wide, 6));
    EXPECT_EQ(wide, u"\u65E5\u672C");
    // A narrow text is ANSI and is converted in UTF-8 mode.
    ASSERT_TRUE(utf8.SetItemString(CJobInfo::JobDestination, "\x93\xFA"));
    EXPECT_EQ(utf8.GetItemString(CJobInfo::JobDestination), "\xE6\x97\xA5");

    // An unset text succeeds even with no room at all, and `wide` must lose the text of the read
    // before.
    ASSERT_TRUE(utf8.GetItemW(CJobInfo::FaxMonitorLine1, wide, 0)) << "an unset text";
    EXPECT_EQ(wide, u"");
    EXPECT_FALSE(utf8.GetItemW(CJobInfo::JobId, wide, 100)) << "not a text";
}

TEST_F(CJobInfoTest, OverridesNeedTheirFlagBits)
{
    // The bit of an override is 1 << (id - 27): the owner name has 0x01, the department 0x10, the
    // login user 0x20, the account name 0x40. The tool's flag makes the accounting word negative,
    // which blocks ids 27 to 31 but neither the login user nor the account name. The last row has
    // all seven bits and a user name that is set, so only its id can be the ground for refusal.
    struct Row
    {
        const char* name;
        WORD flags; // 0xFFFF: OverrideFlags not set
        DWORD accountingFlags;
        UINT id;
        bool allowed;
    } rows[] = {
        {"login user allowed", 0x20, 0, CJobInfo::LoginUserOverride, true},
        {"owner name not flagged", 0x20, 0, CJobInfo::JobOwnerNameOverride, false},
        {"owner name flagged", 0x01, 0, CJobInfo::JobOwnerNameOverride, true},
        {"owner name from the tool", 0x01, accounting::kFromTool, CJobInfo::JobOwnerNameOverride, false},
        {"department from the tool", 0x10, accounting::kFromTool, CJobInfo::DepartmentIdOverride, false},
        {"login user from the tool", 0x21, accounting::kFromTool, CJobInfo::LoginUserOverride, true},
        {"account name", 0x40, accounting::kFromTool, CJobInfo::AccountNameOverride, true},
        {"flags 0", 0x00, 0, CJobInfo::LoginUserOverride, false},
        {"flags not set", 0xFFFF, 0, CJobInfo::LoginUserOverride, false},
        {"not an override", 0x7F, 0, CJobInfo::UserName, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new record for each row, because an item once set stays set and the row with 0xFFFF
        // needs OverrideFlags unset.
        CJobInfo info;
        if (row.flags != 0xFFFF) {
            ASSERT_TRUE(info.SetItemData(CJobInfo::OverrideFlags, &row.flags, 2));
        }
        accounting::Record record{};
        // The flags word lies at offset 0 of the accounting record.
        std::memcpy(record.data(), &row.accountingFlags, 4);
        ASSERT_TRUE(info.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size()));
        // All seven overrides hold a text, so a refusal can only come from the flags or the id.
        for (UINT id = CJobInfo::JobOwnerNameOverride; id <= CJobInfo::AccountNameOverride; ++id)
            ASSERT_TRUE(info.SetItemString(id, "override"));
        // The old text shows whether a refusal empties the result. The 522 bytes are ample:
        // "override" needs (8 + 1) * 2 = 18 in ANSI mode.
        std::u16string text = u"old";
        EXPECT_EQ(info.GetOverrideItemW(row.id, text, 522), row.allowed);
        EXPECT_EQ(text, row.allowed ? u"override" : u"");
    }
}

TEST_F(CJobInfoTest, SerialisedRecordReadsBackWhole)
{
    CJobInfo source;
    source.SetUtf8(true);
    const DWORD job = 0x01020304;
    const WORD pages = 4;
    ASSERT_TRUE(source.SetItemData(CJobInfo::JobId, &job, 4));
    ASSERT_TRUE(source.SetItemData(CJobInfo::PagesPerSheet, &pages, 2));
    // The last character lies outside the 16-bit range: a surrogate pair in the wide text and 4
    // bytes in UTF-8, so the round trip covers both forms.
    ASSERT_TRUE(source.SetItemW(CJobInfo::DocumentName, u"Rapport \u65E5\u672C \U0001F600"));
    ASSERT_TRUE(source.SetItemW(CJobInfo::FaxCommands, u"@PJL SET FAXNUMBER=1\n"));
    // An empty text is a set item and has to travel as an entry of one byte, not be dropped.
    ASSERT_TRUE(source.SetItemString(CJobInfo::JobType, ""));
    accounting::Record record{};
    ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsDomainId, u"CORP"));
    ASSERT_TRUE(source.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size()));
    const Bytes block = SerializeOf(source);

    // The copy starts with "other" as its user, so finding "jo" later proves that the block
    // replaced it.
    PlvSetSetting("UserName", "other");
    CJobInfo copy;
    // The serialised form does not carry the UTF-8 flag; the reading side has to set it itself to
    // get the same characters back.
    copy.SetUtf8(true);
    ASSERT_TRUE(copy.Deserialize(block));
    // Equal bytes also show that the copy holds no item beyond those of the block.
    EXPECT_TRUE(plvtest::BytesEqual(SerializeOf(copy), block));
    EXPECT_EQ(copy.GetItemString(CJobInfo::UserName), "jo");
    std::u16string document;
    ASSERT_TRUE(copy.GetItemW(CJobInfo::DocumentName, document, 1000));
    EXPECT_EQ(document, u"Rapport \u65E5\u672C \U0001F600");
    EXPECT_EQ(copy.GetItemSize(CJobInfo::JobType), 1u);
    accounting::Record back{};
    ASSERT_TRUE(copy.GetBinaryItem(back));
    EXPECT_EQ(accounting::ReadText(back, accounting::kSettingsDomainId), u"CORP");

    // Bytes after the payload are not part of the record.
    Bytes padded = block;
    // The payload has to lie within the block, not fill it, so three more bytes do no harm.
    padded.insert(padded.end(), {1, 2, 3});
    CJobInfo fromPadded;
    EXPECT_TRUE(fromPadded.Deserialize(padded));
}

TEST_F(CJobInfoTest, DeserializeRefusesABadBlockWhole)
{
    const Bytes host = {'h', 0};
    // Two valid entries in ascending order, ids 2 and 5, from which the faulty blocks are derived.
    const auto good = [] {
        return CBlock().Text(CJobInfo::DocumentName, "doc").Text(CJobInfo::HostName, "h2");
    };
    Bytes unterminated = good().Build();
    // The last byte is the NUL of "h2"; all sizes still agree, so only the missing end can be
    // noticed.
    unterminated.back() = 'x';
    Bytes headerOnly = good().Build();
    // One byte less than the header's 16.
    headerOnly.resize(15);
    // Most rows break a single rule. An announced count one too low leaves payload bytes over; a
    // payload one byte short makes the last entry run past its end. The sizes of the fixed types
    // must match exactly, so 3 bytes for a 32-bit item and 2091 for the accounting record fail
    // although they would fit. An entry size of 0xFFFFFFFE added to the 12-byte entry header wraps
    // to 10 in 32 bits, so a bound worked out by such a sum would let it through.
    struct Row
    {
        const char* name;
        Bytes block;
    } rows[] = {
        {"empty", {}},
        {"shorter than its header", headerOnly},
        {"another magic", good().Build(0x5A714A48)},
        {"version 1", good().Build(CJobInfo::kSerialMagic, 1)},
        {"one entry more announced", good().Build(CJobInfo::kSerialMagic, 2, 1)},
        {"one entry fewer announced", good().Build(CJobInfo::kSerialMagic, 2, -1)},
        {"payload past the block", good().Build(CJobInfo::kSerialMagic, 2, 0, 1)},
        {"payload shorter than the entries", good().Build(CJobInfo::kSerialMagic, 2, 0, -1)},
        {"huge count", good().Build(CJobInfo::kSerialMagic, 2, 0x7FFFFFF0)},
        {"id 0", CBlock().Text(0, "x").Build()},
        {"id 34", CBlock().Text(34, "x").Build()},
        {"ids out of order",
         CBlock().Text(CJobInfo::HostName, "h").Text(CJobInfo::DocumentName, "d").Build()},
        {"id twice", CBlock().Text(CJobInfo::HostName, "h").Text(CJobInfo::HostName, "i").Build()},
        {"type of another item", CBlock().Entry(CJobInfo::HostName, CJobInfo::TypeBinary, host).Build()},
        {"text above its size", CBlock().Text(CJobInfo::HostName, std::string(61, 'h')).Build()},
        {"text without its NUL", unterminated},
        {"empty text entry", CBlock().Entry(CJobInfo::HostName, CJobInfo::TypeText, {}).Build()},
        {"32-bit item of 3 bytes", CBlock().Entry(CJobInfo::JobId, CJobInfo::TypeInt32, {1, 2, 3}).Build()},
        {"binary item cut",
         CBlock().Entry(CJobInfo::AccountingRecord, CJobInfo::TypeBinary, Bytes(2091)).Build()},
        {"size past the payload", CBlock().Entry(CJobInfo::HostName, CJobInfo::TypeText, host, 40).Build()},
        {"size of 4 GB", CBlock().Entry(CJobInfo::FaxCommands, CJobInfo::TypeText, host, 0xFFFFFFFE).Build()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CJobInfo info;
        ASSERT_TRUE(info.SetItemString(CJobInfo::DocumentName, "before"));
        // Comparing the serialised record covers all set items at once. In several rows a sound
        // document name comes before the fault, so applying entries while still checking would
        // turn "before" into "doc".
        const Bytes before = SerializeOf(info);
        EXPECT_FALSE(info.Deserialize(row.block));
        EXPECT_TRUE(plvtest::BytesEqual(SerializeOf(info), before)) << "nothing applied";
    }
    CJobInfo info;
    // The same block without a change is taken, so the refusals above come from the changes.
    EXPECT_TRUE(info.Deserialize(good().Build()));
    EXPECT_EQ(info.GetItemString(CJobInfo::DocumentName), "doc");
    // A header alone, with count 0 and payload 0, is a valid block of 16 bytes.
    EXPECT_TRUE(info.Deserialize(CBlock().Build())) << "a record without entries";
}

TEST_F(CJobInfoTest, SetOverridesTakesTheApplicationsFields)
{
    Bytes block(CJobInfo::kOverrideBlockSize, 0);
    // 0x01 + 0x02 + 0x20; the high byte of the 16-bit word stays 0.
    block[0] = 0x23; // owner name, owner password, login user
    // Copies no NUL: the zeros of the block end each text that is shorter than its field.
    const auto put = [&](size_t offset, const std::string& text) {
        std::memcpy(&block[offset], text.data(), text.size());
    };
    put(2, "owner");
    // Fills bytes 67 to 131 completely. The next field starts with a zero at 132, so a search
    // running past the field would find an end there and wrongly take the text.
    put(67, std::string(65, 'p')); // no NUL in its field
    put(327, "login user");
    put(588, "account");

    CJobInfo info;
    EXPECT_FALSE(info.SetOverrides(std::span<const BYTE>(block.data(), block.size() - 1)));
    EXPECT_EQ(info.GetItemSize(CJobInfo::OverrideFlags), 0u) << "a short block applies nothing";
    ASSERT_TRUE(info.SetOverrides(block));
    WORD flags = 0;
    ASSERT_TRUE(info.GetItemWord(CJobInfo::OverrideFlags, flags));
    EXPECT_EQ(flags, 0x23);
    EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerNameOverride), "owner");
    // Its flag bit 0x02 is set, but that does not make up for the missing text.
    EXPECT_EQ(info.GetItemSize(CJobInfo::JobOwnerPasswordOverride), 0u) << "a field without a NUL";
    EXPECT_EQ(info.GetItemString(CJobInfo::LoginUserOverride), "login user");
    // Storing does not look at the bits: 0x40 is clear in 0x23 and the account name is kept all
    // the same. The bits count when GetOverrideItemW is asked.
    EXPECT_EQ(info.GetItemString(CJobInfo::AccountNameOverride), "account");
    EXPECT_EQ(info.GetItemSize(CJobInfo::AccountIdOverride), 1u) << "an empty field is an empty text";
    std::u16string text;
    EXPECT_TRUE(info.GetOverrideItemW(CJobInfo::LoginUserOverride, text, 522));
    EXPECT_EQ(text, u"login user");
}

// The seed corpus of the record's fuzz target (fuzz/corpus/jobinfo): a fresh record, a full one
// in UTF-8, an override block and hostile blocks. The checked-in files must be what this test
// makes; to regenerate them after a deliberate change of the format, run it with
// PLV_UPDATE_CORPUS=1.
TEST_F(CJobInfoTest, FuzzSeedCorpusIsCurrent)
{
    const CJobInfo fresh;
    CJobInfo full;
    full.SetUtf8(true);
    // Starts at 1, since descriptor 0 belongs to no item.
    for (UINT id = 1; id < CJobInfo::kDescriptorCount; ++id) {
        // The last character depends on the id, 'C' for 2 and 'b' for 33, so no two items hold the
        // same text and an exchange of two items would change the file.
        if (full.GetItemType(id) == CJobInfo::TypeText) {
            ASSERT_TRUE(
                full.SetItemW(id, u"item \u65E5 " + std::u16string(1, static_cast<char16_t>(u'A' + id))));
        } else if (id != CJobInfo::AccountingRecord) {
            // One value serves both widths: on a little-endian machine the first 2 bytes of the
            // 32-bit number are its low half. The accounting record is left as the zeros Reset
            // gave it.
            const DWORD value = 0x21;
            ASSERT_TRUE(full.SetItemData(id, &value, full.GetItemType(id) == CJobInfo::TypeInt16 ? 2 : 4));
        }
    }
    Bytes overrides(CJobInfo::kOverrideBlockSize, 0);
    // All seven override bits; each text below is a single letter ended by the block's own zeros.
    overrides[0] = 0x7F;
    for (const size_t offset : {2, 67, 132, 197, 262, 327, 588}) overrides[offset] = 'o';
    Bytes truncated = SerializeOf(full);
    // The header still announces the full payload, which now reaches one byte past the block.
    truncated.pop_back();
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"fresh.bin", SerializeOf(fresh)},
        {"full_utf8.bin", SerializeOf(full)},
        {"overrides.bin", overrides},
        {"truncated.bin", truncated},
        {"unordered.bin", CBlock().Text(CJobInfo::HostName, "h").Text(CJobInfo::UserName, "u").Build()},
        {"oversized.bin",
         CBlock().Entry(CJobInfo::HostName, CJobInfo::TypeText, {'h', 0}, 0x7FFFFFFF).Build()},
    };
    const std::string folder = std::string(PLV_SOURCE_DIR) + "/fuzz/corpus/jobinfo/";
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Any value of the variable counts, even "0". The files are written and then read back by
        // the same checks below, so an updating run tests its own result.
        if (std::getenv("PLV_UPDATE_CORPUS")) {
            ASSERT_TRUE(PlvCreateHostFolders(folder));
            plvtest::WriteHostFile(folder + name, text);
        }
        bool ok = false;
        const std::string stored = plvtest::ReadHostFile(folder + name, &ok);
        ASSERT_TRUE(ok) << folder + name;
        EXPECT_TRUE(plvtest::BytesEqual(stored, text));
        CJobInfo info;
        // Only the fresh and the full record may be accepted. The override block is well formed
        // for SetOverrides but is no serialised record: it begins with 7F 00, not with the magic.
        const bool hostile = name == "truncated.bin" || name == "unordered.bin" || name == "oversized.bin";
        EXPECT_EQ(info.Deserialize(bytes), !hostile && name != "overrides.bin");
    }
}

// A job-owner library stand-in that answers fixed texts and records what it was asked.
class CFixedJobOwner : public IJobOwnerSource
{
public:
    bool GetJobOwnerText(IDeviceModelMgr*, std::string& owner, size_t maxBytes) override
    {
        // The room offered is kept so that a test can compare it with the size of the item.
        ownerRoom = maxBytes;
        owner = "OWNER";
        return true;
    }
    bool GetJobOwnerAttribute(IDeviceModelMgr*, std::string& attribute, size_t maxBytes) override
    {
        attributeRoom = maxBytes;
        attribute = "@JOAU=OWNER";
        return giveAttribute;
    }
    // Counted rather than flagged, so a second release would show as well.
    void Release() override { ++released; }
    bool giveAttribute = true;
    size_t ownerRoom = 0, attributeRoom = 0;
    int released = 0;
};

// Adds what a collection reads: a printer installed under a test name with an open handle, and a
// model that answers from tables. Each test fills the tables before it calls Collect; an option
// left out is one the record cannot read.
class CJobInfoCollectTest : public CJobInfoTest
{
protected:
    static constexpr const char16_t* kPrinter = u"Plv JobInfo Printer";
    void SetUp() override
    {
        // This override replaces the base one, so the names would stay unset without the explicit
        // call.
        CJobInfoTest::SetUp();
        ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plv JobInfo Driver", kPrinter, {}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, false, &m_printer));
    }
    // Starts a document under the given name and returns the spooler's job id, by which the
    // collection finds the job again. StartDocPrinterW answers 0 on failure.
    DWORD StartJob(const std::u16string& document)
    {
        // The document structure wants a writable string, hence the copy.
        std::u16string name = document;
        DOC_INFO_1W doc{name.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(m_printer.get(), 1, reinterpret_cast<LPBYTE>(&doc));
        EXPECT_NE(job, 0u);
        return job;
    }
    // The model and the job id come first: the collection reads its options from the one and looks
    // up the spooled job by the other. Collect always answers true, even when steps fail, so the
    // tests judge it by the items.
    void Collect(CJobInfo& info, DWORD job)
    {
        info.SetDeviceModelMgr(&m_model);
        ASSERT_TRUE(info.SetItemData(CJobInfo::JobId, &job, sizeof job));
        EXPECT_TRUE(info.Collect(m_printer.get()));
    }
    plvtest::CPrinterHandle m_printer;
    plvtest::CTableModel m_model;
};

TEST_F(CJobInfoCollectTest, CollectsThePrinterTheJobAndWhoPrints)
{
    // "JobType" and "MailNotify" are left out on purpose of the checks below: the first has to
    // give "NormalPrint", the second no mail address.
    m_model.options = {{"RemoveAppNamefromDocName", "On"}, {"MultipleUp", "4Up"}, {"Quenlia", "Off"}};
    m_model.optionLists["ExePrefixInfo"] = {"Pad"};
    // The prefix to remove is the description of a listed entry: "Notepad - report.txt" loses
    // "Notepad - " and leaves "report.txt".
    m_model.optionAttributes[{"ExePrefixInfo", "Pad", "*Description:"}] = {"Notepad - "};
    CFixedJobOwner owner;
    CJobInfo info;
    info.SetJobOwnerSource(&owner);
    const DWORD job = StartJob(u"Notepad - report.txt");
    Collect(info, job);

    DWORD id = 0;
    EXPECT_TRUE(info.GetItemDword(CJobInfo::JobId, id));
    EXPECT_EQ(id, job);
    EXPECT_EQ(info.GetItemString(CJobInfo::PrinterName), "Plv JobInfo Printer");
    EXPECT_EQ(info.GetItemString(CJobInfo::PortName), "FILE:");
    EXPECT_EQ(info.GetItemString(CJobInfo::DocumentName), "report.txt");
    EXPECT_EQ(info.GetItemString(CJobInfo::UserName), "jo");
    EXPECT_EQ(info.GetItemString(CJobInfo::HostName), "ws1");
    EXPECT_EQ(info.GetItemSize(CJobInfo::HostAddress), 0u) << "only when Quenlia is On";
    WORD pages = 0;
    EXPECT_TRUE(info.GetItemWord(CJobInfo::PagesPerSheet, pages));
    // "4Up" is stored as the number 4, in a 16-bit item.
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(info.GetItemString(CJobInfo::JobType), "NormalPrint") << "JobType unreadable";
    EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerFromDll), "OWNER");
    EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerAttribute), "@JOAU=OWNER");
    // 256 bytes of text and the NUL, for both questions.
    EXPECT_EQ(owner.ownerRoom, 257u);
    EXPECT_EQ(owner.attributeRoom, 257u);
    EXPECT_EQ(owner.released, 1) << "the library goes when the collection is done";
    EXPECT_EQ(info.GetItemSize(CJobInfo::EMailAddress), 0u);

    // Without a job-owner library (the model names none) neither text is set.
    CJobInfo bare;
    // No source was set on this record, so it turns to the library itself, and the model's globals
    // name none.
    Collect(bare, job);
    EXPECT_EQ(bare.GetItemSize(CJobInfo::JobOwnerFromDll), 0u);
    EXPECT_EQ(bare.GetItemSize(CJobInfo::JobOwnerAttribute), 0u);
}

// The record asks the job-owner library the model names, beside the plug-in: the owner by the
// job-owner setting, then, whatever that gave, the host-address text.
TEST_F(CJobInfoCollectTest, JobOwnerTextsComeFromTheJobOwnerLibrary)
{
    // Placed in the plug-in's folder under the very name the rows give in "*DHDLL:".
    plvtest::CTestLibrary library(PlugInFolder() + u"PLVDHT.DLL");
    ASSERT_NE(library.Get(), nullptr);
    // Both functions set what the library will answer. The answers live in the library, not in the
    // record, so each row has to set both again.
    const auto answer = library.Proc<void (*)(int, const char*, int)>("PlvTestDHSetAnswer");
    const auto hostAnswer = library.Proc<void (*)(int, const char*)>("PlvTestDHSetHostAddressAnswer");
    // The owner setting decides only the first question: with "Other" no owner is stored, but the
    // host address is. Success reported by the library is not enough either: an answer that fills
    // the buffer without a NUL is dropped even though both results are 1. A name with a folder in
    // it counts like no library at all.
    struct Row
    {
        const char* name;
        const char* library; // "*DHDLL:"; null: none
        const char* specify; // "SpecifyJobOwnerName_User"
        int ownerResult;
        int hostResult;
        int unterminated;
        const char* owner;     // expected item 14; null: not set
        const char* attribute; // expected item 15; null: not set
    } rows[] = {
        {"logon name", "PLVDHT.DLL", "LoginName", 1, 1, 0, "owner-1", "@HOST=192.0.2.7"},
        {"typed name", "PLVDHT.DLL", "EnterName", 1, 1, 0, "owner-1", "@HOST=192.0.2.7"},
        {"no owner setting: the host address all the same", "PLVDHT.DLL", "Other", 1, 1, 0, nullptr,
         "@HOST=192.0.2.7"},
        {"the library refuses both", "PLVDHT.DLL", "LoginName", 0, 0, 0, nullptr, nullptr},
        {"the owner refused, the host address given", "PLVDHT.DLL", "LoginName", 0, 1, 0, nullptr,
         "@HOST=192.0.2.7"},
        {"answers that fill the buffer without an end", "PLVDHT.DLL", "LoginName", 1, 1, 1, nullptr, nullptr},
        {"a library with a path is not loaded", "sub\\PLVDHT.DLL", "LoginName", 1, 1, 0, nullptr, nullptr},
        {"no library named", nullptr, "LoginName", 1, 1, 0, nullptr, nullptr},
    };
    const DWORD job = StartJob(u"doc");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the last row would still find the name left by the row before it.
        m_model.globals.clear();
        if (row.library) m_model.globals["*DHDLL:"] = row.library;
        m_model.options = {{"SpecifyJobOwnerName_User", row.specify}, {"JobOwnerName_User", "typed"}};
        answer(row.ownerResult, "owner-1", row.unterminated);
        hostAnswer(row.hostResult, "@HOST=192.0.2.7");
        CJobInfo info;
        Collect(info, job);
        // Whether the item is set is compared first; the text is compared only where one is
        // expected, since the expectation may be null.
        EXPECT_EQ(info.GetItemSize(CJobInfo::JobOwnerFromDll) != 0, row.owner != nullptr);
        if (row.owner) {
            EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerFromDll), row.owner);
        }
        EXPECT_EQ(info.GetItemSize(CJobInfo::JobOwnerAttribute) != 0, row.attribute != nullptr);
        if (row.attribute) {
            EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerAttribute), row.attribute);
        }
    }
    answer(1, "owner", 0);
}

TEST_F(CJobInfoCollectTest, ThePrintingUserByTheProcessUser)
{
    constexpr const char16_t* kWinlogon = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    // The system account is recognised in any case and gives way to the logon user from the
    // registry. A name of nothing but blanks counts as none, and U+3000, the ideographic space, is
    // such a blank.
    struct Row
    {
        const char* name;
        const char* processUser;
        const char16_t* logonUser; // null: no Winlogon value
        const char* expected;
    } rows[] = {
        {"the process user", "jo", u"desk", "jo"},
        {"the system account takes the logon user", "SYSTEM", u"desk", "desk"},
        {"in any case", "sYsTeM", u"desk", "desk"},
        {"no logon user", "system", nullptr, "UnknownUser"},
        {"a blank logon user", "SYSTEM", u" \u3000", "UnknownUser"},
        {"a blank process user", " ", nullptr, "UnknownUser"},
    };
    // Started once, before the rows change the user. The expected names therefore follow the user
    // at the time of collecting, and the "UnknownUser" rows show that a name from the spooled job
    // does not stay.
    const DWORD job = StartJob(u"doc");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWinlogon, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // Removes what an earlier row wrote. The result is not checked, because the value may not
        // exist.
        RegDeleteValueW(key, u"DefaultUserName");
        if (row.logonUser) {
            const std::u16string value = row.logonUser;
            // The registry wants the size in bytes with the zero: "desk" gives 2 * (4 + 1) = 10.
            ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(2 * (value.size() + 1))),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
        PlvSetSetting("UserName", row.processUser);
        CJobInfo info;
        Collect(info, job);
        EXPECT_EQ(info.GetItemString(CJobInfo::UserName), row.expected);
    }
}

TEST_F(CJobInfoCollectTest, DocumentNameIsCutByWholeCharacters)
{
    // The repeated character takes 3 bytes in UTF-8 and 2 in code page 932. The single "a" in
    // front shifts the pairs to odd offsets, so a cut at the even limit of 260 bytes would split
    // one.
    const std::u16string name = u"a" + std::u16string(299, u'\u3042'); // 300 characters
    const DWORD job = StartJob(name);

    CJobInfo utf8;
    utf8.SetUtf8(true);
    Collect(utf8, job);
    std::u16string stored;
    ASSERT_TRUE(utf8.GetItemW(CJobInfo::DocumentName, stored, 2000));
    // UTF-8 mode counts characters, not bytes: 1 + 260 * 3 = 781 bytes are stored for these 261.
    EXPECT_EQ(stored, name.substr(0, 261));

    PlvSetSetting("AnsiCodePage", "932");
    CJobInfo ansi;
    Collect(ansi, job);
    const std::string bytes = ansi.GetItemString(CJobInfo::DocumentName);
    EXPECT_EQ(bytes.size(), 259u) << "1 + 129 double-byte characters; the 130th would pass 260 bytes";
    EXPECT_EQ(bytes.substr(0, 3), "a\x82\xA0");
    // The text ends with a whole pair, not with a lone lead byte 0x82.
    EXPECT_EQ(bytes.substr(257), "\x82\xA0");
}

TEST_F(CJobInfoCollectTest, JobSettingsAndTheAccountingRecord)
{
    // Mode "User" selects the "_User" options, so "Admin Owner" must not turn up in the first
    // half. "AccountSpecify" with "JobOwner" takes the owner, domain and account of the pop-up;
    // "BillingID_Popup" is given all the same, to show that it is passed over.
    m_model.options = {
        {"AccountMode", "User"},
        {"JobOwnerName_User", "Jo Owner"},
        {"JobOwnerNamePassword_User", "pw-1"},
        {"DomainID_User", "CORP"},
        {"AccountID_User", "A-17"},
        {"BillingID_User", "B-9"},
        {"BillingIDPassword_User", "bill-pw"},
        {"AccountPopup_User", "On"},
        {"SpecifyJobOwnerName_User", "EnterName"},
        {"JobOwnerName_Admin", "Admin Owner"},
        {"AccountSpecify", "JobOwner"},
        {"AccountID_Popup", "PA"},
        {"JobOwnerNamePassword_Popup", "pop-pw"},
        {"JobOwnerName_Popup", "Pop Owner"},
        {"DomainID_Popup", "PD"},
        {"BillingID_Popup", "PB"},
        {"JobType", "SecurePrint"},
        {"SecurePrintUserID", "jo"},
        {"SecurePrintPasscode", "1234"},
        {"MailNotify", "On"},
        {"EMailAddress", "jo@example.invalid"},
    };
    const DWORD job = StartJob(u"doc");
    CJobInfo info;
    Collect(info, job);

    EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerName), "Jo Owner");
    // The secrets wait for the renderer in the scrambled form the settings keep them in.
    EXPECT_EQ(info.GetItemString(CJobInfo::JobOwnerPassword), EncryptString("pw-1"));
    EXPECT_EQ(info.GetItemString(CJobInfo::JobType), "SecurePrint");
    EXPECT_EQ(info.GetItemString(CJobInfo::SecurePrintUserID), "jo");
    EXPECT_EQ(info.GetItemString(CJobInfo::SecurePrintPasscode), EncryptString("1234"));
    std::vector<BYTE> serialised(info.GetSerializedSize());
    ASSERT_EQ(info.Serialize(serialised.data(), serialised.size()), serialised.size());
    const std::string bytes(serialised.begin(), serialised.end());
    // The search is for single-byte text and so speaks for the text items. The accounting record
    // holds its passwords as 16-bit units, which this would not find; they are checked separately
    // below.
    EXPECT_EQ(bytes.find("pw-1"), std::string::npos);
    EXPECT_EQ(bytes.find("1234"), std::string::npos);
    EXPECT_EQ(info.GetItemString(CJobInfo::EMailAddress), "jo@example.invalid");

    accounting::Record record{};
    ASSERT_TRUE(info.GetBinaryItem(record));
    // Together 0x3. The admin half gives neither "AccountPopup_Admin" nor
    // "SpecifyJobOwnerName_Admin", and there neither bit is added.
    EXPECT_EQ(accounting::ReadFlags(record), accounting::kOwnerNameEntered | accounting::kPopupValues);
    EXPECT_EQ(accounting::ReadText(record, accounting::kSettingsJobOwnerName), u"Jo Owner");
    EXPECT_EQ(accounting::ReadText(record, accounting::kSettingsDomainId), u"CORP");
    EXPECT_EQ(accounting::ReadText(record, accounting::kSettingsAccountId), u"A-17");
    EXPECT_EQ(accounting::ReadText(record, accounting::kSettingsBillingId), u"B-9");
    EXPECT_EQ(accounting::ReadText(record, accounting::kPopupJobOwnerName), u"Pop Owner");
    EXPECT_EQ(accounting::ReadText(record, accounting::kPopupDomainId), u"PD");
    EXPECT_EQ(accounting::ReadText(record, accounting::kPopupAccountId), u"PA");
    EXPECT_EQ(accounting::ReadText(record, accounting::kPopupBillingId), u"")
        << "JobOwner fills no billing id";
    // Passwords are kept only in their scrambled form.
    const auto narrow = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
    // The field holds the scrambled text widened character by character, so narrowing each unit
    // gives back exactly what DecryptString needs.
    const std::u16string settingsPassword =
        accounting::ReadText(record, accounting::kSettingsJobOwnerPassword);
    EXPECT_NE(narrow(settingsPassword), "pw-1");
    EXPECT_EQ(DecryptString(narrow(settingsPassword)), "pw-1");
    EXPECT_EQ(DecryptString(narrow(accounting::ReadText(record, accounting::kSettingsBillingPassword))),
              "bill-pw");
    EXPECT_EQ(DecryptString(narrow(accounting::ReadText(record, accounting::kPopupJobOwnerPassword))),
              "pop-pw");

    // Admin mode reads the "_Admin" options; flags already in the record stay; a value longer
    // than its field leaves the field empty; BillingID fills the pop-up billing fields only.
    m_model.options["AccountMode"] = "Admin";
    // The other options stay in the table, "JobOwnerName_Popup" among them, so the empty pop-up
    // owner below comes from this choice and not from a missing value.
    m_model.options["AccountSpecify"] = "BillingID";
    // The field has 33 units with its zero, so 32 characters are the most it takes.
    m_model.options["AccountID_Admin"] = std::string(33, 'x');
    m_model.options["BillingIDPassword_Popup"] = "pb-pw";
    CJobInfo admin;
    accounting::Record start{};
    const DWORD tool = accounting::kFromTool;
    // Only the top bit is set beforehand; the collection must keep it, since it reads the record
    // already there and adds to it.
    std::memcpy(start.data(), &tool, 4);
    ASSERT_TRUE(admin.SetItemData(CJobInfo::AccountingRecord, start.data(), start.size()));
    // Set before the collection, while the options still say "SecurePrint".
    ASSERT_TRUE(admin.SetItemString(CJobInfo::JobType, "Form"));
    Collect(admin, job);
    ASSERT_TRUE(admin.GetBinaryItem(record));
    EXPECT_EQ(accounting::ReadFlags(record), accounting::kFromTool);
    EXPECT_EQ(accounting::ReadText(record, accounting::kSettingsJobOwnerName), u"Admin Owner");
    EXPECT_EQ(accounting::ReadText(record, accounting::kSettingsAccountId), u"");
    EXPECT_EQ(accounting::ReadText(record, accounting::kPopupJobOwnerName), u"");
    EXPECT_EQ(accounting::ReadText(record, accounting::kPopupBillingId), u"PB");
    EXPECT_EQ(DecryptString(narrow(accounting::ReadText(record, accounting::kPopupBillingPassword))),
              "pb-pw");
    EXPECT_EQ(admin.GetItemString(CJobInfo::JobOwnerName), "Admin Owner");
    EXPECT_EQ(admin.GetItemString(CJobInfo::JobType), "Form") << "a job type already set stays";
}

} // namespace
} // namespace Zqpf
