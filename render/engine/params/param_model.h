#pragma once
// The parameter engine's one door into the settings model of a context: the settings-interface
// device model manager of its plug-in PDEV, asked by setting identifier with no DEVMODE (the
// manager reads and writes its own current settings). Each answers false when the context has
// no plug-in PDEV or no manager, or when the manager has no answer.

#include "platform/types.h"

struct XLPDEV;

// The integer value of `id` (GetDdmIntValue).
bool XLModelGetInt(XLPDEV* pdev, WORD id, DWORD* value);
// The text of `id` (GetDdmDataNode): a pointer into the adapter's storage, valid while the
// manager lives.
bool XLModelGetText(XLPDEV* pdev, WORD id, const WCHAR** text);
// Stores the integer value of `id` (SetDdmIntValue).
bool XLModelSetInt(XLPDEV* pdev, WORD id, DWORD value);
// True when the settings model keeps `id` in a feature marked "*Security: Encrypt".
bool XLModelIsSecret(XLPDEV* pdev, WORD id);
