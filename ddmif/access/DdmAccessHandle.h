#pragma once
// The handle of an access-library session: the record that the settings access library of
// another driver family works on. The library receives a pointer to it as its context on every
// call and reaches the session's DEVMODE, printer data, blocks and lists through its fields, so
// the record is an interface with that library as well as the image that DdmDLL_ExtractData
// copies out.
//
// Pointer and module fields are native pointers: in this 64-bit build the record keeps the
// field order that the access libraries know, each pointer field 8 bytes wide and aligned, so
// its size and offsets follow from that layout (checked below); HandleSize holds the real size.
// An access library built for this machine is built against this header.
//
// Lists: Count records of RecordSize bytes in Records, with one flag byte each in Flags (1
// present, 2 deleted: a deleted record stays until a save removes it from its store). The
// session owns every block the fields point to; the library reads and writes inside them and
// never frees or replaces one.

#include "platform/types.h"

#include <cstddef>

namespace plvddm {

struct DdmListDescriptor
{
    DWORD Count; // only the low 16 bits count
    DWORD RecordSize;
    BYTE* Flags;
    BYTE* Records;
};
static_assert(sizeof(DdmListDescriptor) == 24 && offsetof(DdmListDescriptor, Flags) == 8 &&
              offsetof(DdmListDescriptor, Records) == 16);

inline constexpr BYTE kDdmRecordPresent = 1;
inline constexpr BYTE kDdmRecordDeleted = 2;

// The structure kinds of DMA_QueryStructSize, and the list kinds of the entry functions.
inline constexpr INT32 kDdmKindIds = 1;
inline constexpr INT32 kDdmKindStamp = 2;
inline constexpr INT32 kDdmKindFaxSender = 3;
inline constexpr INT32 kDdmKindPaperMargin = 4;
inline constexpr INT32 kDdmKindFaxAddress = 5;
inline constexpr INT32 kDdmKindFaxAddressHeader = 6;
inline constexpr INT32 kDdmKindFaxSender2 = 7;

// The four (block, size) pairs of the document-properties exchange.
struct DdmDocPropPair
{
    BYTE* Data;
    DWORD Size;
};
struct DdmDocPropBlocks
{
    DdmDocPropPair NDev;
    DdmDocPropPair Nqd;
    DdmDocPropPair FaxAddress;
    DdmDocPropPair Sp;
};
static_assert(sizeof(DdmDocPropBlocks) == 64);

// One item of DMA_EnumDMAID_ByTargetInfo: Flags bit 0 a string, bit 1 a LOGFONT, else an integer.
struct DdmIdItem
{
    WORD Id;
    WORD Reserved;
    DWORD Flags;
};
static_assert(sizeof(DdmIdItem) == 8);
inline constexpr DWORD kDdmValueString = 1;
inline constexpr DWORD kDdmValueLogFont = 2;

// The entry points, as the session calls them. For list kind 5 (fax addresses) a `name` is a
// pointer to the 16-bit record number from 1; for the other kinds a NUL-terminated name.
extern "C" {
using PFN_DMA_GetValue = INT32 (*)(void* handle, WORD id, INT32* value);
using PFN_DMA_GetStringData = INT32 (*)(void* handle, WORD id, char* buffer, DWORD* size);
using PFN_DMA_GetLogFontData = INT32 (*)(void* handle, WORD id, void* buffer, DWORD* size);
using PFN_DMA_SetValue = INT32 (*)(void* handle, WORD id, INT32 value);
using PFN_DMA_SetStringData = INT32 (*)(void* handle, WORD id, const char* data, DWORD size);
using PFN_DMA_SetLogFontData = INT32 (*)(void* handle, WORD id, const void* data, DWORD size);
using PFN_DMA_GetUserSettingInfo = INT32 (*)(void* handle, void* buffer, DWORD* size);
using PFN_DMA_SetUserSettingInfo = INT32 (*)(void* handle, const void* data, DWORD size);
using PFN_DMA_ReplaceDocProp = INT32 (*)(void* handle, DdmDocPropBlocks* blocks);
// Libraries below DM version 0x5200 take the first three pairs and ignore the last two
// arguments, which the session passes as null and 0.
using PFN_DMA_ExtractDocProp = INT32 (*)(void* handle, BYTE* nDev, DWORD nDevSize, BYTE* nqd, DWORD nqdSize,
                                         BYTE* faxAddress, DWORD faxAddressSize, BYTE* sp, DWORD spSize);
using PFN_DMA_ExtractOneTime = PFN_DMA_ExtractDocProp;
using PFN_DMA_QueryStructSize = DWORD (*)(INT32 kind);
using PFN_DMA_GetNameFromInfo = INT32 (*)(const BYTE* record, INT32 kind, DWORD* size, char* buffer);
using PFN_DMA_AccessibleData = INT32 (*)(void* handle, INT32 kind, const void* name);
using PFN_DMA_ApplyData = INT32 (*)(void* handle, INT32 kind, INT32 isNew, const void* name);
using PFN_DMA_DeleteData = INT32 (*)(void* handle, INT32 kind, const void* name);
using PFN_DMA_SetFaxAddressNum = INT32 (*)(void* handle, INT32 a, INT32 b);
using PFN_DMA_GetFaxAddressNum = INT32 (*)(const BYTE* header, DWORD* count);
using PFN_DMA_EnumDMAID_ByTargetInfo = INT32 (*)(void* handle, INT32 kind, WORD* count, DdmIdItem* list);
using PFN_DMA_GetStringData_StrLength = PFN_DMA_GetStringData;
using PFN_DMA_SetStringData_StrLength = PFN_DMA_SetStringData;
using PFN_DMA_ExtractDocPropEx = INT32 (*)(void* handle, DdmDocPropBlocks* blocks);
using PFN_DMA_ExtractOneTimeEx = PFN_DMA_ExtractDocPropEx;
using PFN_DMA_CheckAndUpdateNonDev = INT32 (*)(HANDLE printer, void* handle, BYTE* nDev, DWORD* size);
}

struct DdmAccessEntryPoints
{
    PFN_DMA_GetValue GetValue;
    PFN_DMA_GetStringData GetStringData;
    PFN_DMA_GetLogFontData GetLogFontData;
    PFN_DMA_SetValue SetValue;
    PFN_DMA_SetStringData SetStringData;
    PFN_DMA_SetLogFontData SetLogFontData;
    PFN_DMA_GetUserSettingInfo GetUserSettingInfo;
    PFN_DMA_SetUserSettingInfo SetUserSettingInfo;
    PFN_DMA_ReplaceDocProp ReplaceDocProp;
    PFN_DMA_ExtractDocProp ExtractDocProp;
    PFN_DMA_ExtractOneTime ExtractOneTime;
    PFN_DMA_QueryStructSize QueryStructSize;
    PFN_DMA_GetNameFromInfo GetNameFromInfo;
    PFN_DMA_AccessibleData AccessibleData;
    PFN_DMA_ApplyData ApplyData;
    PFN_DMA_DeleteData DeleteData;
    PFN_DMA_SetFaxAddressNum SetFaxAddressNum;
    PFN_DMA_GetFaxAddressNum GetFaxAddressNum;
    PFN_DMA_EnumDMAID_ByTargetInfo EnumIds;
    PFN_DMA_GetStringData_StrLength GetStringDataStrLength;
    PFN_DMA_SetStringData_StrLength SetStringDataStrLength;
    PFN_DMA_ExtractDocPropEx ExtractDocPropEx;
    PFN_DMA_ExtractOneTimeEx ExtractOneTimeEx;
};
static_assert(sizeof(DdmAccessEntryPoints) == 23 * sizeof(void*));

struct DdmAccessHandle
{
    WORD DriverSignature; // first 16-bit value of the DEVMODE's private part
    WORD DataSignature;   // 16-bit value at byte 2 of the printer data; equal to the above
    char PrinterName[260];
    char DriverName[260];
    BYTE* Devmode; // the DEVMODE, followed by the data of the N_Dev block
    BYTE* PrinterData;
    DWORD InterfaceVersion;
    DWORD HandleSize;
    BYTE* FaxAddressHeader;
    DdmListDescriptor FaxAddressList;
    DdmListDescriptor PaperMarginList;
    DdmListDescriptor StampList;
    DdmListDescriptor FaxSenderList;
    DdmListDescriptor FaxSender2List;
    WORD Mode; // 0 the printer's defaults, 1 the current user's
    WORD Reserved;
    DWORD DriverVersion; // 0, 2 or 3
    DWORD DevmodeSize;   // without the appended N_Dev data
    DWORD PrinterDataSize;
    BYTE* NDevBlock;
    DWORD NDevBlockSize;
    BYTE* NqdBlock;
    DWORD NqdBlockSize;
    BYTE* FontTable;
    DWORD FontTableSize;
    char* DocPropFile;
    HMODULE AccessLibrary;
    DdmAccessEntryPoints Entry;
    BYTE* UserSettingInfo;
    DWORD UserSettingInfoSize;
    BYTE* SpBlock;
    DWORD SpBlockSize;
};
static_assert(offsetof(DdmAccessHandle, PrinterName) == 4 && offsetof(DdmAccessHandle, DriverName) == 264);
static_assert(offsetof(DdmAccessHandle, Devmode) == 528 && offsetof(DdmAccessHandle, PrinterData) == 536);
static_assert(offsetof(DdmAccessHandle, InterfaceVersion) == 544 &&
              offsetof(DdmAccessHandle, HandleSize) == 548);
static_assert(offsetof(DdmAccessHandle, FaxAddressHeader) == 552 &&
              offsetof(DdmAccessHandle, FaxAddressList) == 560);
static_assert(offsetof(DdmAccessHandle, PaperMarginList) == 584 &&
              offsetof(DdmAccessHandle, StampList) == 608);
static_assert(offsetof(DdmAccessHandle, FaxSenderList) == 632 &&
              offsetof(DdmAccessHandle, FaxSender2List) == 656);
static_assert(offsetof(DdmAccessHandle, Mode) == 680 && offsetof(DdmAccessHandle, DriverVersion) == 684);
static_assert(offsetof(DdmAccessHandle, DevmodeSize) == 688 &&
              offsetof(DdmAccessHandle, PrinterDataSize) == 692);
static_assert(offsetof(DdmAccessHandle, NDevBlock) == 696 && offsetof(DdmAccessHandle, NDevBlockSize) == 704);
static_assert(offsetof(DdmAccessHandle, NqdBlock) == 712 && offsetof(DdmAccessHandle, NqdBlockSize) == 720);
static_assert(offsetof(DdmAccessHandle, FontTable) == 728 && offsetof(DdmAccessHandle, FontTableSize) == 736);
static_assert(offsetof(DdmAccessHandle, DocPropFile) == 744 &&
              offsetof(DdmAccessHandle, AccessLibrary) == 752);
static_assert(offsetof(DdmAccessHandle, Entry) == 760 && offsetof(DdmAccessHandle, UserSettingInfo) == 944);
static_assert(offsetof(DdmAccessHandle, UserSettingInfoSize) == 952 &&
              offsetof(DdmAccessHandle, SpBlock) == 960);
static_assert(offsetof(DdmAccessHandle, SpBlockSize) == 968 && sizeof(DdmAccessHandle) == 976);

inline constexpr DWORD kDdmAccessImageSize = sizeof(DdmAccessHandle);

} // namespace plvddm
