#pragma once
// Test support for the pictures: a picture's window painted over a coloured background, as the
// dialog's colour lies under it.

#include "platform/gdi.h"
#include "platform/window.h"

namespace plvtest {

// Fills the window's client area with `colour` and has the picture paint over it, twice: a
// single picture moves to its size at its first paint, and the second one covers it.
inline void PaintOverColour(HWND picture, COLORREF colour)
{
    for (int pass = 0; pass < 2; ++pass) {
        const HDC dc = GetDC(picture);
        RECT all{0, 0, 400, 400};
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(picture, dc);
        InvalidateRect(picture, nullptr, FALSE);
        UpdateWindow(picture);
    }
}

} // namespace plvtest
