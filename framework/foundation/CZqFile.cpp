/*
 * Wraps one platform file handle, with null as the only mark for "no file". CreateFileW reports
 * failure as INVALID_HANDLE_VALUE, which is filtered out in Open and never stored, so the other
 * methods need to test for null only. End and size queries work by moving the file position and
 * putting it back. The two free functions at the end read the folder listing and open no file.
 */
#include "framework/foundation/CZqFile.h"

namespace Zqpf {

CZqFile::~CZqFile()
{
    // Closes the handle directly: a virtual call from a destructor would not reach a derived
    // class's Close.
    if (m_handle) CloseHandle(m_handle);
}

bool CZqFile::Open(LPCWSTR name, int mode)
{
    // Runs before the new open, so a failed open leaves the object empty. The call is virtual, so
    // a derived Close sees it.
    if (m_handle) Close();
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (mode == kWrite)
        handle = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        handle = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_READONLY | FILE_FLAG_SEQUENTIAL_SCAN |
                                 (mode == kReadUserFile ? PLV_FILE_FLAG_OWN_LINKS_ONLY : 0),
                             nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    m_handle = handle;
    return true;
}

void CZqFile::Close()
{
    if (!m_handle) return;
    CloseHandle(m_handle);
    m_handle = nullptr;
}

int CZqFile::ReadByte()
{
    BYTE byte = 0;
    if (Read(&byte, 1) != 1) return -1;
    return byte;
}

DWORD CZqFile::Read(void* buffer, DWORD count)
{
    if (!m_handle) return 0;
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, count, &read, nullptr)) return 0;
    return read;
}

DWORD CZqFile::Write(const void* buffer, DWORD count)
{
    if (!m_handle) return 0;
    DWORD written = 0;
    // The result needs no test, since `written` starts at 0 and otherwise holds what the platform
    // reported.
    WriteFile(m_handle, buffer, count, &written, nullptr);
    return written;
}

int CZqFile::IsEOF()
{
    if (!m_handle) return 1;
    const LARGE_INTEGER zero{};
    LARGE_INTEGER current{}, end{};
    if (!SetFilePointerEx(m_handle, zero, &current, FILE_CURRENT)) return 1;
    if (!SetFilePointerEx(m_handle, zero, &end, FILE_END)) return 1;
    // Already at the end, so there is no position to restore. Otherwise, say at 4 of 10, the seek
    // below goes back to 4.
    if (end.QuadPart == current.QuadPart) return 1;
    SetFilePointerEx(m_handle, current, nullptr, FILE_BEGIN);
    return 0;
}

DWORD CZqFile::GetSize()
{
    if (!m_handle) return 0;
    const LARGE_INTEGER zero{};
    LARGE_INTEGER current{}, end{};
    if (!SetFilePointerEx(m_handle, zero, &current, FILE_CURRENT)) return 0;
    if (!SetFilePointerEx(m_handle, zero, &end, FILE_END)) return 0;
    SetFilePointerEx(m_handle, current, nullptr, FILE_BEGIN);
    // A file of 5 GiB (5368709120 bytes) is reported as 1073741824.
    return static_cast<DWORD>(static_cast<UINT64>(end.QuadPart) & 0xFFFFFFFFu);
}

DWORD GetFileSizeByName(LPCWSTR name)
{
    WIN32_FIND_DATAW data;
    if (!FindFileData(name, &data)) return 0;
    return data.nFileSizeLow;
}

bool FindFileData(LPCWSTR name, WIN32_FIND_DATAW* data)
{
    HANDLE find = FindFirstFileW(name, data);
    if (find == INVALID_HANDLE_VALUE) return false;
    // Only the first match is wanted, and its entry is already in *data, so the search ends at
    // once.
    FindClose(find);
    return true;
}

} // namespace Zqpf
