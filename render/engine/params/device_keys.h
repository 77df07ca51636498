#pragma once
// Renderer modes from device-description keywords, and the driver's per-user registry root.
//
// Each reader asks the plug-in PDEV of the context for its keyword (OemGetDeviceKeyword, into
// a 256-byte ANSI buffer) and compares the value whole and case-sensitively. Each answers 0
// when the keyword was read and understood, 1 otherwise, and leaves its output unchanged
// unless it answers 0; a context without a plug-in PDEV answers 1.

#include "platform/types.h"

struct XLPDEV;

// "*RMColorDevice:": "BW" 1, "COLOR" 2, "COLORONLY" 18 into *value. Callers other than the
// context's creation preset their byte to 0xFF to see whether the keyword was understood.
int XLReadColorDeviceKey(XLPDEV* pdev, BYTE* value);
// "*RMDeviceMode:": "PRINTER" 0, "DIRECTFAX" 1, "PRINTER_MN" 2, "MF_MN" 3.
int XLReadDeviceModeKey(XLPDEV* pdev, DWORD* value);
// which = 1 "*RMNieDLL:", 4 "*RMNieIFDLL:", 5 "*RMMMRDLL:" (others answer 1): the value as a new
// UTF-16 text in *text, which the caller frees with XLFreeBuffer.
int XLReadRenderDllKey(XLPDEV* pdev, int which, WCHAR** text);
// "*RMFontStream:" as a decimal integer (leading white space and a sign allowed; it stops at
// the first non-digit; 0 without digits).
int XLReadFontStreamKey(XLPDEV* pdev, LONG* value);

// The driver's per-user registry root of the context's printer ("Software\" and the
// description's "*RegSubKey:") with a backslash appended, at most 512 characters, as a new
// zero-filled text in *root (freed with XLFreeBuffer); 0, or 1 (and *root null) when it is
// empty or cannot be had.
int XLGetUserRegistryRoot(XLPDEV* pdev, WCHAR** root);

// True on system version 5.1 and later.
bool XLIsWindowsXPOrLater();

// "*CapSupport_FONTHDR_WO_METRICS:": "True" sets *value, any other text clears it.
int XLReadFontHeaderMetricsKey(XLPDEV* pdev, bool* value);
