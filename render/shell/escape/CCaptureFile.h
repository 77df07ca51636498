#pragma once
// CCaptureFile: the file into which a job that the UI plug-in made itself (the capture job)
// stores a render data block for a later job, from PESC_OPEN_CAPTURE to the PESC_SEND_DATA that
// fills it. Held by the plug-in PDEV.
//
// The file is made exclusively and for its owner only (platform/owner_file.h): never over a file
// or link already there. A file whose block never arrived whole (the PDEV goes, or the next
// PESC_OPEN_CAPTURE comes first) is deleted when its object goes; a finished one stays for its
// reader. One thread at a time.

#include "platform/types.h"

#include <memory>
#include <string>

class CCaptureFile
{
public:
    // Makes the file at the Windows path `path`; null, nothing made, when it cannot be made.
    static std::unique_ptr<CCaptureFile> Create(const std::u16string& path);
    CCaptureFile(const CCaptureFile&) = delete;
    CCaptureFile& operator=(const CCaptureFile&) = delete;
    // Closes the file; an unfinished one is deleted.
    ~CCaptureFile();

    // Appends the bytes; true when every byte was written. After a write that fell short the
    // file holds part of a block: every later write fails too, and the file is deleted when its
    // object goes, so that its reader never meets half a block.
    bool Write(const void* bytes, DWORD size);
    // The file is whole: it is closed and stays when the object goes.
    void Finish();

    const std::u16string& Path() const { return m_path; }

private:
    CCaptureFile(HANDLE file, std::u16string path) : m_file(file), m_path(std::move(path)) {}

    HANDLE m_file;
    std::u16string m_path;
    bool m_finished = false;
    bool m_spoiled = false;
};
