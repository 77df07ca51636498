#pragma once
// The access-library back end: a settings session on a printer of another driver family,
// served by the settings access library that the printer's driver names. The handle that
// callers hold is the session; it begins with the record the library works on
// (DdmAccessHandle), whose pointer fields name blocks the session owns behind it.
//
// Opening finds the library's name (string 32766 of the driver's configuration module, or the
// "DMAccessDLL" section of the driver's "TBL" file), takes only a bare file name and loads it by
// its full path in the driver folder, binds its entry points, and reads the DEVMODE, the
// printer data, the stored blocks, the user setting block and the lists into the session. A
// printer that no access library serves gets no session; the caller then tries the escape back
// end. Every operation answers the result codes of plvddm.h. Nothing reaches a store before a
// save. Nothing is logged: setting values may be passwords.

#include "ddmif/access/DdmAccessHandle.h"

#include "platform/types.h"

#include <string>
#include <vector>

namespace plvddm {

struct CAccessObjects;

// The access library's file name as a driver of `version` in `environment` names it: string
// 32766 of its configuration module `config` (read as data, no code of it run) for drivers of
// versions 2 and 3 of another environment than this machine's, else the key `driverName` (blanks
// as "_") of the "DMAccessDLL" section of its "TBL" file `tbl` (a bare name lies in the driver
// folder). At most 12 characters. Empty when it names none ("NotFound") or more than a bare
// file name: a name with a folder, a drive or ".." could load a module from outside the driver
// folder.
std::string AccessLibraryName(DWORD version, const std::u16string& environment, const std::u16string& config,
                              const std::u16string& tbl, const std::u16string& driverName);

class CDdmAccessSession
{
public:
    // A session on `printerName` in `mode` (0 the printer's defaults, 1 the user's), or null.
    static CDdmAccessSession* Open(const char* printerName, DWORD mode);
    // Unloads the library, deletes the document-properties file and frees the session.
    static INT32 Close(CDdmAccessSession* session);

    // Whether `handle`, which is no escape session, carries an access session's record: its
    // InterfaceVersion and HandleSize are this library's (a closed session's are zeroed). A
    // record cannot prove more; a caller's block that copies them would pass.
    static bool Is(const void* handle);

    INT32 GetValue(WORD id, DWORD* value);
    INT32 SetValue(WORD id, DWORD value);
    INT32 GetString(WORD id, char* buffer, DWORD* size);
    INT32 GetLogFont(WORD id, void* buffer, DWORD* size);
    INT32 SetString(WORD id, const char* data, DWORD size);
    INT32 SetLogFont(WORD id, const void* data, DWORD size);
    INT32 ExtractDevmode(DWORD* size, void* buffer, bool ex, DWORD flags);
    INT32 ReplaceDevmode(DWORD size, const void* buffer, bool ex, DWORD flags);
    INT32 ExtractData(DWORD* size, void* buffer) const;
    INT32 ReplaceData(DWORD size, const void* buffer);
    INT32 GetMarkingData(DWORD* size, void* buffer);
    INT32 SetMarkingData(DWORD size, const void* data);
    INT32 GetFontTable(DWORD* size, void* buffer);
    INT32 SetFontTable(DWORD size, const void* data);
    INT32 GetSettings(DWORD* size, void* buffer);
    INT32 SetSettings(DWORD size, const void* data);
    INT32 GetIdList(INT32 kind, DWORD* size, WORD* count, WORD* ids);
    INT32 GetNameList(INT32 kind, DWORD* size, char* buffer);
    INT32 Access(INT32 kind, const void* name);
    INT32 Apply(INT32 kind, const void* name);
    INT32 Delete(INT32 kind, const void* name);
    INT32 DeleteAll(INT32 kind);
    INT32 Save(bool forPrinter);

private:
    CDdmAccessSession() = default;

    // Writes every pointer and size of the record from the blocks the session owns.
    void Publish();
    INT32 BuildFaxAddressData(std::vector<BYTE>* data);
    INT32 ApplyEntry(INT32 kind, const void* name);
    INT32 SaveTo(HANDLE printer, bool forPrinter);

    // First: a handle's first 16-bit field is the record's DriverSignature.
    DdmAccessHandle m_image;
    CAccessObjects* m_objects;
};

} // namespace plvddm
