/*
 * Keeps a working list of favourites beside the store and brings the store into line with it on
 * request. Construction fills the list with names and comments and picks the current entry; stored
 * values stay in the store and are fetched through the embedded command when asked for, while an
 * import carries its own. Commit compares each entry's initialName with a fresh list from the
 * store to tell renames from additions, then works in stages that share one record of where the
 * favourites are now.
 */
#include "ui/favorites/CFavoriteDataCache.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr const char* kCurrentName = "FavoriteCurrentSelName";

bool Has(const CFavoriteNames& names, const std::u16string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

void AddOnce(CFavoriteNames& names, const std::u16string& name)
{
    if (!Has(names, name)) names.push_back(name);
}

} // namespace

// LoadEntries runs before the selection is looked up, since IndexOf searches the list it fills. A
// failed read, or a selection that is not listed, leaves the current index at 0.
CFavoriteDataCache::CFavoriteDataCache(IDataMgr* data) : m_data(data), m_command(data)
{
    LoadEntries();
    if (!m_data) return;
    std::string changed;
    std::u16string selected;
    if (SUCCEEDED(m_data->GetOptionString("IsFavoriteChanged", changed)) && changed == "False" &&
        SUCCEEDED(m_data->GetOptionW(kCurrentName, selected)))
        m_current = IndexOf(selected);
}

CFavoriteDataCache::~CFavoriteDataCache() = default;

// Appends without clearing, so a second call would list the favourites twice. initialName and name
// start equal; a later difference between them is what Commit takes for a rename.
void CFavoriteDataCache::LoadEntries()
{
    CFavoriteNames names;
    m_command.GetFavoriteList(names);
    for (const std::u16string& name : names) {
        auto entry = std::make_unique<CFavoriteEntry>();
        entry->initialName = name;
        entry->name = name;
        if (!m_command.ReadComment(name, entry->comment)) entry->comment.clear();
        m_entries.push_back(std::move(entry));
    }
}

void CFavoriteDataCache::GetNames(CFavoriteNames& out) const
{
    for (const auto& entry : m_entries) out.push_back(entry->name);
}

bool CFavoriteDataCache::Contains(const std::u16string& name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) { return entry->name == name; });
}

UINT CFavoriteDataCache::IndexOf(const std::u16string& name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->name == name) return static_cast<UINT>(i);
    return 0;
}

void CFavoriteDataCache::AddEntry(std::unique_ptr<CFavoriteEntry> entry)
{
    if (!entry) return;
    // Asked before the push, or the entry would find itself and always become current. The size
    // before the push is the new entry's index: with three entries it is 3.
    if (Contains(entry->name)) m_current = static_cast<UINT>(m_entries.size());
    m_entries.push_back(std::move(entry));
}

CFavoriteEntry* CFavoriteDataCache::CurrentEntry() const
{
    return m_current < m_entries.size() ? m_entries[m_current].get() : nullptr;
}

bool CFavoriteDataCache::DeleteCurrent()
{
    const CFavoriteEntry* current = CurrentEntry();
    if (!current) return false;
    // A copy, because the erase below frees the entry that `current` points to.
    const std::u16string name = current->name;
    if (m_command.IsDefaultFavorite(name)) return true;
    m_entries.erase(m_entries.begin() + IndexOf(name));
    const std::u16string fallback = m_command.GetDefaultFavoriteName();
    bool deleted = true;
    // For a name the store does not hold, only the list entry goes and the answer stays true.
    if (m_command.IsFavoriteExist(name)) {
        deleted = m_command.DeleteFavorite(name);
        std::u16string selected;
        if (m_data && SUCCEEDED(m_data->GetOptionW(kCurrentName, selected)) && !selected.empty() && selected == name)
            (void)m_data->SetOptionW(kCurrentName, fallback);
    }
    // Looked up after the erase, which moved the later entries down by one; a default that is not
    // listed gives index 0.
    m_current = IndexOf(fallback);
    return deleted;
}

// Asks in this order: the stored value, for an external feature the data manager's present value,
// the values an import brought, and last the feature default. The import's values count only while
// the store has no favourite of that name.
bool CFavoriteDataCache::GetSettingValue(const std::string& feature, std::u16string& value, bool& usedDefault)
{
    const CFavoriteEntry* current = CurrentEntry();
    if (!current) return false;
    if (m_command.ReadFavoriteValue(current->name, feature, value, usedDefault)) return true;
    if (IsExternalFeature(feature)) {
        if (!m_data || FAILED(m_data->GetOptionW(feature, value))) value.clear();
        usedDefault = m_command.IsDefaultValue(feature, value);
        return true;
    }
    if (!m_command.IsFavoriteExist(current->name)) {
        const auto found = current->settings.find(feature);
        if (found != current->settings.end()) {
            value = found->second;
            usedDefault = false;
            return true;
        }
    }
    value = m_command.GetFeatureDefault(feature);
    usedDefault = true;
    return true;
}

bool CFavoriteDataCache::GetSettingValueUtf8(const std::string& feature, std::string& value, bool& usedDefault)
{
    std::u16string wide;
    if (!GetSettingValue(feature, wide, usedDefault)) return false;
    value = WStringToUtf8(wide);
    return true;
}

bool CFavoriteDataCache::GetSettingValueInt(const std::string& feature, INT32& value, bool& usedDefault)
{
    std::string text;
    if (!GetSettingValueUtf8(feature, text, usedDefault)) return false;
    value = static_cast<INT32>(StringToULong(text));
    return true;
}

bool CFavoriteDataCache::IsExternalFeature(const std::string& feature)
{
    std::list<std::string> values;
    return m_data && SUCCEEDED(m_data->GetFeatureAttributeString(feature, "*OEMDataType:", values)) &&
           !values.empty() && values.front() == "EXTERNAL";
}

std::u16string CFavoriteDataCache::JoinIntValues(const std::vector<std::string>& features)
{
    std::string joined;
    for (const std::string& feature : features) {
        INT32 value = 0;
        bool usedDefault = false;
        // Zeros leave no gap: 3, 0 and 5 give "3,5".
        if (!GetSettingValueInt(feature, value, usedDefault) || value == 0) continue;
        if (!joined.empty()) joined += ',';
        joined += std::to_string(value);
    }
    return Utf8ToWString(joined);
}

// The stages work by entry index: `at[i]` is the entry's name in the store now, `final[i]` the
// name it should end with, and `taken` holds the names in use there. A refusal is noted under the
// final name and the work goes on with the rest.
bool CFavoriteDataCache::Commit(CFavoriteNames& notKept)
{
    const size_t before = notKept.size();
    CFavoriteNames stored;
    m_command.GetFavoriteList(stored);
    CFavoriteNames final;
    GetNames(final);
    // Each stored favourite belongs to the first entry that came from it; a later one (an import
    // under a taken name) is a new favourite.
    std::vector<bool> isStored(m_entries.size(), false);
    // Where each entry's favourite is in the store now: its stored name until renamed.
    CFavoriteNames at(m_entries.size());
    CFavoriteNames matched;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::u16string& initial = m_entries[i]->initialName;
        if (!Has(stored, initial) || Has(matched, initial)) continue;
        matched.push_back(initial);
        isStored[i] = true;
        at[i] = initial;
    }

    // Renames: one whose new name is free goes at once; when every one left waits for a name
    // another holds (an exchange of names), one steps aside to a free temporary name.
    CFavoriteNames taken = stored;
    // `taken` and `at` change only once the store has accepted the rename, so after a refusal the
    // old name still blocks others.
    const auto rename = [&](size_t i, const std::u16string& to) {
        if (!m_command.RenameFavorite(at[i], to)) return false;
        std::erase(taken, at[i]);
        taken.push_back(to);
        at[i] = to;
        return true;
    };
    std::vector<size_t> pending;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (isStored[i] && m_entries[i]->name != at[i]) pending.push_back(i);
    unsigned temporaries = 0;
    while (!pending.empty()) {
        bool moved = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const size_t i = *it;
            // A chain needs no temporary name: with A to B and B to C, the first pass skips A and
            // moves B, and the next finds B free.
            if (Has(taken, final[i])) {
                ++it;
                continue;
            }
            if (!rename(i, final[i])) AddOnce(notKept, final[i]);
            // Dropped whether the rename succeeded or not, so a refused one is not tried again and
            // the loop comes to an end.
            it = pending.erase(it);
            moved = true;
        }
        if (moved || pending.empty()) continue;
        // One whose name another waits for steps aside; when none does, the names waited for
        // are held by favourites that keep them, and those renames cannot be made.
        const auto blocking = std::find_if(pending.begin(), pending.end(), [&](size_t k) {
            return std::any_of(pending.begin(), pending.end(), [&](size_t j) { return j != k && final[j] == at[k]; });
        });
        // For example, A wants C and C keeps its name: nobody waits for A, so moving A aside would
        // free nothing useful.
        if (blocking == pending.end()) {
            for (const size_t k : pending) AddOnce(notKept, final[k]);
            break;
        }
        // To exchange A and B, A steps aside to ~1, the next pass renames B to A, and the one
        // after renames ~1 to B. The entry stays pending after stepping aside, which is how it
        // still reaches its final name.
        const size_t i = *blocking;
        std::u16string aside;
        do {
            aside = u"~" + Utf8ToWString(std::to_string(++temporaries));
        } while (Has(taken, aside) || Has(final, aside));
        if (!rename(i, aside)) {
            AddOnce(notKept, final[i]);
            pending.erase(blocking);
        }
    }
    // A favourite left under a temporary name goes back to its own.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (isStored[i] && at[i] != final[i] && at[i] != m_entries[i]->initialName &&
            !Has(taken, m_entries[i]->initialName))
            (void)rename(i, m_entries[i]->initialName);

    // The new favourites, with their values.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (isStored[i]) continue;
        // Of two new entries with one name, the first takes it and the second is refused here,
        // because `taken` grows with each addition.
        if (Has(taken, final[i]) || !m_command.AddFavorite(final[i])) {
            AddOnce(notKept, final[i]);
            continue;
        }
        taken.push_back(final[i]);
        at[i] = final[i];
        isStored[i] = true;
        for (const auto& [feature, value] : m_entries[i]->settings)
            if (!m_command.WriteFavoriteValue(final[i], feature, value)) AddOnce(notKept, final[i]);
        // The comment marks it as the user's own, an empty one too.
        if (!m_command.WriteComment(final[i], m_entries[i]->comment)) AddOnce(notKept, final[i]);
    }

    // The comments that changed: the default-list entries keep none.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!isStored[i] || m_command.IsDefaultFavorite(at[i])) continue;
        std::u16string comment;
        // A comment that cannot be read counts as changed and is written again.
        if (m_command.ReadComment(at[i], comment) && comment == m_entries[i]->comment) continue;
        if (!m_command.WriteComment(at[i], m_entries[i]->comment)) AddOnce(notKept, final[i]);
    }

    // The order, of what the store holds; favourites another command made meanwhile follow.
    CFavoriteNames now;
    m_command.GetFavoriteList(now);
    // Built from `at`, not from the final names, since a refused rename leaves the favourite in
    // the store under another name.
    CFavoriteNames order;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (isStored[i] && Has(now, at[i])) AddOnce(order, at[i]);
    for (const std::u16string& name : now) AddOnce(order, name);
    if (!m_command.SetFavoriteOrder(order)) {
        // After a refusal the store's real order is compared place by place: B, A, C wanted
        // against A, B, C found reports B and A but not C.
        now.clear();
        m_command.GetFavoriteList(now);
        for (size_t i = 0; i < order.size(); ++i)
            if (i >= now.size() || now[i] != order[i]) AddOnce(notKept, order[i]);
    }
    return notKept.size() == before;
}

// An import not yet stored replaces `out` as a whole; stored values are added to it one by one, so
// a false answer may leave some of them there.
bool CFavoriteDataCache::GetCurrentSettings(CFavoriteSettings& out)
{
    const CFavoriteEntry* current = CurrentEntry();
    if (!current) return false;
    if (!m_command.IsFavoriteExist(current->name)) {
        out = current->settings;
        return true;
    }
    CFeatureList features;
    if (!m_command.GetStoredFeatures(current->name, features)) return false;
    for (const std::string& feature : features) {
        std::u16string value;
        bool usedDefault = false;
        if (!m_command.ReadFavoriteValue(current->name, feature, value, usedDefault)) return false;
        out[feature] = value;
    }
    return true;
}

} // namespace Zqpf
