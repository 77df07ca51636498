/*
 * Checks the text that the screen and profile items write for tables of jobs. Rows mostly start
 * from kColourJob and change options through With; Screens and Profiles build the expected
 * attributes. The screen test also prepares the model, with default options for some features, so
 * that it can cover the fallback from the current option to the default. A separate test takes the
 * screen option away altogether.
 */
#include "framework/jobheader/CPjlCommand_Screen.h"

#include "framework/jobheader/testhelpers/item_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::ItemOptions;
using plvtest::RunItem;

// Writes all three attributes whatever the values, so it can't describe a row in which a zero
// leaves one out.
std::string Screens(const std::string& t, const std::string& g, const std::string& i)
{
    return AttrLine("TSCR", t) + AttrLine("GSCR", g) + AttrLine("ISCR", i);
}

std::string Profiles(const std::string& values) // six numbers, 0 leaves the attribute out
{
    // The codes stand in the order in which AppendProfileAttributes lists them, since the numbers
    // are matched to them by position.
    const char* codes[] = {"TCPR", "GCPR", "ICPR", "TUCR", "GUCR", "IUCR"};
    std::string text;
    size_t pos = 0;
    for (const char* code : codes) {
        // Cuts out one number per code. For "1 1 1 0 0 0" the first space is at 1, so the value is
        // "1" and the next search starts at 2. The last number has no space after it: it runs to
        // the end of the text, and the position moves to the end. All six numbers must be given,
        // because a missing one would be read as an empty value, which is not "0" and would add an
        // attribute.
        const size_t end = values.find(' ', pos);
        const std::string value =
            values.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? values.size() : end + 1;
        if (value != "0") text += AttrLine(code, value);
    }
    return text;
}

// Works on its own copy of the base, so kColourJob is the same for each row. It adds or replaces
// options but can't remove one.
ItemOptions With(ItemOptions base, const ItemOptions& changes)
{
    for (const auto& [key, value] : changes) base[key] = value;
    return base;
}

// A recommended colour job of standard quality: the image-type block of the tables.
const ItemOptions kColourJob = {
    {"pfsst_ImagerType", "Brak"}, {"ImageAdjustmentMode", "Recommended"},
    {"OutputColor", "Auto"},      {"ImageQuality", "Standard"},
    {"ImageType", "Photo"},       {"Screen", "Auto"},
    {"GuaranteePrint", "Off"},    {"HalftonePrint", "On"},
};

// Several rows show one option overruling another. "Vireolume" "On" turns the automatic screen (5)
// into the fine one (3) but leaves "Standard" at 5. "GuaranteePrint" "On" gives 1 in standard
// quality, yet 2 with "HighResolution", where the guarantee is forced off. In KVL, "Expert" finds
// a row with "ICMAdjustment" but none with "Recommended", although PCL XL accepts "Recommended".
TEST(CPjlCommandScreenTest, ScreenAttributes)
{
    const auto item = RunItem<CPjlCommand_TSCR>();
    // The second argument is a function that adjusts the model for these rows. The row on defaults
    // relies on it: that row sets just the imager type, the adjustment mode and the colour, and
    // takes its other columns from the default options added there.
    plvtest::RunItemRows(
        {
            {"photo, automatic screen", item, kColourJob, Screens("5", "5", "5")},
            {"BrakV2 presentation", item,
             With(kColourJob, {{"pfsst_ImagerType", "BrakV2"}, {"ImageType", "Presentation"}}),
             Screens("3", "6", "5")},
            {"Brak presentation", item, With(kColourJob, {{"ImageType", "Presentation"}}),
             Screens("5", "5", "5")},
            {"QCILED screens as Brak", item,
             With(kColourJob, {{"pfsst_ImagerType", "QCILED"}, {"Screen", "Fineness"}}),
             Screens("3", "3", "3")},
            {"QCILaser", item, With(kColourJob, {{"pfsst_ImagerType", "QCILaser"}, {"Screen", "Fineness"}}),
             Screens("4", "4", "4")},
            {"fine print mode makes automatic fine", item, With(kColourJob, {{"Vireolume", "On"}}),
             Screens("3", "3", "3")},
            {"fine print mode leaves the standard screen", item,
             With(kColourJob, {{"Vireolume", "On"}, {"Screen", "Standard"}}), Screens("5", "5", "5")},
            {"high resolution: guarantee off whatever it says", item,
             With(kColourJob, {{"ImageQuality", "HighResolution"}, {"GuaranteePrint", "On"}}),
             Screens("2", "2", "2")},
            {"guarantee on", item, With(kColourJob, {{"GuaranteePrint", "On"}}), Screens("1", "1", "1")},
            {"options from the defaults",
             item,
             {{"pfsst_ImagerType", "Brak"}, {"ImageAdjustmentMode", "Recommended"}, {"OutputColor", "Auto"}},
             Screens("5", "5", "5")},
            {"grey when the colour gives nothing", item,
             With(kColourJob, {{"OutputColor", ""}, {"ImageType", "Off"}, {"ImageQuality", "HalfSpeed"}}),
             Screens("5", "5", "5")},
            {"an unnamed colour: no row", item, With(kColourJob, {{"OutputColor", "Color"}}), ""},
            {"an unnamed image type: no row", item, With(kColourJob, {{"ImageType", "Text"}}), ""},
            {"image type off, recommended: no row", item, With(kColourJob, {{"ImageType", "Off"}}), ""},
            {"KVL, general graphics", item, With(kColourJob, {{"GraphicsMode", "General"}}),
             Screens("5", "5", "5"), kPdlKvl},
            {"KVL, expert with the recommended adjustment: nothing", item,
             With(kColourJob, {{"GraphicsMode", "Expert"}}), "", kPdlKvl},
            {"KVL, expert with ICM", item,
             With(kColourJob, {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "ICMAdjustment"}}),
             Screens("5", "5", "5"), kPdlKvl},
            {"KVL, graphics mode missing", item, kColourJob, "", kPdlKvl},
            {"barcode, whatever the imager", item,
             With(kColourJob, {{"BarcodeMode", "On"}, {"pfsst_ImagerType", "Ink"}}),
             Screens("12", "12", "12")},
            {"mono imager prints grey", item,
             With(kColourJob,
                  {{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}, {"Screen", "Gradation"}}),
             Screens("1", "1", "1")},
            {"an imager without tables", item, With(kColourJob, {{"pfsst_ImagerType", "Ink"}}), ""},
            {"imager unreadable", item, With(kColourJob, {{"pfsst_ImagerType", ""}}), ""},
            {"PostScript", item, kColourJob, "", kPdlPostScript},
            {"fax job", item, kColourJob, "", kPdlPcl, "Fax"},
        },
        [](plvtest::CTableModel& model) {
            model.options.erase("");
            // Takes out the options whose value is empty, so that they are missing from the model.
            // Erasing returns the next iterator; stepping the erased one would be invalid, so the
            // loop moves on in its body and not in its header.
            for (auto it = model.options.begin(); it != model.options.end();)
                it = it->second.empty() ? model.options.erase(it) : std::next(it);
            // Defaults for five of the features that the screen selector reads. "OutputColor" gets
            // none, so a job without that option falls to the grey column instead of a default
            // colour.
            model.featureAttributes[{"ImageQuality", "DefaultOption"}] = {"Standard"};
            model.featureAttributes[{"ImageType", "DefaultOption"}] = {"Photo"};
            model.featureAttributes[{"Screen", "DefaultOption"}] = {"Auto"};
            model.featureAttributes[{"GuaranteePrint", "DefaultOption"}] = {"Off"};
            model.featureAttributes[{"HalftonePrint", "DefaultOption"}] = {"On"};
        });
}

TEST(CPjlCommandScreenTest, WithoutAScreenFeatureTheFinePrintModeIsNotRead)
{
    ItemOptions options = With(kColourJob, {{"Vireolume", "On"}});
    // With can't remove a key, so the option is erased by hand. No default for "Screen" is set up
    // here either, so Take fails and MakeSelector skips the block that looks at "Vireolume", even
    // though it is "On".
    options.erase("Screen");
    // No screen: its column stays 0 and no row accepts the job.
    plvtest::RunItemRows({{"no screen", RunItem<CPjlCommand_TSCR>(), options, ""}});
}

// The rows show how the profile depends on the imager type and the kind of content. The same
// standard presentation job gives 26 for text and graphics and 27 for images on "Brak", but 5 and
// 6 on "ZERO". The barcode rows get 14 in colour and nothing in grey, and a barcode job that sets
// no colour gets nothing either.
TEST(CPjlCommandScreenTest, ProfileAttributes)
{
    const auto item = RunItem<CPjlCommand_TCPR>();
    // A KVL job needs "GraphicsMode" for its adjustment column, and "General" gives 1. The PCL XL
    // rows start from kColourJob without it, because AdjustmentOf reads "ImageAdjustmentMode" for
    // them.
    const ItemOptions kvl = With(kColourJob, {{"GraphicsMode", "General"}});
    // These rows pass no function to prepare the model, so the options a row depends on are set in
    // the row itself. With the guarantee on, the expected "1 1 1 0 0 0" stands for three
    // attributes: TCPR, GCPR and ICPR, with no under-colour removal lines.
    plvtest::RunItemRows({
        {"KVL general photo, guarantee off: all six", item, kvl, Profiles("22 22 22 22 22 22"), kPdlKvl},
        {"guarantee on: the zeros are left out", item, With(kvl, {{"GuaranteePrint", "On"}}),
         Profiles("1 1 1 0 0 0"), kPdlKvl},
        {"PCL standard presentation", item, With(kColourJob, {{"ImageType", "Presentation"}}),
         Profiles("26 26 27 26 26 27")},
        {"ZERO standard presentation", item,
         With(kColourJob, {{"ImageType", "Presentation"}, {"pfsst_ImagerType", "ZERO"}}),
         Profiles("5 5 6 5 5 6")},
        {"CMS, high quality, any image type", item,
         With(kColourJob, {{"ImageAdjustmentMode", "CMSAdjustment"},
                           {"ImageQuality", "HighQuality"},
                           {"ImageType", "Off"}}),
         Profiles("29 29 22 29 29 22")},
        {"complementary colours, high resolution", item,
         With(kColourJob,
              {{"ImageAdjustmentMode", "ComplementaryColorConversion"}, {"ImageQuality", "HighResolution"}}),
         Profiles("7 7 7 0 0 0")},
        {"dual colour", item, With(kColourJob, {{"OutputColor", "DualColorCyan"}, {"GuaranteePrint", "On"}}),
         Profiles("7 7 7 0 0 0")},
        {"ICM at half speed: no row", item,
         With(kColourJob, {{"ImageAdjustmentMode", "ICMAdjustment"}, {"ImageQuality", "HalfSpeed"}}), ""},
        {"grey: no row", item, With(kColourJob, {{"OutputColor", "Gray"}}), ""},
        {"an unnamed colour: no row", item, With(kColourJob, {{"OutputColor", "Color"}}), ""},
        {"image type off, recommended: no row", item, With(kColourJob, {{"ImageType", "Off"}}), ""},
        {"mono imager has no profiles", item, With(kColourJob, {{"pfsst_ImagerType", "Mono"}}), ""},
        {"barcode colour", item, With(kColourJob, {{"BarcodeMode", "On"}}),
         AttrLine("TCPR", "14") + AttrLine("GCPR", "14") + AttrLine("ICPR", "14")},
        {"barcode grey: nothing at all", item,
         With(kColourJob, {{"BarcodeMode", "On"}, {"OutputColor", "Gray"}}), ""},
        {"barcode, colour unreadable: nothing", item, {{"BarcodeMode", "On"}}, ""},
        {"PostScript", item, kColourJob, "", kPdlPostScript},
        {"form job", item, kColourJob, "", kPdlKvl, "Form"},
    });
}

} // namespace
} // namespace Zqpf
