#pragma once
// The settings-interface library plvddm as other programs see it: the result codes and the
// types of its 32 exported DdmDLL_ functions, which a program binds by name after loading the
// library by name (LoadLibrary, GetProcAddress). Texts are in the system code page; sizes are in
// bytes.
//
// A session handle is opaque. The library keeps no global state: all of a session lives in its
// handle, which one thread uses at a time.
//
// Size queries: a function that hands out a variable amount of data takes a pointer to the size
// and a buffer. A null buffer with a size of 0 stores the size needed and answers
// kDdmTooSmall; a null buffer with another size answers kDdmFailed; a buffer smaller than
// needed answers kDdmTooSmall (whether the size is stored then is said per function). The size
// is never changed on success.

#include "platform/types.h"

// Results.
inline constexpr INT32 kDdmOk = 1;
inline constexpr INT32 kDdmNoSuchId = -1;          // the id is not in the setting table
inline constexpr INT32 kDdmHoldsString = -2;       // the setting holds a text
inline constexpr INT32 kDdmHoldsInteger = -3;      // the setting holds an integer
inline constexpr INT32 kDdmTooSmall = -5;          // buffer too small, or a size query's answer
inline constexpr INT32 kDdmTooLarge = -6;          // the value is larger than the setting's room
inline constexpr INT32 kDdmHoldsLogFont = -7;      // the setting holds a LOGFONT
inline constexpr INT32 kDdmWrongSize = -8;         // DEVMODE or handle image of another size
inline constexpr INT32 kDdmOtherSession = -9;      // the handle image is another session's
inline constexpr INT32 kDdmFailed = -10;           // null argument, open, escape or other failure
inline constexpr INT32 kDdmNoMarkingData = -11;    // the session has no document-marking data
inline constexpr INT32 kDdmNotSupported = -12;     // not on this back end; not a PostScript printer
inline constexpr INT32 kDdmUnknownKind = -19;      // the list kind is not supported
inline constexpr INT32 kDdmNoMarginEntry = -21;    // no paper-margin entry of that name
inline constexpr INT32 kDdmNoWatermark = -22;      // no watermark of that name
inline constexpr INT32 kDdmOtherBlock = -24;       // a settings block of another driver, or malformed
inline constexpr INT32 kDdmPostScriptBusy = -25;   // another PostScript session is opening
inline constexpr INT32 kDdmPrinterNotOpened = -26; // -27 to -34: the device configuration's 1 to 8

// The interface version, answered for the setting id kDdmVersionId on any handle.
inline constexpr DWORD kDdmInterfaceVersion = 0x01020001;
inline constexpr WORD kDdmVersionId = 40963;
// The four margins of the current paper-margin entry: left, right, top, bottom.
inline constexpr WORD kDdmMarginLeftId = 545;
inline constexpr WORD kDdmMarginRightId = 546;
inline constexpr WORD kDdmMarginTopId = 547;
inline constexpr WORD kDdmMarginBottomId = 548;

// List kinds.
inline constexpr INT32 kDdmListIds = 1;
inline constexpr INT32 kDdmListWatermarks = 2;
inline constexpr INT32 kDdmListMargins = 4;
// The access-library back end's further kinds (2 are stamps there).
inline constexpr INT32 kDdmListFaxSenders = 3;
inline constexpr INT32 kDdmListFaxAddresses = 5; // a name is a pointer to a 16-bit record number
inline constexpr INT32 kDdmListFaxSenders2 = 7;

// Opening modes and the flags of the DEVMODE functions.
inline constexpr DWORD kDdmModePrinter = 0; // the printer's defaults
inline constexpr DWORD kDdmModeUser = 1;    // the current user's defaults
inline constexpr DWORD kDdmDevmodeAnsi = 1;
inline constexpr DWORD kDdmDevmodeWithFile = 2;

// The size of an escape session's handle image (DdmDLL_ExtractData).
inline constexpr DWORD kDdmEscapeImageSize = 288;

extern "C" {
using PFN_DdmDLL_Initialize = void* (*)(const char* printerName);
using PFN_DdmDLL_InitializeEx = void* (*)(const char* printerName, DWORD mode);
using PFN_DdmDLL_InitializeExSpecialOne = void* (*)(const char* printerName, DWORD mode, INT32* result);
using PFN_DdmDLL_Termination = INT32 (*)(void* handle);
using PFN_DdmDLL_GetValue = INT32 (*)(void* handle, WORD id, DWORD* value);
using PFN_DdmDLL_SetValue = INT32 (*)(void* handle, WORD id, DWORD value);
using PFN_DdmDLL_GetStringData = INT32 (*)(void* handle, WORD id, char* buffer, DWORD* size);
using PFN_DdmDLL_GetLogFontData = INT32 (*)(void* handle, WORD id, void* buffer, DWORD* size);
using PFN_DdmDLL_SetStringData = INT32 (*)(void* handle, WORD id, const char* data, DWORD size);
using PFN_DdmDLL_SetLogFontData = INT32 (*)(void* handle, WORD id, const void* data, DWORD size);
using PFN_DdmDLL_ExtractDevmode = INT32 (*)(void* handle, DWORD* size, void* buffer);
using PFN_DdmDLL_ExtractDevmodeEx = INT32 (*)(void* handle, DWORD* size, void* buffer, DWORD flags, void* reserved);
using PFN_DdmDLL_ReplaceDevmode = INT32 (*)(void* handle, DWORD size, const void* buffer);
using PFN_DdmDLL_ReplaceDevmodeEx = INT32 (*)(void* handle, DWORD size, const void* buffer, DWORD flags,
                                              void* reserved);
using PFN_DdmDLL_ExtractData = INT32 (*)(void* handle, DWORD* size, void* buffer);
using PFN_DdmDLL_ReplaceData = INT32 (*)(void* handle, DWORD size, const void* buffer);
using PFN_DdmDLL_GetNQDData = INT32 (*)(void* handle, DWORD* size, void* buffer);
using PFN_DdmDLL_SetNQDData = INT32 (*)(void* handle, DWORD size, const void* data);
using PFN_DdmDLL_GetFontTable = INT32 (*)(void* handle, DWORD* size, void* buffer);
using PFN_DdmDLL_SetFontTable = INT32 (*)(void* handle, DWORD size, const void* data);
using PFN_DdmDLL_GetDDMSetting = INT32 (*)(void* handle, DWORD* size, void* buffer);
using PFN_DdmDLL_SetDDMSetting = INT32 (*)(void* handle, DWORD size, const void* data);
using PFN_DdmDLL_GetSupportIDList = INT32 (*)(void* handle, INT32 kind, DWORD* size, WORD* count, WORD* ids);
using PFN_DdmDLL_GetSupportNameList = INT32 (*)(void* handle, INT32 kind, DWORD* size, char* buffer);
using PFN_DdmDLL_AccessibleData = INT32 (*)(void* handle, INT32 kind, const char* name, void* reserved);
using PFN_DdmDLL_ApplyData = INT32 (*)(void* handle, INT32 kind, const char* name, void* reserved);
using PFN_DdmDLL_DeleteData = INT32 (*)(void* handle, INT32 kind, const char* name, void* reserved);
using PFN_DdmDLL_DeleteAllData = INT32 (*)(void* handle, INT32 kind);
using PFN_DdmDLL_SaveData = INT32 (*)(void* handle);
using PFN_DdmDLL_SaveDataForUser = INT32 (*)(void* handle);
using PFN_DdmDLL_UpdateDeviceOptions = INT32 (*)(void* handle, const char* address, const char* community);
using PFN_DdmDLL_EncryptString = INT32 (*)(const void* context, WORD method, void* reserved, const char* source,
                                           WORD sourceSize, char* output, WORD* outputSize);
}
