/*
 * Holds one open file handle from creation through the writes until either Finish closes it and
 * keeps the file, or the destructor deletes the unfinished file.
 */
#include "render/shell/escape/CCaptureFile.h"

#include "platform/handles.h"
#include "platform/owner_file.h"

#include <new>

std::unique_ptr<CCaptureFile> CCaptureFile::Create(const std::u16string& path)
{
    HANDLE file = PlvCreateOwnerFileW(path.c_str());
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    std::unique_ptr<CCaptureFile> capture(new (std::nothrow) CCaptureFile(file, path));
    // Without an object no destructor will run, so the file is deleted here, while its handle is
    // still open.
    if (!capture) {
        (void)PlvDeleteOpenedFileW(path.c_str(), file);
        CloseHandle(file);
    }
    return capture;
}

CCaptureFile::~CCaptureFile()
{
    if (!m_file) return;
    // Deleted through the open file, so that a file put in its place meanwhile stays.
    if (!m_finished) (void)PlvDeleteOpenedFileW(m_path.c_str(), m_file);
    CloseHandle(m_file);
}

bool CCaptureFile::Write(const void* bytes, DWORD size)
{
    if (!m_file || m_finished || m_spoiled) return false;
    DWORD written = 0;
    // WriteFile can succeed with fewer bytes written, so the count is checked too.
    if (WriteFile(m_file, bytes, size, &written, nullptr) && written == size) return true;
    m_spoiled = true;
    return false;
}

void CCaptureFile::Finish()
{
    if (!m_file) return;
    m_finished = true;
    CloseHandle(m_file);
    // With a null handle the destructor returns early and later writes fail.
    m_file = nullptr;
}
