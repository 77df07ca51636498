#pragma once
// The standard-output log stream, its null stream and its stream type "stdout".

#include "devcomm/logging/IPmcLogStream.h"
#include "devcomm/snmp/CPmcText.h"

// Prints each line followed by a line feed to standard output in one formatted print, which the
// run-time library's own locking keeps whole, and flushes. Made by its stream type; ended by
// `release`.
class CPmcStdoutStream final : public IPmcLogStream
{
public:
    explicit CPmcStdoutStream(const char* name) : m_name(name) {}

    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    void release() override;
    const char* get_type_name() override;
    const char* get_name() override;
    // Always 0; a null line prints an empty line.
    int write_line(const char* line) override;

private:
    ~CPmcStdoutStream() = default;
    CPmcText m_name;
};

// "null_standard": stands in wherever a standard-output stream cannot be had; writes nothing.
// One static object; `release` does nothing to it.
class CPmcNullStdoutStream final : public IPmcLogStream
{
public:
    static CPmcNullStdoutStream& instance();

    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    void release() override {}
    const char* get_type_name() override;
    const char* get_name() override;
    int write_line(const char*) override { return 0; }
};

// The descriptor of the type "stdout". Ignores the parameter set.
class CPmcStdoutStreamType final : public IPmcLogStreamType
{
public:
    IPmcLogStream* create_stream(const char* name, IPmcLogStreamParams* params) override;
    const char* get_type_name() override;
};
