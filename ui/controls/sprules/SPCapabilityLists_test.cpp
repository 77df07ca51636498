/*
 * Checks the rule pass from outside, by putting pages into the sheet's list, running a pass over a
 * table-backed model and reading the switches back. The fixture declares each switch as a feature
 * and installs its own list under key 0, and tests feed it macros as description text through
 * Rules. A test therefore sets its rules and pages first, calls Pass, and then looks at the
 * options or at the log of writes. Later tests go straight to the custom-size parser, to random
 * lists with invariants, and to the effects outside the pass, namely reacting rules and the output
 * bin choice.
 */
#include "ui/controls/sprules/SPCapabilityLists.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/constraints/CCstHandler_OutputBin.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace Zqpf {
namespace {

// Every rule switch, written from the rule tables.
const std::vector<std::string> kSwitches = {
    "SP_CNST_6624",
    "SP_CNST_6700_2HOLES",
    "SP_CNST_6700_3HOLES",
    "SP_CNST_6700_4HOLES",
    "SP_CNST_6700_COIL",
    "SP_CNST_6623",
    "SP_CNST_6621",
    "SP_CNST_6629",
    "SP_CNST_6634",
    "SP_CNST_6627",
    "SP_CNST_6628",
    "SP_CNST_6630",
    "SP_CNST_6631",
    "SP_CNST_6632",
    "SP_CNST_6633",
    "SP_CNST_6644",
    "SP_CNST_6646_2HOLES",
    "SP_CNST_6646_3HOLES",
    "SP_CNST_6646_4HOLES",
    "SP_CNST_6646_COIL",
    "SP_CNST_7110_2HOLES",
    "SP_CNST_7110_3HOLES",
    "SP_CNST_7110_4HOLES",
    "SP_CNST_7110_COIL",
    "SP_CNST_6648_2HOLES",
    "SP_CNST_6648_3HOLES",
    "SP_CNST_6648_4HOLES",
    "SP_CNST_6648_COIL",
    "SP_CNST_7111_2HOLES",
    "SP_CNST_7111_3HOLES",
    "SP_CNST_7111_4HOLES",
    "SP_CNST_7111_COIL",
    "SP_CNST_6651_2HOLES",
    "SP_CNST_6651_3HOLES",
    "SP_CNST_6651_4HOLES",
    "SP_CNST_6651_COIL",
    "SP_CNST_6868",
    "SP_CNST_6589",
    "SP_CNST_6586",
    "SP_CNST_6595",
    "SP_CNST_6598",
    "SP_CNST_6601",
    "SP_CNST_6604",
    "SP_CNST_7019",
    "SP_CNST_6551",
    "SP_CNST_6548",
    "SP_CNST_6553",
    "SP_CNST_7017",
    "SP_CNST_6614",
    "SP_CNST_6615",
    "SP_CNST_6616",
    "SP_CNST_6618_OPTION",
    "SP_CNST_6618_COVER",
    "SP_CNST_6618_PAPERTYPE",
    "SP_CNST_6558",
    "SP_CNST_6566",
    "SP_CNST_6569",
    "SP_CNST_6574",
    "SP_CNST_6577",
    "SP_CNST_6580",
    "SP_CNST_6972",
    "SP_CNST_6657_Z_FOLD",
    "SP_CNST_6657_THREE_FOLD",
    "SP_CNST_6657_TWO_FOLD",
    "SP_CNST_6657_TWO_FOLD_MULTI",
    "SP_CNST_6659_Z_FOLD",
    "SP_CNST_6659_THREE_FOLD",
    "SP_CNST_6659_TWO_FOLD",
    "SP_CNST_6659_TWO_FOLD_MULTI",
    "SP_CNST_6693_Z_FOLD",
    "SP_CNST_6693_THREE_FOLD",
    "SP_CNST_6693_TWO_FOLD",
    "SP_CNST_6693_TWO_FOLD_MULTI",
    "SP_CNST_6695_Z_FOLD",
    "SP_CNST_6695_THREE_FOLD",
    "SP_CNST_6695_TWO_FOLD",
    "SP_CNST_6695_TWO_FOLD_MULTI",
    "SP_CNST_6729_Z_FOLD",
    "SP_CNST_6729_THREE_FOLD",
    "SP_CNST_6729_TWO_FOLD",
    "SP_CNST_6729_TWO_FOLD_MULTI",
    "SP_CNST_6731_Z_FOLD",
    "SP_CNST_6731_THREE_FOLD",
    "SP_CNST_6731_TWO_FOLD",
    "SP_CNST_6731_TWO_FOLD_MULTI",
    "SP_CNST_6664",
    "SP_CNST_6681",
    "SP_CNST_6704",
    "SP_CNST_6661",
    "SP_CNST_6662",
    "SP_CNST_6663",
    "SP_CNST_6665",
    "SP_CNST_6666",
    "SP_CNST_6667",
    "SP_CNST_6668",
    "SP_CNST_6669",
    "SP_CNST_6670",
    "SP_CNST_6626_2HOLES",
    "SP_CNST_6626_3HOLES",
    "SP_CNST_6626_4HOLES",
    "SP_CNST_6626_COIL",
    "SP_CNST_7108_2HOLES",
    "SP_CNST_7108_3HOLES",
    "SP_CNST_7108_4HOLES",
    "SP_CNST_7108_COIL",
    "SP_CNST_6697_2HOLES",
    "SP_CNST_6697_3HOLES",
    "SP_CNST_6697_4HOLES",
    "SP_CNST_6697_COIL",
    "SP_CNST_7109_2HOLES",
    "SP_CNST_7109_3HOLES",
    "SP_CNST_7109_4HOLES",
    "SP_CNST_7109_COIL",
    "SP_CNST_7102",
    "SP_CNST_7103",
    "SP_CNST_7104",
    "SP_CNST_7105",
    "SP_CNST_7106",
    "SP_CNST_7107",
    "SP_CNST_7096",
    "SP_CNST_7097",
    "SP_CNST_7098",
    "SP_CNST_7099",
    "SP_CNST_7100",
    "SP_CNST_7101",
    "SP_CNST_8975",
    "SP_CNST_7031",
    "SP_CNST_6683_2HOLES",
    "SP_CNST_6683_3HOLES",
    "SP_CNST_6683_4HOLES",
    "SP_CNST_6683_COIL",
    "SP_CNST_7112_2HOLES",
    "SP_CNST_7112_3HOLES",
    "SP_CNST_7112_4HOLES",
    "SP_CNST_7112_COIL",
    "SP_CNST_6685_2HOLES",
    "SP_CNST_6685_3HOLES",
    "SP_CNST_6685_4HOLES",
    "SP_CNST_6685_COIL",
    "SP_CNST_7113_2HOLES",
    "SP_CNST_7113_3HOLES",
    "SP_CNST_7113_4HOLES",
    "SP_CNST_7113_COIL",
    "SP_CNST_6688_2HOLES",
    "SP_CNST_6688_3HOLES",
    "SP_CNST_6688_4HOLES",
    "SP_CNST_6688_COIL",
    "SP_CNST_6701",
    "SP_CNST_6702",
    "SP_CNST_6703",
    "SP_CNST_6705",
    "SP_CNST_6706",
    "SP_CNST_6707",
    "SP_CNST_6708",
    "SP_CNST_6709",
    "SP_CNST_6710",
    "SP_CNST_6721",
    "SP_CNST_6652_FACEUP",
    "SP_CNST_6652_TOP",
    "SP_CNST_6652_LARGESTACK",
    "SP_CNST_6652_HCSTACK",
    "SP_CNST_6652_FACEDOWN",
    "SP_CNST_6652_MAILBIN",
    "SP_CNST_6654_FACEUP",
    "SP_CNST_6654_TOP",
    "SP_CNST_6654_LARGESTACK",
    "SP_CNST_6654_HCSTACK",
    "SP_CNST_6654_FACEDOWN",
    "SP_CNST_6654_MAILBIN",
    "SP_CNST_6689_FACEUP",
    "SP_CNST_6689_TOP",
    "SP_CNST_6689_LARGESTACK",
    "SP_CNST_6689_HCSTACK",
    "SP_CNST_6689_FACEDOWN",
    "SP_CNST_6689_MAILBIN",
    "SP_CNST_6691_FACEUP",
    "SP_CNST_6691_TOP",
    "SP_CNST_6691_LARGESTACK",
    "SP_CNST_6691_HCSTACK",
    "SP_CNST_6691_FACEDOWN",
    "SP_CNST_6691_MAILBIN",
    "SP_CNST_6724_FACEUP",
    "SP_CNST_6724_TOP",
    "SP_CNST_6724_LARGESTACK",
    "SP_CNST_6724_HCSTACK",
    "SP_CNST_6724_FACEDOWN",
    "SP_CNST_6724_MAILBIN",
    "SP_CNST_6726_FACEUP",
    "SP_CNST_6726_TOP",
    "SP_CNST_6726_LARGESTACK",
    "SP_CNST_6726_HCSTACK",
    "SP_CNST_6726_FACEDOWN",
    "SP_CNST_6726_MAILBIN",
    "SP_CNST_6851",
    "SP_CNST_6852",
    "SP_CNST_7085",
    "SP_CNST_7087",
    "SP_CNST_7079",
    "SP_CNST_7090",
    "SP_CNST_7091",
    "SP_CNST_7092",
    "SP_CNST_7093",
    "SP_CNST_7094",
    "SP_CNST_7095",
    "SP_CNST_7070",
    "SP_CNST_7074",
    "SP_CNST_7081",
    "SP_CNST_7083",
    "SP_CNST_7076",
    "SP_CNST_7078",
    "SP_CNST_7068",
    "SP_CNST_7072",
    "SP_CNST_7181_NONE",
    "SP_CNST_7181_TOP",
    "SP_CNST_7181_LARGESTACK",
    "SP_CNST_7181_FACEUP",
    "SP_CNST_7181_FACEDOWN",
    "SP_CNST_7181_HCSTACK",
    "SP_CNST_7181_MAILBIN",
    "SP_CNST_7183_NONE",
    "SP_CNST_7183_TOP",
    "SP_CNST_7183_LARGESTACK",
    "SP_CNST_7183_FACEUP",
    "SP_CNST_7183_FACEDOWN",
    "SP_CNST_7183_HCSTACK",
    "SP_CNST_7183_MAILBIN",
    "SP_CNST_7185_NONE",
    "SP_CNST_7185_TOP",
    "SP_CNST_7185_LARGESTACK",
    "SP_CNST_7185_FACEUP",
    "SP_CNST_7185_FACEDOWN",
    "SP_CNST_7185_HCSTACK",
    "SP_CNST_7185_MAILBIN",
    "SP_CNST_7965_7966_7967_7968_INDEX1_2",
    "SP_CNST_7965_7966_7967_7968_OHPSHEET",
    "SP_CNST_7965_7966_7967_7968_EXCEPTTHICKTYPE",
    "SP_CNST_7915",
    "SP_CNST_SC16251",
    "SP_CNST_6624_6644_6681_THIN_PAPER",
    "SP_CNST_PaperSize_CannotInvert",
    "SP_CNST_PaperType_CannotInvert",
    "SP_CNST_PaperType_PrePrinted",
    "SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
    "SP_CNST_8904",
    "SP_CNST_8905",
    "SP_CNST_8906",
    "SP_CNST_8980",
    "SP_CNST_9008",
    "SP_CNST_9040",
    "SP_CNST_7645",
};

// The capability lists in the order they load.
const std::vector<std::string> kCapabilityLists = {
    "@CM_PaperType_CanSelectWhen_Punch",
    "@CM_PaperType_CanSelectWhen_CoilPunch",
    "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2",
    "@CM_PaperSize_CanSelectWhen_LEF_PunchHole3",
    "@CM_PaperSize_CanSelectWhen_LEF_PunchHole4",
    "@CM_PaperSize_CanSelectWhen_LEF_PunchHole_Coil",
    "@CM_PaperSize_CanSelectWhen_SEF_PunchHole2",
    "@CM_PaperSize_CanSelectWhen_SEF_PunchHole3",
    "@CM_PaperSize_CanSelectWhen_SEF_PunchHole4",
    "@CM_PaperSize_CanSelectWhen_SEF_PunchHole_Coil",
    "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple2",
    "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple2",
    "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple4",
    "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple4",
    "@CM_PaperType_CanSelectWhen_Staple",
    "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple1",
    "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple1",
    "@CM_PaperSize_CanSelectWhen_FoldingType_CTriFold",
    "@CM_PaperSize_CanSelectWhen_FoldingType_BiFold",
    "@CM_PaperType_CanSelectWhen_FoldingType_CTriFold",
    "@CM_PaperType_CanSelectWhen_FoldingType_BiFold",
    "@CM_PaperType_CanSelectWhen_FoldingType_FoldAndStaple",
    "@CM_PaperSize_CanOutput_OutputMethod_Top",
    "@CM_PaperSize_CanOutput_OutputMethod_LargeStack",
    "@CM_PaperSize_CanOutput_OutputMethod_HCStack",
    "@CM_PaperSize_CanOutput_OutputMethod_FaceUp",
    "@CM_PaperSize_CanOutput_OutputMethod_FaceDown",
    "@CM_PaperSize_CanOutput_OutputMethod_MailBin",
    "@CM_PaperSize_Small",
    "@CM_PaperSize_Big",
    "@CM_PaperType_CanSelectWhen_Duplex",
    "@CM_PaperType_CanOutput_OutputMethod_FaceUp",
    "@CM_PaperType_CanOutput_OutputMethod_Top",
    "@CM_PaperType_CanOutput_OutputMethod_LargeStack",
    "@CM_PaperType_CanOutput_OutputMethod_HCStack",
    "@CM_PaperType_CanOutput_OutputMethod_FaceDown",
    "@CM_PaperType_CanOutput_OutputMethod_MailBin",
    "@CM_PaperSize_CanSelectWhen_BookletFinishing",
    "@CM_PaperType_CanOutput_OutputMethod_None",
    "@CM_PaperSize_Can_LEF_Rear_Staple",
    "@CM_PaperSize_Can_SEF_Rear_Staple",
    "@CM_PaperSize_Can_LEF_Rear_Staple_And_Only_SEF",
    "@CM_PaperSize_Can_SEF_Rear_Staple_And_Only_LEF",
    "@CM_PaperType_CanSelectWhen_ZFoldHalfSheet",
    "@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab",
    "@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP",
    "@CM_SPPaperSize_CanSelectBy_SPPaperType_ExceptThickType",
    "@CM_PaperSize_Cannot_Invert",
    "@CM_PaperType_Cannot_Invert",
    "@CM_PaperType_PrePrinted",
    "@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
    "@CM_PaperType_CanSelectWhen_PrefectFinishing",
};

// A switch the description does not declare fails to read and to write.
class CDeclaredOnlyTable : public plvtest::CControlsTable
{
public:
    // Failing for a feature without an option list is what makes an undeclared switch possible
    // here; a test gets one by erasing its name from optionLists.
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override
    {
        if (!optionLists.count(feature)) return E_FAIL;
        return CControlsTable::SetOptionString(feature, option);
    }
};

// The sheet's list with the pages a test puts in.
class CTestList : public CSP_ListViewDisplayInfo
{
public:
    // The list takes ownership, so a test has to build a new element for each fill.
    void Add(std::unique_ptr<CSPElement> element) { m_elements.push_back(std::move(element)); }
    void Reverse() { std::reverse(m_elements.begin(), m_elements.end()); }
};

// Kind 1 is used for front covers and 2 for back covers throughout the tests. The last two
// arguments are length and then width, in that order, as in the two helpers below.
std::unique_ptr<CSPElement> Cover(INT kind, const std::string& option, const std::string& printing,
                                  const std::string& inserter, const std::string& size = "A4",
                                  const std::string& type = "Plain", INT length = 0, INT width = 0)
{
    return std::make_unique<CSP_CoverElement>(option, size, "White", type, printing, inserter, "Millimeter",
                                              length, width, kind, 0);
}
// An insert carries no printing option, so the inserter setting, size and type are what the tests
// vary.
std::unique_ptr<CSPElement> Insert(const std::string& inserter, const std::string& size = "A4",
                                   const std::string& type = "Plain", INT length = 0, INT width = 0)
{
    return std::make_unique<CSP_InsertElement>("Before", size, "White", type, inserter, "Millimeter", 1, 1,
                                               length, width, 0);
}
// The first argument is the duplex setting, which decides whether the exception counts as
// pre-printed. There is no inserter argument, since exceptions play no part in the inserter
// switches.
std::unique_ptr<CSPElement> Exception(const std::string& duplex, const std::string& size = "A4",
                                      const std::string& type = "Plain", INT length = 0, INT width = 0)
{
    return std::make_unique<CSP_ExceptionElement>(size, "White", type, duplex, "Millimeter", 1, 2, length,
                                                  width, 0);
}

std::string Macro(const std::string& name, const std::string& value)
{
    // The leading "@" belongs to the reference and not to the definition, so it is cut off.
    // "@CM_PaperSize_Small" with "LIST(A4)" becomes a block named CM_PaperSize_Small that returns
    // LIST(A4).
    return "*ConstraintMacro: " + name.substr(1) + "\n{\n    *Return: " + value + "\n}\n";
}

std::vector<std::string> Suffixed(const std::string& prefix, const std::vector<std::string>& suffixes)
{
    // The prefix is joined to each suffix as it stands, so the underscore has to be part of the
    // suffix: "SP_CNST_6646" and "_COIL" give "SP_CNST_6646_COIL".
    std::vector<std::string> names;
    for (const std::string& s : suffixes) names.push_back(prefix + s);
    return names;
}
const std::vector<std::string> kPunch = {"_2HOLES", "_3HOLES", "_4HOLES", "_COIL"};
const std::vector<std::string> kFolds = {"_Z_FOLD", "_THREE_FOLD", "_TWO_FOLD", "_TWO_FOLD_MULTI"};
const std::vector<std::string> kOutputs = {"_FACEUP",  "_TOP",      "_LARGESTACK",
                                           "_HCSTACK", "_FACEDOWN", "_MAILBIN"};
// Unlike the output suffixes above, this family has a "_NONE" member, so the two lists cannot
// stand in for each other.
const std::vector<std::string> kZFold = {"_NONE",     "_TOP",     "_LARGESTACK", "_FACEUP",
                                         "_FACEDOWN", "_HCSTACK", "_MAILBIN"};

std::set<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    // A set both drops repeated names and keeps them sorted, and the set_difference calls further
    // down need sorted input.
    std::set<std::string> all;
    for (const auto& part : parts) all.insert(part.begin(), part.end());
    return all;
}
std::vector<std::string> AsVector(const std::set<std::string>& set)
{
    return {set.begin(), set.end()};
}

class CSPRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each switch has to be declared before a pass, because the table turns down writes to
        // unknown features and the row would then not fire.
        for (const std::string& name : kSwitches) t.Feature(name, {"False", "True"});
        // "SpecifySize" is among the options because it is the keyword that sends a page to the
        // custom-size macro instead of a list.
        t.Feature("PaperSize", {"A4", "A3", "Letter", "SpecifySize"});
        t.Feature("PaperType", {"Plain", "Thick", "Thin", "Tab"});
        t.Feature("SPTray8Inserter", {"Off", "On"});
        // Key 0 is the one the pass looks up. The map is shared by the whole process, so the
        // fixture replaces whatever stands there.
        auto& slot = GetSPDisplayInfoMap()->lists[0];
        slot = std::make_unique<CTestList>();
        // The cast is sound because the slot was given a CTestList just above. The map keeps
        // ownership, and `list` is a borrowed pointer.
        list = static_cast<CTestList*>(slot.get());
        // Starting without any macro makes each capability list load empty, so the "not in" tests
        // fire unless a test supplies rules of its own.
        Rules("");
    }
    // Erasing the entry destroys the list and its pages, so nothing carries over to the next test;
    // `list` must not be used after this.
    void TearDown() override { GetSPDisplayInfoMap()->lists.erase(0); }
    void Rules(const std::string& text)
    {
        model.Rules(text);
        // The table keeps its own pointer to the description, so it is set again whenever the
        // rules are replaced.
        t.description = model.description.get();
    }
    void Pass()
    {
        // The lists are loaded anew for each pass, so rules set just before the call take effect.
        SPCapabilityLists lists = LoadSPCapabilityLists(&model.data);
        EvaluateSPConstraints(lists);
    }
    std::set<std::string> TrueSwitches() const
    {
        std::set<std::string> set;
        // The lookup throws for a name that has no option entry, so this helper suits tests in
        // which all switches are declared.
        for (const std::string& name : kSwitches)
            if (t.options.at(name) == "True") set.insert(name);
        return set;
    }
    size_t Writes(const std::string& feature, const std::string& value) const
    {
        // Counts exact pairs in the whole log, so a test that wants the writes of one pass has to
        // clear the log before it.
        return static_cast<size_t>(
            std::count(t.writes.begin(), t.writes.end(), std::make_pair(feature, value)));
    }
    std::string Custom(const std::string& macro, INT width, INT length)
    {
        SPCapabilityLists lists = LoadSPCapabilityLists(&model.data);
        // The switch is only a place for the result. It is set in the options directly, which
        // keeps "True" from a previous case out of the way without adding to the log of writes.
        t.options["SP_CNST_6627"] = "False";
        // Width and length change places here: this helper takes width first, while Insert takes
        // length first.
        const auto element = Insert("Off", "SpecifySize", "Plain", length, width);
        // The size rule is called directly, so the outcome depends on the macro and the size alone
        // and not on which row would use them.
        CheckCustomSizeRule(lists, element.get(), "SP_CNST_6627", macro);
        return t.options["SP_CNST_6627"];
    }

    plvtest::CControlsModelOver<CDeclaredOnlyTable> model;
    // A reference into the model, so `model` has to stay declared before it.
    CDeclaredOnlyTable& t = model.table;
    CTestList* list = nullptr;
};

TEST_F(CSPRulesTest, APassStartsFromEveryDeclaredSwitchFalse)
{
    // The options are filled directly with "True", so any switch that the pass forgets to reset
    // would show up in TrueSwitches.
    for (const std::string& name : kSwitches) t.options[name] = "True";
    t.writes.clear();
    Pass();
    EXPECT_TRUE(TrueSwitches().empty()) << "an empty list leaves all 250, SP_CNST_7031 included";

    t.writes.clear();
    SPCapabilityLists lists = LoadSPCapabilityLists(&model.data);
    // The reset is called by itself here, because a full pass also writes SP_CNST_7645 a second
    // time and the log would then hold it twice.
    ResetSPSwitches(lists);
    std::vector<std::string> written;
    for (const auto& [feature, value] : t.writes) {
        EXPECT_EQ(value, "False") << feature;
        written.push_back(feature);
    }
    // Comparing vectors instead of sets catches a repeated, missing or misplaced name alike.
    EXPECT_EQ(written, kSwitches) << "exactly the rule tables' switches, each once, in their order";
    EXPECT_EQ(SPSwitchNames(), kSwitches);
}

// Over a model without a single capability macro every "not in L" test fires: an element
// sets exactly the switches of the rows whose class holds it.
TEST_F(CSPRulesTest, EachElementSetsTheRowsOfItsClassesOnly)
{
    // These are expected for covers, inserts and exceptions alike. SP_CNST_7031 is not the work of
    // a row: the pass writes it at the end because the list has an element.
    const auto any = Join({{"SP_CNST_6851", "SP_CNST_6852", "SP_CNST_9008", "SP_CNST_7031"}});
    // Expected for both cover kinds, whatever the cover option, printing option or inserter
    // setting of the case.
    const auto cover = Join({{"SP_CNST_6551", "SP_CNST_6548", "SP_CNST_6553", "SP_CNST_7017",
                              "SP_CNST_6618_PAPERTYPE", "SP_CNST_6704", "SP_CNST_6703", "SP_CNST_6706",
                              "SP_CNST_6708", "SP_CNST_7079", "SP_CNST_7078", "SP_CNST_8975"},
                             Suffixed("SP_CNST_6731", kFolds),
                             Suffixed("SP_CNST_6726", kOutputs),
                             Suffixed("SP_CNST_7181", kZFold)});
    // Expected for covers whose option is something other than "Both", so the third case below
    // leaves this set out.
    const auto notBoth = Join({{"SP_CNST_6614", "SP_CNST_6615", "SP_CNST_6616"}});
    // Drops out when the cover is fed from the inserter, although its kind and paper stay the
    // same.
    const auto coverOff = Join({{"SP_CNST_6624", "SP_CNST_8904"}});
    // Needs two things at once, a printing option of "Blank" and a page that is not fed from the
    // inserter. The printed cover from the inserter and the "Both" cover with "Front" therefore
    // both miss it.
    const auto blankOff =
        Join({{"SP_CNST_6701", "SP_CNST_6702", "SP_CNST_6705", "SP_CNST_6707", "SP_CNST_6709", "SP_CNST_6710",
               "SP_CNST_6721", "SP_CNST_7090", "SP_CNST_7091", "SP_CNST_7092", "SP_CNST_7093", "SP_CNST_7094",
               "SP_CNST_7095", "SP_CNST_7076"},
              Suffixed("SP_CNST_6700", kPunch),
              Suffixed("SP_CNST_6626", kPunch),
              Suffixed("SP_CNST_7108", kPunch),
              Suffixed("SP_CNST_6697", kPunch),
              Suffixed("SP_CNST_7109", kPunch),
              Suffixed("SP_CNST_6724", kOutputs),
              Suffixed("SP_CNST_6729", kFolds)});
    // Expected for an insert from either source; the smaller set after it is added only when the
    // insert does not come from the inserter.
    const auto insert =
        Join({{"SP_CNST_6623", "SP_CNST_6621", "SP_CNST_6629", "SP_CNST_6634", "SP_CNST_6627", "SP_CNST_6628",
               "SP_CNST_6630", "SP_CNST_6631", "SP_CNST_6632", "SP_CNST_6633", "SP_CNST_6558", "SP_CNST_6566",
               "SP_CNST_6569", "SP_CNST_6574", "SP_CNST_6577", "SP_CNST_6580", "SP_CNST_6972", "SP_CNST_7070",
               "SP_CNST_7074", "SP_CNST_7096", "SP_CNST_7097", "SP_CNST_7098", "SP_CNST_7099", "SP_CNST_7100",
               "SP_CNST_7101", "SP_CNST_7068", "SP_CNST_7072"},
              Suffixed("SP_CNST_6651", kPunch),
              Suffixed("SP_CNST_6657", kFolds),
              Suffixed("SP_CNST_6659", kFolds),
              Suffixed("SP_CNST_6652", kOutputs),
              Suffixed("SP_CNST_6654", kOutputs),
              Suffixed("SP_CNST_7185", kZFold)});
    const auto insertOff = Join({{"SP_CNST_6644", "SP_CNST_8905"},
                                 Suffixed("SP_CNST_6646", kPunch),
                                 Suffixed("SP_CNST_7110", kPunch),
                                 Suffixed("SP_CNST_6648", kPunch),
                                 Suffixed("SP_CNST_7111", kPunch)});
    // Expected for a cover and an insert alike once they come from the inserter. The last name is
    // written by EvaluateInserterSwitch after the walk over the rows.
    const auto inserter = Join({{"SP_CNST_6868", "SP_CNST_9040", "SP_CNST_7645"}});
    // An exception shares only the `any` set with covers and inserts, so a row filed under the
    // wrong class shows up as an extra name in one case and a missing one in another.
    const auto exception =
        Join({{"SP_CNST_6589", "SP_CNST_6586", "SP_CNST_6595", "SP_CNST_6598", "SP_CNST_6601", "SP_CNST_6604",
               "SP_CNST_7019", "SP_CNST_6664", "SP_CNST_6681", "SP_CNST_6661", "SP_CNST_6662", "SP_CNST_6663",
               "SP_CNST_6665", "SP_CNST_6666", "SP_CNST_6667", "SP_CNST_6668", "SP_CNST_6669", "SP_CNST_6670",
               "SP_CNST_7085", "SP_CNST_7087", "SP_CNST_7102", "SP_CNST_7103", "SP_CNST_7104", "SP_CNST_7105",
               "SP_CNST_7106", "SP_CNST_7107", "SP_CNST_7081", "SP_CNST_7083", "SP_CNST_8906"},
              Suffixed("SP_CNST_6693", kFolds),
              Suffixed("SP_CNST_6695", kFolds),
              Suffixed("SP_CNST_6683", kPunch),
              Suffixed("SP_CNST_7112", kPunch),
              Suffixed("SP_CNST_6685", kPunch),
              Suffixed("SP_CNST_7113", kPunch),
              Suffixed("SP_CNST_6688", kPunch),
              Suffixed("SP_CNST_6689", kOutputs),
              Suffixed("SP_CNST_6691", kOutputs),
              Suffixed("SP_CNST_7183", kZFold)});
    const auto merge = [](std::initializer_list<std::set<std::string>> sets) {
        std::set<std::string> all;
        for (const auto& s : sets) all.insert(s.begin(), s.end());
        return all;
    };
    struct CCase
    {
        const char* name;
        // A case holds a maker and not the page itself, because the page is handed over to the
        // list and the case must stay copyable.
        std::function<std::unique_ptr<CSPElement>()> make;
        std::set<std::string> expected;
    };
    // The cases differ in one or two settings so that a wrong class shows at once. The blank front
    // cover off the inserter collects the cover, notBoth, coverOff and blankOff sets; the same
    // kind under "Both" with "Front" loses notBoth and blankOff and gains SP_CNST_7915.
    const CCase cases[] = {
        {"blank front cover off the inserter", [] { return Cover(1, "FrontOnly", "Blank", "Off"); },
         merge({any, cover, notBoth, coverOff, blankOff, {"SP_CNST_6618_COVER"}})},
        {"printed back cover from the inserter", [] { return Cover(2, "None", "Printed", "On"); },
         merge({any, cover, notBoth, inserter, {"SP_CNST_6618_OPTION", "SP_CNST_SC16251"}})},
        {"cover under Both", [] { return Cover(1, "Both", "Front", "Off"); },
         merge({any, cover, coverOff, {"SP_CNST_6618_COVER", "SP_CNST_7915"}})},
        {"insert off the inserter", [] { return Insert("Off"); }, merge({any, insert, insertOff})},
        {"insert from the inserter", [] { return Insert("On"); }, merge({any, insert, inserter})},
        {"exception with None", [] { return Exception("None"); }, merge({any, exception})},
        {"exception with DuplexShortEdge", [] { return Exception("DuplexShortEdge"); },
         merge({any, exception, {"SP_CNST_8980"}})},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the pages of earlier cases would stay in the list and add their own
        // switches to the result.
        list->ClearElements();
        list->Add(c.make());
        Pass();
        const std::set<std::string> got = TrueSwitches();
        // The two differences are kept apart so that a failure names the switches that did not
        // fire and those that should not have.
        std::vector<std::string> missing, extra;
        std::set_difference(c.expected.begin(), c.expected.end(), got.begin(), got.end(),
                            std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), c.expected.begin(), c.expected.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(missing, std::vector<std::string>{});
        EXPECT_EQ(extra, std::vector<std::string>{});
    }
}

TEST_F(CSPRulesTest, TheRowsEdgeCases)
{
    // The two lists allow opposite sizes in the case that uses them, so that swapped list names
    // would change the outcome.
    const std::string lef2 = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2";
    const std::string sef2 = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole2";
    struct CCase
    {
        const char* name;
        std::string rules;
        std::function<void(CTestList&)> fill;
        // Only the switches named in these two vectors are checked, so a case says nothing about
        // the rest.
        std::vector<std::string> on, off;
        // A value of 0 means that the number of writes is not checked.
        size_t writesOf6646 = 0;
    };
    // A few cases hang on small differences. Hiding SPTray8Inserter silences SP_CNST_6868 but not
    // SP_CNST_9040 or SP_CNST_7645, which stay "True" for a page fed from it. An A4 insert allowed
    // by the LEF list alone leaves SP_CNST_6651_2HOLES "False", since one list that holds the size
    // is enough there.
    const std::vector<CCase> cases = {
        {"a front cover from the inserter",
         "",
         [](CTestList& l) { l.Add(Cover(1, "FrontOnly", "Blank", "On")); },
         {"SP_CNST_6868", "SP_CNST_6704", "SP_CNST_6731_Z_FOLD", "SP_CNST_6731_TWO_FOLD_MULTI"},
         AsVector(Join({{"SP_CNST_6624"},
                        Suffixed("SP_CNST_6626", kPunch),
                        Suffixed("SP_CNST_6697", kPunch),
                        Suffixed("SP_CNST_6700", kPunch)}))},
        {"the inserter hidden by the rules",
         plvtest::RuleSet("HideInserter", {"LIST(SPTray8Inserter, HIDE, NONE,)"}),
         [](CTestList& l) { l.Add(Cover(1, "FrontOnly", "Blank", "On")); },
         {"SP_CNST_9040", "SP_CNST_7645"},
         {"SP_CNST_6868"}},
        {"an insert in the LEF but not the SEF two-hole list",
         Macro(lef2, "LIST(A4)") + Macro(sef2, "LIST(A3)"),
         [](CTestList& l) { l.Add(Insert("Off", "A4")); },
         {"SP_CNST_6648_2HOLES", "SP_CNST_7111_2HOLES"},
         {"SP_CNST_6646_2HOLES", "SP_CNST_7110_2HOLES", "SP_CNST_6651_2HOLES"}},
        {"two inserts missing from a list",
         "",
         [](CTestList& l) {
             // Both inserts are missing from the list, yet one write of "True" is expected: the
             // second finds the switch already "True", so its row does not go on.
             l.Add(Insert("Off", "A4"));
             l.Add(Insert("Off", "A3"));
         },
         {"SP_CNST_6646_2HOLES", "SP_CNST_7110_2HOLES"},
         {},
         1},
        {"one cover under Both",
         "",
         [](CTestList& l) { l.Add(Cover(2, "Both", "Blank", "Off")); },
         {"SP_CNST_6551", "SP_CNST_6548", "SP_CNST_6553", "SP_CNST_7017", "SP_CNST_8975"},
         {"SP_CNST_6614", "SP_CNST_6615", "SP_CNST_6616", "SP_CNST_6589", "SP_CNST_6558"}},
        {"a size in the small list",
         Macro("@CM_PaperSize_Small", "LIST(A4)"),
         [](CTestList& l) { l.Add(Exception("None", "A4")); },
         {"SP_CNST_6589", "SP_CNST_6586", "SP_CNST_6595", "SP_CNST_6598", "SP_CNST_6601", "SP_CNST_6604",
          "SP_CNST_7019", "SP_CNST_7031"},
         {"SP_CNST_6851", "SP_CNST_6852", "SP_CNST_8975", "SP_CNST_6551"}},
        {"exceptions only, from the inserter or not",
         "",
         [](CTestList& l) {
             // EvaluateInserterSwitch looks at covers and inserts only, so two exceptions leave
             // SP_CNST_7645 at the "False" it starts with.
             l.Add(Exception("None"));
             l.Add(Exception("DuplexShortEdge"));
         },
         {"SP_CNST_8980"},
         {"SP_CNST_7645", "SP_CNST_9040", "SP_CNST_6868"}},
        {"a back cover printed Both",
         "",
         [](CTestList& l) { l.Add(Cover(2, "None", "Both", "Off")); },
         {"SP_CNST_SC16251"},
         {"SP_CNST_7915"}},
        {"a front cover printed Both",
         "",
         [](CTestList& l) { l.Add(Cover(1, "None", "Both", "Off")); },
         {},
         {"SP_CNST_SC16251", "SP_CNST_7915"}},
        {"a thin paper",
         "",
         [](CTestList& l) { l.Add(Insert("On", "A4", "Thin")); },
         {"SP_CNST_6624_6644_6681_THIN_PAPER"},
         {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules are replaced for each case, even by an empty text, so macros and the hidden
        // inserter of one case do not reach the next.
        Rules(c.rules);
        list->ClearElements();
        c.fill(*list);
        // The log is cleared just before the pass, so that the count below covers this case alone.
        t.writes.clear();
        Pass();
        for (const std::string& name : c.on) EXPECT_EQ(t.options[name], "True") << name;
        for (const std::string& name : c.off) EXPECT_EQ(t.options[name], "False") << name;
        if (c.writesOf6646) EXPECT_EQ(Writes("SP_CNST_6646_2HOLES", "True"), c.writesOf6646);
    }
}

TEST_F(CSPRulesTest, EveryListIsLoadedForTheFeatureItsRowsTest)
{
    std::string rules;
    // "!" with one name yields every other option of the feature it is read for.
    for (const std::string& name : kCapabilityLists) rules += Macro(name, "!Thick");
    // A custom-size macro is defined on purpose: if the loader picked it up, its name would appear
    // among the loaded ones and the comparison would fail.
    rules += Macro("@CM_PaperSize_Custom_CanSelectWhen_Staple2", "LIST(A4)");
    Rules(rules);
    const SPCapabilityLists lists = LoadSPCapabilityLists(&model.data);
    EXPECT_EQ(lists.data, &model.data);
    std::vector<std::string> loaded;
    // Only the names are gathered here, and they come out sorted because the record is a map; the
    // expected names are sorted for the same reason.
    for (const auto& [name, options] : lists.lists) loaded.push_back(name);
    std::vector<std::string> sorted = kCapabilityLists;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(loaded, sorted) << "the 52 names and no custom-size macro";
    // "Thick" is missing because the macro excludes it. PaperSize has no such option, so a list
    // read for that feature keeps all four sizes, which is how the test tells the two features
    // apart.
    const std::vector<std::string> types = {"Plain", "Thin", "Tab"};
    const std::vector<std::string> sizes = {"A4", "A3", "Letter", "SpecifySize"};
    for (const std::string& name : kCapabilityLists) {
        // Two naming patterns stand for paper types. Names such as
        // "@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab" begin like a size list but are expected to
        // yield types.
        const bool typed = name.find("_CanSelectBy_SPPaperType_") != std::string::npos ||
                           name.rfind("@CM_PaperType_", 0) == 0;
        EXPECT_EQ(lists.lists.at(name), typed ? types : sizes) << name;
    }

    Rules("");
    // The loop binds to a member of the returned record, which keeps that temporary alive until
    // the loop ends.
    for (const auto& [name, options] : LoadSPCapabilityLists(&model.data).lists)
        EXPECT_TRUE(options.empty()) << name << " without its macro";
}

// The custom-size macro's value: the range after the first "^", then the clauses.
const char* kWorkedCase = "\"RANGE^(1000,1480,2970,4320)^>=WIDTH(2100)^>LENGTH(2970)-END\"";

TEST_F(CSPRulesTest, TheCustomSizeTestReadsItsMacro)
{
    // The same macro name serves all cases; what changes is the value that Rules puts behind it.
    const std::string m = "@CM_PaperSize_Custom_CanSelectWhen_Staple2";
    struct CCase
    {
        const char* name;
        std::string value; // empty: no macro
        INT width, length; // W and L are 100 times these
        const char* expected;
    };
    // In the worked case 25 by 30 becomes 2500 by 3000, which is inside the range and meets both
    // >=2100 and >2970, so "True". A width of 20 gives 2000 and fails its clause, so "False". A
    // width of 30 gives 3000, beyond the maximum of 2970, and that alone gives "True" without a
    // look at the clauses.
    const CCase cases[] = {
        {"worked case, both clauses hold", kWorkedCase, 25, 30, "True"},
        {"worked case, the width clause fails", kWorkedCase, 20, 30, "False"},
        {"worked case, out of range", kWorkedCase, 30, 30, "True"},
        {"a range without clauses, inside", "\"^(1000,1000,3000,3000)\"", 20, 20, "False"},
        {"a range without clauses, on the bounds", "\"^(1000,1000,3000,3000)\"", 10, 30, "False"},
        {"a range without clauses, outside", "\"^(1000,1000,3000,3000)\"", 31, 20, "True"},
        {"a clause beginning with =", "\"^(0,0,9000,9000)^=WIDTH(1)^=LENGTH(1)\"", 20, 20, "False"},
        {"a width clause alone", "\"^(0,0,9000,9000)^>=WIDTH(1)\"", 20, 20, "False"},
        {"no macro, a positive size", "", 1, 0, "True"},
        {"no macro, zero by zero", "", 0, 0, "False"},
        // Multiplied in 32 bits the length would wrap into the range.
        {"a length beyond what 32 bits hold once multiplied",
         "\"^(-2147483648,-2147483648,2147483647,2147483647)\"", 10, 30000000, "True"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty value defines no macro at all, which leaves the limits at zero: 1 by 0 becomes
        // a width of 100 and is out of range, while 0 by 0 is not.
        Rules(c.value.empty() ? std::string() : Macro(m, c.value));
        EXPECT_EQ(Custom(m, c.width, c.length), c.expected);
    }
}

TEST_F(CSPRulesTest, DamagedCustomSizeTextsEndWithinTheText)
{
    struct CCase
    {
        const char* text;
        // The values follow the order of the struct: minimum width and length, maximum width and
        // length, the width and length numbers, then the two operators.
        CustomSizeLimits expected;
    };
    // In the first text the range has lost its opening bracket, so the first one found belongs to
    // WIDTH; no commas follow it and the range stays zero, but the clause is still read. In the
    // long mixed text "x" reads as 0, "3 " as 3 and "+4" as 4, and the second WIDTH clause
    // replaces the first. A number too large for 32 bits becomes 0 while its operator is kept.
    const CCase cases[] = {
        {"^1000,1480,2970,4320)^>=WIDTH(2100)", {0, 0, 0, 0, 2100, 0, ">=", ""}},
        {"^(1000,1480)^>LENGTH(5)", {0, 0, 0, 0, 0, 5, "", ">"}},
        {"^(1,2,3,4)^>WIDTH(7", {1, 2, 3, 4, 0, 0, "", ""}},
        {"^(1,2,3,4", {0, 0, 0, 0, 0, 0, "", ""}},
        {"^(99999999999,2,3,4)^<=LENGTH(99999999999)", {0, 2, 3, 4, 0, 0, "", "<="}},
        {"^(-2147483648,x,3 ,+4)^<WIDTH(5)^<=WIDTH(6)-END", {INT32_MIN, 0, 3, 4, 6, 0, "<=", ""}},
        // The part ends at the last "-", here inside the clause.
        {"^(1,2,3,4)^<WIDTH(-5)", {1, 2, 3, 4, 0, 0, "", ""}},
        {"(5,6,7,8)-^>WIDTH(1)", {0, 0, 0, 0, 0, 0, "", ""}},
        {"^", {}},
        {"", {}},
        {"^^^", {}},
        {"^(1,2,3,4))))^>", {1, 2, 3, 4, 0, 0, "", ""}},
    };
    // An empty record without a data manager is enough, since the parser works on the text alone.
    SPCapabilityLists lists;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.text);
        // New limits are needed for each text, because the parser leaves any field untouched that
        // the text does not give.
        CustomSizeLimits got;
        ReadCustomSizeLimitsFromText(lists, c.text, got);
        // The struct has no comparison of its own, so its fields are gathered into a tuple that
        // can be compared in one go.
        const auto fields = [](const CustomSizeLimits& l) {
            return std::make_tuple(l.minWidth, l.minLength, l.maxWidth, l.maxLength, l.widthNumber,
                                   l.lengthNumber, l.widthOperator, l.lengthOperator);
        };
        EXPECT_EQ(fields(got), fields(c.expected));
    }
    // The three calls cover the largest number that fits, the first that does not, and a clause
    // without brackets.
    EXPECT_EQ(ParseClauseNumber(">WIDTH(2147483647)"), INT32_MAX);
    EXPECT_EQ(ParseClauseNumber(">WIDTH(2147483648)"), 0);
    EXPECT_EQ(ParseClauseNumber(">WIDTH"), 0);
    // Limit and value are equal, which is the case that separates ">=" from ">". The empty
    // operator and "<=" are both true because they fall through to the final return, without any
    // comparison.
    for (const auto& [op, expected] : std::vector<std::pair<std::string, bool>>{
             {">=", true}, {">", false}, {"<", false}, {"", true}, {"<=", true}})
        EXPECT_EQ(CompareCustomSizeValue(op, 5, 5), expected) << op;
}

TEST_F(CSPRulesTest, AnUndeclaredSwitchNeverFires)
{
    // The two switches stand for the two ways of copying: the first is copied after every element,
    // the second only when its row went on.
    for (const char* name : {"SP_CNST_6626_2HOLES", "SP_CNST_6646_2HOLES"}) {
        // The option list and the value both go, so that the switch can be neither written nor
        // read.
        t.optionLists.erase(name);
        t.options.erase(name);
    }
    // The pages are chosen so that each erased switch has an element of its class: a blank cover
    // off the inserter for the first and an insert off the inserter for the second.
    list->Add(Cover(1, "FrontOnly", "Blank", "Off"));
    list->Add(Insert("Off"));
    Pass();
    // The entry is counted and not read through the index operator, which would create it and hide
    // a wrong write.
    EXPECT_EQ(t.options.count("SP_CNST_6626_2HOLES"), 0u);
    // The row did not go on, so no copy was made and the "False" from the reset is still there.
    EXPECT_EQ(t.options["SP_CNST_7110_2HOLES"], "False") << "copied only on the path of its row";
    EXPECT_EQ(t.options["SP_CNST_7108_2HOLES"], "") << "copied after every element: the empty text";
    // The neighbouring row has a declared switch and fires as usual, which shows that the pages do
    // reach these rows.
    EXPECT_EQ(t.options["SP_CNST_6626_3HOLES"], "True");
}

// Over random lists without a custom size the rows keep their twins, their derived copies and
// a result that does not depend on the order of the pages.
TEST_F(CSPRulesTest, RandomListsKeepTheInvariants)
{
    // The fixed seed gives the same numbers on each run, so a failing round can be repeated with
    // the same build.
    std::mt19937 random(96);
    const std::vector<std::string> sizes = {"A4", "A3", "Letter"};
    const std::vector<std::string> types = {"Plain", "Thick", "Thin", "Tab"};
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    // Each pair is expected to agree in every round. These are separate switches that come to the
    // same answer, unlike the copies gathered below.
    const std::vector<std::pair<std::string, std::string>> twins = {
        {"SP_CNST_7096", "SP_CNST_6627"}, {"SP_CNST_7097", "SP_CNST_6628"}, {"SP_CNST_7098", "SP_CNST_6630"},
        {"SP_CNST_7099", "SP_CNST_6631"}, {"SP_CNST_7100", "SP_CNST_6632"}, {"SP_CNST_7101", "SP_CNST_6633"},
        {"SP_CNST_7102", "SP_CNST_6667"}, {"SP_CNST_7103", "SP_CNST_6662"}, {"SP_CNST_7104", "SP_CNST_6665"},
        {"SP_CNST_7105", "SP_CNST_6661"}, {"SP_CNST_7106", "SP_CNST_6669"}, {"SP_CNST_7107", "SP_CNST_6670"},
    };
    // The copy stands first and its source second, and the loops below unpack them in that order.
    std::vector<std::pair<std::string, std::string>> derived;
    for (const std::string& p : kPunch) {
        derived.push_back({"SP_CNST_7110" + p, "SP_CNST_6646" + p});
        derived.push_back({"SP_CNST_7111" + p, "SP_CNST_6648" + p});
        derived.push_back({"SP_CNST_7108" + p, "SP_CNST_6626" + p});
        derived.push_back({"SP_CNST_7109" + p, "SP_CNST_6697" + p});
        derived.push_back({"SP_CNST_7112" + p, "SP_CNST_6683" + p});
        derived.push_back({"SP_CNST_7113" + p, "SP_CNST_6685" + p});
    }
    derived.push_back({"SP_CNST_6852", "SP_CNST_6851"});
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Each capability list holds a random part of the options.
        std::string rules;
        for (const std::string& name : kCapabilityLists) {
            // As in the loading test, some names that start with "@CM_SPPaperSize_" are filled
            // with paper types, so the prefix alone does not decide.
            const bool typed =
                name.rfind("@CM_PaperType_", 0) == 0 || name.find("SPPaperType") != std::string::npos;
            std::string values;
            for (const std::string& v : typed ? types : sizes)
                if (random() % 2) values += (values.empty() ? "" : ",") + v;
            // When no option was drawn the macro is left out, so the rounds also cover lists that
            // load empty.
            if (!values.empty()) rules += Macro(name, "LIST(" + values + ")");
        }
        Rules(rules);
        list->ClearElements();
        // Between 0 and 20 pages are drawn, so a round may also run over an empty list.
        const size_t count = random() % 21;
        for (size_t i = 0; i < count; ++i) {
            const std::string inserter = random() % 2 ? "On" : "Off";
            // The four branches draw front covers, back covers, inserts and exceptions with equal
            // weight. None of them uses "SpecifySize", so the custom-size rule, which can also
            // write "False", stays out of these rounds.
            switch (random() % 4) {
            case 0:
                list->Add(Cover(1, pick({"None", "FrontOnly", "Both"}),
                                pick({"Blank", "Printed", "Front", "Both"}), inserter, pick(sizes),
                                pick(types)));
                break;
            case 1:
                list->Add(Cover(2, pick({"BackOnly", "Both"}), pick({"Blank", "Printed", "Back", "Both"}),
                                inserter, pick(sizes), pick(types)));
                break;
            case 2:
                list->Add(Insert(inserter, pick(sizes), pick(types)));
                break;
            default:
                list->Add(Exception(pick({"None", "DuplexShortEdge", "Simplex"}), pick(sizes), pick(types)));
            }
        }
        Pass();
        // The results are copied out because the second pass resets and rewrites the same options.
        std::map<std::string, std::string> forward;
        for (const std::string& name : kSwitches) forward[name] = t.options[name];
        // This must hold for both ways of copying: a row that never went on leaves source and copy
        // at "False", and one that fired has copied its "True".
        for (const auto& [copy, rule] : derived) EXPECT_EQ(forward[copy], forward[rule]) << copy;
        for (const auto& [twin, rule] : twins) EXPECT_EQ(forward[twin], forward[rule]) << twin;
        // A count of 0 has to leave this switch "False", since it only tells whether the list
        // holds any page.
        EXPECT_EQ(forward["SP_CNST_7031"], count ? "True" : "False");
        // For fixed sizes a switch moves in one direction within a pass, from "False" to "True",
        // so the order of the pages must not matter. Reversing them shows any row that depends on
        // an earlier element.
        list->Reverse();
        Pass();
        for (const std::string& name : kSwitches)
            EXPECT_EQ(t.options[name], forward[name]) << name << " reversed";
    }
}

TEST_F(CSPRulesTest, TheEngineRowsApplyTheReactingRulesWithoutABox)
{
    // Duplex is added only as a target for the reacting rule.
    t.Feature("Duplex", {"LongEdge", "None"});
    // Two pieces are needed: the macro makes "Thick" the violating type, and the rule set changes
    // Duplex to "None" once the switch is "True". The rule also names a message, which would show
    // if the change were not made quietly.
    Rules(Macro("@CM_PaperType_Cannot_Invert", "LIST(Thick)") +
          plvtest::RuleSet("NoInvert", {"LIST(SP_CNST_PaperType_CannotInvert.True, CHANGE, Duplex.None, "
                                        "RESDLL.StringRes.1)"}));
    // The records are counted before the pass and compared afterwards, so boxes left by other
    // tests do not matter.
    const size_t boxes = PlvMessageBoxRecords().size();
    // The "Thick" insert is the only page, so the switch can be raised by nothing else.
    list->Add(Insert("Off", "A4", "Thick"));
    Pass();
    EXPECT_EQ(t.options["SP_CNST_PaperType_CannotInvert"], "True");
    EXPECT_EQ(t.options["Duplex"], "None") << "the reacting rule ran within the pass";
    EXPECT_EQ(PlvMessageBoxRecords().size(), boxes) << "nothing is reported to the user";
}

TEST_F(CSPRulesTest, TheOutputBinChoiceCountsACoverFedFromTheInserter)
{
    for (const bool fed : {false, true}) {
        SCOPED_TRACE(fed ? "from the inserter" : "from a tray");
        list->ClearElements();
        // The two rounds differ in the inserter setting alone, so a change in the result can come
        // from nothing else.
        list->Add(Cover(1, "FrontOnly", "Printed", fed ? "On" : "Off"));
        // The pass has to run before the choice is asked, because it puts the switches into the
        // table that the choice is given.
        Pass();
        EXPECT_EQ(t.options["SP_CNST_6868"], fed ? "True" : "False");
        // The handler is built over the same table, which lets it see the values that this pass
        // has just written.
        CCstHandler_OutputBin choice(model.handler.get(), &t);
        // A new record is used in each round, so the answer for the tray cannot be mixed up with
        // the one for the inserter.
        COutputConfiguration record;
        choice.CollectOutputConfiguration(record);
        EXPECT_EQ(record.interposerUsed, fed ? TRUE : FALSE);
    }
}

} // namespace
} // namespace Zqpf
