/*
 * Turns an imager type and the chosen print options into rows of profile, screen and resolution
 * values. Each option word is first mapped to a bit, and a selector holds one such mask per
 * column. The row searches walk a table from the top and return the first row whose masks fit the
 * selector in every column, or null. An unknown word gives 0, which fits nothing except an "any"
 * column of the resolution tables. The tables are constants, the colour screen tables being built
 * at compile time, so returned pointers stay valid.
 */
#include "framework/jobheader/header_tables.h"

#include <array>

namespace Zqpf {

namespace {

// Short name that keeps the table rows narrow; it marks a column that does not narrow the choice.
constexpr WORD A = kAnyOption;

// Quality masks of the tables: 11 "Standard", "HighQuality" and "HalfSpeed"; 3 "Standard" and
// "HighQuality".
constexpr WORD Q11 = 1 | 2 | 8;
// Rows with this mask leave out "HalfSpeed" (8). In the profile tables that quality therefore has
// rows only for "Recommended" with "Auto" colour.
constexpr WORD Q3 = 1 | 2;

// The profile tables share their masks: adjustment, colour, quality, image type, guarantee.
constexpr std::array<ProfileRow, 30> kProfileStandard = {{
    {1, 1, Q11, 1, 2, 24, 24, 25, 24, 24, 25},  {1, 1, Q11, 4, 2, 26, 26, 27, 26, 26, 27},
    {1, 1, Q11, 2, 2, 22, 22, 22, 22, 22, 22},  {1, 1, Q11, 8, 2, 23, 23, 23, 23, 23, 23},
    {1, 1, Q11, 32, 2, 32, 32, 32, 32, 32, 32}, {1, 1, Q11, 16, 2, 36, 36, 36, 36, 36, 36},
    {1, 1, 1, 1, 1, 3, 3, 4, 0, 0, 0},          {1, 1, 1, 4, 1, 5, 5, 6, 0, 0, 0},
    {1, 1, 1, 2, 1, 1, 1, 1, 0, 0, 0},          {1, 1, 1, 8, 1, 2, 2, 2, 0, 0, 0},
    {1, 1, 1, 32, 1, 11, 11, 11, 0, 0, 0},      {1, 1, 1, 16, 1, 13, 13, 13, 0, 0, 0},
    {1, 1, 4, 1, A, 3, 3, 4, 0, 0, 0},          {1, 1, 4, 4, A, 5, 5, 6, 0, 0, 0},
    {1, 1, 4, 2, A, 1, 1, 1, 0, 0, 0},          {1, 1, 4, 8, A, 2, 2, 2, 0, 0, 0},
    {1, 1, 4, 32, A, 11, 11, 11, 0, 0, 0},      {1, 1, 4, 16, A, 13, 13, 13, 0, 0, 0},
    {2, 1, Q3, A, 2, 29, 29, 22, 29, 29, 22},   {2, 1, 1, A, 1, 8, 8, 1, 0, 0, 0},
    {2, 1, 4, A, A, 8, 8, 1, 0, 0, 0},          {4, 1, Q3, A, 2, 29, 29, 22, 29, 29, 22},
    {4, 1, 1, A, 1, 8, 8, 1, 0, 0, 0},          {4, 1, 4, A, A, 8, 8, 1, 0, 0, 0},
    {8, 1, Q3, A, 2, 28, 28, 28, 28, 28, 28},   {8, 1, 1, A, 1, 7, 7, 7, 0, 0, 0},
    {8, 1, 4, A, A, 7, 7, 7, 0, 0, 0},          {A, 4, Q3, A, 2, 28, 28, 28, 28, 28, 28},
    {A, 4, 1, A, 1, 7, 7, 7, 0, 0, 0},          {A, 4, 4, A, A, 7, 7, 7, 0, 0, 0},
}};

// The masks and their order equal those of kProfileStandard; only the ten rows for guarantee "Off"
// (2) have other values. Here such a row repeats the first three numbers of its "On" counterpart:
// 3, 3, 4, 3, 3, 4 against 3, 3, 4, 0, 0, 0. Neither table has a row for colour 2, so "Gray" finds
// no profile.
constexpr std::array<ProfileRow, 30> kProfileZero = {{
    {1, 1, Q11, 1, 2, 3, 3, 4, 3, 3, 4},        {1, 1, Q11, 4, 2, 5, 5, 6, 5, 5, 6},
    {1, 1, Q11, 2, 2, 1, 1, 1, 1, 1, 1},        {1, 1, Q11, 8, 2, 2, 2, 2, 2, 2, 2},
    {1, 1, Q11, 32, 2, 11, 11, 11, 11, 11, 11}, {1, 1, Q11, 16, 2, 13, 13, 13, 13, 13, 13},
    {1, 1, 1, 1, 1, 3, 3, 4, 0, 0, 0},          {1, 1, 1, 4, 1, 5, 5, 6, 0, 0, 0},
    {1, 1, 1, 2, 1, 1, 1, 1, 0, 0, 0},          {1, 1, 1, 8, 1, 2, 2, 2, 0, 0, 0},
    {1, 1, 1, 32, 1, 11, 11, 11, 0, 0, 0},      {1, 1, 1, 16, 1, 13, 13, 13, 0, 0, 0},
    {1, 1, 4, 1, A, 3, 3, 4, 0, 0, 0},          {1, 1, 4, 4, A, 5, 5, 6, 0, 0, 0},
    {1, 1, 4, 2, A, 1, 1, 1, 0, 0, 0},          {1, 1, 4, 8, A, 2, 2, 2, 0, 0, 0},
    {1, 1, 4, 32, A, 11, 11, 11, 0, 0, 0},      {1, 1, 4, 16, A, 13, 13, 13, 0, 0, 0},
    {2, 1, Q3, A, 2, 8, 8, 1, 8, 8, 1},         {2, 1, 1, A, 1, 8, 8, 1, 0, 0, 0},
    {2, 1, 4, A, A, 8, 8, 1, 0, 0, 0},          {4, 1, Q3, A, 2, 8, 8, 1, 8, 8, 1},
    {4, 1, 1, A, 1, 8, 8, 1, 0, 0, 0},          {4, 1, 4, A, A, 8, 8, 1, 0, 0, 0},
    {8, 1, Q3, A, 2, 7, 7, 7, 7, 7, 7},         {8, 1, 1, A, 1, 7, 7, 7, 0, 0, 0},
    {8, 1, 4, A, A, 7, 7, 7, 0, 0, 0},          {A, 4, Q3, A, 2, 7, 7, 7, 7, 7, 7},
    {A, 4, 1, A, 1, 7, 7, 7, 0, 0, 0},          {A, 4, 4, A, A, 7, 7, 7, 0, 0, 0},
}};

// The screen tables of the colour imagers are made of two kinds of block with the values of
// their table:
//   a general block G(adjustment, colour), six rows for every image type and halftone;
//   the image-type block T of the recommended colour settings, 41 rows, one per image type of
//   each line below ("CAD" is screened like "Fineness" when the screen is "Auto").
// A table is G(1, 2), T, G(2, 1), G(4, 1), G(8, 1), G(any, 4). The "ZERO" imager's first block
// takes the screens of the "Off" guarantee with halftones only and has one row more for the
// "Standard" quality without halftones.
struct Screen
{
    DWORD tscr, gscr, iscr;
};
// Most cases use one screen number for all three fields; only the presentation values of some
// tables differ between them.
constexpr Screen Same(DWORD value)
{
    return {value, value, value};
}
struct ScreenValues
{
    // With the guarantee "Off" and a quality in Q11, v1 serves the screens "Auto" and "Standard",
    // v2 "Fineness" and v3 "Gradation". v4 serves "Standard" quality with the guarantee "On". For
    // "HighResolution", v6 serves "Fineness" and v5 the other screens. `presentation` replaces v1
    // for that image type when the screen is "Auto".
    Screen v1, v2, v3, v4, v5, v6, presentation;
};

// Image types of the T block.
constexpr WORD kStandard = 1, kPhoto = 2, kPresentation = 4, kWeb = 8, kCad = 16, kPop = 32;
// "CAD" is missing here because it joins the "Fineness" rows when the screen is "Auto". The image
// type "Off" (64) is in neither list, so it finds no row in this block.
constexpr WORD kFiveTypes[] = {kStandard, kPhoto, kPresentation, kWeb, kPop};
constexpr WORD kSixTypes[] = {kStandard, kPhoto, kPresentation, kWeb, kCad, kPop};

// Screens: 5 "Auto" and "Standard"; 13 "Auto", "Standard" and "Gradation"; 3 "Auto" and
// "Fineness"; 12 "Standard" and "Gradation".
template <size_t N> struct ScreenTableBuilder
{
    std::array<ScreenRow, N> rows{};
    // The number of rows filled so far and the index of the next one. It must equal N when the
    // table is done.
    size_t count = 0;

    constexpr void Add(WORD adjustment, WORD colour, WORD quality, WORD imageType, WORD screen,
                       WORD guarantee, WORD halftone, Screen value)
    {
        // One row too many also stops the build, since a constant expression may not write past
        // the end of the array.
        rows[count++] = {adjustment, colour,   quality,    imageType,  screen,
                         guarantee,  halftone, value.tscr, value.gscr, value.iscr};
    }
    constexpr void General(WORD adjustment, WORD colour, const ScreenValues& v, bool zeroImager)
    {
        // Halftone "On" (1) only for this imager; the row added below covers "Off" for "Standard"
        // quality.
        const WORD offGuaranteeHalftone = zeroImager ? 1 : A;
        Add(adjustment, colour, Q11, A, 5, 2, offGuaranteeHalftone, v.v1);
        Add(adjustment, colour, Q11, A, 2, 2, offGuaranteeHalftone, v.v2);
        Add(adjustment, colour, Q11, A, 8, 2, offGuaranteeHalftone, v.v3);
        // The guarantee "On" has a row for "Standard" quality but none for "HighQuality" or
        // "HalfSpeed", so those pairs find nothing in this block.
        Add(adjustment, colour, 1, A, A, 1, A, v.v4);
        // Grey without halftones takes the same screen as under the guarantee. This goes with
        // kResolutionZero, where that case has 1 bit per pixel instead of 8.
        if (zeroImager) Add(adjustment, colour, 1, A, A, 2, 2, v.v4);
        Add(adjustment, colour, 4, A, 13, A, A, v.v5);
        Add(adjustment, colour, 4, A, 2, A, A, v.v6);
    }
    constexpr void ImageTypes(const ScreenValues& v)
    {
        // The only place where `presentation` is used: an explicit "Standard" screen takes v1 for
        // that image type as well, in the next loop.
        for (const WORD type : kFiveTypes)
            Add(1, 1, Q11, type, 1, 2, A, type == kPresentation ? v.presentation : v.v1);
        for (const WORD type : kSixTypes) Add(1, 1, Q11, type, 4, 2, A, v.v1);
        for (const WORD type : kFiveTypes) Add(1, 1, Q11, type, 2, 2, A, v.v2);
        // Mask 3 joins "Auto" and "Fineness", so "CAD" with "Auto" gets v2. The row count still
        // comes to 41: 5 + 6 + 5 + 1 + 6 + 6 + 5 + 1 + 5 + 1.
        Add(1, 1, Q11, kCad, 3, 2, A, v.v2);
        for (const WORD type : kSixTypes) Add(1, 1, Q11, type, 8, 2, A, v.v3);
        for (const WORD type : kSixTypes) Add(1, 1, 1, type, A, 1, A, v.v4);
        for (const WORD type : kFiveTypes) Add(1, 1, 4, type, 13, A, A, v.v5);
        // Without "Auto" in this mask (12 instead of 13), "CAD" falls to v6 in the last row below.
        Add(1, 1, 4, kCad, 12, A, A, v.v5);
        for (const WORD type : kFiveTypes) Add(1, 1, 4, type, 2, A, A, v.v6);
        Add(1, 1, 4, kCad, 3, A, A, v.v6);
    }
};

template <size_t N>
constexpr std::array<ScreenRow, N> ColourScreenTable(const ScreenValues& v, bool zeroImager)
{
    ScreenTableBuilder<N> table;
    // Only this block can take the extra row: 5 general blocks of 6 rows and 41 image-type rows
    // make 71, or 72 with it. A new row in either block means changing the sizes passed as N.
    table.General(1, 2, v, zeroImager);
    table.ImageTypes(v);
    table.General(2, 1, v, false);
    table.General(4, 1, v, false);
    table.General(8, 1, v, false);
    table.General(A, 4, v, false);
    // A count that does not fill the table stops the build: the array would end in empty rows.
    if (table.count != N) throw "screen table of the wrong size";
    return table.rows;
}

constexpr ScreenValues kBrakScreens = {Same(5), Same(3), Same(6), Same(1), Same(2), Same(11), Same(5)};
// v1 and v2 are both 4, so "Fineness" gives the same screen as "Auto" and "Standard" until
// "HighResolution" is chosen.
constexpr ScreenValues kQciLaserScreens = {Same(4), Same(4), Same(6), Same(1), Same(2), Same(11), Same(4)};
// Differs from kBrakScreens only in `presentation`, which mixes the values of v2, v3 and v1: tscr
// 3, gscr 6, iscr 5.
constexpr ScreenValues kBrakV2Screens = {Same(5), Same(3), Same(6), Same(1), Same(2), Same(11), {3, 6, 5}};
constexpr ScreenValues kZeroScreens = kBrakV2Screens;

constexpr auto kScreenBrak = ColourScreenTable<71>(kBrakScreens, false);
constexpr auto kScreenQciLaser = ColourScreenTable<71>(kQciLaserScreens, false);
constexpr auto kScreenBrakV2 = ColourScreenTable<71>(kBrakV2Screens, false);
// Shares its values with kScreenBrakV2; the flag alone makes the difference, in the first block.
constexpr auto kScreenZero = ColourScreenTable<72>(kZeroScreens, true);

// The monochrome imager screens grey only.
constexpr std::array<ScreenRow, 4> kScreenMono = {{
    {1, 2, Q11, A, 2, A, A, 2, 2, 2},
    {1, 2, Q11, A, 8, A, A, 1, 1, 1},
    {1, 2, 4, A, 13, A, A, 2, 2, 2},
    {1, 2, 4, A, 2, A, A, 11, 11, 11},
}};

// Resolution tables: quality, colour, halftone, guarantee; resolution, bits per pixel, DRDM
// code, DDQM code. Colour 5 is "Auto" and the dual colours.
constexpr DWORD kRaster = 1, kQciFast = 2, kQciQuality = 4;
// kNoMode has no entry in kQualityModes, so QualityModeWord returns false for it.
constexpr DWORD kNoMode = 0, kStandardMode = 1, kHighQualityMode = 2;

// There is no row for "HalfSpeed" (8), so that quality finds no resolution here or in
// kResolutionQci.
constexpr std::array<ResolutionRow, 8> kResolutionBrak = {{
    {1, 5, A, 2, 600, 8, kRaster, kNoMode},
    {1, 5, A, 1, 600, 1, kRaster, kNoMode},
    {1, 2, 1, 2, 600, 8, kRaster, kNoMode},
    {1, 2, 1, 1, 600, 1, kRaster, kNoMode},
    {1, 2, 2, 2, 600, 8, kRaster, kNoMode},
    {1, 2, 2, 1, 600, 1, kRaster, kNoMode},
    {2, A, A, A, 600, 8, kRaster, kNoMode},
    {4, A, A, A, 1200, 1, kRaster, kNoMode},
}};
// 300 dpi at 8 bits goes with the two QCI codes. The guarantee "On" and "HighResolution" go back
// to kRaster at 1 bit per pixel.
constexpr std::array<ResolutionRow, 8> kResolutionQci = {{
    {1, 5, A, 2, 300, 8, kQciFast, kNoMode},
    {1, 5, A, 1, 600, 1, kRaster, kNoMode},
    {1, 2, 1, 2, 300, 8, kQciFast, kNoMode},
    {1, 2, 1, 1, 600, 1, kRaster, kNoMode},
    {1, 2, 2, 2, 300, 8, kQciFast, kNoMode},
    {1, 2, 2, 1, 600, 1, kRaster, kNoMode},
    {2, A, A, A, 300, 8, kQciQuality, kNoMode},
    {4, A, A, A, 1200, 1, kRaster, kNoMode},
}};
// Equals kResolutionBrakV2 except for grey with halftone and guarantee both "Off", which has 1 bit
// per pixel here and 8 there.
constexpr std::array<ResolutionRow, 9> kResolutionZero = {{
    {1, 5, A, 2, 600, 8, kRaster, kStandardMode},
    {1, 5, A, 1, 600, 1, kRaster, kStandardMode},
    {1, 2, 1, 2, 600, 8, kRaster, kStandardMode},
    {1, 2, 1, 1, 600, 1, kRaster, kStandardMode},
    {1, 2, 2, 2, 600, 1, kRaster, kStandardMode},
    {1, 2, 2, 1, 600, 1, kRaster, kStandardMode},
    {2, A, A, A, 600, 8, kRaster, kStandardMode},
    {4, A, A, A, 1200, 1, kRaster, kStandardMode},
    {8, A, A, A, 600, 8, kRaster, kHighQualityMode},
}};
// The last row is the only one with kHighQualityMode, and it is chosen by "HalfSpeed" (8);
// "HighQuality" (2) stays at kStandardMode.
constexpr std::array<ResolutionRow, 9> kResolutionBrakV2 = {{
    {1, 5, A, 2, 600, 8, kRaster, kStandardMode},
    {1, 5, A, 1, 600, 1, kRaster, kStandardMode},
    {1, 2, 1, 2, 600, 8, kRaster, kStandardMode},
    {1, 2, 1, 1, 600, 1, kRaster, kStandardMode},
    {1, 2, 2, 2, 600, 8, kRaster, kStandardMode},
    {1, 2, 2, 1, 600, 1, kRaster, kStandardMode},
    {2, A, A, A, 600, 8, kRaster, kStandardMode},
    {4, A, A, A, 1200, 1, kRaster, kStandardMode},
    {8, A, A, A, 600, 8, kRaster, kHighQualityMode},
}};
// At "Standard" quality only "Gray" has rows, while "HighResolution" takes any colour. The other
// two qualities find nothing.
constexpr std::array<ResolutionRow, 5> kResolutionMono = {{
    {1, 2, 1, 2, 600, 1, kRaster, kNoMode},
    {1, 2, 1, 1, 600, 1, kRaster, kNoMode},
    {1, 2, 2, 2, 600, 1, kRaster, kNoMode},
    {1, 2, 2, 1, 600, 1, kRaster, kNoMode},
    {4, A, A, A, 1200, 1, kRaster, kNoMode},
}};

// Rows may share tables: "QCILED" pairs the screens of "Brak" with the resolutions of "QCILaser".
// "Mono" has no profile rows, so a profile search there returns null.
const ImagerTables kImagerTables[] = {
    {"Brak", kProfileStandard, kScreenBrak, kResolutionBrak},
    {"QCILED", kProfileStandard, kScreenBrak, kResolutionQci},
    {"QCILaser", kProfileStandard, kScreenQciLaser, kResolutionQci},
    {"BrakV2", kProfileStandard, kScreenBrakV2, kResolutionBrakV2},
    {"ZERO", kProfileZero, kScreenZero, kResolutionZero},
    {"Mono", {}, kScreenMono, kResolutionMono},
};

struct OptionBit
{
    std::string_view option;
    WORD bit;
};
// The comparison is exact and case-sensitive. An unknown or empty option gives 0, which callers
// can tell from a match because every listed bit is non-zero.
WORD FindBit(std::span<const OptionBit> column, std::string_view option)
{
    for (const OptionBit& row : column)
        if (row.option == option) return row.bit;
    return 0;
}

constexpr OptionBit kAdjustments[] = {
    {"Recommended", 1}, {"ICMAdjustment", 2}, {"CMSAdjustment", 4}, {"ComplementaryColorConversion", 8}};
// "Recommended" gives 0 through this list. The other words keep the bits of kAdjustments, so both
// lists fit the same table rows.
constexpr OptionBit kExpertAdjustments[] = {
    {"ICMAdjustment", 2}, {"CMSAdjustment", 4}, {"ComplementaryColorConversion", 8}};
// The six dual colours share one bit, so no table row can tell them apart.
constexpr OptionBit kColours[] = {
    {"Auto", 1},          {"Gray", 2},          {"DualColorRed", 4},     {"DualColorGreen", 4},
    {"DualColorBlue", 4}, {"DualColorCyan", 4}, {"DualColorMagenta", 4}, {"DualColorYellow", 4},
};
constexpr OptionBit kQualities[] = {
    {"Standard", 1}, {"HighQuality", 2}, {"HighResolution", 4}, {"HalfSpeed", 8}};
// No table row names "Off" (64) by itself; only rows open to any image type can fit it.
constexpr OptionBit kImageTypes[] = {{"Standard", 1}, {"Photo", 2}, {"Presentation", 4}, {"Web", 8},
                                     {"CAD", 16},     {"POP", 32},  {"Off", 64}};
constexpr OptionBit kScreens[] = {{"Auto", 1}, {"Fineness", 2}, {"Standard", 4}, {"Gradation", 8}};
constexpr OptionBit kOnOff[] = {{"On", 1}, {"Off", 2}};

struct CodeWord
{
    DWORD code;
    std::string_view word;
};
constexpr CodeWord kRenderingModes[] = {
    {kRaster, "RASTER"}, {kQciFast, "QCIFAST"}, {kQciQuality, "QCIQUALITY"}};
constexpr CodeWord kQualityModes[] = {{kStandardMode, "STANDARD"}, {kHighQualityMode, "HIGHQUALITY"}};

// `word` is left unchanged when the code is not in the table.
bool FindCodeWord(std::span<const CodeWord> table, DWORD code, std::string_view& word)
{
    for (const CodeWord& row : table) {
        if (row.code == code) {
            word = row.word;
            return true;
        }
    }
    return false;
}

// A row mask accepts a selector mask when they share a bit.
constexpr bool Accepts(WORD row, WORD selector)
{
    // Accepts(11, 8) is true and Accepts(11, 4) is false. A selector of 0 shares no bit with any
    // row, so even an "any" column refuses it.
    return (row & selector) != 0;
}
// The resolution tables' "any" also accepts a setting that could not be read: the resolution
// of the high-resolution and high-quality rows does not depend on it.
constexpr bool AcceptsOrAny(WORD row, WORD selector)
{
    // Example: "HighResolution" with colour, halftone and guarantee all 0 still finds its 1200 dpi
    // row. An unread quality finds none, because every resolution row names its quality.
    return row == kAnyOption || Accepts(row, selector);
}

} // namespace

// The name must match exactly. The result points into the constant array, so the caller does not
// own it, and null means an unknown imager.
const ImagerTables* FindImagerTables(std::string_view imagerType)
{
    for (const ImagerTables& tables : kImagerTables)
        if (tables.imagerType == imagerType) return &tables;
    return nullptr;
}

std::span<const ImagerTables> AllImagerTables()
{
    return kImagerTables;
}

// Example in kProfileStandard: "Recommended", "Auto", "Standard", "Photo" and guarantee "Off" give
// 1, 1, 1, 2, 2. The first two rows fail on the image type and the third fits, with 22 in all six
// values. With the guarantee "On" the search goes on to the ninth row: 1, 1, 1, 0, 0, 0.
const ProfileRow* FindProfileRow(std::span<const ProfileRow> rows, const ProfileSelector& s)
{
    for (const ProfileRow& r : rows)
        if (Accepts(r.adjustment, s.adjustment) && Accepts(r.colour, s.colour) &&
            Accepts(r.quality, s.quality) && Accepts(r.imageType, s.imageType) &&
            Accepts(r.guarantee, s.guarantee))
            return &r;
    return nullptr;
}

// Example in kScreenBrakV2: "Recommended", "Auto" colour, "Standard" quality and guarantee "Off"
// with screen "Auto" give 3, 6, 5 for "Presentation" but 3, 3, 3 for "CAD". The first block is
// passed over because its colour is 2. A halftone of 0 finds no row at all.
const ScreenRow* FindScreenRow(std::span<const ScreenRow> rows, const ScreenSelector& s)
{
    for (const ScreenRow& r : rows)
        if (Accepts(r.adjustment, s.adjustment) && Accepts(r.colour, s.colour) &&
            Accepts(r.quality, s.quality) && Accepts(r.imageType, s.imageType) &&
            Accepts(r.screen, s.screen) && Accepts(r.guarantee, s.guarantee) &&
            Accepts(r.halftone, s.halftone))
            return &r;
    return nullptr;
}

// Example in kResolutionQci: "Standard" quality, "Auto" colour and guarantee "Off" fit the first
// row whatever the halftone is, giving 300 dpi, 8 bits and kQciFast. "Gray" needs a known halftone
// as well, since its rows name one.
const ResolutionRow* FindResolutionRow(std::span<const ResolutionRow> rows, const ResolutionSelector& s)
{
    for (const ResolutionRow& r : rows)
        if (AcceptsOrAny(r.quality, s.quality) && AcceptsOrAny(r.colour, s.colour) &&
            AcceptsOrAny(r.halftone, s.halftone) && AcceptsOrAny(r.guarantee, s.guarantee))
            return &r;
    return nullptr;
}

// Gives "QCIFAST" for 2, for example; a code outside the list returns false and leaves `word`
// alone.
bool RenderingModeWord(DWORD code, std::string_view& word)
{
    return FindCodeWord(kRenderingModes, code, word);
}

// False is the normal answer for rows of the tables that use kNoMode, not only for unknown codes.
bool QualityModeWord(DWORD code, std::string_view& word)
{
    return FindCodeWord(kQualityModes, code, word);
}

WORD AdjustmentBit(std::string_view option)
{
    return FindBit(kAdjustments, option);
}
// Use this where "Recommended" must not count as a choice: it returns 0 for it, while
// AdjustmentBit returns 1.
WORD ExpertAdjustmentBit(std::string_view option)
{
    return FindBit(kExpertAdjustments, option);
}
WORD ColourBit(std::string_view option)
{
    return FindBit(kColours, option);
}
WORD QualityBit(std::string_view option)
{
    return FindBit(kQualities, option);
}
WORD ImageTypeBit(std::string_view option)
{
    return FindBit(kImageTypes, option);
}
WORD ScreenBit(std::string_view option)
{
    return FindBit(kScreens, option);
}
// The guarantee and halftone columns share these bits, 1 for "On" and 2 for "Off"; any other word
// gives 0.
WORD OnOffBit(std::string_view option)
{
    return FindBit(kOnOff, option);
}

} // namespace Zqpf
