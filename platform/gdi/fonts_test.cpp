/*
 * Tests the font and device context calls against numbers worked out from font units, not from the
 * code's own output. A test usually makes a font, selects it into a screen DC and reads back a
 * face name, metrics, an extent or a DrawTextW rectangle. The expected values come from the
 * advance table here or from what ftdump prints. The faces expected are the six DejaVu core files,
 * so these must be installed. Some tests change settings and check that DCs and stock fonts
 * already handed out follow.
 */
#include "platform/gdi.h"

#include "platform/errors.h"
#include "platform/gdi/font_file.h"
#include "platform/gdi/installed_fonts.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/testhelpers/font_units.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The advance widths, in font units of 2048 to the em, of DejaVu Sans Book (2.37) as its "hmtx"
// table holds them; the tests compute pixel widths from these by hand.
const std::map<char, int> kSansAdvances = {
    {'A', 1401}, {'B', 1405}, {'C', 1430}, {'D', 1577}, {'E', 1294}, {'F', 1178}, {'G', 1587}, {'H', 1540},
    {'I', 604},  {'J', 604},  {'K', 1343}, {'L', 1141}, {'M', 1767}, {'N', 1532}, {'O', 1612}, {'P', 1235},
    {'Q', 1612}, {'R', 1423}, {'S', 1300}, {'T', 1251}, {'U', 1499}, {'V', 1401}, {'W', 2025}, {'X', 1403},
    {'Y', 1251}, {'Z', 1403}, {'a', 1255}, {'b', 1300}, {'c', 1126}, {'d', 1300}, {'e', 1260}, {'f', 721},
    {'g', 1300}, {'h', 1298}, {'i', 569},  {'j', 569},  {'k', 1186}, {'l', 569},  {'m', 1995}, {'n', 1298},
    {'o', 1253}, {'p', 1300}, {'q', 1300}, {'r', 842},  {'s', 1067}, {'t', 803},  {'u', 1298}, {'v', 1212},
    {'w', 1675}, {'x', 1212}, {'y', 1212}, {'z', 1075}, {' ', 651},  {'&', 1597}};

// Rounds each character's advance to whole pixels before adding. "Wide" at an em of 24 gives 24 +
// 7 + 15 + 15 = 61, while rounding the sum of 5154 units once would give 60. A character missing
// from the table makes `at` throw.
int Width(const std::string& text, int em)
{
    int w = 0;
    for (char c : text) w += plvtest::FontUnitsToPixels(kSansAdvances.at(c), em);
    return w;
}

std::string Dejavu(const char* file)
{
    return PlvDejaVuFolder() + "/" + file;
}

// What FreeType's ftdump prints for a field of a font file's first face ("EM size", ...).
std::map<std::string, long> Ftdump(const std::string& path)
{
    std::map<std::string, long> fields;
    const std::string command = "ftdump '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return fields;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::string s(line);
        const size_t colon = s.find(':');
        if (colon == std::string::npos) continue;
        std::string key = s.substr(0, colon);
        while (!key.empty() && key.front() == ' ') key.erase(key.begin());
        const std::string value = s.substr(colon + 1);
        try {
            // The number is converted before the key is inserted (C++17 evaluates an assignment's
            // right side first), so a field whose text is no number leaves no entry, and `count`
            // tells whether one was read.
            fields[key] = std::stol(value);
        } catch (...) {
        }
    }
    ::pclose(pipe);
    return fields;
}

struct CDc
{
    HDC dc = GetDC(nullptr);
    ~CDc() { ReleaseDC(nullptr, dc); }
};

// A negative height asks for an em of that many pixels, a positive one for a cell height. A
// `pitchAndFamily` of 0 gives no hint about the generic family that may stand in.
HFONT Font(int height, const char16_t* face, int weight = FW_NORMAL, BYTE pitchAndFamily = 0)
{
    return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, pitchAndFamily, face);
}

// The string takes its length from the returned count, so comparing it with a literal also checks
// that the count leaves out the terminating null.
std::u16string FaceOf(HDC dc)
{
    WCHAR face[LF_FACESIZE];
    const int n = GetTextFaceW(dc, LF_FACESIZE, face);
    return std::u16string(face, static_cast<size_t>(n));
}

// Checks the same six files as registry values, as installed faces and as enumerated families.
// Whole lists are compared, so an extra face or another order fails too.
TEST(PlvFontsTest, EveryMachineHasTheDejaVuCoreFaces)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[128];
        // Room in characters going in, the name's length coming out. It must be set again for each
        // value, or the previous name's length would be taken as the room.
        DWORD length = 128;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"DejaVu Sans (TrueType)", u"DejaVu Sans Bold (TrueType)",
                                                  u"DejaVu Sans Mono (TrueType)", u"DejaVu Sans Mono Bold (TrueType)",
                                                  u"DejaVu Serif (TrueType)", u"DejaVu Serif Bold (TrueType)"}));
    const std::vector<CInstalledFace> faces = PlvInstalledFaces();
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(PlvFontFileHostPath(faces[0]), Dejavu("DejaVuSans.ttf")) << "on drive Z, where the host keeps it";

    CDc screen;
    std::vector<std::u16string> families;
    // Without a family name the enumeration reports one font per family, so six files give three
    // names. The callback can capture nothing, so the vector reaches it through the LPARAM;
    // returning 1 asks for the next family.
    EnumFontFamiliesW(
        screen.dc, nullptr,
        [](const LOGFONTW* f, const TEXTMETRICW*, DWORD type, LPARAM p) -> int {
            EXPECT_EQ(type, TRUETYPE_FONTTYPE);
            reinterpret_cast<std::vector<std::u16string>*>(p)->push_back(f->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families));
    EXPECT_EQ(families, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif"}));
}

// The numbers the metrics start from are those FreeType's own tool reads from the same files.
TEST(PlvFontsTest, FaceValuesAgreeWithFtdump)
{
    for (const char* file : kDejaVuCoreFiles) {
        SCOPED_TRACE(file);
        const std::shared_ptr<CFontFile> font = CFontFile::Open(Dejavu(file));
        ASSERT_TRUE(font);
        const std::map<std::string, long> dump = Ftdump(Dejavu(file));
        // Without the tool the map is empty; stopping here gives a clear message where `at` would
        // throw.
        ASSERT_TRUE(dump.count("EM size")) << "ftdump (freetype2-demos) printed no EM size";
        EXPECT_EQ(static_cast<long>(font->Metrics().unitsPerEm), dump.at("EM size"));
        EXPECT_EQ(font->Metrics().ascender, dump.at("ascender"));
        EXPECT_EQ(font->Metrics().descender, dump.at("descender"));
    }
    EXPECT_EQ(CFontFile::Open("/no/such/font.ttf"), nullptr);
    const std::string notAFont = std::string(PLV_TESTDATA_DIR) + "/test_resources.rc";
    DWORD error = 0;
    EXPECT_EQ(CFontFile::Open(notAFont, &error), nullptr);
    EXPECT_EQ(error, ERROR_INVALID_DATA);
}

// Ascent and descent are rounded on their own and then added: 1901 units at 11 pixels are 10.2, so
// 10, and 483 are 2.6, so 3, which makes the height 13. What exceeds the em of 11 is the internal
// leading of 2.
TEST(PlvFontsTest, MetricsComputedByHandFromTheFontsUnits)
{
    CDc screen;
    // "MS Shell Dlg" of 8 points at 96 dpi: an em of 11 pixels, of DejaVu Sans.
    HFONT font = Font(-11, u"MS Shell Dlg");
    SelectObject(screen.dc, font);
    EXPECT_EQ(FaceOf(screen.dc), u"DejaVu Sans");
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(screen.dc, &tm));
    EXPECT_EQ(tm.tmAscent, plvtest::FontUnitsToPixels(1901, 11));   // usWinAscent
    EXPECT_EQ(tm.tmDescent, plvtest::FontUnitsToPixels(483, 11));   // usWinDescent
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, plvtest::FontUnitsToPixels(1038, 11)); // xAvgCharWidth
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);

    struct Row
    {
        std::string text;
        int em;
    };
    for (const Row& row : {Row{"Printer", 11}, Row{"Paper Size", 11}, Row{"Wide", 24}, Row{"", 11}}) {
        SCOPED_TRACE(row.text);
        HFONT sized = Font(-row.em, u"DejaVu Sans");
        HGDIOBJ old = SelectObject(screen.dc, sized);
        SIZE size{};
        const std::u16string wide(row.text.begin(), row.text.end());
        ASSERT_TRUE(GetTextExtentPoint32W(screen.dc, wide.c_str(), static_cast<int>(wide.size()), &size));
        EXPECT_EQ(size.cx, Width(row.text, row.em));
        // The old font goes back first, because a font selected in a DC is not deleted.
        SelectObject(screen.dc, old);
        DeleteObject(sized);
    }
    // A positive height is the cell: 2384 units of cell to the 2048 of the em.
    HFONT cell = Font(16, u"DejaVu Sans");
    SelectObject(screen.dc, cell);
    GetTextMetricsW(screen.dc, &tm);
    // 16 x 2048 / 2384 is 13.7; the doubled form rounds that to the nearest whole number in
    // integers: 67920 / 4768 gives an em of 14.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, (2 * 16 * 2048 + 2384) / 4768);
    SelectObject(screen.dc, font);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32W(screen.dc, u"x", -1, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Each row pairs a requested name with the installed face it must get. A name may match a family,
// with or without its blanks, or one file's full or PostScript name. For the rest the pitch and
// family bits decide, with DejaVu Sans when they say nothing.
TEST(PlvFontsTest, FacesThatAreNotInstalledAreSubstituted)
{
    CDc screen;
    struct Row
    {
        const char16_t* asked;
        int weight;
        const char16_t* face;
        // The weight of the file found, not the one asked for: the core faces come in 400 and 700,
        // so FW_SEMIBOLD (600) shows 700.
        LONG weightShown;
        BYTE pitchAndFamily = 0;
    };
    const Row rows[] = {
        {u"MS Shell Dlg", FW_NORMAL, u"DejaVu Sans", 400},
        {u"MS Shell Dlg 2", FW_BOLD, u"DejaVu Sans", 700},
        {u"Arial", FW_NORMAL, u"DejaVu Sans", 400},
        {u"", FW_NORMAL, u"DejaVu Sans", 400},
        {u"dejavu serif", FW_SEMIBOLD, u"DejaVu Serif", 700},
        {u"DejaVu Sans Mono", FW_NORMAL, u"DejaVu Sans Mono", 400},
        // Named without the family's blanks, as an office suite writes the faces of an imported
        // document, in any case; a family's plain face by its PostScript name is the family.
        {u"DejaVuSerif", FW_NORMAL, u"DejaVu Serif", 400, VARIABLE_PITCH},
        {u"dejavusansmono", FW_BOLD, u"DejaVu Sans Mono", 700},
        {u"DejaVuSans", FW_BOLD, u"DejaVu Sans", 700},
        // A bold face by its full or PostScript name is that face, whatever the weight asks.
        {u"DejaVu Serif Bold", FW_NORMAL, u"DejaVu Serif", 700},
        {u"DejaVuSerif-Bold", FW_NORMAL, u"DejaVu Serif", 700},
        {u"dejavuserif-bold", FW_NORMAL, u"DejaVu Serif", 700},
        // A face that is not installed takes the generic family of its bits.
        {u"Times New Roman", FW_NORMAL, u"DejaVu Serif", 400, VARIABLE_PITCH | FF_ROMAN},
        {u"Courier New", FW_BOLD, u"DejaVu Sans Mono", 700, FIXED_PITCH | FF_MODERN},
        {u"Lucida Console", FW_NORMAL, u"DejaVu Sans Mono", 400, FIXED_PITCH},
        {u"Verdana", FW_NORMAL, u"DejaVu Sans", 400, VARIABLE_PITCH | FF_SWISS},
        {u"", FW_NORMAL, u"DejaVu Serif", 400, FF_ROMAN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.asked, row.asked + std::char_traits<char16_t>::length(row.asked)));
        HFONT f = Font(-12, row.asked, row.weight, row.pitchAndFamily);
        HGDIOBJ old = SelectObject(screen.dc, f);
        EXPECT_EQ(FaceOf(screen.dc), row.face);
        TEXTMETRICW tm{};
        GetTextMetricsW(screen.dc, &tm);
        EXPECT_EQ(tm.tmWeight, row.weightShown);
        SelectObject(screen.dc, old);
        DeleteObject(f);
    }
    // A face whose file cannot be read falls back too, as does one the substitutes name.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    // The test registers this name without making the file, so the face is listed but cannot be
    // opened, and the request must end at DejaVu Sans.
    static constexpr char16_t kMissing[] = u"missing.ttf";
    RegSetValueExW(key, u"Gone Face (TrueType)", 0, REG_SZ, reinterpret_cast<const BYTE*>(kMissing), sizeof(kMissing));
    RegCloseKey(key);
    HFONT gone = Font(-12, u"Gone Face");
    SelectObject(screen.dc, gone);
    EXPECT_EQ(FaceOf(screen.dc), u"DejaVu Sans");
}

// Walks one font through its life: made, described, selected, deselected, deleted. The order
// matters, since deletion must fail while the DC holds the font and succeed right after it is let
// go.
TEST(PlvFontsTest, FontObjectsInTheTable)
{
    CDc screen;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    std::copy_n(u"Tahoma", 7, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_TRUE(font);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    EXPECT_EQ(GetObjectType(screen.dc), OBJ_DC);
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"Tahoma");
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));

    const HGDIOBJ system = GetStockObject(SYSTEM_FONT);
    EXPECT_EQ(GetCurrentObject(screen.dc, OBJ_FONT), system) << "a DC starts with the system font";
    EXPECT_EQ(SelectObject(screen.dc, font), system);
    EXPECT_FALSE(DeleteObject(font)) << "selected in a DC";
    EXPECT_EQ(SelectObject(screen.dc, system), font);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(SelectObject(screen.dc, font), nullptr) << "a deleted font";
    EXPECT_TRUE(DeleteObject(system)) << "stock objects are never deleted";
    EXPECT_EQ(GetObjectType(system), OBJ_FONT);
    EXPECT_EQ(GetStockObject(9), nullptr);

    // The stock fonts follow the screen's resolution.
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui);
    // 8 points at 96 dpi are 10.67 pixels, rounded to 11; at 144 dpi they are exactly 16. The
    // stock handle stays the same while its description changes.
    EXPECT_EQ(gui.lfHeight, -11);
    PlvSetSetting("ScreenDpi", "144");
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui);
    EXPECT_EQ(gui.lfHeight, -16);
}

// Uses DT_CALCRECT, which draws nothing and fits the rectangle to the text: the left edge stays,
// and right and bottom carry the answer.
TEST(PlvFontsTest, DrawTextMeasuresLines)
{
    CDc screen;
    HFONT font = Font(-11, u"MS Shell Dlg");
    SelectObject(screen.dc, font);
    const int line = 13;
    struct Row
    {
        const char* name;
        const char16_t* text;
        UINT format;
        LONG width; // of the rectangle to fill, and of the answer
        // The answer can be wider than the rectangle given, as a word is not split: "Printer" in
        // 10 pixels widens it to the whole word, and "x" moves to a second line.
        LONG expectedWidth, expectedHeight;
    };
    const Row rows[] = {
        {"single line", u"Paper Size", DT_SINGLELINE, 500, Width("Paper Size", 11), line},
        {"a prefix takes no room", u"&Paper", DT_SINGLELINE, 500, Width("Paper", 11), line},
        {"no prefix", u"&Paper", DT_SINGLELINE | DT_NOPREFIX, 500, Width("&Paper", 11), line},
        {"a doubled ampersand shows one", u"A&&B", DT_SINGLELINE, 500, Width("A&B", 11), line},
        {"line breaks", u"Paper\r\nSize", 0, 500, Width("Paper", 11), 2 * line},
        {"word breaks", u"Paper Size Tray", DT_WORDBREAK, Width("Paper Size", 11), Width("Paper Size", 11), 2 * line},
        {"a word wider than the rectangle", u"Printer x", DT_WORDBREAK, 10, Width("Printer", 11), 2 * line},
        {"empty", u"", 0, 500, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RECT r{5, 7, 5 + row.width, 7};
        const int height = DrawTextW(screen.dc, row.text, -1, &r, row.format | DT_CALCRECT);
        EXPECT_EQ(height, row.expectedHeight);
        EXPECT_EQ(r.right - r.left, row.expectedWidth);
        EXPECT_EQ(r.bottom - r.top, row.expectedHeight);
        EXPECT_EQ(r.left, 5);
    }
    RECT box{0, 0, 100, 33};
    // One line of 13 in a box of 33 leaves 20, half of it above, so the result, from the box's top
    // to the text's bottom, is 10 + 13 = 23.
    EXPECT_EQ(DrawTextW(screen.dc, u"x", 1, &box, DT_SINGLELINE | DT_VCENTER), 10 + line) << "from the top";
    EXPECT_EQ(DrawTextW(screen.dc, u"x", -2, &box, 0), 0);
}

// 3 x 144 / 96 is 4.5 and gives 5; -5 x 1 / 2 is -2.5 and gives -3. A zero divisor or a quotient
// beyond 32 bits gives -1. In the last row the product 0x80000000 does not fit an int but the
// quotient does, so the product needs a wider type.
TEST(PlvFontsTest, MulDivRoundsHalvesAwayFromZero)
{
    struct Row
    {
        int a, b, c, expected;
    };
    const Row rows[] = {{8, 96, 72, 11},  {9, 144, 72, 18},         {-8, 96, 72, -11}, {3, 144, 96, 5}, {5, 1, 2, 3},
                        {-5, 1, 2, -3},   {5, -1, 2, -3},           {1, 1, 0, -1},     {0x7FFFFFFF, 2, 1, -1},
                        {0x7FFFFFFF, 4, 2, -1}, {0x40000000, 2, 2, 0x40000000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.a) + " x " + std::to_string(row.b) + " / " + std::to_string(row.c));
        EXPECT_EQ(MulDiv(row.a, row.b, row.c), row.expected);
    }
}

// The DC is taken before the settings change, so the later values show that the resolution is read
// at each call. "ScreenDpi" sets both axes, and "ScreenDpiY" overrides it for one.
TEST(PlvGdiTest, ScreenResolutionComesFromSettings)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    PlvSetSetting("ScreenDpi", "144");
    PlvSetSetting("ScreenDpiY", "120");
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    EXPECT_EQ(GetDeviceCaps(screen, 12345), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0) << "a released DC";
}

// A DC is released through the window it was taken for: a mismatch returns 0 and leaves the DC
// valid, which the next release proves.
TEST(PlvGdiTest, WindowDcsBelongToTheirWindow)
{
    HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "not the screen's";
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    DestroyWindow(w);
    EXPECT_EQ(GetDC(w), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
