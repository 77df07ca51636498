/*
 * Counts apartment entries per thread and makes objects from class ids. CoCreateInstance needs an
 * entry on the calling thread, then searches the built-in classes and only after them the
 * registry, where RegisteredServer finds the module path. The module is loaded and asked for a
 * class factory, which makes the object; a failure after loading gives the module back. The
 * built-in list is shared by all threads without a lock, so it must be filled before threads
 * create objects.
 */
#include "platform/combase.h"

#include "platform/environment.h"
#include "platform/module.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The apartment of the calling thread: how many entries it counts and of which kind.
struct CApartment
{
    int entries = 0;
    // Meaningful only while `entries` is above 0; the next first entry sets it anew.
    bool singleThreaded = false;
};

thread_local CApartment t_apartment;

struct CBuiltinClass
{
    CLSID clsid;
    PlvBuiltinClassCreator create;
};

// A local static is built on first use, so static initialisers in other files can register classes
// whatever order they run in.
std::vector<CBuiltinClass>& BuiltinClasses()
{
    static std::vector<CBuiltinClass> classes;
    return classes;
}

// The module path registered for the class, expanded; empty when none is.
std::u16string RegisteredServer(REFCLSID clsid)
{
    WCHAR id[39];
    if (StringFromGUID2(clsid, id, 39) != 39) return {};
    const std::u16string key = std::u16string(u"Software\\Classes\\CLSID\\") + id + u"\\InprocServer32";
    HKEY server = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &server) != ERROR_SUCCESS) return {};
    DWORD type = 0;
    DWORD size = 0;
    std::u16string path;
    if (RegQueryValueExW(server, u"", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(WCHAR)) {
        // One extra zero element ends the string when the stored data has no NUL: 8 bytes give 4
        // characters and a fifth element that stays 0.
        std::vector<WCHAR> data(size / sizeof(WCHAR) + 1, 0);
        if (RegQueryValueExW(server, u"", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS)
            path = data.data();
    }
    RegCloseKey(server);
    if (type != REG_EXPAND_SZ || path.empty()) return path;
    const DWORD needed = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::vector<WCHAR> expanded(needed, 0);
    // The size includes the NUL. If the second call gives another count, the class is treated as
    // not registered.
    if (ExpandEnvironmentStringsW(path.c_str(), expanded.data(), needed) != needed) return {};
    return expanded.data();
}

} // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit)
{
    if (reserved) return E_INVALIDARG;
    const bool singleThreaded = (coInit & COINIT_APARTMENTTHREADED) != 0;
    CApartment& apartment = t_apartment;
    if (apartment.entries == 0) {
        apartment.entries = 1;
        apartment.singleThreaded = singleThreaded;
        return S_OK;
    }
    // Refused without counting, so the caller must not pair this answer with CoUninitialize.
    if (apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
    ++apartment.entries;
    return S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    CApartment& apartment = t_apartment;
    if (apartment.entries > 0) --apartment.entries;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (t_apartment.entries == 0) return CO_E_NOTINITIALIZED;
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    // A built-in class wins over a registry entry with the same id, and the first one registered
    // wins among duplicates.
    for (const CBuiltinClass& builtin : BuiltinClasses())
        if (std::memcmp(&builtin.clsid, &clsid, sizeof clsid) == 0) {
            if (outer) return CLASS_E_NOAGGREGATION;
            return builtin.create(iid, object);
        }
    const std::u16string path = RegisteredServer(clsid);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    const HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return CO_E_DLLNOTFOUND;
    // The step through void (*)() keeps compilers from warning about a cast between unrelated
    // function types.
    const auto entry = reinterpret_cast<PLV_DLLGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    if (!entry) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // Guards the call below against a server that reports success without handing over a factory.
    if (SUCCEEDED(hr) && !factory) hr = E_UNEXPECTED;
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(outer, iid, object);
        // Must come before FreeLibrary, because the factory's code lies in the module.
        factory->Release();
    }
    // On success the module reference is deliberately kept, since the object's code lies in the
    // module too.
    if (FAILED(hr)) {
        *object = nullptr;
        FreeLibrary(module);
    }
    return hr;
}

int StringFromGUID2(REFGUID guid, LPWSTR text, int size)
{
    if (!text || size < 39) return 0;
    char narrow[40];
    // The text is 32 digits, 4 hyphens and 2 braces, 38 characters; the loop below copies 39 to
    // include the NUL.
    std::snprintf(narrow, sizeof(narrow), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    for (int i = 0; i < 39; ++i) text[i] = static_cast<WCHAR>(static_cast<unsigned char>(narrow[i]));
    return 39;
}

void PlvRegisterBuiltinClass(REFCLSID clsid, PlvBuiltinClassCreator create)
{
    BuiltinClasses().push_back({clsid, create});
}
