/*
 * Checks the text that the resolution item writes for a table of jobs. Most rows start from kJob,
 * change a few options through With, and give the expected text through Lines. The remaining rows
 * list their options in full, because they need a setting to be absent. Between them the rows
 * cover the table lookup, the unreadable settings, barcode mode and the jobs that get no lines.
 */
#include "framework/jobheader/CPjlCommand_Resolution.h"

#include "framework/jobheader/testhelpers/item_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::ItemOptions;
using plvtest::RunItem;
using plvtest::SetLine;

// Takes the base by value, so the shared kJob stays unchanged from row to row. A key in the
// changes replaces the base's value or is added. No key can be removed this way, which is why the
// rows for unreadable settings don't start from kJob.
ItemOptions With(ItemOptions base, const ItemOptions& changes)
{
    for (const auto& [key, value] : changes) base[key] = value;
    return base;
}

// Builds the expected text in the order in which the item writes it: the three variables, then the
// two attributes. Resolution and bits are always written. A null adapt, drdm or ddqm leaves out
// its line, as for an imager type whose row has no quality mode word.
std::string Lines(const std::string& resolution, const std::string& bits, const char* adapt, const char* drdm,
                  const char* ddqm = nullptr)
{
    std::string text = SetLine("RESOLUTION", resolution) + SetLine("BITSPERPIXEL", bits);
    if (adapt) text += SetLine("IMAGEADAPT", adapt);
    if (drdm) text += AttrLine("DRDM", drdm);
    if (ddqm) text += AttrLine("DDQM", ddqm);
    return text;
}

// The base job, which on "Brak" gives 600, 8, ON and RASTER. The guarantee is off, so the ON comes
// from the guarantee; a row that sets "GuaranteePrint" to "On" gets OFF unless the quality is
// "HighQuality".
const ItemOptions kJob = {{"pfsst_ImagerType", "Brak"},
                          {"ImageQuality", "Standard"},
                          {"OutputColor", "Auto"},
                          {"HalftonePrint", "On"},
                          {"GuaranteePrint", "Off"}};

// The barcode rows show the order of the checks in Append. "Brak" gets no DDQM, "ZERO" gets
// STANDARD because it is in the quality mode list, and "Ink" gets the fixed lines although it has
// no table. With no imager type nothing is written, since that read comes before the barcode
// check.
TEST(CPjlCommandResolutionTest, ResolutionAndRenderingModes)
{
    const auto item = RunItem<CPjlCommand_RESOLUTION>();
    // A row gives its name, the item, the options and the expected text, then optionally the PDL
    // kind and the job kind. These are positional, so the fax and form rows must name a PDL kind
    // too.
    plvtest::RunItemRows({
        {"Brak standard colour", item, kJob, Lines("600", "8", "ON", "RASTER")},
        {"Brak guarantee on", item, With(kJob, {{"GuaranteePrint", "On"}}),
         Lines("600", "1", "OFF", "RASTER")},
        {"QCILaser fast", item, With(kJob, {{"pfsst_ImagerType", "QCILaser"}}),
         Lines("300", "8", "ON", "QCIFAST")},
        {"QCILED quality", item,
         With(kJob, {{"pfsst_ImagerType", "QCILED"}, {"ImageQuality", "HighQuality"}}),
         Lines("300", "8", "ON", "QCIQUALITY")},
        {"high quality adapts whatever the guarantee", item,
         With(kJob, {{"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}}),
         Lines("600", "8", "ON", "RASTER")},
        {"high resolution, guarantee unreadable: no adaptation line",
         item,
         {{"pfsst_ImagerType", "Brak"}, {"ImageQuality", "HighResolution"}},
         Lines("1200", "1", nullptr, "RASTER")},
        {"high quality, colour and halftone unreadable",
         item,
         {{"pfsst_ImagerType", "ZERO"}, {"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}},
         Lines("600", "8", "ON", "RASTER", "STANDARD")},
        {"standard, halftone unreadable: the grey rows name it",
         item,
         {{"pfsst_ImagerType", "Brak"},
          {"ImageQuality", "Standard"},
          {"OutputColor", "Gray"},
          {"GuaranteePrint", "On"}},
         ""},
        {"standard colour, halftone unreadable: any halftone",
         item,
         {{"pfsst_ImagerType", "Brak"},
          {"ImageQuality", "Standard"},
          {"OutputColor", "Auto"},
          {"GuaranteePrint", "On"}},
         Lines("600", "1", "OFF", "RASTER")},
        {"half speed has no Brak row", item, With(kJob, {{"ImageQuality", "HalfSpeed"}}), ""},
        {"half speed on BrakV2", item,
         With(kJob, {{"pfsst_ImagerType", "BrakV2"}, {"ImageQuality", "HalfSpeed"}}),
         Lines("600", "8", "ON", "RASTER", "HIGHQUALITY")},
        {"ZERO grey without halftones", item,
         With(kJob, {{"pfsst_ImagerType", "ZERO"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"}}),
         Lines("600", "1", "ON", "RASTER", "STANDARD")},
        {"BrakV2 grey without halftones", item,
         With(kJob, {{"pfsst_ImagerType", "BrakV2"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"}}),
         Lines("600", "8", "ON", "RASTER", "STANDARD")},
        {"dual colour", item, With(kJob, {{"OutputColor", "DualColorRed"}}),
         Lines("600", "8", "ON", "RASTER")},
        {"colour unreadable counts as grey",
         item,
         {{"pfsst_ImagerType", "Mono"},
          {"ImageQuality", "Standard"},
          {"HalftonePrint", "On"},
          {"GuaranteePrint", "On"}},
         Lines("600", "1", "OFF", "RASTER")},
        {"mono in colour: no row", item, With(kJob, {{"pfsst_ImagerType", "Mono"}}), ""},
        {"mono grey", item, With(kJob, {{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}}),
         Lines("600", "1", "ON", "RASTER")},
        {"an unnamed colour: no row", item, With(kJob, {{"OutputColor", "Color"}}), ""},
        {"guarantee unreadable, standard: no row",
         item,
         {{"pfsst_ImagerType", "Brak"}, {"ImageQuality", "Standard"}},
         ""},
        {"quality unreadable: no row", item, {{"pfsst_ImagerType", "Brak"}, {"GuaranteePrint", "Off"}}, ""},
        {"an imager without a table", item, With(kJob, {{"pfsst_ImagerType", "Ink"}}), ""},
        {"imager unreadable", item, {{"ImageQuality", "Standard"}, {"GuaranteePrint", "Off"}}, ""},
        {"barcode, Brak", item, With(kJob, {{"BarcodeMode", "On"}}), Lines("600", "1", "ON", "RASTER")},
        {"barcode, ZERO", item, With(kJob, {{"BarcodeMode", "On"}, {"pfsst_ImagerType", "ZERO"}}),
         Lines("600", "1", "ON", "RASTER", "STANDARD")},
        {"barcode, an imager without tables", item,
         With(kJob, {{"BarcodeMode", "On"}, {"pfsst_ImagerType", "Ink"}}), Lines("600", "1", "ON", "RASTER")},
        {"barcode, imager unreadable", item, {{"BarcodeMode", "On"}}, ""},
        {"KVL", item, kJob, Lines("600", "8", "ON", "RASTER"), kPdlKvl},
        {"PostScript", item, kJob, "", kPdlPostScript},
        {"fax job", item, kJob, "", kPdlPcl, "Fax"},
        {"form job", item, kJob, "", kPdlKvl, "Form"},
    });
}

} // namespace
} // namespace Zqpf
