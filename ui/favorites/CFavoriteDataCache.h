#pragma once
// CFavoriteDataCache: the working copy of a printer's favourites that the favourites edit
// dialog ("DLG_D048_EditSetting") works on, made with the dialog and freed with it. It holds one
// CFavoriteEntry per favourite in list order and a current entry, the one the dialog shows and
// edits; the dialog's controls read and change the copy directly, and only the dialog's OK
// writes it to the store, through the command it embeds. A deletion (DeleteCurrent) is the one
// change that reaches the store at once.
//
// The current index names an entry whenever the list is not empty; once the last entry is gone
// it names none, and every reader of the current entry then answers nothing (CurrentEntry null,
// GetSettingValue false). Names are unique but for the short time after an import under a name
// that is taken: the imported entry is then current until it is given a free name.
//
// The store is read once, at construction. One UI thread.

#include "ui/favorites/command/CUICmd_Favorite.h"

#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

// Feature keyword (UTF-8, compared bytewise) to value (as IDataMgr::GetOptionW gives it).
using CFavoriteSettings = std::map<std::string, std::u16string>;

// One favourite of the working copy.
struct CFavoriteEntry
{
    // The name it had when it joined the list: its stored name, or an import's name in the file.
    std::u16string initialName;
    // The name the user sees and edits.
    std::u16string name;
    // Lines separated by CR LF.
    std::u16string comment;
    // Filled only for an imported favourite not yet in the store; a stored favourite's values
    // are read from the store.
    CFavoriteSettings settings;
};

class CFavoriteDataCache
{
public:
    // Copies the store's list; the current entry is the main tab's selection while the settings
    // are still that favourite's ("IsFavoriteChanged" "False"), else the first.
    explicit CFavoriteDataCache(IDataMgr* data);
    virtual ~CFavoriteDataCache();
    CFavoriteDataCache(const CFavoriteDataCache&) = delete;
    CFavoriteDataCache& operator=(const CFavoriteDataCache&) = delete;

    // Appends one entry per stored favourite, in order, with its comment.
    void LoadEntries();
    // Appends every entry's name, in list order.
    void GetNames(CFavoriteNames& out) const;
    bool Contains(const std::u16string& name) const;
    // The first entry with this name; 0 when none has it.
    UINT IndexOf(const std::u16string& name) const;
    // Takes the entry last; an entry under a name already in the list becomes current.
    void AddEntry(std::unique_ptr<CFavoriteEntry> entry);
    // Deletes the current entry: a stored favourite from the store at once, an uncommitted
    // import from the list only, a default-list entry not at all (true). The default favourite
    // becomes current, and "FavoriteCurrentSelName" follows when it named the deleted one.
    bool DeleteCurrent();
    // Every value the current entry holds; false when a stored value cannot be read.
    bool GetCurrentSettings(CFavoriteSettings& out);
    // The current entry's value of one feature, the feature default (`usedDefault` set) when it
    // holds none; false only when there is no current entry.
    bool GetSettingValue(const std::string& feature, std::u16string& value, bool& usedDefault);
    bool GetSettingValueUtf8(const std::string& feature, std::string& value, bool& usedDefault);
    // The value as the tolerant number reader reads it; `value` is written only on success.
    bool GetSettingValueInt(const std::string& feature, INT32& value, bool& usedDefault);
    // A feature whose value lives outside the favourites ("*OEMDataType:" "EXTERNAL").
    bool IsExternalFeature(const std::string& feature);
    // The values of the features that are not 0, in decimal joined with ",".
    std::u16string JoinIntValues(const std::vector<std::string>& features);
    // Writes the copy to the store, whatever the order of the edits: the stored favourites are
    // renamed first (through free temporary names where names are exchanged or passed on), then
    // the new entries are added with their values, then the comments and the order are
    // written. Appends to `notKept` the name of every entry whose change the store refused
    // (the rest is kept); true when there is none.
    bool Commit(CFavoriteNames& notKept);

    IDataMgr* GetDataMgr() const { return m_data; }
    CUICmd_Favorite& Command() { return m_command; }
    // The entries and the current index, which the dialog's controls change directly.
    std::vector<std::unique_ptr<CFavoriteEntry>>& Entries() { return m_entries; }
    const std::vector<std::unique_ptr<CFavoriteEntry>>& Entries() const { return m_entries; }
    UINT GetCurrentIndex() const { return m_current; }
    void SetCurrentIndex(UINT index) { m_current = index; }
    // The entry at the current index; null when there is none.
    CFavoriteEntry* CurrentEntry() const;

private:
    IDataMgr* m_data;
    std::vector<std::unique_ptr<CFavoriteEntry>> m_entries;
    UINT m_current = 0;
    CUICmd_Favorite m_command;
};

} // namespace Zqpf
