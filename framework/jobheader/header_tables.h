#pragma once
// The job header's built-in tables of colour profiles, halftone screens and resolutions, one
// set per imager type of the device ("pfsst_ImagerType"). None of these numbers is a setting of
// the description: an item condenses the job's image options into a selector of bit masks, one
// bit per column, and takes the values of the first row that accepts the selector.
//
// Selector columns and their bits:
//   adjustment  1 "Recommended" (PCL XL) or "General" (KVL), 2 "ICMAdjustment",
//               4 "CMSAdjustment", 8 "ComplementaryColorConversion"
//   colour      1 "Auto", 2 "Gray", 4 the six dual colours ("DualColorRed" ...)
//   quality     1 "Standard", 2 "HighQuality", 4 "HighResolution", 8 "HalfSpeed"
//   image type  1 "Standard", 2 "Photo", 4 "Presentation", 8 "Web", 16 "CAD", 32 "POP", 64 "Off"
//   screen      1 "Auto", 2 "Fineness", 4 "Standard", 8 "Gradation"
//   guarantee   1 "On", 2 "Off"      halftone  1 "On", 2 "Off"
// A row accepts a selector when each of its masks shares a bit with the selector's mask of that
// column (kAnyOption accepts every option); a selector column of 0 (an option no column names)
// is accepted by no row of the profile and screen tables. In the resolution tables kAnyOption
// accepts a column of 0 as well (an unread guarantee still gives the high-resolution row). For a selector
// with one bit per column no table has two such rows, so the first is the only one. A value of 0 in a row
// writes no attribute.

#include "platform/types.h"

#include <span>
#include <string>
#include <string_view>

namespace Zqpf {

inline constexpr WORD kAnyOption = 255;

struct ProfileSelector
{
    WORD adjustment, colour, quality, imageType, guarantee;
};
// TCPR, GCPR, ICPR, TUCR, GUCR, IUCR.
struct ProfileRow
{
    WORD adjustment, colour, quality, imageType, guarantee;
    DWORD tcpr, gcpr, icpr, tucr, gucr, iucr;
};

struct ScreenSelector
{
    WORD adjustment, colour, quality, imageType, screen, guarantee, halftone;
};
// TSCR, GSCR, ISCR.
struct ScreenRow
{
    WORD adjustment, colour, quality, imageType, screen, guarantee, halftone;
    DWORD tscr, gscr, iscr;
};

struct ResolutionSelector
{
    WORD quality, colour, halftone, guarantee;
};
// The resolution, the bits per pixel, the rendering-mode code (DRDM: 1 "RASTER", 2 "QCIFAST",
// 4 "QCIQUALITY") and the quality-mode code (DDQM: 1 "STANDARD", 2 "HIGHQUALITY"); a code
// without a word writes no attribute.
struct ResolutionRow
{
    WORD quality, colour, halftone, guarantee;
    DWORD resolution, bitsPerPixel, renderingMode, qualityMode;
};

// The tables of one imager type; an empty span: the type has no such table.
struct ImagerTables
{
    std::string_view imagerType;
    std::span<const ProfileRow> profiles;
    std::span<const ScreenRow> screens;
    std::span<const ResolutionRow> resolutions;
};

// The tables of `imagerType` ("Brak", "QCILED", "QCILaser", "BrakV2", "ZERO", "Mono"); null
// for any other type.
const ImagerTables* FindImagerTables(std::string_view imagerType);
// Every imager type's tables, for the tests of the tables themselves.
std::span<const ImagerTables> AllImagerTables();

// The first row of `rows` that accepts the selector; null when none does.
const ProfileRow* FindProfileRow(std::span<const ProfileRow> rows, const ProfileSelector& selector);
const ScreenRow* FindScreenRow(std::span<const ScreenRow> rows, const ScreenSelector& selector);
const ResolutionRow* FindResolutionRow(std::span<const ResolutionRow> rows,
                                       const ResolutionSelector& selector);

// The words of the codes; false for a code without one.
bool RenderingModeWord(DWORD code, std::string_view& word);
bool QualityModeWord(DWORD code, std::string_view& word);

// The selector bit of an option in a column (0 when the column does not name it).
WORD AdjustmentBit(std::string_view option);       // "ImageAdjustmentMode" of a PCL XL job
WORD ExpertAdjustmentBit(std::string_view option); // "ImageAdjustmentMode" under KVL "Expert"
WORD ColourBit(std::string_view option);
WORD QualityBit(std::string_view option);
WORD ImageTypeBit(std::string_view option);
WORD ScreenBit(std::string_view option);
WORD OnOffBit(std::string_view option); // guarantee and halftone

} // namespace Zqpf
