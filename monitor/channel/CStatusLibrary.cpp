/*
 * Loads the outside status library and asks it for status records. The module handle and the
 * function pointer are set together or both stay null, so the pointer alone tells whether there is
 * a library to ask.
 */
#include "monitor/channel/CStatusLibrary.h"

#include "platform/module.h"

#include <vector>

CStatusLibrary::~CStatusLibrary()
{
    if (m_module) FreeLibrary(m_module);
}

bool CStatusLibrary::Load(const std::u16string& path)
{
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
    m_getStatus = nullptr;
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return false;
    auto* getStatus =
        reinterpret_cast<PFN_GETSTATUS>(reinterpret_cast<void (*)()>(GetProcAddress(module, "GetStatus")));
    if (!getStatus) {
        FreeLibrary(module);
        return false;
    }
    m_module = module;
    m_getStatus = getStatus;
    return true;
}

bool CStatusLibrary::LoadBesideProgram()
{
    std::vector<WCHAR> path(MAX_PATH);
    for (;;) {
        // A path that does not fit is cut and n equals the buffer's size, so the buffer doubles
        // from MAX_PATH until n is smaller.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return false;
        if (n < path.size()) break;
        path.resize(path.size() * 2);
    }
    std::u16string file(path.data());
    const size_t slash = file.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return false;
    // The slash is kept, so the result is a full path.
    return Load(file.substr(0, slash + 1) + kFileName);
}

int CStatusLibrary::GetStatus(DWORD address, std::array<BYTE, Stm::kStatusRecordBytes>& record) const
{
    record.fill(0);
    return m_getStatus ? m_getStatus(address, record.data()) : -1;
}
