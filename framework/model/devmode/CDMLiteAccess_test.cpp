/*
 * Checks that the light DEVMODE accessor and the settings store agree on one private part: the
 * same offsets, the same values and the same refusals. Each test starts from a printer installed
 * in SetUp, a description parsed from text, a zeroed DEVMODE with a private part behind it and a
 * table that plays the core driver. The usual pattern is to write through one side and read
 * through the other, with both bound to the same bytes. The tests also follow a feature to the
 * place that holds it: the private part, the printer's data, a public field or the core. The last
 * test covers descriptions that fix some of their features.
 */
#include "framework/model/devmode/CDMLiteAccess.h"

#include "framework/description/CFeatureDataCache.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CDMLiteAccess;
using Zqpf::CFeatureLayoutEntry;
using Zqpf::CPrinterDriverSettings;

// A description whose private part makes the layout rules matter: orders that sort as text
// ("10" before "9", no order first), features the store leaves out (a core feature, an unknown
// type, one without options or default), an encrypted text, the printer's own settings and an
// installed option, the paper size a core keeps, a public field and a core-only feature.
const char* const kDescription = R"(
*ModelName: "Lite Test"
*Feature: Alpha
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 10
    *InputType: PickOne
    *DefaultOption: Low
    *Option: Low
    {
        *Value: 5
    }
    *Option: High
    {
        *Value: 7
    }
}
*Feature: Beta
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 9
    *DataType: WORD
    *InputType: Integer
    *DefaultOption: 3
}
*Feature: Gamma
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: Integer
    *DefaultOption: 1
}
*Feature: Pin
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 2
    *DataType: STR(8)
    *InputType: Text
    *Security: Encrypt
    *DefaultOption: ""
}
*Feature: Mapped
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 1
    *GPDKeywordMap: Halftone
    *PPDKeywordMap: Halftone
    *InputType: PickOne
    *DefaultOption: Auto
    *Option: Auto
    {
        *GPDKeywordMap: AUTO
        *PPDKeywordMap: AUTO
    }
    *Option: Fine
    {
        *GPDKeywordMap: FINE
        *PPDKeywordMap: FINE
    }
}
*Feature: Odd
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 3
    *DataType: QWORD
    *DefaultOption: 0
}
*Feature: Empty
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 4
}
*Feature: DocEventCreateJobType
{
    *OEMDataType: OEMDM_MUST
    *DMOrder: 99
    *DataType: DWORD
    *InputType: Integer
    *DefaultOption: 0
}
*Feature: Shared
{
    *OEMDataType: PRINTERDATA
    *DataType: STR(16)
    *InputType: Text
    *DefaultOption: "none"
}
*Feature: Secret
{
    *OEMDataType: PRINTERDATA
    *DataType: STR(16)
    *InputType: Text
    *Security: Encrypt
    *DefaultOption: ""
}
*Feature: Installed
{
    *OEMDataType: EXTERNAL_PRINTERDATA
    *FeatureProperty: DEVICE_OPTIONS
    *InputType: PickOne
    *DefaultOption: NotInstalled
    *Option: NotInstalled
    {
    }
    *Option: Installed
    {
    }
}
*Feature: Sheet
{
    *OEMDataType: TEMPORARY
    *GPDKeywordMap: PaperSize
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    {
        *GPDKeywordMap: A4
    }
    *Option: Letter
    {
        *GPDKeywordMap: LETTER
    }
}
*Feature: Orientation
{
    *OEMDataType: PUBDM
    *InputType: PickOne
    *DefaultOption: Portrait
    *Option: Portrait
    {
    }
    *Option: Landscape
    {
    }
}
)";

constexpr DWORD kStamp = 0x4C495445;
// The header and 256 bytes of values. The sum also goes into dmDriverExtra, so it has to fit a
// WORD.
constexpr DWORD kPartSize = Zqpf::kPrivatePartHeaderSize + 256;

// Holds what an accessor points to: the description, the DEVMODE bytes and the core table. Lite()
// hands out raw pointers to these members, so they have to stay in place while an accessor is in
// use.
class CDMLiteAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // Two handles on one printer: m_admin is opened with full access, m_user with the default
        // access. Tests read through m_user to show that reading needs no more than that.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_admin, &all));
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_user, nullptr));
        // The core kind is set for the process, not for the fixture, and a test may end under
        // PostScript, so it is set again before each test.
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        UseDescription(kDescription);
        // A DEVMODE: the public part, then the plug-in's part (no core part of its own here).
        m_devmode.assign(sizeof(DEVMODEW) + kPartSize, 0);
        DEVMODEW* dm = Devmode();
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = static_cast<WORD>(kPartSize);
        dm->dmOrientation = 1;
        dm->dmCopies = 3;
        // The size goes to offset 0 and the signature to offset 4. The rest of the part stays
        // zero, so a number that has not been written reads as 0 and not as the description's
        // default.
        std::memcpy(Part(), &kPartSize, 4);
        std::memcpy(Part() + 4, &Zqpf::kPrivatePartSignature, 4);
        // "LETTER" is the current choice here, which is why the feature "Sheet" reads as "Letter"
        // later on.
        m_uni.Add("PaperSize", {"A4", "LETTER"}, "LETTER");
        m_uni.Add("Halftone", {"AUTO", "FINE"});
    }
    void TearDown() override
    {
        ClosePrinter(m_admin);
        ClosePrinter(m_user);
    }

    // Replaces and thereby destroys the former description. An accessor made before this call was
    // given the old pointer, so make a new one with Lite() afterwards.
    void UseDescription(const char* text)
    {
        m_description = plvtest::DescriptionFromText(text, u"C:\\m\\lite.dxd");
        m_description->SetStamp(kStamp);
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(m_devmode.data()); }
    BYTE* Part() { return m_devmode.data() + sizeof(DEVMODEW); }

    // Uses EXPECT and not ASSERT because a gtest ASSERT can only return from a void function.
    // `userStores` decides whether the stores outside the DEVMODE are loaded too; without them
    // "Installed" cannot be read.
    std::unique_ptr<CDMLiteAccess> Lite(HANDLE printer, bool userStores = true)
    {
        auto lite = std::make_unique<CDMLiteAccess>(printer, m_description.get(), Devmode(), Part(), &m_uni);
        EXPECT_TRUE(lite->Initialize(userStores));
        return lite;
    }

    // keyword -> (offset, size) of the settings store's private part and of the accessor.
    using CLayout = std::map<std::string, std::pair<DWORD, DWORD>>;
    // No private part is needed, since just the layout is asked for. The handle matters: with
    // m_admin the store leaves its layouts in the printer's data, where a later reader finds them.
    CLayout StoreLayout(HANDLE printer)
    {
        CPrinterDriverSettings settings(m_description.get(), printer, nullptr);
        CLayout layout;
        for (const CFeatureLayoutEntry& e :
             settings.GetStore(CPrinterDriverSettings::kDevmodeStore)->GetLayout())
            layout[m_description->GetValueByIndex(DWORD(e.featureIndex))] = {e.offset, e.ByteSize()};
        return layout;
    }
    // Has the same shape as StoreLayout, so two layouts compare with ==. The map sorts by keyword
    // and so loses the order of the entries, which the test checks separately.
    static CLayout LiteLayout(const CDMLiteAccess& lite)
    {
        CLayout layout;
        for (const CDMLiteAccess::CFeatureEntry& e : lite.GetPrivateDevmodeList())
            layout[e.keyword] = {e.offset, e.size};
        return layout;
    }
    // Turns a failed read into a text of its own, so that one EXPECT_EQ covers both the result
    // code and the value.
    std::string Value(CDMLiteAccess& lite, const char* feature)
    {
        std::string option;
        return lite.GetValue(feature, option) == S_OK ? option : "(failed)";
    }

    HANDLE m_admin = nullptr;
    HANDLE m_user = nullptr;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    // Is sized once in SetUp. Resizing it later would move the bytes and leave the pointers held
    // by accessors and stores dangling.
    std::vector<BYTE> m_devmode;
    plvtest::CTableHelperUni m_uni;
};

TEST_F(CDMLiteAccessTest, OffsetsEqualTheStoresWithAndWithoutTheStoredLayouts)
{
    for (LONG core : {Zqpf::kCoreDriverUnidrv, Zqpf::kCoreDriverPostScript}) {
        SCOPED_TRACE(core == Zqpf::kCoreDriverUnidrv ? "Unidrv" : "PostScript");
        Zqpf::SetCoreDriverKind(core);
        (void)Zqpf::DeletePrinterDataValue(m_admin, u"", Zqpf::CFeatureDataCache::kIdValue);

        // Without stored layouts (the printer's data has another description's).
        const CLayout built = StoreLayout(m_user);
        auto lite = Lite(m_user);
        EXPECT_EQ(LiteLayout(*lite), built);
        // The text order: no order first, "10" before "2" before "9"; what the store leaves out
        // is not in the part.
        std::vector<std::string> order;
        for (const auto& e : lite->GetPrivateDevmodeList()) order.push_back(e.keyword);
        EXPECT_EQ(order,
                  (std::vector<std::string>{"Gamma", "Alpha", "Pin", "Beta", "DocEventCreateJobType"}));
        // The offset follows from what stands before it: Gamma is a BYTE at 0, Alpha takes four
        // bytes from 1, so Pin starts at 5. STR(8) takes 8 characters of two bytes, which is 16.
        EXPECT_EQ(built.at("Pin"), (std::pair<DWORD, DWORD>{5, 16}));

        // With the layouts a settings store kept in the printer's data.
        EXPECT_EQ(StoreLayout(m_admin), built);
        // The StoreLayout call with m_admin has to come first, as it is what puts the layouts into
        // the printer's data.
        EXPECT_EQ(LiteLayout(*Lite(m_user)), built);
    }

    // A stored layout in another (valid) order: both read it, not their own.
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    CPrinterDriverSettings settings(m_description.get(), m_admin, nullptr);
    std::vector<CFeatureLayoutEntry> entries = settings.GetStore(0)->GetLayout();
    // Turns the order round and then packs the entries again without gaps. Starting from the order
    // above, the offsets become DocEventCreateJobType 0, Beta 4, Pin 6, Alpha 22 and Gamma 26.
    std::reverse(entries.begin(), entries.end());
    WORD offset = 0;
    for (CFeatureLayoutEntry& e : entries) {
        e.offset = offset;
        offset = static_cast<WORD>(offset + e.ByteSize());
    }
    const std::vector<BYTE> bytes = Zqpf::CFeatureDataCache::EncodeEntries(entries);
    ASSERT_TRUE(Zqpf::CFeatureDataCache().Write(m_admin, u"FeatureDataCache_Devmode", bytes.data(),
                                                static_cast<DWORD>(bytes.size())));
    const CLayout stored = StoreLayout(m_user);
    // This feature came last in the computed order, so offset 0 proves that the layout was read
    // from the printer's data and not worked out again.
    EXPECT_EQ(stored.at("DocEventCreateJobType").first, 0u);
    EXPECT_EQ(LiteLayout(*Lite(m_user)), stored);

    // The sample printer's own description, both cores.
    const Zqpf::CDxdTree tree(
        PlvWindowsPath(std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd").c_str());
    m_description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    // A stamp other than kStamp, because the layouts in the printer's data at this point belong to
    // the test description.
    m_description->SetStamp(0x4530);
    for (LONG core : {Zqpf::kCoreDriverUnidrv, Zqpf::kCoreDriverPostScript}) {
        Zqpf::SetCoreDriverKind(core);
        const CLayout sample = StoreLayout(m_user);
        // Two empty layouts would compare equal and prove nothing.
        EXPECT_FALSE(sample.empty());
        EXPECT_EQ(LiteLayout(*Lite(m_user)), sample);
    }
}

// The store and the accessor are bound to the same bytes, so a value written by one has to be read
// by the other. The accessor's writes are then checked through the store, refused ones included.
TEST_F(CDMLiteAccessTest, ReadsAndWritesThePrivatePartAsTheStoreKeepsIt)
{
    CPrinterDriverSettings settings(m_description.get(), m_user, Part());
    DEVMODEW* dm = Devmode();
    const DWORD size = static_cast<DWORD>(m_devmode.size());
    ASSERT_EQ(settings.SetValue(dm, size, "Alpha", "High"), S_OK);
    ASSERT_EQ(settings.SetValue(dm, size, "Beta", "300"), S_OK);
    ASSERT_EQ(settings.SetValue(dm, size, "Pin", "4711"), S_OK);
    // The secret is kept scrambled in the part.
    const std::string part(reinterpret_cast<const char*>(Part()), kPartSize);
    // Looks for "4711" as two-byte characters, low byte first. The length 8 is given because the
    // text contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(part.find(std::string("4\0"
                                    "7\0"
                                    "1\0"
                                    "1\0",
                                    8)),
              std::string::npos);

    auto lite = Lite(m_user);
    EXPECT_EQ(Value(*lite, "Alpha"), "High");
    EXPECT_EQ(Value(*lite, "Beta"), "300");
    EXPECT_EQ(Value(*lite, "Pin"), "4711");
    EXPECT_EQ(Value(*lite, "Gamma"), "0") << "nothing written there yet";

    // Writes: the number goes to the part when no public field or core option takes it.
    struct Row
    {
        const char* feature;
        INT value;
        HRESULT answer;
        const char* stored; // as the settings store reads it afterwards
    };
    // The rows build on each other: the refused 300 for Gamma expects the 255 of the row before.
    // Gamma is a BYTE, so 255 is its largest number, and cutting 300 would give 300 - 256 = 44.
    // Beta is a WORD and has no place for -1, so it keeps the 300 written at the top.
    const Row rows[] = {
        {"DocEventCreateJobType", 1, S_OK, "1"},
        {"Alpha", 5, S_OK, "Low"}, // a pick-one takes its option's number
        {"Gamma", 255, S_OK, "255"},
        {"Gamma", 300, E_FAIL, "255"}, // refused, never cut to 44
        {"Beta", -1, E_FAIL, "300"},
        {"Pin", 1234, E_FAIL, "4711"}, // a text holds no integer
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.feature) + " " + std::to_string(row.value));
        EXPECT_EQ(lite->SetIntValue(row.feature, row.value), row.answer);
        const char* text = nullptr;
        // Reads back through the store, not through the accessor, so an error that the accessor
        // made in both directions would still show.
        ASSERT_EQ(settings.GetValue(dm, size, row.feature, &text), S_OK);
        EXPECT_STREQ(text, row.stored);
    }

    // A value area the DEVMODE does not hold is neither read nor written.
    dm->dmDriverExtra = 40;
    EXPECT_EQ(Value(*lite, "Alpha"), "(failed)");
    EXPECT_EQ(lite->SetIntValue("DocEventCreateJobType", 2), E_FAIL);
    dm->dmDriverExtra = static_cast<WORD>(kPartSize);
    // A part of its own is bounded by the size in its header.
    std::vector<BYTE> own(Part(), Part() + kPartSize);
    // Neither a DEVMODE nor a core is given here, and `own` is a copy, so changing its header
    // leaves the fixture's part as it is.
    CDMLiteAccess alone(m_user, m_description.get(), nullptr, own.data(), nullptr);
    ASSERT_TRUE(alone.Initialize(false));
    EXPECT_EQ(Value(alone, "Pin"), "4711");
    // Leaves four bytes for values. Pin takes the bytes 5 to 20 of the value area, so it lies
    // beyond the end and reading it has to fail.
    const DWORD tooSmall = Zqpf::kPrivatePartHeaderSize + 4;
    std::memcpy(own.data(), &tooSmall, 4);
    EXPECT_EQ(Value(alone, "Pin"), "(failed)");
}

TEST_F(CDMLiteAccessTest, ReadsThePrinterDataThroughItsStoresAndWritesNothingThere)
{
    // Uses the handle with full access on purpose: the two checks for missing cache values then
    // show that the accessor does not write them, not that it lacked the right to.
    auto fresh = Lite(m_admin);
    EXPECT_EQ(Value(*fresh, "Shared"), "none") << "the description's default";
    EXPECT_EQ(Value(*fresh, "Installed"), "NotInstalled");
    std::vector<BYTE> unused;
    EXPECT_FALSE(Zqpf::GetPrinterDataBinary(m_user, u"", u"FeatureDataCache_Devmode", unused))
        << "the accessor keeps no layout";
    std::vector<std::u16string> keywords;
    EXPECT_FALSE(Zqpf::GetPrinterDataMultiSz(m_user, u"", u"DriverSettingsFeatureKeywordCache_Ex", keywords));

    {
        CPrinterDriverSettings settings(m_description.get(), m_admin, nullptr);
        ASSERT_EQ(settings.SetValue(nullptr, 0, "Shared", "everyone"), S_OK);
        ASSERT_EQ(settings.SetValue(nullptr, 0, "Secret", "s3cr3t"), S_OK);
        ASSERT_EQ(settings.SetValue(nullptr, 0, "Installed", "Installed"), S_OK);
        // The new values reach the printer's data with this call, and the accessor made below
        // reads them from there.
        settings.SaveSettings(m_admin, 0);
    }
    auto lite = Lite(m_user);
    EXPECT_EQ(Value(*lite, "Shared"), "everyone") << "from the printer-wide package";
    EXPECT_EQ(Value(*lite, "Secret"), "s3cr3t");
    EXPECT_EQ(Value(*lite, "Installed"), "Installed");
    auto withoutUserStores = Lite(m_user, false);
    EXPECT_EQ(Value(*withoutUserStores, "Installed"), "(failed)") << "no store, no public field, no core";
}

TEST_F(CDMLiteAccessTest, OtherFeaturesGoToThePublicFieldsThenTheCore)
{
    auto lite = Lite(m_user);
    EXPECT_EQ(Value(*lite, "Orientation"), "Portrait");
    EXPECT_EQ(lite->SetValue("Orientation", "Landscape"), S_OK);
    // Landscape is 2 in the public field; SetUp had put 1 there.
    EXPECT_EQ(Devmode()->dmOrientation, 2);
    INT copies = 0;
    EXPECT_EQ(lite->GetIntValue("Copies", copies), S_OK);
    EXPECT_EQ(copies, 3);
    // dmOrientation does hold a number, but the feature answers with an option name, and a name is
    // not accepted as an integer.
    EXPECT_EQ(lite->GetIntValue("Orientation", copies), E_FAIL) << "no number";
    EXPECT_EQ(lite->SetIntValue("Copies", 7), S_OK);
    EXPECT_EQ(Devmode()->dmCopies, 7);

    // The core's option, mapped back to the feature's own.
    EXPECT_EQ(Value(*lite, "Sheet"), "Letter");
    EXPECT_EQ(lite->SetValue("Sheet", "A4"), S_OK);
    EXPECT_EQ(m_uni.features["PaperSize"].current, "A4");
    EXPECT_EQ(Value(*lite, "Sheet"), "A4");
    m_uni.features["PaperSize"].current = "B5";
    EXPECT_EQ(Value(*lite, "Sheet"), "(failed)") << "a core option none of its own names";
    EXPECT_EQ(Value(*lite, "Mapped"), "Auto") << "a private-part feature the core keeps";
    CDMLiteAccess noCore(m_user, m_description.get(), Devmode(), Part(), nullptr);
    ASSERT_TRUE(noCore.Initialize(true));
    EXPECT_EQ(Value(noCore, "Sheet"), "(failed)");

    struct Row
    {
        const char* feature;
        std::list<std::string> options;
        HRESULT answer;
    };
    // The lists hold the description's own names, so "LETTER" of the core appears as "Letter".
    // "PaperSize" is not a feature of the description; it is found through the keyword map of
    // "Sheet".
    const Row rows[] = {
        {"PaperSize", {"A4", "Letter"}, S_OK}, // the feature the GPD's "PaperSize" maps
        {"Alpha", {"Low", "High"}, S_OK},
        {"Installed", {"NotInstalled", "Installed"}, S_OK},
        {"Orientation", {"Portrait", "Landscape"}, S_OK},
        {"ColorMode", {"Mono", "Color"}, S_OK}, // the public model's
        {"Nothing", {}, E_FAIL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feature);
        // Starts with an entry in the list, so that a successful call which merely appended would
        // be noticed.
        std::list<std::string> options = {"left over"};
        EXPECT_EQ(lite->GetOptionList(row.feature, options), row.answer);
        if (row.answer == S_OK) {
            EXPECT_EQ(options, row.options);
        }
    }
    // Only a "*GPDKeywordMap:" names the paper size, under either core.
    UseDescription("*Feature: Paper\n{\n    *PPDKeywordMap: PaperSize\n    *Option: A4\n    {\n    }\n}\n");
    auto ppdOnly = Lite(m_user);
    std::list<std::string> options;
    EXPECT_EQ(ppdOnly->GetOptionList("PaperSize", options), E_FAIL);
}

TEST_F(CDMLiteAccessTest, ACustomisedDriverFixesItsMarkedFeatures)
{
    // The description holds an encrypted default in scrambled form, so the text is put together at
    // run time around the scrambled PIN.
    const std::string pin = Zqpf::EncryptString("2468");
    const std::string text = std::string(R"(
*ModelName: "Customised"
*CustomizedDriver: True
*Feature: InputBin
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *CustomizeFlag: NotChange
    *CustomizedDefault: Tray2
    *DefaultOption: Tray1
    *Option: Tray1
    {
        *DdmMap: 257
    }
    *Option: Tray2
    {
        *DdmMap: 0x102
    }
}
*Feature: Pin
{
    *OEMDataType: OEMDM_MUST
    *DataType: STR(8)
    *InputType: Text
    *Security: Encrypt
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: ")") +
                             pin + R"("
    *DefaultOption: ""
}
*Feature: Free
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DefaultOption: B
    *Option: A
    {
    }
    *Option: B
    {
    }
}
)";
    UseDescription(text.c_str());
    auto lite = Lite(m_user);
    EXPECT_TRUE(lite->IsCustomized());
    EXPECT_EQ(Value(*lite, "InputBin"), "Tray2") << "the fixed default, whatever the part holds";
    // S_FALSE tells a change the customisation refuses from an error. 257 is the number of Tray1,
    // while the description fixes Tray2, whose 0x102 is 258.
    EXPECT_EQ(lite->SetIntValue("InputBin", 257), S_FALSE);
    EXPECT_EQ(lite->SetValue("InputBin", "257"), S_FALSE);
    EXPECT_EQ(Devmode()->dmDefaultSource, 0) << "a refused change writes nothing";
    EXPECT_EQ(lite->SetIntValue("InputBin", 258), S_OK) << "the fixed option's number";
    EXPECT_EQ(Devmode()->dmDefaultSource, 258);

    std::list<std::string> values;
    EXPECT_EQ(lite->GetFeatureValue("Pin", "*DefaultOption:", values), S_OK);
    EXPECT_EQ(values, std::list<std::string>{"2468"}) << "the customised default, unscrambled";
    // The list is emptied before each read, so that every comparison sees the result of one call.
    values.clear();
    EXPECT_EQ(lite->GetFeatureValue("Free", "*DefaultOption:", values), S_OK);
    EXPECT_EQ(values, std::list<std::string>{"B"});
    values.clear();
    EXPECT_EQ(lite->GetFeatureEntryValue("Free", "*CustomizeFlag:", values), S_OK);
    EXPECT_EQ(values, std::list<std::string>{"None"});
    values.clear();
    EXPECT_EQ(lite->GetOptionValue("InputBin", "Tray2", "*DdmMap:", values), S_OK);
    // The entry comes back as it is written in the description. Turning "0x102" into a number is
    // left to the caller.
    EXPECT_EQ(values, std::list<std::string>{"0x102"});
    EXPECT_EQ(lite->GetOptionValue("InputBin", "Tray2", "*Value:", values), E_FAIL);
    EXPECT_EQ(lite->GetFeatureEntryValue("InputBin", "*Option:", values), E_FAIL);
    std::string model;
    EXPECT_EQ(lite->GetTopLevelValue("*ModelName:", model), S_OK);
    EXPECT_EQ(model, "Customised");

    // Not customised: the flag reads "None" whatever the description says, nothing is fixed.
    UseDescription(kDescription);
    auto plain = Lite(m_user);
    EXPECT_FALSE(plain->IsCustomized());
    values.clear();
    EXPECT_EQ(plain->GetFeatureEntryValue("Alpha", "*CustomizeFlag:", values), S_OK);
    EXPECT_EQ(values, std::list<std::string>{"None"});
    values.clear();
    EXPECT_EQ(plain->GetFeatureEntryValue("Beta", "*DefaultOption:", values), S_OK);
    EXPECT_EQ(values, std::list<std::string>{"3"});
}

} // namespace
