/*
 * Tests the readers and writers of printer data, with raw spooler calls on the other side where
 * the exact bytes matter: Raw shows what a writer stored, and PutRaw plants values for the
 * readers, among them shapes the writers do not produce. The fixture installs one printer and
 * opens it twice, so that writes meant to succeed go through the administer handle and reads
 * through the use handle. Several tests walk a table of rows, where the row's name goes into the
 * failure trace. Out-parameters start from a marker value, which shows whether a failed read
 * changed them.
 */
#include "framework/foundation/printer_data.h"

#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using plvtest::CPrinterHandle;

// The tests share these names and reuse value names such as "Text", yet some expect a value to be
// missing at first. They therefore rely on InstallTestPrinter giving a printer without data from
// an earlier test.
constexpr const char16_t* kDataDriver = u"Plv Data Driver";
constexpr const char16_t* kDataPrinter = u"Plv Data Printer";

// The result of a raw query. `bytes` is filled only for a value that holds data, so an empty value
// and a missing one are told apart by `error` alone.
struct CRaw
{
    DWORD error = 0;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// The text's code units in memory order, two bytes each. No NUL is added: a caller that wants one
// stored has to count it into the text, as in std::u16string(u"ab\0", 3), which gives 6 bytes.
std::vector<BYTE> Utf16Bytes(std::u16string_view text)
{
    std::vector<BYTE> out(text.size() * 2);
    // The data pointer of an empty vector may be null, and memcpy does not accept a null pointer
    // even for 0 bytes.
    if (!out.empty()) std::memcpy(out.data(), text.data(), out.size());
    return out;
}

class PrinterDataTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without both
    // handles.
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallTestPrinter(kDataDriver, kDataPrinter, {}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kDataPrinter, true, &m_admin));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kDataPrinter, false, &m_use));
    }

    // A value as the spooler holds it.
    CRaw Raw(const std::u16string& key, const std::u16string& name)
    {
        CRaw r;
        DWORD needed = 0;
        // Asks for the size only. ERROR_MORE_DATA means that there is data and `needed` holds its
        // length; success with no buffer means an empty value; any other error goes to the caller
        // as it is.
        r.error = GetPrinterDataExW(m_use.get(), key.c_str(), name.c_str(), &r.type, nullptr, 0, &needed);
        if (r.error == ERROR_MORE_DATA) {
            r.bytes.resize(needed);
            // Overwrites the ERROR_MORE_DATA of the first query, so the caller sees how the real
            // read ended.
            r.error = GetPrinterDataExW(m_use.get(), key.c_str(), name.c_str(), &r.type, r.bytes.data(),
                                        needed, &needed);
        }
        return r;
    }

    // Returns void because ASSERT_EQ needs that. The ASSERT leaves only this function, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void PutRaw(const std::u16string& key, const std::u16string& name, DWORD type,
                const std::vector<BYTE>& bytes)
    {
        ASSERT_EQ(SetPrinterDataExW(m_admin.get(), key.c_str(), name.c_str(), type, bytes.data(),
                                    static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }

    // Has the administer right, which storing and deleting need.
    CPrinterHandle m_admin;
    // Has the use right only: enough for the reads, and used to show that writes and deletes are
    // refused.
    CPrinterHandle m_use;
};

// Runs each writer through both handles and compares what the spooler then holds, type and bytes,
// with the row. The functions' own readers are left out, so an error shared by a writer and its
// reader cannot hide.
TEST_F(PrinterDataTest, WritersStoreEachKindWithItsExactBytes)
{
    // Four different bytes, so the expected 44 33 22 11 also fixes the byte order.
    const DWORD dword = 0x11223344;
    // The 0 in the middle would expose a writer that treats bytes as text and stops at a NUL. The
    // "buffer" row passes only 3 of the 4 bytes, which shows that the given size counts and not
    // the data behind it.
    const std::vector<BYTE> blob = {1, 0, 2, 0xFF};
    struct Row
    {
        const char* name;
        // Takes the handle as an argument, so that one row can be tried with both rights.
        std::function<bool(HANDLE)> write;
        // The full key as the spooler knows it, while the writer gets just the sub key; a wrong
        // prefix would make the lookup fail.
        std::u16string key;
        std::u16string value;
        DWORD type;
        std::vector<BYTE> bytes;
    } rows[] = {
        {"string at the root", [](HANDLE h) { return Zqpf::SetPrinterDataString(h, u"", u"Text", u"ab"); },
         u"PrinterDriverData", u"Text", REG_SZ, Utf16Bytes(std::u16string(u"ab\0", 3))},
        {"empty string in a sub key",
         [](HANDLE h) { return Zqpf::SetPrinterDataString(h, u"NonDev", u"Empty", u""); },
         u"PrinterDriverData\\NonDev", u"Empty", REG_SZ, Utf16Bytes(std::u16string(u"\0", 1))},
        {"multi-string a, bc",
         [](HANDLE h) {
             // Stored as a, NUL, b, c, NUL, NUL: (1 + 2 + 2 texts + 1) * 2 = 12 bytes. The
             // expected text gives its length, 6, because a literal with NULs inside would
             // otherwise be cut at the first one.
             return Zqpf::SetPrinterDataMultiSz(h, u"", u"List", {u"a", u"bc"});
         },
         u"PrinterDriverData", u"List", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"a\0bc\0\0", 6))},
        {"empty multi-string list is one NUL",
         [](HANDLE h) { return Zqpf::SetPrinterDataMultiSz(h, u"UserInfo", u"None", {}); },
         u"PrinterDriverData\\UserInfo", u"None", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"\0", 1))},
        {"dword",
         [&](HANDLE h) { return Zqpf::SetPrinterDataDword(h, u"", u"Count", dword); },
         u"PrinterDriverData",
         u"Count",
         REG_DWORD,
         {0x44, 0x33, 0x22, 0x11}},
        {"binary in a nested sub key",
         [&](HANDLE h) { return Zqpf::SetPrinterDataBinary(h, u"DriverSettings\\Inner", u"Blob", blob); },
         u"PrinterDriverData\\DriverSettings\\Inner", u"Blob", REG_BINARY, blob},
        {"buffer",
         [&](HANDLE h) { return Zqpf::SetPrinterDataBuffer(h, u"NonDev", u"Buf", blob.data(), 3); },
         u"PrinterDriverData\\NonDev",
         u"Buf",
         REG_BINARY,
         {1, 0, 2}},
        {"buffer at the root",
         [&](HANDLE h) { return Zqpf::SetPrinterDataBufferAtRoot(h, u"RootBuf", blob.data(), 4); },
         u"PrinterDriverData", u"RootBuf", REG_BINARY, blob},
        {"buffer at the root, default value",
         [&](HANDLE h) { return Zqpf::SetPrinterDataBufferAtRoot(h, u"", blob.data(), 1); },
         u"PrinterDriverData",
         u"",
         REG_BINARY,
         {1}},
        {"printer identifier", [](HANDLE h) { return Zqpf::SetPrinterID(h, u"D:1"); }, u"PrinterDriverData",
         u"PRNID", REG_SZ, Utf16Bytes(std::u16string(u"D:1\0", 4))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A handle with the use right only may read but not write.
        EXPECT_FALSE(row.write(m_use.get()));
        // Must come before the permitted write, to show that the refused one left nothing. This
        // needs a key and value name that no other row uses. A sub key that does not exist yet is
        // expected to give the same error.
        EXPECT_EQ(Raw(row.key, row.value).error, ERROR_FILE_NOT_FOUND);

        ASSERT_TRUE(row.write(m_admin.get()));
        const CRaw raw = Raw(row.key, row.value);
        // Type and bytes mean nothing without a value, so a failure here ends the test, later rows
        // included.
        ASSERT_EQ(raw.error, ERROR_SUCCESS);
        EXPECT_EQ(raw.type, row.type);
        EXPECT_TRUE(plvtest::BytesEqual(raw.bytes, row.bytes));
    }
}

// Each call has one bad argument and otherwise good ones, and uses the administer handle, so a
// refusal can come only from that argument.
TEST_F(PrinterDataTest, WritersRefuseMissingArgumentsWithoutWriting)
{
    const BYTE data[] = {7};
    EXPECT_FALSE(Zqpf::SetPrinterDataBuffer(m_admin.get(), u"", u"", data, 1));
    EXPECT_FALSE(Zqpf::SetPrinterDataBuffer(m_admin.get(), u"", u"B", nullptr, 1));
    EXPECT_FALSE(Zqpf::SetPrinterDataBuffer(m_admin.get(), u"", u"B", data, 0));
    EXPECT_FALSE(Zqpf::SetPrinterDataBufferAtRoot(m_admin.get(), nullptr, data, 1));
    EXPECT_FALSE(Zqpf::SetPrinterDataBufferAtRoot(m_admin.get(), u"B", nullptr, 1));
    EXPECT_FALSE(Zqpf::SetPrinterDataBufferAtRoot(m_admin.get(), u"B", data, 0));
    // Between them the two lookups cover where a wrongly accepted call with a non-null name would
    // have written: "B", or the key's default value for the empty name.
    EXPECT_EQ(Raw(u"PrinterDriverData", u"B").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Raw(u"PrinterDriverData", u"").error, ERROR_FILE_NOT_FOUND);
}

TEST_F(PrinterDataTest, ReadsTextsAndLists)
{
    // Ten bytes without a terminator; SetPrinterDataString would have stored twelve.
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"NoNul", REG_SZ, Utf16Bytes(u"whole")));
    ASSERT_NO_FATAL_FAILURE(
        PutRaw(u"PrinterDriverData", u"TwoTexts", REG_SZ, Utf16Bytes(std::u16string(u"first\0second", 12))));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"Number", REG_DWORD, {1, 0, 0, 0}));
    // Zero bytes, not even a NUL. This still reads as an empty text, whereas the list reader
    // refuses a value of zero bytes ("EmptyList" below).
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData\\Sub", u"Zero", REG_SZ, {}));
    // The empty text after "a" ends the list, so "b" is in the data but must not be returned.
    ASSERT_NO_FATAL_FAILURE(
        PutRaw(u"PrinterDriverData", u"Stops", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"a\0\0b\0\0", 6))));
    ASSERT_NO_FATAL_FAILURE(
        PutRaw(u"PrinterDriverData", u"Tail", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"x\0yz", 4))));
    // One NUL is the form in which an empty list is written, so it reads as true with no texts;
    // "EmptyList" has no data at all and reads as false.
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"OneNul", REG_MULTI_SZ, {0, 0}));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"EmptyList", REG_MULTI_SZ, {}));
    ASSERT_TRUE(Zqpf::SetPrinterDataString(m_admin.get(), u"Sub", u"Text", u"in a sub key"));
    ASSERT_TRUE(Zqpf::SetPrinterDataMultiSz(m_admin.get(), u"", u"List", {u"one", u"two", u"three"}));

    struct TextRow
    {
        const char* name;
        std::u16string subKey, value;
        bool ok;
        std::u16string text; // the out text afterwards
    } texts[] = {
        {"written text in a sub key", u"Sub", u"Text", true, u"in a sub key"},
        {"stored without NUL reads whole", u"", u"NoNul", true, u"whole"},
        {"ends at the first NUL", u"", u"TwoTexts", true, u"first"},
        {"empty data is an empty text", u"Sub", u"Zero", true, u""},
        {"a DWORD is no text", u"", u"Number", false, u"unchanged"},
        {"a list is no text", u"", u"List", false, u"unchanged"},
        {"missing value", u"", u"Missing", false, u"unchanged"},
        {"missing sub key", u"Nowhere", u"Text", false, u"unchanged"},
    };
    for (const TextRow& row : texts) {
        SCOPED_TRACE(row.name);
        // Set anew for each row, so that a failed read has to leave this very text in place.
        std::u16string out = u"unchanged";
        EXPECT_EQ(Zqpf::GetPrinterDataString(m_use.get(), row.subKey, row.value, out), row.ok);
        EXPECT_EQ(out, row.text);
    }

    struct ListRow
    {
        const char* name;
        std::u16string value;
        bool ok;
        std::vector<std::u16string> list;
    } lists[] = {
        {"written list", u"List", true, {u"one", u"two", u"three"}},
        {"stops at an empty text", u"Stops", true, {u"a"}},
        {"a last text without NUL counts", u"Tail", true, {u"x", u"yz"}},
        {"a single NUL is an empty list", u"OneNul", true, {}},
        {"empty data fails", u"EmptyList", false, {}},
        {"a text is no list", u"NoNul", false, {}},
        {"missing value, list emptied", u"Missing", false, {}},
    };
    for (const ListRow& row : lists) {
        SCOPED_TRACE(row.name);
        // The old entry must be gone in every row, whether the read succeeds or fails, because the
        // reader clears the list before it looks at the value.
        std::vector<std::u16string> out = {u"stale"};
        EXPECT_EQ(Zqpf::GetPrinterDataMultiSz(m_use.get(), u"", row.value, out), row.ok);
        EXPECT_EQ(out, row.list);
    }
}

TEST_F(PrinterDataTest, ReadsNumbersAndBytes)
{
    const std::vector<BYTE> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(m_admin.get(), u"NonDev", u"Mode", 0xCAFE0001));
    ASSERT_TRUE(Zqpf::SetPrinterDataBinary(m_admin.get(), u"", u"Sixteen", sixteen));
    // Lowest byte first, the bytes 4, 3, 2, 1 make 0x01020304. The value is REG_BINARY, so the row
    // also shows that the DWORD reader ignores the type.
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"BinFour", REG_BINARY, {4, 3, 2, 1}));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"EmptyBin", REG_BINARY, {}));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"Text", REG_SZ, Utf16Bytes(u"ab")));

    // DWORDs: the type is not looked at, but the value must fit 4 bytes.
    struct DwordRow
    {
        const char* name;
        std::u16string subKey, value;
        bool ok;
        DWORD out;
    } dwords[] = {
        {"written dword", u"NonDev", u"Mode", true, 0xCAFE0001},
        {"four binary bytes", u"", u"BinFour", true, 0x01020304},
        {"too long", u"", u"Sixteen", false, 0xDDDDDDDD},
        {"missing", u"", u"Missing", false, 0xDDDDDDDD},
    };
    for (const DwordRow& row : dwords) {
        SCOPED_TRACE(row.name);
        // A marker that no stored value equals; the failing rows expect it back.
        DWORD out = 0xDDDDDDDD;
        EXPECT_EQ(Zqpf::GetPrinterDataDword(m_use.get(), row.subKey, row.value, out), row.ok);
        EXPECT_EQ(out, row.out);
    }

    // Binaries: only a non-empty REG_BINARY value reads; the list is emptied first.
    struct BinaryRow
    {
        const char* name;
        std::u16string value;
        bool ok;
        std::vector<BYTE> bytes;
    } binaries[] = {
        {"written bytes", u"Sixteen", true, sixteen},
        {"empty value", u"EmptyBin", false, {}},
        {"a text is no binary", u"Text", false, {}},
        {"missing", u"Missing", false, {}},
    };
    for (const BinaryRow& row : binaries) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> out = {0xEE};
        EXPECT_EQ(Zqpf::GetPrinterDataBinary(m_use.get(), u"", row.value, out), row.ok);
        EXPECT_EQ(out, row.bytes);
    }
}

// Follows the in and out use of the size: replaced by the needed size only when the buffer is too
// small, otherwise left as the caller gave it.
TEST_F(PrinterDataTest, BufferReaderReportsTheSizeItNeeds)
{
    const std::vector<BYTE> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_TRUE(Zqpf::SetPrinterDataBinary(m_admin.get(), u"Pkg", u"Sixteen", sixteen));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData\\Pkg", u"Text", REG_SZ, Utf16Bytes(u"ab")));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData\\Pkg", u"Empty", REG_BINARY, {}));
    struct Row
    {
        const char* name;
        std::u16string value;
        DWORD size;
        bool ok;
        DWORD sizeAfter;
        // How many bytes at the front of the buffer the call may change.
        size_t bytesWritten;
    } rows[] = {
        {"too small a buffer", u"Sixteen", 4, false, 16, 0},
        {"size 0", u"Sixteen", 0, false, 16, 0},
        {"exactly the size", u"Sixteen", 16, true, 16, 16},
        {"a larger buffer keeps the caller's size", u"Sixteen", 64, true, 64, 16},
        {"a text is no binary", u"Text", 64, false, 64, 0},
        {"an empty value", u"Empty", 64, false, 64, 0},
        {"missing", u"Missing", 64, false, 64, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Always 64 bytes, whatever size the row claims. A copy that ignored a claimed size of 4
        // would land inside this buffer and show up in the comparison instead of damaging other
        // memory.
        std::vector<BYTE> buffer(64, 0xAA);
        DWORD size = row.size;
        EXPECT_EQ(Zqpf::GetPrinterDataBuffer(m_use.get(), u"Pkg", row.value, &size, buffer.data()), row.ok);
        EXPECT_EQ(size, row.sizeAfter);
        std::vector<BYTE> expected(64, 0xAA);
        // With 16 bytes written, the expected buffer is 0 to 15 followed by 48 bytes of 0xAA; with
        // 0 it is the untouched fill.
        std::copy(sixteen.begin(), sixteen.begin() + static_cast<std::ptrdiff_t>(row.bytesWritten),
                  expected.begin());
        EXPECT_EQ(buffer, expected);
    }
    EXPECT_FALSE(Zqpf::GetPrinterDataBuffer(m_use.get(), u"Pkg", u"Sixteen", nullptr, nullptr));
}

TEST_F(PrinterDataTest, AllocReaderHandsOverTheValueFromTheRoot)
{
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"Text", REG_SZ, Utf16Bytes(u"ab")));
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData", u"Empty", REG_BINARY, {}));
    // Lies in a sub key. The reader looks directly under "PrinterDriverData" only, so "Deep" must
    // count as missing.
    ASSERT_NO_FATAL_FAILURE(PutRaw(u"PrinterDriverData\\Sub", u"Deep", REG_BINARY, {1}));

    DWORD size = 0;
    std::unique_ptr<BYTE[]> got = Zqpf::GetPrinterDataAlloc(m_use.get(), u"Text", &size);
    ASSERT_NE(got, nullptr) << "any type reads";
    // Two code units of two bytes; the planted text has no NUL and none is added.
    EXPECT_EQ(size, 4u);
    EXPECT_TRUE(plvtest::BytesEqual(std::span<const BYTE>(got.get(), size), Utf16Bytes(u"ab")));

    for (const char16_t* name : {u"Empty", u"Missing", u"Deep"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        // Neither a missing nor an empty value gets as far as a known size, so the marker must
        // survive.
        size = 77;
        EXPECT_EQ(Zqpf::GetPrinterDataAlloc(m_use.get(), name, &size), nullptr);
        EXPECT_EQ(size, 77u);
    }
}

TEST_F(PrinterDataTest, DeletesOneValue)
{
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(m_admin.get(), u"NonDev", u"A", 1));
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(m_admin.get(), u"NonDev", u"B", 2));
    EXPECT_FALSE(Zqpf::DeletePrinterDataValue(m_admin.get(), u"NonDev", u""));
    // Tried while "A" still exists, so the refusal comes from the right and not from a missing
    // value; the delete that follows proves the value was still there.
    EXPECT_FALSE(Zqpf::DeletePrinterDataValue(m_use.get(), u"NonDev", u"A")) << "the use right cannot delete";
    EXPECT_TRUE(Zqpf::DeletePrinterDataValue(m_admin.get(), u"NonDev", u"A"));
    EXPECT_FALSE(Zqpf::DeletePrinterDataValue(m_admin.get(), u"NonDev", u"A")) << "already gone";
    DWORD out = 0;
    EXPECT_FALSE(Zqpf::GetPrinterDataDword(m_use.get(), u"NonDev", u"A", out));
    // The neighbour in the same sub key must outlive the delete.
    EXPECT_TRUE(Zqpf::GetPrinterDataDword(m_use.get(), u"NonDev", u"B", out));
    EXPECT_EQ(out, 2u);
}

} // namespace
