// Stamps on printed pages through the whole print road in this process: the UI plug-in's
// document events draw the watermark and the header and footer items with GDI on the job's
// printer DC at the end of each page, the host carries the calls to the rendering plug-in's
// hooks, the renderer records them in its stamp and header passes, and the independent
// interpreter's pages show them where the settings put them.
#include "host/sample_road_test.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDpi = 40;

using CValues = std::vector<std::pair<std::string, std::string>>;

bool IsWhite(const unsigned char* p)
{
    return p[0] > 250 && p[1] > 250 && p[2] > 250;
}

// The red of the watermark lightened by half: (255, 127, 127).
bool IsTinted(const unsigned char* p)
{
    return p[0] > 245 && std::abs(int(p[1]) - 127) <= 8 && std::abs(int(p[2]) - 127) <= 8;
}

// A rectangle of rendered pixels, [left, right) x [top, bottom).
struct CBox
{
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct CInk
{
    unsigned long count = 0;
    double x = 0, y = 0;      // the centre of the ink, as parts of the page's width and height
    unsigned long tinted = 0; // pixels of the watermark's lightened red
    unsigned left = 0, top = 0, right = 0, bottom = 0; // the box of the ink, in pixels
};

// The pixels of `page` inside `box` that `take` accepts.
CInk InkIn(const plvrendertest::CRenderedPage& page, CBox box,
           const std::function<bool(const unsigned char*)>& take)
{
    CInk ink;
    const auto& image = page.image;
    const auto clampTo = [](double v, unsigned limit) {
        return unsigned(std::clamp(std::lround(v), 0L, long(limit)));
    };
    const unsigned x0 = clampTo(box.left, image.width), x1 = clampTo(box.right, image.width);
    const unsigned y0 = clampTo(box.top, image.height), y1 = clampTo(box.bottom, image.height);
    ink.left = image.width;
    ink.top = image.height;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x) {
            const unsigned char* p = image.At(x, y);
            if (!take(p)) continue;
            ++ink.count;
            ink.x += x;
            ink.y += y;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            if (IsTinted(p)) ++ink.tinted;
        }
    if (ink.count) {
        ink.x /= double(ink.count) * image.width;
        ink.y /= double(ink.count) * image.height;
    }
    return ink;
}

// The ink of a page: every pixel that is not white, inside the band of rows [from, to).
CInk InkOf(const plvrendertest::CRenderedPage& page, double from = 0, double to = 1)
{
    const CBox band{0, from * page.image.height, double(page.image.width), to * page.image.height};
    return InkIn(page, band, [](const unsigned char* p) { return !IsWhite(p); });
}

// The watermark's pixels inside `box`.
CInk TintIn(const plvrendertest::CRenderedPage& page, CBox box)
{
    return InkIn(page, box, IsTinted);
}

// A 24-bit BMP of width x height at `pelsPerMetre` (0: none given) whose pixel (x, y), y from
// the top, is black where `black` says so and white elsewhere, written at `path`.
void WriteBmp(const std::string& path, unsigned width, unsigned height, unsigned pelsPerMetre,
              const std::function<bool(unsigned, unsigned)>& black)
{
    const unsigned stride = (width * 3 + 3) / 4 * 4;
    std::string bmp(54 + stride * height, '\0');
    const auto put32 = [&bmp](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(38, pelsPerMetre);
    put32(42, pelsPerMetre);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (!black(x, y)) bmp.replace(54 + (height - 1 - y) * stride + x * 3, 3, "\xff\xff\xff");
    plvtest::WriteHostFile(path, bmp);
}

// Where the printer's DC puts things on the rendered page.
struct CSheet
{
    int dpi = 0;
    POINT offset{}; // of the printable area on the paper, in device pixels
    SIZE printable{};

    // A length of device pixels as rendered pixels.
    double Length(double device) const { return device * kDpi / dpi; }
    // A point of the DC on the rendered page.
    double X(double device) const { return Length(device + offset.x); }
    double Y(double device) const { return Length(device + offset.y); }
    // The rendered box of a rectangle of the DC.
    CBox Box(double left, double top, double width, double height) const
    {
        return {X(left), Y(top), X(left + width), Y(top + height)};
    }
};

// Where the top left corner of a box of `w` x `h` goes in a rectangle `width` x `height` of the
// DC at (0, 0): at the left, centre or right (column 1 to 3), the top, middle or bottom (row).
POINT Anchor(int column, int row, double width, double height, double w, double h)
{
    const double x = column == 1 ? 0 : column == 2 ? width / 2 - w / 2 : width - w;
    const double y = row == 1 ? 0 : row == 2 ? height / 2 - h / 2 : height - h;
    return POINT{LONG(x), LONG(y)};
}

class StampsRoadTest : public plvhosttest::CSampleRoadTest
{
protected:
    void SetUp() override { StartRoad(nullptr); }
    void TearDown() override
    {
        EndRoad();
        PlvClearSetting("WallClock");
        PlvClearSetting("UserName");
        PlvClearSetting("Locale_IDATE");
    }

    // The watermark `values` (a font of `points`) as the printer's defaults: the document
    // values kept beside the DEVMODE, which every job of the printer reads.
    void SetWatermark(const CValues& values, LONG points)
    {
        const LOGFONTW font = MarkFont(points);
        SetDefaults(values, &font);
    }
    // `values` (and the mark's font, if any) as the printer's defaults.
    void SetDefaults(const CValues& values, const LOGFONTW* font = nullptr)
    {
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &admin, &all));
        std::vector<BYTE> bytes = m_job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        Zqpf::CPrinterDriverSettings settings(Zqpf::CDXDSingleton::GetInstance()->Get(admin), admin, nullptr);
        settings.AttachPrivatePart(
            Zqpf::GetPluginPrivatePart(dm, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv));
        ASSERT_TRUE(settings.LoadSettings(admin, 1));
        for (const auto& [feature, value] : values)
            EXPECT_EQ(settings.SetValue(nullptr, 0, feature.c_str(), value.c_str()), S_OK)
                << feature << "=" << value;
        if (font) {
            EXPECT_EQ(settings.SetValueBytes("wmLogfont", reinterpret_cast<const BYTE*>(font), sizeof *font),
                      S_OK);
        }
        EXPECT_TRUE(settings.SaveSettings(admin, 1));
        ClosePrinter(admin);
    }

    // The mark's font as the settings keep it: its size in points.
    static LOGFONTW MarkFont(LONG points)
    {
        LOGFONTW font{};
        font.lfHeight = points;
        font.lfWeight = 700;
        std::u16string(u"DejaVu Sans").copy(font.lfFaceName, 11);
        return font;
    }

    // Prints one page with a small black square in the middle and the DEVMODE settings
    // `values`; its rendering.
    plvrendertest::CRendering Print(const CValues& values, const std::string& name)
    {
        std::vector<BYTE> bytes = m_job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        Zqpf::CPrinterDriverSettings settings(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer), m_printer,
                                              nullptr);
        settings.AttachPrivatePart(
            Zqpf::GetPluginPrivatePart(dm, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv));
        for (const auto& [feature, value] : values)
            EXPECT_EQ(settings.SetValue(nullptr, 0, feature.c_str(), value.c_str()), S_OK)
                << feature << "=" << value;
        const std::string file = plvtest::Root() + "/" + name + ".prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, dm);
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), u"Stamped report", windowsFile.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &info), 0);
        EXPECT_GT(StartPage(dc), 0);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        Rectangle(dc, width / 2 - 20, height / 2 - 20, width / 2 + 20, height / 2 + 20);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        return plvrendertest::RenderJob(file, kDpi);
    }

    // The printer DC's geometry, and the size of each of `texts` on it (device pixels) in `font`
    // at `points` as the painters measure a stamp.
    CSheet Measure(LOGFONTW font, LONG points, const std::vector<std::u16string>& texts,
                   std::vector<SIZE>& sizes)
    {
        CSheet sheet;
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr,
                                 reinterpret_cast<const DEVMODEW*>(m_job.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return sheet;
        sheet.dpi = GetDeviceCaps(dc, LOGPIXELSY);
        sheet.offset = POINT{GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
        sheet.printable = SIZE{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        font.lfHeight = -MulDiv(points, sheet.dpi, 72);
        const HFONT handle = CreateFontIndirectW(&font);
        const HGDIOBJ old = SelectObject(dc, handle);
        for (const std::u16string& text : texts) {
            RECT r{0, 0, 0, 0};
            DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOCLIP);
            sizes.push_back(SIZE{r.right - r.left, r.bottom - r.top});
        }
        SelectObject(dc, old);
        DeleteObject(handle);
        DeleteDC(dc);
        return sheet;
    }

    static CValues RedMark(const std::string& position)
    {
        return {{"wmName", "Draft"},      {"wmType", "Text"},  {"wmText", "DRAFT"},
                {"wmColor", "255"},       {"wmDensity", "50"}, {"wmAngle", "0"},
                {"wmPosition", position}, {"wmBorder", "Off"}, {"wmRepeatOnWholePage", "Off"},
                {"wmHorizontal", "0"},    {"wmVertical", "0"}};
    }

    // The fixed clock of 3 February 2025, 14:05, the user "Margaret" and the date order
    // year/month/day.
    static void FixClockAndUser()
    {
        plvtest::FixWallClock(2025, 2, 3, 14, 5);
        PlvSetSetting("UserName", "Margaret");
        PlvSetSetting("Locale_IDATE", "2");
    }
};

// A red text mark at density 50 lies in its ninth of the page in (255, 127, 127), in the box
// that its measured text takes at the left, centre or right and the top, middle or bottom of
// the printable area.
TEST_F(StampsRoadTest, TheWatermarkLiesInItsNinthInItsLightenedColour)
{
    constexpr LONG kPoints = 48;
    std::vector<SIZE> sizes;
    const CSheet sheet = Measure(MarkFont(0), kPoints, {u"DRAFT"}, sizes);
    ASSERT_EQ(sizes.size(), 1u);
    const double em = kPoints * kDpi / 72.0;
    const double width = sheet.printable.cx, height = sheet.printable.cy;
    struct CRow
    {
        const char* position;
        int column, row;
    };
    for (const CRow& row : {CRow{"LeftTop", 1, 1}, CRow{"Top", 2, 1}, CRow{"RightTop", 3, 1},
                            CRow{"Left", 1, 2}, CRow{"Center", 2, 2}, CRow{"Right", 3, 2},
                            CRow{"LeftBottom", 1, 3}, CRow{"Bottom", 2, 3}, CRow{"RightBottom", 3, 3}}) {
        SCOPED_TRACE(row.position);
        ASSERT_NO_FATAL_FAILURE(SetWatermark(RedMark(row.position), kPoints));
        const plvrendertest::CRendering rendering = Print({}, row.position);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u) << "the mark is drawn on the document's page";
        const auto& page = rendering.pages[0];
        const CBox all{0, 0, double(page.image.width), double(page.image.height)};
        const CInk mark = TintIn(page, all);
        ASSERT_GT(mark.tinted, 100u) << "the mark's own colour";
        // Every pixel of the mark is the lightened red: nothing else but the black square.
        const CInk other = InkIn(page, all, [](const unsigned char* p) {
            return !IsWhite(p) && !IsTinted(p) && !(p[0] < 60 && p[1] < 60 && p[2] < 60);
        });
        EXPECT_LT(other.count, mark.tinted / 20) << "pixels of neither the mark nor the square";
        // Its ninth of the printable area.
        const CBox ninth =
            sheet.Box((row.column - 1) * width / 3, (row.row - 1) * height / 3, width / 3, height / 3);
        EXPECT_GE(mark.left, ninth.left - 1);
        EXPECT_LE(mark.right, ninth.right + 1);
        EXPECT_GE(mark.top, ninth.top - 1);
        EXPECT_LE(mark.bottom, ninth.bottom + 1);
        // The text's box at its anchor: the ink fills it but for the glyphs' own bearings.
        const POINT at = Anchor(row.column, row.row, width, height, sizes[0].cx, sizes[0].cy);
        const CBox box = sheet.Box(at.x, at.y, sizes[0].cx, sizes[0].cy);
        EXPECT_GE(mark.left, box.left - 1);
        EXPECT_LE(mark.left, box.left + 0.15 * em);
        EXPECT_LE(mark.right, box.right + 1);
        EXPECT_GE(mark.right, box.right - 0.15 * em);
        EXPECT_GE(mark.top, box.top - 1);
        EXPECT_LE(mark.top, box.top + 0.35 * em);
        EXPECT_LE(mark.bottom, box.bottom + 1);
        EXPECT_GE(mark.bottom, box.bottom - 0.35 * em);
    }
}

// The horizontal offset moves a single mark to the right and the vertical one upwards, each by
// its distance in tenths of a millimetre.
TEST_F(StampsRoadTest, TheOffsetsMoveTheMarkByTheirDistance)
{
    struct CRow
    {
        int horizontal, vertical; // tenths of a millimetre
    };
    const std::vector<CRow> rows = {{0, 0}, {300, 200}, {-450, -150}};
    std::vector<CInk> marks;
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.horizontal) + ", " + std::to_string(row.vertical));
        CValues mark = RedMark("Center");
        mark.push_back({"wmHorizontal", std::to_string(row.horizontal)});
        mark.push_back({"wmVertical", std::to_string(row.vertical)});
        ASSERT_NO_FATAL_FAILURE(SetWatermark(mark, 36));
        const plvrendertest::CRendering rendering = Print({}, "offset" + std::to_string(marks.size()));
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const auto& page = rendering.pages[0];
        marks.push_back(TintIn(page, {0, 0, double(page.image.width), double(page.image.height)}));
        ASSERT_GT(marks.back().tinted, 100u);
    }
    const CInk& still = marks[0];
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const double right = rows[i].horizontal / 254.0 * kDpi, up = rows[i].vertical / 254.0 * kDpi;
        // The box of the ink moves whole: its left and right edges and its top and bottom.
        EXPECT_NEAR(double(marks[i].left) - still.left, right, 1.5);
        EXPECT_NEAR(double(marks[i].right) - still.right, right, 1.5);
        EXPECT_NEAR(double(still.top) - marks[i].top, up, 1.5);
        EXPECT_NEAR(double(still.bottom) - marks[i].bottom, up, 1.5);
        EXPECT_NEAR(double(marks[i].tinted), double(still.tinted), still.tinted * 0.1) << "the same mark";
    }
}

// Repeated over the page, the mark fills the printable area in a grid of its measured box:
// as many columns and rows as it takes to cover the area, the first copy at its top left.
TEST_F(StampsRoadTest, TheRepeatedMarkFillsThePrintableAreaWithItsGrid)
{
    constexpr LONG kPoints = 24;
    // Spaces about the text part the copies of one row.
    const std::u16string text = u"  DRAFT  ";
    std::vector<SIZE> sizes;
    const CSheet sheet = Measure(MarkFont(0), kPoints, {text, u"DRAFT"}, sizes);
    ASSERT_EQ(sizes.size(), 2u);
    const double em = kPoints * kDpi / 72.0;
    const double stepX = sizes[0].cx, stepY = sizes[0].cy, lead = (sizes[0].cx - sizes[1].cx) / 2.0;
    const int columns = int(std::ceil(sheet.printable.cx / stepX)),
              rows = int(std::ceil(sheet.printable.cy / stepY));
    ASSERT_GE(columns, 3);
    ASSERT_GE(rows, 10);

    CValues mark = RedMark("Center");
    mark.push_back({"wmText", Zqpf::WStringToUtf8(text)});
    mark.push_back({"wmRepeatOnWholePage", "On"});
    ASSERT_NO_FATAL_FAILURE(SetWatermark(mark, kPoints));
    const plvrendertest::CRendering rendering = Print({}, "repeated");
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const auto& image = rendering.pages[0].image;

    // The runs of rows and of columns that hold the mark's colour.
    const auto runs = [&](bool alongX, double gap) {
        const unsigned n = alongX ? image.width : image.height, m = alongX ? image.height : image.width;
        std::vector<std::pair<unsigned, unsigned>> found; // first and last
        bool in = false;
        for (unsigned i = 0; i < n; ++i) {
            bool any = false;
            for (unsigned j = 0; j < m && !any; ++j) any = IsTinted(alongX ? image.At(i, j) : image.At(j, i));
            if (any && !in && (found.empty() || i - found.back().second > gap)) found.push_back({i, i});
            if (any) found.back().second = i;
            in = any;
        }
        return found;
    };
    // The glyphs of one copy stand closer together than two copies of a row do.
    const auto rowRuns = runs(false, 0), columnRuns = runs(true, 0.5 * em);
    // A last copy whose glyphs would begin beyond the printable area may or may not show.
    const double deviceEm = em * sheet.dpi / kDpi;
    const int leastRows = (rows - 1) * stepY + 0.3 * deviceEm < sheet.printable.cy ? rows : rows - 1;
    const int leastColumns =
        (columns - 1) * stepX + lead + 0.15 * deviceEm < sheet.printable.cx ? columns : columns - 1;
    ASSERT_GE(int(rowRuns.size()), leastRows) << "a band of copies for every row of the grid";
    ASSERT_LE(int(rowRuns.size()), rows);
    for (size_t k = 0; k < rowRuns.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const double top = sheet.Y(k * stepY);
        EXPECT_GE(rowRuns[k].first, top - 1);
        EXPECT_LE(rowRuns[k].first, top + 0.35 * em);
    }
    ASSERT_GE(int(columnRuns.size()), leastColumns) << "a column of copies for every column of the grid";
    ASSERT_LE(int(columnRuns.size()), columns);
    for (size_t j = 0; j < columnRuns.size(); ++j) {
        SCOPED_TRACE("column " + std::to_string(j));
        const double left = sheet.X(j * stepX + lead);
        EXPECT_GE(columnRuns[j].first, left - 1);
        EXPECT_LE(columnRuns[j].first, left + 0.15 * em);
    }
    // Every cell of the grid inside the area holds a copy.
    for (int k = 0; k < leastRows; ++k)
        for (int j = 0; j < leastColumns; ++j) {
            const CBox cell = sheet.Box(j * stepX, k * stepY, stepX, stepY);
            EXPECT_GT(TintIn(rendering.pages[0], cell).count, 5u)
                << "the copy of column " << j << ", row " << k;
        }
}

// Header and footer items: where each goes, and the text each shows.
class StampsRoadHeaderFooterTest : public StampsRoadTest
{
protected:
    struct CItem
    {
        const char* name; // of its settings: "HF" name "ToPrint" and "HF" name "Position"
        std::u16string text;
    };
    struct CPosition
    {
        const char* keyword;
        int column, row;
    };
    static constexpr CPosition kPositions[6] = {{"LeftTop", 1, 1},  {"Top", 2, 1},
                                                {"RightTop", 3, 1}, {"LeftBottom", 1, 3},
                                                {"Bottom", 2, 3},   {"RightBottom", 3, 3}};

    // The font the items are drawn in: the settings' default face and size.
    static LOGFONTW ItemFont()
    {
        LOGFONTW font{};
        font.lfWeight = 400;
        std::u16string(u"DejaVu Sans").copy(font.lfFaceName, 11);
        return font;
    }
    // Larger than the default, so that the items' widths tell them apart.
    static constexpr LONG kItemPoints = 20;
};

// Each item at each of the six positions: six jobs, each item at another position in each,
// and every position holding one item. The ink of an item fills the box its measured text
// takes at its place in the top or bottom band; nothing but the items and the document's
// square is on the page.
TEST_F(StampsRoadHeaderFooterTest, EveryItemLiesInTheBandOfEveryPosition)
{
    FixClockAndUser();
    ASSERT_NO_FATAL_FAILURE(SetDefaults({{"HFFontSize", std::to_string(kItemPoints)}}));
    const std::vector<CItem> items = {{"UserName", u"Margaret"},      {"UserID", u"Margaret"},
                                      {"DocName", u"Stamped report"}, {"PageNumber", u"Page 1"},
                                      {"Date", u"2025/02/03"},        {"Time", u"14:05"}};
    std::vector<std::u16string> texts;
    for (const CItem& item : items) texts.push_back(item.text);
    std::vector<SIZE> sizes;
    const CSheet sheet = Measure(ItemFont(), kItemPoints, texts, sizes);
    ASSERT_EQ(sizes.size(), items.size());
    const double em = kItemPoints * kDpi / 72.0;
    const double width = sheet.printable.cx, height = sheet.printable.cy;
    for (size_t shift = 0; shift < std::size(kPositions); ++shift) {
        SCOPED_TRACE("job " + std::to_string(shift));
        CValues values;
        for (size_t i = 0; i < items.size(); ++i) {
            values.push_back({std::string("HF") + items[i].name + "ToPrint", "On"});
            values.push_back({std::string("HF") + items[i].name + "Position",
                              kPositions[(i + shift) % std::size(kPositions)].keyword});
        }
        const plvrendertest::CRendering rendering = Print(values, "items" + std::to_string(shift));
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const auto& page = rendering.pages[0];
        unsigned long inBoxes = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const CPosition& position = kPositions[(i + shift) % std::size(kPositions)];
            SCOPED_TRACE(std::string(items[i].name) + " at " + position.keyword);
            const POINT at = Anchor(position.column, position.row, width, height, sizes[i].cx, sizes[i].cy);
            const CBox box = sheet.Box(at.x, at.y, sizes[i].cx, sizes[i].cy);
            const CInk ink = InkIn(page, {box.left - 1, box.top - 1, box.right + 1, box.bottom + 1},
                                   [](const unsigned char* p) { return !IsWhite(p); });
            ASSERT_GT(ink.count, 5u);
            inBoxes += ink.count;
            // The text's own width, but for the glyphs' bearings: the item, not another one.
            EXPECT_LE(ink.left, box.left + 0.2 * em);
            EXPECT_GE(ink.right + 1, box.right - 0.2 * em);
            if (position.row == 1)
                EXPECT_LT(ink.bottom, sheet.Y(height / 6)) << "in the top band";
            else
                EXPECT_GT(ink.top, sheet.Y(height * 5 / 6)) << "in the bottom band";
        }
        // Nothing else but the square of the document.
        const CBox square = sheet.Box(width / 2 - 21, height / 2 - 21, 42, 42);
        const CInk all = InkOf(page);
        const CInk middle =
            InkIn(page, {square.left - 1, square.top - 1, square.right + 1, square.bottom + 1},
                  [](const unsigned char* p) { return !IsWhite(p); });
        EXPECT_EQ(all.count, inBoxes + middle.count) << "ink outside the items' boxes";
    }
}

// The date and the time at one position are one text, joined by " : ": the same pixels as a
// user whose name is that text, printed at that position.
TEST_F(StampsRoadHeaderFooterTest, TheDateAndTheTimeAtOnePlaceAreOneText)
{
    FixClockAndUser();
    ASSERT_NO_FATAL_FAILURE(SetDefaults({{"HFFontSize", std::to_string(kItemPoints)}}));
    const std::u16string joined = u"2025/02/03 : 14:05";
    std::vector<SIZE> sizes;
    const CSheet sheet = Measure(ItemFont(), kItemPoints, {joined}, sizes);
    ASSERT_EQ(sizes.size(), 1u);
    const plvrendertest::CRendering both = Print({{"HFDateToPrint", "On"},
                                                  {"HFTimeToPrint", "On"},
                                                  {"HFDatePosition", "Bottom"},
                                                  {"HFTimePosition", "Bottom"}},
                                                 "date-time");
    PlvSetSetting("UserName", Zqpf::WStringToUtf8(joined));
    const plvrendertest::CRendering named =
        Print({{"HFUserNameToPrint", "On"}, {"HFUserNamePosition", "Bottom"}}, "date-time-named");
    ASSERT_TRUE(both.ok) << both.output;
    ASSERT_TRUE(named.ok) << named.output;
    ASSERT_EQ(both.pages.size(), 1u);
    ASSERT_EQ(named.pages.size(), 1u);
    const auto& a = both.pages[0].image;
    const auto& b = named.pages[0].image;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    const CInk ink = InkOf(both.pages[0], 5 / 6.0, 1);
    ASSERT_GT(ink.count, 20u);
    EXPECT_NEAR(ink.right - ink.left + 1, sheet.Length(sizes[0].cx), 0.4 * kItemPoints * kDpi / 72.0 + 1)
        << "as wide as the joined text";
    EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, sheet.X(sheet.printable.cx / 2.0), 1.5) << "in the middle";
    unsigned long differing = 0;
    for (unsigned y = 0; y < a.height; ++y)
        for (unsigned x = 0; x < a.width; ++x)
            if (IsWhite(a.At(x, y)) != IsWhite(b.At(x, y))) ++differing;
    EXPECT_EQ(differing, 0u) << "the pixels of the text \"2025/02/03 : 14:05\"";
}

// A bitmap mark (black, 0.5 inch square at 96 pixels to the inch) at density 50 lies in the
// middle in grey; at scale 50 it is half as wide; a turned, ringed text lies in its ninth.
TEST_F(StampsRoadTest, TheBitmapAndTheTurnedTextMarkLieWhereTheyShould)
{
    const std::string path = plvtest::Root() + "/mark.bmp";
    WriteBmp(path, 48, 48, 0, [](unsigned, unsigned) { return true; });
    unsigned width100 = 0;
    for (const char* scale : {"100", "50"}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(SetWatermark({{"wmName", "Logo"},
                                              {"wmType", "Bitmap"},
                                              {"wmBitmap", Zqpf::WStringToUtf8(PlvWindowsPath(path))},
                                              {"wmScale", scale},
                                              {"wmDensity", "50"},
                                              {"wmPosition", "Center"},
                                              {"wmRepeatOnWholePage", "Off"}},
                                             48));
        const plvrendertest::CRendering rendering = Print({}, std::string("bitmap-") + scale);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const auto& image = rendering.pages[0].image;
        unsigned grey = 0, left = image.width, right = 0;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x) {
                const unsigned char* p = image.At(x, y);
                if (std::abs(int(p[0]) - 127) <= 10 && std::abs(int(p[1]) - 127) <= 10 &&
                    std::abs(int(p[2]) - 127) <= 10) {
                    ++grey;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_GT(grey, 10u) << "the picture's black lightened to grey";
        EXPECT_NEAR((left + right) / 2.0, image.width / 2.0, 3);
        if (std::string(scale) == "100") {
            width100 = right - left + 1;
            EXPECT_NEAR(width100, kDpi / 2, 3) << "half an inch";
        } else {
            EXPECT_NEAR(right - left + 1, width100 / 2.0, 2);
        }
    }
    CValues turned = RedMark("RightTop");
    turned.push_back({"wmAngle", "45"});
    turned.push_back({"wmBorder", "Circle"});
    ASSERT_NO_FATAL_FAILURE(SetWatermark(turned, 24));
    const plvrendertest::CRendering rendering = Print({}, "turned");
    ASSERT_TRUE(rendering.ok) << rendering.output;
    const CInk ink = InkOf(rendering.pages.at(0));
    ASSERT_GT(ink.tinted, 30u);
    EXPECT_GT(ink.x, 0.5);
    EXPECT_LT(ink.y, 0.5);
}

// A bitmap mark repeated over the page: a picture and the same picture twice across and twice
// down, at twice the size, print the same page, whose printable area holds the picture's
// black at its cells, also when the picture is stretched (four device pixels a picture pixel);
// a 1 x 1 black picture blackens the whole printable area.
TEST_F(StampsRoadTest, TheRepeatedBitmapMarkTilesThePrintableArea)
{
    std::vector<SIZE> sizes;
    const CSheet sheet = Measure(MarkFont(0), 12, {}, sizes);
    constexpr unsigned kWidth = 120, kHeight = 80;
    const auto quarter = [](unsigned x, unsigned y) { return x % kWidth < kWidth / 2 && y % kHeight < kHeight / 2; };
    const auto print = [&](const std::string& path, const std::string& name) {
        plvrendertest::CRendering rendering;
        [&] {
            ASSERT_NO_FATAL_FAILURE(SetWatermark({{"wmName", "Tile"},
                                                  {"wmType", "Bitmap"},
                                                  {"wmBitmap", Zqpf::WStringToUtf8(PlvWindowsPath(path))},
                                                  {"wmScale", "100"},
                                                  {"wmDensity", "100"},
                                                  {"wmRepeatOnWholePage", "On"}},
                                                 48));
            rendering = Print({}, name);
            ASSERT_TRUE(rendering.ok) << rendering.output;
            ASSERT_EQ(rendering.pages.size(), 1u);
        }();
        return rendering;
    };
    const CBox area = sheet.Box(0, 0, sheet.printable.cx, sheet.printable.cy);
    // The black share of the printable area and the rendered pixels that lie wrong in their
    // cells: the cells run from the printable area's corner, each the picture's size on the
    // device, in whole device pixels as the mark is drawn. A rendered pixel that covers only the
    // black quarter of one cell is black, one that covers none of it is white (away from the
    // document's square in the middle).
    const auto check = [&](const plvrendertest::CRenderedPage& page, unsigned pels, const std::string& name) {
        const auto& a = page.image;
        unsigned long black = 0, inside = 0;
        for (unsigned y = 0; y < a.height; ++y)
            for (unsigned x = 0; x < a.width; ++x) {
                if (x < area.left + 1 || x + 1 > area.right - 1 || y < area.top + 1 || y + 1 > area.bottom - 1)
                    continue;
                ++inside;
                if (!IsWhite(a.At(x, y))) ++black;
            }
        // A quarter of every cell is black (the document's small square adds a little).
        EXPECT_NEAR(double(black) / double(inside), 0.25, 0.06) << name;
        const double device = double(sheet.dpi) / kDpi; // device pixels a rendered pixel
        const double cellX = std::floor(1000.0 / pels * kWidth * sheet.dpi / 25.4),
                     cellY = std::floor(1000.0 / pels * kHeight * sheet.dpi / 25.4);
        unsigned long misplaced = 0, judged = 0;
        for (unsigned y = 0; y < a.height; ++y)
            for (unsigned x = 0; x < a.width; ++x) {
                const double left = x * device - sheet.offset.x, top = y * device - sheet.offset.y;
                if (left < 0 || top < 0 || left + device > sheet.printable.cx || top + device > sheet.printable.cy)
                    continue;
                if (std::abs(left + device / 2 - sheet.printable.cx / 2.0) < 40 + device &&
                    std::abs(top + device / 2 - sheet.printable.cy / 2.0) < 40 + device)
                    continue;
                const double u = std::fmod(left, cellX), v = std::fmod(top, cellY);
                if (u + device > cellX || v + device > cellY) continue; // across two cells
                const bool inBlack = u + device <= cellX / 2 && v + device <= cellY / 2;
                const bool inWhite = u >= cellX / 2 || v >= cellY / 2;
                if (!inBlack && !inWhite) continue;
                ++judged;
                if (IsWhite(a.At(x, y)) == inBlack) ++misplaced;
            }
        EXPECT_GT(judged, inside / 4) << name;
        EXPECT_EQ(misplaced, 0u) << name << ": of " << judged;
    };
    // 23,622 pixels a metre: one picture pixel a device pixel at 600 dpi; 5,906: four device
    // pixels a picture pixel, a cell of 479.95 x 319.97 device pixels drawn as 479 x 319.
    for (const unsigned pels : {23622u, 5906u}) {
        const std::string tag = std::to_string(pels);
        const std::string single = plvtest::Root() + "/tile-" + tag + ".bmp";
        WriteBmp(single, kWidth, kHeight, pels, quarter);
        const plvrendertest::CRendering one = print(single, "tiled-" + tag);
        if (one.pages.size() != 1) return;
        check(one.pages[0], pels, tag);
        if (pels != 23622) continue;
        const std::string twice = plvtest::Root() + "/tile4-" + tag + ".bmp";
        WriteBmp(twice, 2 * kWidth, 2 * kHeight, pels, quarter);
        const plvrendertest::CRendering two = print(twice, "tiled4-" + tag);
        if (two.pages.size() != 1) return;
        const auto& a = one.pages[0].image;
        const auto& b = two.pages[0].image;
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        unsigned long differing = 0;
        for (unsigned y = 0; y < a.height; ++y)
            for (unsigned x = 0; x < a.width; ++x)
                if (std::memcmp(a.At(x, y), b.At(x, y), 3) != 0) ++differing;
        EXPECT_EQ(differing, 0u);
    }
    const std::string dot = plvtest::Root() + "/dot.bmp";
    WriteBmp(dot, 1, 1, 3780, [](unsigned, unsigned) { return true; });
    const plvrendertest::CRendering dotted = print(dot, "dotted");
    if (dotted.pages.size() != 1) return;
    const auto& d = dotted.pages[0].image;
    unsigned long white = 0, outside = 0;
    for (unsigned y = 0; y < d.height; ++y)
        for (unsigned x = 0; x < d.width; ++x) {
            const bool in = x >= area.left + 1 && x + 1 <= area.right - 1 && y >= area.top + 1 && y + 1 <= area.bottom - 1;
            if (in && IsWhite(d.At(x, y))) ++white;
            if (!in && x + 1 < area.left - 1 && !IsWhite(d.At(x, y))) ++outside;
        }
    EXPECT_EQ(white, 0u) << "the dot fills the printable area";
    EXPECT_EQ(outside, 0u);
}

} // namespace
