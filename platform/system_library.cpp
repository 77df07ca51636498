/*
 * Looks up symbols in shared libraries that are opened on first request and then kept in a table
 * guarded by a mutex.
 */
#include "platform/system_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

void* PlvSystemLibrarySymbol(const char* soname, const char* symbol)
{
    static std::mutex lock;
    static std::map<std::string, void*, std::less<>> libraries; // by soname; null when it failed
    void* library = nullptr;
    {
        const std::lock_guard guard(lock);
        auto found = libraries.find(soname);
        // A failed dlopen is stored as null too, so it isn't tried again; holding the lock keeps
        // two threads from opening the same library.
        if (found == libraries.end())
            found = libraries.emplace(soname, ::dlopen(soname, RTLD_NOW | RTLD_LOCAL)).first;
        library = found->second;
    }
    return library ? ::dlsym(library, symbol) : nullptr;
}
