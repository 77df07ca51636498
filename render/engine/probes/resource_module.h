#pragma once
// The resource-string library of the renderer and the renderer module's own folder.
//
// The library holds the model's texts (dialog captions and messages, numbers such as string
// 8308, glyph data). It is loaded once per process, as data (its code never runs), and counted:
// every EnablePDEV takes a reference and every DisablePDEV (or failed EnablePDEV) drops one;
// the last release frees it. Its name comes from the printer's data or the device description
// (OemGetResourceStringDll), which other people may write, so only a bare file name is taken
// and only from the renderer module's own folder: a name with a separator, a drive or "..", or
// one whose full path would not fit 260 characters, loads nothing. Lock 1 guards the handle,
// the count and the cached folder.

#include "platform/types.h"

#include <string>

class COemPDEVUni;

// Takes one reference on the library, loading it at the first; nothing when it cannot be
// loaded (the renderer then works without its texts).
void XLLoadResourceModule(COemPDEVUni* pdev);
// Drops one reference; the last one frees the library.
void XLReleaseResourceModule();
// Frees the library whatever its count and forgets the cached folder, as the renderer module is
// unloaded (before its locks are deleted): nothing may use the library at the same time.
void XLFreeResourceModuleState();
// The library's handle, null when it is not loaded. Borrowed: valid while a reference is held.
HMODULE XLGetResourceModule();

// String `id` of `module` (the library, or another resource module), at most 256 characters;
// the empty text when the module is null or has no such string.
std::u16string XLLoadResourceText(HMODULE module, UINT id);

// The renderer module's folder with its trailing backslash into `buffer` (`size` characters),
// cut to fit with a terminator; 1, or 0 when the module's file name cannot be had (or `buffer`
// is null or `size` 0).
int XLGetModuleDirectory(WCHAR* buffer, DWORD size);

// The number held by string 8308 of the library (at most 4 characters, decimal) in *value; 0
// when the string is missing or holds no number (*value then 0).
int XLReadResourceNumber(DWORD* value);
