#pragma once
// What the favourites edit dialog's controls show of the dialog's working copy
// (CFavoriteDataCache), never of the model's values:
//   CDspInfo_SelectFavoriteList    the entries' names in list order, the current one selected;
//                                  a pick makes an entry current
//   CDspInfo_FavoriteNameEdit      the current entry's name, with the limits of
//                                  "FavoriteNameEdit"; a new name is taken when it is no other
//                                  entry's and not blank (messages 57 and 24, 119 on a model with
//                                  UTF-8 job texts), else the old name stays
//   CDspInfo_FavoriteCommentEdit   the current entry's comment
// CCstHandler_EditSetting answers the states of the dialog's own features from the copy
// (GetControlState) and hands every other question to the data manager's handler.
// With no current entry every box is empty and disabled and changes nothing. One UI thread.

#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <string>

namespace Zqpf {

class CFavoriteDataCache;

class CCstHandler_EditSetting : public CCstHandler_Override
{
public:
    CCstHandler_EditSetting(ICstHandler* handler, CFavoriteDataCache* cache);

    // kCstDimOut or kCstNormal for the dialog's features, the wrapped handler's answer else.
    INT GetFeatureConstraintLevel(const char* feature) override;
    // The state of one of the dialog's features: the name, the comment, Delete and Export
    // disabled without a current entry or for a default-list entry, Up on the first entry and
    // Down on the last disabled, Import disabled with a full list or when no favourite may be
    // kept ("SelectFavoriteName" without options). kCstNormal for any other feature.
    virtual INT GetControlState(const std::string& feature);

private:
    CFavoriteDataCache* m_cache;
};

class CDspInfo_SelectFavoriteList : public CDspInfo_Select
{
public:
    CDspInfo_SelectFavoriteList(IDataMgr* data, ICstHandler* handler, CFavoriteDataCache* cache);

    bool SetFeature(const std::string& name) override;
    // The list again when the names or their order changed.
    bool UpdateOptionStates() override;
    bool ReloadValue() override;
    bool ApplyValue() override { return false; }
    // Makes the entry current; false when it is already.
    bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex) override;

    virtual void FillOptions();

private:
    CFavoriteDataCache* m_cache;
};

// The base of the two boxes: the current entry's text with the limits of the bound feature.
class CDspInfo_FavoriteText : public CDspInfo
{
public:
    CDspInfo_FavoriteText(IDataMgr* data, ICstHandler* handler, CFavoriteDataCache* cache, HWND owner);

    bool SetFeature(const std::string& name) override;
    bool ReloadValue() override;
    INT GetMaxLength() const override;
    INT GetMinLength() const override;
    const std::u16string& GetText() const override;
    void SetText(const std::u16string& text) override;

protected:
    // The current entry's field; null without one.
    virtual std::u16string* Field() = 0;

    CFavoriteDataCache* m_cache;
    HWND m_owner;
    CDspText m_text;
};

class CDspInfo_FavoriteNameEdit : public CDspInfo_FavoriteText
{
public:
    using CDspInfo_FavoriteText::CDspInfo_FavoriteText;
    // Renames the current entry; false when the name is its own, taken or blank.
    bool ApplyValue() override;

protected:
    std::u16string* Field() override;
};

class CDspInfo_FavoriteCommentEdit : public CDspInfo_FavoriteText
{
public:
    using CDspInfo_FavoriteText::CDspInfo_FavoriteText;
    bool ApplyValue() override;

protected:
    std::u16string* Field() override;
};

} // namespace Zqpf
