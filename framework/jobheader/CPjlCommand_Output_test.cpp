/*
 * Checks the text each output item writes for given model options, PDL kind and job kind. The
 * first three tests are tables: a row gives a name, the item to run, the option values the model
 * offers and the exact text expected, with the PDL kind and job kind at the end where a row needs
 * others. An empty expected text means the item must write nothing at all. The last test builds
 * its models itself, because the automatic FACE value there depends on a constraint macro in the
 * device description and not on options alone.
 */
#include "framework/jobheader/CPjlCommand_Output.h"

#include "framework/jobheader/testhelpers/item_rows.h"
#include "framework/jobheader/testhelpers/macro_model.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::RunItem;
using plvtest::SetLine;

// INVERSE needs both conditions at once: the side tray without a readable page order and OUTBIN107
// with "BackToFront" each give NORMAL. An unknown or missing bin drops both lines, so PODR is not
// written without OUTBIN.
TEST(CPjlCommandOutputTest, OutputBinAndPageOrder)
{
    const auto item = RunItem<CPjlCommand_PODR>();
    plvtest::RunItemRows({
        {"the side tray, back to front",
         item,
         {{"PJLOutputBin", "SIDETRAY"}, {"PageOrder", "BackToFront"}},
         SetLine("OUTBIN", "SIDETRAY") + AttrLine("PODR", "INVERSE")},
        {"the side tray, page order unread",
         item,
         {{"PJLOutputBin", "SIDETRAY"}},
         SetLine("OUTBIN", "SIDETRAY") + AttrLine("PODR", "NORMAL")},
        {"another bin back to front",
         item,
         {{"PJLOutputBin", "OUTBIN107"}, {"PageOrder", "BackToFront"}},
         SetLine("OUTBIN", "OUTBIN107") + AttrLine("PODR", "NORMAL")},
        {"a bin the device does not know", item, {{"PJLOutputBin", "OUTBIN11"}}, ""},
        {"no bin", item, {}, ""},
        {"a fax job", item, {{"PJLOutputBin", "MAINTRAY"}}, "", kPdlPcl, "Fax"},
        {"PostScript", item, {{"PJLOutputBin", "MAINTRAY"}}, "", kPdlPostScript},
    });
}

// Five copies split in three ways. Collated by the host they give COPIES 1 and QTY 1, collated by
// the device COPIES 1 and QTY 5, uncollated COPIES 5 and QTY 1. Collating with "DeviceCollate"
// unreadable gives no line, while the uncollated row does without that option.
TEST(CPjlCommandOutputTest, CopiesMadeByTheHostOrTheDevice)
{
    const auto item = RunItem<CPjlCommand_COPIES>();
    plvtest::RunItemRows({
        {"the host collates",
         item,
         {{"Copies", "5"}, {"PJLCollate", "On"}, {"DeviceCollate", "False"}},
         SetLine("COPIES", "1") + SetLine("QTY", "1")},
        {"the device collates",
         item,
         {{"Copies", "5"}, {"PJLCollate", "On"}, {"DeviceCollate", "True"}},
         SetLine("COPIES", "1") + SetLine("QTY", "5")},
        {"uncollated copies",
         item,
         {{"Copies", "5"}, {"PJLCollate", "Off"}},
         SetLine("COPIES", "5") + SetLine("QTY", "1")},
        {"collating unknown to the device", item, {{"Copies", "5"}, {"PJLCollate", "On"}}, ""},
        {"no copies", item, {{"PJLCollate", "Off"}}, ""},
        {"a fax job gets them",
         item,
         {{"Copies", "2"}, {"PJLCollate", "Off"}},
         SetLine("COPIES", "2") + SetLine("QTY", "1"),
         kPdlPcl,
         "Fax"},
        {"a form job does not", item, {{"Copies", "2"}, {"PJLCollate", "Off"}}, "", kPdlPcl, "Form"},
        {"PostScript", item, {{"Copies", "2"}, {"PJLCollate", "Off"}}, "", kPdlPostScript},
    });
}

// The three items share one table, and each row names its own. FACE and MSDA also run for
// PostScript, where the expected line ends in "\r\n"; TABD must stay empty there.
TEST(CPjlCommandOutputTest, FaceMixedSizesAndTabs)
{
    const auto face = RunItem<CPjlCommand_FACE>();
    const auto msda = RunItem<CPjlCommand_MSDA>();
    const auto tabd = RunItem<CPjlCommand_TABD>();
    const plvtest::ItemOptions second{{"pfsst_MixSizeSettingPattern", "Second"}};
    // Takes the row's options by value and adds the second mixed-size pattern, without which MSDA
    // writes nothing. The row for the first pattern therefore passes its options directly.
    const auto with = [&](plvtest::ItemOptions options) {
        options.insert(second.begin(), second.end());
        return options;
    };
    // The MSDA rows cover two routes to a rotation. Perfect binding decides by "BindingPosition"
    // and needs no "FitToOrientation"; the others set "FitToOrientation" and decide by
    // "EnableMixSizePrint" and then "BindPosition". "EnableMixSizePrint" at "False" gives OFF, but
    // when it is missing no line is written, so the two cases must stay apart.
    plvtest::RunItemRows({
        {"face up", face, {{"OutputOption", "FaceUp"}}, AttrLine("FACE", "UP")},
        {"face down reversed", face, {{"OutputOption", "FaceDownReverse"}}, AttrLine("FACE", "DOWN_REVERSE")},
        {"automatic output, punching",
         face,
         {{"OutputOption", "Auto"}, {"PunchHoleInMenu", "2Hole"}},
         AttrLine("FACE", "OFF")},
        {"automatic output, coil punching without limitation",
         face,
         {{"OutputOption", "Auto"}, {"PunchHoleInMenu", "CoilPunch"}},
         AttrLine("FACE", "UP")},
        {"another output option", face, {{"OutputOption", "Sideways"}}, ""},
        {"a PostScript job too",
         face,
         {{"OutputOption", "FaceUp"}},
         AttrLine("FACE", "UP", "\r\n"),
         kPdlPostScript},
        {"a fax job", face, {{"OutputOption", "FaceUp"}}, "", kPdlPcl, "Fax"},
        {"the first mixed-size pattern",
         msda,
         {{"pfsst_MixSizeSettingPattern", "First"}, {"FitToOrientation", "On"}},
         ""},
        {"perfect binding at the top", msda,
         with({{"EnablePerfectBinding", "True"}, {"BindingPosition", "TopBind"}}),
         AttrLine("MSDA", "ROTSEFLAND")},
        {"perfect binding on the right", msda,
         with({{"EnablePerfectBinding", "True"}, {"BindingPosition", "RightBind"}}),
         AttrLine("MSDA", "ROTLEFPORT")},
        {"no mixed sizes", msda,
         with({{"FitToOrientation", "On"}, {"EnableMixSizePrint", "False"}, {"BindPosition", "Pattern1"}}),
         AttrLine("MSDA", "OFF")},
        {"mixed sizes unreadable", msda, with({{"FitToOrientation", "On"}, {"BindPosition", "Pattern1"}}),
         ""},
        {"mixed sizes, pattern 2", msda,
         with({{"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern2"}}),
         AttrLine("MSDA", "ROTLEFPORT")},
        {"mixed sizes in PostScript", msda,
         with({{"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern1"}}),
         AttrLine("MSDA", "ROTSEFLAND", "\r\n"), kPdlPostScript},
        {"tab stock", tabd, {{"InterposerPaperType", "TabStock"}}, AttrLine("TABD", "LEFT")},
        {"other interposers", tabd, {{"InterposerPaperType", "Others"}}, AttrLine("TABD", "OFF")},
        {"tabs in PostScript", tabd, {{"InterposerPaperType", "TabStock"}}, "", kPdlPostScript},
    });
}

// Runs the limitation end to end: the switch is on, the macro returns a list of paper types, and
// coil punching gets UP only for a type in that list.
TEST(CPjlCommandOutputTest, CoilPunchingFaceUpByThePaperTypesMacro)
{
    constexpr std::string_view kMacro =
        "*ConstraintMacro: CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto\n"
        "{\n    *Return: LIST(Plain,Recycled)\n}\n";
    // One case: the options the model starts from, the PDL kind, which also selects the run method
    // and line ending, and the expected FACE value.
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        INT kind;
        const char* face;
    };
    // The two bypass rows have the same options and differ only in PDL kind. PCL looks at
    // "BypassPaperType", and OHP is not in the list, so OFF; PostScript looks at "PaperType", and
    // Plain is in it, so UP.
    const Row rows[] = {
        {"a paper type the macro lists", {{"PaperType", "Plain"}}, kPdlPcl, "UP"},
        {"a paper type it does not", {{"PaperType", "Thick1"}}, kPdlPcl, "OFF"},
        {"the bypass paper type in PCL",
         {{"InputBin", "Bypass"}, {"PaperType", "Plain"}, {"BypassPaperType", "OHP"}},
         kPdlPcl,
         "OFF"},
        {"the job's paper type in PostScript",
         {{"InputBin", "Bypass"}, {"PaperType", "Plain"}, {"BypassPaperType", "OHP"}},
         kPdlPostScript,
         "UP"},
        {"an unreadable paper type", {}, kPdlPcl, "OFF"},
        {"without the limitation switch", {{"PaperType", "Thick1"}, {"Limit", "Off"}}, kPdlPcl, "UP"},
    };
    // Each row gets a fresh model, so no option carries over from the row before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CMacroModel model(kMacro);
        model.options = row.options;
        // These come after the assignment of the row's options, which replaces the whole map and
        // would drop them.
        model.options["OutputOption"] = "Auto";
        model.options["PunchHoleInMenu"] = "CoilPunchTab";
        // "Limit" is a marker for this loop: its presence, whatever its value, leaves the
        // limitation switch unset, so Thick1 gets UP in the last row.
        if (!model.options.count("Limit"))
            model.options["SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto"] = "True";
        CJobInfo info;
        const std::string end = row.kind == kPdlPostScript ? "\r\n" : "\n";
        CPjlCommand_FACE item(&model, &info);
        // PostScript has its own run method without a kind argument; the other kinds go through
        // Run.
        EXPECT_EQ(row.kind == kPdlPostScript ? item.RunPostScript() : item.Run(row.kind),
                  AttrLine("FACE", row.face, end));
    }
    // Without the macro in the description the evaluation fails, which allows face up.
    plvtest::CMacroModel bare("*Feature: X\n");
    // Thick1 with the switch on gave OFF in the loop above; the missing macro is what turns the
    // result into UP here.
    bare.options = {{"OutputOption", "Auto"},
                    {"PunchHoleInMenu", "CoilPunch"},
                    {"PaperType", "Thick1"},
                    {"SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto", "True"}};
    CJobInfo info;
    EXPECT_EQ(CPjlCommand_FACE(&bare, &info).Run(kPdlPcl), AttrLine("FACE", "UP"));
}

} // namespace
} // namespace Zqpf
