#pragma once
// The module-wide state of the rendering plug-in's module and the behaviour of its three
// exported entry points (the exports themselves are in render/plvrend_entry.cpp, the one file of
// the shared object that is not part of the render library).
//
// The module counts its live plug-in objects (COemUni3, from CreateInstance to the last Release)
// and the locks of LockServer; DllCanUnloadNow answers S_OK only when both are 0. Process attach
// creates the renderer's nine locks and the glyph-set lock (spin count 4000) that are not yet
// made, keeps the module handle under renderer lock 1 and takes the user's character-type
// locale; process detach frees the process-wide glyph set under its lock, the process-wide objects
// that outlive static destruction (the trace state, the framework's log settings and sinks, the
// resource library, the temporary files' registry path) and deletes the locks, so that a host
// may unload the module and load it again.
// Counters change only by interlocked operations; any thread may call.

#include "platform/errors.h"
#include "platform/printoem_uni.h"
#include "platform/types.h"

namespace Zqpf {

// The library entry point's work; TRUE for every reason.
BOOL RendModuleEntry(HINSTANCE module, DWORD reason);
// The module handle kept at process attach (null before).
HINSTANCE RendModuleHandle();

// DllGetClassObject: E_POINTER for a null `object` (cleared otherwise); CLASS_E_CLASSNOTAVAILABLE
// for any class but CLSID_OEMRENDER; else a new class factory's answer for `iid`, E_OUTOFMEMORY
// when none can be made.
HRESULT RendGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// DllCanUnloadNow: S_FALSE while an object lives or the server is locked, else S_OK.
HRESULT RendCanUnloadNow();

// The counters (see above).
void RendObjectCreated();
void RendObjectDestroyed();
void RendLockServer(bool lock);
LONG RendObjectCount();
LONG RendLockCount();

} // namespace Zqpf
