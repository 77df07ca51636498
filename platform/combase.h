#pragma once
// COM on a thread: entering and leaving an apartment, and making an object of an in-process
// server by its class id.
//
// Apartments. Each thread is in no apartment until its first successful CoInitializeEx, which
// puts it into a single-threaded apartment (COINIT_APARTMENTTHREADED) or the multi-threaded one
// (COINIT_MULTITHREADED) and answers S_OK; each further call of the same kind on that thread
// answers S_FALSE and counts one more entry. A call asking for the other kind answers
// RPC_E_CHANGED_MODE, counts nothing and leaves the thread where it is: such a call must not be
// paired with a CoUninitialize. Every call that succeeded (S_OK or S_FALSE) is paired with one
// CoUninitialize; the last one takes the thread out of its apartment. A CoUninitialize without
// an entry does nothing. The other COINIT_ flags are accepted and change nothing.
//
// Servers. An in-process server is registered under HKEY_LOCAL_MACHINE
// "Software\Classes\CLSID\{class id}\InprocServer32" (the system's merged class root), whose
// default value (REG_SZ, or REG_EXPAND_SZ with environment variables) is the path of the module.
// CoCreateInstance loads it (platform/module.h), asks its "DllGetClassObject" for the class
// factory and the factory for the object. A server that made an object stays loaded for the
// rest of the process, as the system keeps servers while objects of theirs may live.

#include "platform/errors.h"
#include "platform/objbase.h"
#include "platform/types.h"
#include "platform/unknwn.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

// Enters the apartment `coInit` asks for (see above). `reserved` must be null (E_INVALIDARG).
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// CoInitializeEx with COINIT_APARTMENTTHREADED.
HRESULT CoInitialize(LPVOID reserved);
// Leaves the apartment once (see above).
void CoUninitialize();

// A new object of the registered in-process class `clsid`, asked for `iid`, into *object (null
// on failure). CO_E_NOTINITIALIZED on a thread in no apartment; REGDB_E_CLASSNOTREG when the
// class is not registered or `context` does not include CLSCTX_INPROC_SERVER; CO_E_DLLNOTFOUND
// when its module cannot be loaded; CO_E_ERRORINDLL when the module has no "DllGetClassObject";
// otherwise the answer of the server's entry point or of its factory. E_POINTER for a null
// `object`.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// A class that the system serves itself (the shell link object, ...), made without a
// registered module: CoCreateInstance asks `create` for the object. For static initialisers of
// the platform layer.
using PlvBuiltinClassCreator = HRESULT (*)(REFIID iid, void** object);
void PlvRegisterBuiltinClass(REFCLSID clsid, PlvBuiltinClassCreator create);

// The text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal) with its NUL
// into `text`; the characters written including the NUL (39), or 0 when `size` is below 39.
int StringFromGUID2(REFGUID guid, LPWSTR text, int size);
