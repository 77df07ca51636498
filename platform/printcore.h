#pragma once
// Records of the print core's helper interfaces that the framework's device models take and
// pass on unchanged.

#include "platform/types.h"

// One feature and the option to set it to, as the core helpers' SetOptions take them: two
// narrow keyword texts owned by the caller.
struct PRINT_FEATURE_OPTION
{
    LPCSTR pszFeature;
    LPCSTR pszOption;
};
static_assert(sizeof(PRINT_FEATURE_OPTION) == 2 * sizeof(void*));
