#pragma once
// The shell's bridges from the renderer into the settings model of a plug-in PDEV.
//
// The renderer reads device-description keywords, option attributes and the name of its
// resource-string library through these calls instead of holding the model itself. Each
// answers 0 and leaves its buffer untouched without a plug-in PDEV, without a settings model,
// when the value is missing, or when the value and its terminator do not fit the buffer (a
// value is never cut).

#include "platform/types.h"

class COemPDEVUni;

// The value of the device-description keyword `keyword` (ANSI, "*RMColorDevice:" for example;
// the model's global attribute text) copied into `buffer` (`size` bytes) with its terminator;
// 1 on success.
int OemGetDeviceKeyword(COemPDEVUni* pdev, const char* keyword, DWORD size, char* buffer);

// The value of the attribute `key` ("*MinValue:", "*MaxValue:", "*CustomizeFlag:") of the
// current option of `feature`, its first value copied into `buffer` (`size` bytes) with its
// terminator; 1 on success.
int OemGetOptionKeyword(COemPDEVUni* pdev, const char* feature, const char* key, DWORD size, char* buffer);

// The file name of the resource-string library into `buffer` (260 characters with the
// terminator): the printer's data value "ResourseStringdll" when it holds a text, else the
// first library of the description's default string library list. 1 on success. The name is
// handed on as found; the loader accepts only a bare file name (XLLoadResourceModule).
int OemGetResourceStringDll(COemPDEVUni* pdev, WCHAR* buffer);

// The room of OemGetResourceStringDll's buffer, in characters with the terminator.
inline constexpr size_t kOemResourceDllChars = 260;
