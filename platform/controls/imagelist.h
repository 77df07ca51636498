#pragma once
// Image lists (comctl32): same-sized small images that a list view draws beside its rows.
//
// ImageList_Create makes an empty list for images of cx x cy pixels (the flags, ILC_MASK and
// ILC_COLORn, and the growth counts are accepted; every image is drawn as its icon is).
// ImageList_ReplaceIcon with index -1 appends the icon and answers its index; an index of the
// list replaces that image; -1 for a list or icon that is none, or another index. The list keeps
// the icon handle, not a copy of its pixels: the icon must last as long as the list (a shared
// icon, LR_SHARED, does). ImageList_Destroy frees the list (FALSE for a handle that is no
// list); a list view never frees the lists it is given (as with LVS_SHAREIMAGELISTS), so its
// owner takes it out of the view (LVM_SETIMAGELIST with null) before freeing it.
//
// LVM_SETIMAGELIST (wParam LVSIL_SMALL, lParam the list or null) answers the previous list. In
// report mode the view draws a row's image (its LVIF_IMAGE index) at the left of column 0, 2
// pixels in and centred in the row, and the column's text after it; an index the list lacks
// leaves the place empty.

#include "platform/gdi.h"

struct PlvImageList;
using HIMAGELIST = PlvImageList*;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr WPARAM LVSIL_NORMAL = 0;
inline constexpr WPARAM LVSIL_SMALL = 1;
inline constexpr UINT LVM_SETIMAGELIST = 0x1000 + 3;
inline constexpr UINT LVM_GETIMAGELIST = 0x1000 + 2;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Draws image `index` at (x, y) in the list's size; FALSE for no such image.
BOOL PlvImageList_DrawAt(HIMAGELIST list, int index, HDC dc, int x, int y);
// The list's image size; FALSE for a handle that is no list.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
