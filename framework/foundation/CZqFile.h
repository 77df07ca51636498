#pragma once
// The framework's owner of one open file.
//
// CZqFile reads and writes the description files, their compiled forms and cache, the
// configuration file and the job and form files. It holds at most one file handle and closes it
// in its destructor. Its operations are virtual so that readers of particular file kinds can
// derive from it and add operations after these; keep their order.
//
// Nothing here throws. Failures show in the result values (false, -1 or 0) and leave the
// platform's last error as the failing call set it. An object is used by one thread at a time.

#include "platform/fileapi.h"
#include "platform/types.h"

namespace Zqpf {

class CZqFile
{
public:
    // Open modes; any mode other than kWrite opens for reading.
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;
    // Reading a file a user named: a final symbolic link is followed only when it is that user's
    // own (PLV_FILE_FLAG_OWN_LINKS_ONLY).
    static constexpr int kReadUserFile = 2;

    CZqFile() = default;
    CZqFile(const CZqFile&) = delete;
    CZqFile& operator=(const CZqFile&) = delete;

    // Closes the file when one is open.
    virtual ~CZqFile();

    // Opens `name` (a Windows path), first closing the file this object holds through Close.
    // kWrite creates the file or truncates an existing one; every other mode opens an existing
    // file for reading. Others may read the file meanwhile (share mode read). True on success;
    // false when the file cannot be opened, and the object then holds no file, even when it
    // held one before.
    virtual bool Open(LPCWSTR name, int mode);

    // Closes the file when one is open; harmless otherwise.
    virtual void Close();

    // The next byte as 0..255, or -1 at the end of the file, on an error or with no file.
    virtual int ReadByte();

    // Reads up to `count` bytes into `buffer` at the file position; the number read, 0 with no
    // file or when the read fails.
    virtual DWORD Read(void* buffer, DWORD count);

    // Writes `count` bytes; the number written (0 with no file; after a failed write, what the
    // platform reported as written).
    virtual DWORD Write(const void* buffer, DWORD count);

    // 1 when the position is at the end of the file (or no file is open, or the position cannot
    // be learned), else 0. The position is unchanged afterwards.
    virtual int IsEOF();

    // The size of the file in bytes (the low 32 bits); 0 with no file. The position is unchanged.
    virtual DWORD GetSize();

private:
    HANDLE m_handle = nullptr;
};

// The low 32 bits of the size of the first file matching `name` (which may hold wildcards) as
// the folder listing gives it, without opening it; 0 when nothing matches.
DWORD GetFileSizeByName(LPCWSTR name);

// The listing entry of the first file matching `name`: true with *data filled (owned by the
// caller); false, *data unspecified, when nothing matches.
bool FindFileData(LPCWSTR name, WIN32_FIND_DATAW* data);

} // namespace Zqpf
