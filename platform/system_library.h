#pragma once
// Libraries of the system that only some commands need (the XML parser, the cryptographic
// library, libcups's PPD reader), loaded with dlopen when first asked for instead of with every
// process: a library
// loaded at the start costs each process its mapping, relocations and page faults, whether or
// not it ever calls it. A library once loaded stays for the life of the process.
//
// For the one file that stands on such a library (platform/msxml.cpp, platform/crypto.cpp with
// platform/wincrypt.cpp, host/printcore/ppd_file.cpp); the rest of the system calls its
// functions, never the library.

// The address of `symbol` in the library that the loader knows as `soname`
// ("libcrypto.so.3"), loading the library at the first call for it; null when the library
// cannot be loaded or has no such symbol. Thread-safe.
void* PlvSystemLibrarySymbol(const char* soname, const char* symbol);

// The functions named by the X-macro list `list` as a table of pointers of their declared
// types, filled from the library at the first call of `accessor` (null members and
// `loaded == false` when the library or any of them is missing):
//   #define MY_FUNCTIONS(X) X(xmlInitParser) X(xmlFreeDoc)
//   PLV_SYSTEM_LIBRARY(CLibxml, Libxml, "libxml2.so.2", MY_FUNCTIONS)
//   ... Libxml().xmlFreeDoc(doc) ...
#define PLV_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define PLV_LIBRARY_FILL(name)                                                                                \
    table.name = reinterpret_cast<decltype(&::name)>(PlvSystemLibrarySymbol(soname, #name));                   \
    table.loaded = table.loaded && table.name != nullptr;
#define PLV_SYSTEM_LIBRARY(Table, accessor, libraryName, list)                                                \
    struct Table                                                                                              \
    {                                                                                                         \
        list(PLV_LIBRARY_MEMBER) bool loaded = true;                                                          \
    };                                                                                                        \
    inline const Table& accessor()                                                                            \
    {                                                                                                         \
        static const Table kTable = [] {                                                                      \
            Table table;                                                                                      \
            const char* soname = libraryName;                                                                 \
            list(PLV_LIBRARY_FILL) return table;                                                              \
        }();                                                                                                  \
        return kTable;                                                                                        \
    }
