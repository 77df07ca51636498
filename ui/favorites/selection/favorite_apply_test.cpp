/*
 * Runs the favourites code on a table-backed model with constraint rules and a registry store, so
 * the boxes shown, the settings and the stored values can be checked together. Most tests walk a
 * table of cases: prepare the model, call one function, compare the outcome. A hook answers the
 * message boxes and is removed after the call, and the box records tell which ones appeared. The
 * tests of the closed list's text need no store, only a model and a code page.
 */
#include "ui/favorites/selection/favorite_apply.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/constraints/constraint_engine.h"

#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// The sample printer's store with the user favourite "Mine" (2-up, 3 copies), the settings
// back at their defaults, and a window that owns the boxes.
class FavoriteApplyTest : public CFavoriteStoreFixture
{
protected:
    // Runs again for each case of the first test, so it begins with a fresh table and clears the
    // registry key: no case sees the locks, rules or stored values of the one before.
    void SetUp() override
    {
        m_model.table = CFavoritesTable();
        InstallConstraintEngine();
        CFavoriteStoreFixture::SetUp();
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        CFavoritesTable& t = m_model.table;
        t.Feature("PJLOutputBin", {"Auto", "Upper"});
        t.featureAttributes[{"PJLOutputBin", "*OEMDataType:"}] = {"OEMDM"};
        t.featureAttributes[{"PJLOutputBin", "DefaultOption"}] = {"Auto"};
        t.featureNames["Favorites"] = u"Favorite";
        t.options["FavoriteCurrentSelName"] = "";
        // Starts as "True", so a later "False" shows that the flag was written and not just left
        // alone.
        t.options["IsFavoriteChanged"] = "True";
        Rules("");
        CUICmd_Favorite command(&m_model.data);
        // The options hold 2Up and 3 only while "Mine" is saved. Back at None and 1, they let a
        // case tell an applied value from one that was there before.
        t.options["MultipleUp"] = "2Up";
        t.options["Copies"] = "3";
        Save(command, u"Mine", u"");
        t.options["MultipleUp"] = "None";
        t.options["Copies"] = "1";
        m_owner = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_owner, nullptr);
    }
    void TearDown() override
    {
        if (m_owner) DestroyWindow(m_owner);
        // TearDown runs at the end of each case in the loop and once more from the framework; the
        // null keeps a window from being destroyed twice.
        m_owner = nullptr;
        CFavoriteStoreFixture::TearDown();
    }
    void Rules(const std::string& rules)
    {
        m_model.data.libraries["String"] = u"strings";
        m_model.Rules(rules);
    }
    // Favourites are filed under the hex form of their name. One that is not stored gives an empty
    // set of values, as operator[] adds it.
    CKeyValues Stored(const std::u16string& name) { return ReadStore(m_path)[WStringToHex(name)]; }

    HWND m_owner = nullptr;
};

TEST_F(FavoriteApplyTest, AChosenFavouriteIsAppliedWithItsChecks)
{
    struct CCase
    {
        const char* name;
        std::u16string favorite;
        std::function<void()> prepare;
        int answer;                          // the user's answer to a question
        std::vector<std::u16string> boxes;   // captions
        // Only the features named here are checked, while `stored` must match in full, apart from
        // the entries the loop erases.
        std::map<std::string, std::string> settings; // afterwards
        std::map<std::u16string, std::u16string> stored; // values of "Mine" afterwards
        bool changed;                        // "IsFavoriteChanged" afterwards, with the name stored
    };
    const std::map<std::u16string, std::u16string> asSaved = {{u"MultipleUp", u"2Up"}, {u"Copies", u"3"}};
    const CCase cases[] = {
        {"every value applies", u"Mine", [] {}, IDOK, {},
         {{"MultipleUp", "2Up"}, {"Copies", "3"}}, asSaved, false},
        {"a locked value is skipped and the rest applied", u"Mine",
         [this] {
             // The lock holds "None" against the stored "2Up", so this value is skipped while
             // "Copies" still goes to 3.
             m_model.table.Lock("MultipleUp", "None");
             m_model.table.globals["*CustomizedDriver:"] = "True";
             Rules("");
         },
         IDOK, {u"Load Settings"}, {{"MultipleUp", "None"}, {"Copies", "3"}}, asSaved, true},
        {"a stored value the feature does not take is refused", u"Mine",
         [this] {
             // The model now rejects options it does not list, so setting "9Up" fails, and since
             // the current value is "None" it counts as refused. The store keeps "9Up", because a
             // refusal leads to no update.
             m_model.table.strictOptions = true;
             ASSERT_TRUE(CCurrentUserRegAccess(Key(u"Mine")).SetString(u"MultipleUp", u"9Up"));
         },
         IDOK, {u"Load Settings"}, {{"MultipleUp", "None"}, {"Copies", "3"}},
         {{u"MultipleUp", u"9Up"}, {u"Copies", u"3"}}, true},
        {"the open check changes the paper, the user keeps the correction", u"Mine",
         [this] { Rules(plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A3,)"})); },
         IDOK, {u"Load Favorite"}, {{"MultipleUp", "2Up"}, {"PaperSize", "A3"}},
         {{u"MultipleUp", u"2Up"}, {u"Copies", u"3"}, {u"PaperSize", u"A3"}}, false},
        {"the open check changes the paper, the user declines", u"Mine",
         [this] { Rules(plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A3,)"})); },
         IDCANCEL, {u"Load Favorite"}, {{"MultipleUp", "2Up"}, {"PaperSize", "A3"}}, asSaved, true},
        {"a preset changed by the open check is only reported", u"Two Up",
         [this] { Rules(plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,OutputPaperSize.A3,)"})); },
         IDOK, {u"Favorite Changed"}, {{"MultipleUp", "2Up"}, {"PaperSize", "A3"}, {"OutputPaperSize", "A3"}},
         asSaved, true},
        {"a change the user is not told of", u"Mine",
         [this] { Rules(plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PJLOutputBin.Upper,)"})); },
         IDOK, {}, {{"MultipleUp", "2Up"}, {"PJLOutputBin", "Upper"}}, asSaved, false},
        {"a favourite that is gone", u"Gone", [] {}, IDOK, {},
         {{"MultipleUp", "None"}, {"Copies", "1"}}, asSaved, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.prepare();
        CUICmd_Favorite command(&m_model.data);
        // Records pile up from case to case; the count taken here lets Captions pick out the boxes
        // of this call alone.
        const size_t boxes = PlvMessageBoxRecords().size();
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord&) { return PlvMessageBoxAnswer{c.answer, false}; });
        const CFavoriteApplyResult result = ApplyFavorite(command, &m_model.data, m_owner, c.favorite);
        PlvSetMessageBoxHook({});
        EXPECT_EQ(result.applied, c.favorite != u"Gone");
        EXPECT_EQ(plvtest::Captions(boxes), c.boxes);
        for (const auto& [feature, option] : c.settings) EXPECT_EQ(m_model.table.options[feature], option) << feature;
        CKeyValues stored = Stored(u"Mine");
        // Saved along with the favourite or its paper, and dropped so that the rest can be
        // compared exactly. The form entries have their own check below.
        for (const char16_t* own : {u"Order", u"Comment", u"SelectedFormName", u"SelectedFormType"}) stored.erase(own);
        EXPECT_EQ(stored, (CKeyValues(c.stored.begin(), c.stored.end())));
        if (c.stored.count(u"PaperSize")) {
            EXPECT_FALSE(Stored(u"Mine")[u"SelectedFormName"].empty()) << "the paper is kept with its form";
            EXPECT_FALSE(Stored(u"Mine")[u"SelectedFormType"].empty());
        }
        // The comparison takes the name from the model, so it is put there first. After "Gone" it
        // is "Mine", whose 2Up and 3 differ from the untouched None and 1.
        m_model.table.options["FavoriteCurrentSelName"] = WStringToUtf8(c.favorite == u"Gone" ? u"Mine" : c.favorite);
        UpdateFavoriteChanged(command, &m_model.data);
        // A declined correction ends as changed, since the paper is A3 but the favourite does not
        // store it. Once the correction is kept, the two agree again.
        EXPECT_EQ(m_model.table.options["IsFavoriteChanged"], c.changed ? "True" : "False");
        TearDown();
    }
}

TEST_F(FavoriteApplyTest, TheChangedMarkLeavesOutWhatAFavouriteDoesNotFix)
{
    struct CCase
    {
        const char* name;
        const char* feature;
        const char* value;
        const char* pdl;
        const char* changed;
    };
    const CCase cases[] = {
        {"nothing changed", nullptr, nullptr, "PCL", "False"},
        {"a setting the favourite holds", "Copies", "4", "PCL", "True"},
        {"a setting it leaves at its default", "OutputPaperSize", "A3", "PCL", "True"},
        {"the output bin", "PJLOutputBin", "Upper", "PCL", "False"},
        {"the warnings on the printer language", "WarningDisplaying", "Off", "PCL", "False"},
        {"the warnings on another language", "WarningDisplaying", "Off", "KVL", "True"},
        {"the header font left to the plug-in's", "HFFont", "Standard Font", "PCL", "False"},
        {"another header font", "HFFont", "Mono", "PCL", "True"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFavoritesModel model;
        FillFavoriteModel(model.table);
        // With the fixture's printer, this new model reads the "Mine" that SetUp stored.
        model.table.printer = m_printer;
        model.table.Feature("PJLOutputBin", {"Auto", "Upper"});
        model.table.featureAttributes[{"PJLOutputBin", "*OEMDataType:"}] = {"OEMDM"};
        model.table.featureAttributes[{"PJLOutputBin", "DefaultOption"}] = {"Auto"};
        // Value and default both start empty, so "HFFont", which the favourite does not store,
        // reads as empty and reaches the font check. "WarningDisplaying" then gets "On" for both,
        // so that only "Off" differs.
        for (const char* feature : {"WarningDisplaying", "HFFont"}) {
            model.table.options[feature] = "";
            model.table.featureAttributes[{feature, "*OEMDataType:"}] = {"OEMDM"};
            model.table.featureAttributes[{feature, "DefaultOption"}] = {""};
        }
        model.table.options["WarningDisplaying"] = "On";
        model.table.featureAttributes[{"WarningDisplaying", "DefaultOption"}] = {"On"};
        model.table.options["PDLKind"] = c.pdl;
        model.data.strings[20540] = u"Standard Font";
        model.Rules("");
        CUICmd_Favorite command(&model.data);
        // The name and the two values match the stored favourite, so a difference can come only
        // from the feature of the case.
        model.table.options["FavoriteCurrentSelName"] = "Mine";
        model.table.options["MultipleUp"] = "2Up";
        model.table.options["Copies"] = "3";
        if (c.feature) model.table.options[c.feature] = c.value;
        UpdateFavoriteChanged(command, &model.data);
        EXPECT_EQ(model.table.options["IsFavoriteChanged"], c.changed);
    }
}

TEST_F(FavoriteApplyTest, StoreWritesThatFailAreReported)
{
    // Changing the paper to A3 is what makes ApplyFavorite ask before it updates the favourite.
    Rules(plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A3,)"}));
    CUICmd_Favorite command(&m_model.data);
    // While the question is open, another command deletes the favourite.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        // The hook also answers the warning that follows, so the caption limits the deletion to
        // the question. By then the favourite has passed the existence test, and it is gone when
        // the corrected paper is to be written.
        if (box.caption == u"Load Favorite") {
            CUICmd_Favorite other(&m_model.data);
            EXPECT_TRUE(other.DeleteFavorite(u"Mine"));
        }
        return PlvMessageBoxAnswer{IDOK, false};
    });
    const size_t boxes = PlvMessageBoxRecords().size();
    const CFavoriteApplyResult result = ApplyFavorite(command, &m_model.data, m_owner, u"Mine");
    PlvSetMessageBoxHook({});
    // The rules' change is still reported, as the settings were corrected; only the update of the
    // store failed.
    EXPECT_TRUE(result.changedByRules);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(plvtest::Captions(boxes), (std::vector<std::u16string>{u"Load Favorite", u"Favorites Not Kept"}));
    const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records.back().text.find(u"Mine"), std::u16string::npos) << "the box names the favourite";
    EXPECT_EQ(records.back().owner, m_owner);
}

TEST(FavoriteChangedTextTest, TheMarkAndTheNameAreCutToTheRoomOfTheName)
{
    struct CCase
    {
        const char* name;
        const char* codePage;
        const char* utf8;
        const char* maxLength;
        std::u16string favorite;
        std::u16string shown;
    };
    // "*" and, in code page 932, two bytes for each kana.
    const CCase cases[] = {
        {"room enough", "1252", "Off", "63", u"Mine", u"*Mine"},
        {"no limit", "1252", "Off", nullptr, u"Mine", u"*Mine"},
        {"cut by bytes", "1252", "Off", "4", u"Mine", u"*Min"},
        {"never half a double-byte character", "932", "Off", "4", u"\u3042\u3044\u3046", u"*\u3042"},
        {"a double-byte character that fits whole", "932", "Off", "5", u"\u3042\u3044\u3046", u"*\u3042\u3044"},
        {"by characters with UTF-8 job texts", "932", "On", "4", u"\u3042\u3044\u3046\u3048", u"*\u3042\u3044\u3046"},
        {"never half a surrogate pair", "1252", "On", "3", u"a\U0001F600", u"*a"},
    };
    // The same limit of 4 keeps "*" and one kana by bytes, but "*" and three kana by characters.
    // With a limit of 3, "*", "a" and half of the pair would fit by count, so the pair is dropped
    // whole and "*a" is left.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks the code page the text is measured in, so the double-byte cases do not depend on
        // the machine's own.
        PlvSetSetting("AnsiCodePage", c.codePage);
        plvtest::CControlsModel model;
        model.table.options["FavoriteCurrentSelName"] = "";
        // Without the attribute there is no limit, and the marked name comes back whole.
        if (c.maxLength) model.table.featureAttributes[{"FavoriteCurrentSelName", "*MaxLength:"}] = {c.maxLength};
        model.table.options["pfsst_PJLUTF8"] = c.utf8;
        model.data.strings[20627] = u"*";
        model.Rules("");
        EXPECT_EQ(ChangedFavoriteText(&model.data, c.favorite), c.shown);
    }
}

} // namespace
} // namespace Zqpf
