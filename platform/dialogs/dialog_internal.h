#pragma once
// The dialog manager's own state, shared by the files of platform/dialogs and the controls that
// ask a dialog for its units. Platform code only.

#include "platform/dialogs/dialog.h"
#include "platform/windowing/window_internal.h"

#include <span>
#include <string>

// What the dialog manager keeps for one dialog window (its window data).
class CDialogData : public CWindowData
{
public:
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 0; // the base units of the font, in pixels
    int baseY = 0;
    int defId = 0;
    HWND savedFocus = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = nullptr; // the owner that the modal loop disabled
    size_t record = 0;            // the index of its PlvDialogRecord
};

// The base units of a font (null: the system font) at the screen's resolution.
bool PlvFontBaseUnits(HFONT font, int* x, int* y);

// Makes a dialog from template bytes (see CreateDialogIndirectParamW); `modal` leaves it hidden
// for the modal loop. *recordIndex (when given) receives the index of its record, also when the
// creation fails.
HWND PlvCreateDialog(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param,
                     bool modal, const std::u16string& templateName, size_t* recordIndex);
