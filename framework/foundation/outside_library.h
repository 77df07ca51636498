#pragma once
// Loading the optional outside libraries: where a library may come from, and holding it.
//
// The driver loads some libraries that other installers put on the machine (fax, job owner,
// job monitor, document marking, printer plug-in). Their names come from outside the driver (a
// device description, a string resource, the machine registry), so they are never handed to
// the system's ordinary search order, which would take the first file of that name on the
// search path. A library is loaded by a full path only:
//   - a name from a device description or a resource is a bare file name and is looked for
//     only in the plug-in's own folder (PathBesidePlugIn); a name that holds a path separator,
//     a drive colon or "..", or that is empty, is refused, so it cannot reach another folder;
//   - a path from the machine registry (written by the library's installer) must be fully
//     qualified (IsFullyQualifiedPath).
// A missing or refused library is never an error: each proxy then gives its fixed answers.

#include "platform/module.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Zqpf {

// The longest module path handled, as the system's path buffers hold it (with the NUL).
inline constexpr size_t kMaxModulePath = 260;

// The file path of the module that holds this code: the plug-in when the framework is built
// into it, the program in a test. False (out unchanged) when it cannot be learned or would not
// fit kMaxModulePath characters with its NUL.
bool GetPlugInModulePath(std::u16string& path);

// True when `name` is a bare file name: not empty, without '\', '/', ':' and "..".
bool IsBareLibraryName(std::u16string_view name);

// True for "X:\..." (a drive letter, a colon and a backslash) and "\\server\share..." paths:
// those that the loader never resolves through the search order or the current folder.
bool IsFullyQualifiedPath(std::u16string_view path);

// The full path of the library `name` beside the plug-in: the plug-in module's path with its
// file name (after the last backslash) replaced by `name`. Empty when `name` is not a bare
// name, when the plug-in's path cannot be learned, or when the result would be longer than
// 259 characters.
std::u16string PathBesidePlugIn(std::u16string_view name);

// The folder of the plug-in's own module with its final backslash; empty when unknown.
std::u16string PlugInFolder();

// Owns one reference to a loaded module.
struct CFreeLibrary
{
    void operator()(HMODULE module) const
    {
        if (module) FreeLibrary(module);
    }
};
using CModulePtr = std::unique_ptr<std::remove_pointer_t<HMODULE>, CFreeLibrary>;

// The exported function `name` of `module` as a pointer of type F; null when it is missing.
template <class F> F GetProcAs(HMODULE module, const char* name)
{
    static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>);
    const FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
    return proc ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc)) : nullptr;
}

// Copies a text that an outside library wrote into a buffer of `capacity` units, up to its
// first NUL or the end of the buffer, whichever comes first: the library may have left no
// terminator.
std::string BoundedText(const char* buffer, size_t capacity);
std::u16string BoundedText(const char16_t* buffer, size_t capacity);

} // namespace Zqpf
