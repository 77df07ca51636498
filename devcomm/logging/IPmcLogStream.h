#pragma once
// Where finished log lines go: the stream interfaces and the stream-type descriptor.

#include "devcomm/logging/IPmcObject.h"

// A log stream takes finished lines. Answers the identifiers NPmcLogId::kObject and kStream
// (file streams also kFileStream). The log manager owns the streams it opened; a caller never
// releases one it got from the manager.
class IPmcLogStream : public IPmcObject
{
public:
    // "stdout", "file", or the null streams' "null_standard" and "null_file".
    virtual const char* get_type_name() = 0;
    virtual const char* get_name() = 0;
    // Writes one line (without its line end); 0 or the stream's failure status.
    virtual int write_line(const char* line) = 0;

protected:
    ~IPmcLogStream() = default;
};

// The size-limited file stream's own operations.
class IPmcLogFileStream : public IPmcLogStream
{
public:
    // The largest size of the file in bytes before it is moved aside; always true.
    virtual bool set_max_size(unsigned bytes) = 0;
    // Where the file lives: a path below the library's log folder. 0; -2 for a null path or one
    // that is not a plain relative path (see CPmcFileStream). Takes effect at the next opening.
    virtual int set_path(const char* path) = 0;

protected:
    ~IPmcLogFileStream() = default;
};

// An optional parameter set for creating a stream: only the "file" type reads it, and only the
// key "ExtentionName" (the file's path).
class IPmcLogStreamParams
{
public:
    // True when the key is present; it is then the selected key.
    virtual bool select_key(const char* key) = 0;
    // The text of the selected key, or null.
    virtual const char* get_value() = 0;

protected:
    ~IPmcLogStreamParams() = default;
};

// A descriptor of one stream kind, kept by the log manager.
class IPmcLogStreamType
{
public:
    // A stream of this type named `name`, or this type's null stream (for a null name or when
    // the stream cannot be made). Never null. The caller owns a stream that is not a null stream.
    virtual IPmcLogStream* create_stream(const char* name, IPmcLogStreamParams* params) = 0;
    // "stdout" or "file".
    virtual const char* get_type_name() = 0;

protected:
    ~IPmcLogStreamType() = default;
};
