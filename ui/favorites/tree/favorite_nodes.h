#pragma once
// The value lines of the favourites settings tree: one class per kind of setting, each writing
// the favourite's value as the feature's control shows it ("label : value", with "*" in front
// when the favourite holds its own value). Options show their display names, numbers their
// lengths in the current units or their scales, colours and fonts one line per part below a
// heading, the special pages one line per row of their list, and so on.
//
// The values come from the edit dialog's working copy (the selected favourite), not from the
// user's settings; the few texts that read the model see the favourite's values there, because
// the tree sets them while it builds its nodes. A node computes its line once, when it is made.

#include "ui/favorites/tree/CTreeView_Favorite.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CSPElement;

// The classes of features, layout items and dialogs that have one of their own; null for the
// others. `extra` as CFavNodeCreator::CreateNode takes it.
std::unique_ptr<CNodeItem_Favorite> MakeFavoriteValueNode(CSystemUIInfo* owner, IDataMgr* data,
                                                          CFavoriteDataCache* cache, HWND dialog,
                                                          const FavNodeEntry& entry, HWND tree, const void* extra);
// The node of a feature by its "*InputType:": "Integer" a number, "PickOne" an option, any
// other or none a text.
std::unique_ptr<CNodeItem_Favorite> MakeFavoriteInputNode(CSystemUIInfo* owner, IDataMgr* data,
                                                          CFavoriteDataCache* cache, HWND dialog,
                                                          const FavNodeEntry& entry, HWND tree);

// An option: its display name ("unknown" of a paper size shown as nothing).
class CNodeItem_Favorite_PickOne : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    std::u16string GetNodeName() override;

protected:
    // The line of an option `value` whose display name is `shown` (the common shape, lines cut).
    std::u16string OptionLine(const std::string& feature, const std::u16string& shown, bool usedDefault);
};

// A text, a secret one as one "*" per character.
class CNodeItem_Favorite_Text : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    std::u16string GetNodeName() override;
};

// A number: a length in the current units, a scale with two fraction digits, else the integer.
class CNodeItem_Favorite_Number : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    std::u16string GetNodeName() override;
    // The value text of `value` of `feature`.
    std::u16string NumberText(const std::string& feature, INT32 value);

protected:
    // The label as a number shows it (placeholders stripped, lines cut), the mark not included.
    bool NumberLabel(const std::string& feature, std::u16string& label);
};

// The finishing size's length and width: the edge of the paper the model's "FinishingSize" selects.
class CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth : public CNodeItem_Favorite_Number
{
public:
    using CNodeItem_Favorite_Number::CNodeItem_Favorite_Number;
    std::u16string GetNodeName() override;
};

// A density: the label up to its first line break and the number.
class CNodeItem_Favorite_Density : public CNodeItem_Favorite_Number
{
public:
    using CNodeItem_Favorite_Number::CNodeItem_Favorite_Number;
    std::u16string GetNodeName() override;
};

// The watermark's colour: a heading with the red, green and blue parts below it.
class CNodeItem_Favorite_Color : public CNodeItem_Favorite
{
public:
    CNodeItem_Favorite_Color(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, HWND tree,
                             CFavoriteDataCache* cache, INT component);
    std::u16string GetNodeName() override;
    void BuildChildren() override;
    INT Component() const { return m_component; }

protected:
    INT m_component;
};

// The watermark's font: a heading with the face, style and size below it.
class CNodeItem_Favorite_Font : public CNodeItem_Favorite
{
public:
    CNodeItem_Favorite_Font(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, HWND tree,
                            CFavoriteDataCache* cache, INT component);
    std::u16string GetNodeName() override;
    void BuildChildren() override;
    INT Component() const { return m_component; }

protected:
    INT m_component;
};

// The separator pages' places: the non-zero ones joined by ",".
class CNodeItem_Favorite_SeparatorLocations : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    std::u16string GetNodeName() override;
};

// The special pages: a heading with one line per row of the favourite's list (the list of key
// 1; the sheet's list, key 0, is not touched). The branch is expanded whenever it has a row.
class CNodeItem_Favorite_SpecialPages : public CNodeItem_Favorite
{
public:
    CNodeItem_Favorite_SpecialPages(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                    HWND tree, CFavoriteDataCache* cache, const CSPElement* element);
    bool InitControl(CToolTip* toolTip) override;
    std::u16string GetNodeName() override;
    void BuildChildren() override;
    // The list of key 1 reloaded from the model's "SpecialPagesSummary"; its elements.
    const std::vector<std::unique_ptr<CSPElement>>& GetSpecialPageList();
    bool IsTop() const { return m_top; }

protected:
    bool m_top;
    // Owned by the list of key 1; read only while the node is made.
    const CSPElement* m_element;
};

// The mixed sizes: the partner of the favourite's paper size.
class CNodeItem_Favorite_MixPageSize : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    std::u16string GetNodeName() override;
};

// The paper of a margins-per-paper set; none while the favourite specifies no such margins or
// the set is unused.
class CNodeItem_Favorite_MarginsEntry : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    bool InitControl(CToolTip* toolTip) override;
    std::u16string GetNodeName() override;
};

// The group of the margins of other sizes; none while the favourite specifies no margins.
class CNodeItem_Favorite_MarginsEntryOtherSize : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    bool InitControl(CToolTip* toolTip) override;
    std::u16string GetNodeName() override;
};

// The delayed print time as "hour:minute".
class CNodeItem_Favorite_DelayedPrintTime : public CNodeItem_Favorite
{
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    std::u16string GetNodeName() override;
};

// A colour profile: its option, or the file's name while the option is "FileName".
class CNodeItem_Favorite_ProfileName : public CNodeItem_Favorite_PickOne
{
public:
    using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
    std::u16string GetNodeName() override;
};

// The page order; with two pages a sheet, the two horizontal orders in words of their own.
class CNodeItem_Favorite_ImageOrder : public CNodeItem_Favorite_PickOne
{
public:
    using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
    std::u16string GetNodeName() override;
};

// The staple of the mixed-size settings: "Staple4" shows as "Off".
class CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings : public CNodeItem_Favorite_PickOne
{
public:
    using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
    std::u16string GetNodeName() override;
};

// The punch of the mixed-size settings: the coil punches show as "None".
class CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings : public CNodeItem_Favorite_PickOne
{
public:
    using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
    std::u16string GetNodeName() override;
};

// A staple or punch position: its display name on one line.
class CNodeItem_Favorite_PunchHolePositionAndStaplePosition : public CNodeItem_Favorite_PickOne
{
public:
    using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
    std::u16string GetNodeName() override;
};

// The header and footer font; an empty one shows the font used then.
class CNodeItem_Favorite_HFFont : public CNodeItem_Favorite_Text
{
public:
    using CNodeItem_Favorite_Text::CNodeItem_Favorite_Text;
    std::u16string GetNodeName() override;
};

} // namespace Zqpf
