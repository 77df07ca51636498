#pragma once
// The size-limited file log stream, its null stream and its stream type "file".

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/logging/IPmcLogStream.h"
#include "devcomm/snmp/CPmcText.h"

#include <cstdint>
#include <cstdio>

// Appends each line to a file whose size it limits by moving the full file aside.
//
// The file lives below the library's log folder, "log/plvcomm" under the machine root: its path
// (`set_path`) is a plain relative path such as "plvcomm.log" or "psw/session.log", whose
// components are reached without following symbolic links (platform/confined_file.h). Absolute
// paths, drives, "." and ".." are refused, so a configured or outside path can never send the
// log elsewhere or resolve against the current folder.
//
// Every line ends with a carriage return and a line feed, so a line of n characters takes n + 2
// bytes. The stream opens the file at its first line, takes the file's length then and counts
// what it writes afterwards. A line that would take the file past its maximum size (default
// 4194304 bytes) first moves the file aside to the same path with ".bak" appended (replacing
// the older backup: one generation), then starts a new file with that line. When the file at
// the path is no longer the one this stream has open (another process moved it aside), it is
// not moved again; the stream continues in the new file. When moving fails and the file at the
// path still has no room, it is emptied in place, so the size limit always holds.
//
// All operations that touch the file hold the stream's lock, so the lines of several sessions
// and threads reach the file whole and in lock order; each line is flushed on its own.
class CPmcFileStream final : public IPmcLogFileStream
{
public:
    static constexpr const char kLogFolder[] = "log/plvcomm";
    static constexpr const char kBackupSuffix[] = ".bak";
    static constexpr unsigned kDefaultMaxSize = 4194304;

    explicit CPmcFileStream(const char* name);

    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    // Closes the file and deletes the stream.
    void release() override;
    const char* get_type_name() override;
    const char* get_name() override;
    // 0; -10 when the file cannot be opened (no path set, a refused path, no access) or the
    // line cannot be written, the stream then closed and the next line trying again; -7 when
    // the line with its line end is larger than the maximum size (nothing written). A null line
    // is written as an empty line.
    int write_line(const char* line) override;
    bool set_max_size(unsigned bytes) override;
    int set_path(const char* path) override;

private:
    ~CPmcFileStream();
    // The confined path of the file below the machine root.
    bool ConfinedPath(CPmcText& out) const;
    // Opens the file (the stream holds none); false when it cannot.
    bool Open(bool truncate);
    void Close();
    bool Rotate(unsigned long long needed);

    CPmcCriticalSection m_lock;
    CPmcText m_name;
    CPmcText m_path;
    FILE* m_file = nullptr;
    uint64_t m_maxSize = kDefaultMaxSize;
    uint64_t m_written = 0;
};

// "null_file": stands in wherever a file stream cannot be had; writes nothing and stores
// nothing. One static object; `release` does nothing to it.
class CPmcNullFileStream final : public IPmcLogFileStream
{
public:
    static CPmcNullFileStream& instance();

    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    void release() override {}
    const char* get_type_name() override;
    const char* get_name() override;
    int write_line(const char*) override { return 0; }
    bool set_max_size(unsigned) override { return true; }
    int set_path(const char*) override { return 0; }
};

// The descriptor of the type "file". With a parameter set, the key "ExtentionName" gives the
// file's path; a set without it, or with a path that is refused, gives "null_file".
class CPmcFileStreamType final : public IPmcLogStreamType
{
public:
    IPmcLogStream* create_stream(const char* name, IPmcLogStreamParams* params) override;
    const char* get_type_name() override;
};
