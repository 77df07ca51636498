/*
 * Exercises the adapter base class through small subclasses: one keeps a text in memory, the
 * others supply little more than an identifier list. The base turns the narrow GetData and SetData
 * calls and the pooled pointers of GetDataNode into calls of the wide GetStringValue and
 * SetStringValue, so the tests put a text behind the adapter and check what the base makes of it.
 * No model is involved: the adapters get a null manager and the calls a null DEVMODE of size 0.
 */
#include "framework/ddm/CDdmAdapter.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>

namespace {

// A text setting of data type 2 that keeps its value in the adapter: the base's text protocol
// over the smallest adapter that has one.
class CTextAdapter : public Zqpf::CDdmAdapter
{
public:
    // The size counts bytes of wide text, so the capacity in characters is half of it: 64 gives 32
    // and 8 gives 4.
    explicit CTextAdapter(DWORD byteSize) : CDdmAdapter(nullptr, Zqpf::kDdmTypeString, byteSize) {}
    void AppendSupportedIds(std::list<WORD>& ids) override { ids.push_back(7); }
    HRESULT GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string& value) override
    {
        // Counts fetches, so that a test can tell a GetData refused up front from one that read
        // the value first.
        ++reads;
        value = text;
        return S_OK;
    }
    HRESULT SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string& value) override
    {
        text = value;
        return S_OK;
    }

    std::u16string text = u"Letter";
    int reads = 0;
};

TEST(CDdmAdapterTest, ReportsTheKindAndSizeOfItsDataType)
{
    struct Row
    {
        const char* name;
        INT dataType;
        DWORD byteSize;
        INT kind;
        DWORD size;
        DWORD infoBytes;
    };
    // For a text, size counts characters and infoBytes counts bytes: 64 bytes give 32 and 64. The
    // other kinds ignore the declared size: the choice declared with 2 bytes still reports 4, and
    // the LOGFONT declared with 92 reports 60 both times.
    const Row rows[] = {
        {"an option's number", Zqpf::kDdmTypeChoice, 2, Zqpf::kDdmKindInteger, 4, 4},
        {"an integer", Zqpf::kDdmTypeInteger, 0, Zqpf::kDdmKindInteger, 4, 4},
        {"a text of 64 bytes", Zqpf::kDdmTypeString, 64, Zqpf::kDdmKindString, 32, 64},
        {"a text of 84 bytes", Zqpf::kDdmTypeString, 84, Zqpf::kDdmKindString, 42, 84},
        {"a LOGFONT", Zqpf::kDdmTypeLogFont, 92, Zqpf::kDdmKindLogFont, 60, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Overrides nothing but the identifier list, so the answers below come from the base. The
        // list is empty and identifier 1 is answered all the same: kind and size depend on the
        // data type alone.
        struct CAdapter : Zqpf::CDdmAdapter
        {
            using CDdmAdapter::CDdmAdapter;
            void AppendSupportedIds(std::list<WORD>&) override {}
        } adapter(nullptr, row.dataType, row.byteSize);
        INT kind = -1;
        EXPECT_EQ(adapter.GetDataType(1, &kind), row.size);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(adapter.GetDataType(1, nullptr), row.size) << "the kind may be left out";
        // Filled beforehand to show that the base overwrites the name with an empty one instead of
        // leaving it as it was.
        std::string feature = "stale";
        INT dataType = -1;
        DWORD bytes = 0;
        EXPECT_TRUE(adapter.GetValueInfo(1, feature, &dataType, &bytes));
        EXPECT_EQ(feature, "");
        EXPECT_EQ(dataType, row.dataType);
        EXPECT_EQ(bytes, row.infoBytes);
    }
}

TEST(CDdmAdapterTest, GetDataBelowTheCapacityAsksForTheCapacityWithoutReading)
{
    CTextAdapter adapter(64);
    char buffer[64] = "untouched";
    DWORD length = 0;
    EXPECT_EQ(adapter.GetData(nullptr, 0, 7, buffer, &length), E_FAIL);
    EXPECT_EQ(length, 32u) << "the capacity in characters";
    // One below the capacity. "Letter" needs only 6 characters, yet the call is refused, because
    // the length is checked against the capacity and not against the current text.
    length = 31;
    EXPECT_EQ(adapter.GetData(nullptr, 0, 7, buffer, &length), E_FAIL);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(adapter.reads, 0);
    EXPECT_STREQ(buffer, "untouched");

    // The failed call left 32 in length, so the same variable serves for the second call: ask
    // first, then read.
    EXPECT_EQ(adapter.GetData(nullptr, 0, 7, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "Letter");
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(adapter.GetData(nullptr, 0, 7, nullptr, &length), E_FAIL) << "no buffer";
}

// The caller's length is the room for characters: a text that fills it is copied whole with no
// terminator (a field of the setting table holds it so), a longer one is cut there, a shorter
// one ends with its NUL.
TEST(CDdmAdapterTest, GetDataFillsTheCallersLengthAndCutsThere)
{
    struct Row
    {
        const char16_t* text;
        std::string expected; // the first five bytes of the buffer
    };
    // The explicit length 5 keeps the characters after the embedded NUL, which a plain literal
    // would lose. In the short row only the terminator is written after "AB", and the x bytes
    // behind it stay.
    const Row rows[] = {{u"ABCD", "ABCDx"}, {u"ABCDEFGH", "ABCDx"}, {u"AB", std::string("AB\0xx", 5)}};
    for (const Row& row : rows) {
        CTextAdapter adapter(8); // 4 characters
        adapter.text = row.text;
        char buffer[8];
        std::memset(buffer, 'x', sizeof(buffer));
        DWORD length = 4;
        EXPECT_EQ(adapter.GetData(nullptr, 0, 7, buffer, &length), S_OK);
        EXPECT_EQ(std::string(buffer, 5), row.expected) << "nothing written past the caller's length";
    }
}

TEST(CDdmAdapterTest, SetDataTakesTextsUpToTheCapacityAndNoMore)
{
    CTextAdapter adapter(8); // 4 characters
    EXPECT_EQ(adapter.SetData(nullptr, 0, 7, "ABCD", 4), S_OK);
    EXPECT_EQ(adapter.text, u"ABCD");
    EXPECT_EQ(adapter.SetData(nullptr, 0, 7, "ABCDE", 5), E_FAIL);
    EXPECT_EQ(adapter.text, u"ABCD") << "a longer text leaves the setting as it was";
    EXPECT_EQ(adapter.SetData(nullptr, 0, 7, nullptr, 0), E_FAIL);
    // A field of the capacity that holds a shorter text ends at its NUL.
    const char field[4] = {'x', 'y', '\0', 'z'};
    // The length 4 passes the capacity check, then the text is taken up to the NUL, so the 'z'
    // behind it is dropped.
    EXPECT_EQ(adapter.SetData(nullptr, 0, 7, field, 4), S_OK);
    EXPECT_EQ(adapter.text, u"xy");
}

TEST(CDdmAdapterTest, PooledTextsAreSharedAndOutliveAChange)
{
    CTextAdapter adapter(64);
    LPCWSTR first = nullptr;
    LPCWSTR again = nullptr;
    ASSERT_EQ(adapter.GetDataNode(nullptr, 0, 7, &first), S_OK);
    ASSERT_EQ(adapter.GetDataNode(nullptr, 0, 7, &again), S_OK);
    // Compares the pointers themselves, not the characters, which is what shows that the text is
    // shared.
    EXPECT_EQ(first, again) << "equal texts give the same pointer";
    adapter.text = u"A4";
    LPCWSTR changed = nullptr;
    ASSERT_EQ(adapter.GetDataNode(nullptr, 0, 7, &changed), S_OK);
    EXPECT_NE(changed, first);
    EXPECT_EQ(std::u16string(changed), u"A4");
    EXPECT_EQ(std::u16string(first), u"Letter") << "an earlier pointer keeps its text";
}

TEST(CDdmAdapterTest, TextOperationsNeedATextSetting)
{
    struct CInteger : Zqpf::CDdmAdapter
    {
        CInteger() : CDdmAdapter(nullptr, Zqpf::kDdmTypeInteger, 4) {}
        void AppendSupportedIds(std::list<WORD>& ids) override { ids.push_back(3); }
    } adapter;
    char buffer[8] = {};
    // Room for 8 characters, so that a short buffer cannot be what makes GetData fail here.
    DWORD length = sizeof(buffer);
    LPCWSTR text = nullptr;
    EXPECT_EQ(adapter.SetData(nullptr, 0, 3, "1", 1), E_FAIL);
    EXPECT_EQ(adapter.GetData(nullptr, 0, 3, buffer, &length), E_FAIL);
    EXPECT_EQ(adapter.GetDataNode(nullptr, 0, 3, &text), E_FAIL);
    // The base answers this from the identifiers that AppendSupportedIds lists, here only 3.
    EXPECT_TRUE(adapter.IsSupportedId(3));
    EXPECT_FALSE(adapter.IsSupportedId(4));
}

} // namespace
