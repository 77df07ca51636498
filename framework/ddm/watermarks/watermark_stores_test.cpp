/*
 * Exercises the two watermark stores against a device description built from text: user marks kept
 * in the registry under the current user, and predefined marks read from the description itself.
 * The user-mark tests move values in a circle: settings go into m_data, Save writes them to a
 * registry key, the test reads or alters that key directly, and Load brings them back for
 * comparison. Build has to run first in each test, because it connects m_data to the model and
 * only then obtains m_store. The predefined-mark test uses the same model and settings, but asks
 * its own store for names, fonts and flag values.
 */
#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/ddm/watermarks/CWaterMarkPreDef.h"
#include "framework/ddm/watermarks/CWaterMarkUserDef.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CCurrentUserRegAccess;
using Zqpf::CWaterMarkPreDef;
using Zqpf::CWaterMarkUserDef;

// Five options of "Watermark": the store takes four user marks.
constexpr const char* kFiveOptions = "    *Option: None\n    {\n    }\n    *Option: M1\n    {\n    }\n"
                                     "    *Option: M2\n    {\n    }\n    *Option: M3\n    {\n    }\n"
                                     "    *Option: M4\n    {\n    }\n";

// The members are destroyed in reverse order, so m_data, which is given the model's manager, goes
// before m_model. Helpers that use ASSERT_ return void because those macros leave the function
// with a plain return; helpers that return a value use EXPECT_ instead.
class WatermarkStoreTest : public ::testing::Test
{
protected:
    void Build(const std::string& pdlKind = "PCL")
    {
        // The fixture text has two placeholders. PDLKIND selects the page language that the bitmap
        // test varies, and WMOPTIONS supplies the options from which the store derives how many
        // marks it takes.
        ASSERT_TRUE(m_model.Build(
            plvtest::DdmFixtureFile("watermarks.dxd", {{"PDLKIND", pdlKind}, {"WMOPTIONS", kFiveOptions}}),
            0x574D4B31));
        m_data.SetDeviceModelMgr(&m_model.Manager());
        // The store is requested through the settings object, so the device model must already be
        // set on m_data at this point.
        m_store = CWaterMarkUserDef::GetInstance(&m_data);
        ASSERT_NE(m_store, nullptr);
    }

    std::string Text(const char* setting)
    {
        // A failed read gives "(none)" rather than an empty string, so it cannot be mistaken for a
        // setting that is present but empty.
        std::string text;
        return m_data.GetOptionString(setting, text) == S_OK ? text : "(none)";
    }
    std::u16string Wide(const char* setting)
    {
        std::u16string text;
        return m_data.GetOptionW(setting, text) == S_OK ? text : u"(none)";
    }
    INT Int(const char* setting)
    {
        // The result code is dropped on purpose: if the read writes nothing, -99999 stays, and no
        // test expects that number.
        INT value = -99999;
        (void)m_data.GetOptionInt(setting, value);
        return value;
    }
    LOGFONTW Font()
    {
        LOGFONTW font{};
        // The size goes in as the capacity of the buffer.
        DWORD size = sizeof(font);
        EXPECT_EQ(m_data.GetFeatureData("wmLogfont", &font, &size), S_OK);
        return font;
    }
    void SetFont(LONG height, const std::u16string& face)
    {
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfWeight = 700;
        // The copy writes no terminator; the zeroed structure supplies it. A face may therefore
        // have at most 31 characters, since lfFaceName holds 32.
        std::copy(face.begin(), face.end(), font.lfFaceName);
        ASSERT_EQ(m_data.SetFeatureData("wmLogfont", &font, sizeof(font)), S_OK);
    }
    // A mark of every value away from the defaults.
    void SetDistinctMark()
    {
        ASSERT_EQ(m_data.SetOptionString("wmType", "TimeStamp"), S_OK);
        ASSERT_EQ(m_data.SetOptionW("wmText", u"Entwurf \u00e9t\u00e9"), S_OK);
        ASSERT_EQ(m_data.SetOptionW("wmBitmap", u"C:\\marks\\logo.bmp"), S_OK);
        ASSERT_EQ(m_data.SetOptionString("wmTimeFormat", "Time"), S_OK);
        SetFont(36, u"DejaVu Serif");
        ASSERT_EQ(m_data.SetOptionInt("wmColor", 0x123456), S_OK);
        ASSERT_EQ(m_data.SetOptionInt("wmAngle", -30), S_OK);
        ASSERT_EQ(m_data.SetOptionInt("wmDensity", 70), S_OK);
        ASSERT_EQ(m_data.SetOptionInt("wmScale", 150), S_OK);
        ASSERT_EQ(m_data.SetOptionString("wmPosition", "RightBottom"), S_OK);
        ASSERT_EQ(m_data.SetOptionInt("wmHorizontal", -250), S_OK);
        ASSERT_EQ(m_data.SetOptionInt("wmVertical", 125), S_OK);
        ASSERT_EQ(m_data.SetOptionString("wmRepeatOnWholePage", "On"), S_OK);
        ASSERT_EQ(m_data.SetOptionString("wmBorder", "Square"), S_OK);
    }
    std::u16string StorePath() const { return m_store->GetStorePath(); }
    // Takes the key name, not the mark's name: callers convert a readable name with WStringToHex
    // first, or pass raw digits to create keys that Save would not write.
    CCurrentUserRegAccess Mark(const std::u16string& keyName) const
    {
        return CCurrentUserRegAccess(StorePath() + u"\\" + keyName);
    }
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        EXPECT_EQ(m_store->GetNameList(names), S_OK);
        return names;
    }
    DWORD Order(const std::u16string& name)
    {
        // A missing "Order" fails the expectation and leaves 0xFFFF, which is no position in these
        // small stores.
        DWORD order = 0xFFFF;
        EXPECT_TRUE(Mark(Zqpf::WStringToHex(name)).GetDword(u"Order", order)) << Zqpf::WStringToUtf8(name);
        return order;
    }
    // Saving one after another fixes the positions: each new name goes behind those already
    // stored, so the vector's order becomes the list's order.
    void SaveNamed(const std::vector<std::u16string>& names)
    {
        for (const auto& name : names)
            ASSERT_EQ(m_store->Save(&m_data, name), S_OK) << Zqpf::WStringToUtf8(name);
    }

    plvtest::CFixtureDdm m_model;
    Zqpf::CDataMgr m_data;
    CWaterMarkUserDef* m_store = nullptr;
};

// Checks the registry form first and the way back second, so that a mistake made alike in Save and
// Load would still show up in the raw values.
TEST_F(WatermarkStoreTest, EveryValueRoundTripsThroughTheRegistry)
{
    Build();
    SetDistinctMark();
    ASSERT_EQ(m_store->Save(&m_data, u"AB"), S_OK);

    // The mark's key is its name in hexadecimal; the values have the registry's types.
    const CCurrentUserRegAccess key = Mark(u"00410042");
    // Each character becomes four hexadecimal digits: "A" is 0041 and "B" is 0042, which gives the
    // key 00410042.
    ASSERT_TRUE(key.IsKeyExist());
    EXPECT_EQ(StorePath(), Zqpf::GetDriverRegistryPath(m_model.Printer()) + u"\\WaterMark");
    std::u16string text;
    ASSERT_TRUE(key.GetString(u"wmText", text));
    EXPECT_EQ(text, u"Entwurf \u00e9t\u00e9");
    ASSERT_TRUE(key.GetString(u"wmType", text));
    EXPECT_EQ(text, u"TimeStamp");
    DWORD value = 0;
    ASSERT_TRUE(key.GetDword(u"wmHorizontal", value));
    // The registry has no signed type, so -250 is stored as the DWORD 0xFFFFFF06 and must be cast
    // back before comparing.
    EXPECT_EQ(static_cast<INT>(value), -250);
    DWORD size = 0;
    // With a null buffer the call only reports the size. A LOGFONTW is five 4-byte numbers, eight
    // single bytes and 32 two-byte characters: 20 + 8 + 64 = 92.
    ASSERT_TRUE(key.GetBinary(u"wmLogfont", nullptr, &size));
    EXPECT_EQ(size, 92u);
    EXPECT_EQ(Order(u"AB"), 0u);
    // Save leaves "wmName" alone; Load is what sets it, as the check after loading shows.
    // IsModified looks up the stored mark by that setting.
    EXPECT_TRUE(m_store->IsModified(&m_data)) << "wmName is still empty: no mark of that name";

    // Back to the defaults, then the mark loaded again.
    ASSERT_EQ(m_data.SetOptionString("wmType", "Text"), S_OK);
    ASSERT_EQ(m_data.SetOptionW("wmText", u"other"), S_OK);
    SetFont(10, u"Other");
    // The value 1 differs from each number stored in the mark, so a number that Load failed to
    // restore would be noticed.
    for (const char* setting : {"wmColor", "wmAngle", "wmDensity", "wmScale", "wmHorizontal", "wmVertical"})
        ASSERT_EQ(m_data.SetOptionInt(setting, 1), S_OK);
    ASSERT_EQ(m_data.SetOptionString("wmBorder", "Off"), S_OK);
    ASSERT_EQ(m_store->Load(&m_data, u"AB"), S_OK);
    EXPECT_EQ(Wide("wmName"), u"AB");
    EXPECT_EQ(Text("wmType"), "TimeStamp");
    EXPECT_EQ(Wide("wmText"), u"Entwurf \u00e9t\u00e9");
    EXPECT_EQ(Wide("wmBitmap"), u"C:\\marks\\logo.bmp");
    EXPECT_EQ(Text("wmTimeFormat"), "Time");
    EXPECT_EQ(Font().lfHeight, 36);
    EXPECT_EQ(std::u16string(Font().lfFaceName), u"DejaVu Serif");
    EXPECT_EQ(Int("wmColor"), 0x123456);
    EXPECT_EQ(Int("wmAngle"), -30);
    EXPECT_EQ(Int("wmDensity"), 70);
    EXPECT_EQ(Int("wmScale"), 150);
    EXPECT_EQ(Text("wmPosition"), "RightBottom");
    EXPECT_EQ(Int("wmHorizontal"), -250);
    EXPECT_EQ(Int("wmVertical"), 125);
    EXPECT_EQ(Text("wmRepeatOnWholePage"), "On");
    EXPECT_EQ(Text("wmBorder"), "Square");
    EXPECT_FALSE(m_store->IsModified(&m_data));

    // Each setting changed on its own is a difference; UpdateCurrent reverts or stores it.
    ASSERT_EQ(m_data.SetOptionInt("wmVertical", 126), S_OK);
    EXPECT_TRUE(m_store->IsModified(&m_data));
    // With true the stored mark wins and 126 goes back to 125; with false, below, the current
    // settings win and the height 37 is written to the store.
    ASSERT_EQ(m_store->UpdateCurrent(&m_data, true), S_OK);
    EXPECT_EQ(Int("wmVertical"), 125);
    SetFont(37, u"DejaVu Serif");
    EXPECT_TRUE(m_store->IsModified(&m_data));
    ASSERT_EQ(m_store->UpdateCurrent(&m_data, false), S_OK);
    EXPECT_FALSE(m_store->IsModified(&m_data));
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"AB"}) << "an existing mark is not added again";
    EXPECT_EQ(m_store->Load(&m_data, u"missing"), E_FAIL);
}

// Writes the keys directly instead of through Save, because Save would not produce the broken
// orders needed here. Rows with expected names test decoding and sorting; rows without them test
// the repair.
TEST_F(WatermarkStoreTest, KeyNamesDecodeAndBrokenOrdersAreRepaired)
{
    Build();
    EXPECT_EQ(Names(), std::vector<std::u16string>{}) << "no store key: an empty store";
    EXPECT_EQ(m_store->GetCount(), 0u);

    struct Row
    {
        const char* what;
        std::vector<std::pair<std::u16string, DWORD>> keys; // key name, "Order" (0xFFFFFFFF: none)
        std::vector<std::u16string> names;                  // the list; empty: repaired
    };
    // In the first row "C" has order 0 and "AB" order 1, so the list is C, AB although the keys
    // are written the other way round. In the fourth row three marks allow orders 0 to 2, so 3 is
    // out of range.
    const Row rows[] = {
        {"in order", {{u"00410042", 1}, {u"0043", 0}}, {u"C", u"AB"}},
        {"upper-case digits", {{u"004A", 0}}, {u"J"}},
        {"a repeated order", {{u"0041", 0}, {u"0042", 0}, {u"0043", 1}}, {}},
        {"an order out of range", {{u"0041", 0}, {u"0042", 3}, {u"0043", 1}}, {}},
        {"an order that is not there", {{u"0041", 0xFFFFFFFF}, {u"0042", 0}}, {}},
    };
    for (const Row& row : rows) {
        // Every row starts from an empty store, otherwise the marks of the row before would be
        // listed too. For the first row there is nothing to delete, so the result is ignored.
        SCOPED_TRACE(row.what);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, StorePath().c_str());
        for (const auto& [keyName, order] : row.keys) {
            const CCurrentUserRegAccess key = Mark(keyName);
            // A key without an "Order" still needs some value written to bring it into being;
            // "wmType" serves for that.
            ASSERT_TRUE(order == 0xFFFFFFFF ? key.SetString(u"wmType", u"Text")
                                            : key.SetDword(u"Order", order));
        }
        const std::vector<std::u16string> names = Names();
        // Repairing may renumber marks but must not lose one, whichever row is running.
        ASSERT_EQ(names.size(), row.keys.size());
        if (!row.names.empty()) {
            EXPECT_EQ(names, row.names);
            continue;
        }
        // Repaired: every "Order" is 0 .. N-1 once, and the list follows them.
        std::vector<bool> seen(names.size(), false);
        for (size_t i = 0; i < names.size(); ++i) {
            const DWORD order = Order(names[i]);
            ASSERT_LT(order, names.size());
            // The position in the list and the stored "Order" must agree after the repair. Orders
            // 0, 0, 1 thus end as 0, 1, 2; which of the two tied marks comes first is not fixed
            // here.
            EXPECT_EQ(order, i);
            seen[order] = true;
        }
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
        // Reading the list again must change nothing, which shows that the repair was written back
        // and its result is itself valid.
        EXPECT_EQ(Names(), names) << "a repaired list stays as it is";
    }
}

// A key of the store that holds no mark (a name longer than a mark's, digits that are no name's
// hexadecimal form) is skipped and named; the marks beside it are listed, loaded and saved.
TEST_F(WatermarkStoreTest, ARecordThatHoldsNoMarkIsSkippedAndNamed)
{
    Build();
    SaveNamed({u"A", u"B"});
    // Seventy characters exceed the 63 a mark's name may have. The other two keys fail to decode:
    // "0041004" has seven digits, not a multiple of four, and "zz" has no hexadecimal digits.
    const std::u16string tooLong(70, u'X');
    ASSERT_TRUE(Mark(Zqpf::WStringToHex(tooLong)).SetDword(u"Order", 2));
    ASSERT_TRUE(Mark(u"0041004").SetDword(u"Order", 3));
    ASSERT_TRUE(Mark(u"zz").SetString(u"wmType", u"Text"));
    std::vector<std::u16string> names, skipped;
    ASSERT_EQ(m_store->GetNameList(names, &skipped), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B"}));
    // Sorted because the order in which skipped records are reported is not part of the check. A
    // key that decodes is reported by its decoded name, as with the long one; the others appear as
    // their raw key names.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::u16string>{u"0041004", tooLong, u"zz"}));
    EXPECT_EQ(Names(), names) << "the list without the skipped records";
    EXPECT_EQ(m_store->Load(&m_data, u"B"), S_OK);
    ASSERT_EQ(m_store->Save(&m_data, u"C"), S_OK);
    // The skipped long name also holds "Order" 2, yet "C" receives 2, since only A and B count
    // when the next position is chosen.
    EXPECT_EQ(Order(u"C"), 2u) << "a new mark goes behind the marks, whatever the skipped records hold";
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    // This is the fourth mark, the last one the limit admits, so the three skipped records do not
    // use up places either.
    ASSERT_EQ(m_store->Save(&m_data, std::u16string(63, u'Y')), S_OK) << "the longest name a mark holds";
}

// Follows one store through deletion, filling up, refusals and complete removal; each step relies
// on the marks left by the step before.
TEST_F(WatermarkStoreTest, DeletingClosesTheGapAndTheStoreKeepsItsLimit)
{
    Build();
    SaveNamed({u"one", u"two", u"three"});
    ASSERT_EQ(m_store->Delete(u"one"), S_OK);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"two", u"three"}));
    // The orders were one 0, two 1, three 2. Removing the first moves the others down by one, so
    // the orders stay 0 to N-1 without a gap.
    EXPECT_EQ(Order(u"two"), 0u);
    EXPECT_EQ(Order(u"three"), 1u);
    EXPECT_EQ(m_store->Delete(u"one"), E_FAIL);
    EXPECT_EQ(m_store->DeleteKey(u""), E_FAIL) << "the empty name names no mark";

    // "Watermark" has five options: four user marks, the fifth refused with nothing written.
    SaveNamed({u"four", u"five"});
    EXPECT_EQ(m_store->GetCount(), 4u);
    // The limit is one less than the number of "Watermark" options: 5 - 1 = 4. The store now holds
    // two, three, four and five.
    EXPECT_EQ(m_store->GetMaxCount(&m_data), 4u);
    EXPECT_EQ(m_store->Save(&m_data, u"six"), E_FAIL);
    EXPECT_FALSE(Mark(Zqpf::WStringToHex(u"six")).IsKeyExist());
    ASSERT_EQ(m_data.SetOptionInt("wmAngle", 12), S_OK);
    // The limit applies to new names only. Overwriting "two" in a full store works and keeps its
    // position.
    EXPECT_EQ(m_store->Save(&m_data, u"two"), S_OK) << "a stored mark can still be saved";
    EXPECT_EQ(Order(u"two"), 0u);

    // A name whose key name passes the registry's limit is refused, the empty name too.
    EXPECT_EQ(m_store->Save(&m_data, std::u16string(64, u'x')), E_INVALIDARG);
    EXPECT_FALSE(Mark(Zqpf::WStringToHex(std::u16string(64, u'x'))).IsKeyExist());
    EXPECT_EQ(m_store->Save(&m_data, u""), E_INVALIDARG);

    // DeleteAll leaves no mark and no store key, also for a mark that holds a key of its own.
    ASSERT_TRUE(CCurrentUserRegAccess(StorePath() + u"\\" + Zqpf::WStringToHex(u"four") + u"\\deeper")
                    .SetDword(u"x", 1));
    EXPECT_EQ(m_store->DeleteAll(&m_data), S_OK);
    EXPECT_EQ(m_store->GetCount(), 0u);
    EXPECT_FALSE(CCurrentUserRegAccess(StorePath()).IsKeyExist());
    EXPECT_EQ(Names(), std::vector<std::u16string>{});
    EXPECT_EQ(m_store->DeleteAll(&m_data), S_OK) << "an empty store";
}

// Load changes "WatermarkOptions" only if four things hold together: the language is PS, the
// option is "Transparency", the stored kind is "Bitmap" and the current kind is something else.
TEST_F(WatermarkStoreTest, ABitmapOnAPostScriptPageGoesBehindItOnlyWhenTheKindChanges)
{
    struct Row
    {
        const char* language;
        const char* options;
        const char* before; // the current kind before loading
        const char* stored; // the stored mark's kind
        const char* after;  // "WatermarkOptions" afterwards
    };
    // The first row meets all the conditions. The others fail one each: the kind is already
    // "Bitmap", the option is "Foreground", the stored kind is "Text", the language is PCL.
    const Row rows[] = {
        {"PS", "Transparency", "Text", "Bitmap", "Background"},
        {"PS", "Transparency", "Bitmap", "Bitmap", "Transparency"},
        {"PS", "Foreground", "Text", "Bitmap", "Foreground"},
        {"PS", "Transparency", "Bitmap", "Text", "Transparency"},
        {"PCL", "Transparency", "Text", "Bitmap", "Transparency"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + row.options + " " + row.before + "->" + row.stored);
        // The language belongs to the description, so each row builds the model again and fetches
        // the store anew. DeleteAll at the end of the loop removes the row's mark.
        Build(row.language);
        // "wmType" is set twice: first to the stored kind, because Save takes the mark from the
        // current settings, then to the kind that should be current when Load runs.
        ASSERT_EQ(m_data.SetOptionString("wmType", row.stored), S_OK);
        ASSERT_EQ(m_store->Save(&m_data, u"mark"), S_OK);
        ASSERT_EQ(m_data.SetOptionString("wmType", row.before), S_OK);
        ASSERT_EQ(m_data.SetOptionString("WatermarkOptions", row.options), S_OK);
        ASSERT_EQ(m_store->Load(&m_data, u"mark"), S_OK);
        EXPECT_EQ(Text("WatermarkOptions"), row.after);
        (void)m_store->DeleteAll(&m_data);
    }
}

// Any program of the user can write the values: one of another type or size sets nothing and
// is a difference.
TEST_F(WatermarkStoreTest, HostileValuesSetNothing)
{
    Build();
    SetDistinctMark();
    ASSERT_EQ(m_store->Save(&m_data, u"mark"), S_OK);
    const CCurrentUserRegAccess key = Mark(Zqpf::WStringToHex(u"mark"));
    struct Row
    {
        const char* what;
        std::function<bool()> write;
        std::function<void()> check; // the setting kept its value
    };
    // One byte short of the 92 of a LOGFONTW, so a check that accepts nearly complete fonts would
    // fail.
    const BYTE shortFont[91] = {5};
    const BYTE longDword[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The lambdas capture by reference and run within this test. The font given as text has 45
    // characters, which with the terminator make 92 bytes, the size of a real font, so only the
    // value's type can tell them apart.
    const Row rows[] = {
        {"a colour as text", [&] { return key.SetString(u"wmColor", u"A"); },
         [&] { EXPECT_EQ(Int("wmColor"), 0x123456); }},
        {"an angle of eight bytes", [&] { return key.SetBinary(u"wmAngle", longDword, sizeof longDword); },
         [&] { EXPECT_EQ(Int("wmAngle"), -30); }},
        {"a scale of two bytes", [&] { return key.SetBinary(u"wmScale", longDword, 2); },
         [&] { EXPECT_EQ(Int("wmScale"), 150); }},
        {"a text as a number", [&] { return key.SetDword(u"wmText", 0x41); },
         [&] { EXPECT_EQ(Wide("wmText"), u"Entwurf \u00e9t\u00e9"); }},
        {"a kind as binary", [&] { return key.SetBinary(u"wmType", longDword, 4); },
         [&] { EXPECT_EQ(Text("wmType"), "TimeStamp"); }},
        {"a font of 91 bytes", [&] { return key.SetBinary(u"wmLogfont", shortFont, sizeof shortFont); },
         [&] { EXPECT_EQ(Font().lfHeight, 36); }},
        {"a font as text", [&] { return key.SetString(u"wmLogfont", std::u16string(45, u'x')); },
         [&] { EXPECT_EQ(Font().lfHeight, 36); }},
        {"a missing border", [&] { return key.DeleteValue(u"wmBorder"); },
         [&] { EXPECT_EQ(Text("wmBorder"), "Square"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Loading first makes settings and mark equal. The settings do not change between the two
        // IsModified calls, so the difference can come only from the damaged value.
        ASSERT_EQ(m_store->Load(&m_data, u"mark"), S_OK);
        ASSERT_FALSE(m_store->IsModified(&m_data));
        ASSERT_TRUE(row.write());
        EXPECT_TRUE(m_store->IsModified(&m_data));
        ASSERT_EQ(m_store->Load(&m_data, u"mark"), S_OK);
        row.check();
        EXPECT_EQ(Int("wmVertical"), 125) << "the other values still load";
        // Saving restores the damaged value with its proper type, so the next row starts from a
        // complete mark.
        ASSERT_EQ(m_store->Save(&m_data, u"mark"), S_OK) << "the mark written whole again";
    }
    // An "Order" of another type reads as 0.
    ASSERT_TRUE(key.SetString(u"Order", u"\u0001"));
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"mark"});
}

// Checks the parts before the whole: names, flag and constant parsing, fonts, then Load, which
// combines them with the defaults of the features.
TEST_F(WatermarkStoreTest, PredefinedMarksComeFromTheDescription)
{
    Build();
    CWaterMarkPreDef* marks = CWaterMarkPreDef::GetInstance(&m_data);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->GetNameList(), (std::vector<std::u16string>{u"SECRET", u"PLAIN", u"BOLDLY"}))
        << "a name an earlier option has is dropped";
    EXPECT_EQ(marks->GetCount(), 3u);
    EXPECT_EQ(marks->GetMaxCount(), 3u);
    EXPECT_TRUE(marks->IsExist(u"PLAIN"));
    // Names are compared with regard to case, so the lower-case form is unknown.
    EXPECT_FALSE(marks->IsExist(u"plain"));

    struct Flags
    {
        const char* text;
        INT value;
    };
    // Parts between bars are combined by OR: CLIP_LH_ANGLES is 16 and CLIP_TT_ALWAYS is 32, giving
    // 48; FF_SWISS is 32 and with the plain number 3 gives 35. Empty parts and unknown names,
    // including names in the wrong case, add 0.
    for (const Flags& row : {Flags{"CLIP_LH_ANGLES|CLIP_TT_ALWAYS", 48}, Flags{"||CLIP_EMBEDDED|", 128},
                             Flags{"VARIABLE_PITCH|FF_SWISS", 34}, Flags{"FF_SWISS|3", 35}, Flags{"", 0},
                             Flags{"clip_embedded", 0}, Flags{"CLIP_DFA_OVERRIDE", 64}})
        EXPECT_EQ(marks->ParseFlags(row.text), row.value) << row.text;
    // A single constant may be a number or a known name. Reading a number stops at the first
    // character that does not belong to it, so "-12x" gives -12; an unknown word such as "Bold"
    // gives 0.
    for (const Flags& row : {Flags{"700", 700}, Flags{"Bold", 0}, Flags{"FW_ULTRABOLD", 800},
                             Flags{"OEM_CHARSET", 255}, Flags{"-12x", -12}, Flags{"CLEARTYPE_QUALITY", 5}})
        EXPECT_EQ(marks->ParseConstant(row.text), row.value) << row.text;

    LOGFONTW font{};
    // GetLogFont takes the option's own name, "Secret", while GetNameList and Load use the
    // displayed name, "SECRET".
    marks->GetLogFont(&m_data, "Secret", &font);
    EXPECT_EQ(font.lfHeight, 72);
    EXPECT_EQ(font.lfWidth, -3);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfOutPrecision, 7);
    EXPECT_EQ(font.lfClipPrecision, 48);
    EXPECT_EQ(font.lfQuality, 2);
    EXPECT_EQ(font.lfPitchAndFamily, 34);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Sans");
    // The same structure is reused on purpose: the face left by the first call must be gone, so
    // GetLogFont has to overwrite fields the mark does not give.
    marks->GetLogFont(&m_data, "Plain", &font);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfClipPrecision, 128);
    EXPECT_EQ(font.lfUnderline, 0) << "only \"True\" is true";
    EXPECT_EQ(font.lfFaceName[0], u'\0');
    marks->GetLogFont(&m_data, "Named", &font);
    EXPECT_EQ(font.lfWeight, 0);

    ASSERT_EQ(marks->Load(&m_data, u"SECRET"), S_OK);
    EXPECT_EQ(Wide("wmName"), u"SECRET");
    EXPECT_EQ(Wide("wmText"), u"SECRET") << "the first option of the name";
    EXPECT_EQ(Int("wmColor"), 255);
    EXPECT_EQ(Text("wmPosition"), "Top");
    EXPECT_EQ(Int("wmVertical"), -120);
    EXPECT_EQ(Text("wmRepeatOnWholePage"), "On");
    EXPECT_EQ(Text("wmBorder"), "Circle");
    EXPECT_EQ(Font().lfClipPrecision, 48);
    EXPECT_EQ(Int("wmAngle"), 45) << "the default of wmAngle";

    // A mark that gives few values takes the defaults of the "wm" features.
    ASSERT_EQ(marks->Load(&m_data, u"PLAIN"), S_OK);
    EXPECT_EQ(Wide("wmName"), u"PLAIN");
    EXPECT_EQ(Text("wmType"), "Text");
    EXPECT_EQ(Wide("wmText"), u"from the default");
    EXPECT_EQ(Int("wmColor"), 8421504);
    EXPECT_EQ(Text("wmPosition"), "Center");
    EXPECT_EQ(Int("wmVertical"), 0);
    EXPECT_EQ(Text("wmBorder"), "Off");
    EXPECT_EQ(Font().lfWeight, 700);
    // A name that no predefined mark has fails.
    EXPECT_EQ(marks->Load(&m_data, u"NONE"), E_FAIL);
}

} // namespace
