#pragma once
// The escape back end: a settings session on a printer of this package, served by the UI
// plug-in's receiver through private escapes (framework/ddm/escape/ddm_escape.h) on a printer
// device context that the session creates in the calling process.
//
// The handle that callers hold is the session itself; it begins with its 288-byte exported
// image (DdmEscapeHandle: DdmDLL_ExtractData copies it out, DdmDLL_ReplaceData takes the
// margins back from it). The image's DeviceContext and SettingTable fields hold 32-bit values
// that name the session's objects (the device context's handle value, which the platform hands
// out within 32 bits, and a token of the session's table), never an address: the session keeps
// the real objects behind the image, where no copied record can reach them.
//
// Opening: the mutex of the printer's core (the caller's to hold while the device context is
// created, so that the UI plug-in lets the escape reach its receiver), then the device context,
// then the session's open, confirm, DEVMODE size and setting table. Every operation answers the
// result codes of plvddm.h; codes that the receiver answers pass through unchanged. Values set
// by id stay in the session's table until a save, a DEVMODE read or a watermark operation sends
// it. Nothing is logged: setting values may be passwords.

#include "platform/types.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace plvddm {

inline constexpr WORD kDdmEscapeMagic = 7583;

// The exported image, little-endian as this machine is.
struct DdmEscapeHandle
{
    WORD Magic;
    WORD Reserved;
    char PrinterName[260];
    DWORD InterfaceVersion;
    DWORD DeviceContext;
    DWORD DevmodeSize;
    DWORD SettingTable;
    SHORT Margin545;
    SHORT Margin547;
    SHORT Margin546;
    SHORT Margin548;
};
static_assert(sizeof(DdmEscapeHandle) == 288);
static_assert(offsetof(DdmEscapeHandle, PrinterName) == 4 && offsetof(DdmEscapeHandle, InterfaceVersion) == 264);
static_assert(offsetof(DdmEscapeHandle, DeviceContext) == 268 && offsetof(DdmEscapeHandle, DevmodeSize) == 272);
static_assert(offsetof(DdmEscapeHandle, SettingTable) == 276 && offsetof(DdmEscapeHandle, Margin545) == 280);
static_assert(offsetof(DdmEscapeHandle, Margin547) == 282 && offsetof(DdmEscapeHandle, Margin546) == 284);
static_assert(offsetof(DdmEscapeHandle, Margin548) == 286);

struct CSessionObjects;

class CDdmEscapeSession
{
public:
    // A session on `printerName` in `mode` (0 the printer's defaults, 1 the user's), the
    // PostScript variant when `postScript`; null with the code in *result (1 on success).
    static CDdmEscapeSession* Open(const char* printerName, DWORD mode, bool postScript, INT32* result);
    // Deletes the device context (ending the receiver's session) and frees the session.
    static INT32 Close(CDdmEscapeSession* session);

    // Whether `handle` is a session handle of this back end (its first field is the magic).
    static bool Is(const void* handle);

    INT32 GetValue(WORD id, DWORD* value);
    INT32 SetValue(WORD id, DWORD value);
    INT32 GetData(WORD id, WORD type, void* buffer, DWORD* size);
    INT32 SetData(WORD id, WORD type, const void* data, DWORD size);
    INT32 ExtractDevmode(DWORD* size, void* buffer, bool ex, DWORD flags);
    INT32 ReplaceDevmode(DWORD size, const void* buffer, bool ex, DWORD flags);
    INT32 ExtractData(DWORD* size, void* buffer) const;
    INT32 ReplaceData(DWORD size, const void* buffer);
    INT32 GetMarkingData(DWORD* size, void* buffer);
    INT32 SetMarkingData(DWORD size, const void* data);
    INT32 GetFontTable(DWORD* size, void* buffer);
    INT32 SetFontTable(DWORD size, const void* data);
    INT32 GetSettingTable(DWORD* size, void* buffer) const;
    INT32 SetSettingTable(DWORD size, const void* data);
    INT32 GetIdList(INT32 kind, DWORD* size, WORD* count, WORD* ids) const;
    INT32 GetNameList(INT32 kind, DWORD* size, char* buffer);
    INT32 Access(INT32 kind, const char* name);
    INT32 Apply(INT32 kind, const char* name);
    INT32 Delete(INT32 kind, const char* name);
    INT32 Save(bool forPrinter);
    INT32 UpdateDeviceOptions(const char* address, const char* community);

private:
    CDdmEscapeSession() = default;

    // The packet primitives, on the session's device context.
    INT32 Command(WORD subCommand, INT32 value);
    INT32 QuerySize(WORD subCommand, INT32 value, DWORD* size);
    INT32 Get(WORD subCommand, INT32 value, void* buffer, DWORD* size);
    INT32 Set(WORD subCommand, INT32 value, const void* data, DWORD size);

    INT32 SendTable();
    INT32 ReReadTable();
    INT32 SizeThenGet(WORD subCommand, DWORD* size, void* buffer);
    INT32 EntryCommand(INT32 kind, const char* name, INT32 action);

    // First: a handle's first 16-bit field is the image's magic.
    DdmEscapeHandle m_image;
    CSessionObjects* m_objects;
};

} // namespace plvddm
