#pragma once
// The device-data record of a renderer context, and the effective parameter read.
//
// The record bundles the two open files of the model's device data set (XLDddFile.h), so that
// a caller opens them with one call from the printer handle and releases them with one call.
// The renderer context keeps the one it opens when it is created; other operations open
// short-lived ones.

#include "render/engine/devdata/XLDddFile.h"

#include "platform/types.h"

#include <string>

struct XLPDEV;

struct XLDeviceData
{
    XLDddFile keys;   // the ".ddd"
    XLDddFile values; // the ".cdd"
};

// The device-data set of the printer's driver (the first ".ddd" among its dependent files and
// its ".cdd") in a new record, or null when it cannot be found or opened. Free it with
// XLFreeDeviceData.
XLDeviceData* XLLoadDeviceData(HANDLE printer);
// Closes both files and frees the record; null does nothing.
void XLFreeDeviceData(XLDeviceData* data);

// The failure value of XLGetEffectiveParam.
inline constexpr UINT_PTR kXLParamUnavailable = 0xFFFFFFFF;

// Parameter `id` read with the caller's type and size (type 3 with size 2 for a 16-bit value,
// type 1 with size 4 for a flag, type 6 with size 8 for a text), through the parameter engine
// with its special and dependency rules: the number zero-extended, or the text's pointer;
// kXLParamUnavailable when it cannot be read (for an identifier the tables do not know, too).
UINT_PTR XLGetEffectiveParam(XLPDEV* pdev, WORD id, WORD type, DWORD size);
// Text parameter `id` read so (type 6, size 8) and copied; empty when it cannot be read.
std::u16string XLGetEffectiveText(XLPDEV* pdev, WORD id);
