/*
 * Reads and writes a printer's favourites as registry keys, one key per favourite. The constructor
 * fixes the key path and the shared feature list, then creates or upgrades the store, so later
 * methods work from both. Adding, deleting and reordering follow one pattern: take CStoreLock, let
 * OrderedList rebuild and mend the order, then change the keys and their numbers. Setting values
 * are first checked against the feature list and the favourite's kind: writable favourites use
 * their registry key, presets the option attributes of FavoriteDefaultList, and GetFeatureDefault
 * fills in where neither has a value.
 */
#include "ui/favorites/command/CUICmd_Favorite.h"

#include "ui/favorites/command/CFavoriteFromReg.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/settings/CFavoriteRegInfo.h"
#include "framework/settings/user_registry.h"

#include "platform/machine_lock.h"
#include "platform/registry.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>

namespace Zqpf {

namespace {

// The defaults commands' mode of the document's features.
constexpr INT kDocumentFeatures = 1;

constexpr const char16_t* kVersionValue = u"DriverVersion";
constexpr const char16_t* kOrderValue = u"Order";
constexpr const char16_t* kCommentValue = u"Comment";
constexpr const char16_t* kFormNameValue = u"SelectedFormName";
constexpr const char16_t* kFormTypeValue = u"SelectedFormType";
constexpr const char* kDefaultList = "FavoriteDefaultList";

// Values the store gives its own meaning, and the favourite last chosen: no feature of such a
// name is a favourite's setting.
constexpr const char* kStoreValues[] = {"DriverVersion",    "Order",           "Comment",
                                        "SelectedFormName", "SelectedFormType", "FavoriteCurrentSelName"};

// The registry's limit of a value name, in characters.
constexpr DWORD kMaxValueName = 16383;

// A registry key name holds at most 255 characters and the hexadecimal form takes four digits per
// UTF-16 unit: 63 units give 252, while 64 would give 256. An empty name is refused because it has
// no digits to name a key of its own below the store.
bool IsStorableName(const std::u16string& name)
{
    return !name.empty() && name.size() <= CUICmd_Favorite::kMaxNameLength;
}

std::u16string Decimal(size_t value)
{
    return Utf8ToWString(std::to_string(value));
}

// Registry key names ignore case, so a key spelled with capital digits is still the same key.
// ReadEntries folds the spelling with this before comparing it with the output of WStringToHex.
std::u16string LowerHex(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

bool Contains(const CFavoriteNames& names, const std::u16string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The favourites feature lists of the process, one per printer description.
std::mutex g_listsLock;
// The lists stay until the process ends. g_listsLock must be held for the lookup and for as long
// as a reference into the map is used.
std::map<const void*, std::shared_ptr<const CFeatureList>>& FeatureLists()
{
    static std::map<const void*, std::shared_ptr<const CFeatureList>> lists;
    return lists;
}

} // namespace

// One favourite key of the store.
struct CUICmd_Favorite::CEntry
{
    std::u16string name;
    std::u16string keyName;
    std::u16string order; // the "Order" text as stored
    bool hasOrder = false;
};

// The machine lock of this printer's favourites key, for the read-then-write operations.
class CUICmd_Favorite::CStoreLock
{
public:
    explicit CStoreLock(const std::u16string& keyPath) : m_lock(FavoriteStoreLockName(keyPath)) {}
    // Construction can end without the lock, so each read-then-write operation has to test this
    // before it changes the store.
    bool Held() const { return m_lock.Held(); }

private:
    CPlvMachineLock m_lock;
};

CUICmd_Favorite::CUICmd_Favorite(IDataMgr* data) : CUICmd_DefaultBase(data, kDocumentFeatures, 1, std::string())
{
    // The path must be set first, because CreateFavoriteStore and UpgradeFavoriteStore refuse a
    // path that differs from m_keyPath. It stays empty without a data manager or a printer handle,
    // and the constructor then ends before the store. Virtual calls made here run this class's
    // versions, since no derived part exists yet.
    m_keyPath = GetKeyPath(data ? data->GetContext() : nullptr);

    IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr;
    const void* description = model ? model->GetPlugInDescription() : nullptr;
    if (description) {
        // The list is built with the mutex held, so two threads cannot both build it for one
        // description. BuildFeatureList must therefore not construct another command on this
        // thread, as std::mutex cannot be locked again by its holder.
        const std::lock_guard<std::mutex> hold(g_listsLock);
        std::shared_ptr<const CFeatureList>& kept = FeatureLists()[description];
        if (!kept) {
            auto list = std::make_shared<CFeatureList>();
            BuildFeatureList(*list);
            kept = std::move(list);
        }
        // The command holds its own share of a list that is never changed after it is built, so
        // GetFeatureList can hand out a reference without taking the mutex.
        m_features = kept;
    } else {
        // A model without a description shares nothing with another.
        auto list = std::make_shared<CFeatureList>();
        BuildFeatureList(*list);
        m_features = std::move(list);
    }

    if (m_keyPath.empty()) return;
    const CCurrentUserRegAccess store(m_keyPath);
    std::u16string mark;
    // This look at the mark takes no lock, and a store that is up to date needs nothing more. The
    // create and upgrade steps look again once they hold the lock, because another process may
    // have changed the store in between.
    if (store.GetString(kVersionValue, mark) && mark == kDriverVersion) return;
    if (store.IsKeyExist())
        (void)UpgradeFavoriteStore(m_keyPath);
    else
        (void)CreateFavoriteStore(m_keyPath);
}

CUICmd_Favorite::~CUICmd_Favorite() = default;

INT64 CUICmd_Favorite::Execute()
{
    return 0;
}

bool CUICmd_Favorite::IsResettable(const std::string& feature)
{
    return feature == "Booklet" || CUICmd_DefaultBase::IsResettable(feature);
}

std::u16string CUICmd_Favorite::GetKeyPath(HANDLE printer)
{
    return printer ? GetFavoriteKeyPath(printer) : std::u16string();
}

std::u16string CUICmd_Favorite::FavoriteKey(const std::u16string& name) const
{
    return m_keyPath + u"\\" + WStringToHex(name);
}

// --- the list and its repair -------------------------------------------------------------------

bool CUICmd_Favorite::ReadEntries(std::vector<CEntry>& entries) const
{
    entries.clear();
    std::vector<std::u16string> keys;
    if (m_keyPath.empty() || !CCurrentUserRegAccess(m_keyPath).EnumSubKeys(keys)) return false;
    for (const std::u16string& key : keys) {
        CEntry entry;
        // Decoding and encoding again must give the same digits; otherwise FavoriteKey could not
        // lead from the name back to this key.
        entry.name = HexToWString(key);
        // Only the hexadecimal form of a storable name names a favourite.
        if (!IsStorableName(entry.name) || WStringToHex(entry.name) != LowerHex(key)) continue;
        entry.keyName = key;
        entry.hasOrder = CCurrentUserRegAccess(m_keyPath + u"\\" + key).GetString(kOrderValue, entry.order);
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CUICmd_Favorite::OrderedList(CFavoriteNames& out, bool repair, bool* damaged)
{
    out.clear();
    if (damaged) *damaged = false;
    std::vector<CEntry> entries;
    if (!ReadEntries(entries)) return false;
    const size_t count = entries.size();
    // The keys whose order lies in range and is claimed first keep their relative places; the
    // others (no order, out of range, repeated) follow in enumeration order.
    std::vector<const CEntry*> claimed(count, nullptr);
    // These are pointers into entries, which must not grow or be reordered from here on.
    std::vector<const CEntry*> others;
    for (const CEntry& entry : entries) {
        // Take four keys: A with order 0, B with 2, C with 2 and D with none. A claims place 0 and
        // B place 2, while C and D go to the others. Closing the gap gives A, B, C, D, so a repair
        // writes 1 for B and 3 for D, and C already has its 2.
        const DWORD order = entry.hasOrder ? StringToULong(WStringToUtf8(entry.order)) : 0;
        if (entry.hasOrder && order < count && !claimed[order])
            claimed[order] = &entry;
        else
            others.push_back(&entry);
    }
    std::vector<const CEntry*> ordered;
    for (const CEntry* entry : claimed)
        if (entry) ordered.push_back(entry);
    ordered.insert(ordered.end(), others.begin(), others.end());

    bool whole = true;
    for (size_t i = 0; i < ordered.size(); ++i) {
        out.push_back(ordered[i]->name);
        // The comparison is of text, not of numbers, so an order stored as 01 counts as damage at
        // place 1 and is written again as 1.
        if (ordered[i]->order != Decimal(i)) {
            whole = false;
            if (repair) (void)CCurrentUserRegAccess(m_keyPath + u"\\" + ordered[i]->keyName).SetString(kOrderValue, Decimal(i));
        }
    }
    // The default-list entries are always there.
    CFavoriteNames defaults;
    GetDefaultList(defaults);
    for (const std::u16string& entry : defaults) {
        // A default-list name that cannot be stored is passed over before the list is called
        // damaged. Otherwise no repair could ever succeed and each listing would try one again.
        if (!IsStorableName(entry) || Contains(out, entry)) continue;
        whole = false;
        // The new key gets the next free place: with five names in out it gets 5. If the write
        // fails, the name stays out of the list and the next entry takes that place. Without
        // repair the name is still added to out, though nothing is written.
        if (repair && !CCurrentUserRegAccess(FavoriteKey(entry)).SetString(kOrderValue, Decimal(out.size()))) continue;
        out.push_back(entry);
    }
    if (damaged) *damaged = !whole;
    return true;
}

void CUICmd_Favorite::GetFavoriteList(CFavoriteNames& out)
{
    bool damaged = false;
    // The first pass only reads, so listing a sound store takes no lock. When damage shows, the
    // second pass reads the keys again under the lock, since they may have changed meanwhile. If
    // the lock is not obtained, out keeps the result of the first pass, in the right order but not
    // written back.
    if (!OrderedList(out, false, &damaged) || !damaged) return;
    const CStoreLock lock(m_keyPath);
    if (lock.Held()) (void)OrderedList(out, true, nullptr);
}

UINT CUICmd_Favorite::GetFavoriteCount()
{
    // This counts the keys as they are stored and repairs nothing. A default-list entry whose key
    // is gone is not counted, although GetFavoriteList would return it.
    std::vector<CEntry> entries;
    return ReadEntries(entries) ? static_cast<UINT>(entries.size()) : 0;
}

bool CUICmd_Favorite::HasNameKey(const std::u16string& name) const
{
    // The hexadecimal form tells names apart that differ in case only, which the registry's
    // key names do not.
    return IsStorableName(name) && !m_keyPath.empty() && CCurrentUserRegAccess(FavoriteKey(name)).IsKeyExist();
}

bool CUICmd_Favorite::IsFavoriteExist(const std::u16string& name)
{
    return HasNameKey(name);
}

bool CUICmd_Favorite::WriteOrders(const CFavoriteNames& names)
{
    // The caller must hold the store lock and pass only names that are meant to exist, because
    // writing the order also creates an absent key. Writing stops at the first failure, and the
    // numbers left behind are mended by a later OrderedList with repair.
    for (size_t i = 0; i < names.size(); ++i)
        if (!CCurrentUserRegAccess(FavoriteKey(names[i])).SetString(kOrderValue, Decimal(i))) return false;
    return true;
}

// --- the default list --------------------------------------------------------------------------

void CUICmd_Favorite::GetDefaultList(CFavoriteNames& out)
{
    out.clear();
    if (!m_data) return;
    std::vector<std::string> options;
    if (FAILED(m_data->GetOptionNames(kDefaultList, options, 0))) return;
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    // With customisation data loaded, the remaining options are no default-list entries:
    // IsDefaultFavorite is false for their names, and an existing favourite of such a name counts
    // as writable. FindDefaultListOption does not apply this limit and searches all the options.
    const bool customized = model && model->IsCustomizeLoaded();
    for (const std::string& option : options) {
        if (customized && option != "Standard" && option != "Previous") continue;
        std::u16string name;
        if (m_data->GetOptionDisplayNameW(kDefaultList, option, name)) out.push_back(name);
    }
}

std::u16string CUICmd_Favorite::GetDefaultFavoriteName()
{
    std::string option;
    std::u16string name;
    if (!m_data || !FirstAttribute(kDefaultList, "DefaultOption", option) ||
        !m_data->GetOptionDisplayNameW(kDefaultList, option, name))
        name.clear();
    return name;
}

std::u16string CUICmd_Favorite::GetPreviousName()
{
    std::u16string name;
    if (!m_data || !m_data->GetOptionDisplayNameW(kDefaultList, "Previous", name)) name.clear();
    return name;
}

bool CUICmd_Favorite::IsDefaultFavorite(const std::u16string& name)
{
    CFavoriteNames defaults;
    GetDefaultList(defaults);
    return Contains(defaults, name);
}

// The first option with the display name wins. On false, option keeps what the caller put there,
// and the callers that ignore the result pass a fresh empty string.
bool CUICmd_Favorite::FindDefaultListOption(const std::u16string& name, std::string& option)
{
    std::vector<std::string> options;
    if (!m_data || FAILED(m_data->GetOptionNames(kDefaultList, options, 0))) return false;
    for (const std::string& candidate : options) {
        std::u16string display;
        if (m_data->GetOptionDisplayNameW(kDefaultList, candidate, display) && display == name) {
            option = candidate;
            return true;
        }
    }
    return false;
}

// False means either a preset or a name without a key. ReadFavoriteValue and GetStoredFeatures
// test for the key first, so that for them false can be taken to mean a preset.
bool CUICmd_Favorite::IsWritable(const std::u16string& name)
{
    if (!IsFavoriteExist(name)) return false;
    return !IsDefaultFavorite(name) || name == GetPreviousName();
}

bool CUICmd_Favorite::HasComment(const std::u16string& name)
{
    // Only the presence of the value matters, and its text is dropped. UpgradeStoreLocked relies
    // on this test, so a favourite that was added but never given a comment does not outlast a
    // change of store version.
    if (!IsStorableName(name)) return false;
    std::u16string text;
    return CCurrentUserRegAccess(FavoriteKey(name)).GetString(kCommentValue, text);
}

void CUICmd_Favorite::GetUserFavoriteList(CFavoriteNames& out)
{
    CFavoriteNames all;
    GetFavoriteList(all);
    out.clear();
    for (const std::u16string& name : all)
        if (HasComment(name)) out.push_back(name);
}

// --- adding, ordering, deleting and renaming ---------------------------------------------------

bool CUICmd_Favorite::SetFavoriteOrder(const CFavoriteNames& names)
{
    const CStoreLock lock(m_keyPath);
    CFavoriteNames current;
    if (!lock.Held() || !OrderedList(current, true, nullptr) || names.size() != current.size()) return false;
    // Every favourite once.
    CFavoriteNames sorted = names, expected = current;
    // Equal sorted copies prove that names is a permutation of the current list. Sizes alone would
    // let A, A pass for A, B: A would end with order 1, and B would keep its old 1 beside it.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    if (sorted != expected) return false;
    return WriteOrders(names);
}

bool CUICmd_Favorite::AddFavorite(const std::u16string& name)
{
    if (!IsStorableName(name)) return false;
    const CStoreLock lock(m_keyPath);
    CFavoriteNames current;
    // The repair leaves the places 0 to N-1 filled, so the size of current is the next free
    // number: with five favourites the new one gets 5. The test for a duplicate comes after the
    // lock, so two commands cannot both add the same name.
    if (!lock.Held() || !OrderedList(current, true, nullptr) || Contains(current, name)) return false;
    return CCurrentUserRegAccess(FavoriteKey(name)).SetString(kOrderValue, Decimal(current.size()));
}

bool CUICmd_Favorite::DeleteFavorite(const std::u16string& name)
{
    if (!IsStorableName(name) || IsDefaultFavorite(name)) return false;
    const CStoreLock lock(m_keyPath);
    CFavoriteNames current;
    if (!lock.Held() || !OrderedList(current, true, nullptr)) return false;
    const auto found = std::find(current.begin(), current.end(), name);
    if (found == current.end()) return false;
    // The key goes first and the rest are renumbered afterwards. Deleting B from A 0, B 1, C 2, D
    // 3 gives C the order 1 and D the order 2. If the renumbering stops early, a later repair
    // closes the gap.
    if (!CCurrentUserRegAccess(m_keyPath).DeleteSubKey(WStringToHex(name))) return false;
    current.erase(found);
    return WriteOrders(current);
}

// Order and Comment are copied like any other value, which is why a renamed favourite keeps its
// place and remains the user's own. Subkeys are not copied. A failure can leave a partly filled
// target, and the caller has to remove it.
bool CUICmd_Favorite::CopyValues(const std::u16string& from, const std::u16string& to) const
{
    HKEY source = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, from.c_str(), 0, KEY_READ, &source) != ERROR_SUCCESS) return false;
    DWORD count = 0, largest = 0;
    bool copied = RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                                   &largest, nullptr, nullptr) == ERROR_SUCCESS;
    HKEY target = nullptr;
    copied = copied && RegCreateKeyExW(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &target, nullptr) == ERROR_SUCCESS;
    // Every value with its type: the settings transfer may store values of other types here.
    std::u16string name(kMaxValueName + 1, u'\0');
    // The query gave the size of the largest value in bytes, so one buffer serves the whole loop.
    // The extra byte keeps the buffer from being empty when no value holds data.
    std::vector<BYTE> data(largest + 1);
    for (DWORD i = 0; copied && i < count; ++i) {
        // RegEnumValueW takes both lengths as the room available and returns them as the lengths
        // used, so they are set afresh for each value. Otherwise reading Order would leave a room
        // of only 5 for the next name.
        DWORD nameLength = kMaxValueName + 1, type = 0, size = static_cast<DWORD>(data.size());
        // A value that has outgrown the buffer since the query makes the call fail, and the copy
        // is given up instead of storing a shortened value.
        copied = RegEnumValueW(source, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) ==
                     ERROR_SUCCESS &&
                 RegSetValueExW(target, name.c_str(), 0, type, data.data(), size) == ERROR_SUCCESS;
    }
    if (target) RegCloseKey(target);
    RegCloseKey(source);
    return copied;
}

bool CUICmd_Favorite::RenameFavorite(const std::u16string& oldName, const std::u16string& newName)
{
    if (!IsStorableName(oldName) || !IsStorableName(newName) || IsDefaultFavorite(oldName)) return false;
    const CStoreLock lock(m_keyPath);
    // The new key must not exist yet, because the undo step deletes it and would otherwise take
    // away another favourite. The same test refuses renaming a favourite to its own name. Both
    // checks follow the lock, so no other command that takes the lock can add or delete these keys
    // in between.
    if (!lock.Held() || !HasNameKey(oldName) || HasNameKey(newName)) return false;
    const CCurrentUserRegAccess store(m_keyPath);
    // All or nothing: a copy or a deletion that fails takes the new key away again.
    if (!CopyValues(FavoriteKey(oldName), FavoriteKey(newName)) || !store.DeleteSubKey(WStringToHex(oldName))) {
        (void)store.DeleteSubKey(WStringToHex(newName));
        return false;
    }
    return true;
}

// --- values ------------------------------------------------------------------------------------

bool CUICmd_Favorite::IsListed(const std::string& feature)
{
    const CFeatureList& list = GetFeatureList();
    return std::find(list.begin(), list.end(), feature) != list.end();
}

bool CUICmd_Favorite::ClearFavoriteSettings(const std::u16string& name)
{
    CFeatureList stored;
    if (!IsWritable(name) || !GetStoredFeatures(name, stored)) return false;
    // The names were collected before the first deletion, so no enumeration runs over a changing
    // key. SelectedFormName and SelectedFormType stay as well, since BuildFeatureList keeps them
    // out of the feature list.
    const CCurrentUserRegAccess key(FavoriteKey(name));
    for (const std::string& feature : stored)
        if (!key.DeleteValue(Utf8ToWString(feature))) return false;
    return true;
}

bool CUICmd_Favorite::WriteFavoritePaperSize(const std::u16string& name, const std::string& feature,
                                             const std::u16string& value)
{
    if (!IsListed(feature) || !IsWritable(name)) return false;
    const CCurrentUserRegAccess key(FavoriteKey(name));
    // The form type comes from the current options of the data manager, not from the caller. If it
    // cannot be read, empty text is stored for it.
    std::string formType;
    if (!m_data || FAILED(m_data->GetOptionString("SelectedFormType", formType))) formType.clear();
    // Unlike in WriteFavoriteValue, the paper size is stored even when it equals the default. Each
    // of the three writes is attempted whatever became of the one before, as the results are
    // joined only at the end.
    const bool paper = key.SetString(Utf8ToWString(feature), value);
    const bool form = key.SetString(kFormNameValue, value);
    const bool type = key.SetString(kFormTypeValue, Utf8ToWString(formType));
    return paper && form && type;
}

bool CUICmd_Favorite::WriteFavoriteValue(const std::u16string& name, const std::string& feature,
                                         const std::u16string& value)
{
    if (!IsListed(feature) || !IsWritable(name)) return false;
    const CCurrentUserRegAccess key(FavoriteKey(name));
    // A default is represented by the absence of a value. The deletion matters when an earlier
    // setting is stored, which would otherwise be read back. Its result is ignored because there
    // may be nothing to delete.
    if (IsDefaultValue(feature, value)) {
        (void)key.DeleteValue(Utf8ToWString(feature));
        return true;
    }
    return key.SetString(Utf8ToWString(feature), value);
}

bool CUICmd_Favorite::ReadFavoriteValue(const std::u16string& name, const std::string& feature,
                                        std::u16string& value, bool& usedDefault)
{
    if (!IsListed(feature) || !IsFavoriteExist(name)) return false;
    usedDefault = true;
    bool found = false;
    if (IsWritable(name)) {
        found = CCurrentUserRegAccess(FavoriteKey(name)).GetString(Utf8ToWString(feature), value);
        if (found) usedDefault = false;
    } else if (feature == "SpecifyZoomValue") {
        found = ReadPresetZoomValue(name, value, usedDefault);
    } else {
        std::string option;
        std::list<std::string> values;
        (void)FindDefaultListOption(name, option);
        if (m_data && SUCCEEDED(m_data->GetOptionAttributeString(kDefaultList, option, "*" + feature + ":", values))) {
            // An attribute that is present without a value gives empty text and still counts as
            // the preset's own, so the feature's default does not replace it.
            value = Utf8ToWString(values.empty() ? std::string() : values.front());
            found = true;
            usedDefault = false;
        }
    }
    // Lookups that found nothing arrive here with the flag still true, including a zoom that
    // ReadPresetZoomValue declined to compute. The default then replaces whatever a failed read
    // left in value.
    if (usedDefault) value = GetFeatureDefault(feature);
    return found;
}

bool CUICmd_Favorite::ReadPresetZoomValue(const std::u16string& name, std::u16string& value, bool& usedDefault)
{
    std::u16string paper, output;
    bool paperDefault = true, outputDefault = true;
    // The papers are read as the preset names them, whether or not they are the favourites' settings.
    std::string option;
    (void)FindDefaultListOption(name, option);
    const auto preset = [&](const char* feature, std::u16string& text, bool& isDefault) {
        std::list<std::string> values;
        if (m_data && SUCCEEDED(m_data->GetOptionAttributeString(kDefaultList, option, std::string("*") + feature + ":",
                                                                   values))) {
            text = Utf8ToWString(values.empty() ? std::string() : values.front());
            isDefault = false;
        } else {
            text = GetFeatureDefault(feature);
        }
    };
    preset("PaperSize", paper, paperDefault);
    preset("OutputPaperSize", output, outputDefault);
    // No zoom follows when the preset names neither paper or when both papers are the same, and
    // ReadFavoriteValue then supplies the feature's default. If the preset names only
    // OutputPaperSize, PaperSize comes from its own default, and the zoom is computed if the two
    // texts differ.
    if ((paperDefault && outputDefault) || paper == output) return false;
    IDeviceModelMgr* model = m_data ? m_data->GetDeviceModelMgr() : nullptr;
    value = Decimal(CalcFitToPaperZoom(model, WStringToUtf8(paper), WStringToUtf8(output)));
    usedDefault = false;
    return true;
}

bool CUICmd_Favorite::WriteComment(const std::u16string& name, const std::u16string& text)
{
    // The test is on the default list and not on IsWritable, so Previous is refused too, although
    // its settings can be written. A stored comment would make GetUserFavoriteList return it as a
    // user favourite.
    if (!IsFavoriteExist(name) || IsDefaultFavorite(name)) return false;
    return CCurrentUserRegAccess(FavoriteKey(name)).SetString(kCommentValue, text);
}

bool CUICmd_Favorite::ReadComment(const std::u16string& name, std::u16string& text)
{
    if (!IsFavoriteExist(name)) return false;
    // Previous is a default-list entry, so its comment comes from the option attribute like a
    // preset's, even though its settings come from the registry.
    if (!IsDefaultFavorite(name)) return CCurrentUserRegAccess(FavoriteKey(name)).GetString(kCommentValue, text);
    std::string option;
    std::list<std::string> values;
    (void)FindDefaultListOption(name, option);
    if (!m_data || FAILED(m_data->GetOptionAttributeString(kDefaultList, option, "*Comment:", values))) return false;
    text = Utf8ToWString(values.empty() ? std::string() : values.front());
    return true;
}

const CFeatureList& CUICmd_Favorite::GetFeatureList()
{
    return *m_features;
}

bool CUICmd_Favorite::GetStoredFeatures(const std::u16string& name, CFeatureList& features)
{
    features.clear();
    if (!IsFavoriteExist(name)) return false;
    const CFeatureList& list = GetFeatureList();
    if (IsWritable(name)) {
        std::vector<std::u16string> values;
        (void)CCurrentUserRegAccess(FavoriteKey(name)).EnumValueNames(values);
        // The filter drops Order, Comment and the form values, which share the key with the
        // settings. Features come in the registry's enumeration order here, but in feature list
        // order for a preset.
        for (const std::u16string& value : values) {
            const std::string feature = WStringToUtf8(value);
            if (std::find(list.begin(), list.end(), feature) != list.end()) features.push_back(feature);
        }
        return true;
    }
    std::string option;
    (void)FindDefaultListOption(name, option);
    for (const std::string& feature : list) {
        std::list<std::string> values;
        if (m_data && SUCCEEDED(m_data->GetOptionAttributeString(kDefaultList, option, "*" + feature + ":", values)))
            features.push_back(feature);
    }
    return true;
}

bool CUICmd_Favorite::IsDefaultValue(const std::string& feature, const std::u16string& value)
{
    // This is an exact text comparison, so value must have the form that GetFeatureDefault gives:
    // for a byte list that is the text made by BytesToHex.
    return value == GetFeatureDefault(feature);
}

std::u16string CUICmd_Favorite::GetFeatureDefault(const std::string& feature)
{
    if (!m_data) return std::u16string();
    if (IsByteListType(feature)) {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        // A call that succeeds but yields no data is treated like a failure and gives an empty
        // default.
        if (FAILED(m_data->GetFeatureAttribute(feature.c_str(), "DefaultOption", &type, &data, &size)) || !data)
            return std::u16string();
        return Utf8ToWString(BytesToHex(data, size));
    }
    std::string value;
    return FirstAttribute(feature, "DefaultOption", value) ? Utf8ToWString(value) : std::u16string();
}

bool CUICmd_Favorite::RemoveHeaderFooterFeatures(CFeatureList& features)
{
    ExcludeHeaderFooterFeatures(features);
    return true;
}

void CUICmd_Favorite::CheckHeaderFooterValues(IFavoriteInterfaceForCstMsg* favorite, CFinalSolutionsInfo& solutions,
                                              CFeatureList& drop, bool& changed)
{
    // Nothing is compared unless the option reads exactly True. In the other cases solutions, drop
    // and changed stay as the caller passed them.
    std::string enabled;
    if (!favorite || !m_data || FAILED(m_data->GetOptionString("IsEnableChangeHF", enabled)) || enabled != "True")
        return;
    const auto current = [this](const std::string& feature) {
        std::u16string value;
        if (FAILED(m_data->GetOptionW(feature, value))) value.clear();
        return value;
    };
    static constexpr const char* kPairs[][2] = {{"HFUserNameToPrint", "HFUserNamePosition"},
                                                {"HFUserIDToPrint", "HFUserIDPosition"},
                                                {"HFDocNameToPrint", "HFDocNamePosition"},
                                                {"HFPageNumberToPrint", "HFPageNumberPosition"},
                                                {"HFDateToPrint", "HFDatePosition"},
                                                {"HFTimeToPrint", "HFTimePosition"}};
    for (const auto& [toPrint, position] : kPairs) {
        std::u16string favoriteToPrint, favoritePosition;
        // Each pair is entered through its first feature. When the favourite has no value for that
        // one, its position is not examined either.
        if (!favorite->GetValue(toPrint, favoriteToPrint)) continue;
        const bool hasPosition = favorite->GetValue(position, favoritePosition);
        const std::u16string currentPosition = current(position);
        if (favoriteToPrint != current(toPrint)) {
            changed = true;
            solutions.SetSolution(position, std::string());
            drop.push_back(toPrint);
            if (hasPosition) drop.push_back(position);
        } else if (hasPosition && favoritePosition != currentPosition) {
            // The content agrees but the place does not. A favourite with the current
            // HFDateToPrint and another HFDatePosition gets the current position as the solution,
            // and both of its values are dropped.
            changed = true;
            solutions.SetSolution(position, WStringToUtf8(currentPosition));
            drop.push_back(toPrint);
            drop.push_back(position);
        } else if (!hasPosition && currentPosition != GetFeatureDefault(position)) {
            // A favourite without a position of its own stands for the default position, so a
            // current position other than the default is a difference too. Only the first feature
            // is dropped, as there is no stored position to drop.
            changed = true;
            solutions.SetSolution(position, WStringToUtf8(currentPosition));
            drop.push_back(toPrint);
        }
    }
    for (const char* feature : {"HFFont", "HFFontSize", "HFFontBold", "HFFontItalic", "HFFontColor"}) {
        std::u16string value;
        if (!favorite->GetValue(feature, value)) continue;
        std::u16string now = current(feature);
        // An empty current font name is replaced by the plug-in's string before the comparison, so
        // a favourite that stores that same name is not seen as different. The other four font
        // features are compared as read.
        if (now.empty() && std::string(feature) == "HFFont" && !m_data->GetPlugInString(20540, now)) now.clear();
        if (value == now) continue;
        changed = true;
        solutions.SetSolution(feature, WStringToUtf8(now));
        drop.push_back(feature);
    }
}

// --- the store ---------------------------------------------------------------------------------

bool CUICmd_Favorite::CreateStoreLocked(const std::u16string& keyPath)
{
    const CCurrentUserRegAccess store(keyPath);
    // The key is tested again under the lock, so a store that another process made meanwhile is
    // left alone. Writing the mark first creates the key. If an entry fails after that, the store
    // already counts as current, and the missing entries are added by a later repair in
    // OrderedList.
    if (store.IsKeyExist() || !store.SetString(kVersionValue, kDriverVersion)) return false;
    CFavoriteNames defaults;
    GetDefaultList(defaults);
    size_t order = 0;
    for (const std::u16string& entry : defaults) {
        if (!IsStorableName(entry)) continue;
        // The number advances only for names that are stored. Of three entries whose second is too
        // long, the first gets 0 and the third gets 1.
        if (!CCurrentUserRegAccess(keyPath + u"\\" + WStringToHex(entry)).SetString(kOrderValue, Decimal(order++)))
            return false;
    }
    return true;
}

bool CUICmd_Favorite::CreateFavoriteStore(const std::u16string& keyPath)
{
    if (keyPath.empty() || keyPath != m_keyPath) return false;
    const CStoreLock lock(keyPath);
    return lock.Held() && CreateStoreLocked(keyPath);
}

bool CUICmd_Favorite::UpgradeStoreLocked(const std::u16string& keyPath)
{
    const CCurrentUserRegAccess store(keyPath);
    if (!store.IsKeyExist()) return false;
    std::u16string mark;
    const bool marked = store.GetString(kVersionValue, mark);
    // Another process may have finished the upgrade while this one waited for the lock, and then
    // nothing is left to do.
    if (marked && mark == kDriverVersion) return true;
    CFavoriteNames list;
    // The repair runs before any deletion, so list has the mended order and the kept favourites
    // stay in their relative places.
    if (!OrderedList(list, true, nullptr)) return false;
    if (marked) {
        // Another driver version's store keeps only the user's own favourites and the default list.
        CFavoriteNames defaults;
        GetDefaultList(defaults);
        CFavoriteNames kept;
        // With Standard, Old, Mine and Previous in the list, Standard and Previous in the default
        // list and a comment on Mine only, Old is deleted and the others are numbered 0, 1 and 2.
        for (const std::u16string& name : list) {
            if (HasComment(name) || Contains(defaults, name)) {
                kept.push_back(name);
                continue;
            }
            if (!store.DeleteSubKey(WStringToHex(name))) return false;
        }
        (void)WriteOrders(kept);
        // The repair has already appended missing default-list entries, so this loop tries again
        // those whose key could not be written then. Returning false here leaves the former mark
        // in place, and the next command starts the upgrade again.
        for (const std::u16string& entry : defaults) {
            if (!IsStorableName(entry) || Contains(kept, entry)) continue;
            if (!CCurrentUserRegAccess(FavoriteKey(entry)).SetString(kOrderValue, Decimal(kept.size()))) return false;
            kept.push_back(entry);
        }
    }
    // A store without a mark is damaged, not old: the repair above kept every favourite.
    return store.SetString(kVersionValue, kDriverVersion);
}

bool CUICmd_Favorite::UpgradeFavoriteStore(const std::u16string& keyPath)
{
    // The upgrade opens the store through keyPath, while OrderedList, HasComment and WriteOrders
    // go through m_keyPath. The two must be equal, or the lock would cover one store and the
    // changes would reach another.
    if (keyPath.empty() || keyPath != m_keyPath) return false;
    const CStoreLock lock(keyPath);
    return lock.Held() && UpgradeStoreLocked(keyPath);
}

void CUICmd_Favorite::BuildFeatureList(CFeatureList& features)
{
    features.clear();
    if (!m_data || FAILED(m_data->GetFeatureNames(features))) return;
    RemoveInvocationFeatures(features);
    RemoveFeaturesWithoutData(features);
    FilterPrinterPropertyFeatures(features);
    FilterExternalFeatures(features);
    RemoveTemporaryFeatures(features);
    // For this one value of PDLKind, WarningDisplaying is added at the end if the manager or the
    // filters left it out. The removal that follows still applies to it.
    std::string pdl;
    if (SUCCEEDED(m_data->GetOptionString("PDLKind", pdl)) && pdl == "KVL" &&
        std::find(features.begin(), features.end(), "WarningDisplaying") == features.end())
        features.push_back("WarningDisplaying");
    // Never a secret, never one of the store's own values.
    std::erase_if(features, [this](const std::string& feature) {
        // IsListed consults the finished list, so a feature removed here can be neither read nor
        // written as a setting. This is what keeps a feature named Order or Comment from
        // overwriting the store's own value.
        std::string security;
        return feature == "Quenlia" || (FirstAttribute(feature, "*Security:", security) && security == "Encrypt") ||
               std::find(std::begin(kStoreValues), std::end(kStoreValues), feature) != std::end(kStoreValues);
    });
}

bool IsReportableChange(const std::string& feature)
{
    // Names are compared whole and with case, and a feature that matches none of them is reported.
    for (const char* quiet :
         {"DocProp", "PrintPositionBitmap", "PJLOutputBin", "OpenAdvancedPaperSelection", "PageLayout_Poster"})
        if (feature == quiet) return false;
    return true;
}

} // namespace Zqpf
