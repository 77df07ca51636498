#pragma once
// CFavoriteDataCache: the working copy of a printer's favourites that the favourites edit
// dialog ("DLG_D048_EditSetting") works on, made with the dialog and freed with it; its controls
// read and change the copy, and only the dialog's OK writes it to the store.
//
// So far the copy keeps the data manager (borrowed) and, of the state the dialog opens with,
// the name of the favourite the main tab last selected ("FavoriteCurrentSelName"), which the
// dialog shows first while the settings are still that favourite's ("IsFavoriteChanged" reads
// "False"); it holds no entries yet and writes no setting. One UI thread.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

class CFavoriteDataCache
{
public:
    explicit CFavoriteDataCache(IDataMgr* data);
    virtual ~CFavoriteDataCache();
    CFavoriteDataCache(const CFavoriteDataCache&) = delete;
    CFavoriteDataCache& operator=(const CFavoriteDataCache&) = delete;

    IDataMgr* GetDataMgr() const { return m_data; }
    // The favourite to show first: the main tab's selection while the settings are unchanged
    // since it was made, else empty.
    const std::u16string& GetInitialName() const { return m_initialName; }
    UINT GetCurrentIndex() const { return m_current; }

private:
    IDataMgr* m_data;
    UINT m_current = 0;
    std::u16string m_initialName;
};

} // namespace Zqpf
