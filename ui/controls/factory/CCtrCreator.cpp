/*
 * Turns names from the layout into control and menu objects. A control is first sought by its own
 * name, so a special class can replace the general one, and then chosen by its layout kind; menu
 * entries follow the same two steps and are prepared once made. Some kinds need a further look at
 * the attributes or options of the bound feature before a class is picked. The caller owns what it
 * gets, and a null result means there is nothing to create, as for an unsupported kind or a hidden
 * menu entry.
 */
#include "ui/controls/factory/CCtrCreator.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/combos/CEditComboBox.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/lists/CTreeView.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/menus/CMenuItems_PaperInDevice.h"
#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CIconCtrl.h"
#include "ui/controls/statics/CSliderCtrl.h"
#include "ui/controls/statics/CStaticText.h"

#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

// The layout kinds of the controls (IDataMgr::GetLayoutTypeID).
enum : INT
{
    // These numbers are compared with what the data manager returns, so they are fixed by it and
    // cannot be renumbered. A kind without a name here ends in the default case of
    // CreateControlByKind.
    kStaticText = 5,
    kStaticTextWithGroup = 6,
    kStaticTextTitle = 7,
    kStaticTextDescription = 8,
    kComboBox = 9,
    kIconicComboBox = 10,
    kListBox = 11,
    kEditBox = 12,
    kEditComboBox = 13,
    kPushButton = 14,
    kRadioButtons = 15,
    kRadioButtonsWithGroup = 16,
    kCheckBox = 18,
    kSpinEditBox = 19,
    kBitmap = 20,
    kClickBitmap = 21,
    kIcon = 22,
    kClickIcon = 23,
    kDateTime = 24,
    kSlider = 25,
    kTree = 29,
    kStaticControl = 32,
};

// Where a clickable icon sits in its frame.
constexpr INT kClickIconOffset = 8;

// Returns an empty name when there is no data manager or no bound feature. The name is cleared on
// failure so that nothing a failed lookup may have written is used.
std::string BoundFeature(IDataMgr* data, const std::string& name)
{
    std::string feature;
    if (!data || !data->GetFeature(name, feature)) feature.clear();
    return feature;
}

// The level the rules give the feature bound to a menu entry.
INT FeatureAction(IDataMgr* data, const std::string& name)
{
    // An entry without a feature, or a model without a rules handler, counts as normal. Menu
    // entries that select nothing thus stay visible instead of being hidden for lack of a rule.
    const std::string feature = BoundFeature(data, name);
    ICstHandler* handler = data ? data->GetCstHandler() : nullptr;
    if (!handler || feature.empty()) return kCstNormal;
    return handler->GetFeatureConstraintLevel(feature.c_str());
}

// "*ClickBitmap:": an action picture when the feature's "*Action:" has two values, a picture
// that selects its options when it has options, else a plain clickable picture.
std::unique_ptr<CCtrlBase> CreateClickBitmap(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name)
{
    const std::string feature = BoundFeature(data, name);
    std::list<std::string> action;
    // Exactly two values are needed. With one or three the picture is not an action, and the
    // options decide next.
    if (data && SUCCEEDED(data->GetFeatureAttributeString(feature, "*Action:", action)) && action.size() == 2)
        return std::make_unique<CActionBitmap>(owner, data, dialog, name);
    std::vector<std::string> options;
    if (data && SUCCEEDED(data->GetOptionNames(feature, options, 0)) && !options.empty())
        return std::make_unique<CSelectOptionBitmap>(owner, data, dialog, name);
    return std::make_unique<CClickBitmap>(owner, data, dialog, name);
}

} // namespace

// Builds the menu, shows it at `anchor` and returns true once it has been tracked. True does not
// tell whether the user chose anything; false means no menu was shown.
bool ShowMenuBelow(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& menu, WORD firstId,
                   HWND anchor)
{
    // A name the layout does not hold, or holds as something else, is no menu to show.
    INT kind = 0;
    // The check has to come first, because CreateMenuEntry trusts the kind it is given: asked for
    // a menu, it would make an empty-looking CMenu even for a name that belongs to a button.
    if (!FindLayoutKind(data, menu, kind) || kind != kLayoutMenu) return false;
    std::unique_ptr<CMenuEntry> made = CCtrCreator(owner, data).CreateMenuEntry(dialog, kLayoutMenu, menu, firstId);
    // A maker registered for the name may return another kind of entry, and creation may return
    // null. The cast gives null for both. `made` keeps ownership, so the menu lives until tracking
    // is over.
    auto* shown = dynamic_cast<CMenu*>(made.get());
    if (!shown) return false;
    shown->TrackAt(anchor);
    return true;
}

// Picks the class of an edit box from the first "*InputType:" value of its feature: "Text" or
// "Integer". A missing attribute, an empty list or another word gives null, so such a box needs an
// entry among the named controls to exist at all.
std::unique_ptr<CCtrlBase> CreateEditBoxByInputType(const CCtrCreator& creator, const std::string& controlName,
                                                    HWND dialogWindow)
{
    IDataMgr* data = creator.DataMgr();
    std::list<std::string> type;
    // The test for a null manager stands first so that the attribute is not asked for without one.
    if (!data || FAILED(data->GetFeatureAttributeString(BoundFeature(data, controlName), "*InputType:", type)) ||
        type.empty())
        return nullptr;
    if (type.front() == "Text") return std::make_unique<CEditBox>(creator.Owner(), data, dialogWindow, controlName);
    if (type.front() == "Integer") {
        auto field = std::make_unique<CEditBox_Value>(creator.Owner(), data, dialogWindow, controlName);
        field->SetScale(1);
        return field;
    }
    return nullptr;
}

// `controlContext` reaches only the named controls; the classes chosen by kind are made without
// it. A name that has no special class gives null in the first step and falls through to the
// second.
std::unique_ptr<CCtrlBase> CCtrCreator::CreateControl(const std::string& controlName, HWND dialogWindow,
                                                      const std::string& displayName, void* controlContext)
{
    if (std::unique_ptr<CCtrlBase> named =
            CreateNamedControl(*this, controlName, dialogWindow, displayName, controlContext))
        return named;
    return CreateControlByKind(controlName, dialogWindow, displayName);
}

// Makes the general class for a control's layout kind and ignores special names, so a caller can
// use it to get past CreateControl's first step.
std::unique_ptr<CCtrlBase> CCtrCreator::CreateControlByKind(const std::string& controlName, HWND dialogWindow,
                                                            const std::string& displayName)
{
    if (!m_data) return nullptr;
    CSystemUIInfo* const owner = m_owner;
    IDataMgr* const data = m_data;
    const HWND dialog = dialogWindow;
    const std::string& name = controlName;
    switch (m_data->GetLayoutTypeID(controlName)) {
    case kStaticText: return std::make_unique<CStaticText>(owner, data, dialog, name, displayName, 0);
    case kStaticTextWithGroup: return std::make_unique<CStaticTextWithGroup>(owner, data, dialog, name, displayName, 0);
    case kStaticTextTitle: return std::make_unique<CStaticTextTitle>(owner, data, dialog, name, displayName, 3);
    case kStaticTextDescription:
        return std::make_unique<CStaticTextDescription>(owner, data, dialog, name, displayName, 0);
    case kComboBox: return std::make_unique<CComboBox>(owner, data, dialog, name);
    case kIconicComboBox: return std::make_unique<CIconicComboBox>(owner, data, dialog, name);
    case kListBox: return std::make_unique<CListBox>(owner, data, dialog, name);
    // Unlike most kinds this one can still give null, when the feature declares no usable input
    // type.
    case kEditBox: return CreateEditBoxByInputType(*this, name, dialog);
    case kEditComboBox: return std::make_unique<CEditComboBox>(owner, data, dialog, name);
    case kPushButton: return std::make_unique<CButton>(owner, data, dialog, name, displayName);
    case kRadioButtons: return std::make_unique<CRadioButtons>(owner, data, dialog, name, 3);
    case kRadioButtonsWithGroup: return std::make_unique<CRadioButtons_withGroupBox>(owner, data, dialog, name);
    case kCheckBox: return std::make_unique<CCheckBox>(owner, data, dialog, name);
    case kSpinEditBox: return std::make_unique<CSpinEditBox>(owner, data, dialog, name);
    case kBitmap: return std::make_unique<CBitmapCtrl>(owner, data, dialog, name);
    // Three classes share this kind; the feature's action values and options decide between them.
    case kClickBitmap: return CreateClickBitmap(owner, data, dialog, name);
    case kIcon: return std::make_unique<CIconCtrl>(owner, data, dialog, name);
    case kClickIcon:
        return std::make_unique<CClickIconCtrl>(owner, data, dialog, name, kClickIconOffset, kClickIconOffset);
    case kDateTime: return std::make_unique<CTimeCtrl>(owner, data, dialog, name);
    case kSlider: return std::make_unique<CSliderCtrl>(owner, data, dialog, name);
    case kTree: return std::make_unique<CTreeView>(owner, data, dialog, name);
    case kStaticControl: return std::make_unique<CStaticControl>(owner, data, dialog, name);
    // The displays, a group's radio buttons, the menus and a tree's nodes are made by their
    // owners, never directly in a display.
    default: return nullptr;
    }
}

// Both ways of making an entry end here, so Prepare runs once on whichever object results. Entries
// obtained straight from CreateMenuEntryByName or CreateMenuEntryByKind have not been prepared.
std::unique_ptr<CMenuEntry> CCtrCreator::CreateMenuEntry(HWND dialogWindow, INT kind, const std::string& entryName,
                                                         WORD firstCommandId)
{
    if (!m_data) return nullptr;
    std::unique_ptr<CMenuEntry> entry = CreateMenuEntryByName(dialogWindow, kind, entryName, firstCommandId);
    // A hidden action also arrives here as null from the first step. CreateMenuEntryByKind tests
    // the level again, and without that test the hidden entry would come back as a general one.
    if (!entry) entry = CreateMenuEntryByKind(dialogWindow, kind, entryName, firstCommandId);
    if (entry) entry->Prepare();
    return entry;
}

std::unique_ptr<CMenuEntry> CCtrCreator::CreateMenuEntryByName(HWND dialogWindow, INT kind,
                                                               const std::string& entryName, WORD firstCommandId)
{
    // Only menus and actions can have a class of their own. Separators give null here and are made
    // by kind.
    if (!m_data || (kind != kLayoutMenu && kind != kLayoutMenuAction)) return nullptr;
    if (kind == kLayoutMenuAction) {
        // Hiding is tested before any name, so a special class cannot bring back an entry the
        // rules hide. Menus are not tested.
        if (FeatureAction(m_data, entryName) == kCstHide) return nullptr;
        if (entryName == "MI_PaperInDevice")
            return std::make_unique<CMenuItems_PaperInDevice>(m_owner, m_data, dialogWindow, entryName, firstCommandId);
    }
    const CMenuEntryMaker make = FindMenuEntryMaker(kind, entryName);
    // A name without a maker is no error: null sends CreateMenuEntry on to the general classes.
    return make ? make(m_owner, m_data, dialogWindow, entryName, firstCommandId) : nullptr;
}

std::unique_ptr<CMenuEntry> CCtrCreator::CreateMenuEntryByKind(HWND dialogWindow, INT kind,
                                                               const std::string& entryName, WORD firstCommandId)
{
    if (!m_data) return nullptr;
    if (kind == kLayoutMenu) return std::make_unique<CMenu>(m_owner, m_data, dialogWindow, entryName, firstCommandId);
    if (kind == kLayoutMenuSeparator)
        return std::make_unique<CMenuSeparator>(m_owner, m_data, dialogWindow, entryName, firstCommandId);
    // Stops unknown kinds as well as hidden actions. The kind is compared first, so the rules are
    // asked only about actions.
    if (kind != kLayoutMenuAction || FeatureAction(m_data, entryName) == kCstHide) return nullptr;
    std::list<std::string> action;
    // It is enough that the attribute can be read; its values are not looked at, unlike for a
    // clickable picture, which needs two. An entry without it lists the options of its feature
    // through CMenuItems.
    if (SUCCEEDED(m_data->GetFeatureAttributeString(BoundFeature(m_data, entryName), "*Action:", action)))
        return std::make_unique<CMenuAction>(m_owner, m_data, dialogWindow, entryName, firstCommandId);
    return std::make_unique<CMenuItems>(m_owner, m_data, dialogWindow, entryName, firstCommandId);
}

} // namespace Zqpf
