#pragma once
// The Basic tab's booklet controls and its dual-colour hue box.
//
// Booklet printing is offered as a combo box and as a clickable icon, both bound to "Booklet"
// through CCstHandler_Booklet, which hides booklet options after the description's rules where
// other settings forbid them (the first rule that applies decides):
//   1. the poster/booklet button's feature is not selectable: "On", "OnFold", "OnFoldAndStaple";
//   2. "PageLayout" is not selectable: the same three;
//   3. its option "Booklet" is not selectable: the same three;
//   4. "BookletFinishing" is not selectable: "OnFold", "OnFoldAndStaple";
//   5. of "BookletFinishing", "Fold" not selectable hides "OnFold" and "FoldAndStaple" hides
//      "OnFoldAndStaple".
// Hiding only raises an option's action; nothing it does lowers one, and no other option is
// touched. Not selectable are the actions 6, 9 and 10.
//
// The dual-colour hue box draws each option's icon 13 pixels right and 3 pixels up of the row
// (at 96 dpi), while its text stays where the iconic box puts it.

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/statics/CIconCtrl.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>

namespace Zqpf {

class CCstHandler_Booklet : public CCstHandler_Override
{
public:
    CCstHandler_Booklet(ICstHandler* handler, IDataMgr* data) : CCstHandler_Override(handler), m_data(data) {}

    bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                              CCstOptionsInfo* options) override;
    // The rules above into `options`.
    void HideBookletOptions(CCstOptionsInfo& options);

private:
    IDataMgr* m_data;
};

class CComboBox_Booklet : public CIconicComboBox
{
public:
    using CIconicComboBox::CIconicComboBox;
    ~CComboBox_Booklet() override;

    bool InitControl(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_Booklet> m_handler;
};

class CClickIconCtrl_Booklet : public CClickIconCtrl
{
public:
    using CClickIconCtrl::CClickIconCtrl;
    ~CClickIconCtrl_Booklet() override;

    bool InitControl(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_Booklet> m_handler;
};

class CIconicComboBox_DualColorHue : public CIconicComboBox
{
public:
    using CIconicComboBox::CIconicComboBox;

    void DrawOptionIcon(DRAWITEMSTRUCT& item) override;
    void AdjustOptionIconRect(DRAWITEMSTRUCT& item) override;
};

} // namespace Zqpf
