#pragma once
// What the owner-drawn option rows of list and combo boxes share: the colours of a row by its
// drawing state, and the small state icons of the options the rules constrain (the system's
// warning icon for an option they do not allow, the "Layout" library's marked icon 28709 for a
// marked one, the system's information icon for one whose choice they announce).

#include "platform/controls/controls.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

// The marked-option icon of the "Layout" library.
inline constexpr WORD kMarkedOptionIcon = 28709;

// The text colour of a row: grey when disabled, the highlight text colour when selected, else
// unchanged. Answers the colour it replaced.
COLORREF SetRowTextColor(HDC dc, UINT itemState);
// The ground of a row: its rectangle filled with the highlight colour when it is selected (the
// face colour when it is also disabled), else with the DC's background colour. Answers the DC's
// background colour.
COLORREF FillRowBackground(const DRAWITEMSTRUCT& item);

// Icon `id` from the "Layout" library at `width` × `height` (0: its own size; shared, never
// destroyed); null when the library or the icon cannot be found.
HICON LoadLayoutIcon(IDataMgr* data, WORD id, int width = 0, int height = 0);

// The marked icon from the "Layout" library at `width` × `height` (shared, never destroyed); null
// when the library or the icon cannot be found.
HICON LoadMarkedIcon(IDataMgr* data, int width, int height);

// A system icon (IDI_WARNING, IDI_INFORMATION) scaled down to `width` × `height`; the caller
// destroys it. Null when it cannot be made.
HICON LoadScaledSystemIcon(LPCWSTR id, int width, int height);

} // namespace Zqpf
