// The library's exported functions: each hands its arguments to the back end that serves the
// handle. A handle whose first 16-bit field is the escape back end's magic is an escape session
// (escape/CDdmEscapeSession.h); any other handle would be the access-library back end's, which
// this library does not have yet: it opens no session, and every call with such a handle
// answers kDdmFailed, as a null handle does. The version query answers for any handle.
#include "ddmif/escape/CDdmEscapeSession.h"
#include "ddmif/plvddm.h"
#include "ddmif/escape/postscript_printer.h"
#include "ddmif/strings/ddm_strings.h"

#include "framework/ddm/escape/ddm_escape.h"

#include "platform/module.h"

namespace {

using plvddm::CDdmEscapeSession;

// The escape session behind `handle`, or null.
CDdmEscapeSession* Escape(void* handle)
{
    return CDdmEscapeSession::Is(handle) ? static_cast<CDdmEscapeSession*>(handle) : nullptr;
}

// Runs `call` on the escape session of `handle`; kDdmFailed for any other handle.
template <typename Call> INT32 OnSession(void* handle, Call call)
{
    CDdmEscapeSession* session = Escape(handle);
    if (!session) return kDdmFailed;
    try {
        return call(*session);
    } catch (...) {
        return kDdmFailed;
    }
}

void* OpenEscape(const char* printerName, DWORD mode, bool postScript, INT32* result)
{
    try {
        return CDdmEscapeSession::Open(printerName, mode, postScript, result);
    } catch (...) {
        if (result) *result = kDdmFailed;
        return nullptr;
    }
}

} // namespace

PLV_EXPORT void* DdmDLL_Initialize(const char* printerName)
{
    return OpenEscape(printerName, kDdmModePrinter, false, nullptr);
}

PLV_EXPORT void* DdmDLL_InitializeEx(const char* printerName, DWORD mode)
{
    return OpenEscape(printerName, mode, false, nullptr);
}

PLV_EXPORT void* DdmDLL_InitializeExSpecialOne(const char* printerName, DWORD mode, INT32* result)
{
    bool postScript = false;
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
    CDdmEscapeSession* session = Escape(handle);
    if (!session) return kDdmFailed;
    return CDdmEscapeSession::Close(session);
}

PLV_EXPORT INT32 DdmDLL_GetValue(void* handle, WORD id, DWORD* value)
{
    if (id == kDdmVersionId) {
        if (!value) return kDdmFailed;
        *value = kDdmInterfaceVersion;
        return kDdmOk;
    }
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetValue(id, value); });
}

PLV_EXPORT INT32 DdmDLL_SetValue(void* handle, WORD id, DWORD value)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.SetValue(id, value); });
}

PLV_EXPORT INT32 DdmDLL_GetStringData(void* handle, WORD id, char* buffer, DWORD* size)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetData(id, Zqpf::DDM_TYPE_STRING, buffer, size); });
}

PLV_EXPORT INT32 DdmDLL_GetLogFontData(void* handle, WORD id, void* buffer, DWORD* size)
{
    return OnSession(handle,
                     [&](CDdmEscapeSession& s) { return s.GetData(id, Zqpf::DDM_TYPE_LOGFONT, buffer, size); });
}

PLV_EXPORT INT32 DdmDLL_SetStringData(void* handle, WORD id, const char* data, DWORD size)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.SetData(id, Zqpf::DDM_TYPE_STRING, data, size); });
}

PLV_EXPORT INT32 DdmDLL_SetLogFontData(void* handle, WORD id, const void* data, DWORD size)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.SetData(id, Zqpf::DDM_TYPE_LOGFONT, data, size); });
}

PLV_EXPORT INT32 DdmDLL_ExtractDevmode(void* handle, DWORD* size, void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.ExtractDevmode(size, buffer, false, 0); });
}

PLV_EXPORT INT32 DdmDLL_ExtractDevmodeEx(void* handle, DWORD* size, void* buffer, DWORD flags, void*)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.ExtractDevmode(size, buffer, true, flags); });
}

PLV_EXPORT INT32 DdmDLL_ReplaceDevmode(void* handle, DWORD size, const void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.ReplaceDevmode(size, buffer, false, 0); });
}

PLV_EXPORT INT32 DdmDLL_ReplaceDevmodeEx(void* handle, DWORD size, const void* buffer, DWORD flags, void*)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.ReplaceDevmode(size, buffer, true, flags); });
}

PLV_EXPORT INT32 DdmDLL_ExtractData(void* handle, DWORD* size, void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.ExtractData(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_ReplaceData(void* handle, DWORD size, const void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.ReplaceData(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_GetNQDData(void* handle, DWORD* size, void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetMarkingData(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_SetNQDData(void* handle, DWORD size, const void* data)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.SetMarkingData(size, data); });
}

PLV_EXPORT INT32 DdmDLL_GetFontTable(void* handle, DWORD* size, void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetFontTable(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_SetFontTable(void* handle, DWORD size, const void* data)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.SetFontTable(size, data); });
}

PLV_EXPORT INT32 DdmDLL_GetDDMSetting(void* handle, DWORD* size, void* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetSettingTable(size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_SetDDMSetting(void* handle, DWORD size, const void* data)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.SetSettingTable(size, data); });
}

PLV_EXPORT INT32 DdmDLL_GetSupportIDList(void* handle, INT32 kind, DWORD* size, WORD* count, WORD* ids)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetIdList(kind, size, count, ids); });
}

PLV_EXPORT INT32 DdmDLL_GetSupportNameList(void* handle, INT32 kind, DWORD* size, char* buffer)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.GetNameList(kind, size, buffer); });
}

PLV_EXPORT INT32 DdmDLL_AccessibleData(void* handle, INT32 kind, const char* name, void*)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.Access(kind, name); });
}

PLV_EXPORT INT32 DdmDLL_ApplyData(void* handle, INT32 kind, const char* name, void*)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.Apply(kind, name); });
}

PLV_EXPORT INT32 DdmDLL_DeleteData(void* handle, INT32 kind, const char* name, void*)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.Delete(kind, name); });
}

PLV_EXPORT INT32 DdmDLL_DeleteAllData(void* handle, INT32)
{
    return OnSession(handle, [&](CDdmEscapeSession&) { return kDdmNotSupported; });
}

PLV_EXPORT INT32 DdmDLL_SaveData(void* handle)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.Save(true); });
}

PLV_EXPORT INT32 DdmDLL_SaveDataForUser(void* handle)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.Save(false); });
}

PLV_EXPORT INT32 DdmDLL_UpdateDeviceOptions(void* handle, const char* address, const char* community)
{
    return OnSession(handle, [&](CDdmEscapeSession& s) { return s.UpdateDeviceOptions(address, community); });
}

PLV_EXPORT INT32 DdmDLL_EncryptString(const void* context, WORD method, void*, const char* source, WORD sourceSize,
                                      char* output, WORD* outputSize)
{
    try {
        return plvddm::EncryptString(context, method, source, sourceSize, output, outputSize);
    } catch (...) {
        return kDdmFailed;
    }
}
