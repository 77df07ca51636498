#pragma once
// The special-pages summary list and its buttons, on the special-pages tab and in the
// special-pages dialog: the covers, inserts and exceptions of the sheet's special-pages list (key
// 0) as three columns (pages, kind, paper), and the buttons and pictures that add, edit, delete,
// reorder and undo them. The controls hold no copy of the entries: every one of them reads and
// changes the one list, and each change the user makes is stored packed in
// "SpecialPagesSummary" with its operation code (5 delete, 6 delete all, 7 undo, 8 move).
//
// The tab and the dialog show the same list at once. The list is emptied (its pending edits
// dropped) only when the last list view over it goes, so that closing the dialog leaves the tab
// with what it shows.
//
// All of it runs on the sheet's UI thread.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/lists/CListView.h"
#include "ui/controls/pictures/CBitmapCtrl.h"

#include <string>

namespace Zqpf {

class CSP_ListViewDisplayInfo;
class CSPElement;

// Runs the special-pages dialog `dialog` behind a settings backup, owned by `dialogWindow`: 1 for
// OK; 0 for an empty name, a name that makes no dialog, or Cancel.
LRESULT OpenSpecialPageDialog(CSystemUIInfo* owner, IDataMgr* data, HWND dialogWindow,
                              const std::string& dialog, bool permission);
// The dialog that edits a selection of `kind`: the covers, inserts or exceptions dialog; empty
// for kind 5 (nothing or mixed).
std::string SpecialPageDialogFor(INT kind);

class CListView_SP_Summary : public CListView
{
public:
    CListView_SP_Summary(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    // Restores the list view's window procedure; the last list view over the list empties it.
    ~CListView_SP_Summary() override;

    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The rows have their own tips (TTN_GETDISPINFOW to the list window): 1.
    LRESULT OnGetToolTipText(CMsgInfo& message) override;
    // The rows' selection goes to the entries; the change is posted. 1.
    LRESULT OnClick(CMsgInfo& message) override;
    // Opens the dialog of the selection's kind as an edit (operation 4 when it ends with OK). 1.
    LRESULT OnDoubleClick(CMsgInfo& message) override;
    // Keys that move the selection mark it to be read at the next refresh. 1.
    LRESULT OnListKeyDown(CMsgInfo& message) override;

    virtual LRESULT OnMessage(CMsgInfo& message);
    virtual void SubclassWindow();
    virtual LRESULT DefaultProc(CMsgInfo& message);

    // The tip text of the last row asked for.
    const std::u16string& GetRowTip() const { return m_tip; }

private:
    static LRESULT ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void FillRows();
    void FillRowsInPlace();
    void RefreshTabRows();
    void SetRowTexts(int row, const CSPElement& element, bool insert);
    LRESULT OnRowTip(CMsgInfo& message);

    INT m_previousState = 0;
    // The list's revision these rows show (none yet).
    UINT64 m_shownRevision = ~UINT64{0};
    WNDPROC m_previousProc = nullptr;
    std::u16string m_tip;
    bool m_selectionDirty = false;
};

class CButton_SP_Edit : public CButton_DOT
{
public:
    CButton_SP_Edit(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                    const std::string& displayName);
    void UpdateDisplayStateDefault() override;
    LRESULT OnCommand(CMsgInfo& message) override;
    void OpenActionDialog(const std::string& dialog) override;
};

class CButton_SP_Delete : public CButton
{
public:
    using CButton::CButton;
    void UpdateDisplayStateDefault() override;
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_SP_DeleteAll : public CButton
{
public:
    using CButton::CButton;
    void UpdateDisplayStateDefault() override;
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_SP_Undo : public CButton
{
public:
    using CButton::CButton;
    void UpdateDisplayStateDefault() override;
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_SP_Move : public CButton
{
public:
    // `direction` 0 towards the first row ("IncreasePageOrder"), 1 towards the last.
    CButton_SP_Move(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                    const std::string& displayName, INT direction);
    ~CButton_SP_Move() override;

    void UpdateDisplayStateDefault() override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnCommand(CMsgInfo& message) override;
    bool UseToolTip() override { return true; }
    // No caption of its own: the arrow is the button's face.
    void UpdateText() override;

    INT Direction() const { return m_direction; }
    virtual bool CanMove();
    virtual bool Move();
    // Passes every message on; after WM_PAINT the arrow is drawn again.
    LRESULT WindowProc(CMsgInfo& message) override;
    // Draws the arrow of the entry's "*Bitmap:" (of its current option when the entry has none):
    // the disabled arrow (54448 up, 54449 down) when the button cannot move. False, nothing
    // drawn, without a "*Bitmap:".
    virtual bool RepaintBitmap();

    // Set when a move left the focused button unable to move on: the other one takes the focus
    // at its next repaint.
    static bool& MoveFocusFlag();

private:
    // The "*Bitmap:" values: the resource libraries' name and the bitmap id.
    bool ReadBitmapAttribute(std::string& libraries, INT& id);
    bool DrawBitmap(const std::string& libraries, INT id);

    INT m_direction;
};

class CButton_SP_AddCovers : public CButton
{
public:
    using CButton::CButton;
    void OpenActionDialog(const std::string& dialog) override;
};

class CButton_SP_AddInserts : public CButton
{
public:
    using CButton::CButton;
    void UpdateDisplayStateDefault() override;
    void OpenActionDialog(const std::string& dialog) override;
};

class CButton_SP_AddExceptions : public CButton
{
public:
    using CButton::CButton;
    void UpdateDisplayStateDefault() override;
    void OpenActionDialog(const std::string& dialog) override;
};

class CButton_SP_Help : public CButton
{
public:
    using CButton::CButton;
    // Takes the focus once after an undo; the state is the button's own.
    void UpdateDisplayStateDefault() override;

private:
    bool m_focusTaken = false;
};

class CActionBitmap_Covers : public CActionBitmap
{
public:
    using CActionBitmap::CActionBitmap;
};

// The pictures of the inserts and exceptions take clicks only while the list has room.
class CActionBitmap_Inserts : public CActionBitmap
{
public:
    using CActionBitmap::CActionBitmap;
    LRESULT OnSetCursor(CMsgInfo& message) override;
    bool OnClicked(CMsgInfo& message) override;
};

class CActionBitmap_Exceptions : public CActionBitmap
{
public:
    using CActionBitmap::CActionBitmap;
    LRESULT OnSetCursor(CMsgInfo& message) override;
    bool OnClicked(CMsgInfo& message) override;
};

// The classes above in the named-control table.
void RegisterSpecialPagesControls();

} // namespace Zqpf
