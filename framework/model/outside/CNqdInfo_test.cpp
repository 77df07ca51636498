/*
 * Checks the settings block record against a sample printer and a temporary document-property
 * file. The fixture's helpers store a length and a block directly, bypassing the record, so a test
 * can plant pairs that agree or disagree and then see what a read makes of them. One test writes
 * through one record and reads through another, two more follow the fallbacks and refusals, and
 * the last feeds the parser of the file's length entry. The printer lives as long as one test, so
 * rows of a table see what earlier rows stored.
 */
#include "framework/model/outside/CNqdInfo.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"
#include "framework/settings/testhelpers/sample_printer.h"
#include "framework/settings/user_registry.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Zqpf::CNqdInfo;

// Serves as sub key, as the block's value name and as the section name in the file.
constexpr char16_t kKey[] = u"NQDInfo";
constexpr char16_t kSize[] = u"NQDInfoSize";

// A model that names the document-property file (or none).
class CFileModel : public Zqpf::CDeviceModelMgrStub
{
public:
    explicit CFileModel(std::u16string file) : m_file(std::move(file)) {}
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override
    {
        // Failing for an empty name stands for a model without a document-property file, which
        // sends a read of place 3 on to the user store.
        if (keyword != "DocPropFileName" || m_file.empty()) return E_FAIL;
        option = m_file;
        return S_OK;
    }

private:
    std::u16string m_file;
};

std::vector<BYTE> Bytes(const std::string& text)
{
    // Built from the string's own range, so zero bytes inside the text are kept.
    return std::vector<BYTE>(text.begin(), text.end());
}

class CNqdInfoTest : public ::testing::Test
{
protected:
    // The length is passed apart from the block so that a test can store a false one, such as 4000
    // for five bytes.
    void PutPrinterData(DWORD length, const std::string& block)
    {
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(m_printer.get(), kKey, kSize, length));
        ASSERT_TRUE(Zqpf::SetPrinterDataBinary(m_printer.get(), kKey, kKey, Bytes(block)));
    }
    void PutUserStore(DWORD length, const std::string& block)
    {
        ASSERT_TRUE(Zqpf::SetPrinterUserDword(m_printer.get(), kKey, kSize, length));
        ASSERT_TRUE(Zqpf::SetPrinterUserBinary(m_printer.get(), kKey, kKey, Bytes(block)));
    }
    // A document-property file holding `lines` (may be empty: no file).
    std::u16string DocPropFile(const std::string& lines)
    {
        const std::u16string file = u"C:\\Temp\\docprop.tmp";
        if (!lines.empty()) {
            PlvCreateHostFolders(std::filesystem::path(PlvMapPath(file)).parent_path().string());
            plvtest::WriteHostFile(PlvMapPath(file), lines);
        }
        return file;
    }

    plvtest::CSamplePrinter m_printer;
};

// What each place holds after a write is what a read of it gives back, and a write without a
// block set writes nothing.
TEST_F(CNqdInfoTest, WritesAndReadsEveryPlace)
{
    // The file exists beforehand with an unrelated section, so the rows for place 3 write into a
    // file already in use.
    const std::u16string file = DocPropFile("[Other]\r\nA=1\r\n");
    CFileModel model(file);
    {
        CNqdInfo nothing(&model);
        EXPECT_TRUE(nothing.Write(m_printer.get(), Zqpf::kNqdPrinterData));
        DWORD length = 0;
        EXPECT_FALSE(Zqpf::GetPrinterDataDword(m_printer.get(), kKey, kSize, length)) << "nothing written";
    }
    struct Row
    {
        const char* name;
        int place;
        std::string block;
    };
    // The explicit count of 7 keeps the zero byte; without it the string would end after the first
    // byte. The empty block must stay last, because the check after the loop expects its length in
    // the file. By the time the file rows run, the user store holds "user block", so a file read
    // that wrongly fell back would return other bytes and fail the comparison.
    const std::vector<Row> rows = {
        {"printer data", Zqpf::kNqdPrinterData, std::string("\x01\x00\xFFmark", 7)},
        {"user store", Zqpf::kNqdUserStore, "user block"},
        {"document-property file", Zqpf::kNqdDocPropFile, std::string(3000, '\x5A')},
        {"an empty block", Zqpf::kNqdDocPropFile, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNqdInfo written(&model);
        ASSERT_TRUE(written.SetData(Bytes(row.block)));
        ASSERT_TRUE(written.Write(m_printer.get(), row.place));
        // A second record makes sure the bytes come from the store and not from the writer's
        // memory.
        CNqdInfo read(&model);
        ASSERT_TRUE(read.Read(m_printer.get(), row.place));
        EXPECT_EQ(read.GetData(), Bytes(row.block));
        EXPECT_EQ(read.GetLength(), row.block.size());
        EXPECT_EQ(read.GetTarget(), m_printer.get());
        EXPECT_FALSE(read.IsValid()) << "a read block is not one to write";
    }
    // The file keeps the length as the hexadecimal form of its decimal text.
    WCHAR text[64] = {};
    // The empty default makes a missing key fail the comparison. Each character takes four digits,
    // so "0" is expected as "0030".
    GetPrivateProfileStringW(kKey, Zqpf::WStringToHex(kSize).c_str(), u"", text, 64, file.c_str());
    EXPECT_EQ(std::u16string(text), Zqpf::WStringToHex(u"0")) << "the last write was the empty block";
}

// A place that cannot give its block falls back: the file to the user store, the user store to
// the printer data.
TEST_F(CNqdInfoTest, FallsBackFromTheFileToTheUserStoreToThePrinterData)
{
    // This is the last resort for each row below; the stored length 7 matches "printer", as 4
    // matches "user".
    PutPrinterData(7, "printer");
    const std::u16string lengthKey = Zqpf::WStringToHex(kSize);
    struct Row
    {
        const char* name;
        std::string file; // empty: no file
        bool userStore;
        std::string expected;
    };
    const std::string section = "[NQDInfo]\r\n";
    // "NoData" has six characters, so it is not whole groups of four; "00zz" has the right size
    // but wrong digits. "0034" decodes properly to 4, and that row falls back because the file has
    // no block entry to go with it.
    const std::vector<Row> rows = {
        {"no file", "", false, "printer"},
        {"no length entry", section + "x=1\r\n", false, "printer"},
        {"the length entry NoData", section + Zqpf::WStringToUtf8(lengthKey) + "=NoData\r\n", true, "user"},
        {"a length entry that is no hexadecimal", section + Zqpf::WStringToUtf8(lengthKey) + "=00zz\r\n",
         true, "user"},
        {"a length without its block", section + Zqpf::WStringToUtf8(lengthKey) + "=0034\r\n", true, "user"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing removes the user's block again, so the rows that expect "printer" have to come
        // before the first row that stores it.
        if (row.userStore) PutUserStore(4, "user");
        CFileModel model(row.file.empty() ? u"" : DocPropFile(row.file));
        CNqdInfo info(&model);
        EXPECT_TRUE(info.Read(m_printer.get(), Zqpf::kNqdDocPropFile));
        EXPECT_EQ(info.GetData(), Bytes(row.expected));
    }
    // Place 9 is unknown and has no fallback: the result is true and empty although the printer
    // data still holds "printer".
    CNqdInfo unknown(nullptr);
    EXPECT_TRUE(unknown.Read(m_printer.get(), 9));
    EXPECT_TRUE(unknown.GetData().empty());
}

// Stored blocks are outside input: a length that disagrees with the bytes stored, or a block
// over the limit, is refused and the next place is tried; a block never stored reads as empty
// with false.
TEST_F(CNqdInfoTest, RefusesStoredLengthsThatDisagreeWithTheBlock)
{
    // A null model is enough here, since places 1 and 2 need no file name.
    CNqdInfo info(nullptr);
    EXPECT_FALSE(info.Read(m_printer.get(), Zqpf::kNqdPrinterData)) << "nothing stored";
    EXPECT_TRUE(info.GetData().empty());

    PutPrinterData(4000, "short");
    EXPECT_FALSE(info.Read(m_printer.get(), Zqpf::kNqdPrinterData));
    EXPECT_TRUE(info.GetData().empty());
    EXPECT_EQ(info.GetLength(), 0u);

    // The user store claims 2 bytes but holds 6, so the read moves on to the printer data, where 5
    // matches "right".
    PutUserStore(2, "forged");
    PutPrinterData(5, "right");
    EXPECT_TRUE(info.Read(m_printer.get(), Zqpf::kNqdUserStore)) << "the printer's block instead";
    EXPECT_EQ(info.GetData(), Bytes("right"));

    // 1048577 bytes are one too many and leave the record not valid; exactly 1048576 are accepted.
    EXPECT_FALSE(info.SetData(std::vector<BYTE>(Zqpf::kMaxNqdBlockSize + 1)));
    EXPECT_FALSE(info.IsValid());
    EXPECT_TRUE(info.SetData(std::vector<BYTE>(Zqpf::kMaxNqdBlockSize)));
}

TEST(NqdLengthEntryTest, ParsesOnlyWholeBoundedDecimalNumbers)
{
    struct Row
    {
        const char* name;
        std::u16string entry;
        bool ok;
        DWORD length;
    };
    // "-1" is well-formed hexadecimal, 002D0031, and fails only at the decimal step. 4294967296 is
    // 2 to the power 32, which would wrap to 0 in a DWORD and pass the limit if overflow went
    // unnoticed. "00310" has five digits, one group and a rest.
    const std::vector<Row> rows = {
        {"1234", Zqpf::WStringToHex(u"1234"), true, 1234},
        {"123", u"003100320033", true, 123},
        {"zero", Zqpf::WStringToHex(u"0"), true, 0},
        {"the limit", Zqpf::WStringToHex(u"1048576"), true, Zqpf::kMaxNqdBlockSize},
        {"above the limit", Zqpf::WStringToHex(u"1048577"), false, 0},
        {"above 32 bits", Zqpf::WStringToHex(u"4294967296"), false, 0},
        {"a sign", Zqpf::WStringToHex(u"-1"), false, 0},
        {"a cut group", u"00310", false, 0},
        {"no hexadecimal", u"00g1", false, 0},
        {"empty", u"", false, 0},
        {"too long", std::u16string(44, u'0'), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 77 is a marker: finding it again after a refusal proves that the output was left alone.
        DWORD length = 77;
        EXPECT_EQ(Zqpf::ParseNqdLengthEntry(row.entry, &length), row.ok);
        EXPECT_EQ(length, row.ok ? row.length : 77u);
    }
}

} // namespace
