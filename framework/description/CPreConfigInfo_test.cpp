/*
 * Tests the preset reader from single lines up to a complete printer description. The first tests
 * build objects from lines in memory and check parsing, precedence, queries and the generated
 * text, which is also read back by the description parser. The fixture then installs a printer
 * with its own configuration file, to cover the choice of section, refused file lines and the
 * temporary file. The last test follows the sample model's presets through the shared description.
 * Tests that create or load constraint files compare counts of leftover files before and after, so
 * files already in the folder do not disturb them.
 */
#include "framework/description/CPreConfigInfo.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/CDxdTree.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/description/tree_dump.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Zqpf::CPreConfigInfo;
using EKind = CPreConfigInfo::EKind;
using Lines = std::vector<std::string>;

// The tree of a description text, dumped (the description parser's own reading of it).
std::string Dump(const std::string& text)
{
    Zqpf::CDxdTree tree;
    // The loader takes bytes, so the text is viewed as bytes without a copy; the path only gives
    // the text a file name.
    tree.LoadText(std::span(reinterpret_cast<const BYTE*>(text.data()), text.size()),
                  u"C:\\t\\preconfig.dxd");
    return Zqpf::DumpTree(tree.GetRoot());
}

// The user's temporary folder as a host path, without a trailing separator.
std::string TempFolder()
{
    WCHAR folder[MAX_PATH];
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    std::string host = PlvMapPath(folder);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

// Counts by the prefix "DXD" alone. The number means something only as a difference, because files
// of other runs with that prefix are counted too.
int LeftoverFiles()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder()))
        if (entry.path().filename().string().rfind("DXD", 0) == 0) ++n;
    return n;
}

// A data-manager facade that reads one current option.
struct CCurrentOption
{
    // Offers the one method that the selection templates call on their data argument. The members
    // are filled by position in the braces, so feature must stay before current.
    HRESULT GetOptionString(const std::string& feature, std::string& option)
    {
        // The parameter hides the member of the same name, hence the explicit this. Any other
        // feature fails, which stands for a setting that cannot be read.
        if (feature != this->feature) return E_FAIL;
        option = current;
        return S_OK;
    }
    std::string feature;
    std::string current;
};

TEST(CPreConfigInfoTest, ParsesEachLineIntoItsFeatureKindAndValue)
{
    struct Row
    {
        const char* name;
        const char* line;
        // An empty optional means that the line gives no preset. Those rows also have to leave the
        // refusal empty: they are lines to skip, not to report.
        std::optional<CPreConfigInfo::CPreset> preset;
    };
    // The rows go through both lookup steps. "option5" becomes "5" and then "Fax" for JobType;
    // "FinisherA" becomes "10" and then "AFinisher", which shows that a number of two digits is
    // compared whole.
    const Row rows[] = {
        {"a value word", "ColorMode.enforced=GRAY", {{"OutputColor", EKind::Enforced, "Gray"}}},
        {"a number", "ColorMode.enforced=1", {{"OutputColor", EKind::Enforced, "Gray"}}},
        {"key and kind without regard to case",
         "colormode.ENFORCED=gray",
         {{"OutputColor", EKind::Enforced, "Gray"}}},
        {"a default", "Duplex.default=duplex_short", {{"Duplex", EKind::Default, "DuplexShortEdge"}}},
        {"a memory size", "Option_MemorySelect.default=512", {{"InstalledMemory", EKind::Default, "512MB"}}},
        {"a boolean option", "Option_HardDisk.enforced=on", {{"HardDisk", EKind::Enforced, "True"}}},
        {"an on-off option", "Popup_user.default=true", {{"AccountPopup_User", EKind::Default, "On"}}},
        {"a number of two digits",
         "Option_Finisher.enforced=FinisherA",
         {{"Finisher", EKind::Enforced, "AFinisher"}}},
        {"option words", "JobType.default=option5", {{"JobType", EKind::Default, "Fax"}}},
        {"the first matching word: none is 2",
         "BannerSheet.enforced=none",
         {{"BannerSheet", EKind::Enforced, "None"}}},
        {"a display value", "Duplex.display=show", {{"Duplex", EKind::Display, "SHOW"}}},
        {"a display number", "JobType.display=1", {{"JobType", EKind::Display, "DIMOUT"}}},
        {"an unknown display value", "Duplex.display=maybe", std::nullopt},
        {"an unknown number", "ColorMode.enforced=7", std::nullopt},
        {"an unknown key", "Colour.enforced=gray", std::nullopt},
        {"an unknown kind", "ColorMode.forced=gray", std::nullopt},
        {"no dot", "JobType=secure_print", std::nullopt},
        {"no equals sign", "JobType.enforced", std::nullopt},
        {"the equals sign before the dot", "JobType=secure.print", std::nullopt},
        {"an empty value", "Option_MemorySelect.enforced=", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with text in it, so the check below proves that the parser clears the string and
        // does not merely leave it alone.
        std::string refusal = "before";
        const auto preset = CPreConfigInfo::ParsePreConfigLine(row.line, &refusal);
        EXPECT_TRUE(refusal.empty());
        // An ASSERT, because the lines after it read both optionals; going on after a mismatch
        // would dereference an empty one.
        ASSERT_EQ(preset.has_value(), row.preset.has_value());
        if (!preset) continue;
        EXPECT_EQ(preset->feature, row.preset->feature);
        EXPECT_EQ(preset->kind, row.preset->kind);
        EXPECT_EQ(preset->value, row.preset->value);
    }
}

TEST(CPreConfigInfoTest, MapsKeepTheFirstValueAndGroupsGoFirst)
{
    struct Row
    {
        const char* name;
        Lines lines;
        // Doubles as the expected return value: null means that the query returns false and leaves
        // its output alone.
        const char* enforcedColor; // null: none
    };
    // The single line stands before the group in two rows, so "Gray" can only come from groups
    // being moved to the front. In the row with the group off, the single line's "Color" must
    // survive.
    const Row rows[] = {
        {"two spellings of one option", {"ColorMode.enforced=GRAY", "ColorMode.enforced=1"}, "Gray"},
        {"the first value is kept", {"ColorMode.enforced=gray", "ColorMode.enforced=color"}, "Gray"},
        {"a group wins over a single line", {"ColorMode.enforced=color", "MONOCOLOR_PRINT=on"}, "Gray"},
        {"a group of 1 is on", {"ColorMode.enforced=color", "monocolor_print=1"}, "Gray"},
        {"a group that is off is dropped", {"MONOCOLOR_PRINT=off", "ColorMode.enforced=color"}, "Color"},
        {"nothing", {"; a comment", "DEFAULT"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CPreConfigInfo info(row.lines);
        // A marker that no option uses, to show that a failed query does not write to its output.
        std::string option = "untouched";
        EXPECT_EQ(info.GetEnforcedOption("OutputColor", option), row.enforcedColor != nullptr);
        EXPECT_EQ(option, row.enforcedColor ? row.enforcedColor : "untouched");
        EXPECT_FALSE(info.GetEnforcedOption("outputcolor", option)) << "features compare exactly";
    }

    // SECURE_PRINT expands to four lines, display and enforced for both JobType and the hard disk.
    // "JobType.display=hide" comes after them, so the dimmed state from the group has to remain.
    const CPreConfigInfo groups(Lines{"SECURE_PRINT=on", "Duplex.display=show",
                                      "Option_MemorySelect.default=512", "JobType.display=hide"});
    // Comparing whole maps also catches entries that should not be there, which single queries
    // would miss.
    EXPECT_EQ(
        groups.GetDisplayMap(),
        (CPreConfigInfo::CPresetMap{{"Duplex", "SHOW"}, {"HardDisk", "DIMOUT"}, {"JobType", "DIMOUT"}}));
    EXPECT_EQ(groups.GetEnforcedMap(),
              (CPreConfigInfo::CPresetMap{{"HardDisk", "True"}, {"JobType", "SecurePrint"}}));
    std::string option;
    ASSERT_TRUE(groups.GetDefaultOption("InstalledMemory", option));
    EXPECT_EQ(option, "512MB");
    // JobType is enforced by the group but has no default: the kinds are kept apart, and an
    // enforced option does not answer a query for a default.
    EXPECT_FALSE(groups.GetDefaultOption("JobType", option));
    EXPECT_TRUE(groups.IsDisplayShown("Duplex"));
    EXPECT_FALSE(groups.IsDisplayShown("JobType")) << "dimmed, not shown";
    EXPECT_FALSE(groups.IsDisplayShown("OutputColor"));
}

// Both queries need three things to agree: the current option, the preset and the option asked
// for. The rows break one of them at a time.
TEST(CPreConfigInfoTest, SelectedOptionsNeedTheCurrentOptionAndThePreset)
{
    const CPreConfigInfo info(Lines{"ColorMode.enforced=gray", "Duplex.default=duplex_long"});
    struct Row
    {
        const char* name;
        const char* feature;
        const char* current;
        const char* option;
        bool defaultSelected, enforcedSelected;
    };
    // The option of OutputColor is enforced and that of Duplex is a default, so each matching row
    // is true in one column and false in the other; neither query may look into the other's map.
    const Row rows[] = {
        {"the enforced option is current", "OutputColor", "Gray", "Gray", false, true},
        {"another option is current", "OutputColor", "Color", "Gray", false, false},
        {"asked for another option", "OutputColor", "Gray", "Color", false, false},
        {"the default is current", "Duplex", "DuplexLongEdge", "DuplexLongEdge", true, false},
        {"no preset", "PaperSize", "A4", "A4", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCurrentOption data{row.feature, row.current};
        EXPECT_EQ(info.IsDefaultOptionSelected(row.feature, row.option, &data), row.defaultSelected);
        EXPECT_EQ(info.IsEnforcedOptionSelected(row.feature, row.option, &data), row.enforcedSelected);
    }
    // This object knows only "Other", so reading "OutputColor" fails. The preset and the option
    // asked for do match, which leaves the failed read as the only reason for false.
    CCurrentOption unreadable{"Other", "Gray"};
    EXPECT_FALSE(info.IsEnforcedOptionSelected("OutputColor", "Gray", &unreadable));
    // The cast gives the template a type to deduce, which a bare nullptr could not.
    EXPECT_FALSE(info.IsEnforcedOptionSelected("OutputColor", "Gray", static_cast<CCurrentOption*>(nullptr)));
}

TEST(CPreConfigInfoTest, EachPresetKindBecomesItsDescriptionText)
{
    // The group MONOCOLOR_PRINT: a display entry and an enforced entry; and a default.
    const CPreConfigInfo info(Lines{"MONOCOLOR_PRINT=on", "Duplex.default=duplex_long"});
    const std::string text = info.BuildConstraintText();
    // The whole text is compared, since order and punctuation matter to the reader of the file.
    // The display part comes first, then the default, then the enforced part, although the group
    // line set display and enforced together.
    EXPECT_EQ(text, "*ForcedConstraintsArray: PreConfig_OutputColor_display_DIMOUT\n"
                    "{\n"
                    "*Constraint: LIST(OutputColor, DIMOUT, NONE)\n"
                    "}\n"
                    "*Feature: Duplex\n"
                    "{\n"
                    "*DefaultOption: DuplexLongEdge\n"
                    "}\n"
                    "*Feature: OutputColor\n"
                    "{\n"
                    "*DefaultOption: Gray\n"
                    "}\n"
                    "*ForcedConstraintsArray: PreConfig_OutputColor_enforced_Gray\n"
                    "{\n"
                    "*Constraint: LIST(OutputColor.!Gray, SILENTCHANGE, OutputColor.Gray)\n"
                    "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, OutputColor.Gray)\n"
                    "*Constraint: LIST(Printing:START, SILENTCHANGE, OutputColor.Gray)\n"
                    "}\n"
                    "*ConstraintsArray: PreConfig_OutputColor_dimout_Gray\n"
                    "{\n"
                    "*Constraint: LIST(OutputColor.!Gray, DIMOUT, NONE)\n"
                    "}\n");

    // As the description reads it: each rule one value, its blanks dropped.
    const std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> description =
        plvtest::DescriptionFromText(text, u"C:\\t\\preconfig.dxd");
    const Zqpf::CDXDAccess access(description.get());
    // Finds one rule set by its keyword and name and returns its constraints in order. A set that
    // is missing fails the test at the lookup, with its name in the message.
    const auto rules = [&](const char* keyword, const char* name) {
        Zqpf::CDxdEntryHandle set;
        std::vector<std::string> values;
        EXPECT_TRUE(access.FindEntryByValue(nullptr, keyword, name, set)) << name;
        access.GetValues(&set, "*Constraint:", values, false);
        return values;
    };
    std::vector<std::string> forced;
    access.GetValues(nullptr, "*ForcedConstraintsArray:", forced, false);
    // Both sets concern one feature and follow the order of the text, display before enforced.
    EXPECT_EQ(forced, (std::vector<std::string>{"PreConfig_OutputColor_display_DIMOUT",
                                                "PreConfig_OutputColor_enforced_Gray"}));
    EXPECT_EQ(rules("*ForcedConstraintsArray:", "PreConfig_OutputColor_display_DIMOUT"),
              (std::vector<std::string>{"LIST(OutputColor,DIMOUT,NONE)"}));
    EXPECT_EQ(rules("*ForcedConstraintsArray:", "PreConfig_OutputColor_enforced_Gray"),
              (std::vector<std::string>{"LIST(OutputColor.!Gray,SILENTCHANGE,OutputColor.Gray)",
                                        "LIST(AllProp:OPEN,SILENTCHANGE,OutputColor.Gray)",
                                        "LIST(Printing:START,SILENTCHANGE,OutputColor.Gray)"}));
    // The dimming rule is looked up under the ordinary keyword; it is not among the forced sets
    // listed above.
    EXPECT_EQ(rules("*ConstraintsArray:", "PreConfig_OutputColor_dimout_Gray"),
              (std::vector<std::string>{"LIST(OutputColor.!Gray,DIMOUT,NONE)"}));
    // One feature comes from the default map and one from the enforced map. Both must show up as
    // "*DefaultOption:", because an enforced option is written as the default too.
    for (const auto& [feature, option] :
         {std::pair{"Duplex", "DuplexLongEdge"}, std::pair{"OutputColor", "Gray"}}) {
        SCOPED_TRACE(feature);
        Zqpf::CDxdEntryHandle entry;
        ASSERT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", feature, entry));
        std::string value;
        ASSERT_TRUE(access.GetValue(&entry, "*DefaultOption:", 0, value));
        EXPECT_EQ(value, option);
    }

    // Without presets there is no text at all, which is what makes CreateConstraintFile return
    // false without creating a file.
    EXPECT_EQ(CPreConfigInfo(Lines{}).BuildConstraintText(), "");
}

TEST(CPreConfigInfoTest, HostilePresetsAreRefusedAndNeverWritten)
{
    struct Row
    {
        const char* name;
        // A std::string and not a plain pointer, because one row contains a NUL and a pointer
        // would lose everything after it.
        std::string line;
    };
    const Row rows[] = {
        {"a line break", "Option_MemorySelect.enforced=512\r*Feature: Evil"},
        {"a brace", "Option_MemorySelect.enforced=512}"},
        {"an opening brace", "Option_MemorySelect.default={512"},
        {"a quote", "Option_MemorySelect.enforced=\"512\""},
        {"a star", "Option_MemorySelect.enforced=5*12"},
        {"a rule's separators", "Option_MemorySelect.enforced=512,NOTALLOW,NONE)"},
        {"a target mark", "Option_MemorySelect.enforced=512.x"},
        {"a blank", "Option_MemorySelect.enforced=512 MB"},
        {"a comment mark", "Option_MemorySelect.enforced=512%"},
        {"a control character", std::string("Option_MemorySelect.enforced=512") + '\x01'},
        {"a NUL", std::string("Option_MemorySelect.enforced=51") + '\0' + "2"},
        {"beyond ASCII", "Option_MemorySelect.enforced=512\xC3\xA9"},
        {"a table key", "ColorMode.enforced=gray}"},
        {"a display value", "JobType.display=hide\n*Feature: Evil"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string refusal;
        EXPECT_FALSE(CPreConfigInfo::ParsePreConfigLine(row.line, &refusal).has_value());
        // The reason is the same in every row because the characters are checked before any table
        // is consulted: "gray}" is refused as text and never looked up as an unknown option.
        EXPECT_EQ(refusal, "its value holds characters that an option name cannot hold");

        // A valid preset follows the hostile one, to show that a refusal costs only its own line.
        const CPreConfigInfo info(Lines{row.line, "Duplex.default=duplex_long"});
        ASSERT_EQ(info.GetRefusedPresets().size(), 1u);
        // The list keeps the raw bytes; only Describe() escapes them, which the search for line
        // breaks and NUL below confirms.
        EXPECT_EQ(info.GetRefusedPresets()[0].line, row.line);
        const std::string described = info.GetRefusedPresets()[0].Describe();
        EXPECT_EQ(described.rfind("administrator preset \"", 0), 0u) << described;
        // The length 3 is passed so that the NUL belongs to the set searched for; without it the
        // string would end after the line feed.
        EXPECT_EQ(described.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << described;
        std::string option;
        EXPECT_FALSE(info.GetEnforcedOption("InstalledMemory", option));
        EXPECT_FALSE(info.GetDefaultOption("InstalledMemory", option));
        EXPECT_TRUE(info.GetDefaultOption("Duplex", option)) << "the other presets stay";
        // Goes through the real parser, so text smuggled in would appear as an additional node.
        // This also covers the rows whose feature is not "InstalledMemory".
        EXPECT_EQ(Dump(info.BuildConstraintText()),
                  "*Feature: \"Duplex\" {\n  *DefaultOption: \"DuplexLongEdge\"\n}\n");
    }
    // Lines that are no preset are skipped without a word, whatever their value.
    const CPreConfigInfo skipped(Lines{"Note.text=a }{ line", "Colour.enforced=*"});
    EXPECT_TRUE(skipped.GetRefusedPresets().empty());
    EXPECT_EQ(skipped.BuildConstraintText(), "");
}

// A printer whose driver lists a configuration file with `text`.
class CPreConfigFileTest : public ::testing::Test
{
protected:
    // The printer is named after the driver.
    void Install(const std::u16string& driver, const std::string& text)
    {
        const std::string folder = plvtest::Root() + "/cfg-driver";
        // An ASSERT inside this helper leaves only the helper, not the test that called it. The
        // folder has to exist before the two files are written into it.
        ASSERT_TRUE(PlvCreateHostFolders(folder));
        plvtest::WriteHostFile(folder + "/MODEL.dxd", "*ModelName: \"Config Test\"\r\n");
        plvtest::WriteHostFile(folder + "/MODEL.cfg", text);
        // The .cfg is listed among the driver's files, because the object finds it as a dependent
        // file when it is given no path.
        ASSERT_TRUE(plvtest::InstallPrinterFromFolder(driver, driver, folder, {u"MODEL.dxd", u"MODEL.cfg"}));
        ASSERT_TRUE(OpenPrinterW(driver.c_str(), m_printer.out(), nullptr));
    }
    plvtest::CPrinterHandle m_printer;
};

TEST_F(CPreConfigFileTest, ReadsTheDriversSectionElseTheDefaultSection)
{
    EXPECT_EQ(CPreConfigInfo::SectionNameOf(u"Office Laser/Pro-1"), u"Office_Laser_Pro_1");

    // Both sections set the same key to different values, so the result tells which one was read.
    // DEFAULT stands first in the file, which shows that the name decides and not the position.
    Install(u"Office Laser-1",
            "[DEFAULT]\r\nColorMode.enforced=color\r\n[Office_Laser_1]\r\nColorMode.enforced=gray\r\n"
            "Duplex.display = show\r\n");
    const CPreConfigInfo own(m_printer.get(), nullptr);
    EXPECT_EQ(own.GetConfigPath(), std::u16string(plvtest::kInstalledDriverFolder) + u"MODEL.cfg");
    std::string option;
    ASSERT_TRUE(own.GetEnforcedOption("OutputColor", option));
    EXPECT_EQ(option, "Gray") << "the driver's own section";
    EXPECT_TRUE(own.IsDisplayShown("Duplex")) << "blanks around the equals sign do not count";

    // The first printer is closed before Install opens the next one into the same member.
    m_printer.Close();
    // The driver's name now gives "Office_Laser_2", which the file does not have. The section for
    // "Office_Laser_1" must not be taken in its place.
    Install(u"Office Laser-2",
            "[DEFAULT]\r\nColorMode.enforced=color\r\n[Office_Laser_1]\r\nColorMode.enforced=gray\r\n");
    const CPreConfigInfo fallback(m_printer.get(), nullptr);
    ASSERT_TRUE(fallback.GetEnforcedOption("OutputColor", option));
    EXPECT_EQ(option, "Color") << "no section for this driver: DEFAULT";

    // A given path is read instead of the driver's file; an empty or missing file gives nothing.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\t")));
    plvtest::WriteHostFile(PlvMapPath(u"C:\\t\\other.cfg"), "[DEFAULT]\r\nDuplex.default=duplex_short\r\n");
    const CPreConfigInfo given(m_printer.get(), u"C:\\t\\other.cfg");
    ASSERT_TRUE(given.GetDefaultOption("Duplex", option));
    EXPECT_EQ(option, "DuplexShortEdge");
    // The driver's own file enforces a color in its DEFAULT section. Nothing of that may appear
    // once a path is given: the files are not merged.
    EXPECT_FALSE(given.GetEnforcedOption("OutputColor", option));
    plvtest::WriteHostFile(PlvMapPath(u"C:\\t\\empty.cfg"), "");
    for (const char16_t* path : {u"C:\\t\\empty.cfg", u"C:\\t\\missing.cfg"}) {
        CPreConfigInfo none(m_printer.get(), path);
        EXPECT_TRUE(none.GetEnforcedMap().empty());
        // A marker value, to show that the output path is left alone when there is nothing to
        // write.
        std::u16string made = u"<before>";
        EXPECT_FALSE(none.CreateConstraintFile(made));
        EXPECT_EQ(made, u"<before>");
    }
}

// A line of the file that a NUL byte cuts is refused whole (the profile functions would read it
// only up to the NUL and take what stands before it); a group line that is neither on nor off
// is reported, not dropped without a word. The other lines stay.
TEST_F(CPreConfigFileTest, ALineCutByANulAndAGroupLineThatIsNotOnOrOffAreRefused)
{
    // The length is given because the literal contains a NUL and would otherwise end there. It is
    // the sum of the four lines with their CR LF: 18 + 40 + 23 + 25 = 106. Whoever edits the text
    // has to adjust the number.
    Install(u"Office Laser-3", std::string("[Office_Laser_3]\r\nDuplex.enforced=duplex_long\0@PJL PWNED\r\n"
                                           "MONOCOLOR_PRINT=maybe\r\nColorMode.enforced=gray\r\n",
                                           106));
    const CPreConfigInfo info(m_printer.get(), nullptr);
    std::string option;
    // "duplex_long" before the NUL would be a valid preset by itself; the line is refused as a
    // whole all the same.
    EXPECT_FALSE(info.GetEnforcedOption("Duplex", option));
    EXPECT_TRUE(info.GetEnforcedOption("OutputColor", option)) << "the other lines stay";
    std::vector<std::string> described;
    for (const auto& refused : info.GetRefusedPresets()) described.push_back(refused.Describe());
    // The refusals stand in the order of the lines in the section. The first ends in "\x00...",
    // the mark for text cut at the NUL, and does not show what followed it.
    EXPECT_EQ(described,
              (std::vector<std::string>{
                  "administrator preset \"Duplex.enforced=duplex_long\\x00...\" refused: it holds a NUL byte",
                  "administrator preset \"MONOCOLOR_PRINT=maybe\" refused: a group line is \"on\" or \"off\" (or 1 or 0)"}));
}

TEST_F(CPreConfigFileTest, TheConstraintFileIsMadeExclusivelyForItsOwnerOnly)
{
    Install(u"Office Laser-1", "[Office_Laser_1]\r\nBannerSheet.enforced=none\r\n");
    CPreConfigInfo info(m_printer.get(), nullptr);
    // Taken after the installation and before the first file, so the difference counts only what
    // CreateConstraintFile leaves.
    const int before = LeftoverFiles();
    std::u16string path;
    ASSERT_TRUE(info.CreateConstraintFile(path));
    WCHAR folder[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::u16string temp = folder;
    ASSERT_EQ(path.substr(0, temp.size()), temp) << "in the user's temporary folder";
    const std::u16string name = path.substr(temp.size());
    // The parts are the prefix "DXD", 16 digits and the extension ".TMP", 23 characters together.
    EXPECT_EQ(name.size(), 3u + 16u + 4u) << PlvUtf16ToUtf8(name);
    EXPECT_EQ(name.substr(0, 3), u"DXD");
    bool ok = false;
    // Read back through the host path and compared with the generated text, so a partial write
    // would show. No test source is set in this test, so the file has to hold the object's own
    // text.
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(path), &ok), info.BuildConstraintText());
    EXPECT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(PlvMapPath(path).c_str(), &st), 0);
    // The mask removes the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(LeftoverFiles(), before + 1);
    std::u16string second;
    // The same object is asked twice, since a name built from the printer or the presets would
    // come out the same again.
    ASSERT_TRUE(info.CreateConstraintFile(second));
    EXPECT_NE(second, path) << "each file is new";
    // The caller owns both files, so the test has to delete them itself.
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_TRUE(DeleteFileW(second.c_str()));

    // When the temporary folder cannot take the file, nothing is made.
    const std::string tempHost = TempFolder();
    // A plain file takes the place of the folder, so no file can be created under that path
    // whatever the rights of the user running the test.
    std::filesystem::remove_all(tempHost);
    plvtest::WriteHostFile(tempHost, "a file where the folder belongs");
    std::u16string none = u"<before>";
    EXPECT_FALSE(info.CreateConstraintFile(none));
    EXPECT_EQ(none, u"<before>");
    std::filesystem::remove(tempHost);
}

TEST(CPreConfigInfoSampleTest, TheSamplePresetsJoinTheDescription)
{
    ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
    plvtest::CPrinterHandle printer;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, printer.out(), nullptr));
    const int before = LeftoverFiles();
    // Asking the shared instance for the printer's description builds it with the presets
    // included. The test never creates a constraint file itself; it only sees the effect.
    const Zqpf::CDeviceDescription_PlugIn* description =
        Zqpf::CDXDSingleton::GetInstance()->Get(printer.get());
    // An equal count shows that the loader removed its file.
    EXPECT_EQ(LeftoverFiles(), before) << "the constraint file is deleted after loading";
    const Zqpf::CDXDAccess access(description);
    // Returns the first "*DefaultOption:" of a feature in the joined description; the lookup
    // itself is checked, so a missing feature is reported by name.
    const auto defaultOf = [&](const char* feature) {
        Zqpf::CDxdEntryHandle entry;
        std::string value;
        EXPECT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", feature, entry)) << feature;
        access.GetValue(&entry, "*DefaultOption:", 0, value);
        return value;
    };
    EXPECT_EQ(defaultOf("BannerSheet"), "None");
    EXPECT_EQ(defaultOf("TrayComposition"), "4Tray");
    std::vector<std::string> forced;
    access.GetValues(nullptr, "*ForcedConstraintsArray:", forced, false);
    // The complete list is compared, which fixes the order: the preset's set follows the one the
    // model brings along.
    EXPECT_EQ(forced, (std::vector<std::string>{"BookletTwoSided", "PreConfig_BannerSheet_enforced_None"}))
        << "after the model's own forced rule set";
    Zqpf::CDxdEntryHandle enforced;
    ASSERT_TRUE(access.FindEntryByValue(nullptr, "*ForcedConstraintsArray:", "PreConfig_BannerSheet_enforced_None",
                                        enforced));
    std::string rule;
    ASSERT_TRUE(access.GetValue(&enforced, "*Constraint:", 0, rule));
    // The text was written with a blank after each comma; the description returns the rule without
    // them, so the expected value has none.
    EXPECT_EQ(rule, "LIST(BannerSheet.!None,SILENTCHANGE,BannerSheet.None)");
    std::vector<std::string> normal;
    access.GetValues(nullptr, "*ConstraintsArray:", normal, false);
    // Only the last entry is compared, so the model may have any number of rule sets of its own in
    // front of it.
    EXPECT_EQ(normal.back(), "PreConfig_BannerSheet_dimout_None") << "after the model's own rule sets";
}

} // namespace
