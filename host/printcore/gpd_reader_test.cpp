/*
 * Exercises the GPD reader from outside, by what it stores and by the exact messages it gives. Two
 * tests read the sample model's GPD from disk, one for its contents and one against the keyword
 * maps of the plug-in's description; the others feed short texts to ParseGpd or values to
 * ParseGpdPair and GetGpdMasterUnits. Tests share no state: each parses into its own CGpdFile, and
 * the two lookup helpers return pointers into that object. Failure cases also check that the
 * outputs keep the values they had before the call.
 */
#include "host/printcore/gpd_reader.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"

#include "models/sample_model.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plvcore::CGpdFeature;
using plvcore::CGpdFile;
using plvcore::CGpdOption;

std::string SampleGpdPath()
{
    return plvmodels::SampleModelFolder() + "/AURC4530.GPD";
}

// Exact, case-sensitive search that returns null when nothing matches. The pointer aims into
// gpd.features, so it is good only while that CGpdFile lives and its vector does not change.
const CGpdFeature* Feature(const CGpdFile& gpd, const std::string& keyword)
{
    for (const CGpdFeature& f : gpd.features)
        if (f.keyword == keyword) return &f;
    return nullptr;
}

// Searches one feature's options only, since the same option keyword may occur under several
// features.
const CGpdOption* Option(const CGpdFeature& feature, const std::string& keyword)
{
    for (const CGpdOption& o : feature.options)
        if (o.keyword == keyword) return &o;
    return nullptr;
}

TEST(GpdReaderTest, ReadsTheSampleModelsGpd)
{
    CGpdFile gpd;
    std::string error;
    // Fatal on failure, because everything below indexes into the parsed result.
    ASSERT_TRUE(plvcore::ReadGpdFile(SampleGpdPath(), gpd, error)) << error;
    std::vector<std::string> keywords;
    for (const CGpdFeature& f : gpd.features) keywords.push_back(f.keyword);
    // Comparing the whole vector pins the order and the count as well as the keywords, so a
    // feature added to the sample has to be added here.
    EXPECT_EQ(keywords,
              (std::vector<std::string>{"Orientation", "InputBin", "PaperSize", "Resolution", "MediaType",
                                        "ColorMode", "Duplex", "Collate", "Halftone", "PageProtect"}));
    const CGpdFeature& paper = *Feature(gpd, "PaperSize");
    EXPECT_EQ(paper.name, "Paper Size");
    EXPECT_EQ(paper.defaultOption, "A4");
    // Fatal, because options[8] below is the last valid index of nine.
    ASSERT_EQ(paper.options.size(), 9u);
    EXPECT_EQ(paper.options[8].keyword, "CUSTOMSIZE");
    EXPECT_EQ(paper.options[3].keyword, "B4");
    // The keyword and the display name are separate: B4 is what constraints refer to, "B4 (JIS)"
    // is what *Name: gives.
    EXPECT_EQ(paper.options[3].name, "B4 (JIS)");
    ASSERT_FALSE(paper.options[1].attributes.empty());
    EXPECT_EQ(paper.options[1].attributes[0].keyword, "PageDimensions");
    // An attribute's value stays the raw text after the colon; splitting it into numbers is left
    // to ParseGpdPair.
    EXPECT_EQ(paper.options[1].attributes[0].value, "PAIR(9921, 14031)");

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Each constraint is held as a (feature, option) pair, and the comparison depends on their
    // order.
    EXPECT_EQ(Option(*Feature(gpd, "InputBin"), "TRAY1")->constraints,
              (Pairs{{"PaperSize", "A3"}, {"PaperSize", "B4"}, {"PaperSize", "TABLOID"}}));
    EXPECT_EQ(Option(*Feature(gpd, "MediaType"), "LABELS")->constraints,
              (Pairs{{"Duplex", "VERTICAL"}, {"Duplex", "HORIZONTAL"}}))
        << "two statements add up";
    ASSERT_EQ(gpd.fonts.size(), 3u);
    EXPECT_EQ(gpd.fonts[1].trueTypeFont, "Times New Roman");
    EXPECT_EQ(gpd.fonts[1].deviceFont, "Times");
    // Statements outside any feature land in globals, with the keyword stripped of its asterisk
    // and colon.
    const auto master =
        std::find_if(gpd.globals.begin(), gpd.globals.end(),
                     [](const plvcore::CGpdAttribute& a) { return a.keyword == "MasterUnits"; });
    ASSERT_NE(master, gpd.globals.end());
    EXPECT_EQ(master->value, "PAIR(1200, 1200)");
}

// Every feature and option that the plug-in's description maps onto the GPD is in the GPD.
TEST(GpdReaderTest, HoldsEveryFeatureAndOptionTheDescriptionMapsOnto)
{
    CGpdFile gpd;
    std::string error;
    ASSERT_TRUE(plvcore::ReadGpdFile(SampleGpdPath(), gpd, error)) << error;
    const std::u16string main = PlvWindowsPath(plvmodels::SampleModelFolder() + "/AURC4530.dxd");
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(Zqpf::CDxdTree(main.c_str()))};
    // Holds the address of description, which is declared first and so is destroyed after it.
    const Zqpf::CDXDAccess access(&description);
    std::vector<std::string> features;
    ASSERT_TRUE(access.GetValues(nullptr, "*Feature:", features, false));
    size_t mapped = 0;
    for (const std::string& keyword : features) {
        Zqpf::CDxdEntryHandle entry;
        ASSERT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", keyword, entry));
        std::string core;
        // A feature without a keyword map has no counterpart to look for; it is passed over and
        // not counted in mapped.
        if (!access.GetValue(&entry, "*GPDKeywordMap:", 0, core)) continue;
        SCOPED_TRACE(keyword + " -> " + core);
        const CGpdFeature* feature = Feature(gpd, core);
        // Fatal, because the option loop dereferences feature.
        ASSERT_NE(feature, nullptr);
        ++mapped;
        std::vector<std::string> options;
        access.GetValues(&entry, "*Option:", options, false);
        for (const std::string& option : options) {
            Zqpf::CDxdEntryHandle optionEntry;
            ASSERT_TRUE(access.FindEntryByValue(&entry, "*Option:", option, optionEntry));
            std::string coreOption;
            // Options without a map are passed over too. A mapped one must exist under the mapped
            // feature itself, not just somewhere in the GPD.
            if (access.GetValue(&optionEntry, "*GPDKeywordMap:", 0, coreOption)) {
                EXPECT_NE(Option(*feature, coreOption), nullptr) << option << " -> " << coreOption;
            }
        }
    }
    // Keeps the test from passing without checking anything: if no keyword map were found, the
    // loop would skip every feature.
    EXPECT_GE(mapped, 5u) << "paper size, orientation, input bin, duplex, resolution";
}

// The forms the reader accepts besides the sample's: one-line blocks, CR LF, continued values,
// comments after values, braces inside texts, skipped blocks, a missing default.
TEST(GpdReaderTest, AcceptsTheSyntaxItKnows)
{
    // Tone's constraint names Saver.On before Saver is defined, so constraints can only be checked
    // once the whole text is read. The line starting with "+" belongs to the LIST( above it, and
    // the last line uses bare LF where the others use CR LF.
    const std::string text = "*GPDSpecVersion: \"1.0\"\r\n"
                             "*Feature: Tone { *Name: \"Tone {dark}\" *% a comment\r\n"
                             "    *Option: Dark { *Name: \"Dark\" }\r\n"
                             "    *Option: Light\r\n"
                             "    {\r\n"
                             "        *Constraints: LIST(Tone.Dark,\r\n"
                             "+ Saver.On)\r\n"
                             "        *Switch: Resolution { *Case: DPI600 { *Feature: Ignored { } } }\r\n"
                             "        *Installable?: FALSE\r\n"
                             "    }\r\n"
                             "}\r\n"
                             "*Feature: Saver\n{\n*Option: Off\n*Option: On\n}\n";
    CGpdFile gpd;
    std::string error;
    ASSERT_TRUE(plvcore::ParseGpd(text, gpd, error)) << error;
    // Two, not three: the *Feature: inside the *Switch: block is neither stored nor reported as a
    // feature inside a feature.
    ASSERT_EQ(gpd.features.size(), 2u);
    const CGpdFeature& tone = gpd.features[0];
    EXPECT_EQ(tone.name, "Tone {dark}");
    EXPECT_EQ(tone.defaultOption, "Dark") << "the first option, without a *DefaultOption:";
    ASSERT_EQ(tone.options.size(), 2u);
    const CGpdOption& light = tone.options[1];
    EXPECT_EQ(light.constraints,
              (std::vector<std::pair<std::string, std::string>>{{"Tone", "Dark"}, {"Saver", "On"}}));
    // The *Switch: statement is kept as an attribute although its block is skipped, while
    // *Constraints: goes to constraints and is not repeated here. The question mark stays part of
    // the keyword.
    ASSERT_EQ(light.attributes.size(), 2u);
    EXPECT_EQ(light.attributes[0].keyword, "Switch");
    EXPECT_EQ(light.attributes[1].keyword, "Installable?");
    EXPECT_EQ(light.attributes[1].value, "FALSE");
    EXPECT_EQ(gpd.features[1].defaultOption, "Off");
}

// Each row is a text with one defect and the message it must give. Most messages carry a line
// number, counted from 1, that points at the statement to blame and not at where parsing stopped:
// an unclosed block is reported at its opening brace, a wrong default at its *DefaultOption: line.
TEST(GpdReaderTest, RejectsDamagedFilesNamingTheLine)
{
    struct Row
    {
        const char* name;
        // A std::string and not a literal pointer, so that a row can hold a NUL byte and be built
        // by concatenation.
        std::string text;
        const char* error;
    };
    const std::string ok = "*Feature: A\n{\n*Option: B\n}\n";
    // The NUL row passes the length 13 explicitly (11 characters, the NUL, the line feed), since a
    // plain literal would end at the NUL. The long line has 3 + 5000 = 5003 characters, above the
    // limit of 4096.
    const Row rows[] = {
        {"a statement without its colon", "*Feature A\n", "line 1: a statement without its colon"},
        {"a text without its closing quote", "*Feature: A\n{\n*Name: \"Open\n*Option: B\n}\n",
         "line 3: a text without its closing quote in *Name:"},
        {"text after a closing quote", "*Feature: A\n{\n*Name: \"A\" B\n*Option: B\n}\n",
         "line 3: text after the closing quote in *Name:"},
        {"text that is no statement", ok + "Feature: C\n", "line 5: text that is not a statement"},
        {"a closing brace too many", ok + "}\n", "line 5: a closing brace without an open block"},
        {"a block that is not closed", "*Feature: A\n{\n*Option: B\n",
         "line 2: the block opened here is not closed"},
        {"a block without its statement", "{\n}\n", "line 1: a block that no statement opens"},
        {"two blocks for one statement", "*Feature: A\n{\n*Option: B\n}\n{\n}\n",
         "line 5: a block that no statement opens"},
        {"a feature keyword with a blank", "*Feature: Two Words\n",
         "line 1: a feature keyword that is not a symbol"},
        {"an option keyword with a dot", "*Feature: A\n{\n*Option: B.C\n}\n",
         "line 3: an option keyword that is not a symbol"},
        {"a feature defined twice", ok + ok, "line 5: the feature A is defined twice"},
        {"an option defined twice", "*Feature: A\n{\n*Option: B\n*Option: B\n}\n",
         "line 4: the option B of A is defined twice"},
        {"a feature without options", "*Feature: A\n{\n*Name: \"A\"\n}\n",
         "line 1: the feature A has no options"},
        {"a default that does not exist", "*Feature: A\n{\n*DefaultOption: C\n*Option: B\n}\n",
         "line 3: the default option C of A does not exist"},
        {"a constraint on a missing option", "*Feature: A\n{\n*Option: B\n{\n*Constraints: A.Z\n}\n}\n",
         "line 5: a constraint names the option A.Z, which does not exist"},
        {"a constraint on a missing feature",
         "*Feature: A\n{\n*Option: B\n{\n*Constraints: LIST(A.B, Q.R)\n}\n}\n",
         "line 5: a constraint names the option Q.R"},
        {"a constraint without its dot", "*Feature: A\n{\n*Option: B\n{\n*Constraints: AB\n}\n}\n",
         "line 5: a constraint that is not Feature.Option"},
        {"a list without its bracket", "*Feature: A\n{\n*Option: B\n{\n*Constraints: LIST(A.B\n}\n}\n",
         "line 5: a LIST( without its closing bracket"},
        {"an option outside a feature", "*Option: B\n", "line 1: an option outside a feature"},
        {"a feature inside a feature", "*Feature: A\n{\n*Feature: B\n", "line 3: a feature inside a feature"},
        {"an option inside an option", "*Feature: A\n{\n*Option: B\n{\n*Option: C\n",
         "line 5: an option inside an option"},
        {"a font substitution without its device font", ok + "*TTFS: Arial\n{\n*TTFontName: \"Arial\"\n}\n",
         "line 5: a font substitution needs"},
        {"a continuation line first", "+ more\n", "line 1: a continuation line follows no statement"},
        {"a NUL byte", std::string("*Feature: A\0\n", 13), "line 1: the line holds a NUL byte"},
        {"a line that is too long", "*% " + std::string(5000, 'x') + "\n",
         "line 1: the line is longer than 4096"},
        {"blocks nested too deep",
         "*Feature: A\n{\n*Option: B\n{\n" + std::string(20, ' ') +
             [] {
                 std::string s;
                 // Opens one more block on each pass, on top of those of A and B: 22 levels
                 // against a limit of 16. None is ever closed, so the depth has to be checked as
                 // blocks open, before the end of the text would report an unclosed one.
                 for (int i = 0; i < 20; ++i) s += "*Switch: X {\n";
                 return s;
             }(),
         "blocks nest deeper than 16"},
        {"no feature at all", "*GPDSpecVersion: \"1.0\"\n", "the GPD defines no feature"},
        {"an empty file", "", "the GPD defines no feature"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGpdFile gpd;
        // An entry from before the call, to show that a failed parse neither clears the output nor
        // adds to it.
        gpd.globals.push_back({"Kept", "yes", 1});
        std::string error;
        EXPECT_FALSE(plvcore::ParseGpd(row.text, gpd, error));
        // Matches a part of the message, so a row may give only its beginning, as the one for Q.R
        // does.
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        EXPECT_EQ(gpd.globals.size(), 1u) << "the output is left as it was";
    }
}

TEST(GpdReaderTest, AMissingFileCannotBeRead)
{
    CGpdFile gpd;
    std::string error;
    EXPECT_FALSE(plvcore::ReadGpdFile(plvtest::Root() + "/none.gpd", gpd, error));
    // The whole message is compared: the path as passed in, with no line number.
    EXPECT_EQ(error, plvtest::Root() + "/none.gpd cannot be read");
}

} // namespace

namespace {

TEST(GpdReaderTest, PairsAndMasterUnits)
{
    // x and y are the values expected after the call; in the refused rows they are the -1 the
    // variables start with.
    struct Row
    {
        const char* name;
        const char* value;
        bool answer;
        long long x;
        long long y;
    } rows[] = {
        {"a pair", "PAIR(9921, 14031)", true, 9921, 14031},
        {"blanks around", "  PAIR( 600 ,600 ) ", true, 600, 600},
        {"not a pair", "LIST(1, 2)", false, -1, -1},
        {"one number", "PAIR(1200)", false, -1, -1},
        {"a sign", "PAIR(-1, 2)", false, -1, -1},
        {"a word", "PAIR(a, 2)", false, -1, -1},
        {"no closing bracket", "PAIR(1, 2", false, -1, -1},
        {"too large", "PAIR(100000001, 2)", false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No accepted pair can yield -1, as signs are refused, so a -1 afterwards proves the
        // output was not written.
        long long x = -1, y = -1;
        EXPECT_EQ(plvcore::ParseGpdPair(row.value, x, y), row.answer);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }

    // Checks the parse separately, so that a false answer means missing or unusable units and not
    // a text that failed to parse.
    const auto units = [](const char* text, long long& x, long long& y) {
        plvcore::CGpdFile gpd;
        std::string error;
        EXPECT_TRUE(plvcore::ParseGpd(text, gpd, error)) << error;
        return plvcore::GetGpdMasterUnits(gpd, x, y);
    };
    // The smallest feature that parses; without one ParseGpd would refuse the text before the
    // units are looked at.
    constexpr const char* kFeature = "*Feature: A\n{\n*Option: B\n{\n}\n}\n";
    long long x = 0, y = 0;
    // The two numbers differ, so swapped axes would show.
    EXPECT_TRUE(units((std::string("*MasterUnits: PAIR(1200, 600)\n") + kFeature).c_str(), x, y));
    EXPECT_EQ(x, 1200);
    EXPECT_EQ(y, 600);
    // Clears the 1200 and 600 left from the call above; the check at the end covers both refused
    // calls.
    x = y = -1;
    EXPECT_FALSE(units(kFeature, x, y));
    EXPECT_FALSE(units((std::string("*MasterUnits: PAIR(0, 600)\n") + kFeature).c_str(), x, y));
    EXPECT_EQ(x, -1) << "a zero unit is no unit";
}

} // namespace
