/*
 * Checks what the constraint actions write, show and return, first against a small made-up rule
 * text and then against the sample printer. The fixture keeps a settings table that records its
 * writes, a handler built over the rules, and a message box hook that answers with a chosen
 * button. A test resets the settings, sets the answer, lets the handler choose the action for a
 * change and runs it, then compares result, writes and boxes. The hook is shared by the whole
 * process, so it has to be removed when a test ends.
 */
#include "framework/constraints/CConstraintActions.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/constraints/testing/CFakeDataMgr.h"
#include "framework/description/CResourceHandler.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"

#include "platform/message_box.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Zqpf {
namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// A settings table that records its writes and may carry the administrator's customisation.
class CRecordingManager : public plvtest::CTableManager
{
public:
    // Records before forwarding, so an attempted write shows up even if the table then refuses it,
    // and the order of the writes can be compared.
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override
    {
        writes.emplace_back(keyword, option);
        return CTableManager::SetOptionString(keyword, option);
    }
    bool IsCustomizeLoaded() override { return customized; }
    // Fixes `feature` to `option` (the administrator's "NotChange").
    void Lock(const std::string& feature, const std::string& option)
    {
        // Turns the customisation data on as well, since the locks are looked up just when it is
        // loaded. A test that wants another state has to set the flag after this call.
        customized = true;
        featureAttributes[{feature, "*CustomizeFlag:"}] = {"NotChange"};
        // The lock holds the feature at this option: a solution that names the same option passes,
        // another one is refused.
        featureAttributes[{feature, "DefaultOption"}] = {option};
    }

    Writes writes;
    bool customized = false;
};

// Rules given in one call land in one set, where they are conditions of each other. In "Refused",
// A.n is refused while C is at x, and C=x is then the cause its box can name.
std::string Set(const std::string& name, const std::vector<std::string>& rules)
{
    std::string text = "*ConstraintsArray: " + name + "\n{\n";
    for (const std::string& rule : rules) text += "    *Constraint: " + rule + "\n";
    return text + "}\n";
}

// One rule of every action on A's options, each naming B.
const std::string kRules =
    Set("Silent", {"LIST(A.s,SILENTCHANGE,B.s,Silent)"}) + Set("Change", {"LIST(A.c,CHANGE,B.c,Changed)"}) +
    Set("Ask", {"LIST(A.q,SELECTIONCHANGE,B.q,Asked)"}) + Set("Always", {"LIST(A.a,SELECTION,B.a,Always)"}) +
    Set("Marked", {"LIST(A.m,MARKED,B.m,Marked)"}) +
    Set("Refused", {"LIST(A.n,NOTALLOW,NONE,Refused)", "LIST(C.x,NORMAL,NONE,)"}) +
    Set("Shown", {"LIST(A.v,SHOW,B.v,)"}) + Set("Dimmed", {"LIST(A.d,DIMOUT,NONE,)"}) +
    Set("Hidden", {"LIST(A.h,HIDE,NONE,)"}) + Set("Misspelt", {"LIST(A.u,NOTALOW,NONE,)"}) +
    Set("Locked", {"LIST(A.l,SILENTCHANGE,L.y,)"}) + Set("Kept", {"LIST(A.k,SILENTCHANGE,L.x,)"}) +
    Set("Paper", {"LIST(PaperSize.P4,SILENTCHANGE,L.y,)"}) +
    Set("Dim papers", {"LIST(PaperSize.P1,DIMOUT,NONE,)", "LIST(C.x,NORMAL,NONE,)"}) +
    // A refusal whose only reason is what its macro reads.
    "*ConstraintMacro: ByB\n{\n*Switch: B\n{\n*Case: y\n{\n*Return: LIST(b)\n}\n}\n*Return: LIST(zz)\n}\n" +
    Set("By macro", {"LIST(A.@ByB,NOTALLOW,NONE,ByMacro)"});

// A creator that records what the actions ask of it and answers a scripted confirmation.
class CScriptedCreator : public CCstMessageCreator
{
public:
    using CCstMessageCreator::CCstMessageCreator;

    // A message that answers from a flag and opens no box, so a test can decline or accept a
    // question without the hook.
    class CScripted : public CCstMessage
    {
    public:
        CScripted(IDataMgr& data, std::u16string names, HWND owner, bool answer)
            : CCstMessage(data, std::move(names), owner), m_answer(answer)
        {
        }
        bool ConfirmChange(const std::string&, const std::string&, const CFeatureOptionPairs&) override
        {
            return m_answer;
        }

    private:
        bool m_answer;
    };

    std::unique_ptr<CCstMessage> CreateMessage(INT kind, const std::string& id) override
    {
        // Noted before anything is made, as kind and message id, for example "6 Refused".
        asked.push_back(std::to_string(kind) + " " + id);
        // Just the plain selection question is scripted; the other kinds come from the real
        // creator and still reach the box hook.
        if (kind == kSelection) return Make<CScripted>(answer);
        return CCstMessageCreator::CreateMessage(kind, id);
    }

    std::vector<std::string> asked;
    // Declines unless a test says otherwise.
    bool answer = false;
};

class CConstraintActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read once for the test; Reset builds new handlers over the same description.
        m_description = plvtest::DescriptionFromText(kRules, u"C:\\m\\actions.dxd");
        Reset();
        // The display names that boxes show for the keywords; the refusal test searches the box
        // text for them.
        m_data.featureNames = {
            {"A", u"Feature A"}, {"B", u"Feature B"}, {"C", u"Feature C"}, {"L", u"Locked"}};
        // The window class has to be registered before the owner window below can be created from
        // it.
        plvtest::RegisterPlainClass(u"PlvTestSheet");
        m_owner = CreateWindowExW(0, u"PlvTestSheet", u"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    // The hooks capture the fixture or a local of the test, so one left installed would reach into
    // dead objects at the next box.
    void TearDown() override { PlvSetMessageBoxHook({}); }

    // Fresh settings: A, B, C and L at "x", the warning display as given; a new handler.
    void Reset(bool warningsShown = true)
    {
        // The settings are put straight into the table and not through SetOptionString, so
        // preparing them leaves no entries in the recorded writes.
        m.options.clear();
        m.optionLists.clear();
        m.featureAttributes.clear();
        m.writes.clear();
        m.customized = false;
        for (const char* feature : {"A", "B", "C", "L"}) {
            // One list serves all four features. It holds the options the rules trigger on as well
            // as those their solutions name, such as y for L; w is named by no rule and gives the
            // unconstrained case.
            m.optionLists[feature] = {"x", "y", "s", "c", "q", "a", "m", "n",
                                      "v", "d", "h", "u", "l", "k", "w", "b"};
            m.options[feature] = "x";
        }
        m.optionLists["PaperSize"] = {"P1", "P2", "P3", "P4"};
        m.options["PaperSize"] = "P1";
        m.featureAttributes[{"PaperSize", "DefaultOption"}] = {"P1"};
        m.optionLists["WarningDisplaying"] = {"Show", "NotShow"};
        m.options["WarningDisplaying"] = warningsShown ? "Show" : "NotShow";
        // A new handler, so nothing the previous one kept can carry over from one row to the next.
        m_handler = CCstHandler::CreateInstance(m_description.get(), &m);
    }

    // Answers every box with `button` (0: the box failed) and records the captions.
    void Answer(int button)
    {
        // Reset leaves the captions alone; they are cleared here, so boxes add up over several
        // runs until the next call of Answer.
        m_captions.clear();
        PlvSetMessageBoxHook([this, button](const PlvMessageBoxRecord& box) {
            m_captions.push_back(box.caption);
            return PlvMessageBoxAnswer{button, false};
        });
    }

    // The action the handler makes for A=option, executed with `messages`.
    bool Execute(const char* feature, const char* option, CCstMessageCreator* messages, INT* type = nullptr)
    {
        CWhyCstInfo why;
        // The check fills why while it picks the action, and Execute needs that same object for
        // the message id and the causes.
        const std::unique_ptr<CConstraintAction> action =
            m_handler->CreateConstraintAction(feature, option, &why);
        EXPECT_NE(action, nullptr);
        // A fatal assertion cannot be used in a function that returns bool, so the null case is
        // left by hand.
        if (!action) return false;
        if (type) *type = action->GetType();
        // Cleared after the action is made, so the comparison sees just what carrying it out
        // writes.
        m.writes.clear();
        return action->Execute(feature, option, &m, &why, m_handler.get(), messages);
    }

    CRecordingManager m;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<CCstHandler> m_handler;
    CFakeDataMgr m_data;
    HWND m_owner = nullptr;
    std::vector<std::u16string> m_captions;
};

// Pins the table of the factory, with the unknown action and a negative value as cases for its
// default branch.
TEST_F(CConstraintActionsTest, EachActionValueMakesItsClass)
{
    struct Row
    {
        INT action;
        // Held by reference because type_info cannot be copied.
        const std::type_info& type;
    } rows[] = {
        {0, typeid(CConstraintAction_Normal)},      {1, typeid(CConstraintAction_SilentChange)},
        {2, typeid(CConstraintAction_Change)},      {3, typeid(CConstraintAction_SelectionChange)},
        {4, typeid(CConstraintAction_Selection)},   {5, typeid(CConstraintAction_Normal)},
        {6, typeid(CConstraintAction_NotAllow)},    {7, typeid(CConstraintAction_NoSolution)},
        {8, typeid(CConstraintAction_NoSolution)},  {9, typeid(CConstraintAction_NoSolution)},
        {10, typeid(CConstraintAction_NoSolution)}, {kCstUnknownAction, typeid(CConstraintAction_NoSolution)},
        {-1, typeid(CConstraintAction_NoSolution)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        const std::unique_ptr<CConstraintAction> action = CreateConstraintActionFor(row.action);
        ASSERT_NE(action, nullptr);
        // typeid has to see the object and not the pointer to give the dynamic class.
        const CConstraintAction& made = *action;
        EXPECT_EQ(typeid(made), row.type);
        EXPECT_EQ(action->GetType(), row.action) << "the value that chose it";
    }
}

TEST_F(CConstraintActionsTest, ExecutingAsksInformsOrRefusesAsTheActionSays)
{
    // The boxes are told apart by their captions, which the fake data manager makes up from a
    // string number.
    const std::u16string report = CFakeDataMgr::MadeUpText(4127);
    const std::u16string question = CFakeDataMgr::MadeUpText(4013);
    const std::u16string refusal = CFakeDataMgr::MadeUpText(4011);
    struct Row
    {
        const char* name;
        const char* option;
        bool warningsShown;
        int button; // the user's answer to every box; 0: the box fails
        INT type;
        bool applied;
        Writes writes;
        std::vector<std::u16string> boxes;
    };
    // The option picks the rule, as the rule text has one trigger on A for each action word. Where
    // a change is applied, the requested option is expected first and the rule's solution after
    // it: "s" gives A=s and then B=s. "m" gives A=m alone, and a refusal gives no writes.
    const Row rows[] = {
        {"no rule: set directly", "w", true, IDOK, 0, true, {{"A", "w"}}, {}},
        {"marked never raises the level: set directly, its solution not followed",
         "m",
         true,
         IDOK,
         0,
         true,
         {{"A", "m"}},
         {}},
        {"silent change: the changes without a message",
         "s",
         true,
         IDOK,
         1,
         true,
         {{"A", "s"}, {"B", "s"}},
         {}},
        {"change, warnings not shown: no report", "c", false, IDOK, 2, true, {{"A", "c"}, {"B", "c"}}, {}},
        {"change: reported, applied although the user cancels",
         "c",
         true,
         IDCANCEL,
         2,
         true,
         {{"A", "c"}, {"B", "c"}},
         {report}},
        {"selection change, warnings not shown: no question",
         "q",
         false,
         IDNO,
         3,
         true,
         {{"A", "q"}, {"B", "q"}},
         {}},
        {"selection change answered yes", "q", true, IDYES, 3, true, {{"A", "q"}, {"B", "q"}}, {question}},
        {"selection change answered no: nothing written", "q", true, IDNO, 3, false, {}, {question}},
        {"selection change whose box fails: a refusal", "q", true, 0, 3, false, {}, {question}},
        {"selection: the base creator's confirmation is no box and consents",
         "a",
         false,
         IDNO,
         4,
         true,
         {{"A", "a"}, {"B", "a"}},
         {}},
        {"not allowed: the refusal shown, even answered OK", "n", true, IDOK, 6, false, {}, {refusal}},
        {"show: no solution", "v", true, IDOK, 7, false, {}, {}},
        {"dimmed: no solution", "d", true, IDOK, 9, false, {}, {}},
        {"hidden: no solution", "h", true, IDOK, 10, false, {}, {}},
        {"an unknown action word: no solution", "u", true, IDOK, kCstUnknownAction, false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset(row.warningsShown);
        Answer(row.button);
        CCstMessageCreator creator(m_data, u"AURSTR.DLL", m_owner);
        // No row expects -2, so a type that was not filled in fails the comparison.
        INT type = -2;
        EXPECT_EQ(Execute("A", row.option, &creator, &type), row.applied);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(m.writes, row.writes);
        // Compares the number of boxes as well as their captions, so an extra box fails too.
        EXPECT_EQ(m_captions, row.boxes);

        // Quietly: the same writes for the changes, never a box, never a question.
        Reset(row.warningsShown);
        Answer(row.button);
        CWhyCstInfo why;
        // Made anew because an action is meant for one execution.
        const auto action = m_handler->CreateConstraintAction("A", row.option, &why);
        // The expectation follows the action type and not the row's applied flag, since nobody is
        // asked here. The "q" row answered no is refused with messages but goes through quietly.
        const bool changes = IsCstChangeAction(row.type) || row.type == 0 || row.type == 5;
        EXPECT_EQ(action->ExecuteQuietly("A", row.option, &m, m_handler.get()), changes);
        EXPECT_EQ(m.writes.empty(), !changes);
        // Answer emptied the captions above, so a single box from the quiet run would show.
        EXPECT_TRUE(m_captions.empty());
    }
}

// A refusal names why: the conditions of its rule set, or, for a rule whose target is a macro,
// the settings the macro read (never the refused feature).
TEST_F(CConstraintActionsTest, ARefusalNamesTheSettingsItsRulesOrItsMacroRead)
{
    std::vector<std::u16string> texts;
    // A hook of its own, because this test needs the body text of the box, where Answer records
    // captions.
    PlvSetMessageBoxHook([&texts](const PlvMessageBoxRecord& box) {
        texts.push_back(box.text);
        return PlvMessageBoxAnswer{IDOK, false};
    });
    CCstMessageCreator creator(m_data, u"AURSTR.DLL", m_owner);
    // Searches for the display name set up in the fixture, not for the keyword.
    const auto names = [](const std::u16string& text, const std::u16string& feature) {
        return text.find(feature) != std::u16string::npos;
    };
    struct Row
    {
        const char* name;
        const char* option;
        const char* b;
        std::u16string named;
        std::vector<std::u16string> notNamed;
    } rows[] = {
        {"the rule set's condition", "n", "x", u"Feature C", {u"Feature B"}},
        {"the feature the macro switched on", "b", "y", u"Feature B", {u"Feature C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        // Has to come after Reset, which puts B back to x.
        m.options["B"] = row.b;
        texts.clear();
        EXPECT_FALSE(Execute("A", row.option, &creator));
        // Fatal, because texts[0] is read next.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(names(texts[0], row.named)) << PlvUtf16ToUtf8(texts[0]);
        // The first and the last place of the name being equal means it stands there once at most.
        for (const std::u16string& other : row.notNamed) EXPECT_FALSE(names(texts[0], other));
        // The refused feature's name stands only in the heading.
        EXPECT_EQ(texts[0].find(u"Feature A"), texts[0].rfind(u"Feature A"));
    }
    // With B at x the macro's case y does not apply and it returns zz, so the rule no longer
    // selects b and A is set directly.
    m.options["B"] = "x";
    EXPECT_TRUE(Execute("A", "b", &creator)) << "the macro refuses b only while B is y";
}

TEST_F(CConstraintActionsTest, TheActionsAskTheCreatorForTheRulesMessageAndAnUnaskableQuestionRefuses)
{
    CScriptedCreator creator(m_data, u"AURSTR.DLL", m_owner);
    // Yes to every box: the report of "c" and the refusal of "n" are real boxes here, and "n" must
    // still return false.
    Answer(IDYES);
    EXPECT_TRUE(Execute("A", "c", &creator));
    EXPECT_FALSE(Execute("A", "n", &creator));
    creator.answer = false;
    // The warning display goes off for the selection runs, which shows that this question does not
    // depend on it.
    Reset(false);
    EXPECT_FALSE(Execute("A", "a", &creator)) << "a selection asks whatever the warning display";
    EXPECT_TRUE(m.writes.empty());
    creator.answer = true;
    EXPECT_TRUE(Execute("A", "a", &creator));
    // Four requests in the order of the four runs, with the rule's message field as the id. The
    // declined selection was asked for as well, so it was stopped by the answer and not before the
    // question.
    EXPECT_EQ(creator.asked, (std::vector<std::string>{"2 Changed", "6 Refused", "4 Always", "4 Always"}));

    // Without a creator nothing is shown; a question that cannot be asked gives no consent.
    Reset(true);
    // Warnings are on again, so the selection change needs its question and fails without a
    // creator.
    EXPECT_FALSE(Execute("A", "q", nullptr));
    EXPECT_FALSE(Execute("A", "a", nullptr));
    EXPECT_TRUE(m.writes.empty());
    EXPECT_TRUE(Execute("A", "c", nullptr)) << "a report left out";
    EXPECT_FALSE(Execute("A", "n", nullptr));
    // The reports of "c" and "n" from the start of the test. The scripted selections open no box,
    // and the runs without a creator add none.
    EXPECT_EQ(m_captions.size(), 2u) << "only the two boxes of the scripted run";
}

TEST_F(CConstraintActionsTest, ALockedFeatureRefusesTheChangeWithItsWarningAndAPaperSizeFallsBack)
{
    // Two captions, so that the rows can tell the general lock warning from the one for an
    // installable option.
    const std::u16string locked = CFakeDataMgr::MadeUpText(4158);
    const std::u16string installable = CFakeDataMgr::MadeUpText(4160);
    struct Row
    {
        const char* name;
        bool customized;
        bool installableOption;
        const char* feature;
        const char* option;
        bool applied;
        Writes writes;
        std::vector<std::u16string> boxes;
    };
    // The rule on A.l moves L to y against its lock at x and is refused, while A.k asks for L.x,
    // where L already stands, so just A is written. PaperSize=P4 also moves L; the fallback passes
    // over P1, which is dimmed while C is x, and takes P2. That row expects a write and a warning
    // although the change itself counts as refused.
    const Row rows[] = {
        {"without customisation data the lock is not read",
         false,
         false,
         "A",
         "l",
         true,
         {{"A", "l"}, {"L", "y"}},
         {}},
        {"a change that moves the locked feature", true, false, "A", "l", false, {}, {locked}},
        {"a locked installable option", true, true, "A", "l", false, {}, {installable}},
        {"a change that keeps it at its fixed option", true, false, "A", "k", true, {{"A", "k"}}, {}},
        {"a paper size falls back to the first one allowed",
         true,
         false,
         "PaperSize",
         "P4",
         false,
         {{"PaperSize", "P2"}},
         {locked}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset(true);
        if (row.customized) m.Lock("L", "x");
        m.customized = row.customized;
        // Listing L here makes it an installable option, which changes the warning that is shown
        // but not the refusal.
        if (row.installableOption) m.optionLists["InstallableOptionList"] = {"Finisher", "L"};
        Answer(IDOK);
        CCstMessageCreator creator(m_data, u"AURSTR.DLL", m_owner);
        EXPECT_EQ(Execute(row.feature, row.option, &creator), row.applied);
        EXPECT_EQ(m.writes, row.writes);
        EXPECT_EQ(m_captions, row.boxes);
    }
}

} // namespace
} // namespace Zqpf

namespace Zqpf {
namespace {

// The sample printer's changes as its sheets make them: through the data-manager facade, its
// message creator and the string library's texts.
TEST(CConstraintActionsSampleTest, TheFacadeCarriesOutTheSamplePrintersChanges)
{
    plvtest::CSampleModel sample;
    ASSERT_TRUE(sample.Build());
    CDeviceModelMgr& manager = sample.Manager();
    const auto handler = CCstHandler::CreateInstance(sample.Description(), &manager);
    CLayoutHandler layout;
    layout.Initialize(sample.Description(), &manager);
    CResourceHandler resources(sample.Description()->GetDescriptionFolder());
    // The facade is handed pointers to the objects above, and all of them have to be in place
    // before the first change is applied.
    CDataMgr facade;
    facade.SetDeviceModelMgr(&manager);
    facade.SetLayoutHandler(&layout);
    facade.SetResourceHandler(&resources);
    facade.SetCstHandler(handler.get());
    plvtest::RegisterPlainClass(u"PlvTestSheet");
    const HWND owner = CreateWindowExW(0, u"PlvTestSheet", u"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);
    std::vector<PlvMessageBoxRecord> boxes;
    // Keeps whole records, since owner, type, caption and text are all checked below. The hook
    // refers to a local, so it is removed at the end of the test by hand; there is no fixture to
    // do it.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        boxes.push_back(box);
        return PlvMessageBoxAnswer{IDOK, false};
    });

    // Starts from another tray, so that the rule's move to FinisherTray can be seen.
    sample.Set("OutputBin", "TopTray");
    EXPECT_TRUE(facade.ApplyOptionChangeWithOwner("StapleInMenu", "Staple1", handler.get(), owner));
    EXPECT_EQ(sample.Option("StapleInMenu"), "Staple1");
    EXPECT_EQ(sample.Option("OutputBin"), "FinisherTray") << "the rule's change";
    EXPECT_TRUE(boxes.empty()) << "the sample printer has no warning display to turn on";

    // Undoes the first change, then takes the finisher away, which turns the same request from an
    // allowed change into a refused one.
    sample.Set("StapleInMenu", "Off");
    sample.Set("Finisher", "None");
    EXPECT_FALSE(facade.ApplyOptionChangeWithOwner("StapleInMenu", "Staple1", handler.get(), owner));
    EXPECT_EQ(sample.Option("StapleInMenu"), "Off") << "refused although answered OK";
    // Fatal, because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].type, CMessage::kWarning);
    EXPECT_FALSE(boxes[0].caption.empty());
    EXPECT_NE(boxes[0].text.find(u"Finisher"), std::u16string::npos) << "the cause named";
    EXPECT_FALSE(facade.ApplyOptionChangeQuietly("StapleInMenu", "Staple1", handler.get()));
    // The count still includes the box of the refusal before it, so one means that the quiet call
    // added none.
    EXPECT_EQ(boxes.size(), 1u) << "quietly: no box";
    PlvSetMessageBoxHook({});
}

} // namespace
} // namespace Zqpf
