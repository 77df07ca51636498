#pragma once
// CWaterMarkList: the watermarks the user can choose, the printer model's predefined ones first
// (the description's "WaterMarkDefaultList"), then the user's own (kept in the user's registry),
// over the two stores of the document events' watermarks.
//
// One list per printer model and driver user key: GetInstance answers, under a lock, the list of
// the caller's printer (its model's predefined marks, its driver's user key), made on first use
// and kept until the process ends. It holds only the two stores and no facade, so every call sees
// the registry as it is, and a printer of another model or driver in the same process lists and
// keeps its own marks. The user interface's watermark tab, menu and summary, the watermark
// editor and the main job's watermark commands use it.
//
// Also here: the step that brings a document's watermark into line with the user's list when a
// watermark tab becomes active (ReconcileCurrentWatermark), the copy of the page settings that the
// watermark preview shows (SetWatermarkPreviewSettings), and the display information of the list
// of names (CDspInfo_WaterMarkList).

#include "ui/controls/info/CDspInfo.h"

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class CWaterMarkPreDef;
class CWaterMarkUserDef;
class IDataMgr;

class CWaterMarkList
{
public:
    // The list of `data`'s printer; never null.
    static CWaterMarkList* GetInstance(IDataMgr* data);

    CWaterMarkList(CWaterMarkPreDef* predefined, CWaterMarkUserDef* user);
    virtual ~CWaterMarkList();

    virtual bool IsPredefined(const std::u16string& name);
    virtual bool IsUserDefined(const std::u16string& name);
    virtual bool Exists(const std::u16string& name);
    // False when "wmName" is no user watermark; else whether its stored values differ.
    virtual bool IsCurrentChanged(IDataMgr* data);
    // E_FAIL when "wmName" is no user watermark; else the settings stored under it (or, with
    // `revert`, the stored values set again).
    virtual HRESULT StoreOrRevertCurrent(IDataMgr* data, bool revert);
    // The editor's settings to their defaults, then the watermark `name` (none for an empty
    // name) made current. E_FAIL for a name neither store has.
    virtual HRESULT Select(IDataMgr* data, const std::u16string& name);
    // E_FAIL for an empty name, a name that is no user watermark, or a store that fails; else
    // no watermark is selected afterwards.
    virtual HRESULT DeleteUserDefined(IDataMgr* data, const std::u16string& name);
    // E_FAIL when the user store cannot delete every watermark; else no watermark is selected
    // afterwards.
    virtual HRESULT DeleteAllUserDefined(IDataMgr* data);
    // E_FAIL for an empty or a predefined name; else the user store's save.
    virtual HRESULT SaveUserDefined(IDataMgr* data, const std::u16string& name);
    // The predefined count and the user store's room.
    virtual UINT GetCapacity(IDataMgr* data);
    virtual UINT GetUserCapacity(IDataMgr* data);
    virtual UINT GetCount();
    // The predefined names, then the user's; E_FAIL (without predefined names) when the user
    // store cannot be read.
    virtual HRESULT GetNames(std::vector<std::u16string>& names);
    // Every setting of the editor dialog "DLG_D026_EditWatermark" to its default.
    virtual void ResetEditorSettings(IDataMgr* data);

private:
    CWaterMarkPreDef* m_predefined;
    CWaterMarkUserDef* m_user;
};

// When "wmName" names a watermark neither store has, it is added to the user's when there is
// room (notice 4063/4064), else refused and no watermark selected (4065/4066); a user
// watermark whose settings changed is stored on OK of message 31 and reverted otherwise.
void ReconcileCurrentWatermark(IDataMgr* data, HWND owner);
// "wmPreviewInColor" to its default, "wmPreviewPaperSize" and "wmPreviewOrientation" to the
// current paper size and orientation; a step whose read fails is skipped.
void SetWatermarkPreviewSettings(IDataMgr* data);

// The names of the watermark list as options, entry 0 standing for no watermark (the display
// name of "Watermark"'s default option); bound to "Watermark", selected by "wmName".
class CDspInfo_WaterMarkList : public CDspInfo_Select
{
public:
    explicit CDspInfo_WaterMarkList(IDataMgr* data);

    bool SetFeature(const std::string& name) override;
    bool UpdateOptionStates() override;
    // The entry that "wmName" names (entry 0 when none, which also selects no watermark).
    bool ReloadValue() override;
    bool ApplyValue() override { return false; }
    // Makes the entry's watermark current and "Watermark" "None" through the rules.
    bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex) override;

    virtual void FillOptions();
};

} // namespace Zqpf
