#include "render/engine/params/param_model.h"

// No settings-interface manager is reachable yet: every question goes to the default images.
bool XLModelGetInt(XLPDEV*, WORD, DWORD*)
{
    return false;
}

bool XLModelGetText(XLPDEV*, WORD, const WCHAR**)
{
    return false;
}

bool XLModelSetInt(XLPDEV*, WORD, DWORD)
{
    return false;
}

bool XLModelIsSecret(XLPDEV*, WORD)
{
    return false;
}
