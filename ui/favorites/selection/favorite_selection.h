#pragma once
// What a main tab's favourites list shows: the printer's favourites in their stored order, the
// one of "FavoriteCurrentSelName" selected.
//
// CDspInfo_SelectFavoriteName lists the favourites as options with an empty keyword and the
// name as display text. Binding the feature fills the list, the option update refills it when
// the stored favourites differ from it, and the value's reload selects the entry of
// "FavoriteCurrentSelName": without a name, the
// default option of "FavoriteDefaultList" by its display name, which is stored as the name; a
// name no favourite has selects the first entry. The list never writes the model itself: the
// combo applies a chosen favourite and stores its name (CComboBox_SelectFavoriteName), so
// neither a selection through the rules nor the sheet's apply writes an option keyword into the
// name. One UI thread: the sheet's.

#include "ui/controls/info/CDspInfo.h"

#include "platform/gdi.h"

#include <string>

namespace Zqpf {

class CUICmd_Favorite;

// The icon of the favourite `name` in the favourites lists, to be destroyed by the caller: a
// default-list entry's from the attribute `kind` ("*Bitmap:") of its "FavoriteDefaultList"
// option, any other favourite's from the feature's own, loaded from the layout library that holds the
// icon group 20503. Null when there is none or it cannot be loaded.
HICON LoadFavoriteIcon(IDataMgr* data, CUICmd_Favorite& command, const std::u16string& name,
                       const std::string& kind = "*Bitmap:");

class CDspInfo_SelectFavoriteName : public CDspInfo_Select
{
public:
    // `command` (not owned) is the combo's favourites command over `data`.
    CDspInfo_SelectFavoriteName(IDataMgr* data, CUICmd_Favorite* command);

    // Binds the feature; when it was not bound yet, the favourites are listed anew.
    bool SetFeature(const std::string& name) override;
    // Lists the favourites anew when the store's list differs from the entries; whether it did.
    bool UpdateOptionStates() override;
    // Selects the entry of "FavoriteCurrentSelName" (see above); whether the selection moved.
    bool ReloadValue() override;
    // The name is stored by the combo's choice: nothing is written here.
    bool ApplyValue() override { return false; }
    bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex) override;

    // One entry per favourite, in the store's order.
    virtual void FillOptions();

private:
    CUICmd_Favorite* m_command;
};

} // namespace Zqpf
