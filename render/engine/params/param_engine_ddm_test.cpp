#include "render/engine/params/param_engine.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddFile.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/plugin/renderer_context.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The parameter engine over the sample printer's real settings-interface manager, for the
// colour image (colour byte 2) and the monochrome one (1).
class XLParamEngineDdmTest : public ::testing::TestWithParam<BYTE>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        m_plugin.m_pDeviceModel = &m_sample.Manager();
        m_plugin.m_hPrinter = m_sample.Printer();
        m_pdev.leadingMagic = m_pdev.trailingMagic = kXLPDEVMagic;
        m_pdev.printer = m_sample.Printer();
        m_pdev.pluginPdev = &m_plugin;
        m_pdev.colorDevice = GetParam();
        XLInitParamOverrides(&m_pdev, false);
    }
    void Store(WORD id, DWORD value) { ASSERT_EQ(XLSetParam(id, &m_pdev, &value), kXLParamOk) << id; }
    INT32 Model(WORD id)
    {
        INT32 value = 0;
        EXPECT_EQ(m_sample.Manager().GetDdmIntValue(nullptr, 0, id, &value), S_OK) << id;
        return value;
    }
    UINT64 Get(WORD id, WORD type) { return XLGetParam(&m_pdev, id, type); }

    plvtest::CSampleDdm m_sample;
    COemPDEVUni m_plugin;
    XLPDEV m_pdev{};
};

// The rules over the manager's values: each row stores values through the engine (so they
// reach the model's own settings) and reads one parameter.
TEST_P(XLParamEngineDdmTest, RulesOverTheManagersValues)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<WORD, DWORD>> stores;
        WORD id, type;
        UINT64 expected;
    } rows[] = {
        // Black and white output (the description's OutputColor, "*DdmMap:" 270) refuses fixed
        // quality and allows the gray object kinds; colour output the other way round.
        {"392 while 270 = 1", {{270, 1}}, 392, kXLTypeLong, 0},
        {"454 while 270 = 2", {{270, 2}}, 454, kXLTypeByte, 0},
        // A form job (the job type "Form", 336 = 1) takes the fixed protocol value of 8205; a
        // printing job keeps its value.
        {"8205 while 336 = 0", {{336, 0}}, 8205, kXLTypeULong, 0x2000000},
        {"8205 while 336 = 1", {{336, 1}}, 8205, kXLTypeULong, 0x01010802},
        {"the print quality", {{20, 300}}, 20, kXLTypeShort, 300},
        // Not in the tables: nothing, whatever the manager serves.
        {"289 fails the lookup", {}, 289, kXLTypeUShort, 0},
        {"a type-6 read of an unknown identifier", {}, 29999, kXLTypeText, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [id, value] : row.stores) Store(id, value);
        EXPECT_EQ(Get(row.id, row.type), row.expected);
    }
    // 264, one byte in the image, comes from its adapter in 16 bits.
    EXPECT_EQ(Get(264, kXLTypeUShort), static_cast<UINT64>(Model(264) & 0xFFFF));
    // The ICM mode is no setting of this printer's language: the image's, 2 for colour and 0
    // for monochrome, stands, and governs the colour temperature: the printer's own setting
    // in colour, 0 in monochrome.
    EXPECT_EQ(Get(293, kXLTypeUShort), GetParam() == 1 ? 0u : 2u);
    EXPECT_EQ(Get(287, kXLTypeUShort), GetParam() == 1 ? 0u : static_cast<UINT64>(Model(287)));
    // A text of the manager is its adapter's pooled text.
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(Get(259, kXLTypeText))), u"PLV Aurora C4530 MFP");
}

// The capture reads the manager: 346 is 0 when the print quality is 300 dpi; and it freezes:
// a print quality stored after the capture is not seen until the next one.
TEST_P(XLParamEngineDdmTest, CaptureAndFreeze)
{
    Store(20, 300);
    XLInitParamOverrides(&m_pdev, true);
    EXPECT_EQ(Get(346, kXLTypeByte), 0u);
    EXPECT_EQ(Get(20, kXLTypeShort), 300u);
    Store(20, 600);
    EXPECT_EQ(Model(20), 600);
    EXPECT_EQ(Get(20, kXLTypeShort), 300u);
    XLInitParamOverrides(&m_pdev, true);
    EXPECT_EQ(Get(20, kXLTypeShort), 600u);
    EXPECT_NE(Get(346, kXLTypeByte), 0u);
    // Under black and white, 454 is captured with its value; under colour as 0.
    Store(270, 2);
    XLInitParamOverrides(&m_pdev, true);
    EXPECT_EQ(Get(454, kXLTypeByte), 0u);
    // A text cannot be stored as a number.
    const DWORD value = 1;
    EXPECT_EQ(XLSetParam(259, &m_pdev, &value), kXLParamNoValue);
}

INSTANTIATE_TEST_SUITE_P(ColourAndMonochromeImages, XLParamEngineDdmTest,
                         ::testing::Values(BYTE(2), BYTE(1)));

// The context as EnablePDEV makes it over the real manager: the colour byte of the
// description's "*RMColorDevice:", the overrides captured, the device data loaded.
TEST(XLRendererContextTest, MadeAsEnablePDEVMakesIt)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    COemPDEVUni plugin;
    plugin.m_pDeviceModel = &sample.Manager();
    EXPECT_EQ(XLCreateRendererContext(&plugin), nullptr); // no printer
    plugin.m_hPrinter = sample.Printer();
    XLPDEV* context = XLCreateRendererContext(&plugin);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(XLIsValidPDEV(context));
    EXPECT_EQ(plugin.m_pXLPDEV, context);
    EXPECT_EQ(context->colorDevice, 2);
    EXPECT_TRUE(context->stateFlags & kXLStateOverridesCaptured);
    ASSERT_NE(context->deviceData, nullptr);
    EXPECT_TRUE(context->deviceKeys->loaded);
    XLFreeRendererContext(context);
    EXPECT_EQ(plugin.m_pXLPDEV, nullptr);
}

} // namespace

#include "render/engine/probes/device_probes.h"
#include "render/shell/bridges/oem_bridges.h"

namespace {

// The shell's bridges over the real manager: description keywords, the string library's name
// from the description, an option's attribute; and the capability bits of the sample model.
TEST(XLOemBridgesTest, OverTheSampleManager)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    COemPDEVUni plugin;
    plugin.m_pDeviceModel = &sample.Manager();
    plugin.m_hPrinter = sample.Printer();
    char buffer[256] = {};
    ASSERT_EQ(OemGetDeviceKeyword(&plugin, "*RMColorDevice:", sizeof buffer, buffer), 1);
    EXPECT_STREQ(buffer, "COLOR");
    ASSERT_EQ(OemGetDeviceKeyword(&plugin, "*RMFontStream:", sizeof buffer, buffer), 1);
    EXPECT_STREQ(buffer, "2");
    // A value and its terminator must fit: never cut.
    char tiny[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(OemGetDeviceKeyword(&plugin, "*RMColorDevice:", 5, tiny), 0);
    EXPECT_EQ(tiny[0], 'x');
    EXPECT_EQ(OemGetDeviceKeyword(&plugin, "*RMNoSuchKey:", sizeof buffer, buffer), 0);
    WCHAR library[kOemResourceDllChars] = {};
    ASSERT_EQ(OemGetResourceStringDll(&plugin, library), 1);
    EXPECT_EQ(std::u16string(library), u"AURSTR.DLL");
    // Copies is an Integer feature: its range is the feature's own.
    EXPECT_EQ(OemGetOptionKeyword(&plugin, "Copies", "*MaxValue:", sizeof buffer, buffer), 1);
    EXPECT_STREQ(buffer, "9999");
    EXPECT_EQ(OemGetOptionKeyword(&plugin, "Copies", "*NoSuchKey:", sizeof buffer, buffer), 0);
    EXPECT_EQ(OemGetOptionKeyword(nullptr, "Copies", "*MinValue:", sizeof buffer, buffer), 0);

    XLPDEV pdev{};
    pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
    pdev.pluginPdev = &plugin;
    struct Row
    {
        DWORD bit;
        int answer;
    } rows[] = {{0x400, 1},      {0x800, 0},  {0x2000000, 1}, {0xFFFF0024, 1},
                {0xFFFF003C, 1}, {0x2000, 0}, {0x10000, 1}};
    for (const Row& row : rows) EXPECT_EQ(XLHasCapSupport(&pdev, row.bit), row.answer) << std::hex << row.bit;
    EXPECT_EQ(XLGetDeviceMode(&pdev), 1);
}

} // namespace
