/*
 * Exercises the colour-conversion context at two levels. Unit tests build a context from a
 * settings record or from a table of numbered parameters, and compare its flags, pointers and
 * converted bytes with worked values. Job tests print pages through the drawing hooks, render the
 * spool file and sample colours of the result. One fixture holds a hand-filled renderer context
 * over the table, the other the sample printer and the last rendering. In a job the session has to
 * start before its converter is exchanged, and the exchanged converter then belongs to the job,
 * which ends it.
 */
#include "render/engine/color/XLColorConv.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/table_settings.h"
#include "render/testhelpers/test_printers.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/ddi.h"
#include "platform/ddi_draw.h"
#include "platform/utf.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace colorconvtest {

using CColorManager = plvrendertest::CTableSettings;

// A renderer context over that model, on a printer with a driver folder of its own.
class XLColorConvTest : public ::testing::Test
{
protected:
    // Wires the chain by which settings are read: m_pdev points to m_plugin, and that to m_model,
    // so a test changes a setting just by editing the table. The driver folder is kept as a string
    // to which file names are appended directly, so it has to end in a separator.
    void SetUp() override
    {
        plvrendertest::InstallPrinterWithFiles(u"Colour Printer", {u"CLRDRV.DLL"});
        m_printer = std::make_unique<plvrendertest::CPrinter>(u"Colour Printer");
        m_plugin.m_pDeviceModel = &m_model;
        m_pdev.leadingMagic = m_pdev.trailingMagic = kXLPDEVMagic;
        m_pdev.pluginPdev = &m_plugin;
        m_pdev.colorDevice = 2;
        m_pdev.printer = m_printer->Get();
        XLInitParamOverrides(&m_pdev, false);
        CXLBufferPtr<WCHAR> directory(XLGetDriverDirectory(m_printer->Get()));
        ASSERT_TRUE(directory);
        m_driverDirectory = directory.get();
    }
    // A test's message hook captures that test's locals by reference, so it must be gone before
    // another test can raise a message.
    void TearDown() override { PlvSetMessageBoxHook({}); }

    // The plug-in's stand-in copied into the driver's folder as `name`.
    std::unique_ptr<plvtest::CTestLibrary> InstallPlugin(const std::u16string& name)
    {
        EXPECT_TRUE(plvtest::InstallBuiltFile("modules/nie_test.dll", m_driverDirectory + name));
        auto library = std::make_unique<plvtest::CTestLibrary>(m_driverDirectory + name);
        EXPECT_NE(library->Get(), nullptr);
        library->Proc<void (*)()>("PlvTestNieReset")();
        return library;
    }

    // Declared ahead of m_pdev, which reaches both this table and m_plugin by raw pointers, so
    // they are destroyed after it.
    CColorManager m_model;
    COemPDEVUni m_plugin;
    XLPDEV m_pdev{};
    std::unique_ptr<plvrendertest::CPrinter> m_printer;
    std::u16string m_driverDirectory;
};

// Lets a smart pointer own a context. The destroy function wants the address of a pointer so that
// it can null it; a local copy takes that null.
struct CColorConvFree
{
    void operator()(XLColorConv* cc) const
    {
        XLColorConv* p = cc;
        XLColorConvDestroy(&p);
    }
};
using CColorConvPtr = std::unique_ptr<XLColorConv, CColorConvFree>;

// Builds a context without reading any parameters. On failure the out pointer is null, so the
// result is an empty smart pointer whose deleter never runs; a test that expects failure checks
// for that and reads the code through `result`.
CColorConvPtr Make(const XLColorSettings& s, XLPDEV* pdev = nullptr, int* result = nullptr,
                   HMODULE resources = nullptr)
{
    XLColorConv* cc = nullptr;
    const int r = XLColorConvCreateFrom(&cc, pdev, s, resources);
    if (result) *result = r;
    return CColorConvPtr(cc);
}

// A version 2 monitor profile made by Little CMS, written where a Windows path names it.
void WriteMonitorProfile(const std::u16string& windowsPath)
{
    // The profile is a plain matrix one: three primaries, a white point and a gamma of 1.8. That
    // is why the context is later expected to hold it in mode kXLTransformMatrix.
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The three channels share this one curve, so it is freed once and not per channel.
    cmsFreeToneCurve(gamma);
    cmsSetProfileVersion(profile, 2.1);
    // Little CMS and the file system functions need the host's path, while the settings under test
    // name the profile by its Windows path.
    const std::string host = PlvMapPath(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    ASSERT_TRUE(cmsSaveProfileToFile(profile, host.c_str()));
    cmsCloseProfile(profile);
}

// Settings changed from the defaults by `change`.
template <class F> XLColorSettings With(F change)
{
    // Starts from a fresh default record on each call, so a table row states only what differs and
    // cannot inherit values from the row before.
    XLColorSettings s;
    change(s);
    return s;
}

// What the settings make of the context: its flags and which transforms it keeps.
TEST_F(XLColorConvTest, CreationFollowsTheSettings)
{
    struct Row
    {
        const char* name;
        XLColorSettings settings;
        WORD flags;
        bool text, graphics, image, textGray, graphicsGray, temperature, dual;
    };
    // The flags follow from the settings in steps. In the second row perKind is 1 and kinds is 1,
    // so only text counts; brightness 10 gives kXLCcText, and grayText adds kXLCcTextGray. Its
    // grayGraphics adds nothing, because graphics has no adjustment. With perKind 0, as in the
    // common row, the common values serve text, graphics and images although kinds names only
    // images.
    const Row rows[] = {
        {"nothing", {}, 0, false, false, false, false, false, false, false},
        {"text of its own, with its grays",
         With([](auto& s) { s.perKind = 1, s.kinds = 1, s.text[0] = 10, s.grayText = 1, s.grayGraphics = 1; }),
         kXLCcText | kXLCcTextGray, true, false, false, true, false, false, false},
        {"gray output has no gray adjustments",
         With([](auto& s) { s.outputColor = 1, s.perKind = 1, s.kinds = 3, s.text[2] = 5, s.graphics[1] = 5, s.grayText = 1, s.grayGraphics = 1; }),
         kXLCcText | kXLCcGraphics, true, true, false, false, false, false, false},
        {"kinds named but every value 0", With([](auto& s) { s.perKind = 1, s.kinds = 7; }), 0, false, false, false,
         false, false, false, false},
        {"a kind not named keeps its values unused",
         With([](auto& s) { s.perKind = 1, s.kinds = 4, s.text[0] = 30, s.image[1] = -20; }), kXLCcImage, false,
         false, true, false, false, false, false},
        {"common adjustment serves every kind",
         With([](auto& s) { s.kinds = 4, s.common[1] = 20, s.grayGraphics = 1; }), kXLCcCommon | kXLCcCommonGray, true,
         true, true, false, true, false, false},
        {"6500 K and gamma 2.2",
         With([](auto& s) { s.method = 1, s.temperatureIndex = 1, s.gammaIndex = 3; }), kXLCcTemperature, false, false,
         false, false, false, true, false},
        {"temperature index 3 is the refused 0 K",
         With([](auto& s) { s.method = 1, s.temperatureIndex = 3, s.gammaIndex = 3; }), kXLCcTemperature, false, false,
         false, false, false, false, false},
        {"gamma index 5 is the refused 0", With([](auto& s) { s.method = 1, s.temperatureIndex = 0, s.gammaIndex = 5; }),
         kXLCcTemperature, false, false, false, false, false, false, false},
        {"plug-in mode", With([](auto& s) { s.pluginMode = 3; }), kXLCcPlugin, false, false, false, false, false, false,
         false},
        {"dual colour switches the plug-in off", With([](auto& s) { s.pluginMode = 3, s.dualColor = 2; }),
         kXLCcDualColor, false, false, false, false, false, false, true},
        {"no dual colour in black and white", With([](auto& s) { s.outputColor = 1, s.dualColor = 2; }), 0, false,
         false, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int result = 1;
        CColorConvPtr cc = Make(row.settings, &m_pdev, &result);
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(cc);
        // Flags and pointers are checked apart because they can differ: a refused temperature or
        // gamma keeps kXLCcTemperature set but leaves the transform null. Code using a transform
        // must therefore test the pointer, not the flag.
        EXPECT_EQ(cc->createFlags, row.flags);
        EXPECT_EQ(cc->textMatrix != nullptr, row.text);
        EXPECT_EQ(cc->graphicsMatrix != nullptr, row.graphics);
        EXPECT_EQ(cc->imageMatrix != nullptr, row.image);
        EXPECT_EQ(cc->textGray != nullptr, row.textGray);
        EXPECT_EQ(cc->graphicsGray != nullptr, row.graphicsGray);
        EXPECT_EQ(cc->temperature != nullptr, row.temperature);
        EXPECT_EQ(cc->dual != nullptr, row.dual);
        // No row supplies a plug-in library, so the handle is null even where kXLCcPlugin is set:
        // the flag records the wish, the handle a plug-in that answered.
        EXPECT_EQ(cc->plugin, nullptr);
        // A common adjustment is one matrix record shared by the three kinds, hence the comparison
        // of addresses and not of contents.
        if (row.flags & kXLCcCommon) {
            EXPECT_TRUE(cc->textMatrix == cc->graphicsMatrix && cc->graphicsMatrix == cc->imageMatrix);
        }
    }
    // The pointer starts with a junk value, so that the check below proves the failing call
    // cleared it and did not merely leave it alone.
    XLColorConv* none = reinterpret_cast<XLColorConv*>(1);
    EXPECT_EQ(XLColorConvCreate(&none, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(none, nullptr);
}

// A profile that cannot be used asks the user: OK prints without it (and without an image
// profile that shares it), Cancel ends the creation with -3 or -4. The message fills only the
// file name into its text.
TEST_F(XLColorConvTest, ProfilesAndTheirMessage)
{
    WriteMonitorProfile(u"C:\\Profiles\\monitor.icc");
    // Supplies the message's caption and text as resources. The last creation in this test passes
    // no module and so falls back to the built-in text.
    plvtest::CTestLibrary strings(PlvUtf8ToUtf16(plvtest::BuiltProgram("render/PLVDDTEST.DLL")));
    ASSERT_NE(strings.Get(), nullptr);
    std::vector<PlvMessageBoxRecord> boxes;
    // Captured by reference in the hook, so assigning IDCANCEL further down changes the reply to
    // later messages without installing another hook.
    int answer = IDOK;
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        boxes.push_back(box);
        return PlvMessageBoxAnswer{answer};
    });
    // Method 2 selects ICC profiles, and both the brush and the image profile are switched on.
    // With `share` 1 the image path takes the brush profile, so the image name may stay empty.
    auto profiles = [](std::u16string brush, DWORD share, std::u16string image) {
        XLColorSettings s;
        s.method = 2;
        s.brushProfileOn = 1;
        s.brushProfile = std::move(brush);
        s.imageProfileOn = 1;
        s.imageUsesBrush = share;
        s.imageProfile = std::move(image);
        return s;
    };
    int result = 1;
    {
        CColorConvPtr cc = Make(profiles(u"C:\\Profiles\\monitor.icc", 1, u""), &m_pdev, &result, strings.Get());
        ASSERT_EQ(result, 0);
        EXPECT_EQ(cc->createFlags, kXLCcBrushProfile | kXLCcImageProfile);
        ASSERT_NE(cc->brushProfile, nullptr);
        // Sharing means the same transform, not a second load of the same file.
        EXPECT_EQ(cc->imageProfile, cc->brushProfile);
        EXPECT_EQ(cc->brushProfile->mode, kXLTransformMatrix);
        EXPECT_TRUE(boxes.empty());
    }
    {
        CColorConvPtr cc = Make(profiles(u"C:\\Profiles\\missing.icc", 1, u""), &m_pdev, &result, strings.Get());
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(cc);
        EXPECT_EQ(cc->brushProfile, nullptr);
        EXPECT_EQ(cc->imageProfile, nullptr);
        // The missing profile was wanted by brushes and images alike, yet the user is asked only
        // once, since the image side merely follows the brush profile.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Colour Profile");
        // The setting held a full path, but the message shows the last part alone.
        EXPECT_EQ(boxes[0].text, u"The profile missing.icc cannot be used; %2 and %% stay. Print without it?");
        EXPECT_EQ(boxes[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
    }
    answer = IDCANCEL;
    // Here the image profile is good and the brush profile is missing, so Cancel must give the
    // brush code, -3. The next call turns this round and gets -4.
    EXPECT_FALSE(Make(profiles(u"C:\\Profiles\\missing.icc", 0, u"C:\\Profiles\\monitor.icc"), &m_pdev, &result,
                      strings.Get()));
    EXPECT_EQ(result, -3);
    EXPECT_FALSE(Make(profiles(u"C:\\Profiles\\monitor.icc", 0, u"C:\\Profiles\\gone.icc"), &m_pdev, &result,
                      strings.Get()));
    EXPECT_EQ(result, -4);
    // Without the caption the built-in text stands.
    EXPECT_FALSE(Make(profiles(u"C:\\Profiles\\missing.icc", 1, u""), &m_pdev, &result, nullptr));
    EXPECT_EQ(result, -3);
    // One message was answered with OK and three with Cancel. Index 1 is the missing brush
    // profile, 2 is gone.icc, and 3 is the message made without resources.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].text, u"The profile gone.icc cannot be used; %2 and %% stay. Print without it?");
    EXPECT_EQ(boxes[3].text, u"ICC Profile cannot be used. \nDocuments will be printed without color correction.");
    // The insert forms: "%1" and "%1!s!" are the name; "%10", "%2" and "%%" stay.
    EXPECT_EQ(XLProfileMessageText(u"[%1] [%1!s!] [%10] [%2] [%%] [%", u"a.icc"), u"[a.icc] [a.icc] [%10] [%2] [%%] [%");
}

// The settings come from the renderer's parameters: the adjustments of each kind by their
// identifiers, the profiles' names, and the colour adjustments only under the driver's own
// colour matching (parameter 293).
TEST_F(XLColorConvTest, SettingsAreTheRenderersParameters)
{
    // Each adjustment has its own identifier per kind, in the order brightness, saturation,
    // contrast: 275, 279, 283 for text, 276, 280, 284 for graphics, 277, 281, 285 for images and
    // 274, 278, 282 for the common set. The twelve values are all different, so a swapped pair of
    // identifiers shows up. The 5 under 273 is text plus images.
    m_model.numbers = {{293, 2},  {270, 0},   {1314, 1},  {273, 5},   {286, 2},   {1326, 1}, {1327, 0},
                       {291, 4},  {275, -20}, {279, 30},  {283, 40},  {276, 1},   {280, 2},  {284, 3},
                       {277, 7},  {281, 8},   {285, -9},  {274, 11},  {278, 12},  {282, 13}, {287, 1},
                       {288, 3},  {1303, 1},  {1304, 1},  {1305, 0},  {455, 3}};
    m_model.texts = {{1832, u"C:\\p\\brush.icc"}, {1833, u"C:\\p\\image.icc"}};
    XLColorSettings s;
    XLReadColorSettings(&m_pdev, &s);
    EXPECT_EQ(s.outputColor, 0u);
    EXPECT_EQ(s.perKind, 1u);
    EXPECT_EQ(s.kinds, 5u);
    EXPECT_EQ(s.method, 2u);
    EXPECT_EQ(s.grayText, 1u);
    EXPECT_EQ(s.pluginMode, 4);
    EXPECT_EQ((std::array<LONG, 3>{s.text[0], s.text[1], s.text[2]}), (std::array<LONG, 3>{-20, 30, 40}));
    EXPECT_EQ((std::array<LONG, 3>{s.graphics[0], s.graphics[1], s.graphics[2]}), (std::array<LONG, 3>{1, 2, 3}));
    EXPECT_EQ((std::array<LONG, 3>{s.image[0], s.image[1], s.image[2]}), (std::array<LONG, 3>{7, 8, -9}));
    EXPECT_EQ((std::array<LONG, 3>{s.common[0], s.common[1], s.common[2]}), (std::array<LONG, 3>{11, 12, 13}));
    EXPECT_EQ(s.temperatureIndex, 1u);
    EXPECT_EQ(s.gammaIndex, 3u);
    EXPECT_EQ(s.brushProfile, u"C:\\p\\brush.icc");
    EXPECT_EQ(s.imageProfile, u"C:\\p\\image.icc");
    EXPECT_EQ(s.imageProfileOn, 1u);
    EXPECT_EQ(s.grayKinds, 3);
    // Without the driver's colour matching the adjustments and profiles do not count.
    m_model.numbers[293] = 0;
    // The same record is read into again on purpose. It still holds kinds 5, text brightness -20
    // and a profile name, so the zeros expected below show that a read resets old values as well
    // as filling in new ones.
    XLReadColorSettings(&m_pdev, &s);
    EXPECT_EQ(s.kinds, 0u);
    EXPECT_EQ(s.text[0], 0);
    EXPECT_EQ(s.pluginMode, 0);
    EXPECT_TRUE(s.brushProfile.empty());
}

// The plug-in is loaded by the two description keys from the driver's folder, and only by bare
// file names; it is ended with the context.
TEST_F(XLColorConvTest, ThePluginIsLoadedByBareNamesFromTheDriversFolder)
{
    const auto library = InstallPlugin(u"NIEIF.DLL");
    auto calls = [&] { return std::string(library->Proc<const char* (*)()>("PlvTestNieCalls")()); };
    // The zeros are written out because a failed read of one of the first settings stops the
    // reading, and the plug-in mode under 291 comes late among them.
    m_model.numbers = {{293, 2}, {270, 0}, {1314, 0}, {273, 0}, {286, 0}, {1326, 0}, {1327, 0}, {291, 3}};
    m_model.keys = {{"*RMNieIFDLL:", "NIEIF.DLL"}, {"*RMNieDLL:", "NIEDATA.BIN"}};
    XLColorConv* cc = nullptr;
    ASSERT_EQ(XLColorConvCreate(&cc, &m_pdev, &m_pdev.docSettings, nullptr, nullptr), 0);
    ASSERT_NE(cc, nullptr);
    EXPECT_NE(cc->plugin, nullptr);
    EXPECT_EQ(cc->pluginMode, 3);
    std::string data;
    // The log is narrow text, so the path is narrowed character by character; this suits only a
    // plain ASCII folder name.
    for (WCHAR c : m_driverDirectory + u"NIEDATA.BIN") data += static_cast<char>(c);
    // The data file reaches the plug-in as a full path, the driver's folder plus the bare name,
    // and loading alone starts no batch.
    EXPECT_EQ(calls(), "Load " + data + "\n");
    XLColorConvDestroy(&cc);
    EXPECT_EQ(cc, nullptr);
    // Ending the context deletes the plug-in's parameters even though no batch was begun, and does
    // so before the final free call.
    EXPECT_EQ(calls(), "Load " + data + "\nDelete\nFree\n");
    // The first three pairs spoil the library's name with a parent folder, a forward slash and a
    // drive prefix. The next two do the same to the data file under a good library name, so both
    // names need the check. The last two cover a library that does not exist and an empty data
    // name.
    const std::pair<std::string, std::string> refused[] = {
        {"..\\NIEIF.DLL", "NIEDATA.BIN"}, {"sub/NIEIF.DLL", "NIEDATA.BIN"}, {"C:NIEIF.DLL", "NIEDATA.BIN"},
        {"NIEIF.DLL", "..\\..\\secret.bin"}, {"NIEIF.DLL", "C:\\data\\NIEDATA.BIN"}, {"MISSING.DLL", "NIEDATA.BIN"},
        {"NIEIF.DLL", ""}};
    for (const auto& [name, file] : refused) {
        SCOPED_TRACE(name + " " + file);
        library->Proc<void (*)()>("PlvTestNieReset")();
        m_model.keys = {{"*RMNieIFDLL:", name}, {"*RMNieDLL:", file}};
        // A plug-in that stays off is not a failure: creation still answers 0 and gives a working
        // context.
        ASSERT_EQ(XLColorConvCreate(&cc, &m_pdev, &m_pdev.docSettings, nullptr, nullptr), 0);
        EXPECT_EQ(cc->plugin, nullptr);
        XLColorConvDestroy(&cc);
        // The log must be empty, not just free of a successful load: the data name has to be
        // judged before NIE_LoadNIE32 is called.
        EXPECT_EQ(calls(), "");
    }
    // A plug-in that answers no handle stays off.
    library->Proc<void (*)(const char*, LONG)>("PlvTestNieAnswer")("NIE_LoadNIE32", 1);
    m_model.keys = {{"*RMNieIFDLL:", "NIEIF.DLL"}, {"*RMNieDLL:", "NIEDATA.BIN"}};
    ASSERT_EQ(XLColorConvCreate(&cc, &m_pdev, &m_pdev.docSettings, nullptr, nullptr), 0);
    EXPECT_EQ(cc->plugin, nullptr);
    XLColorConvDestroy(&cc);
}

// Runs a row of colours through the brush path, in and out as red, green, blue. The colour kind
// passed is 0, and only 1 is taken on trust, so the context finds out by itself whether the pixels
// are gray.
std::vector<BYTE> Brush(XLColorConv* cc, int kind, std::vector<BYTE> rgb, int* result)
{
    // Red, green, blue in; the context takes blue, green, red.
    const size_t n = rgb.size() / 3;
    std::vector<BYTE> in(rgb.size()), out(rgb.size());
    for (size_t i = 0; i < n; ++i) in[i * 3] = rgb[i * 3 + 2], in[i * 3 + 1] = rgb[i * 3 + 1], in[i * 3 + 2] = rgb[i * 3];
    *result = XLColorConvConvertBrush(cc, 0, nullptr, in.data(), out.data(), static_cast<DWORD>(n), 1, kind, 1);
    // A gray result is one byte a pixel, so only the first n bytes of the buffer were written; the
    // rest is cut off before comparing.
    if (*result == 2) return std::vector<BYTE>(out.begin(), out.begin() + static_cast<ptrdiff_t>(n));
    std::vector<BYTE> back(rgb.size());
    for (size_t i = 0; i < n; ++i)
        back[i * 3] = out[i * 3 + 2], back[i * 3 + 1] = out[i * 3 + 1], back[i * 3 + 2] = out[i * 3];
    return back;
}

// Brush colours by object kind: gray colours of the kinds of parameter 455 go as gray through
// their gray record; in gray output every colour goes gray, and the kinds of parameter 454 black
// or white; dual colour maps colours onto the printing colour first.
TEST_F(XLColorConvTest, BrushColoursByObjectKind)
{
    // `result` also fixes the length of `out`: 1 means three bytes a pixel, 2 means one.
    struct Row
    {
        const char* name;
        XLColorSettings settings;
        int kind;
        std::vector<BYTE> in;
        int result;
        std::vector<BYTE> out;
    };
    // Brightness 100 adds 50 levels and stops at 255: gray 90 becomes 140, and 10, 100, 230 become
    // 60, 150, 255. Gray output weighs red and blue by 85 and green by 86, over 256: 200, 10, 10
    // gives (210 * 85 + 10 * 86) / 256 = 73. In the black or white row 250 turns to 0 and only
    // full white stays 255. One coloured pixel makes a whole run go as colour, its grays included.
    const Row rows[] = {
        {"gray text as gray", With([](auto& s) { s.grayKinds = 1; }), kXLObjectText, {90, 90, 90}, 2, {90}},
        {"gray graphics not named stay colour", With([](auto& s) { s.grayKinds = 1; }), kXLObjectGraphics,
         {90, 90, 90}, 1, {90, 90, 90}},
        {"a colour stays colour", With([](auto& s) { s.grayKinds = 3; }), kXLObjectText, {200, 10, 10}, 1,
         {200, 10, 10}},
        {"a row of grays and a colour is colour", With([](auto& s) { s.grayKinds = 3; }), kXLObjectText,
         {90, 90, 90, 1, 2, 3}, 1, {90, 90, 90, 1, 2, 3}},
        {"the gray record brightens gray text",
         With([](auto& s) { s.grayKinds = 1, s.perKind = 1, s.kinds = 1, s.text[0] = 100, s.grayText = 1; }),
         kXLObjectText, {90, 90, 90}, 2, {140}},
        {"the text matrix brightens coloured text",
         With([](auto& s) { s.grayKinds = 1, s.perKind = 1, s.kinds = 1, s.text[0] = 100, s.grayText = 1; }),
         kXLObjectText, {10, 100, 230}, 1, {60, 150, 255}},
        {"graphics keep their colours under a text adjustment",
         With([](auto& s) { s.perKind = 1, s.kinds = 1, s.text[0] = 100; }), kXLObjectGraphics, {10, 100, 230}, 1,
         {10, 100, 230}},
        {"gray output", With([](auto& s) { s.outputColor = 1; }), kXLObjectText, {200, 10, 10, 255, 255, 255}, 2,
         {73, 255}},
        {"gray output, graphics black or white", With([](auto& s) { s.outputColor = 1, s.monoKinds = 2; }),
         kXLObjectGraphics, {200, 10, 10, 255, 255, 255, 250, 250, 250}, 2, {0, 255, 0}},
        {"gray output, text not named", With([](auto& s) { s.outputColor = 1, s.monoKinds = 2; }), kXLObjectText,
         {250, 250, 250}, 2, {250}},
        {"dual colour: red onto blue", With([](auto& s) { s.dualColor = 2, s.dualSaturation = true; }),
         kXLObjectGraphics, {255, 0, 0, 0, 0, 0}, 1, {5, 70, 253, 0, 0, 0}},
        {"dual colour: grays of named kinds go gray",
         With([](auto& s) { s.dualColor = 2, s.dualSaturation = true, s.grayKinds = 2; }), kXLObjectGraphics,
         {128, 128, 128}, 2, {128}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CColorConvPtr cc = Make(row.settings);
        ASSERT_TRUE(cc);
        int result = 0;
        const std::vector<BYTE> out = Brush(cc.get(), row.kind, row.in, &result);
        EXPECT_EQ(result, row.result);
        // Ends the test on a wrong length, since the loop below indexes both vectors by the size
        // of one.
        ASSERT_EQ(out.size(), row.out.size());
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], row.out[i], 1) << i;
    }
    CColorConvPtr cc = Make({});
    BYTE px[3] = {};
    EXPECT_EQ(XLColorConvConvertBrush(cc.get(), 0, nullptr, nullptr, px, 1, 1, 0, 1), -1);
    EXPECT_EQ(XLColorConvConvertBrush(nullptr, 0, nullptr, px, px, 1, 1, 0, 1), -1);
}

// Images: the image matrix, gray output in one byte a pixel, indexed images through their
// palette (two-tone palettes as gray), and sizes the stream cannot hold refused.
TEST_F(XLColorConvTest, ImagesThroughTheImagePath)
{
    // Only images are adjusted, with brightness 100, which again adds 50 levels.
    XLColorSettings s;
    s.perKind = 1;
    s.kinds = 4;
    s.image[0] = 100;
    CColorConvPtr cc = Make(s);
    // This call sets the image flags that the conversions below go by, so it has to come first.
    // The queue may be null here because no plug-in is loaded and nothing is batched.
    ASSERT_EQ(XLColorConvPrepareBlit(cc.get(), nullptr, nullptr, 24, 2, 0xCC, 10, 10), 0);
    BYTE pixels[6] = {10, 100, 230, 0, 0, 0}; // B, G, R
    EXPECT_EQ(XLColorConvImage(nullptr, cc.get(), pixels, 2, 1, nullptr, 0, kXLPixelDirectColor, 24, false), 1);
    // The pixels are changed in place: 10, 100, 230 become 60, 150 and 280, cut to 255, and black
    // becomes 50, 50, 50.
    EXPECT_EQ((std::array<BYTE, 6>{pixels[0], pixels[1], pixels[2], pixels[3], pixels[4], pixels[5]}),
              (std::array<BYTE, 6>{60, 150, 255, 50, 50, 50}));
    BYTE palette[6] = {0, 0, 0, 255, 255, 255};
    // For an indexed image only the palette is converted. Eight pixels of one bit fit in the first
    // byte of the buffer.
    EXPECT_EQ(XLColorConvImage(nullptr, cc.get(), pixels, 8, 1, palette, 2, kXLPixelIndexedColor, 1, false), 1);
    EXPECT_EQ(palette[0], 50);
    BYTE twoTone[6] = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(XLColorConvImage(nullptr, cc.get(), pixels, 8, 1, twoTone, 2, kXLPixelIndexedColor, 1, true), 2);
    EXPECT_EQ(twoTone[0], 50);
    // The two gray entries are packed one byte each, so the second entry is at index 1, not 3. It
    // held 255, and the added 50 is cut off.
    EXPECT_EQ(twoTone[1], 255);
    // 65536 is one more than 16 bits can hold. The buffer has just two pixels, so the refusal must
    // come before any pixel is touched.
    EXPECT_EQ(XLColorConvImage(nullptr, cc.get(), pixels, 65536, 1, nullptr, 0, kXLPixelDirectColor, 24, false), -1);
    // Direct pixels are taken at 24 bits only, so 16 is refused even though the size is fine.
    EXPECT_EQ(XLColorConvImage(nullptr, cc.get(), pixels, 2, 1, nullptr, 0, kXLPixelDirectColor, 16, false), -1);

    XLColorSettings grayOutput;
    grayOutput.outputColor = 1;
    CColorConvPtr gray = Make(grayOutput);
    ASSERT_EQ(XLColorConvPrepareBlit(gray.get(), nullptr, nullptr, 24, 2, 0xCC, 10, 10), 0);
    EXPECT_EQ(gray->imageFlags, kXLImgGray);
    BYTE colour[6] = {28, 151, 77, 255, 255, 255};
    EXPECT_EQ(XLColorConvImage(nullptr, gray.get(), colour, 2, 1, nullptr, 0, kXLPixelDirectColor, 24, false), 2);
    // Images use other weights than brushes: 77 red, 151 green, 28 blue. Here that is 29514 / 256
    // = 115. The weights add up to 256, which keeps white at 255, and the second pixel's gray lies
    // at index 1.
    EXPECT_EQ(colour[0], (77 * 77 + 151 * 151 + 28 * 28) / 256);
    EXPECT_EQ(colour[1], 255);
}

// ---- Jobs rendered by the interpreter.

constexpr int kRenderDpi = 150;
// Device dots per rendered pixel: 600 / 150 = 4. Shapes must be several times larger than this for
// a sample to fall well inside them.
constexpr int kScale = 600 / kRenderDpi;

// Prints through the driver's document and page hooks and keeps the rendered pages, so that a test
// can ask for the colour at a device point.
class XLColorJobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // A job of one page a drawing; `sendOk` is what each page's end is to answer.
    void Print(const std::string& name, const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages,
               bool sendOk = true, BYTE mode = 1)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        // Kept for the sampling: drawing coordinates start at the printable area, while the
        // rendered image starts at the paper's edge.
        m_offset = dc.Gdi().ptlPhysOffset;
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Colour", job.Id()));
        dc.Context()->spoolCache->compressionMode = mode;
        for (const auto& draw : pages) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            draw(dc.Surface(), dc.Context());
            // A page may be expected to fail at its end, as after a plug-in error, but the
            // document must still end properly and give a file that renders.
            EXPECT_EQ(OEMSendPage(dc.Surface()), sendOk ? TRUE : FALSE);
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_path = job.Path();
        job.Finish();
        m_rendering = plvrendertest::RenderJob(m_path, kRenderDpi);
        ASSERT_TRUE(m_rendering.ok) << m_rendering.output;
    }

    // The rendered colour at device point (x, y) of page `page`.
    std::array<int, 3> At(size_t page, LONG x, LONG y) const
    {
        EXPECT_LT(page, m_rendering.pages.size());
        // The expectation above records a failure without stopping, so a missing page has to be
        // caught here before it is indexed; -1 matches no real colour.
        if (page >= m_rendering.pages.size()) return {-1, -1, -1};
        const auto& image = m_rendering.pages[page].image;
        const unsigned char* p =
            image.At(static_cast<unsigned>((x + m_offset.x) / kScale), static_cast<unsigned>((y + m_offset.y) / kScale));
        return {p[0], p[1], p[2]};
    }

    plvtest::CSampleDdm m_sample;
    std::string m_path;
    POINTL m_offset{};
    plvrendertest::CRendering m_rendering;
};

// Replaces the session's colour conversion by one of `settings` (the session starts first).
void UseColor(XLPDEV* pdev, const XLColorSettings& settings)
{
    // Starting the session creates a converter from the job's own settings. Exchanging it before
    // that would see the test's converter replaced at the start.
    ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
    auto* old = static_cast<XLColorConv*>(pdev->colorConverter);
    XLColorConvDestroy(&old);
    XLColorConv* cc = nullptr;
    ASSERT_EQ(XLColorConvCreateFrom(&cc, pdev, settings, nullptr), 0);
    // The job now owns the new context and destroys it with its other resources, so the tests
    // never free it.
    pdev->colorConverter = cc;
}

// A 24-bit bitmap of one colour.
struct CFlat
{
    HSURF handle;
    SURFOBJ* surface;
    CFlat(LONG w, LONG h, std::array<BYTE, 3> rgb)
    {
        handle = EngCreateBitmap(SIZEL{w, h}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
        surface = EngLockSurface(handle);
        for (LONG y = 0; y < h; ++y) {
            // Rows are padded to four bytes, so the stride is used and not the width: ten pixels
            // take 30 bytes but occupy 32.
            BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(surface->lDelta) * y;
            for (LONG x = 0; x < w; ++x) row[x * 3] = rgb[2], row[x * 3 + 1] = rgb[1], row[x * 3 + 2] = rgb[0];
        }
    }
    ~CFlat() { EngDeleteSurface(handle); }
    // The destructor deletes the surface, so a copy would delete it twice.
    CFlat(const CFlat&) = delete;
    CFlat& operator=(const CFlat&) = delete;
};

// Fills a rectangle with a solid brush and so takes the brush path of the conversion. 0xF0F0 is
// the pattern-copy operation given for both foreground and background, which needs neither source
// nor mask.
void Fill(SURFOBJ* s, RECTL r, std::array<BYTE, 3> rgb)
{
    BRUSHOBJ* brush = PlvBrushCreateSolid((ULONG(rgb[0]) << 16) | (ULONG(rgb[1]) << 8) | rgb[2]);
    EXPECT_TRUE(OEMBitBlt(s, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush, nullptr, 0xF0F0));
    PlvBrushDelete(brush);
}

// Draws the whole bitmap scaled into `r`, which takes the image path; the conversion sees the
// bitmap's own size, not that of `r`.
void Stretch(SURFOBJ* s, CFlat& image, RECTL r)
{
    RECTL from{0, 0, image.surface->sizlBitmap.cx, image.surface->sizlBitmap.cy};
    EXPECT_TRUE(OEMStretchBlt(s, image.surface, nullptr, nullptr, nullptr, nullptr, nullptr, &r, &from, nullptr, 0));
}

void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, int tolerance, const char* what)
{
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

// Colours on rendered pages: gray output of brushes (the brush formula) and images (the image
// formula); a brush profile and an image temperature against the values the test computes
// with the same arithmetic; the common brightness on both. Exact but for 1 level of the
// interpreter's own rounding.
TEST_F(XLColorJobTest, ColoursOnThePage)
{
    const std::array<BYTE, 3> orange{250, 130, 0}, blue{20, 60, 200};
    CFlat image(8, 8, orange);
    WriteMonitorProfile(u"C:\\Profiles\\page.icc");
    // The expected colours come from transforms loaded here apart from the job, so the pages are
    // checked for using the right transform on the right object, not for the transform arithmetic.
    XLColorTransform profile{};
    profile.mode = kXLTransformNone;
    ASSERT_EQ(XLLoadIccProfile(&profile, "C:\\Profiles\\page.icc"), 0);
    XLColorTransform temperature{};
    // 9300 and 18 must be what temperature index 2 and gamma index 2 select on the third page;
    // changing one side alone breaks the comparison.
    ASSERT_EQ(XLBuildTemperatureMatrix(&temperature, 9300, 18), 0);
    // The transforms work on blue, green, red, so the colour is turned round before and after.
    auto through = [](const XLColorTransform& t, std::array<BYTE, 3> rgb) {
        const BYTE in[3] = {rgb[2], rgb[1], rgb[0]};
        BYTE out[3];
        XLConvertPixels(&t, in, out, 1);
        return std::array<int, 3>{out[2], out[1], out[0]};
    };
    // The samples are taken at the centres, (900, 900) and (1800, 900), far from edges where
    // scaling or rounding could mix in white.
    const RECTL left{600, 600, 1200, 1200}, right{1500, 600, 2100, 1200};
    Print("colours.prn",
          {[&](SURFOBJ* s, XLPDEV* pdev) {
               XLColorSettings gray;
               gray.outputColor = 1;
               UseColor(pdev, gray);
               Fill(s, left, blue);
               Stretch(s, image, right);
           },
           [&](SURFOBJ* s, XLPDEV* pdev) {
               XLColorSettings icc;
               icc.method = 2;
               icc.brushProfileOn = 1;
               icc.brushProfile = u"C:\\Profiles\\page.icc";
               UseColor(pdev, icc);
               Fill(s, left, blue);
           },
           [&](SURFOBJ* s, XLPDEV* pdev) {
               XLColorSettings warm;
               warm.method = 1;
               warm.temperatureIndex = 2;
               warm.gammaIndex = 2;
               UseColor(pdev, warm);
               Stretch(s, image, right);
           },
           [&](SURFOBJ* s, XLPDEV* pdev) {
               XLColorSettings bright;
               bright.kinds = 7;
               bright.common[0] = 60;
               UseColor(pdev, bright);
               Fill(s, left, blue);
               Stretch(s, image, right);
           }});
    ASSERT_EQ(m_rendering.pages.size(), 4u);
    // Worked out, the brush gray is 23860 / 256 = 93 and the image gray 38880 / 256 = 151. The
    // image's blue is 0, so its weight is left out.
    const int brushGray = ((20 + 200) * 85 + 60 * 86) / 256, imageGray = (77 * 250 + 151 * 130) / 256;
    ExpectNear(At(0, 900, 900), {brushGray, brushGray, brushGray}, 1, "gray brush");
    ExpectNear(At(0, 1800, 900), {imageGray, imageGray, imageGray}, 1, "gray image");
    ExpectNear(At(1, 900, 900), through(profile, blue), 1, "brush through the profile");
    ExpectNear(At(2, 1800, 900), through(temperature, orange), 1, "image at 9300 K");
    // Common brightness 60 adds 30 levels: 20, 60, 200 become 50, 90, 230. For the image 250 is
    // cut off at 255, and 130 and 0 become 160 and 30.
    ExpectNear(At(3, 900, 900), {50, 90, 230}, 1, "brighter brush");
    ExpectNear(At(3, 1800, 900), {255, 160, 30}, 1, "brighter image");
    // The loaded profile belongs to the test and not to a context, so it is freed here.
    XLFreeColorTransform(&profile);
}

// Images of the same width form one batch of the colour plug-in, whose conversion (the stand-in
// inverts) reaches the page; a wider image starts another batch. An end call that answers 1
// leaves the images unconverted; an error drops the page's images and fails the page's end.
TEST_F(XLColorJobTest, BatchesOfThePlugin)
{
    const std::array<BYTE, 3> orange{250, 130, 0};
    CFlat image(10, 5, orange);
    ASSERT_TRUE(plvtest::InstallBuiltFile("modules/nie_test.dll", u"C:\\Plugin\\NIEIF.DLL"));
    plvtest::CTestLibrary library(u"C:\\Plugin\\NIEIF.DLL");
    ASSERT_NE(library.Get(), nullptr);
    auto reset = library.Proc<void (*)()>("PlvTestNieReset");
    auto answer = library.Proc<void (*)(const char*, LONG)>("PlvTestNieAnswer");
    auto calls = [&] { return std::string(library.Proc<const char* (*)()>("PlvTestNieCalls")()); };
    auto page = [&](SURFOBJ* s, XLPDEV* pdev) {
        XLColorSettings plugin;
        plugin.pluginMode = 5;
        UseColor(pdev, plugin);
        ASSERT_EQ(XLColorConvLoadPlugin(static_cast<XLColorConv*>(pdev->colorConverter), u"C:\\Plugin\\NIEIF.DLL",
                                        u"C:\\Plugin\\NIEDATA.BIN"),
                  1);
        Stretch(s, image, RECTL{600, 600, 700, 650});
        Stretch(s, image, RECTL{800, 600, 900, 660});
        Stretch(s, image, RECTL{1000, 600, 1100, 670});
        // The three targets are 100 dots wide and differ only in height (50, 60, 70), which does
        // not split a batch.
        EXPECT_EQ(pdev->imageQueue->count, 3u);
        Stretch(s, image, RECTL{1200, 600, 1320, 670});
        // At 120 dots wide the fourth image does not fit the batch: the three waiting ones are
        // converted and written first, and it then waits alone.
        EXPECT_EQ(pdev->imageQueue->count, 1u);
    };
    reset();
    Print("batch.prn", {page});
    // Begin carries the plug-in mode, and the sizes are those of the source bitmap, not of the
    // targets. The parameters of a whole batch are given before its end call, and only then are
    // the images converted. The second batch runs at the page's end; the last Delete and Free come
    // from the context's own end.
    EXPECT_EQ(calls(), "Load C:\\Plugin\\NIEDATA.BIN\n"
                       "Begin 5\nParam 10x5\nParam 10x5\nParam 10x5\nEnd\nConvert 10x5\nConvert 10x5\nConvert 10x5\nDelete\n"
                       "Begin 5\nParam 10x5\nEnd\nConvert 10x5\nDelete\n"
                       "Delete\nFree\n");
    // Inverting 250, 130, 0 gives 5, 125, 255. The x values are the middles of the four targets,
    // and y 620 lies inside even the shortest, which ends at 650.
    for (LONG x : {650, 850, 1050, 1260}) ExpectNear(At(0, x, 620), {5, 125, 255}, 1, "converted by the plug-in");

    reset();
    answer("NIE_CreateParam_End32", 1);
    Print("batch-nothing.prn", {page});
    // An end call answering 1 means there is nothing to convert. It is not an error, so the page
    // still ends well and shows the original orange.
    EXPECT_EQ(calls().find("Convert"), std::string::npos) << calls();
    for (LONG x : {650, 1260}) ExpectNear(At(0, x, 620), {250, 130, 0}, 1, "not converted");

    // One batch, whose end at the page's end fails: no delete call, the images dropped.
    reset();
    answer("NIE_CreateParam32", 7);
    Print("batch-error.prn",
          {[&](SURFOBJ* s, XLPDEV* pdev) {
              XLColorSettings plugin;
              plugin.pluginMode = 5;
              UseColor(pdev, plugin);
              ASSERT_EQ(XLColorConvLoadPlugin(static_cast<XLColorConv*>(pdev->colorConverter),
                                              u"C:\\Plugin\\NIEIF.DLL", u"C:\\Plugin\\NIEDATA.BIN"),
                        1);
              Stretch(s, image, RECTL{600, 600, 700, 650});
              Stretch(s, image, RECTL{800, 600, 900, 660});
          }},
          false);
    // The first parameter call fails, so the second image is never offered and neither End nor
    // Convert follows. The single Delete belongs to the context's end, as when no batch was run.
    EXPECT_EQ(calls(), "Load C:\\Plugin\\NIEDATA.BIN\nBegin 5\nParam 10x5\nDelete\nFree\n");
    // White is the bare paper: both images of the failed batch are missing, the one that was never
    // offered too.
    EXPECT_EQ(At(0, 650, 620), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(At(0, 850, 620), (std::array<int, 3>{255, 255, 255}));
}

} // namespace colorconvtest
