#pragma once
// CUICmd_Favorite: the command through which the favourites read and write a printer's
// favourites, kept under the printer's key of the user's registry (P\Favorite, see
// framework/settings/user_registry.h). The favourites' main-tab combo box embeds one; the save
// and edit dialogs build one where they need it.
//
// It resets nothing and runs nothing itself (Execute answers 0): it works on the document's
// features (mode 1 of the defaults commands), and "Booklet" counts as one of its features even
// without storage of its own.
//
// This is the command as the controls are built over it: what it keeps (the data manager, not
// owned, and the key path of the printer of the data manager's context). The operations on the
// store come with the favourites' dialogs.

#include "ui/controls/commands/CUICmd_Default.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

class CUICmd_Favorite : public CUICmd_DefaultBase
{
public:
    explicit CUICmd_Favorite(IDataMgr* data);
    ~CUICmd_Favorite() override;

    // 0.
    INT64 Execute() override;
    // True for "Booklet", else the defaults' rule.
    bool IsResettable(const std::string& feature) override;

    // The printer's favourites key below HKEY_CURRENT_USER (GetFavoriteKeyPath); empty for a
    // printer without an identifier.
    virtual std::u16string GetKeyPath(HANDLE printer);

    const std::u16string& KeyPath() const { return m_keyPath; }
    IDataMgr* DataMgr() const { return m_data; }

private:
    std::u16string m_keyPath;
};

} // namespace Zqpf
