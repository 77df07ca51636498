// The opening of a sheet (CDspBase::PrepareSession) over a table-made model with the rules each
// opening needs, as a table of openings.

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/CDspBase.h"
#include "ui/controls/display/session_seams.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/description/CPreConfigInfo.h"

#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;
using CPairs = std::vector<std::pair<std::string, std::string>>;

// The table with the settings transfer's mark and its recorded kind.
class CSessionTable final : public plvtest::CControlsTable
{
public:
    // Counts the calls, so a test can tell that a second tab of the same sheet did not transfer
    // again.
    int transfers = 0;
    bool prepared = false;
    // Handed back unchanged by GetTransferKind; the form-source case sets 3 here to get its tray
    // changed.
    INT transferKind = 10;

    // Records the call and moves no settings, so the options a case arranged are still in the
    // table when the later steps of the opening read them.
    void TransferSettings(HANDLE, INT, bool stateFlag, bool) override
    {
        ++transfers;
        // The mark only goes from false to true: a later transfer without the flag cannot make the
        // session look unprepared again.
        prepared = prepared || stateFlag;
    }
    bool GetStateFlag() override { return prepared; }
    INT GetTransferKind() override { return transferKind; }
};

using CSessionModel = plvtest::CControlsModelOver<CSessionTable>;

// A concrete display whose Create builds no controls, so the tests drive PrepareSession on its
// own.
class CSessionDisplay final : public CDspBase
{
public:
    using CDspBase::CDspBase;
    INT_PTR Create() override { return 0; }
};

// Margin sets of a table: paper and rectangle per key, the resets recorded.
struct CMarginTable
{
    // A key left out reads as an unused set: "NotDefined" with an all-zero rectangle.
    std::map<INT, std::pair<std::string, RECT>> sets;
    // Keeps the keys in call order, so comparing it with an expected list checks the order and any
    // repeated reset as well.
    std::vector<INT> resets;
};
// The seams are plain function pointers and cannot carry state, so the table they use must be
// reachable from a static function. It outlives each test and has to be cleared by hand.
CMarginTable& Margins()
{
    static CMarginTable table;
    return table;
}
class CTableMarginSets final : public IMarginSets
{
public:
    std::string GetPaperSize(INT key) override
    {
        const auto found = Margins().sets.find(key);
        return found == Margins().sets.end() ? "NotDefined" : found->second.first;
    }
    RECT GetMargins(INT key) override
    {
        const auto found = Margins().sets.find(key);
        return found == Margins().sets.end() ? RECT{} : found->second.second;
    }
    // Only notes the key; the margins in the table stay as they were arranged.
    void ResetToDefault(INT key) override { Margins().resets.push_back(key); }
};

// Filled by the poster seam, one "feature:value" text per check, for example "DocProp:OPEN".
std::vector<std::string>& PosterChecks()
{
    static std::vector<std::string> checks;
    return checks;
}
// The lines from which the seam builds a fresh CPreConfigInfo on each request, in place of the
// printer's file. A case must fill them before the sheet opens.
std::vector<std::string>& PreConfigLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Initialized by position, so the entries must follow the field order of CSessionSeams. The
// lambdas capture nothing, which is what lets them convert to function pointers. The first entry
// is null: no part deletes temporary files here.
const CSessionSeams kSeams{
    nullptr,
    [](IDataMgr*) -> std::unique_ptr<IMarginSets> { return std::make_unique<CTableMarginSets>(); },
    [](IDataMgr*, const std::string& feature, const std::string& value) {
        PosterChecks().push_back(feature + ":" + value);
    },
    [](HANDLE) { return std::make_unique<CPreConfigInfo>(PreConfigLines()); },
};

// One row of the table: what to arrange, then what must hold after the opening. Rows are filled by
// position and may stop early; the fields left out then expect no box, no queued message, a
// changeable sheet and no margin reset.
struct COpening
{
    const char* name;
    // Each text becomes a rule set of its own, named R0, R1 and so on in this order.
    std::vector<std::string> rules;
    // Runs after the common Arrange and so can override it; null leaves the common model as it is.
    std::function<void(CSessionModel&, CSystemUIInfo&)> arrange;
    CPairs expected;                    // options after the opening
    std::vector<std::u16string> boxes;  // captions shown while the sheet opens
    size_t pending = 0;                 // messages queued for the page
    std::vector<std::u16string> queued; // captions the pending list shows
    bool canChange = true;
    std::vector<INT> marginResets{};
};

// Opens sheets over a freshly built model each time, while the message box records and the static
// tables above live on. SetUp and Open therefore clear the tables, and m_seen marks where the new
// records begin.
class CPrepareSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallConstraintEngine();
        SetSessionSeams(kSeams);
        Margins() = CMarginTable();
        PosterChecks().clear();
        PreConfigLines().clear();
    }

    // The model common to the openings. Cases name only what differs from it, so changing a value
    // here can alter why a case passes.
    static void Arrange(CSessionModel& m)
    {
        CSessionTable& t = m.table;
        // The first option of each list is also made the default below. PaperSize therefore falls
        // back to "A4", and Punch defaults to "On", which makes a rule that sets it to "Off"
        // visible.
        for (const auto& [feature, options] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"PaperSize", {"A4", "A5", "Custom"}},
                 {"PaperType", {"Plain", "Thick"}},
                 {"Staple", {"None", "Left"}},
                 {"Punch", {"On", "Off"}},
                 {"JobType", {"NormalPrint", "SamplePrint", "SecurePrint"}},
                 {"Tray", {"Tray1", "Tray2"}},
                 {"Cover", {"Off", "On"}},
             }) {
            t.Feature(feature, options);
            t.featureAttributes[{feature, "DefaultOption"}] = {options.front()};
        }
        // Marks Tray as a printer property, which the case with the read-only sheet depends on;
        // Staple has no such mark and serves as its counterpart.
        t.featureAttributes[{"Tray", "*Featuretype:"}] = {"PRINTER_PROPERTY"};
        t.options["Copies"] = "1";
        t.options["PDLKind"] = "PCL";
        t.options["SecurePrintUserID"] = "";
        t.options["SecurePrintPasscode"] = "";
        // With a minimum of 4, the passcode "123" is too short and "1234" just long enough.
        t.options["MinDigitPasscode"] = "4";
        t.options["DecimalComma"] = ".";
        t.options["IsEnableChangeHF"] = "False";
        // Sizes are in hundredths of a millimetre: 21000 by 29700 is 210 by 297 mm.
        t.AddPaper("A4", 21000, 29700);
        t.AddPaper("A5", 14800, 21000);
        for (const char* paper : {"A4", "A5"})
            t.optionAttributes[{"PaperSize", paper, "ImageableArea"}] = {"0", "0", "0", "0"};
        m.data.strings[30108] = u"The device could not be read.";
    }

    // The opening of one sheet's first tab on `host`'s window.
    void Open(const COpening& c)
    {
        SCOPED_TRACE(c.name);
        // The box records pile up across openings, so the present count is the starting point for
        // Captions.
        m_seen = PlvMessageBoxRecords().size();
        // Cleared before c.arrange runs, because that is where a case fills the margins and the
        // pre-configuration lines. PosterChecks is not cleared here; the poster test does that
        // itself.
        Margins() = CMarginTable();
        PreConfigLines().clear();
        CSessionModel m;
        Arrange(m);
        CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
        // The usual start of a case; those built with the application helper overwrite it with 3.
        info.invocationType = 2;
        if (c.arrange) c.arrange(m, info);
        std::string rules;
        // Two rules, for example, become the rule sets R0 and R1 in one text.
        for (size_t i = 0; i < c.rules.size(); ++i) rules += RuleSet("R" + std::to_string(i), {c.rules[i]});
        m.Rules(rules, u"C:\\m\\session.dxd");
        plvtest::CControlHost host;
        CSessionDisplay display(&info, &m.data, "TAB_T", true);
        // A failed ASSERT leaves only this function, so the loop over the table still goes on to
        // the next opening.
        ASSERT_TRUE(display.PrepareSession(true, host.window));

        EXPECT_EQ(info.sheetWindow, host.window);
        EXPECT_EQ(m.table.transfers, 1);
        // Only the listed options are compared. An option absent from the table is created empty
        // by the lookup, so an expected "" also covers a setting that was never written.
        for (const auto& [feature, option] : c.expected)
            EXPECT_EQ(m.table.options[feature], option) << feature;
        // Taken before the queue runs, so a message put off until later must not appear among
        // these captions.
        EXPECT_EQ(Captions(), c.boxes);
        EXPECT_EQ(info.canChange, c.canChange);
        EXPECT_EQ(display.IsFlagSet(), c.canChange);
        EXPECT_EQ(Margins().resets, c.marginResets);
        // An ASSERT, so that the queue is not run when it holds an unexpected number of items.
        ASSERT_EQ(display.Pending().size(), c.pending);

        // The page runs its queue when it gets the message posted to it.
        MSG msg{};
        // Taking the messages off the queue counts them and keeps the page from running the items,
        // which the test does itself below.
        int posts = 0;
        while (PeekMessageW(&msg, host.window, kMsgRunPending, kMsgRunPending, PM_REMOVE)) ++posts;
        // A document sheet gets exactly one message whatever c.pending says, even with an empty
        // queue; a device sheet gets none.
        EXPECT_EQ(posts, info.sheetKind == CSystemUIInfo::kDocumentSheet ? 1 : 0);
        // Moves the mark forward, so the next captions are only those shown by the queued items.
        m_seen = PlvMessageBoxRecords().size();
        for (const std::unique_ptr<CPendingItem>& item : display.Pending()) item->Run();
        EXPECT_EQ(Captions(), c.queued);

        // A second tab of the same sheet finds the session prepared.
        m.table.options["Punch"] = "On";
        // Shares info and the model with the first tab, so the mark left by the first transfer is
        // still set.
        CSessionDisplay second(&info, &m.data, "TAB_U", true);
        ASSERT_TRUE(second.PrepareSession(true, host.window));
        EXPECT_EQ(m.table.transfers, 1);
        // Punch was put back to "On" just before. Where an opening rule turns it "Off", a second
        // run of the rules would show here.
        EXPECT_EQ(m.table.options["Punch"], "On");
        EXPECT_TRUE(second.Pending().empty());
    }

    // The captions of the boxes shown since m_seen.
    std::vector<std::u16string> Captions() const
    {
        std::vector<std::u16string> captions;
        // A copy of the records, taken once, so the loop works on a list that does not change.
        const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
        for (size_t i = m_seen; i < records.size(); ++i) captions.push_back(records[i].caption);
        return captions;
    }
    size_t m_seen = 0;
};

// Runs each row through Open. Neighbouring rows often differ in a single setting, which shows the
// condition that decides the result; keep that one difference when editing a row.
TEST_F(CPrepareSessionTest, OpeningsAsTheyMakeTheSettingsConsistent)
{
    // Builds an arrange function for settings that come from an application: it sets invocation
    // type 3 and writes the options straight into the table, past the rules.
    const auto application = [](std::vector<std::pair<std::string, std::string>> values) {
        // The values are captured by copy because the returned function runs long after the call
        // that made it has ended.
        return [values](CSessionModel& m, CSystemUIInfo& info) {
            info.invocationType = 3;
            for (const auto& [feature, option] : values) m.table.options[feature] = option;
        };
    };
    const COpening openings[] = {
        {"the open rules of every sheet and of the document sheet",
         {"LIST(AllProp:OPEN,SILENTCHANGE,Punch.Off,)", "LIST(DocProp:OPEN,SILENTCHANGE,Cover.On,)"},
         nullptr,
         {{"Punch", "Off"}, {"Cover", "On"}}},
        {"the device sheet runs only the rules of every sheet",
         {"LIST(AllProp:OPEN,SILENTCHANGE,Punch.Off,)", "LIST(DocProp:OPEN,SILENTCHANGE,Cover.On,)"},
         [](CSessionModel&, CSystemUIInfo& info) { info.sheetKind = CSystemUIInfo::kDeviceSheet; },
         {{"Punch", "Off"}, {"Cover", "Off"}}},
        {"a forbidden paper comes back with the engine's consistent solution",
         {"LIST(PaperSize.A5,SILENTCHANGE,Punch.Off,)"},
         application({{"PaperSize", "A5"}}),
         {{"PaperSize", "A5"}, {"Punch", "Off"}}},
        {"a forbidden paper without a solution stays at the default",
         {"LIST(PaperSize.Custom,NOTALLOW,NONE,)"},
         application({{"PaperSize", "Custom"}}),
         {{"PaperSize", "A4"}}},
        {"an allowed paper of the application stays",
         {"LIST(PaperSize.Custom,NOTALLOW,NONE,)"},
         application({{"PaperSize", "A5"}}),
         {{"PaperSize", "A5"}}},
        {"the customised default is the reference",
         {"LIST(PaperSize.Custom,NOTALLOW,NONE,)"},
         [application](CSessionModel& m, CSystemUIInfo& info) {
             // The helper returns a function, which is called at once so that the customization
             // can be added to the same model.
             application({{"PaperSize", "Custom"}})(m, info);
             m.table.featureAttributes[{"PaperSize", "*CustomizeFlag:"}] = {"DefaultOption"};
             // Moves the default from "A4" to "A5". The forbidden "Custom" must then fall back to
             // "A5", where the case without customization ends at "A4".
             m.table.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A5"};
             m.table.customized = true;
         },
         {{"PaperSize", "A5"}}},
        {"settings a lock blocks show message 113 once",
         {"LIST(PaperSize.A5,SILENTCHANGE,Staple.Left,)", "LIST(PaperType.Thick,SILENTCHANGE,Staple.Left,)"},
         [application](CSessionModel& m, CSystemUIInfo& info) {
             // Both settings demand Staple.Left while the lock holds "None". Both go back to their
             // defaults, "A4" and "Plain", yet only one box may appear.
             application({{"PaperSize", "A5"}, {"PaperType", "Thick"}})(m, info);
             m.table.Lock("Staple", "None");
         },
         {{"PaperSize", "A4"}, {"PaperType", "Plain"}, {"Staple", "None"}},
         {u"Locked Setting"}},
        {"a sample print of one copy becomes a normal print, told later",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             // The user is given and Copies is still "1" from Arrange, so the single copy is what
             // turns the job into a normal print. No box shows during the opening; the caption
             // appears only when the queued item runs.
             m.table.options["PDLKind"] = "KVL";
             m.table.options["JobType"] = "SamplePrint";
             m.table.options["SecurePrintUserID"] = "anna";
         },
         {{"JobType", "NormalPrint"}},
         {},
         1,
         {u"Settings Changed"}},
        {"a sample print on the PostScript core stays",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             // One copy and no user, but the job type stays because of the page language.
             m.table.options["PDLKind"] = "PS";
             m.table.options["JobType"] = "SamplePrint";
         },
         {{"JobType", "SamplePrint"}}},
        {"a sample print of two copies with a user stays",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["PDLKind"] = "KVL";
             m.table.options["JobType"] = "SamplePrint";
             // Differs from the one-copy case only in the number of copies.
             m.table.options["Copies"] = "2";
             m.table.options["SecurePrintUserID"] = "anna";
         },
         {{"JobType", "SamplePrint"}}},
        {"a secure print without a user becomes a normal print",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["PDLKind"] = "KVL";
             m.table.options["JobType"] = "SecurePrint";
             // Four characters meet the minimum, so the empty user from Arrange is the reason for
             // the change, not the passcode.
             m.table.options["SecurePrintPasscode"] = "1234";
         },
         {{"JobType", "NormalPrint"}},
         {},
         1,
         {u"Settings Changed"}},
        {"the administrator's secure print default keeps it",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["PDLKind"] = "KVL";
             m.table.options["JobType"] = "SecurePrint";
             m.table.options["SecurePrintPasscode"] = "1234";
             // The same settings as in the case before; this line alone keeps "SecurePrint".
             PreConfigLines() = {"JobType.default=secure_print"};
         },
         {{"JobType", "SecurePrint"}}},
        {"a fixed job type is never checked",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["PDLKind"] = "KVL";
             // With one copy and no user, an unlocked sample print would become a normal print
             // here.
             m.table.Lock("JobType", "SamplePrint");
             m.table.options["JobType"] = "SamplePrint";
         },
         {{"JobType", "SamplePrint"}}},
        {"a passcode shorter than the minimum makes a normal print",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["JobType"] = "SecurePrint";
             // Three characters against a minimum of 4. Unlike the sample print cases, the change
             // queues no message.
             m.table.options["SecurePrintPasscode"] = "123";
         },
         {{"JobType", "NormalPrint"}}},
        {"a passcode of the minimum length stays",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["JobType"] = "SecurePrint";
             m.table.options["SecurePrintPasscode"] = "1234";
         },
         {{"JobType", "SecurePrint"}}},
        {"an enforced job type keeps a short passcode",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["JobType"] = "SecurePrint";
             // One character is below the minimum of 4, so only the enforced line keeps the job
             // type.
             m.table.options["SecurePrintPasscode"] = "1";
             PreConfigLines() = {"JobType.enforced=secure_print"};
         },
         {{"JobType", "SecurePrint"}}},
        {"a margin pair as wide or long as the rounded paper is reset",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             // A4 is 21000 wide, which rounds to 210 mm, and 105 + 105 reaches it, so the set is
             // reset.
             Margins().sets[1] = {"A4", RECT{105, 0, 105, 0}}; // 210 of 210 mm across
             // 104 + 105 = 209 stays below 210, so key 2 is missing from the expected resets.
             Margins().sets[2] = {"A4", RECT{104, 0, 105, 0}}; // one short
             Margins().sets[3] = {"A5", RECT{0, 100, 0, 110}}; // 210 of 210 mm down
             // Far wider than a sheet, but an unused set is passed over and must not be reset.
             Margins().sets[4] = {"NotDefined", RECT{900, 900, 900, 900}};
             // The sum of the two margins does not fit in 32 bits; wrapped to a negative number it
             // would look narrow, and key 5 would be missing from the resets.
             Margins().sets[5] = {"A5", RECT{0x7FFFFFFF, 0, 0x7FFFFFFF, 0}}; // no wrap
             m.table.options["Punch"] = "On";
         },
         {},
         {},
         0,
         {},
         true,
         {1, 3, 5}},
        {"no margin check on the PostScript core",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             // The same set that is reset as key 1 in the case above; here the page language must
             // prevent it.
             Margins().sets[1] = {"A4", RECT{105, 0, 105, 0}};
             m.table.options["PDLKind"] = "PS";
         },
         {}},
        {"a refused opening that touches a printer property makes the sheet read-only",
         {"LIST(DocProp:OPEN,SILENTCHANGE,Tray.Tray2,)"},
         [](CSessionModel& m, CSystemUIInfo&) {
             // The rule wants Tray2 and the lock refuses it. As Tray is marked as a printer
             // property, the user is told and the sheet can no longer be changed.
             m.table.Lock("Tray", "Tray1");
             m.table.options["JobType"] = "SecurePrint";
             // Too short on purpose: had the passcode check run, the job type would read
             // "NormalPrint".
             m.table.options["SecurePrintPasscode"] = "1";
         },
         // The sheet stops before the passcode check.
         {{"Tray", "Tray1"}, {"JobType", "SecurePrint"}},
         {u"Printer Properties"},
         0,
         {},
         false},
        {"a refused opening of document settings goes on without its changes",
         {"LIST(DocProp:OPEN,SILENTCHANGE,Staple.Left,)"},
         [](CSessionModel& m, CSystemUIInfo&) {
             // Staple is not a printer property, so the refusal shows no box and the sheet stays
             // changeable. The short passcode then proves that the later checks still run.
             m.table.Lock("Staple", "None");
             m.table.options["JobType"] = "SecurePrint";
             m.table.options["SecurePrintPasscode"] = "1";
         },
         {{"Staple", "None"}, {"JobType", "NormalPrint"}}},
        {"the header and footer limit for a user who may not administer",
         {},
         [](CSessionModel& m, CSystemUIInfo&) { m.table.options["HeaderFooterLimit"] = "On"; },
         {{"IsEnableChangeHF", "True"}}},
        {"no header and footer limit on the PostScript core",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["HeaderFooterLimit"] = "On";
             // The limit is on as in the case before, so the "False" set by Arrange remains only
             // because of the page language.
             m.table.options["PDLKind"] = "PS";
         },
         {{"IsEnableChangeHF", "False"}}},
        {"the form source of the application becomes the automatic tray under the device's kind",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.transferKind = 3;
             m.table.options["PaperTraySelectionMethod"] = "Application";
             m.table.options["DefaultSource"] = "FormSource";
             // A tray that is already chosen, so the result "Auto" can only come from the opening.
             m.table.options["InputBin"] = "Tray1";
         },
         {{"InputBin", "Auto"}}},
        {"the device is asked quietly while bidirectional communication is on; a failed quiet "
         "reading (no library) changes nothing",
         {},
         [](CSessionModel& m, CSystemUIInfo&) {
             m.table.options["pfsst_FeatureSet"] = "MN";
             // Expected to be still "On" afterwards, with no result stored and no box shown,
             // although the reading fails.
             m.table.options["BiDirectionalCommunication"] = "On";
         },
         {{"BiDirectionalCommunication", "On"}, {"ADCResult", ""}}},
    };
    for (const COpening& opening : openings) Open(opening);
}

TEST_F(CPrepareSessionTest, PosterCheckRunsLastOnTheDocumentSheetOnly)
{
    Open({"document sheet", {}, nullptr, {}});
    // Exactly one entry, although Open also prepares a second tab: that tab must not check again.
    EXPECT_EQ(PosterChecks(), std::vector<std::string>{"DocProp:OPEN"});
    // Open leaves this list alone, so the entry of the document sheet would otherwise make the
    // last expectation fail.
    PosterChecks().clear();
    Open({"device sheet",
          {},
          [](CSessionModel&, CSystemUIInfo& info) { info.sheetKind = CSystemUIInfo::kDeviceSheet; },
          {}});
    EXPECT_TRUE(PosterChecks().empty());
}

// Each case sets the locale, and optionally the user's own separator, before a sheet opens; the
// result is read back from "DecimalComma", which Arrange starts at ".".
TEST_F(CPrepareSessionTest, TheUsersDecimalSeparatorOfOneCharacterReachesTheFields)
{
    struct CCase
    {
        const char* locale;
        const char* separator; // the user's own value, or null
        const char* expected;
    };
    // The user's own value wins over the locale, so "en-US" with "," gives ",". For "::" the "."
    // from Arrange stays, although "de-DE" alone would give ",".
    const CCase cases[] = {
        {"de-DE", nullptr, ","},
        {"en-US", nullptr, "."},
        {"en-US", ",", ","},
        {"de-DE", "::", "."}, // two characters: unchanged
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.separator ? c.separator : "-"));
        PlvSetSetting("UserLocale", c.locale);
        // The settings outlive a case, so one without a separator must clear the value that an
        // earlier case may have left.
        if (c.separator)
            PlvSetSetting("Locale_SDECIMAL", c.separator);
        else
            PlvClearSetting("Locale_SDECIMAL");
        Open({"decimal", {}, nullptr, {{"DecimalComma", c.expected}}});
    }
}

// Asks the rule functions directly, without a sheet: one model is reused and each row rewrites the
// options it depends on.
TEST(SettingRulesTest, PasscodeDigitsAndBookletSubsets)
{
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    model.Rules("");
    struct CDigits
    {
        const char* value; // null: unreadable
        int digits;
    };
    // The text must match exactly: "12" is the highest value taken, "13" lies above the range, and
    // "04" is refused for its leading zero.
    for (const CDigits& c : {CDigits{nullptr, 0}, CDigits{"0", 0}, CDigits{"1", 1}, CDigits{"12", 12},
                             CDigits{"13", 0}, CDigits{"04", 0}, CDigits{"x", 0}}) {
        if (c.value)
            t.options["MinDigitPasscode"] = c.value;
        else
            t.options.erase("MinDigitPasscode");
        EXPECT_EQ(GetMinPasscodeDigits(&model.data), c.digits) << (c.value ? c.value : "unreadable");
    }

    struct CBooklet
    {
        const char* maximum;
        const char* sheets;
        const char* layout;
        int limit;
        bool over;
    };
    // The number follows the last underscore, so "MaxBooklet_15" allows 15: 16 sheets are over and
    // 15 are not. A number too long for 32 bits stops at 0x7FFFFFFF instead of wrapping.
    const CBooklet booklets[] = {
        {"MaxBooklet_15", "16", "Booklet", 15, true},
        {"MaxBooklet_15", "15", "Booklet", 15, false},
        {"MaxBooklet_15", "16", "None", 15, false},
        {"20", "21", "Booklet", 20, true},
        // A limit of 0 (no number, or the device did not say) is no limit.
        {"Max_x", "1", "Booklet", 0, false},
        {"Max_99999999999999", "1", "Booklet", 0x7FFFFFFF, false},
        {nullptr, "1", "Booklet", 0, false},
    };
    for (const CBooklet& c : booklets) {
        SCOPED_TRACE(c.maximum ? c.maximum : "no maximum");
        if (c.maximum)
            t.options["MaxBookletNumber"] = c.maximum;
        else
            t.options.erase("MaxBookletNumber");
        t.options["SheetsPerSubsets"] = c.sheets;
        t.options["PageLayout"] = c.layout;
        // Divide and BookletFinishing stay at the values the limit needs, so a row's result
        // depends only on its maximum, sheets and layout.
        t.options["Divide"] = "CustomSubsets";
        t.options["BookletFinishing"] = "FoldAndStaple";
        EXPECT_EQ(GetMaxBookletNumber(&model.data), c.limit);
        EXPECT_EQ(IsBookletSubsetOverLimit(&model.data), c.over);
    }
    t.options["BookletFinishing"] = "Off";
    EXPECT_FALSE(IsBookletSubsetOverLimit(&model.data));
}

} // namespace
} // namespace Zqpf
