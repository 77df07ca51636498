/*
 * Checks the built-in tables through their lookup functions. The first test fixes the size of each
 * table and which imager types share storage. The next ones send selectors through the tables: in
 * bulk, to prove that one bit per column never fits two rows, then with a column of 0, then as
 * picked examples with their values. The last test covers the steps around a lookup, from option
 * name to bit and from code to word.
 */
#include "framework/jobheader/header_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

// Every single bit of a column of the given width.
std::vector<WORD> Bits(int count)
{
    std::vector<WORD> bits;
    for (int i = 0; i < count; ++i) bits.push_back(static_cast<WORD>(1u << i));
    return bits;
}

TEST(HeaderTablesTest, EachImagerTypeHasItsTables)
{
    struct Row
    {
        const char* imager;
        // Exact row counts, so adding or removing a table row means changing the number here too.
        // "Mono" has no profile table, hence its 0.
        size_t profiles, screens, resolutions;
    } rows[] = {
        {"Brak", 30, 71, 8},   {"QCILED", 30, 71, 8}, {"QCILaser", 30, 71, 8},
        {"BrakV2", 30, 71, 9}, {"ZERO", 30, 72, 9},   {"Mono", 0, 4, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.imager);
        const ImagerTables* tables = FindImagerTables(row.imager);
        // A null must end the test here, because the next lines dereference the pointer.
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(tables->profiles.size(), row.profiles);
        EXPECT_EQ(tables->screens.size(), row.screens);
        EXPECT_EQ(tables->resolutions.size(), row.resolutions);
    }
    EXPECT_EQ(FindImagerTables("brak"), nullptr) << "imager types are exact";
    EXPECT_EQ(FindImagerTables(""), nullptr);
    EXPECT_EQ(FindImagerTables("Laser"), nullptr);
    // The two QCI imagers share the resolution table, the LED one screens as "Brak".
    EXPECT_EQ(FindImagerTables("QCILED")->screens.data(), FindImagerTables("Brak")->screens.data());
    // Compares addresses, not contents: equal pointers show that both types use one array, so an
    // edit for one changes the other as well.
    EXPECT_EQ(FindImagerTables("QCILED")->resolutions.data(),
              FindImagerTables("QCILaser")->resolutions.data());
    EXPECT_NE(FindImagerTables("ZERO")->profiles.data(), FindImagerTables("Brak")->profiles.data());
}

// How many rows of `rows` accept `selector`.
template <typename Row, typename Selector, typename Find>
size_t Matches(std::span<const Row> rows, const Selector& selector, Find find)
{
    // A lookup returns the first match, so the search restarts just behind each hit: a hit at
    // index 4 continues with the subspan from index 5. The index is taken from the original array,
    // where every hit lies. A hit on the last row leaves an empty span, which ends the loop.
    size_t count = 0;
    for (const Row* row = find(rows, selector); row;
         row = find(rows.subspan(row - rows.data() + 1), selector))
        ++count;
    return count;
}

// Any selector with one bit per column is accepted by at most one row of a table, so the first
// match is the only one and the order of the rows changes nothing.
TEST(HeaderTablesTest, NoSelectorMatchesTwoRows)
{
    for (const ImagerTables& tables : AllImagerTables()) {
        SCOPED_TRACE(std::string(tables.imagerType));
        size_t profileMatches = 0, screenMatches = 0;
        // The widths are the option bits per column: 4 x 3 x 4 x 7 x 2 gives 672 profile
        // selectors, and the two inner loops turn each into 8 screen selectors, 5376 per imager
        // type. A new option bit needs a larger width here, or it goes untested.
        for (WORD a : Bits(4))
            for (WORD c : Bits(3))
                for (WORD q : Bits(4))
                    for (WORD t : Bits(7))
                        for (WORD g : Bits(2)) {
                            const size_t profiles =
                                Matches(tables.profiles, ProfileSelector{a, c, q, t, g}, FindProfileRow);
                            EXPECT_LE(profiles, 1u) << a << " " << c << " " << q << " " << t << " " << g;
                            profileMatches += profiles;
                            for (WORD s : Bits(4))
                                for (WORD h : Bits(2)) {
                                    const size_t screens = Matches(
                                        tables.screens, ScreenSelector{a, c, q, t, s, g, h}, FindScreenRow);
                                    EXPECT_LE(screens, 1u) << a << " " << c << " " << q << " " << t << " "
                                                           << s << " " << g << " " << h;
                                    screenMatches += screens;
                                }
                        }
        // Every row serves some selector.
        EXPECT_GE(profileMatches, tables.profiles.size());
        EXPECT_GE(screenMatches, tables.screens.size());
        // ResolutionSelector starts with the quality and has no adjustment, image type or screen,
        // so 48 selectors cover it. Its fields are all WORD, so a swapped order would still
        // compile.
        for (WORD q : Bits(4))
            for (WORD c : Bits(3))
                for (WORD h : Bits(2))
                    for (WORD g : Bits(2))
                        EXPECT_LE(
                            Matches(tables.resolutions, ResolutionSelector{q, c, h, g}, FindResolutionRow),
                            1u);
    }
}

TEST(HeaderTablesTest, AColumnOfZeroMatchesNoRow)
{
    for (const ImagerTables& tables : AllImagerTables()) {
        SCOPED_TRACE(std::string(tables.imagerType));
        EXPECT_EQ(FindProfileRow(tables.profiles, {1, 1, 1, 1, 0}), nullptr);
        // Adjustment 0 shares no bit even with kAnyOption, since 255 & 0 is 0. The other columns
        // ask for a dual colour at high resolution.
        EXPECT_EQ(FindProfileRow(tables.profiles, {0, 4, 4, 1, 1}), nullptr)
            << "not even a row of any adjustment";
        EXPECT_EQ(FindScreenRow(tables.screens, {1, 1, 1, 1, 0, 2, 1}), nullptr);
        EXPECT_EQ(FindScreenRow(tables.screens, {1, 2, 4, 1, 2, 1, 0}), nullptr);
        // In these tables kAnyOption does accept a 0, so null also shows that no row fitting grey
        // with halftone and guarantee on leaves its quality open.
        EXPECT_EQ(FindResolutionRow(tables.resolutions, {0, 2, 1, 1}), nullptr);
    }
}

TEST(HeaderTablesTest, ScreenRows)
{
    struct Row
    {
        const char* name;
        const char* imager;
        // Read {1, 1, 1, 4, 1, 2, 1} as recommended, automatic colour, standard quality,
        // presentation, automatic screen, guarantee off, halftone on: "BrakV2" answers 3, 6, 5 and
        // "Brak" 5, 5, 5.
        ScreenSelector selector;
        DWORD tscr, gscr, iscr; // all 0: no row
    } rows[] = {
        {"BrakV2 presentation, automatic screen", "BrakV2", {1, 1, 1, 4, 1, 2, 1}, 3, 6, 5},
        {"Brak presentation, automatic screen", "Brak", {1, 1, 1, 4, 1, 2, 1}, 5, 5, 5},
        {"BrakV2 presentation, standard screen", "BrakV2", {1, 1, 1, 4, 4, 2, 1}, 5, 5, 5},
        {"ZERO grey standard, halftone off: its own row", "ZERO", {1, 2, 1, 1, 1, 2, 2}, 1, 1, 1},
        {"Brak grey standard, halftone off", "Brak", {1, 2, 1, 1, 1, 2, 2}, 5, 5, 5},
        {"ZERO grey standard, halftone on", "ZERO", {1, 2, 1, 1, 1, 2, 1}, 5, 5, 5},
        {"CAD with the automatic screen is fine", "Brak", {1, 1, 2, 16, 1, 2, 1}, 3, 3, 3},
        {"CAD with the standard screen", "Brak", {1, 1, 2, 16, 4, 2, 1}, 5, 5, 5},
        {"CAD high resolution, gradation", "QCILaser", {1, 1, 4, 16, 8, 1, 2}, 2, 2, 2},
        {"CAD high resolution, automatic: fine", "QCILaser", {1, 1, 4, 16, 1, 1, 2}, 11, 11, 11},
        {"photo, gradation", "QCILaser", {1, 1, 8, 2, 8, 2, 1}, 6, 6, 6},
        {"guarantee on", "Brak", {1, 1, 1, 8, 2, 1, 2}, 1, 1, 1},
        {"image type off, recommended: no row", "Brak", {1, 1, 1, 64, 1, 2, 1}, 0, 0, 0},
        {"image type off, ICM adjustment", "Brak", {2, 1, 1, 64, 1, 2, 1}, 5, 5, 5},
        {"dual colour, any adjustment", "BrakV2", {8, 4, 4, 2, 2, 2, 2}, 11, 11, 11},
        {"grey under ICM adjustment: no row", "Brak", {2, 2, 1, 1, 1, 2, 1}, 0, 0, 0},
        {"mono fine", "Mono", {1, 2, 1, 1, 2, 1, 1}, 2, 2, 2},
        {"mono gradation", "Mono", {1, 2, 2, 64, 8, 2, 2}, 1, 1, 1},
        {"mono high resolution fine", "Mono", {1, 2, 4, 1, 2, 1, 1}, 11, 11, 11},
        {"mono colour: no row", "Mono", {1, 1, 1, 1, 2, 1, 1}, 0, 0, 0},
        {"mono automatic screen: no row", "Mono", {1, 2, 1, 1, 1, 1, 1}, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ScreenRow* found = FindScreenRow(FindImagerTables(row.imager)->screens, row.selector);
        // tscr alone decides that no row is expected, so a real row listed above needs a tscr
        // other than 0.
        if (row.tscr == 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->tscr, row.tscr);
        EXPECT_EQ(found->gscr, row.gscr);
        EXPECT_EQ(found->iscr, row.iscr);
    }
}

TEST(HeaderTablesTest, SelectorBitsOfTheOptions)
{
    EXPECT_EQ(AdjustmentBit("Recommended"), 1);
    EXPECT_EQ(ExpertAdjustmentBit("Recommended"), 0) << "the expert mode has no recommended adjustment";
    EXPECT_EQ(ExpertAdjustmentBit("ComplementaryColorConversion"), 8);
    EXPECT_EQ(ColourBit("DualColorMagenta"), 4);
    // An option that the column does not name yields 0, which the profile and screen tables then
    // refuse.
    EXPECT_EQ(ColourBit("Color"), 0);
    EXPECT_EQ(QualityBit("HalfSpeed"), 8);
    EXPECT_EQ(ImageTypeBit("Off"), 64);
    EXPECT_EQ(ScreenBit("Gradation"), 8);
    EXPECT_EQ(OnOffBit("Off"), 2);
    EXPECT_EQ(OnOffBit("off"), 0);
    std::string_view word;
    EXPECT_TRUE(RenderingModeWord(4, word));
    EXPECT_EQ(word, "QCIQUALITY");
    // The codes are single values and not masks: 3 is not read as 1 and 2 together.
    EXPECT_FALSE(RenderingModeWord(3, word));
    EXPECT_TRUE(QualityModeWord(2, word));
    EXPECT_EQ(word, "HIGHQUALITY");
    EXPECT_FALSE(QualityModeWord(0, word));
}

} // namespace
} // namespace Zqpf
