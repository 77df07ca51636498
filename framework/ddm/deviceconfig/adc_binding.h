#pragma once
// The binding to the outside device configuration library that the description's
// "*DriverADCDLL:" names (in the folder of the driver's files). The library finds and selects
// the printer on the network and answers its installed options and the paper in its trays; it
// exports C entry points named "ZQZADC_...".
//
// One library path serves the process: the first one given is kept, and a different one later
// is refused, so that a run never mixes two libraries. A path that does not fit the system's
// 260-character buffer whole is refused too (a cut path could name another file).
//
// Every stub takes the loader functions of "KERNEL32" (once), loads the library by its path
// (LoadLibraryExA, LOAD_WITH_ALTERED_SEARCH_PATH), calls its entry and frees it again. A device
// handle made by AdcOpenDevice points into the library, so that open also keeps one reference
// of its own until the AdcCloseDevice of that handle: the library is never unloaded under an
// open device. A stub that cannot reach its entry answers 1 (AdcOpenDevice: a null handle).
// Result codes: 0 and 8 are success, anything else the library's failure code.
//
// The path, the loader functions and the held references are guarded by one lock: the
// settings-interface escape runs its configuration on its own thread beside a sheet.

#include "platform/types.h"

#include <cstddef>

namespace Zqpf {

using ADC_HANDLE = void*;

// The input-tray record: a 576-byte buffer, of which these fields are read.
inline constexpr size_t kAdcTrayRecordSize = 576;
inline constexpr size_t kAdcTrayWidthOffset = 8;    // 32-bit signed
inline constexpr size_t kAdcTrayLengthOffset = 12;  // 32-bit signed
inline constexpr size_t kAdcTrayTypeOffset = 424;   // 64-byte narrow text
inline constexpr size_t kAdcTrayColorOffset = 488;  // 64-byte narrow text
inline constexpr size_t kAdcTrayMediumOffset = 552; // 32-bit signed, extended records only
inline constexpr size_t kAdcTrayNameSize = 64;
// A call's result counts as success when it is 0 or the second success code 8.
inline bool AdcSucceeded(INT32 result)
{
    return result == 0 || result == 8;
}
// A string answer's buffer.
inline constexpr size_t kAdcStringSize = 256;

// 1 when `path` is (or already was) the process's library path, 0 when refused: null, 260
// characters or more, or different from the path kept.
BOOL AdcSetLibraryPath(const char* path);
// 1 when the loader functions are bound (taken once from "KERNEL32"), else 0.
BOOL AdcGetKernelProcs();

ADC_HANDLE AdcOpenDevice(const char* resourceLibrary, const char* deviceLibrary, INT_PTR reserved);
INT32 AdcCloseDevice(ADC_HANDLE device);
INT32 AdcSelectDevice(ADC_HANDLE device, HWND owner, const char* port, const char* driver, const char* objectId);
// `value` points to the attribute's value: a 16-bit or 32-bit number or a narrow text.
INT32 AdcSetAttribute(ADC_HANDLE device, const char* attribute, const void* value);
INT32 AdcGetValueBoolean(ADC_HANDLE device, const char* key, WORD index, WORD* value);
INT32 AdcGetValueInteger(ADC_HANDLE device, const char* key, WORD index, INT32* value);
// `buffer` holds kAdcStringSize bytes.
INT32 AdcGetValueString(ADC_HANDLE device, const char* key, WORD index, char* buffer);
INT32 AdcGetNumberOfInputTrayInfo(ADC_HANDLE device, DWORD* count);
// `record` holds kAdcTrayRecordSize bytes.
INT32 AdcGetInputTrayInfo(ADC_HANDLE device, WORD index, BYTE* record);
INT32 AdcGetNumberOfInputTrayInfoEx(ADC_HANDLE device, DWORD* count);
INT32 AdcGetInputTrayInfoEx(ADC_HANDLE device, WORD index, BYTE* record);

// Tests: the library references that open devices hold (0 when none is open).
size_t AdcHeldReferencesForTest();

} // namespace Zqpf
