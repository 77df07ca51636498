#pragma once
// Helpers the system's controls share. Platform code only.

#include "platform/controls/controls.h"
#include "platform/utf.h"
#include "platform/windowing/window_internal.h"

#include <string>
#include <string_view>

// Tells the parent a notification: WM_COMMAND with (id, code) and the control, sent.
void PlvNotifyParent(HWND control, WORD code);
// Sends WM_NOTIFY to a window with a header filled for the control (`header` leads a larger
// record); answers the window's result.
LRESULT PlvNotify(HWND to, HWND control, NMHDR& header, UINT code);

// Text measured in a font (null: the system font) on the screen.
int PlvTextWidth(HFONT font, std::u16string_view text);
// The font's tmHeight on the screen.
int PlvFontHeight(HFONT font);

// A DRAWITEMSTRUCT sent as WM_DRAWITEM to `to` with a DC of `window` for the call, the
// window's font (WM_GETFONT) selected into it.
void PlvSendDrawItem(HWND to, HWND window, UINT type, UINT id, UINT item, UINT action, UINT state, const RECT& rect,
                     ULONG_PTR data);

// The one plain look of the system's controls.
//
// Asks the parent for the control's colours (WM_CTLCOLORSTATIC, EDIT, BTN or LISTBOX with the
// DC, as the system does) and answers its brush: the parent's answer, or the system colour's.
HBRUSH PlvControlColors(HWND control, HDC dc, UINT message);
// Draws a control's text in its font: transparent, in the DC's text colour, or etched grey when
// the control is disabled.
void PlvDrawControlText(HWND control, HDC dc, HFONT font, std::u16string_view text, RECT rect, UINT format);
// Draws a bitmap (IMAGE_BITMAP) or icon (IMAGE_ICON) centred in a rectangle; nothing for a
// null image.
void PlvDrawImage(HDC dc, HANDLE image, WPARAM type, const RECT& rect);

// A small filled triangle pointing up, down, left or right, centred in a rectangle, in the button
// text colour (grey when disabled): the arrows of combo boxes and up-downs.
enum class EPlvArrow
{
    Up,
    Down,
    Left,
    Right,
};
void PlvDrawArrow(HDC dc, const RECT& rect, EPlvArrow direction, bool enabled);
// A push button's face: the face colour inside a raised edge (sunken while pushed).
void PlvDrawButtonFace(HDC dc, RECT rect, bool pushed);

// The row a list's navigation key (the arrows up and down, page up and down, Home, End) moves
// the selection to from row `at` (-1: none), with `rows` rows in view and `count` in all; false
// for any other key. The caller keeps the row within the list.
bool PlvListKeyTarget(WPARAM key, int at, int rows, int count, int& target);

// A text field that may be a string id of the module (IS_INTRESOURCE): the text, or the string
// (empty when the module has none of that id).
std::u16string PlvResourceText(HINSTANCE module, LPCWSTR text);

// The text of a resource id held in a title that begins with 0xFFFF; 0 for a plain title.
WORD PlvOrdinalTitle(LPCWSTR title);

// Internal message of the tool tips' relay (TTM_RELAYEVENT): a control that relays another
// window's messages answers 1 to eat a keyboard message.
inline constexpr UINT kPlvRelayEvent = WM_USER + 7;

// The combo box side of its "ComboLBox" (combobox.cpp): a row picked with the mouse, and a click
// outside the dropped list.
void PlvComboListPicked(HWND combo, int index);
void PlvComboListDismissed(HWND combo);
