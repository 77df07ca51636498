#pragma once
// The control context of the favourites' save and load dialogs: what their name box, list and
// delete button share while the dialog is open.
//
// CFavoriteUIInfo holds the dialog's limits: the name box's dialog item, the length of a name
// (the "*MaxLength:" and "*MinLength:" of "SettingName", 0 without them), the number of favourites
// that may be stored (the options of "SettingNameSelect" less one, compared unsigned), and whether
// the name box must fill its list again (set at construction).
//
// CFavoriteUIInfo has no virtual destructor (its owner frees it), so nothing derives from it.
//
// CDspFavoriteInfo owns the names of the printer's stored favourites (CFavoriteRegInfo) and the
// CFavoriteUIInfo; the dialog owns it, and the controls made with it keep both parts without
// owning them. One UI thread.

#include "platform/types.h"

#include <memory>

namespace Zqpf {

class CFavoriteRegInfo;
class IDataMgr;

class CFavoriteUIInfo final
{
public:
    CFavoriteUIInfo(IDataMgr* data, INT controlId);
    ~CFavoriteUIInfo();

    virtual INT GetControlId() const;
    virtual INT GetMaxLength() const;
    virtual INT GetMinLength() const;
    virtual UINT GetMaxCount() const;
    virtual bool IsRefillNeeded() const;
    virtual void SetRefillNeeded(bool needed);

private:
    INT m_controlId;
    INT m_maxLength = 0;
    INT m_minLength = 0;
    INT32 m_maxCount = 0;
    BYTE m_refillNeeded = 1;
};

class CDspFavoriteInfo
{
public:
    // `controlId`: the dialog item of the name box; `printer`: whose favourites are listed.
    CDspFavoriteInfo(IDataMgr* data, INT controlId, HANDLE printer);
    virtual ~CDspFavoriteInfo();
    CDspFavoriteInfo(const CDspFavoriteInfo&) = delete;
    CDspFavoriteInfo& operator=(const CDspFavoriteInfo&) = delete;

    CFavoriteRegInfo* RegInfo() const { return m_regInfo.get(); }
    CFavoriteUIInfo* UIInfo() const { return m_uiInfo.get(); }

private:
    std::unique_ptr<CFavoriteRegInfo> m_regInfo;
    std::unique_ptr<CFavoriteUIInfo> m_uiInfo;
};

} // namespace Zqpf
