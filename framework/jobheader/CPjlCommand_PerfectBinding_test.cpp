/*
 * Runs the perfect-binding item against a model built from maps and compares the PJL text it
 * writes. The fixture holds the settings of a complete left-bound book; each Run call applies a
 * few changes to a fresh model, runs the item and checks that the result is well-formed PJL before
 * returning it. The tests go from missing settings, through body, trim and margin, to a book with
 * every shift switched on and values at the ends of the 32-bit range. A last test calls the trim
 * comparison directly with plain numbers.
 */
#include "framework/jobheader/CPjlCommand_PerfectBinding.h"

#include "framework/jobheader/testhelpers/item_rows.h"
#include "framework/jobheader/testhelpers/macro_model.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;

// The fixed sizes of each paper the item asks about (an empty list while "NoFixedSizes" is
// "On").
constexpr std::string_view kSizeMacros = R"(
*ConstraintMacro: CM_PaperSize_Fixed_PerfectBinding_FinishingPaper
{
    *Return: LIST(A4,A5)
}
*ConstraintMacro: CM_PaperSize_Fixed_PerfectBinding_BodyPaper
{
    *Switch: NoFixedSizes
    {
        *Case: On
        {
            *Return: LIST()
        }
    }
    *Return: LIST(A4,SRA4)
}
*ConstraintMacro: CM_PaperSize_Fixed_PerfectBinding_CoverPaper
{
    *Return: LIST(A3)
}
)";

// Holds the base settings and paper dimensions that SetUp fills before each test. Run only reads
// them, so one call does not influence the next.
class CPerfectBindingItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The smallest set that makes the item write: all settings LoadSettings asks for, and the
        // main switch. The optional cover and shift settings are missing, so their lines must not
        // appear.
        m_options = {
            {"EnablePerfectBinding", "True"}, {"FinishingSize", "A4"}, {"BodyPaperSize", "SRA4"},
            {"CoverPaperSize", "A3"},         {"CutMethod", "Auto"},   {"BindingPosition", "LeftBind"},
        };
        // These are raw numbers, 100 times what the item writes. A3 is given long side first,
        // which makes the item sort the sides. Body215 and Big are on no fixed-size list and count
        // as CUSTOM; Big is wider than A4 but shorter, so no trim mode fits it.
        m_dimensions = {{"A4", {"210000", "297000"}},
                        {"SRA4", {"218000", "307000"}},
                        {"A3", {"420000", "297000"}},
                        {"Body215", {"215000", "297000"}},
                        {"Big", {"230000", "290000"}}};
    }
    std::string Run(const std::map<std::string, std::string>& changes, INT kind = kPdlPcl,
                    const char* jobType = nullptr, std::string_view macros = kSizeMacros)
    {
        plvtest::CMacroModel model(macros);
        model.options = m_options;
        // An empty option removes the feature from the model, which is how a test makes a setting
        // unreadable; other values replace or add one.
        for (const auto& [feature, option] : changes) {
            if (option.empty()) {
                model.options.erase(feature);
            } else {
                model.options[feature] = option;
            }
        }
        // Dimensions are looked up by feature and paper together, so each paper is registered
        // under all three size features and a test may use it for any of them.
        for (const char* feature : {"FinishingSize", "BodyPaperSize", "CoverPaperSize"})
            for (const auto& [paper, dimension] : m_dimensions)
                model.optionAttributes[{feature, paper, "PaperDimension"}] = dimension;
        CJobInfo info;
        // Without a job type nothing is set in the job information, which stands for an ordinary
        // job.
        if (jobType) {
            EXPECT_TRUE(info.SetItemString(CJobInfo::JobType, jobType));
        }
        CPjlCommand_PERFECTBINDING item(&model, &info);
        // PostScript has an entry point of its own, while the other kinds pass through Run with
        // the kind as argument.
        const std::string written = kind == kPdlPostScript ? item.RunPostScript() : item.Run(kind);
        // Checks the form of the text in every call, with the line end that belongs to the kind,
        // so even tests that look for a single line cover the whole output.
        EXPECT_TRUE(plvtest::IsPjlText(written, plvtest::LineEndOf(kind), model.IsPjlUtf8())) << written;
        return written;
    }
    // The body lines for the binding edge word, the trim word ("-" for no PBTC line), the body's
    // kind and its size "short x long"; the finishing size is A4.
    static std::string Body(const std::string& edge, const std::string& trim, const std::string& bodyKind,
                            const std::string& body)
    {
        // Splits a size such as "2180x3070" at the x into the PBBW and PBBH values.
        const std::string w = body.substr(0, body.find('x')), h = body.substr(body.find('x') + 1);
        // A trim of "-" leaves the PBTC line out, while an empty trim expects the line with an
        // empty value; the item produces both cases. The finishing lines are fixed at 2100 and
        // 2970, so a test using this helper must keep the A4 finishing size.
        return AttrLine("PBRE", edge) + (trim == "-" ? "" : AttrLine("PBTC", trim)) +
               AttrLine("PBBP", bodyKind) + AttrLine("PBBW", w) + AttrLine("PBBH", h) +
               AttrLine("PBTP", "FORMALSIZE") + AttrLine("PBTW", "2100") + AttrLine("PBTH", "2970");
    }

    // Feature to chosen option, the starting point for each model.
    std::map<std::string, std::string> m_options;
    // Paper name to its two dimension texts, in the order the model reports them.
    std::map<std::string, std::list<std::string>> m_dimensions;
};

// Takes away one requirement at a time and expects no text at all, not even the lines whose own
// settings are still readable.
TEST_F(CPerfectBindingItemTest, WritesNothingWithoutWhatItNeeds)
{
    // Proves that the base settings do write something; without it the empty results below would
    // say nothing.
    EXPECT_NE(Run({}), "");
    EXPECT_EQ(Run({}, kPdlPcl, "Fax"), "");
    EXPECT_EQ(Run({}, kPdlPcl, "Form"), "");
    EXPECT_EQ(Run({{"EnablePerfectBinding", "False"}}), "");
    EXPECT_EQ(Run({{"EnablePerfectBinding", ""}}), "");
    EXPECT_EQ(Run({{"CutMethod", ""}}), "");
    // This paper is on no fixed-size list, so it passes the kind check as CUSTOM and fails only
    // when its dimensions are read.
    EXPECT_EQ(Run({{"BodyPaperSize", "Unmeasured"}}), "") << "no dimensions";
    // The description holds no size macro here, so the load already stops at the kind of the
    // finishing size.
    EXPECT_EQ(Run({}, kPdlPcl, nullptr, "*Feature: X\n"), "") << "no size macros";
}

// Compares the complete text, so a missing, extra or misplaced line fails the test.
TEST_F(CPerfectBindingItemTest, BodyCoverAndShiftAttributes)
{
    // The cover stays the same in all rows: A3 with its short side as height, and none of the
    // optional cover lines.
    const std::string cover =
        AttrLine("PBCP", "FORMALSIZE") + AttrLine("PBCH", "2970") + AttrLine("PBCW", "4200");
    // Sizes are "PaperDimension" / 100, the short side first.
    EXPECT_EQ(Run({}), Body("LEFT", "FULLBLEED", "FORMALSIZE", "2180x3070") + cover +
                           AttrLine("ISXO", "-40") + AttrLine("ISXT", "40") + AttrLine("ISYO", "0") +
                           AttrLine("ISYT", "0"));
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> changes;
        std::string expected;
    };
    // The four image lines are expected even when there is nothing to shift.
    const std::string image0 =
        AttrLine("ISXO", "0") + AttrLine("ISXT", "0") + AttrLine("ISYO", "0") + AttrLine("ISYT", "0");
    // With automatic cutting the margin is half the difference of the short sides: (2180 - 2100) /
    // 2 = 40, (2150 - 2100) / 2 = 25 and (2300 - 2100) / 2 = 100, negative in ISXO for left and
    // top binding. With any other cut method it is 0. The "Sewn" row also shows that an unknown
    // position writes an empty PBRE and still gets the remaining lines.
    const Row rows[] = {
        {"equal body and finishing: no trim, no margin",
         {{"BodyPaperSize", "A4"}},
         Body("LEFT", "OFF", "FORMALSIZE", "2100x2970") + cover + image0},
        {"a body wider only: the face is trimmed, the margin truncated",
         {{"BodyPaperSize", "Body215"}},
         Body("LEFT", "FACE", "CUSTOM", "2150x2970") + cover + AttrLine("ISXO", "-25") +
             AttrLine("ISXT", "25") + AttrLine("ISYO", "0") + AttrLine("ISYT", "0")},
        {"a finishing size larger in one side: no trim line",
         {{"BodyPaperSize", "Big"}},
         Body("LEFT", "-", "CUSTOM", "2300x2900") + cover + AttrLine("ISXO", "-100") +
             AttrLine("ISXT", "100") + AttrLine("ISYO", "0") + AttrLine("ISYT", "0")},
        {"top binding moves the image on the other axis",
         {{"BindingPosition", "TopBind"}},
         Body("TOP", "FULLBLEED", "FORMALSIZE", "2180x3070") + cover + AttrLine("ISXO", "-40") +
             AttrLine("ISXT", "40") + AttrLine("ISYO", "0") + AttrLine("ISYT", "0")},
        {"a cut method other than automatic",
         {{"CutMethod", "CutMinThreeEdges"}, {"BindingPosition", "Sewn"}},
         Body("", "FULLBLEED", "FORMALSIZE", "2180x3070") + cover + AttrLine("ISXO", "0") +
             AttrLine("ISXT", "0") + AttrLine("ISYO", "0") + AttrLine("ISYT", "0")},
        {"an unknown cut method writes its line empty",
         {{"CutMethod", "Laser"}},
         Body("LEFT", "", "FORMALSIZE", "2180x3070") + cover + image0},
        {"an empty fixed-size list makes the body custom",
         {{"NoFixedSizes", "On"}},
         Body("LEFT", "FULLBLEED", "CUSTOM", "2180x3070") + cover + AttrLine("ISXO", "-40") +
             AttrLine("ISXT", "40") + AttrLine("ISYO", "0") + AttrLine("ISYT", "0")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run(row.changes), row.expected);
    }
}

// Right binding changes the most signs and sides, so the complete text is compared for it and left
// binding is checked only where it differs.
TEST_F(CPerfectBindingItemTest, ARightBoundBookWithEverySwitchOn)
{
    // The two values of each pair differ, so an exchange of head and tail or of height and width
    // cannot go unnoticed.
    const std::map<std::string, std::string> all = {
        {"BindingPosition", "RightBind"},       {"CoverPaperPrintingOptions", "Both"},
        {"CoverPaperType", "Coated1Backside"},  {"CoverPaperColor", "Auto"},
        {"CoverPaperTray", "Tray6A3"},          {"EnableFinishingSizeShift", "True"},
        {"FinishingSizeShift_HeadTail", "2"},   {"FinishingSizeShift_Fore", "-1"},
        {"EnableImagePositionShift", "True"},   {"ImagePositionShift_Height", "3"},
        {"ImagePositionShift_Width", "5"},      {"EnableTrimAngleShift_HeadTail", "True"},
        {"TrimAngleShift_Head", "1"},           {"TrimAngleShift_Tail", "-2"},
        {"EnableTrimAngleShift_Fore", "True"},  {"TrimAngleShift_Fore", "4"},
        {"EnableTrimPositionShift", "True"},    {"TrimPositionShift_HeadTail", "6"},
        {"EnableCoverPositionShift", "True"},   {"CoverPositionShift_Vertical", "3"},
        {"CoverPositionShift_Horizontal", "5"},
    };
    // ISXO is the width 5 plus the margin 40, and ISYO is the height 3. Head 1 and tail -2 change
    // places in PBAT and PBAB, and fore 4, trim position 6 and horizontal 5 are written negated.
    const std::string expected =
        Body("RIGHT", "FULLBLEED", "FORMALSIZE", "2180x3070") + AttrLine("PBCI", "BOTH") +
        AttrLine("PBCP", "FORMALSIZE") + AttrLine("PBCH", "2970") + AttrLine("PBCW", "4200") +
        AttrLine("PBCQ", "COATEDPAPERREV") + AttrLine("PBCC", "UNSPECIFIED") + AttrLine("PBCT", "INTRAY6") +
        AttrLine("PBAH", "2") + AttrLine("PBAW", "-1") + AttrLine("ISXO", "45") + AttrLine("ISXT", "-45") +
        AttrLine("ISYO", "3") + AttrLine("ISYT", "3") + AttrLine("PBAT", "-2") + AttrLine("PBAB", "1") +
        AttrLine("PBAF", "-4") + AttrLine("PBAV", "-6") + AttrLine("PBAX", "-5") + AttrLine("PBAY", "3");
    EXPECT_EQ(Run(all), expected);
    // A PostScript job gets the same attributes, with its line ends.
    EXPECT_NE(Run(all, kPdlPostScript).find("@PJL SET JOBATTR=\"@PBAY=3\"\r\n"), std::string::npos);

    // Left binding: the cover shift and the trims keep their sides.
    std::map<std::string, std::string> left = all;
    left["BindingPosition"] = "LeftBind";
    const std::string written = Run(left);
    // Joined lines must stand next to each other in the text, so the search also checks their
    // order. ISXO is 5 - 40 = -35.
    for (const std::string& line : {AttrLine("PBAX", "5") + AttrLine("PBAY", "-3"),
                                    AttrLine("PBAT", "1") + AttrLine("PBAB", "-2") + AttrLine("PBAF", "4"),
                                    AttrLine("ISXO", "-35") + AttrLine("ISXT", "35")})
        EXPECT_NE(written.find(line), std::string::npos) << line;

    // Shifts at the ends of their 32-bit range are summed and negated without overflow.
    const std::string max = "2147483647", min = "-2147483648";
    struct Row
    {
        const char* position;
        // Pieces that must occur somewhere in the text; each may span several neighbouring lines.
        std::vector<std::string> lines;
    };
    // The largest shift plus the margin is 2147483647 + 40 = 2147483687, minus the margin
    // 2147483607. The negated minimum is 2147483648, one more than 32 bits can hold. Where a
    // position does not negate, the minimum must come out unchanged.
    const Row rows[] = {
        {"RightBind",
         {AttrLine("ISXO", "2147483687") + AttrLine("ISXT", "-2147483687") + AttrLine("ISYO", max),
          AttrLine("PBAF", "2147483648") + AttrLine("PBAV", "2147483648") + AttrLine("PBAX", "2147483648") +
              AttrLine("PBAY", min)}},
        {"LeftBind",
         {AttrLine("ISXO", "2147483607") + AttrLine("ISXT", "-2147483607"),
          AttrLine("PBAF", min) + AttrLine("PBAV", min) + AttrLine("PBAX", min) +
              AttrLine("PBAY", "2147483648")}},
        {"TopBind",
         {AttrLine("ISXO", "-2147483687") + AttrLine("ISXT", "2147483687") + AttrLine("ISYO", max),
          AttrLine("PBAX", "2147483648") + AttrLine("PBAY", "2147483648")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        std::map<std::string, std::string> extreme = all;
        extreme["BindingPosition"] = row.position;
        // The image shifts take the maximum because the margin is added to them, and the others
        // take the minimum because negation is what exceeds the range there.
        for (const char* feature : {"ImagePositionShift_Height", "ImagePositionShift_Width"})
            extreme[feature] = max;
        for (const char* feature : {"TrimAngleShift_Fore", "TrimPositionShift_HeadTail",
                                    "CoverPositionShift_Vertical", "CoverPositionShift_Horizontal"})
            extreme[feature] = min;
        const std::string shifted = Run(extreme);
        for (const std::string& line : row.lines)
            EXPECT_NE(shifted.find(line), std::string::npos) << line << shifted;
    }
}

// Looks for one cover line at a time and shows which settings leave their line out when the option
// is unknown and which write it empty.
TEST_F(CPerfectBindingItemTest, CoverCodesAndTrays)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> changes;
        // Rows that expect absence hold only the start, such as "@PBCQ=", so a line with any value
        // would be found and fail them.
        std::string line;
        bool present;
    };
    // An unknown cover tray gives an empty PBCT, but an unknown type, colour or printing option
    // gives no line. EnvelopeBackside is a real keyword of the bypass paper types, yet it has no
    // code for a cover sheet.
    const Row rows[] = {
        {"a cover paper type outside the table", {{"CoverPaperType", "EnvelopeBackside"}}, "@PBCQ=", false},
        {"the first and the last of the table", {{"CoverPaperType", "None"}}, AttrLine("PBCQ", "OFF"), true},
        {"the last row", {{"CoverPaperType", "Other"}}, AttrLine("PBCQ", "OTHER"), true},
        {"a tray without a word is written empty", {{"CoverPaperTray", "Tray5"}}, AttrLine("PBCT", ""), true},
        {"the perfect-binding tray",
         {{"CoverPaperTray", "PerfectBindingTray"}},
         AttrLine("PBCT", "INTRAY9"),
         true},
        {"a colour", {{"CoverPaperColor", "Goldenrod"}}, AttrLine("PBCC", "GOLDENROD"), true},
        {"an unknown colour", {{"CoverPaperColor", "Teal"}}, "@PBCC=", false},
        {"cover printing inside",
         {{"CoverPaperPrintingOptions", "BackOnly"}},
         AttrLine("PBCI", "INSIDE"),
         true},
        {"cover printing unknown", {{"CoverPaperPrintingOptions", "Edges"}}, "@PBCI=", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run(row.changes).find(row.line) != std::string::npos, row.present);
    }
}

// Only the relation between the sizes counts, so small numbers do as well as the item's
// hundredfold ones. The body is the first argument and the finishing size the second.
TEST(PerfectBindingSizeTest, FullBleedModes)
{
    std::string mode;
    EXPECT_TRUE(FullBleedMode({210, 297}, {210, 297}, mode));
    EXPECT_EQ(mode, "OFF");
    EXPECT_TRUE(FullBleedMode({215, 297}, {210, 297}, mode));
    EXPECT_EQ(mode, "FACE");
    EXPECT_TRUE(FullBleedMode({218, 307}, {210, 297}, mode));
    EXPECT_EQ(mode, "FULLBLEED");
    EXPECT_FALSE(FullBleedMode({210, 307}, {210, 297}, mode)) << "only the long side shorter";
    // The variable still held FULLBLEED from the call before, so the empty text proves that a
    // failed comparison clears it.
    EXPECT_EQ(mode, "");
    // A body smaller than the finishing size on both sides cannot be trimmed to it and has no
    // mode.
    EXPECT_FALSE(FullBleedMode({200, 290}, {210, 297}, mode));
}

} // namespace
} // namespace Zqpf
