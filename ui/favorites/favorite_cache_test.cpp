/*
 * Tests the working copy of the favourites list against a store in the registry: what it loads,
 * how entries are found, added and deleted, which values the current entry gives, and what Commit
 * writes. The fixture fills the store through CUICmd_Favorite; a test then sets the table's
 * options and only afterwards builds its CFavoriteDataCache, whose constructor reads the list and
 * chooses the first current entry. Renames, moves and imports stay in the copy until Commit, while
 * DeleteCurrent changes the store at once. Tests that change the store call Refill before each
 * case.
 */
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "framework/foundation/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// The sample printer's store with two user favourites, "Mine" (2-up) and "Other", after the
// default-list entries, and the model's default favourite "Standard".
class FavoriteCacheTest : public CFavoriteStoreFixture
{
protected:
    void SetUp() override
    {
        CFavoriteStoreFixture::SetUp();
        plvtest::CControlsTable& t = m_model.table;
        t.featureAttributes[{"FavoriteDefaultList", "DefaultOption"}] = {"Standard"};
        // A value the model keeps outside the favourites.
        t.Feature("AccountCode", {});
        t.featureAttributes[{"AccountCode", "*OEMDataType:"}] = {"EXTERNAL"};
        // Differs from the current option 4711, so a read that fell back to the default would
        // show.
        t.featureAttributes[{"AccountCode", "DefaultOption"}] = {"0"};
        t.options["AccountCode"] = "4711";
        m_model.Rules("");
        Refill();
    }
    // The store anew with "Mine" and "Other".
    void Refill()
    {
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        plvtest::CControlsTable& t = m_model.table;
        t.options["IsFavoriteChanged"] = "True";
        t.options["FavoriteCurrentSelName"] = "";
        CUICmd_Favorite command(&m_model.data);
        // Save stores what the model holds at that moment and differs from the default, so "Mine"
        // gets "2Up". The reset to "None" below must precede the second Save, or "Other" would
        // store "2Up" as well.
        t.options["MultipleUp"] = "2Up";
        Save(command, u"Mine", u"two\r\nlines");
        t.options["MultipleUp"] = "None";
        Save(command, u"Other", u"");
    }
    static std::unique_ptr<CFavoriteEntry> Imported(const std::u16string& name, CFavoriteSettings settings = {})
    {
        // An entry as an import makes it: not in the store, so its values have to travel in
        // settings, which stay empty for a stored favourite.
        auto entry = std::make_unique<CFavoriteEntry>();
        entry->initialName = name;
        entry->name = name;
        entry->settings = std::move(settings);
        return entry;
    }
    static CFavoriteNames Names(const CFavoriteDataCache& cache)
    {
        CFavoriteNames names;
        cache.GetNames(names);
        return names;
    }
};

TEST_F(FavoriteCacheTest, TheCopyHoldsTheStoredListAndStartsAtTheTabsChoiceWhileUnchanged)
{
    struct CCase
    {
        const char* name;
        const char* changed;
        const char* selected;
        UINT current;
    };
    // Indexes 0 to 2 are the default-list entries, 3 is "Mine" and 4 "Other". Only an unchanged
    // choice that the list holds gives its own index; the other cases start at 0.
    const CCase cases[] = {
        {"chosen on the tab, unchanged since", "False", "Other", 4},
        {"changed since", "True", "Other", 0},
        {"a name the list lacks", "False", "Gone", 0},
        {"nothing chosen", "False", "", 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_model.table.options["IsFavoriteChanged"] = c.changed;
        m_model.table.options["FavoriteCurrentSelName"] = c.selected;
        const auto before = ReadStore(m_path);
        const CFavoriteDataCache cache(&m_model.data);
        EXPECT_EQ(Names(cache), (CFavoriteNames{u"Standard", u"Last Used", u"Two Up", u"Mine", u"Other"}));
        EXPECT_EQ(cache.GetCurrentIndex(), c.current);
        ASSERT_NE(cache.CurrentEntry(), nullptr);
        EXPECT_EQ(cache.Entries()[3]->comment, u"two\r\nlines");
        EXPECT_EQ(cache.Entries()[3]->initialName, u"Mine");
        EXPECT_TRUE(cache.Entries()[3]->settings.empty()) << "a stored favourite's values stay in the store";
        EXPECT_EQ(ReadStore(m_path), before) << "the copy writes nothing";
    }
}

TEST_F(FavoriteCacheTest, EntriesAreFoundByNameAndAnImportUnderATakenNameBecomesCurrent)
{
    CFavoriteDataCache cache(&m_model.data);
    EXPECT_TRUE(cache.Contains(u"Mine"));
    EXPECT_FALSE(cache.Contains(u"mine")) << "names are compared exactly";
    EXPECT_EQ(cache.IndexOf(u"Other"), 4u);
    // 0 is also the index of the first entry, so only Contains tells a missing name from it.
    EXPECT_EQ(cache.IndexOf(u"Gone"), 0u);
    cache.SetCurrentIndex(1);
    cache.AddEntry(Imported(u"Fresh"));
    EXPECT_EQ(cache.GetCurrentIndex(), 1u) << "a free name leaves the current entry";
    // Five stored entries and "Fresh" at 5 put this one at 6, behind the "Mine" at 3 that keeps
    // answering IndexOf.
    cache.AddEntry(Imported(u"Mine"));
    EXPECT_EQ(cache.GetCurrentIndex(), 6u) << "a taken name makes the import current";
    EXPECT_EQ(cache.IndexOf(u"Mine"), 3u) << "the first entry of a name";
}

TEST_F(FavoriteCacheTest, DeletingTheCurrentEntry)
{
    struct CCase
    {
        const char* name;
        std::u16string current;  // the entry to delete
        const char* selected;    // "FavoriteCurrentSelName" before
        bool result;
        CFavoriteNames list;     // the copy afterwards
        CFavoriteNames store;    // the store afterwards
        std::u16string selectedAfter;
        UINT currentAfter;
    };
    const CFavoriteNames all = {u"Standard", u"Last Used", u"Two Up", u"Mine", u"Other"};
    // The result is true even for a default-list entry, which stays in the list and stays current
    // at 2, so true does not prove a removal. After a real removal the first entry is current. In
    // these cases the chosen name changes only when its own favourite is deleted.
    const CCase cases[] = {
        {"an import not yet stored", u"Fresh", "Mine", true, all, all, u"Mine", 0},
        {"the favourite the tab chose", u"Mine", "Mine", true,
         {u"Standard", u"Last Used", u"Two Up", u"Other"}, {u"Standard", u"Last Used", u"Two Up", u"Other"},
         u"Standard", 0},
        {"another favourite", u"Other", "Mine", true,
         {u"Standard", u"Last Used", u"Two Up", u"Mine"}, {u"Standard", u"Last Used", u"Two Up", u"Mine"},
         u"Mine", 0},
        {"a default-list entry", u"Two Up", "Two Up", true, all, all, u"Two Up", 2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the favourite the previous case deleted; it also clears the chosen name, so
        // that option is set after it.
        Refill();
        m_model.table.options["FavoriteCurrentSelName"] = c.selected;
        CFavoriteDataCache cache(&m_model.data);
        if (!cache.Contains(c.current)) cache.AddEntry(Imported(c.current));
        cache.SetCurrentIndex(c.current == u"Fresh" ? 5 : cache.IndexOf(c.current));
        EXPECT_EQ(cache.DeleteCurrent(), c.result);
        EXPECT_EQ(Names(cache), c.list);
        EXPECT_EQ(List(), c.store);
        EXPECT_EQ(m_model.table.options["FavoriteCurrentSelName"], WStringToUtf8(c.selectedAfter));
        EXPECT_EQ(cache.GetCurrentIndex(), c.currentAfter);
    }
}

TEST_F(FavoriteCacheTest, WithTheLastEntryGoneNothingIsCurrent)
{
    m_model.table.printer = nullptr; // no store: only imports
    m_model.Rules("");
    CFavoriteDataCache cache(&m_model.data);
    ASSERT_TRUE(Names(cache).empty());
    EXPECT_EQ(cache.CurrentEntry(), nullptr);
    // In an empty copy the first import becomes current although its name is free.
    cache.AddEntry(Imported(u"Only", {{"Copies", u"3"}}));
    ASSERT_NE(cache.CurrentEntry(), nullptr);
    EXPECT_TRUE(cache.DeleteCurrent());
    EXPECT_TRUE(Names(cache).empty());
    EXPECT_EQ(cache.CurrentEntry(), nullptr);
    std::u16string value = u"untouched";
    bool usedDefault = false;
    EXPECT_FALSE(cache.GetSettingValue("Copies", value, usedDefault));
    // A mark to show that a failed call leaves the number alone.
    INT32 number = 77;
    EXPECT_FALSE(cache.GetSettingValueInt("Copies", number, usedDefault));
    EXPECT_EQ(number, 77);
    CFavoriteSettings settings;
    EXPECT_FALSE(cache.GetCurrentSettings(settings));
    EXPECT_FALSE(cache.DeleteCurrent()) << "nothing to delete";
    EXPECT_EQ(cache.JoinIntValues({"Copies"}), u"");
}

TEST_F(FavoriteCacheTest, TheCurrentEntrysValues)
{
    struct CCase
    {
        const char* name;
        std::u16string entry;
        const char* feature;
        std::u16string value;
        bool usedDefault;
    };
    // A stored or preset value comes with false; a feature the entry lacks gives the default
    // "None" with true. "AccountCode" lies outside the favourites, so its value is the model's
    // current one, and that does not count as a default.
    const CCase cases[] = {
        {"a stored value", u"Mine", "MultipleUp", u"2Up", false},
        {"a stored favourite's missing value", u"Other", "MultipleUp", u"None", true},
        {"a preset's attribute", u"Two Up", "PaperSize", u"A3", false},
        {"a feature outside the favourites", u"Mine", "AccountCode", u"4711", false},
        {"an import's value", u"Fresh", "Copies", u"3", false},
        {"an import's missing value", u"Fresh", "MultipleUp", u"None", true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFavoriteDataCache cache(&m_model.data);
        cache.AddEntry(Imported(u"Fresh", {{"Copies", u"3"}}));
        cache.SetCurrentIndex(cache.IndexOf(c.entry));
        std::u16string value;
        // Starts as the opposite of the expected flag, so a call that never sets it fails.
        bool usedDefault = !c.usedDefault;
        ASSERT_TRUE(cache.GetSettingValue(c.feature, value, usedDefault));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(usedDefault, c.usedDefault);
        std::string narrow;
        ASSERT_TRUE(cache.GetSettingValueUtf8(c.feature, narrow, usedDefault));
        EXPECT_EQ(narrow, WStringToUtf8(c.value));
    }
}

TEST_F(FavoriteCacheTest, AllValuesOfTheCurrentEntryAndNumbersJoined)
{
    CFavoriteDataCache cache(&m_model.data);
    cache.SetCurrentIndex(cache.IndexOf(u"Mine"));
    CFavoriteSettings settings;
    ASSERT_TRUE(cache.GetCurrentSettings(settings));
    EXPECT_EQ(settings["MultipleUp"], u"2Up");
    EXPECT_EQ(settings.count("PaperSize"), 0u) << "only what differs from the default is stored";

    const CFavoriteSettings imported = {{"First", u"3"}, {"Second", u"0"}, {"Third", u"12"}, {"Text", u"x"}};
    cache.AddEntry(Imported(u"Fresh", imported));
    cache.SetCurrentIndex(cache.IndexOf(u"Fresh"));
    settings.clear();
    ASSERT_TRUE(cache.GetCurrentSettings(settings));
    EXPECT_EQ(settings, imported);
    // Zeros are left out: 3, 0 and 12 join to "3,12". A text that is no number adds nothing
    // either.
    EXPECT_EQ(cache.JoinIntValues({"First", "Second", "Third"}), u"3,12");
    EXPECT_EQ(cache.JoinIntValues({"Second", "Text"}), u"") << "no value but 0";
    INT32 number = 0;
    bool usedDefault = true;
    ASSERT_TRUE(cache.GetSettingValueInt("Third", number, usedDefault));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(usedDefault);
}

TEST_F(FavoriteCacheTest, TheCommitReachesTheEditedListWhateverTheOrderOfTheEdits)
{
    using CEdit = std::function<void(CFavoriteDataCache&)>;
    // Changes name alone, as the name box does; initialName keeps the name the entry was loaded
    // under.
    const auto rename = [](const std::u16string& from, const std::u16string& to) {
        return CEdit([=](CFavoriteDataCache& cache) { cache.Entries()[cache.IndexOf(from)]->name = to; });
    };
    const auto toTop = [](const std::u16string& name) {
        return CEdit([=](CFavoriteDataCache& cache) {
            auto& entries = cache.Entries();
            // Moves one entry and keeps the order of the others: with "B" at 3 the first four
            // become "B", "Standard", "Last Used", "Two Up", and "Other" stays at 4.
            std::rotate(entries.begin(), entries.begin() + cache.IndexOf(name), entries.begin() + cache.IndexOf(name) + 1);
        });
    };
    struct CCase
    {
        const char* name;
        std::vector<CEdit> edits;
        std::function<void()> meanwhile; // another command, before OK
        CFavoriteNames list;
        // name -> (multiple-up, copies, comment) stored afterwards
        std::map<std::u16string, std::tuple<std::u16string, std::u16string, std::u16string>> values;
        // The names Commit could not give, as wanted in the copy; the entry then stays stored
        // under its old name.
        CFavoriteNames notKept;
    };
    const CCase cases[] = {
        {"renamed and moved to the top",
         {rename(u"Mine", u"B"), toTop(u"B")},
         nullptr,
         {u"B", u"Standard", u"Last Used", u"Two Up", u"Other"},
         {{u"B", {u"2Up", u"", u"two\r\nlines"}}, {u"Other", {u"", u"", u""}}},
         {}},
        {"two names exchanged",
         {[](CFavoriteDataCache& cache) {
             // Each new name is still taken in the store by the other entry, so renaming one by
             // one would collide. The values belong to the entry, not the name: "2Up" ends under
             // "Other".
             std::swap(cache.Entries()[cache.IndexOf(u"Mine")]->name, cache.Entries()[cache.IndexOf(u"Other")]->name);
         }},
         nullptr,
         {u"Standard", u"Last Used", u"Two Up", u"Other", u"Mine"},
         {{u"Other", {u"2Up", u"", u"two\r\nlines"}}, {u"Mine", {u"", u"", u""}}},
         {}},
        {"an import under the name a rename frees",
         {rename(u"Mine", u"Renamed"),
          [](CFavoriteDataCache& cache) {
              // The name is free only after the rename, so Commit must have freed the stored
              // "Mine" before it writes this entry.
              cache.AddEntry(Imported(u"Mine", {{"Copies", u"3"}}));
              cache.Entries().back()->comment = u"imported";
          }},
         nullptr,
         {u"Standard", u"Last Used", u"Two Up", u"Renamed", u"Other", u"Mine"},
         {{u"Renamed", {u"2Up", u"", u"two\r\nlines"}}, {u"Mine", {u"", u"3", u"imported"}}},
         {}},
        {"a name another command took meanwhile",
         {rename(u"Mine", u"Taken"),
          [](CFavoriteDataCache& cache) { cache.Entries()[cache.IndexOf(u"Other")]->comment = u"kept"; }},
         [this] {
             // Taken in the store after the copy was read, so the copy cannot know of it and the
             // clash shows only in Commit. The other entry's new comment must arrive all the same.
             CUICmd_Favorite other(&m_model.data);
             ASSERT_TRUE(other.AddFavorite(u"Taken"));
             ASSERT_TRUE(other.WriteComment(u"Taken", u"theirs"));
         },
         {u"Standard", u"Last Used", u"Two Up", u"Mine", u"Other", u"Taken"},
         {{u"Mine", {u"2Up", u"", u"two\r\nlines"}}, {u"Other", {u"", u"", u"kept"}}, {u"Taken", {u"", u"", u"theirs"}}},
         {u"Taken"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Refill();
        CFavoriteDataCache cache(&m_model.data);
        for (const CEdit& edit : c.edits) edit(cache);
        if (c.meanwhile) c.meanwhile();
        CFavoriteNames notKept;
        EXPECT_EQ(cache.Commit(notKept), c.notKept.empty());
        EXPECT_EQ(notKept, c.notKept);
        EXPECT_EQ(List(), c.list);
        EXPECT_TRUE(OrdersWhole(m_path));
        for (const auto& [name, expected] : c.values) {
            SCOPED_TRACE(WStringToUtf8(name));
            // A local copy of the favourite's values, so [] below may insert: a value that is not
            // stored reads as the empty text the cases expect.
            CKeyValues stored = ReadStore(m_path)[WStringToHex(name)];
            EXPECT_EQ(stored[u"MultipleUp"], std::get<0>(expected));
            EXPECT_EQ(stored[u"Copies"], std::get<1>(expected));
            EXPECT_EQ(stored[u"Comment"], std::get<2>(expected));
        }
    }
}

} // namespace
} // namespace Zqpf
