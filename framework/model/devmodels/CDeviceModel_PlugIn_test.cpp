/*
 * Exercises the plug-in device model against two descriptions: the sample model compiled from its
 * staged folder, and a short text that supplies the cases the sample lacks. The fixture opens a
 * printer, builds the description and a private part, then lays the model over all three, which
 * the model does not own and which must therefore outlive it. Static answers are compared with
 * literals or with lists read straight from the description, while value tests write through the
 * model and look at the private part's bytes. Where an answer should be made once, the test
 * compares addresses, not just contents. The last test needs none of this and pins down what the
 * base model answers by itself.
 */
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/devmodels/CDDAttribute.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceModel;
using Zqpf::CDeviceModel_PlugIn;
using Zqpf::CDxdEntryHandle;

// Turns a wide answer into a string without its terminator. The size is in bytes and must be even,
// since the copy takes all of it while the string holds size / 2 units. Six bytes for "A4" become
// three units, and the closing NUL is dropped to leave two. At most one NUL is removed, so an
// answer without a terminator keeps its full text.
std::u16string Wide(PBYTE data, DWORD size)
{
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, size);
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

// Owns one open handle to the sample printer for the length of a test.
class CPrinter
{
public:
    // Uses EXPECT because GoogleTest's fatal assertions cannot be used in a constructor. A failed
    // step is recorded and construction goes on, possibly with a null handle.
    CPrinter()
    {
        // The printer has to be installed before the open below, which finds it by name.
        EXPECT_TRUE(plvtest::InstallStagedSamplePrinter());
        // The two nulls leave the data type and the DEVMODE at the printer's defaults; the last
        // member asks for administrative access as well as use.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_h, &all)) << GetLastError();
    }
    ~CPrinter()
    {
        // The handle is still null when the open failed, and then there is nothing to close.
        if (m_h) ClosePrinter(m_h);
    }
    // A copy would close the same handle a second time, so copying is ruled out.
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
};

// The sample model, compiled from a copy of the staged model (with its string library) in the
// test's machine root, and its plug-in model with a private part of its own.
class CDeviceModelPlugInTest : public ::testing::Test
{
protected:
    // Builds from the bottom up, because the model's constructor already needs the description,
    // the private part and the printer handle.
    void SetUp() override
    {
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
        const std::u16string main = PlvWindowsPath(folder) + u"\\AURC4530.dxd";
        // The file is read into a tree, turned into an image and wrapped as a description.
        m_d = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(
            Zqpf::CDxdImage(Zqpf::CDxdTree(main.c_str())));
        // Must come before the model is made: the model's resource handler works over the
        // description's folder, and the string library lies beside the copied file.
        m_d->SetDescriptionFolder(main.c_str());
        m_d->SetStamp(0x4530);
        // Sized once and left at that size, because the model is given the vector's address and a
        // reallocation would leave it pointing at freed memory. The tests count value offsets from
        // byte 32; the signature goes into bytes 4 to 7.
        m_part.assign(32 + 4096, 0);
        const DWORD signature = 0x5A515046;
        std::memcpy(m_part.data() + 4, &signature, 4);
        m_model = std::make_unique<CDeviceModel_PlugIn>(m_d.get(), m_part.data(), m_printer.get());
    }
    // Reads the values directly from the description, so that the expected lists do not come from
    // the model under test. A null parent means the top level.
    std::vector<std::string> Values(const CDxdEntryHandle* parent, const char* keyword) const
    {
        std::vector<std::string> values;
        EXPECT_TRUE(Zqpf::CDXDAccess(m_d.get()).GetValues(parent, keyword, values, false));
        return values;
    }
    // Looks up a feature's entry for calls that take an entry instead of a name. It returns a
    // value, which rules out ASSERT, so a missing feature is reported and a default handle comes
    // back.
    CDxdEntryHandle Feature(const char* name) const
    {
        CDxdEntryHandle h;
        EXPECT_EQ(m_d->FindEntryByValue(nullptr, &h, "*Feature:", name), S_OK) << name;
        return h;
    }

    // The order of these members matters: they are destroyed in reverse, so the model goes first,
    // while the private part, the description and the printer it refers to still exist.
    CPrinter m_printer;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
    std::vector<BYTE> m_part;
    std::unique_ptr<CDeviceModel_PlugIn> m_model;
};

// Compares count, order and text of the model's lists with the description's own, for features and
// then for the options of each feature.
TEST_F(CDeviceModelPlugInTest, EnumeratesTheFeaturesAndOptionsOfTheDescription)
{
    const char** features = nullptr;
    DWORD count = 0;
    ASSERT_EQ(m_model->EnumFeatures(&features, &count), S_OK);
    const std::vector<std::string> expected = Values(nullptr, "*Feature:");
    ASSERT_EQ(count, expected.size());
    // One side is a std::string, so this compares texts and not addresses.
    for (DWORD i = 0; i < count; ++i) EXPECT_EQ(features[i], expected[i]);
    // The array carries a null pointer after its last name, which the count does not include.
    EXPECT_EQ(features[count], nullptr);
    const char** again = nullptr;
    ASSERT_EQ(m_model->EnumFeatures(&again, &count), S_OK);
    EXPECT_EQ(again, features) << "the description's cached array";

    std::list<CDxdEntryHandle> entries;
    ASSERT_EQ(m_model->EnumFeatureEntries(&entries), S_OK);
    ASSERT_EQ(entries.size(), expected.size());
    // With equal sizes, a matching last entry shows that the handles follow the same order as the
    // keywords.
    EXPECT_EQ(m_d->GetEntryValue(&entries.back()), expected.back());

    for (const std::string& feature : expected) {
        SCOPED_TRACE(feature);
        const char** options = nullptr;
        // Starts at an unlikely value so that a count left unwritten would not pass for a feature
        // with few or no options.
        DWORD n = 99;
        ASSERT_EQ(m_model->EnumOptions(feature.c_str(), &options, &n), S_OK);
        const CDxdEntryHandle entry = Feature(feature.c_str());
        const std::vector<std::string> listed = Values(&entry, "*Option:");
        ASSERT_EQ(n, listed.size());
        for (DWORD i = 0; i < n; ++i) EXPECT_EQ(options[i], listed[i]);
    }
    const char** options = nullptr;
    ASSERT_EQ(m_model->EnumOptions("TrayComposition", &options, &count), S_OK);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(options[3], "4TrayHC");
    // The codes differ between the two calls: an unknown or null feature and a null output give
    // E_FAIL here, while EnumFeatures answers a null output with E_INVALIDARG.
    EXPECT_EQ(m_model->EnumOptions("NoSuchFeature", &options, &count), E_FAIL);
    EXPECT_EQ(m_model->EnumOptions(nullptr, &options, &count), E_FAIL);
    EXPECT_EQ(m_model->EnumOptions("PaperSize", nullptr, &count), E_FAIL);
    EXPECT_EQ(m_model->EnumFeatures(nullptr, &count), E_INVALIDARG);
    // An empty list is a success with count 0, not a failure.
    EXPECT_EQ(m_model->EnumDeviceFonts(&options, &count), S_OK);
    EXPECT_EQ(count, 0u) << "the sample model names no device font";
}

// Display names of features and options come from the string library, are made once, and fall
// back to "unknown" (or, for a number feature, the option keyword itself). An empty option, the
// value of an empty text feature, names no option even after the feature's own name was made.
TEST_F(CDeviceModelPlugInTest, DisplayNamesComeFromTheStringLibraryOnce)
{
    struct Row
    {
        const char* feature;
        const char* option; // null: the feature's own name
        std::u16string name;
    };
    // The order of the last two rows matters: the feature's name is made before the empty option
    // is asked for. MakeCacheKey keeps them apart: with NotificationEmail as first part and no
    // third, a null second part gives *%*NotificationEmail*%**%*, while an empty one puts two
    // quote marks between the last separators. Without those marks the option would be answered
    // with "Notification E-mail". "25" and "240" come back as their own names, while an unknown
    // option of OutputColor becomes "unknown".
    const std::vector<Row> rows = {
        {"PaperSize", nullptr, u"Paper Size"},
        {"PaperSize", "A4", u"A4 (210 x 297 mm)"},
        {"SecurePrintPIN", nullptr, u"Secure Print PIN"},
        {"TrayComposition", "4TrayHC", u"4 Trays and High Capacity Tray"},
        {"CommunityName", nullptr, u"SNMP Community Name"},
        {"RESDLL", nullptr, u"unknown"},
        {"RESDLL", "StringRes", u"AURSTR.DLL"},
        {"OutputColor", "NoSuchOption", u"unknown"},
        {"Copies", "25", u"25"},
        {"SleepModeTimer", "240", u"240"},
        {"NotificationEmail", nullptr, u"Notification E-mail"},
        {"NotificationEmail", "", u"unknown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.feature) + "/" + (row.option ? row.option : ""));
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        const HRESULT hr =
            row.option
                ? m_model->GetOptionAttribute(row.feature, row.option, "DisplayName", &type, &data, &size)
                : m_model->GetFeatureAttribute(row.feature, "DisplayName", &type, &data, &size);
        // Fatal, because the checks below read through the returned pointer.
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(type, 6u);
        // The size is in bytes and includes the terminator: "Paper Size" has 10 characters, so 11
        // units and 22 bytes.
        EXPECT_EQ(size, (row.name.size() + 1) * 2);
        EXPECT_EQ(Wide(data, size), row.name);
        PBYTE second = nullptr;
        // Asks again in the same way. The address must match for "unknown" too: that answer is not
        // cached, but it is a constant.
        if (row.option)
            ASSERT_EQ(
                m_model->GetOptionAttribute(row.feature, row.option, "DisplayName", &type, &second, &size),
                S_OK);
        else
            ASSERT_EQ(m_model->GetFeatureAttribute(row.feature, "DisplayName", &type, &second, &size), S_OK);
        EXPECT_EQ(second, data) << "the same answer the second time";
    }
}

// Runs a table of questions through the three attribute calls. Names with a star and colon are
// description keywords; "DefaultOption" and "ColorDevice" are names the model handles itself.
TEST_F(CDeviceModelPlugInTest, AnswersAttributesOfFeaturesOptionsAndTheDescription)
{
    struct Row
    {
        const char* name;
        std::function<HRESULT(DWORD*, PBYTE*, DWORD*)> ask;
        HRESULT hr;
        DWORD type;
        std::string text;
    };
    // The returned function captures by copy because it runs after this helper has returned, when
    // references to the parameters would dangle. The copied pointers refer to string literals,
    // which last.
    auto feature = [&](const char* f, const char* a) {
        return
            [=, this](DWORD* t, PBYTE* d, DWORD* s) { return m_model->GetFeatureAttribute(f, a, t, d, s); };
    };
    auto option = [&](const char* f, const char* o, const char* a) {
        return
            [=, this](DWORD* t, PBYTE* d, DWORD* s) { return m_model->GetOptionAttribute(f, o, a, t, d, s); };
    };
    auto global = [&](const char* a) {
        return [=, this](DWORD* t, PBYTE* d, DWORD* s) { return m_model->GetGlobalAttribute(a, t, d, s); };
    };
    // The failure code tells what was not found: an unknown feature gives E_FAIL, while a missing
    // attribute, option or global keyword gives E_INVALIDARG. A missing "ColorDevice" is such a
    // failure too and is not taken as false.
    const std::vector<Row> rows = {
        {"a description keyword", feature("PaperSize", "*InputType:"), S_OK, 5, "PickOne"},
        {"the storage class", feature("DeviceAddress", "*OEMDataType:"), S_OK, 5, "EXTERNAL_PRINTERDATA"},
        {"a resource reference is resolved", feature("PaperSize", "*rcNameID:"), S_OK, 5, "Paper Size"},
        {"DefaultOption", feature("PaperSize", "DefaultOption"), S_OK, 5, "A4"},
        {"DefaultOption of a text value", feature("DocPropFileName", "DefaultOption"), S_OK, 5, ""},
        {"DefaultOption without one: the first option", feature("RESDLL", "DefaultOption"), S_OK, 5,
         "StringRes"},
        {"an attribute the feature lacks", feature("PaperSize", "*Security:"), E_INVALIDARG, 0, ""},
        {"an unknown feature", feature("NoSuchFeature", "*InputType:"), E_FAIL, 0, ""},
        {"an option keyword", option("PaperSize", "A4", "*GPDKeywordMap:"), S_OK, 5, "A4"},
        {"an option's value", option("OutputColor", "Auto", "*Value:"), S_OK, 5, "0"},
        {"an unknown option", option("PaperSize", "A0", "*GPDKeywordMap:"), E_INVALIDARG, 0, ""},
        {"a global attribute", global("*ModelName:"), S_OK, 5, "PLV Aurora C4530 MFP"},
        {"a global name that is no keyword", global("ModelName"), E_INVALIDARG, 0, ""},
        {"ColorDevice missing", global("ColorDevice"), E_INVALIDARG, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        ASSERT_EQ(row.ask(&type, &data, &size), row.hr);
        // After an expected failure the outputs are not looked at; the text check below needs a
        // non-null pointer.
        if (FAILED(row.hr)) continue;
        EXPECT_EQ(type, row.type);
        // Narrow sizes include the NUL as well: "PickOne" gives 8, and the empty default of
        // DocPropFileName gives 1, not 0.
        ASSERT_EQ(size, row.text.size() + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), row.text);
    }
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // A null name or a null output is refused with E_FAIL, unlike the E_INVALIDARG for a keyword
    // that is merely absent.
    EXPECT_EQ(m_model->GetFeatureAttribute("PaperSize", nullptr, &type, &data, &size), E_FAIL);
    EXPECT_EQ(m_model->GetFeatureAttribute("PaperSize", "*InputType:", &type, nullptr, &size), E_FAIL);
}

// Current values are the settings store's: the model only passes them on.
TEST_F(CDeviceModelPlugInTest, CurrentValuesLiveInTheSettingsStore)
{
    const PRINT_FEATURE_OPTION bin{"OutputBin", "SideTray"};
    // Starts off zero so that the check below shows the call really wrote its success code.
    DWORD result = 99;
    ASSERT_EQ(m_model->SetOption(&bin, &result), S_OK);
    EXPECT_EQ(result, 0u);
    const char* option = nullptr;
    ASSERT_EQ(m_model->GetOption("OutputBin", &option), S_OK);
    EXPECT_STREQ(option, "SideTray");
    EXPECT_EQ(m_part[32 + 521], 2u) << "the second option, in the private part";
    // The answer depends on the storage asked about as well as on the feature: for the value just
    // set, storage 0 answers 2, while 9 and 1 answer 3.
    EXPECT_EQ(m_model->GetStoredValueState(0, "OutputBin"), 2);
    EXPECT_EQ(m_model->GetStoredValueState(9, "OutputBin"), 3);
    EXPECT_EQ(m_model->GetStoredValueState(1, "OutputBin"), 3);

    const PRINT_FEATURE_OPTION pairs[] = {{"Copies", "4"}, {"OutputColor", "Gray"}};
    DWORD written = 0;
    // With the resolve flag set, a count other than 1 is refused before anything is written.
    EXPECT_EQ(m_model->SetOptionsInDevmode(nullptr, 0, TRUE, pairs, 2, &written, &result), E_FAIL);
    EXPECT_EQ(written, 0u);
    // Success does not mean that both pairs were taken: the written count is 1, so a caller with
    // several pairs has to look at it. No DEVMODE is passed, and the plain GetOption below still
    // sees the new value.
    ASSERT_EQ(m_model->SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 2, &written, &result), S_OK);
    EXPECT_EQ(written, 1u);
    ASSERT_EQ(m_model->GetOption("Copies", &option), S_OK);
    EXPECT_STREQ(option, "4");
    ASSERT_EQ(m_model->GetOption("OutputColor", &option), S_OK);
    EXPECT_STREQ(option, "Auto") << "only the first pair is set; 0 is Auto's number";
    const PRINT_FEATURE_OPTION unknown{"NoSuchFeature", "On"};
    EXPECT_EQ(m_model->SetOption(&unknown, &result), E_FAIL);

    const BYTE bytes[] = {9, 8, 7};
    ASSERT_EQ(m_model->SetFeatureData("SpecialPagesSummary", bytes, 3), S_OK);
    std::vector<BYTE> out(8283, 0);
    // Goes in as the room in the buffer, so it has to be set before the call.
    DWORD size = static_cast<DWORD>(out.size());
    ASSERT_EQ(m_model->GetFeatureData("SpecialPagesSummary", out.data(), &size), S_OK);
    EXPECT_EQ(out[1], 8u);

    // A load of printer initialisation's kind reads the description's defaults.
    ASSERT_EQ(m_model->GetOption("SleepModeTimer", &option), S_OK);
    // The read before the load only has to succeed and its text is not compared; after the load
    // the value must be "15".
    m_model->TransferSettingsEx(m_printer.get(), 7);
    ASSERT_EQ(m_model->GetOption("SleepModeTimer", &option), S_OK);
    EXPECT_STREQ(option, "15");
    EXPECT_EQ(m_model->GetStoredValueState(1, "SleepModeTimer"), 0);

    // Another private part.
    std::vector<BYTE> other = m_part;
    // The copy differs from the current part in this one byte. The stored number counts options
    // from 1, so where 2 was "SideTray", 3 selects "FinisherTray".
    other[32 + 521] = 3;
    // The next read must follow the new area; an answer kept from the old one would still be
    // "SideTray".
    m_model->RebindPlugInParameter(other.data());
    ASSERT_EQ(m_model->GetOption("OutputBin", &option), S_OK);
    EXPECT_STREQ(option, "FinisherTray");
}

// Reuses one accessor for successive successful binds, each of which attaches it anew, and a
// second one for the failures.
TEST_F(CDeviceModelPlugInTest, BindsAttributeAccessorsToEntries)
{
    Zqpf::CDDAttribute accessor;
    std::string value;
    ASSERT_EQ(m_model->BindFeatureOptionChildAccessor("PaperSize", "A4", "*GPDKeywordMap:", &accessor), S_OK);
    EXPECT_TRUE(accessor.IsAttached());
    ASSERT_EQ(m_model->BindFeatureChildAccessor("PaperSize", "*Option:", &accessor), S_OK);
    // The accessor stands on the first "*Option:" child, so the keyword is looked up beneath that
    // option. The first in order is A3, although the default option is A4.
    ASSERT_EQ(accessor.GetAttributeValue("*GPDKeywordMap:", &value), S_OK);
    EXPECT_EQ(value, "A3") << "the first option";
    ASSERT_EQ(m_model->BindTopLevelAccessor("*Feature:", &accessor), S_OK);
    const CDxdEntryHandle paper = Feature("PaperSize");
    ASSERT_EQ(m_model->BindOptionChildAccessor(&paper, "Letter", "*DdmMap:", &accessor), S_OK);
    ASSERT_EQ(m_model->BindChildAccessor(&paper, "*InputType:", &accessor), S_OK);

    // Used for failing binds alone, so that the final check shows that none of them left it
    // attached.
    Zqpf::CDDAttribute none;
    // An empty keyword and one the feature lacks both give E_INVALIDARG; an unknown feature or a
    // null argument gives E_FAIL.
    EXPECT_EQ(m_model->BindFeatureChildAccessor("PaperSize", "", &none), E_INVALIDARG);
    EXPECT_EQ(m_model->BindFeatureChildAccessor("PaperSize", "*Missing:", &none), E_INVALIDARG);
    EXPECT_EQ(m_model->BindFeatureChildAccessor("NoSuchFeature", "*Option:", &none), E_FAIL);
    EXPECT_EQ(m_model->BindFeatureChildAccessor("PaperSize", nullptr, &none), E_FAIL);
    EXPECT_EQ(m_model->BindTopLevelAccessor("*Feature:", nullptr), E_FAIL);
    EXPECT_FALSE(none.IsAttached());
}

TEST(CDeviceModelPlugInConstructionTest, NeedsADescription)
{
    // Catches by hand instead of using EXPECT_THROW, because the message is checked as well as the
    // type.
    try {
        CDeviceModel_PlugIn model(nullptr, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CDeviceModel_PlugIn");
    }
}

// The answers that no text of the sample model asks for: the fixed paper answers, booleans and
// binaries of the description, bitmap references, watermark texts and device fonts.
TEST(CDeviceModelPlugInTextTest, FixedAnswersReferencesWatermarksAndDeviceFonts)
{
    CPrinter printer;
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
    // Places the description in the copied folder, where the string library that its RESDLL
    // feature names can be found. The text itself comes from the literal below.
    const std::u16string path = PlvWindowsPath(folder) + u"\\text.dxd";
    // The entries are crossed on purpose. A4 has its own *ImageableArea: and the custom size its
    // own *HWMargins:, so fixed and described answers can be told apart. Courier is both a device
    // font and a feature, with different string ids.
    const auto d = plvtest::DescriptionFromText(
        "*ColorDevice: false\n*Product: \"AB\"\n"
        "*Feature: RESDLL {\n  *Option: StringRes {\n    *Name: \"AURSTR.DLL\"\n  }\n"
        "  *Option: Bitmap {\n    *Name: \"AURBMP.DLL\"\n  }\n}\n"
        "*Feature: PageSize {\n  *Option: A4 {\n    *ImageableArea: \"1 2 3 4\"\n  }\n"
        "  *Option: CustomPageSize {\n    *HWMargins: \"5 6 7 8\"\n  }\n}\n"
        "*Feature: Stamp {\n  *Bitmap: RESDLL.Bitmap.201\n"
        "  *Option: On {\n    *Icon: RESDLL.Bitmap.202\n    *rcRegisterNameID: RESDLL.StringRes.1100\n  }\n"
        "  *Option: Broken {\n    *Bitmap: NoDots\n  }\n}\n"
        "*Feature: WaterMarkDefaultList {\n  *Option: Confidential {\n    *Text: \"Gr\xC3\xBC\xC3\x9F\"\n"
        "    *Angle: 45\n  }\n}\n"
        "*DeviceFont: Courier {\n  *rcNameID: RESDLL.StringRes.1900\n  *QDZName: CourierQD\n}\n"
        "*Feature: Courier {\n  *rcNameID: RESDLL.StringRes.1100\n}\n",
        path);
    // The private part may be null here, since this test asks for static answers and reads or
    // writes no current value.
    CDeviceModel_PlugIn model(d.get(), nullptr, printer.get());
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    INT32 rect[4] = {};

    // The name without star and colon selects the fixed answer. It is four 32-bit numbers in
    // micrometres, 16 bytes in all; the last two, 210000 and 297000, are A4's 210 by 297 mm.
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "CustomPageSize", "ImageableArea", &type, &data, &size),
              S_OK);
    EXPECT_EQ(type, 9u);
    ASSERT_EQ(size, 16u);
    std::memcpy(rect, data, 16);
    EXPECT_EQ(rect[2], 210000);
    EXPECT_EQ(rect[3], 297000);
    PBYTE again = nullptr;
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "CustomPageSize", "ImageableArea", &type, &again, &size),
              S_OK);
    EXPECT_EQ(again, data) << "made once";
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "CustomPageSize", "PaperDimension", &type, &data, &size),
              S_OK);
    EXPECT_EQ(type, 8u);
    EXPECT_EQ(size, 8u);
    // The text gives A4 no margins, so this answer can only be the fixed one.
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "A4", "HWMargins", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 9u);
    // 1116000 micrometres are 1116 mm.
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "A4", "MaxMediaHeight", &type, &data, &size), S_OK);
    DWORD height = 0;
    std::memcpy(&height, data, 4);
    EXPECT_EQ(height, 1116000u);
    // The full keyword with star and colon bypasses the fixed answers and reads the option's own
    // text.
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "A4", "*ImageableArea:", &type, &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "1 2 3 4") << "read from the description";
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "CustomPageSize", "*HWMargins:", &type, &data, &size),
              S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "5 6 7 8");
    // The custom size has no fixed margins, so the bare name is looked up as it stands. The entry
    // is written "*HWMargins:", which does not match, hence the failure.
    EXPECT_EQ(model.GetOptionAttribute("PageSize", "CustomPageSize", "HWMargins", &type, &data, &size),
              E_INVALIDARG)
        << "the custom size's HWMargins are the description's";

    // The comparison is by exact case: the text says "false", which is neither "False" nor
    // "FALSE", so the answer is 1.
    ASSERT_EQ(model.GetGlobalAttribute("ColorDevice", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(*data, 1u) << "only False and FALSE are false";
    ASSERT_EQ(model.GetGlobalAttribute("Product", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(size, 2u);
    // A binary answer does not count a terminator, so the string has to be built from the size.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "AB");

    // The reference RESDLL.Bitmap.201 is split at its dots: option Bitmap of feature RESDLL names
    // AURBMP.DLL, and 201 follows the equals sign. The answer is this text, not the picture.
    ASSERT_EQ(model.GetFeatureAttribute("Stamp", "*Bitmap:", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "AURBMP.DLL=201");
    ASSERT_EQ(model.GetOptionAttribute("Stamp", "On", "*Icon:", &type, &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "AURBMP.DLL=202");
    // "NoDots" cannot be split into library and id. Bitmap references have no fallback, so this
    // fails, whereas the missing register name below still succeeds with "unknown".
    EXPECT_EQ(model.GetOptionAttribute("Stamp", "Broken", "*Bitmap:", &type, &data, &size), E_FAIL);
    ASSERT_EQ(model.GetOptionAttribute("Stamp", "On", "*rcRegisterNameID:", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data, size), u"Paper Size");
    ASSERT_EQ(model.GetOptionAttribute("Stamp", "Broken", "*rcRegisterNameID:", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data, size), u"unknown");

    ASSERT_EQ(model.GetOptionAttribute("WaterMarkDefaultList", "Confidential", "*Text:", &type, &data, &size),
              S_OK);
    EXPECT_EQ(type, 6u);
    // The description holds the two special letters as two UTF-8 bytes each; the wide answer has
    // one unit for each, four in all.
    EXPECT_EQ(Wide(data, size), u"Gr\u00FC\u00DF");
    ASSERT_EQ(
        model.GetOptionAttribute("WaterMarkDefaultList", "Confidential", "*Angle:", &type, &data, &size),
        S_OK);
    EXPECT_EQ(type, 5u) << "not a text: narrow";

    const char** fonts = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model.EnumDeviceFonts(&fonts, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(fonts[0], "Courier");
    // The font is asked first, so its name "Copies" is already cached when the feature Courier is
    // asked. A key shared by both would give the feature the font's name.
    ASSERT_EQ(model.GetDeviceFontAttribute("Courier", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data, size), u"Copies");
    ASSERT_EQ(model.GetFeatureAttribute("Courier", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data, size), u"Paper Size") << "a feature of the font's name keeps its own name";
    ASSERT_EQ(model.GetDeviceFontAttribute("Courier", "*QDZName:", &type, &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "CourierQD");
    // A font that is not in the description still gets a display name, with success; its other
    // attributes fail with the lookup's code.
    ASSERT_EQ(model.GetDeviceFontAttribute("Arial", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(Wide(data, size), u"unknown");
    EXPECT_EQ(model.GetDeviceFontAttribute("Arial", "*QDZName:", &type, &data, &size), E_INVALIDARG);
    Zqpf::CDDAttribute accessor;
    ASSERT_EQ(model.BindDeviceFontChildAccessor("Courier", "*QDZName:", &accessor), S_OK);
}

// What a model answers for an operation it does not implement.
TEST(CDeviceModelTest, TheBaseAnswersSuccessNothingOrFailureByPosition)
{
    // The base class can be created directly and stands for a model that overrides nothing.
    CDeviceModel base;
    DWORD type = 0, size = 0, count = 0;
    PBYTE data = nullptr;
    const char** list = nullptr;
    // S_OK here does not mean an answer was given: the outputs keep the values the caller set, so
    // callers need to initialise them.
    EXPECT_EQ(base.EnumFeatures(&list, &count), S_OK);
    EXPECT_EQ(base.GetFeatureAttribute("F", "A", &type, &data, &size), S_OK);
    EXPECT_EQ(base.ReservedOperation20(), S_OK);
    EXPECT_EQ(base.BindTopLevelAccessor("*A:", nullptr), E_FAIL);
    EXPECT_EQ(base.BindFeatureOptionChildAccessor("F", "O", "*A:", nullptr), E_FAIL);
    EXPECT_EQ(base.EnumDeviceFonts(&list, &count), E_FAIL);
    EXPECT_EQ(base.ReservedOperation35(), E_FAIL);
    EXPECT_EQ(base.GetStoredValueState(0, "F"), 3);
    EXPECT_EQ(list, nullptr) << "nothing answered";
}

} // namespace
