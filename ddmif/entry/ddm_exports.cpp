// The library's exported functions: each hands its arguments to the back end that serves the
// handle. A handle whose first 16-bit field is the escape back end's magic is an escape session
// (escape/CDdmEscapeSession.h); any other handle that carries an access session's record is an
// access-library session (access/CDdmAccessSession.h). A null handle, or one that is neither,
// answers kDdmFailed. The version query answers for
// any handle. Opening tries the access-library back end first and the escape back end second.
#include "ddmif/access/CDdmAccessSession.h"
#include "ddmif/escape/CDdmEscapeSession.h"
#include "ddmif/escape/postscript_printer.h"
#include "ddmif/plvddm.h"
#include "ddmif/strings/ddm_strings.h"

#include "framework/ddm/escape/ddm_escape.h"

#include "platform/module.h"

namespace {

using plvddm::CDdmAccessSession;
using plvddm::CDdmEscapeSession;

// The escape session behind `handle`, or null.
CDdmEscapeSession* Escape(void* handle)
{
    // The check reads the object's first two bytes, so the cast holds only while the session keeps
    // its magic at offset zero. Null answers false there and needs no test of its own here.
    return CDdmEscapeSession::Is(handle) ? static_cast<CDdmEscapeSession*>(handle) : nullptr;
}

// The access-library session behind `handle`, or null.
CDdmAccessSession* Access(void* handle)
{
    // The order of the tests matters: the access library's check runs only on non-null handles
    // without the escape magic, so an escape session is never read as a record of the other kind.
    return handle && !CDdmEscapeSession::Is(handle) && CDdmAccessSession::Is(handle)
               ? static_cast<CDdmAccessSession*>(handle)
               : nullptr;
}

// Runs `escape` or `access` on the session of `handle`; kDdmFailed for a null handle.
template <typename Escape_, typename Access_> INT32 Dispatch(void* handle, Escape_ escape, Access_ access)
{
    // No C++ exception may leave an exported function, since the caller need not be C++ at all.
    // Session methods can throw: a bad_alloc from the scratch vector in the escape session's
    // ExtractDevmode, for one, ends here as kDdmFailed.
    try {
        // At most one of the two callables runs. Its result is converted to INT32, so a callable
        // may simply return a constant such as kDdmNotSupported.
        if (CDdmEscapeSession* session = Escape(handle)) return escape(*session);
        if (CDdmAccessSession* session = Access(handle)) return access(*session);
        return kDdmFailed;
    } catch (...) {
        return kDdmFailed;
    }
}

// Open may already have written to `result` when an exception arrives, so the handler sets the
// code again; a null session then goes with a failure code. `result` itself may be null.
void* OpenEscape(const char* printerName, DWORD mode, bool postScript, INT32* result)
{
    try {
        return CDdmEscapeSession::Open(printerName, mode, postScript, result);
    } catch (...) {
        if (result) *result = kDdmFailed;
        return nullptr;
    }
}

// This path has no result code: a refusal and an exception both come back as null, and the callers
// take null as the sign to go on to the escape back end.
void* OpenAccess(const char* printerName, DWORD mode)
{
    try {
        return CDdmAccessSession::Open(printerName, mode);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

PLV_EXPORT void* DdmDLL_Initialize(const char* printerName)
{
    // Null here is not the final answer, it leads to the second try. The code of that second try
    // is dropped, as this function has no parameter to hand it out.
    if (void* session = OpenAccess(printerName, kDdmModePrinter)) return session;
    return OpenEscape(printerName, kDdmModePrinter, false, nullptr);
}

PLV_EXPORT void* DdmDLL_InitializeEx(const char* printerName, DWORD mode)
{
    // The whole 32-bit mode is compared here, while the escape back end looks at the low 16 bits
    // alone. A mode of kDdmModePrinter | 0x10000 therefore skips the access library and can still
    // open an escape session for the printer.
    if (mode == kDdmModePrinter || mode == kDdmModeUser)
        if (void* session = OpenAccess(printerName, mode)) return session;
    return OpenEscape(printerName, mode, false, nullptr);
}

// Serves PostScript printers, and through the escape back end alone. Open's code reaches the
// caller, who can so tell kDdmPostScriptBusy, worth a later try, from kDdmFailed.
PLV_EXPORT void* DdmDLL_InitializeExSpecialOne(const char* printerName, DWORD mode, INT32* result)
{
    bool postScript = false;
    // A check that throws leaves the flag false, so the caller gets kDdmNotSupported, the same
    // answer as for a printer that is not PostScript.
    try {
        postScript = plvddm::IsPostScriptPrinter(printerName);
    } catch (...) {
    }
    if (!postScript) {
        if (result) *result = kDdmNotSupported;
        return nullptr;
    }
    return OpenEscape(printerName, mode, true, result);
}

PLV_EXPORT INT32 DdmDLL_Termination(void* handle)
{
    // Close deletes an escape session, so its handle dangles once this returns kDdmOk and must not
    // reach any of these functions again, this one included.
    if (CDdmEscapeSession* session = Escape(handle)) return CDdmEscapeSession::Close(session);
    if (CDdmAccessSession* session = Access(handle)) return CDdmAccessSession::Close(session);
    return kDdmFailed;
}

PLV_EXPORT INT32 DdmDLL_GetValue(void* handle, WORD id, DWORD* value)
{
    // Comes before any look at the handle, which may be null here. For every other id a null
    // `value` is passed on, and the session has to judge it.
    if (id == kDdmVersionId) {
        if (!value) return kDdmFailed;
        *value = kDdmInterfaceVersion;
        return kDdmOk;
    }
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetValue(id, value); },
        [&](CDdmAccessSession& s) { return s.GetValue(id, value); });
}

PLV_EXPORT INT32 DdmDLL_SetValue(void* handle, WORD id, DWORD value)
{
    // kDdmVersionId has no case of its own when setting: the session receives it like any other
    // id.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.SetValue(id, value); },
        [&](CDdmAccessSession& s) { return s.SetValue(id, value); });
}

PLV_EXPORT INT32 DdmDLL_GetStringData(void* handle, WORD id, char* buffer, DWORD* size)
{
    // The escape session serves strings and LOGFONTs through one GetData and tells them apart by
    // the type argument, so that constant must fit the exported function; the access session has a
    // method for each.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetData(id, Zqpf::DDM_TYPE_STRING, buffer, size); },
        [&](CDdmAccessSession& s) { return s.GetString(id, buffer, size); });
}

PLV_EXPORT INT32 DdmDLL_GetLogFontData(void* handle, WORD id, void* buffer, DWORD* size)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetData(id, Zqpf::DDM_TYPE_LOGFONT, buffer, size); },
        [&](CDdmAccessSession& s) { return s.GetLogFont(id, buffer, size); });
}

PLV_EXPORT INT32 DdmDLL_SetStringData(void* handle, WORD id, const char* data, DWORD size)
{
    // The length is the caller's `size`; nothing here measures the string.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.SetData(id, Zqpf::DDM_TYPE_STRING, data, size); },
        [&](CDdmAccessSession& s) { return s.SetString(id, data, size); });
}

PLV_EXPORT INT32 DdmDLL_SetLogFontData(void* handle, WORD id, const void* data, DWORD size)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.SetData(id, Zqpf::DDM_TYPE_LOGFONT, data, size); },
        [&](CDdmAccessSession& s) { return s.SetLogFont(id, data, size); });
}

PLV_EXPORT INT32 DdmDLL_ExtractDevmode(void* handle, DWORD* size, void* buffer)
{
    // False and 0 choose the plain form: the escape session then leaves the flags unread and gives
    // the wide DEVMODE.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.ExtractDevmode(size, buffer, false, 0); },
        [&](CDdmAccessSession& s) { return s.ExtractDevmode(size, buffer, false, 0); });
}

PLV_EXPORT INT32 DdmDLL_ExtractDevmodeEx(void* handle, DWORD* size, void* buffer, DWORD flags, void*)
{
    // True makes the flags count; for an escape session they choose the ANSI layout and the
    // kDdmDevmodeWithFile form. The last pointer argument is ignored.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.ExtractDevmode(size, buffer, true, flags); },
        [&](CDdmAccessSession& s) { return s.ExtractDevmode(size, buffer, true, flags); });
}

PLV_EXPORT INT32 DdmDLL_ReplaceDevmode(void* handle, DWORD size, const void* buffer)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.ReplaceDevmode(size, buffer, false, 0); },
        [&](CDdmAccessSession& s) { return s.ReplaceDevmode(size, buffer, false, 0); });
}

PLV_EXPORT INT32 DdmDLL_ReplaceDevmodeEx(void* handle, DWORD size, const void* buffer, DWORD flags, void*)
{
    // When replacing, the escape session reads only the ANSI flag; kDdmDevmodeWithFile changes
    // nothing there.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.ReplaceDevmode(size, buffer, true, flags); },
        [&](CDdmAccessSession& s) { return s.ReplaceDevmode(size, buffer, true, flags); });
}

PLV_EXPORT INT32 DdmDLL_ExtractData(void* handle, DWORD* size, void* buffer)
{
    // For an escape session this is the fixed-size handle image with its margins; the settings
    // themselves come from DdmDLL_GetDDMSetting.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.ExtractData(size, buffer); },
        [&](CDdmAccessSession& s) { return s.ExtractData(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_ReplaceData(void* handle, DWORD size, const void* buffer)
{
    // An escape session takes just the margins from the record, and answers kDdmOtherSession if
    // the record is not its own.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.ReplaceData(size, buffer); },
        [&](CDdmAccessSession& s) { return s.ReplaceData(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_GetNQDData(void* handle, DWORD* size, void* buffer)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetMarkingData(size, buffer); },
        [&](CDdmAccessSession& s) { return s.GetMarkingData(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_SetNQDData(void* handle, DWORD size, const void* data)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.SetMarkingData(size, data); },
        [&](CDdmAccessSession& s) { return s.SetMarkingData(size, data); });
}

PLV_EXPORT INT32 DdmDLL_GetFontTable(void* handle, DWORD* size, void* buffer)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetFontTable(size, buffer); },
        [&](CDdmAccessSession& s) { return s.GetFontTable(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_SetFontTable(void* handle, DWORD size, const void* data)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.SetFontTable(size, data); },
        [&](CDdmAccessSession& s) { return s.SetFontTable(size, data); });
}

PLV_EXPORT INT32 DdmDLL_GetDDMSetting(void* handle, DWORD* size, void* buffer)
{
    // The escape session answers from its own copy of the table, so a value set through
    // DdmDLL_SetValue shows here before any save.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetSettingTable(size, buffer); },
        [&](CDdmAccessSession& s) { return s.GetSettings(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_SetDDMSetting(void* handle, DWORD size, const void* data)
{
    // On the escape side this changes the session's copy alone; the receiver sees it with the next
    // call that sends the table, such as DdmDLL_SaveData or DdmDLL_ExtractDevmode.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.SetSettingTable(size, data); },
        [&](CDdmAccessSession& s) { return s.SetSettings(size, data); });
}

PLV_EXPORT INT32 DdmDLL_GetSupportIDList(void* handle, INT32 kind, DWORD* size, WORD* count, WORD* ids)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetIdList(kind, size, count, ids); },
        [&](CDdmAccessSession& s) { return s.GetIdList(kind, size, count, ids); });
}

PLV_EXPORT INT32 DdmDLL_GetSupportNameList(void* handle, INT32 kind, DWORD* size, char* buffer)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.GetNameList(kind, size, buffer); },
        [&](CDdmAccessSession& s) { return s.GetNameList(kind, size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_AccessibleData(void* handle, INT32 kind, const char* name, void*)
{
    // Access brings a named entry into the session and DdmDLL_ApplyData goes the other way: for
    // margins on the escape side, the first overwrites the session's four margins and the second
    // sends them.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.Access(kind, name); },
        [&](CDdmAccessSession& s) { return s.Access(kind, name); });
}

PLV_EXPORT INT32 DdmDLL_ApplyData(void* handle, INT32 kind, const char* name, void*)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.Apply(kind, name); },
        [&](CDdmAccessSession& s) { return s.Apply(kind, name); });
}

PLV_EXPORT INT32 DdmDLL_DeleteData(void* handle, INT32 kind, const char* name, void*)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.Delete(kind, name); },
        [&](CDdmAccessSession& s) { return s.Delete(kind, name); });
}

PLV_EXPORT INT32 DdmDLL_DeleteAllData(void* handle, INT32 kind)
{
    // The escape callable ignores its session, yet the handle is still checked first: a null
    // handle gives kDdmFailed, not kDdmNotSupported.
    return Dispatch(
        handle, [&](CDdmEscapeSession&) { return kDdmNotSupported; },
        [&](CDdmAccessSession& s) { return s.DeleteAll(kind); });
}

PLV_EXPORT INT32 DdmDLL_SaveData(void* handle)
{
    // True saves for the printer and false, in DdmDLL_SaveDataForUser, for the user. An escape
    // session follows this argument, not the mode it was opened with.
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.Save(true); },
        [&](CDdmAccessSession& s) { return s.Save(true); });
}

PLV_EXPORT INT32 DdmDLL_SaveDataForUser(void* handle)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.Save(false); },
        [&](CDdmAccessSession& s) { return s.Save(false); });
}

PLV_EXPORT INT32 DdmDLL_UpdateDeviceOptions(void* handle, const char* address, const char* community)
{
    return Dispatch(
        handle, [&](CDdmEscapeSession& s) { return s.UpdateDeviceOptions(address, community); },
        [&](CDdmAccessSession&) { return kDdmNotSupported; });
}

PLV_EXPORT INT32 DdmDLL_EncryptString(const void* context, WORD method, void*, const char* source,
                                      WORD sourceSize, char* output, WORD* outputSize)
{
    // Encryption needs no session, so Dispatch does not fit and its exception guard is repeated
    // here.
    try {
        return plvddm::EncryptString(context, method, source, sourceSize, output, outputSize);
    } catch (...) {
        return kDdmFailed;
    }
}
