#pragma once
// The entries of the watermark menu that the Layout/Watermark tab's summary box and button open:
// the watermarks by name (the printer model's, then the user's, after the entry for none), and
// New, Edit and Delete.
//
// Picking a name makes that watermark current ("wmName" and the editor's settings) and sets
// "Watermark" to "None" through the rules, so that the rules about watermarks run again. New
// opens the editor for a new watermark only while the list has room (else message 29 with the
// user's room); Edit opens it for the current one; Delete asks with message 36 and removes the
// current user watermark. Delete is grayed for a predefined watermark, New and Delete for a user
// who may not change settings.
//
// The entries are made by the menu factory for one showing of the menu; the watermark list is
// the process's and is never owned here. All of it runs on the sheet's UI thread.

#include "ui/controls/menus/CMenuEntry.h"

#include <string>

namespace Zqpf {

class CWaterMarkList;

class CMenuItems_Watermark : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;
    ~CMenuItems_Watermark() override;

    // The names of the watermark list as the entry's options (made afresh for this showing),
    // the current one checked; then the items as every option entry builds them.
    void Prepare() override;
};

class CMenuAction_NewWM : public CMenuAction
{
public:
    CMenuAction_NewWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                      WORD firstId);
    ~CMenuAction_NewWM() override;

    // In range: the editor as new while the list has room; else message 29, nothing opened.
    // True for every id in range.
    bool OnMenuCommand(UINT id) override;
    // The entry's state; grayed without permission.
    UINT GetItemState() override;

private:
    CWaterMarkList* m_list;
};

class CMenuAction_EditWM : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;
    ~CMenuAction_EditWM() override;

    // In range: the editor for the current watermark.
    bool OnMenuCommand(UINT id) override;
};

class CMenuAction_DelWM : public CMenuAction
{
public:
    CMenuAction_DelWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                      WORD firstId);
    ~CMenuAction_DelWM() override;

    // In range: message 36; on OK the user watermark "wmName" names is deleted, and false when
    // the list refuses (an empty, predefined or unknown name, or a store that fails). True
    // otherwise.
    bool OnMenuCommand(UINT id) override;
    // The entry's state; grayed for a predefined watermark and without permission.
    UINT GetItemState() override;

private:
    CWaterMarkList* m_list;
};

// The four classes above as the menu factory's classes of "MI_Watermark", "MI_NewWatermark",
// "MI_EditWatermark" and "MI_DeleteWatermark".
void RegisterWatermarkMenuEntries();

} // namespace Zqpf
