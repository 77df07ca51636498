#pragma once
// The document-marking library ("Quenlia Basic": hidden marks in printed pages), an optional
// outside library that its own installer registers on the machine.
//
// Machine registry, HKEY_LOCAL_MACHINE "SOFTWARE\Tamsa Ordell\Quenlia Basic":
//   - "DRVIFInstallPath" (REG_SZ, at most 256 characters): the library's full path. A path
//     that is not fully qualified counts as no installation (it would go through the search
//     path);
//   - sub key "PRINTERS": values named "TYPE_<digit>..." whose data list the printer drivers
//     that the library serves, each name in double quotes.
//
// A marking cycle runs from QuenliaCreateHandle, which loads the library, to
// QuenliaReleaseHandle, which releases it. The library's module handle is one for the process:
// a second cycle started before the first ends replaces the handle the wrappers use (each load
// and release still pairs with the system's reference count). Every other wrapper looks its
// entry up by name at each call and calls it; when no library is loaded or the entry is
// missing it answers its fixed value without a call: null or 0, -1 for the size and count
// queries, and -1 with a warning for the dialog and the conflict check (which also warn when
// the entry answers -1). The warning,
// "予期しないエラーが発生しました。\n[隠し印刷の設定]の変更は破棄されます。" with the caption "警告" (OK
// button, exclamation icon), is shown only when a parent window is given. Nothing else is shown or raised.
//
// The process-wide state (the kernel procedures used to load and release the library, and the
// library's handle) is not locked; cycles run on the thread of the sheet or document event
// that starts them.

#include "platform/types.h"

namespace Zqpf {

// True when "DRVIFInstallPath" can be read, is fully qualified and names an existing file.
bool IsQuenliaInstalled();
// True when a "PRINTERS" value whose name contains "TYPE_" and has a decimal digit as its sixth
// character lists `driverName` (ANSI): its first occurrence in the data must have a double
// quote right before and right after it. False for a null name and a missing key.
bool IsQuenliaPrinter(const char* driverName);

// Loads the library and calls "ZQNQD_CreateHandle" (printer name, model name, language name,
// language version); its handle, with the library kept loaded. Null, with nothing loaded, when
// the installation, the library, the entry or the handle is missing.
HANDLE QuenliaCreateHandle(const char* printerName, const char* modelName, const char* language,
                           unsigned version);
// "ZQNQD_ReleaseHandle" (handle), then the library is released; the entry's answer, or 0.
int QuenliaReleaseHandle(HANDLE handle);
// "ZQNQD_DisplayUI": the marking dialog over `parent` with the settings buffer; 1 means the
// user confirmed and `*markingOn` tells whether marking is on. -1 (and the warning) when the
// entry is missing or answers -1.
int QuenliaDisplayUI(HANDLE handle, HWND parent, void* settings, unsigned size, BOOL* markingOn);
// "ZQNQD_GetSizeOfSettings": the size the dialog's settings buffer needs; -1 when missing.
int QuenliaGetSizeOfSettings(HANDLE handle);
// "ZQNQD_SetNQDSettings"; 0 when missing.
int QuenliaSetSettings(HANDLE handle, const void* data, unsigned size, const void* data2, int size2);
// "ZQNQD_CheckConflict"; -1 (and the warning) when the entry is missing or answers -1.
int QuenliaCheckConflict(HANDLE handle, void* driverSettings, const void* data, unsigned size, HWND parent);
// "ZQNQD_GetNumOfIDs"; -1 when missing.
int QuenliaGetNumOfIDs(HANDLE handle);
// "ZQNQD_GetIDList" (the caller's array of identifier records); 0 when missing.
int QuenliaGetIDList(HANDLE handle, void* records);
// "ZQNQD_SetDriverSettings"; 0 when missing.
int QuenliaSetDriverSettings(HANDLE handle, void* driverSettings);
// "ZQNQD_GetNumOfOutputs"; -1 when missing.
int QuenliaGetNumOfOutputs(HANDLE handle);
// The rendering plug-in's two: "ZQNQD_SetJobInfo" (the job information block) and
// "ZQNQD_AddTM" (job stream file, output file, job record, output number); 0 when missing.
int QuenliaSetJobInfo(HANDLE handle, void* jobInfo);
int QuenliaAddTM(HANDLE handle, const char* jobFile, const char* outputFile, void* jobRecord, int output);

} // namespace Zqpf
