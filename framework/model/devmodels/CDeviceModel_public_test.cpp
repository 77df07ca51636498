/*
 * Checks the public device model against DEVMODE buffers held in memory. A test builds a CDevmode,
 * binds a CDeviceModel_public to it or passes it in the call, and then compares the answers and
 * the raw bytes, so that a write to a neighbouring field shows up as well. The kFields table
 * drives the enumeration test and the field-by-field test; local row tables hold the edge cases.
 * The model reads the buffer it is bound to at the time of each call, so a test may change bytes
 * after constructing the model. Output variables often start at odd values such as 7 or 9, to tell
 * "set to 0" from "left alone".
 */
#include "framework/model/devmodels/CDeviceModel_public.h"

#include "framework/settings/testhelpers/sample_printer.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceModel_public;

// A DEVMODE in a buffer of its own, with the public part's size set; every other byte 0.
struct CDevmode
{
    CDevmode()
    {
        // The 16 bytes past the structure belong to the compared vector, so a write running a
        // little past the public part shows as a difference.
        bytes.assign(sizeof(DEVMODEW) + 16, 0);
        const WORD size = sizeof(DEVMODEW);
        // The model refuses fields that lie past dmSize, so a size left at 0 would make the reads
        // and writes in these tests fail.
        std::memcpy(bytes.data() + offsetof(DEVMODEW, dmSize), &size, 2);
    }
    // Points into the vector, so the pointer a model holds stays good as long as bytes is not
    // resized.
    DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    // Width may be at most 4, the size of the DWORD. A 2-byte field is zero-extended: bytes FF FF
    // come back as 65535, not as -1.
    DWORD Read(size_t offset, size_t width) const
    {
        DWORD v = 0;
        std::memcpy(&v, bytes.data() + offset, width);
        return v;
    }
    // Stores the low bytes of v, so the pattern 0xAAAAAAAA written with width 2 becomes 0xAAAA.
    // Width must not exceed 4 here either.
    void Write(size_t offset, size_t width, DWORD v) { std::memcpy(bytes.data() + offset, &v, width); }
    std::vector<BYTE> bytes;
};

// Takes the last of the size bytes to be the terminator and drops it: "A4" arrives with size 3 and
// becomes two characters. A size of 0 gives an empty string.
std::string Narrow(PBYTE data, DWORD size)
{
    return std::string(reinterpret_cast<const char*>(data), size ? size - 1 : 0);
}

// The size is in bytes and expected to be even: 14 bytes give 7 units, and the closing null is
// dropped to leave the 6 of "Copies". Only one null is removed, so a doubled terminator would make
// a comparison fail.
std::u16string Wide(PBYTE data, DWORD size)
{
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, size);
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

// Every feature in table order: its field, the field's width in bytes, its default, and a value
// with the text it reads as.
struct CFieldRow
{
    const char* keyword;
    size_t offset;
    size_t width;
    const char* defaultOption;
    DWORD value;
    const char* text;
};
// Order matters, because the enumeration test matches rows by index. Plain numbers read as signed
// values of the field's width: 0xFFFF in two bytes is -1, 0xFED4 is 65236 - 65536 = -300, and
// 0x80000001 in four bytes is -2147483647. The value and text of dmFormName are placeholders,
// since that field holds 32 wide characters and not a number.
const CFieldRow kFields[] = {
    {"DMFields", offsetof(DEVMODEW, dmFields), 4, "0", 0x80000001u, "-2147483647"},
    {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 2, "A4", 9, "9"},
    {"PaperLength", offsetof(DEVMODEW, dmPaperLength), 2, "210", 2970, "2970"},
    {"PaperWidth", offsetof(DEVMODEW, dmPaperWidth), 2, "297", 2100, "2100"},
    {"dmFormName", offsetof(DEVMODEW, dmFormName), 64, "A4", 0, ""},
    {"InputBin", offsetof(DEVMODEW, dmDefaultSource), 2, "Auto", 0xFFFF, "-1"},
    {"AppZoomValue", offsetof(DEVMODEW, dmScale), 2, "100", 75, "75"},
    {"Copies", offsetof(DEVMODEW, dmCopies), 2, "1", 3, "3"},
    {"ColorMode", offsetof(DEVMODEW, dmColor), 2, "Color", 1, "Mono"},
    {"TTOption", offsetof(DEVMODEW, dmTTOption), 2, "SubDev", 4, "DownloadOutline"},
    {"ICMMethod", offsetof(DEVMODEW, dmICMMethod), 4, "None", 3, "Driver"},
    {"ICMIntent", offsetof(DEVMODEW, dmICMIntent), 4, "Contrast", 3, "ColorIMetric"},
    {"Orientation", offsetof(DEVMODEW, dmOrientation), 2, "Portrait", 2, "Landscape"},
    {"Duplex", offsetof(DEVMODEW, dmDuplex), 2, "None", 3, "DuplexShortEdge"},
    {"Collate", offsetof(DEVMODEW, dmCollate), 2, "On", 0, "Off"},
    {"PaperType", offsetof(DEVMODEW, dmMediaType), 2, "None", 258, "258"},
    {"PrintQuality", offsetof(DEVMODEW, dmPrintQuality), 2, "600", 1200, "1200"},
    {"YResolution", offsetof(DEVMODEW, dmYResolution), 2, "600", 0xFED4, "-300"},
};

// The model has no DEVMODE here: the feature list comes from the table and needs none.
TEST(CDeviceModelPublicTest, EnumeratesTheEighteenFeaturesInTableOrder)
{
    CDeviceModel_public model(nullptr);
    const char** features = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model.EnumFeatures(&features, &count), S_OK);
    // Stops the test on a wrong count, because the loop below uses it to index kFields.
    ASSERT_EQ(count, 18u);
    for (DWORD i = 0; i < count; ++i) EXPECT_STREQ(features[i], kFields[i].keyword);
    // A null entry closes the list, so it can also be walked without the count.
    EXPECT_EQ(features[count], nullptr);
    EXPECT_EQ(model.EnumFeatures(nullptr, &count), E_INVALIDARG);
}

// Takes each row through a read, a write into another buffer and the attribute queries, so a wrong
// offset, width or default is reported under its keyword.
TEST(CDeviceModelPublicTest, EachFeatureReadsAndWritesItsOwnFieldAndAnswersItsDefault)
{
    for (const CFieldRow& row : kFields) {
        SCOPED_TRACE(row.keyword);
        CDevmode dm;
        CDeviceModel_public model(dm.get());
        // The form name is text and its width of 64 would overrun the DWORD that Write copies
        // from; it has a test of its own.
        if (std::string(row.keyword) != "dmFormName") {
            dm.Write(row.offset, row.width, row.value);
            const char* option = nullptr;
            ASSERT_EQ(model.GetOption(row.keyword, &option), S_OK);
            ASSERT_NE(option, nullptr);
            EXPECT_STREQ(option, row.text);

            // Written back into a clean DEVMODE, the text gives the same bytes there and nowhere else.
            CDevmode fresh;
            const PRINT_FEATURE_OPTION pair{row.keyword, row.text};
            // Starts at 7 so that the 0 expected below must have been stored by the call.
            DWORD result = 7;
            // The model is bound to dm but the target is the buffer in the call. A size of 0 sets
            // no limit of its own, which leaves dmSize to decide whether the field fits.
            ASSERT_EQ(model.SetOptionInDevmode(fresh.get(), 0, &pair, &result), S_OK);
            EXPECT_EQ(result, 0u);
            CDevmode expected;
            expected.Write(row.offset, row.width, row.value);
            // Comparing whole buffers also proves that dmFields stays 0: setting Copies, for
            // example, does not mark the field as present.
            EXPECT_EQ(fresh.bytes, expected.bytes);
        }
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(model.GetFeatureAttribute(row.keyword, "DefaultOption", &type, &data, &size), S_OK);
        // Type 5 comes with narrow text whose size counts the terminator, so the default "A4" has
        // size 3.
        EXPECT_EQ(type, 5u);
        EXPECT_EQ(Narrow(data, size), row.defaultOption);
        EXPECT_EQ(size, std::strlen(row.defaultOption) + 1);
        ASSERT_EQ(model.GetFeatureAttribute(row.keyword, "DisplayName", &type, &data, &size), S_OK);
        // Type 6 comes with wide text and a size in bytes: "Copies" takes (6 + 1) * 2 = 14.
        EXPECT_EQ(type, 6u);
        // Widens the keyword character by character, which is enough because the keywords are
        // plain ASCII.
        EXPECT_EQ(Wide(data, size), std::u16string(row.keyword, row.keyword + std::strlen(row.keyword)));
        EXPECT_EQ(size, (std::strlen(row.keyword) + 1) * 2);
        ASSERT_EQ(model.GetFeatureAttribute(row.keyword, "OpenGroupType", &type, &data, &size), S_OK);
        EXPECT_EQ(type, 5u);
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(data[0], 0);
        // An unknown attribute of a known feature is E_FAIL, while an unknown keyword is answered
        // with E_INVALIDARG.
        EXPECT_EQ(model.GetFeatureAttribute(row.keyword, "Nothing", &type, &data, &size), E_FAIL);
    }
}

// Covers the seven features with a fixed option table, then the answers for features and names
// outside such tables.
TEST(CDeviceModelPublicTest, EnumerationsListTheirOptionsInTableOrder)
{
    struct Row
    {
        const char* keyword;
        std::vector<std::string> options;
    };
    const Row rows[] = {
        {"ColorMode", {"Mono", "Color"}},
        {"TTOption", {"Bitmap", "SubDev", "Download", "DownloadOutline"}},
        {"ICMMethod", {"None", "System", "Driver", "Device"}},
        {"ICMIntent", {"Saturate", "Contrast", "ColorIMetric", "AbsColorIMetric"}},
        {"Orientation", {"Portrait", "Landscape"}},
        {"Duplex", {"None", "DuplexLongEdge", "DuplexShortEdge"}},
        {"Collate", {"On", "Off"}},
    };
    CDeviceModel_public model(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyword);
        const char** options = nullptr;
        DWORD count = 0;
        ASSERT_EQ(model.EnumOptions(row.keyword, &options, &count), S_OK);
        ASSERT_EQ(count, row.options.size());
        for (DWORD i = 0; i < count; ++i) {
            // One side is a std::string, so this compares the text and not the addresses.
            EXPECT_EQ(options[i], row.options[i]);
            DWORD type = 0;
            PBYTE data = nullptr;
            DWORD size = 0;
            ASSERT_EQ(model.GetOptionAttribute(row.keyword, options[i], "DisplayName", &type, &data, &size),
                      S_OK);
            EXPECT_EQ(type, 6u);
            EXPECT_EQ(Wide(data, size), std::u16string(row.options[i].begin(), row.options[i].end()));
        }
    }
    // Starts from junk that is never dereferenced, to show that a failed enumeration resets both
    // outputs to null and 0.
    const char** options = reinterpret_cast<const char**>(1);
    DWORD count = 9;
    EXPECT_EQ(model.EnumOptions("Copies", &options, &count), E_FAIL);
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(count, 0u);
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(model.GetOptionAttribute("Duplex", "Sometimes", "DisplayName", &type, &data, &size),
              E_INVALIDARG);
    // Copies is a free number without an option table, so even its default "1" is not a known
    // option here.
    EXPECT_EQ(model.GetOptionAttribute("Copies", "1", "DisplayName", &type, &data, &size), E_INVALIDARG);
    // Unlike a feature's attributes, an unknown attribute of an option is E_INVALIDARG and not
    // E_FAIL.
    EXPECT_EQ(model.GetOptionAttribute("Duplex", "None", "Other", &type, &data, &size), E_INVALIDARG);
}

// A value outside an enumeration's table reads as success without an answer; Collate's 0 is
// "Off"; the 4-byte enumerations compare all four bytes.
TEST(CDeviceModelPublicTest, EnumerationValuesOutsideTheTableLeaveTheOutputAlone)
{
    struct Row
    {
        const char* name;
        size_t offset;
        size_t width;
        DWORD value;
        const char* keyword;
    };
    // Each value sits just outside its table. 0x01000004 has the low bytes of 4, the value of
    // "Device", so comparing two bytes would wrongly find a match. Duplex 0 is what a cleared
    // DEVMODE holds.
    const Row rows[] = {
        {"colour 5", offsetof(DEVMODEW, dmColor), 2, 5, "ColorMode"},
        {"duplex 0", offsetof(DEVMODEW, dmDuplex), 2, 0, "Duplex"},
        {"method 4 plus a high byte", offsetof(DEVMODEW, dmICMMethod), 4, 0x01000004, "ICMMethod"},
        {"orientation -1", offsetof(DEVMODEW, dmOrientation), 2, 0xFFFF, "Orientation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDevmode dm;
        dm.Write(row.offset, row.width, row.value);
        CDeviceModel_public model(dm.get());
        // The last check compares addresses, so even a rewritten equal text would fail. Callers
        // must set their pointer before the call, since S_OK alone does not prove that it was
        // filled.
        const char* sentinel = "unchanged";
        const char* option = sentinel;
        EXPECT_EQ(model.GetOption(row.keyword, &option), S_OK);
        EXPECT_EQ(option, sentinel);
    }
}

// The text behind an option pointer belongs to the model and is kept per feature: it lasts until
// the same feature is read again.
TEST(CDeviceModelPublicTest, ASecondReadReplacesTheTextKeptForItsFeatureOnly)
{
    CDevmode dm;
    dm.Write(offsetof(DEVMODEW, dmPaperSize), 2, 9);
    dm.Write(offsetof(DEVMODEW, dmCopies), 2, 2);
    CDeviceModel_public model(dm.get());
    const char* copies = nullptr;
    const char* first = nullptr;
    ASSERT_EQ(model.GetOption("Copies", &copies), S_OK);
    ASSERT_EQ(model.GetOption("dmPaperSize", &first), S_OK);
    EXPECT_STREQ(first, "9");
    // From here on first is not looked at again, because the next read of dmPaperSize may replace
    // the text behind it.
    dm.Write(offsetof(DEVMODEW, dmPaperSize), 2, 8);
    const char* second = nullptr;
    ASSERT_EQ(model.GetOption("dmPaperSize", &second), S_OK);
    EXPECT_STREQ(second, "8");
    EXPECT_STREQ(copies, "2") << "another feature's text stays";
}

// Writes take UTF-8 text into the wide field and reads turn it back, checked at the length limit
// on both sides.
TEST(CDeviceModelPublicTest, TheFormNameIsWideTextOfAtMostThirtyOneCharacters)
{
    CDevmode dm;
    CDeviceModel_public model(dm.get());
    const std::string longest(31, 'L');
    // The second name has a two-byte UTF-8 character that fills one wide unit, so bytes and units
    // differ in number. The longest name goes last because the checks after the loop expect it in
    // the field.
    for (const std::string& name : {std::string("Letter"), std::string("Ma\xC3\xAFs A4"), longest}) {
        SCOPED_TRACE(name);
        const PRINT_FEATURE_OPTION pair{"dmFormName", name.c_str()};
        DWORD result = 1;
        ASSERT_EQ(model.SetOption(&pair, &result), S_OK);
        EXPECT_EQ(result, 0u);
        const char* option = nullptr;
        ASSERT_EQ(model.GetOption("dmFormName", &option), S_OK);
        EXPECT_EQ(std::string(option), name);
    }
    // The field holds its 31 characters and the terminator; the rest is cleared.
    const std::u16string field(
        reinterpret_cast<const char16_t*>(dm.bytes.data() + offsetof(DEVMODEW, dmFormName)), 32);
    EXPECT_EQ(field, std::u16string(31, u'L') + u'\0');

    // A longer name is refused, not cut: the field keeps the last name.
    const std::string tooLong(32, 'X');
    const PRINT_FEATURE_OPTION pair{"dmFormName", tooLong.c_str()};
    DWORD result = 9;
    EXPECT_EQ(model.SetOption(&pair, &result), E_INVALIDARG);
    // A refused write leaves the result as the caller set it, just as it leaves the field.
    EXPECT_EQ(result, 9u);
    const char* option = nullptr;
    ASSERT_EQ(model.GetOption("dmFormName", &option), S_OK);
    EXPECT_EQ(std::string(option), longest);

    // A field without a terminator reads its 32 characters.
    for (size_t i = 0; i < 32; ++i) dm.Write(offsetof(DEVMODEW, dmFormName) + 2 * i, 2, 'Z');
    ASSERT_EQ(model.GetOption("dmFormName", &option), S_OK);
    EXPECT_EQ(std::string(option), std::string(32, 'Z'));
}

// Writes that the field cannot hold are refused and leave the field as it was; a known option
// of an enumeration writes its value in the field's width, dmFields is never touched.
TEST(CDeviceModelPublicTest, WritesAreKeptExactlyOrRefused)
{
    // The expected member is the field's raw content afterwards; in refused rows it is the fill
    // pattern cut to the field's width.
    struct Row
    {
        const char* name;
        const char* keyword;
        const char* option;
        HRESULT answer;
        size_t offset;
        size_t width;
        DWORD expected;
    };
    // A 16-bit number must fit a signed short: 32767 and -32768 (stored as 0x8000) are kept, 32768
    // is refused. DMFields takes the unsigned range up to 4294967295, although it reads back as a
    // signed number. Option names are matched with their case, and a number must fill the whole
    // text without a plus sign.
    const Row rows[] = {
        {"ICM method Device", "ICMMethod", "Device", S_OK, offsetof(DEVMODEW, dmICMMethod), 4, 4},
        {"collate Off", "Collate", "Off", S_OK, offsetof(DEVMODEW, dmCollate), 2, 0},
        {"an unknown ICM method", "ICMMethod", "Unknown", E_INVALIDARG, offsetof(DEVMODEW, dmICMMethod), 4,
         0xAAAAAAAA},
        {"an option in another case", "Duplex", "none", E_INVALIDARG, offsetof(DEVMODEW, dmDuplex), 2,
         0xAAAA},
        {"the largest copies", "Copies", "32767", S_OK, offsetof(DEVMODEW, dmCopies), 2, 32767},
        {"the smallest number", "YResolution", "-32768", S_OK, offsetof(DEVMODEW, dmYResolution), 2, 0x8000},
        {"copies beyond 16 bits", "Copies", "32768", E_INVALIDARG, offsetof(DEVMODEW, dmCopies), 2, 0xAAAA},
        {"a paper type that is no number", "PaperType", "None", E_INVALIDARG, offsetof(DEVMODEW, dmMediaType),
         2, 0xAAAA},
        {"a number with text after it", "AppZoomValue", "100%", E_INVALIDARG, offsetof(DEVMODEW, dmScale), 2,
         0xAAAA},
        {"an empty number", "Copies", "", E_INVALIDARG, offsetof(DEVMODEW, dmCopies), 2, 0xAAAA},
        {"a plus sign", "Copies", "+2", E_INVALIDARG, offsetof(DEVMODEW, dmCopies), 2, 0xAAAA},
        {"all fields as a number", "DMFields", "4294967295", S_OK, offsetof(DEVMODEW, dmFields), 4,
         0xFFFFFFFF},
        {"fields beyond 32 bits", "DMFields", "4294967296", E_INVALIDARG, offsetof(DEVMODEW, dmFields), 4,
         0xAAAAAAAA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDevmode dm;
        // The pattern differs from every accepted value in the table, so it proves both that a
        // refusal wrote nothing and that a success did write.
        dm.Write(row.offset, row.width, 0xAAAAAAAA);
        // A known dmFields value shows below that writing another field sets no presence bit. The
        // DMFields rows skip it because there it would overwrite the pattern under test.
        if (row.offset != offsetof(DEVMODEW, dmFields)) dm.Write(offsetof(DEVMODEW, dmFields), 4, 0x1234);
        CDeviceModel_public model(dm.get());
        const PRINT_FEATURE_OPTION pair{row.keyword, row.option};
        DWORD result = 5;
        EXPECT_EQ(model.SetOption(&pair, &result), row.answer);
        // Success stores 0; a refusal leaves the 5.
        EXPECT_EQ(result, row.answer == S_OK ? 0u : 5u);
        EXPECT_EQ(dm.Read(row.offset, row.width), row.expected);
        if (row.offset != offsetof(DEVMODEW, dmFields)) {
            EXPECT_EQ(dm.Read(offsetof(DEVMODEW, dmFields), 4), 0x1234u);
        }
    }
}

// Checks how the pair count, the conflict flag and the choice of target buffer work together.
TEST(CDeviceModelPublicTest, SetOptionsInDevmodeWritesTheFirstPairOnly)
{
    const PRINT_FEATURE_OPTION pairs[] = {{"Copies", "4"}, {"Duplex", "DuplexLongEdge"}};
    {
        SCOPED_TRACE("two pairs without conflict resolution");
        CDevmode dm;
        CDeviceModel_public model(nullptr);
        DWORD written = 0;
        DWORD result = 9;
        // Two pairs without conflict resolution succeed although one is dropped, so a caller
        // learns this from the written count of 1 and not from the return value.
        ASSERT_EQ(model.SetOptionsInDevmode(dm.get(), static_cast<DWORD>(dm.bytes.size()), FALSE, pairs, 2,
                                            &written, &result),
                  S_OK);
        EXPECT_EQ(written, 1u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(dm.Read(offsetof(DEVMODEW, dmCopies), 2), 4u);
        EXPECT_EQ(dm.Read(offsetof(DEVMODEW, dmDuplex), 2), 0u) << "the second pair is not written";
    }
    {
        SCOPED_TRACE("two pairs with conflict resolution");
        CDevmode dm;
        CDeviceModel_public model(dm.get());
        DWORD written = 7;
        // With conflict resolution two pairs are refused as a whole: E_FAIL, an unchanged count
        // and nothing written. The null result pointer is allowed.
        EXPECT_EQ(model.SetOptionsInDevmode(nullptr, 0, TRUE, pairs, 2, &written, nullptr), E_FAIL);
        EXPECT_EQ(written, 7u);
        EXPECT_EQ(dm.Read(offsetof(DEVMODEW, dmCopies), 2), 0u);
    }
    {
        SCOPED_TRACE("one pair with conflict resolution, into the stored DEVMODE");
        CDevmode dm;
        CDeviceModel_public model(dm.get());
        DWORD written = 0;
        // A null DEVMODE in the call means the one the model is bound to.
        ASSERT_EQ(model.SetOptionsInDevmode(nullptr, 0, TRUE, &pairs[1], 1, &written, nullptr), S_OK);
        EXPECT_EQ(written, 1u);
        EXPECT_EQ(dm.Read(offsetof(DEVMODEW, dmDuplex), 2), 2u);
    }
    {
        SCOPED_TRACE("no pair, and a refused one");
        CDevmode dm;
        CDeviceModel_public model(dm.get());
        DWORD written = 7;
        // A count of 0 is an invalid argument, not an empty success.
        EXPECT_EQ(model.SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 0, &written, nullptr), E_INVALIDARG);
        const PRINT_FEATURE_OPTION refused{"Copies", "many"};
        EXPECT_EQ(model.SetOptionsInDevmode(nullptr, 0, FALSE, &refused, 1, &written, nullptr), E_INVALIDARG);
        EXPECT_EQ(written, 7u);
    }
}

// Without a DEVMODE, or with one whose public part (or buffer) ends before the field, nothing
// is read or written.
TEST(CDeviceModelPublicTest, NeedsADevmodeThatHoldsTheField)
{
    // Has no DEVMODE of its own, so it fails by itself and works only with a buffer passed in the
    // call.
    CDeviceModel_public empty(nullptr);
    const char* option = nullptr;
    EXPECT_EQ(empty.GetOption("Copies", &option), E_INVALIDARG);
    const PRINT_FEATURE_OPTION pair{"Copies", "2"};
    DWORD result = 0;
    EXPECT_EQ(empty.SetOption(&pair, &result), E_INVALIDARG);

    CDevmode dm;
    dm.Write(offsetof(DEVMODEW, dmCopies), 2, 3);
    EXPECT_EQ(empty.GetOptionFromDevmode(dm.get(), 0, "Copies", &option), S_OK)
        << "the DEVMODE given in the call";
    EXPECT_STREQ(option, "3");
    // For option reads an unknown keyword is E_FAIL, which keeps it apart from the E_INVALIDARG of
    // a missing or short DEVMODE.
    EXPECT_EQ(empty.GetOptionFromDevmode(dm.get(), 0, "NoSuchFeature", &option), E_FAIL);

    // A DEVMODE of an older layout, whose public part ends before the colour matching fields.
    CDevmode old;
    // Sets dmSize to the offset of dmICMMethod, so the public part ends exactly where that field
    // begins.
    old.Write(offsetof(DEVMODEW, dmSize), 2, offsetof(DEVMODEW, dmICMMethod));
    // The value 2 is a valid method, so a read that ignored dmSize would succeed and be noticed.
    old.Write(offsetof(DEVMODEW, dmICMMethod), 4, 2);
    CDeviceModel_public model(old.get());
    EXPECT_EQ(model.GetOption("ICMMethod", &option), E_INVALIDARG);
    const PRINT_FEATURE_OPTION method{"ICMMethod", "Device"};
    EXPECT_EQ(model.SetOption(&method, &result), E_INVALIDARG);
    EXPECT_EQ(old.Read(offsetof(DEVMODEW, dmICMMethod), 4), 2u) << "the bytes after the public part stay";
    // The form name lies before the cut and stays readable: the size is checked per field, not for
    // the whole structure.
    EXPECT_EQ(model.GetOption("dmFormName", &option), S_OK);

    // A buffer size given in the call that ends before the field.
    EXPECT_EQ(empty.GetOptionFromDevmode(dm.get(), offsetof(DEVMODEW, dmCopies) + 1, "Copies", &option),
              E_INVALIDARG);
    EXPECT_EQ(empty.SetOptionInDevmode(dm.get(), offsetof(DEVMODEW, dmCopies) + 1, &pair, &result),
              E_INVALIDARG);

    // A rebind points the model at another DEVMODE.
    model.RebindPublicData(dm.get());
    // The former DEVMODE holds 0 copies, so the "3" can only come from the new one.
    EXPECT_EQ(model.GetOption("Copies", &option), S_OK);
    EXPECT_STREQ(option, "3");
}

// Attribute queries need no DEVMODE. Besides the argument checks, this pins how long the display
// names that the model hands out stay valid.
TEST(CDeviceModelPublicTest, AttributesAnswerBadArgumentsAndUnknownFeaturesAsInvalid)
{
    CDeviceModel_public model(nullptr);
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(model.GetFeatureAttribute(nullptr, "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(model.GetFeatureAttribute("Copies", nullptr, &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, nullptr, &size), E_INVALIDARG);
    EXPECT_EQ(model.GetFeatureAttribute("copies", "DisplayName", &type, &data, &size), E_INVALIDARG)
        << "keywords compare case-sensitively";
    EXPECT_EQ(model.GetGlobalAttribute("ColorDevice", &type, &data, &size), E_FAIL);
    // A display name stays where it was handed out while the model lives.
    ASSERT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, &data, &size), S_OK);
    const PBYTE first = data;
    ASSERT_EQ(model.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), S_OK);
    // The 14 bytes are "Copies" with its terminator; the query for Duplex in between must not have
    // moved or overwritten them.
    EXPECT_EQ(Wide(first, 14), u"Copies");
    // One buffer per distinct name, however often it is asked for.
    ASSERT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, &data, &size), S_OK);
    // Compares addresses: a repeated question must not allocate a second copy.
    EXPECT_EQ(data, first);
    ASSERT_EQ(model.GetOptionAttribute("Duplex", "DuplexLongEdge", "DisplayName", &type, &data, &size), S_OK);
    const PBYTE option = data;
    ASSERT_EQ(model.GetOptionAttribute("Duplex", "DuplexLongEdge", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(data, option);
}

// A favourite keeps the 18 public values in the printer's per-user key, and loading it writes
// them into the model's DEVMODE.
TEST(CDeviceModelPublicTest, FavouritesKeepEveryPublicValue)
{
    plvtest::CSamplePrinter printer;
    CDevmode saved;
    // The seven enumerated fields all get a value from their tables, because a value outside a
    // table has no option text that could be saved. The plain numbers left at 0 must come back as
    // 0.
    saved.Write(offsetof(DEVMODEW, dmCopies), 2, 12);
    saved.Write(offsetof(DEVMODEW, dmDuplex), 2, 3);
    saved.Write(offsetof(DEVMODEW, dmColor), 2, 1);
    saved.Write(offsetof(DEVMODEW, dmPaperSize), 2, 8);
    saved.Write(offsetof(DEVMODEW, dmICMMethod), 4, 1);
    saved.Write(offsetof(DEVMODEW, dmICMIntent), 4, 2);
    saved.Write(offsetof(DEVMODEW, dmTTOption), 2, 3);
    saved.Write(offsetof(DEVMODEW, dmOrientation), 2, 2);
    saved.Write(offsetof(DEVMODEW, dmCollate), 2, 1);
    // The 6 bytes are the two wide characters of "A3" and their terminator.
    std::memcpy(saved.bytes.data() + offsetof(DEVMODEW, dmFormName), u"A3", 6);
    CDeviceModel_public model(saved.get());
    model.SaveFavoriteSettings(printer.get(), u"Two-sided A3");

    std::u16string value;
    // Values are stored as option text under the feature's keyword, so the raw duplex value 3 is
    // kept as "DuplexShortEdge".
    ASSERT_TRUE(Zqpf::GetPrinterUserString(printer.get(), Zqpf::GetFavoriteSubKey(u"Two-sided A3"), u"Duplex",
                                           value));
    EXPECT_EQ(value, u"DuplexShortEdge");

    CDevmode loaded;
    CDeviceModel_public other(loaded.get());
    other.LoadFavoriteSettings(printer.get(), u"Two-sided A3");
    EXPECT_EQ(loaded.bytes, saved.bytes);

    // Nothing happens without a printer or a name.
    CDevmode untouched;
    CDeviceModel_public third(untouched.get());
    third.LoadFavoriteSettings(nullptr, u"Two-sided A3");
    third.LoadFavoriteSettings(printer.get(), u"");
    // The reference is a newly built buffer, so this also covers dmSize and the spare bytes.
    EXPECT_EQ(untouched.bytes, CDevmode().bytes);
}

} // namespace
