#include "framework/foundation/CMyHash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Zqpf::CMyHash;

// The hash's definition written out independently: h = h * 137 + byte over 64-bit
// arithmetic, cut to 32 bits after each step.
DWORD ReferenceHash(const std::vector<BYTE>& bytes, DWORD start = 0)
{
    UINT64 h = start;
    for (BYTE b : bytes) h = (h * 137 + b) & 0xFFFFFFFFull;
    return static_cast<DWORD>(h);
}

TEST(CMyHashTest, KnownInputs)
{
    struct Row
    {
        const char* name;
        std::function<void(CMyHash&)> add;
        DWORD expected;
    } rows[] = {
        {"new hash", [](CMyHash&) {}, 0},
        {"byte 1", [](CMyHash& h) { h.AddByte(1); }, 1},
        {"bytes 1, 2",
         [](CMyHash& h) {
             h.AddByte(1);
             h.AddByte(2);
         },
         139},
        {"word is low byte first", [](CMyHash& h) { h.AddWord(0x0201); }, 139},
        // ((1 * 137 + 2) * 137 + 3) * 137 + 4
        {"dword is lowest byte first", [](CMyHash& h) { h.AddDword(0x04030201); }, 2609306},
        {"empty text", [](CMyHash& h) { h.AddString(u""); }, 0},
        {"null text", [](CMyHash& h) { h.AddString(nullptr); }, 0},
        {"empty text keeps the value",
         [](CMyHash& h) {
             h.AddByte(5);
             h.AddString(u"");
         },
         5},
        // 'A' = 0x0041, then 0x0201: bytes 0x41, 0x00, 0x01, 0x02.
        {"text is words of UTF-16 units", [](CMyHash& h) { h.AddString(u"A\u0201"); },
         ((0x41u * 137 + 0) * 137 + 1) * 137 + 2},
        {"text stops at its NUL", [](CMyHash& h) { h.AddString(u"A\0B"); }, 0x41u * 137},
        {"wraps modulo 2^32",
         [](CMyHash& h) {
             h.AddDword(0xFFFFFFFF);
             h.AddDword(0xFFFFFFFF);
         },
         ReferenceHash({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMyHash h;
        row.add(h);
        EXPECT_EQ(h.GetValue(), row.expected);
    }
}

TEST(CMyHashTest, LongTextMatchesReferenceLoop)
{
    std::u16string text;
    std::vector<BYTE> bytes;
    for (char16_t c = 1; c < 600; c += 7) {
        text.push_back(static_cast<char16_t>(c * 97));
        bytes.push_back(static_cast<BYTE>((c * 97) & 0xFF));
        bytes.push_back(static_cast<BYTE>(((c * 97) >> 8) & 0xFF));
    }
    CMyHash h;
    h.AddDword(0xDEADBEEF);
    h.AddString(text.c_str());
    std::vector<BYTE> all = {0xEF, 0xBE, 0xAD, 0xDE};
    all.insert(all.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(h.GetValue(), ReferenceHash(all));
}

// A derived hash that sums its bytes and records them: every wider operation must come
// through its AddByte, and AddString through its AddWord.
class CSumHash : public CMyHash
{
public:
    void AddByte(BYTE value) override
    {
        m_dwValue += value;
        bytes.push_back(value);
    }
    void AddWord(WORD value) override
    {
        ++words;
        CMyHash::AddWord(value);
    }
    std::vector<BYTE> bytes;
    int words = 0;
};

TEST(CMyHashTest, DerivedAddByteChangesEveryOperation)
{
    CSumHash h;
    h.AddWord(0x0201);
    h.AddDword(0x04030201);
    h.AddString(u"\u0605\u0807");
    EXPECT_EQ(h.GetValue(), 3u + 10u + 26u);
    EXPECT_EQ(h.bytes, (std::vector<BYTE>{1, 2, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(h.words, 3); // one direct call and one per UTF-16 unit

    // The same calls through a base reference reach the derived operations too.
    CSumHash viaBase;
    CMyHash& base = viaBase;
    base.AddDword(0x01010101);
    EXPECT_EQ(base.GetValue(), 4u);
}

} // namespace
