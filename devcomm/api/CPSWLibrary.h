#pragma once
// plvcomm as an outside program sees it: the shared object loaded by file name with the
// platform's LoadLibrary and its 38 PSW functions bound by name with GetProcAddress.

#include "devcomm/api/plvcomm.h"

#include "platform/module.h"
#include "platform/paths.h"

#include <string>

class CPSWLibrary
{
public:
#define PSW_MEMBER(result, name, params) PFN_##name name = nullptr;
    PSW_FUNCTIONS(PSW_MEMBER)
#undef PSW_MEMBER

    // Loads the shared object at the host path and binds every function; false (with the
    // first name that is missing in `missing`) when one cannot be had.
    bool Load(const std::string& path, std::string* missing = nullptr)
    {
        m_module = LoadLibraryW(reinterpret_cast<LPCWSTR>(PlvWindowsPath(path).c_str()));
        if (!m_module) {
            if (missing) *missing = path;
            return false;
        }
        bool ok = true;
#define PSW_BIND(result, name, params)                                                                       \
    name = reinterpret_cast<PFN_##name>(reinterpret_cast<void*>(GetProcAddress(m_module, #name)));           \
    if (!name && ok) {                                                                                       \
        ok = false;                                                                                          \
        if (missing) *missing = #name;                                                                       \
    }
        PSW_FUNCTIONS(PSW_BIND)
#undef PSW_BIND
        return ok;
    }
    CPSWLibrary() = default;
    CPSWLibrary(const CPSWLibrary&) = delete;
    CPSWLibrary& operator=(const CPSWLibrary&) = delete;
    ~CPSWLibrary()
    {
        if (m_module) FreeLibrary(m_module);
    }

private:
    HMODULE m_module = nullptr;
};

