/*
 * Gives owner-drawn rows their colours and state icons. Both colour helpers hand back a colour
 * taken from the DC, so a caller can put it back once the row is drawn. The layout icons are found
 * by asking the data manager for the library and then for the module that holds the icon.
 */
#include "ui/controls/lists/option_rows.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace Zqpf {

COLORREF SetRowTextColor(HDC dc, UINT itemState)
{
    // Disabled is tested before selected, so a row that is both gets grey text, matching the face
    // colour FillRowBackground gives it.
    if (itemState & ODS_DISABLED) return SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (itemState & ODS_SELECTED) return SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    return GetTextColor(dc);
}

COLORREF FillRowBackground(const DRAWITEMSTRUCT& item)
{
    const COLORREF previous = GetBkColor(item.hDC);
    COLORREF fill = previous;
    if (item.itemState & ODS_SELECTED)
        fill = GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_BTNFACE : COLOR_HIGHLIGHT);
    const HBRUSH brush = CreateSolidBrush(fill);
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    return previous;
}

HICON LoadLayoutIcon(IDataMgr* data, WORD id, int width, int height)
{
    std::u16string libraries;
    if (!data || !data->GetDefaultResourceDLL("Layout", libraries)) return nullptr;
    const HMODULE module = data->FindResourceModule(libraries, id, RT_GROUP_ICON);
    if (!module) return nullptr;
    // LR_SHARED leaves the handle with the system, which is why callers must not destroy it.
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, LR_SHARED));
}

HICON LoadMarkedIcon(IDataMgr* data, int width, int height)
{
    return LoadLayoutIcon(data, kMarkedOptionIcon, width, height);
}

HICON LoadScaledSystemIcon(LPCWSTR id, int width, int height)
{
    HICON icon = nullptr;
    return SUCCEEDED(LoadIconWithScaleDown(nullptr, id, width, height, &icon)) ? icon : nullptr;
}

} // namespace Zqpf
