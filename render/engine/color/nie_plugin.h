#pragma once
// The seven entry points of the outside colour-conversion plug-in, as the renderer calls them.
// The plug-in is a library the device description names; it answers through the handle that
// NIE_LoadNIE32 returns. Pixels are three bytes in blue, green, red order; a non-zero answer is an
// error, except that NIE_CreateParam_End32 answers 1 when there is nothing to convert.

#include "platform/types.h"

extern "C" {
using PFN_NIE_LoadNIE32 = void* (*)(const WCHAR* path);
using PFN_NIE_FreeNIE32 = LONG (*)(void* handle);
using PFN_NIE_CreateParam_Begin32 = LONG (*)(void* handle, BYTE mode);
using PFN_NIE_CreateParam32 = LONG (*)(void* handle, const BYTE* pixels, LONG width, LONG height);
using PFN_NIE_CreateParam_End32 = LONG (*)(void* handle);
using PFN_NIE_DeleteParam32 = LONG (*)(void* handle);
using PFN_NIE_ColorConvert32 = LONG (*)(void* handle, const BYTE* source, BYTE* destination, LONG width, LONG height);
}
