#pragma once
// Modules: shared objects, resource libraries and the system's built-in modules.
//
// A module handle (HMODULE, HINSTANCE) names one of:
//   - a shared object (ELF) loaded with dlopen, or the program itself. Its handle is the
//     address at which its ELF header is mapped, as a Windows module handle is its image base,
//     so that every part of the process resolves the same handle to the same module, even a
//     shared object that carries its own copy of this layer. Its resources are those in its
//     ELF section ".plvrsrc" (see plv_embed_resources in cmake/plv.cmake), which is not mapped
//     with the code: they are read from the module's file at the first resource lookup.
//   - a resource library: a file in the resource image format (platform/resource_image.h),
//     opened as data; no code of it is ever run. GetProcAddress finds nothing in it.
//   - a shared object opened as a data file (LOAD_LIBRARY_AS_DATAFILE or
//     LOAD_LIBRARY_AS_IMAGE_RESOURCE while it is not loaded): only its resources are read.
//   - a built-in module of the system ("KERNEL32.DLL" ...), whose procedures are functions
//     of this layer registered with PlvRegisterBuiltinProc.
//
// File names are Windows paths mapped with PlvMapPath (platform/paths.h). A name without an
// extension gets ".dll" (a trailing "." means none). A name without a folder is looked for
// among the built-in modules, then among the modules already loaded (by file name, without
// regard to case), then in the program's folder, "C:\Windows\System32", "C:\Windows" and the
// current folder. A built-in module is also found by its full path in "C:\Windows\System32".
//
// Loading counts references: each successful load of the same file gives the same handle and
// one more reference, and FreeLibrary drops one; the module goes when the last goes. When a
// shared object is loaded for the first time in the process (and not with
// DONT_RESOLVE_DLL_REFERENCES), its exported `DllMain` (see PLV_EXPORT), if any, is called with
// DLL_PROCESS_ATTACH and the module's handle; a FALSE result undoes the load with
// ERROR_DLL_INIT_FAILED. When this layer drops its last reference to a module whose DllMain it
// attached, DllMain gets DLL_PROCESS_DETACH before the object is closed. Thread attach and
// detach calls are not made. The loader is serialised by one recursive process-wide lock, held
// while DllMain runs (as the system's loader lock is).
//
// Failures return null (or FALSE, or 0) and set the thread's last error: ERROR_MOD_NOT_FOUND for
// a missing file or module, ERROR_BAD_EXE_FORMAT for a file that is neither a shared object
// nor a valid resource library (a damaged library included), ERROR_PROC_NOT_FOUND for a
// missing procedure, ERROR_ACCESS_DENIED for a file that cannot be read, ERROR_INVALID_PARAMETER
// for bad arguments or unknown flags.
//
// The loader's own state is made by the platform's static initialisation and so outlives every
// object built after it: a process-wide object created at run time may call FreeLibrary from its
// destructor at exit.
//
// Tests: PlvResetProcessState() releases every module this layer loaded (with DllMain's
// detach) and forgets every handle.

#include "platform/types.h"

#include <string_view>

using FARPROC = INT_PTR (*)();

// Marks a function that a shared object of the project exports (its entry points, DllMain).
#define PLV_EXPORT extern "C" __attribute__((visibility("default")))

// The entry point that a shared object may export as "DllMain".
using PLV_DLLMAIN = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// LoadLibraryExW flags. The data-file flags open a resource library or a shared object without
// running its code; LOAD_WITH_ALTERED_SEARCH_PATH and the search flags change nothing here,
// because a shared object's own dependencies are found by the system's loader.
inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
inline constexpr DWORD LOAD_IGNORE_CODE_AUTHZ_LEVEL = 0x00000010;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x00000200;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_USER_DIRS = 0x00000400;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

// GetModuleHandleExW flags.
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// Loads a module (see above) and answers its handle with one more reference; the caller frees
// it with FreeLibrary. `file` must be null (ERROR_INVALID_PARAMETER otherwise).
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
HMODULE LoadLibraryW(LPCWSTR fileName);
// The narrow forms take the name as UTF-8.
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);
HMODULE LoadLibraryA(LPCSTR fileName);

// Drops one reference. FALSE with ERROR_INVALID_HANDLE for a handle that names no module.
// Freeing the program, a built-in module, a pinned module or one that was never loaded through
// this layer succeeds and changes nothing.
BOOL FreeLibrary(HMODULE module);
// Test seam: the loads of a module this layer holds (0 for no module it knows, -1 for one that
// is never unloaded: the program, a built-in or a pinned module).
LONG PlvModuleReferences(HMODULE module);

// The address of an exported procedure or variable of the module (null: the program). Only
// symbols defined in that module count, not those of the libraries it depends on. An ordinal
// (a name below 0x10000) finds what a built-in module registered under it; shared objects have
// none (ERROR_PROC_NOT_FOUND, as for a missing name).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// The handle of a loaded module by name (null: the program), without a new reference; null
// with ERROR_MOD_NOT_FOUND when no such module is loaded. A shared object opened only as a data
// file is not loaded in this sense (as on the system).
HMODULE GetModuleHandleW(LPCWSTR moduleName);
HMODULE GetModuleHandleA(LPCSTR moduleName);

// GetModuleHandleW with flags; with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, `moduleName` is an
// address inside the module (a function or variable of it, or a byte of a resource library's
// data). Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT the caller gets a reference and
// frees it with FreeLibrary; with GET_MODULE_HANDLE_EX_FLAG_PIN the module stays loaded until
// the process ends. `*module` is null on failure.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);

// The module's file as a Windows path (PlvWindowsPath of its host path; for a built-in module
// "C:\Windows\System32\KERNEL32.DLL"), null-terminated in `fileName`. Answers the length without
// the terminator. When it does not fit, writes the first size - 1 characters and a terminator,
// answers `size` and sets ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND for an unknown
// handle.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// Adds a procedure to a built-in module, creating the module at its first procedure. The
// module name compares without regard to case, with ".dll" added when it has no extension.
// Meant for static initialisers of the platform layer (for instance "kernel32.dll" and its
// "GetNativeSystemInfo"); the loader's own procedures of "kernel32.dll" are registered already.
void PlvRegisterBuiltinProc(std::u16string_view moduleName, const char* procName, FARPROC proc);
// The same for a procedure found by its ordinal.
void PlvRegisterBuiltinOrdinal(std::u16string_view moduleName, WORD ordinal, FARPROC proc);
