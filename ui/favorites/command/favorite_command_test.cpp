/*
 * Exercises the favourites store through CUICmd_Favorite and compares its answers with the raw
 * registry. Under one store key marked by "DriverVersion", a favourite is a subkey named by the
 * hexadecimal text of its name, holding "Order", an optional "Comment" and the settings that
 * differ from their defaults. The tests prepare m_model or write keys directly, build a command,
 * call it and read the result back with ReadStore. Building a command creates or upgrades the
 * store and listing repairs it, so the moment a snapshot is taken matters. The fixture's model and
 * store path are shared by the cases of a looping test, which therefore set up their own state on
 * each pass.
 */
#include "ui/favorites/command/CFavoriteFromReg.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/testhelpers/table_settings.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/settings/CFavoriteRegInfo.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// Gives the suite its name; the set-up and helpers live in the fixture. GoogleTest builds a new
// fixture object for each test, so changes to m_model last across the cases of one test but not
// into the next.
class FavoriteStoreTest : public CFavoriteStoreFixture
{
};

// The sequence matters as well as the names: for a new store, the entry at index i is expected to
// be saved with "Order" i, so "Two Up" gets 2.
const CNames kDefaults = {u"Standard", u"Last Used", u"Two Up"};

// Separates what construction does from what listing does. The constructor handles the version
// mark: it makes a missing store, prunes one marked by another version and leaves a current one
// alone. Default entries absent from a current store appear only once the list is asked for.
TEST_F(FavoriteStoreTest, TheStoreIsCreatedUpgradedOrLeftAlone)
{
    struct CCase
    {
        const char* name;
        const char16_t* mark;            // the store before; null: none
        // Copied into the model's table before the command is built. When true, a new store gets
        // only "Standard" and "Last Used", without "Two Up".
        bool customized;
        // Written to the registry as raw keys. Whether a favourite is commented decides if it
        // survives an upgrade: from Plain 0, Zeta 1, Standard 2 and Alpha 3, the uncommented Plain
        // goes, the others close up to 0, 1 and 2 in the same sequence, and the missing default
        // entries follow as 3 and 4.
        std::vector<std::tuple<std::u16string, std::u16string, bool>> before; // name, order, commented
        CNames expected;
    };
    const CCase cases[] = {
        {"a first command makes the store", nullptr, false, {}, kDefaults},
        {"customisation keeps two entries", nullptr, true, {}, {u"Standard", u"Last Used"}},
        {"another version keeps the commented favourites",
         u"6.0.0.1",
         false,
         {{u"Plain", u"0", false}, {u"Zeta", u"1", true}, {u"Standard", u"2", false}, {u"Alpha", u"3", true}},
         {u"Zeta", u"Standard", u"Alpha", u"Last Used", u"Two Up"}},
        {"the current version is left untouched",
         u"6.9.0.4",
         false,
         {{u"Plain", u"1", false}, {u"Mine", u"0", true}},
         {u"Mine", u"Plain", u"Standard", u"Last Used", u"Two Up"}},
    };
    for (const CCase& c : cases) {
        // Each case needs to start without a store, or the one left by the case before would be
        // upgraded instead of created. The results are ignored because the key may already be
        // absent.
        SCOPED_TRACE(c.name);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        if (c.mark) ASSERT_TRUE(CCurrentUserRegAccess(m_path).SetString(u"DriverVersion", c.mark));
        for (const auto& [name, order, commented] : c.before) {
            ASSERT_TRUE(CCurrentUserRegAccess(Key(name)).SetString(u"Order", order));
            if (commented) ASSERT_TRUE(CCurrentUserRegAccess(Key(name)).SetString(u"Comment", u"mine"));
        }
        // Taken before the constructor runs and compared before GetFavoriteList, which may add
        // missing default entries. Comparing any later would blame the constructor for changes
        // made by the listing.
        const auto before = ReadStore(m_path);
        m_model.table.customized = c.customized;
        CUICmd_Favorite command(&m_model.data);
        // Holds for all cases, so a new or upgraded store ends with the same mark as one that was
        // already current, and the next command will not upgrade it again.
        EXPECT_EQ(Mark(m_path), u"6.9.0.4");
        if (c.mark && std::u16string(c.mark) == u"6.9.0.4") {
            EXPECT_EQ(ReadStore(m_path), before) << "construction changed a current store";
        }
        CNames names;
        command.GetFavoriteList(names);
        EXPECT_EQ(names, c.expected);
        EXPECT_TRUE(OrdersWhole(m_path));
        if (!c.mark) {
            // Numbered in option order.
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ(ReadStore(m_path)[WStringToHex(c.expected[i])][u"Order"], Utf8ToWString(std::to_string(i)));
        }
        m_model.table.customized = false;
    }
}

// Listing has to turn any set of "Order" values into 0 to n-1 without deleting a key or a value.
// Entries with a usable order keep their relative sequence, those without one go behind them, and
// missing default entries are added at the end.
TEST_F(FavoriteStoreTest, DamagedStoresAreRepairedWithoutLosingAFavourite)
{
    struct CKey
    {
        // The raw key name rather than the favourite's name, so that a case can also supply text
        // that decodes to no name.
        std::u16string keyName;
        const char16_t* order; // null: no "Order"
    };
    struct CCase
    {
        const char* name;
        std::vector<CKey> keys;
        CNames expected;
        // Leaves out "DriverVersion" while the keys exist. Such a store is treated as current, not
        // as another version's: the uncommented Beta stays, and the mark is added.
        bool unmarked = false;
    };
    // The hexadecimal names sort by code unit, so Alpha (0041...) is enumerated before Last Used
    // (004C...). The repeated-order case depends on this: both claim 1, Alpha keeps it, Two Up
    // keeps 2 and Last Used moves to the free end, 3.
    const std::u16string a = WStringToHex(u"Alpha"), b = WStringToHex(u"Beta"), s = WStringToHex(u"Standard"),
                         l = WStringToHex(u"Last Used"), t = WStringToHex(u"Two Up");
    const CNames whole = {u"Standard", u"Last Used", u"Two Up"};
    // Where a number is missing, the later entries close up instead of one being moved into the
    // hole: orders 0, 2, 3 and 4 become 0, 1, 2 and 3. Keys with malformed names take no place in
    // the list, even when their "Order" repeats a valid one, as the "0" of the non-hexadecimal key
    // does.
    const CCase cases[] = {
        {"an order out of range",
         {{s, u"0"}, {l, u"1"}, {t, u"2"}, {a, u"3"}, {b, u"17"}},
         {u"Standard", u"Last Used", u"Two Up", u"Alpha", u"Beta"}},
        // The first key in enumeration order ("Alpha") keeps the place.
        {"a repeated order", {{s, u"0"}, {l, u"1"}, {t, u"2"}, {a, u"1"}}, {u"Standard", u"Alpha", u"Two Up", u"Last Used"}},
        {"a missing order", {{s, u"0"}, {l, u"1"}, {t, u"2"}, {a, nullptr}}, {u"Standard", u"Last Used", u"Two Up", u"Alpha"}},
        {"a gap left behind the command's back",
         {{s, u"0"}, {a, u"2"}, {l, u"3"}, {t, u"4"}},
         {u"Standard", u"Alpha", u"Last Used", u"Two Up"}},
        {"a key name of seven digits", {{s, u"0"}, {l, u"1"}, {t, u"2"}, {u"0041004", u"3"}}, whole},
        {"a key name that is not hexadecimal", {{s, u"0"}, {l, u"1"}, {t, u"2"}, {u"00410g42", u"0"}}, whole},
        {"a default-list entry deleted", {{a, u"0"}, {l, u"1"}}, {u"Alpha", u"Last Used", u"Standard", u"Two Up"}},
        {"an unmarked store with an uncommented favourite",
         {{b, u"0"}, {s, u"1"}, {l, u"2"}, {t, u"3"}},
         {u"Beta", u"Standard", u"Last Used", u"Two Up"},
         true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        if (!c.unmarked) ASSERT_TRUE(CCurrentUserRegAccess(m_path).SetString(u"DriverVersion", u"6.9.0.4"));
        // Every key holds a setting and, but for the default-list entries, a comment.
        for (const CKey& key : c.keys) {
            const CCurrentUserRegAccess favorite(m_path + u"\\" + key.keyName);
            ASSERT_TRUE(favorite.SetString(u"Copies", u"3"));
            if (key.order) ASSERT_TRUE(favorite.SetString(u"Order", key.order));
            // Only Alpha gets a comment. Beta has none, which is what lets the unmarked case show
            // that a missing mark does not cost an uncommented favourite its place.
            if (key.keyName == a) ASSERT_TRUE(favorite.SetString(u"Comment", u"kept"));
        }
        // A stray order on the store's own key is no favourite.
        ASSERT_TRUE(CCurrentUserRegAccess(m_path).SetString(u"Order", u"9"));
        CNames names = List();
        EXPECT_EQ(names, c.expected);
        EXPECT_TRUE(OrdersWhole(m_path));
        // For the unmarked case, the listing just above is the only step that could have written
        // the mark.
        EXPECT_EQ(Mark(m_path), u"6.9.0.4");
        auto store = ReadStore(m_path);
        for (const CKey& key : c.keys) {
            // Covers the malformed keys too: they are left out of the list but must stay in the
            // registry with their values.
            ASSERT_TRUE(store.count(key.keyName)) << "a key was deleted";
            EXPECT_EQ(store[key.keyName][u"Copies"], u"3");
            if (key.keyName == a) EXPECT_EQ(store[key.keyName][u"Comment"], u"kept");
        }
        for (const std::u16string& name : names) EXPECT_FALSE(name.empty());
        // A whole list is not rewritten.
        store = ReadStore(m_path);
        EXPECT_EQ(List(), c.expected);
        EXPECT_EQ(ReadStore(m_path), store);
    }
}

// Fixes the rules for single values. A setting equal to its default is represented by its absence,
// "Standard" and "Two Up" refuse every change tried here, and "Last Used" takes settings but
// neither a comment nor a deletion.
TEST_F(FavoriteStoreTest, ValuesAreStoredOnlyWhereTheyDifferAndPresetsAreReadOnly)
{
    CUICmd_Favorite command(&m_model.data);
    ASSERT_TRUE(command.AddFavorite(u"Mine"));
    ASSERT_TRUE(command.WriteComment(u"Mine", u"line one\r\nline two"));
    EXPECT_TRUE(command.WriteFavoriteValue(u"Mine", "PaperSize", u"A3"));
    EXPECT_EQ(ReadStore(m_path)[WStringToHex(u"Mine")][u"PaperSize"], u"A3");
    // Writing the default removes the stored value, so the A3 saved just before must vanish rather
    // than be replaced by A4.
    EXPECT_TRUE(command.WriteFavoriteValue(u"Mine", "PaperSize", u"A4")) << "the default";
    EXPECT_EQ(ReadStore(m_path)[WStringToHex(u"Mine")].count(u"PaperSize"), 0u);
    EXPECT_TRUE(command.WriteFavoriteValue(u"Mine", "PaperSize", u"A4")) << "nothing to delete, still true";

    // The marker text shows that the call fills the value even when it returns false. False with
    // usedDefault true means that the text is the feature's default and not something the
    // favourite holds.
    std::u16string value = u"<unset>";
    bool usedDefault = false;
    EXPECT_FALSE(command.ReadFavoriteValue(u"Mine", "PaperSize", value, usedDefault));
    EXPECT_EQ(value, u"A4");
    EXPECT_TRUE(usedDefault);
    // The preset's attribute; a feature it leaves out gives its default.
    EXPECT_TRUE(command.ReadFavoriteValue(u"Two Up", "MultipleUp", value, usedDefault));
    EXPECT_EQ(value, u"2Up");
    EXPECT_FALSE(usedDefault);
    EXPECT_FALSE(command.ReadFavoriteValue(u"Two Up", "Copies", value, usedDefault));
    EXPECT_EQ(value, u"1");
    EXPECT_TRUE(usedDefault);
    // The fit-to-paper zoom of its two papers.
    EXPECT_TRUE(command.ReadFavoriteValue(u"Two Up", "SpecifyZoomValue", value, usedDefault));
    // "Two Up" gives no zoom of its own; the value is worked out from its paper size and output
    // paper size. That is why the read succeeds here while GetStoredFeatures below does not list
    // the zoom. "Standard" has no papers to work from and falls back to 100.
    EXPECT_EQ(value, Utf8ToWString(std::to_string(CalcFitToPaperZoom(&m_model.table, "A3", "A4"))));
    EXPECT_FALSE(usedDefault);
    EXPECT_FALSE(command.ReadFavoriteValue(u"Standard", "SpecifyZoomValue", value, usedDefault)) << "no papers";
    EXPECT_EQ(value, u"100");
    CFeatureList features;
    EXPECT_TRUE(command.GetStoredFeatures(u"Two Up", features));
    EXPECT_EQ(features, (CFeatureList{"MultipleUp", "OutputPaperSize", "PaperSize"}));

    // Refusals: presets, comments on default-list entries, features outside the list.
    for (const char16_t* preset : {u"Standard", u"Two Up"}) {
        EXPECT_FALSE(command.WriteFavoriteValue(preset, "PaperSize", u"A3"));
        EXPECT_FALSE(command.WriteFavoritePaperSize(preset, "PaperSize", u"A3"));
        EXPECT_FALSE(command.ClearFavoriteSettings(preset));
        EXPECT_FALSE(command.DeleteFavorite(preset));
        EXPECT_FALSE(command.RenameFavorite(preset, u"Other"));
    }
    EXPECT_FALSE(command.WriteComment(u"Last Used", u"no"));
    EXPECT_FALSE(command.DeleteFavorite(u"Last Used"));
    EXPECT_TRUE(command.WriteFavoriteValue(u"Last Used", "Copies", u"2"));
    // "Order" and "Comment" share the key with the settings, so accepting them as features would
    // let a plain write damage the list. The form name is refused here as well and is written
    // through WriteFavoritePaperSize instead.
    for (const char* feature : {"Order", "Comment", "SelectedFormName", "JobOwnerNamePassword_Admin", "Unknown"}) {
        EXPECT_FALSE(command.WriteFavoriteValue(u"Mine", feature, u"5")) << feature;
        EXPECT_FALSE(command.ReadFavoriteValue(u"Mine", feature, value, usedDefault)) << feature;
    }
    auto store = ReadStore(m_path)[WStringToHex(u"Mine")];
    // Still the number given by AddFavorite: the three default entries hold 0 to 2, so the first
    // added favourite is 3. The refused writes of "5" have not reached it.
    EXPECT_EQ(store[u"Order"], u"3");
    EXPECT_EQ(store[u"Comment"], u"line one\r\nline two");
    std::u16string comment;
    EXPECT_TRUE(command.ReadComment(u"Two Up", comment));
    EXPECT_EQ(comment, u"Two pages a sheet");
    EXPECT_TRUE(command.HasComment(u"Mine"));
    EXPECT_FALSE(command.HasComment(u"Last Used"));

    // The paper size with its form; all three written.
    EXPECT_TRUE(command.WriteFavoritePaperSize(u"Mine", "PaperSize", u"Letter"));
    store = ReadStore(m_path)[WStringToHex(u"Mine")];
    EXPECT_EQ(store[u"PaperSize"], u"Letter");
    EXPECT_EQ(store[u"SelectedFormName"], u"Letter");
    EXPECT_EQ(store[u"SelectedFormType"], u"Standard");
    // Clearing leaves the order, the comment and the form's values.
    EXPECT_TRUE(command.ClearFavoriteSettings(u"Mine"));
    store = ReadStore(m_path)[WStringToHex(u"Mine")];
    EXPECT_EQ(store.count(u"PaperSize"), 0u);
    EXPECT_EQ(store.count(u"Order"), 1u);
    EXPECT_EQ(store.count(u"Comment"), 1u);
}

// A byte array is compared as text, two lower-case digits to the byte with zero bytes kept: 01,
// AB, 00 gives "01ab00". An unknown feature gives an empty default.
TEST_F(FavoriteStoreTest, AByteArrayDefaultIsItsHexadecimalText)
{
    CFavoritesModel model;
    model.table.byteDefaults["Pattern"] = {0x01, 0xAB, 0x00};
    FillFavoriteModel(model.table);
    model.table.Feature("Pattern", {});
    model.table.featureAttributes[{"Pattern", "*OEMDataType:"}] = {"OEMDM"};
    model.table.featureAttributes[{"Pattern", "*DataType:"}] = {"BYTE(3)"};
    model.table.printer = m_printer;
    // Feature lists are kept one per description, so this model needs a text of its own; with
    // another model's text it could be given a list that lacks "Pattern".
    model.SharedRules("*% favourites: a byte-array setting\n");
    CUICmd_Favorite command(&model.data);
    EXPECT_EQ(command.GetFeatureDefault("Pattern"), u"01ab00");
    EXPECT_TRUE(command.IsDefaultValue("Pattern", u"01ab00"));
    EXPECT_EQ(command.GetFeatureDefault("Copies"), u"1");
    EXPECT_EQ(command.GetFeatureDefault("NoSuchFeature"), u"");
}

// Because key names are hexadecimal, names the registry could not tell apart or would split remain
// distinct: "Report" and "report" differ in their digits although key names ignore case, and the
// backslash in "A\B" is no path separator.
TEST_F(FavoriteStoreTest, NamesAreStoredAsTheyAreAndRefusedWhenTheStoreCouldNotGiveThemBack)
{
    CUICmd_Favorite command(&m_model.data);
    for (const char16_t* name : {u"Report", u"report", u"A\\B"}) ASSERT_TRUE(command.AddFavorite(name));
    EXPECT_EQ(List(), (CNames{u"Standard", u"Last Used", u"Two Up", u"Report", u"report", u"A\\B"}));
    EXPECT_FALSE(command.AddFavorite(u"Report")) << "exists";

    const auto before = ReadStore(m_path);
    // At four digits for each UTF-16 unit, 64 units need 256 characters, one more than the 255 a
    // registry key name may have. The longest accepted name, 63 units, needs 252.
    const std::u16string tooLong(64, u'x');
    // The same two names go through each call that takes a name, both as the source and as the
    // target of a rename. The snapshot comparison after the loop then shows that none of the
    // refused calls wrote anything.
    for (const std::u16string& bad : {std::u16string(), tooLong}) {
        EXPECT_FALSE(command.AddFavorite(bad));
        EXPECT_FALSE(command.IsFavoriteExist(bad));
        EXPECT_FALSE(command.WriteFavoriteValue(bad, "Copies", u"4"));
        EXPECT_FALSE(command.WriteFavoritePaperSize(bad, "PaperSize", u"A3"));
        EXPECT_FALSE(command.WriteComment(bad, u"c"));
        EXPECT_FALSE(command.ClearFavoriteSettings(bad));
        EXPECT_FALSE(command.DeleteFavorite(bad));
        EXPECT_FALSE(command.RenameFavorite(u"Report", bad));
        EXPECT_FALSE(command.RenameFavorite(bad, u"New"));
        EXPECT_FALSE(command.HasComment(bad));
        std::u16string text;
        EXPECT_FALSE(command.ReadComment(bad, text));
    }
    EXPECT_EQ(ReadStore(m_path), before);
    std::u16string stray;
    EXPECT_FALSE(CCurrentUserRegAccess(m_path).GetString(u"Order", stray)) << "the empty name wrote into the store's key";
    EXPECT_TRUE(command.AddFavorite(std::u16string(63, u'y')));

    // Renames: never onto a name that exists; the place and every value travel.
    ASSERT_TRUE(command.WriteComment(u"Report", u"r"));
    ASSERT_TRUE(command.WriteFavoriteValue(u"Report", "Copies", u"7"));
    EXPECT_FALSE(command.RenameFavorite(u"Report", u"report"));
    EXPECT_FALSE(command.RenameFavorite(u"Report", u"Standard"));
    EXPECT_FALSE(command.RenameFavorite(u"Missing", u"Other"));
    // A value that is not a string, set directly to show that a rename carries over whatever the
    // key holds. ReadStore shows it as "<type 4>", 4 being REG_DWORD.
    ASSERT_TRUE(CCurrentUserRegAccess(Key(u"Report")).SetDword(u"Transferred", 5));
    EXPECT_TRUE(command.RenameFavorite(u"Report", u"Quarterly"));
    CNames names = List();
    // "Report" was the first favourite added after the three default entries, so it stood at index
    // 3, and the renamed one must stand there too rather than at the end.
    EXPECT_EQ(names[3], u"Quarterly");
    auto store = ReadStore(m_path);
    EXPECT_EQ(store.count(WStringToHex(u"Report")), 0u);
    EXPECT_EQ(store[WStringToHex(u"Quarterly")][u"Copies"], u"7");
    EXPECT_EQ(store[WStringToHex(u"Quarterly")][u"Comment"], u"r");
    EXPECT_EQ(store[WStringToHex(u"Quarterly")][u"Transferred"], u"<type 4>") << "a value of another type";

    // A copy that fails half-way (a value whose name no enumeration can give back) leaves the
    // store as it was.
    ASSERT_TRUE(CCurrentUserRegAccess(Key(u"Quarterly")).SetString(std::u16string(17000, u'v'), u"x"));
    const auto whole = ReadStore(m_path);
    EXPECT_FALSE(command.RenameFavorite(u"Quarterly", u"Yearly"));
    EXPECT_EQ(ReadStore(m_path), whole);
    EXPECT_FALSE(command.IsFavoriteExist(u"Yearly"));
    EXPECT_TRUE(OrdersWhole(m_path));
}

// Follows one list through a reorder and two deletions. From C 0, Standard 1, B 2, Last Used 3, A
// 4, Two Up 5, deleting C moves the rest down by one; deleting B, then at 1, moves Last Used, A
// and Two Up to 1, 2 and 3.
TEST_F(FavoriteStoreTest, DeletionsAndReordersKeepTheOrdersWhole)
{
    CUICmd_Favorite command(&m_model.data);
    for (const char16_t* name : {u"A", u"B", u"C"}) ASSERT_TRUE(command.AddFavorite(name));
    EXPECT_FALSE(command.SetFavoriteOrder({u"C", u"B", u"A"})) << "not every favourite";
    // Six names for six favourites, but C twice and B missing. Comparing the counts alone would
    // accept this, so the call has to check that the names are a true rearrangement.
    EXPECT_FALSE(command.SetFavoriteOrder({u"C", u"C", u"A", u"Standard", u"Last Used", u"Two Up"})) << "twice";
    const CNames order = {u"C", u"Standard", u"B", u"Last Used", u"A", u"Two Up"};
    EXPECT_TRUE(command.SetFavoriteOrder(order));
    EXPECT_EQ(List(), order);
    EXPECT_TRUE(command.DeleteFavorite(u"C"));
    EXPECT_FALSE(command.DeleteFavorite(u"C"));
    EXPECT_EQ(List(), (CNames{u"Standard", u"B", u"Last Used", u"A", u"Two Up"}));
    EXPECT_TRUE(OrdersWhole(m_path));
    // The load dialog's deletion moves the followers up too.
    CFavoriteRegInfo info(m_printer);
    EXPECT_EQ(info.GetCount(), 5u);
    EXPECT_TRUE(info.Delete(u"B"));
    EXPECT_EQ(info.GetCount(), 4u);
    EXPECT_TRUE(OrdersWhole(m_path));
    // Read before List(), which would repair a gap. Equality afterwards shows that the deletion
    // itself had left the orders complete.
    const auto store = ReadStore(m_path);
    EXPECT_EQ(List(), (CNames{u"Standard", u"Last Used", u"A", u"Two Up"}));
    EXPECT_EQ(ReadStore(m_path), store) << "nothing left to repair";
    EXPECT_EQ(command.GetFavoriteCount(), 4u);
    CNames users;
    // The user list holds only commented favourites, so A, added without a comment, is not in it.
    command.GetUserFavoriteList(users);
    EXPECT_TRUE(users.empty()) << "no comments";
}

// The commands share nothing but the registry, and their constructors compete to create the store
// as well. Two of them settling on the same next number, or one overwriting the other's entry,
// would show in the key count or in the orders.
TEST_F(FavoriteStoreTest, SavesSideBySideAreAllKept)
{
    // Four commands on their own threads, each over its own settings, adding its own favourites.
    std::vector<std::unique_ptr<CFavoritesModel>> models;
    // All models are in place before the first thread starts. The threads reach into this vector
    // by reference, so growing it while they run could move its elements under them.
    for (int t = 0; t < 4; ++t) {
        models.push_back(std::make_unique<CFavoritesModel>());
        Use(*models.back());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&models, t] {
            CUICmd_Favorite command(&models[t]->data);
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(command.AddFavorite(Utf8ToWString("T" + std::to_string(t) + "-" + std::to_string(i))));
        });
    for (std::thread& thread : threads) thread.join();
    // Four threads with five favourites each make 20, and the three default entries bring it to
    // 23.
    EXPECT_EQ(ReadStore(m_path).size(), 23u);
    EXPECT_TRUE(OrdersWhole(m_path));
}

// Saves the current settings in both ways, as a named favourite and as "Last Used", while a
// password option is set. The password must be missing from the two keys and from the files behind
// them.
TEST_F(FavoriteStoreTest, NoSecretIsEverStored)
{
    const std::string secret = "Zebra-Kettle-4711";
    m_model.table.options["JobOwnerNamePassword_Admin"] = secret;
    m_model.table.options["Copies"] = "3";
    m_model.table.options["MultipleUp"] = "2Up";
    CUICmd_Favorite command(&m_model.data);
    Save(command, u"Mine", u"a favourite");
    // "Previous" as the main tabs' apply keeps it.
    ASSERT_TRUE(command.WriteFavoriteValue(command.GetPreviousName(), "PaperSize", u"A3"));
    ASSERT_TRUE(command.ClearFavoriteSettings(command.GetPreviousName()));
    for (const std::string& feature : command.GetFeatureList()) {
        std::u16string value;
        // An option that cannot be read is written as an empty value, so one failure does not end
        // the pass over the list.
        if (FAILED(m_model.data.GetOptionW(feature, value))) value.clear();
        ASSERT_TRUE(command.WriteFavoriteValue(command.GetPreviousName(), feature, value));
    }
    auto store = ReadStore(m_path);
    EXPECT_EQ(store[WStringToHex(u"Mine")],
              (CKeyValues{{u"Order", u"3"}, {u"Comment", u"a favourite"}, {u"MultipleUp", u"2Up"}, {u"Copies", u"3"}}));
    EXPECT_EQ(store[WStringToHex(u"Last Used")], (CKeyValues{{u"Order", u"1"}, {u"MultipleUp", u"2Up"}, {u"Copies", u"3"}}))
        << "exactly the current values that differ from their defaults";

    // Nowhere under the machine root, neither as UTF-8 nor as UTF-16.
    std::string wide;
    // For ASCII text, UTF-16 in little-endian order is each character followed by a zero byte.
    for (char c : secret) wide += std::string{c, '\0'};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(plvtest::Root())) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps the bytes as they are on disk, so zero bytes and line ends cannot
        // disturb the search.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(wide), std::string::npos) << entry.path();
    }
}

// Checks which features may be stored in a favourite, and that the resulting list belongs to the
// description rather than to the model object.
TEST_F(FavoriteStoreTest, TheFeatureListIsBuiltOncePerDescription)
{
    struct CCase
    {
        const char* feature;
        std::vector<std::pair<std::string, std::string>> attributes;
        bool kept;
    };
    // Several cases differ in one point only. "Temporary" and "Booklet" carry the same attribute,
    // so Booklet is let in by name; "Quenlia" is shut out by name, since OEMDM alone is enough for
    // "PDLKind". Of the two with "*Security:", only Encrypt excludes. "Mapped" needs just its
    // keyword map, and "Order" would collide with the store's own value.
    const CCase cases[] = {
        {"Invoked", {{"*OEMDataType:", "OEMDM"}, {"*InvocationFeature:", "True"}}, false},
        {"NoStorage", {{"*OEMDataType:", "NODATA"}}, false},
        {"Unkept", {}, false},
        {"Mapped", {{"*GPDKeywordMap:", "Mapped"}}, true},
        {"PrinterWide", {{"*OEMDataType:", "OEMDM"}, {"*Featuretype:", "PRINTER_PROPERTY"}}, false},
        {"Outside", {{"*OEMDataType:", "EXTERNAL"}}, false},
        {"Temporary", {{"*OEMDataType:", "TEMPORARY"}}, false},
        {"Booklet", {{"*OEMDataType:", "TEMPORARY"}}, true},
        {"Quenlia", {{"*OEMDataType:", "OEMDM"}}, false},
        {"Secret", {{"*OEMDataType:", "PRINTERDATA"}, {"*Security:", "Encrypt"}}, false},
        {"Scrambled", {{"*OEMDataType:", "OEMDM"}, {"*Security:", "None"}}, true},
        {"Order", {{"*OEMDataType:", "OEMDM"}}, false},
    };
    const auto fill = [&](CFavoritesModel& model, const std::string& pdl) {
        for (const CCase& c : cases) {
            model.table.options[c.feature] = "x";
            for (const auto& [attribute, value] : c.attributes) model.table.featureAttributes[{c.feature, attribute}] = {value};
        }
        model.table.options["PDLKind"] = pdl;
        model.table.featureAttributes[{"PDLKind", "*OEMDataType:"}] = {"OEMDM"};
    };
    // The first and second models differ in the PDL kind, and "WarningDisplaying" is expected with
    // KVL but not with PCL, although no case names it.
    CFavoritesModel first, second, again;
    fill(first, "KVL");
    fill(second, "PCL");
    fill(again, "PCL");
    first.SharedRules("*% favourites: the first model\n");
    second.SharedRules("*% favourites: the second model\n");
    // Would change the list if one were built for this model. As its description text equals the
    // first model's, it must get the first model's list, without "Extra" and with
    // "WarningDisplaying" in spite of PCL.
    again.table.options["Extra"] = "x";
    again.table.featureAttributes[{"Extra", "*OEMDataType:"}] = {"OEMDM"};
    again.SharedRules("*% favourites: the first model\n");
    CUICmd_Favorite one(&first.data), two(&second.data), three(&again.data);
    // In the order the data manager gives the features.
    EXPECT_EQ(one.GetFeatureList(), (CFeatureList{"Booklet", "Mapped", "PDLKind", "Scrambled", "WarningDisplaying"}));
    EXPECT_EQ(two.GetFeatureList(), (CFeatureList{"Booklet", "Mapped", "PDLKind", "Scrambled"}));
    // Compares addresses, not contents: an equal copy would not do. GetFeatureList therefore has
    // to return a reference to a list that outlives the call.
    EXPECT_EQ(&three.GetFeatureList(), &one.GetFeatureList()) << "one list per description";
}

// A favourite's header and footer values as a view holds them.
class CFavoriteView : public IFavoriteInterfaceForCstMsg
{
public:
    std::map<std::string, std::u16string> values;
    // A missing feature empties the output and returns false, so no text from an earlier call is
    // left in it. The lookup uses find because operator[] would insert the feature and make it
    // appear to be held.
    bool GetValue(const std::string& feature, std::u16string& value) override
    {
        const auto found = values.find(feature);
        value = found == values.end() ? std::u16string() : found->second;
        return found != values.end();
    }
    void RemoveValue(const std::string& feature) override { values.erase(feature); }
};

// With "IsEnableChangeHF" at "True", the current header and footer settings win over the
// favourite's. The command reports values to put back as solutions and the favourite's conflicting
// features as the list to drop; with "False" it reports nothing.
TEST_F(FavoriteStoreTest, HeaderAndFooterValuesTheAdministratorKeepsAreCorrected)
{
    struct CCase
    {
        const char* name;
        const char* enabled;
        std::map<std::string, std::u16string> favorite;
        std::list<CSolution> solutions;
        CFeatureList drop;
    };
    // A position is judged together with its to-print value. If to-print differs, the position's
    // solution is empty; if only the position differs, the current "Bottom" is restored; both
    // features are dropped either way. If the favourite has no position, its default stands in:
    // Top for the date conflicts with Bottom, while the time's default Bottom agrees and yields
    // nothing.
    const CCase cases[] = {
        {"another to-print value", "True", {{"HFUserNameToPrint", u"On"}, {"HFUserNamePosition", u"Top"}},
         {{"HFUserNamePosition", ""}}, {"HFUserNameToPrint", "HFUserNamePosition"}},
        {"another position", "True", {{"HFDateToPrint", u"Off"}, {"HFDatePosition", u"Top"}},
         {{"HFDatePosition", "Bottom"}}, {"HFDateToPrint", "HFDatePosition"}},
        {"no position, the current not the default", "True", {{"HFDateToPrint", u"Off"}},
         {{"HFDatePosition", "Bottom"}}, {"HFDateToPrint"}},
        {"no position, the current the default", "True", {{"HFTimeToPrint", u"Off"}}, {}, {}},
        {"the same values", "True", {{"HFDateToPrint", u"Off"}, {"HFDatePosition", u"Bottom"}}, {}, {}},
        {"the empty font is the plug-in's", "True", {{"HFFont", u"Arial"}}, {{"HFFont", "Courier"}}, {"HFFont"}},
        {"the plug-in's font itself", "True", {{"HFFont", u"Courier"}, {"HFFontSize", u"10"}}, {}, {}},
        {"font items", "True", {{"HFFontBold", u"On"}, {"HFFontColor", u"Red"}},
         {{"HFFontBold", "Off"}, {"HFFontColor", "Black"}}, {"HFFontBold", "HFFontColor"}},
        {"not the administrator's", "False", {{"HFUserNameToPrint", u"On"}, {"HFFontBold", u"On"}}, {}, {}},
    };
    CFavoritesTable& t = m_model.table;
    for (const char* pair : {"UserName", "UserID", "DocName", "PageNumber", "Date", "Time"}) {
        t.options[std::string("HF") + pair + "ToPrint"] = "Off";
        t.options[std::string("HF") + pair + "Position"] = "Bottom";
    }
    t.featureAttributes[{"HFTimePosition", "DefaultOption"}] = {"Bottom"};
    t.featureAttributes[{"HFDatePosition", "DefaultOption"}] = {"Top"};
    t.options["HFFont"] = "";
    t.options["HFFontSize"] = "10";
    t.options["HFFontBold"] = "Off";
    t.options["HFFontItalic"] = "Off";
    t.options["HFFontColor"] = "Black";
    // The current "HFFont" is empty, and this string is the font name it stands for. A favourite
    // with Courier therefore matches, while one with Arial conflicts and gets Courier as its
    // solution.
    m_model.data.strings[20540] = u"Courier";
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["IsEnableChangeHF"] = c.enabled;
        CUICmd_Favorite command(&m_model.data);
        CFavoriteView view;
        view.values = c.favorite;
        CFinalSolutionsInfo solutions;
        CFeatureList drop;
        bool changed = false;
        command.CheckHeaderFooterValues(&view, solutions, drop, changed);
        EXPECT_EQ(solutions.GetSolutions(), c.solutions);
        EXPECT_EQ(drop, c.drop);
        // The flag is raised exactly when there is something to put back.
        EXPECT_EQ(changed, !c.solutions.empty());
        // Never reset.
        changed = true;
        // With no values in the view there is nothing to correct, so a flag that is still true can
        // only be the caller's own, left untouched.
        view.values.clear();
        command.CheckHeaderFooterValues(&view, solutions, drop, changed);
        EXPECT_TRUE(changed);
        // The header and footer features stay out of an applied favourite while kept.
        CFeatureList list = {"Copies", "HFFont", "HFDatePosition"};
        EXPECT_TRUE(command.RemoveHeaderFooterFeatures(list));
        const CFeatureList kept = std::string(c.enabled) == "True" ? CFeatureList{"Copies"}
                                                                   : CFeatureList{"Copies", "HFFont", "HFDatePosition"};
        EXPECT_EQ(list, kept);
    }
}

// Compares the two lighter views with the command: CFavoriteRegInfo counts and names the keys, and
// CFavoriteFromReg reads and removes the values of one favourite.
TEST_F(FavoriteStoreTest, TheRegistryViewsOfTheStore)
{
    {
        // In a scope of its own ahead of the command, whose constructor would create the store.
        // Without one, the count is 0 and asking for a name gives an empty string.
        CFavoriteRegInfo none(m_printer);
        EXPECT_EQ(none.GetCount(), 0u) << "no store yet";
        EXPECT_EQ(none.GetName(0), u"");
    }
    CUICmd_Favorite command(&m_model.data);
    ASSERT_TRUE(command.AddFavorite(u"Zulu"));
    ASSERT_TRUE(command.AddFavorite(u"Alpha"));
    ASSERT_TRUE(command.WriteFavoriteValue(u"Alpha", "Copies", u"4"));
    CFavoriteRegInfo info(m_printer);
    std::vector<std::u16string> names;
    for (UINT i = 0; i < info.GetCount(); ++i) names.push_back(info.GetName(i));
    // Enumeration order, not "Order".
    EXPECT_EQ(names, (CNames{u"Alpha", u"Last Used", u"Standard", u"Two Up", u"Zulu"}));

    CFavoriteFromReg alpha(u"Alpha", &m_model.data);
    std::u16string value = u"<unset>";
    EXPECT_TRUE(alpha.GetValue("Copies", value));
    EXPECT_EQ(value, u"4");
    // Unlike ReadFavoriteValue, this view does not supply the default: a setting that is not
    // stored gives false and an empty value.
    EXPECT_FALSE(alpha.GetValue("PaperSize", value)) << "the default is no value of the favourite";
    EXPECT_EQ(value, u"");
    CFavoriteFromReg preset(u"Two Up", &m_model.data);
    EXPECT_TRUE(preset.GetValue("MultipleUp", value));
    EXPECT_EQ(value, u"2Up");
    alpha.RemoveValue("Copies");
    alpha.RemoveValue("Order");
    EXPECT_FALSE(alpha.GetValue("Copies", value));
    // Zulu was added first and has 3, so Alpha has 4. The removal of "Copies" took effect, while
    // the one of "Order" was ignored; otherwise the favourite would have lost its place.
    EXPECT_EQ(ReadStore(m_path)[WStringToHex(u"Alpha")], (CKeyValues{{u"Order", u"4"}})) << "only settings are removed";
    preset.RemoveValue("MultipleUp");
    EXPECT_TRUE(preset.GetValue("MultipleUp", value)) << "a preset stores nothing";

    EXPECT_TRUE(IsReportableChange("PaperSize"));
    for (const char* quiet : {"DocProp", "PrintPositionBitmap", "PJLOutputBin", "OpenAdvancedPaperSelection",
                              "PageLayout_Poster"})
        EXPECT_FALSE(IsReportableChange(quiet)) << quiet;
}

} // namespace
} // namespace Zqpf
