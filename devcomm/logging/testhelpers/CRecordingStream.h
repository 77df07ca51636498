#pragma once
// A log stream for tests: keeps every line it is given and answers a chosen status.

#include "devcomm/logging/IPmcLogStream.h"
#include "devcomm/pmc_status.h"

#include <mutex>
#include <string>
#include <vector>

namespace plvtest {

class CRecordingStream final : public IPmcLogStream
{
public:
    explicit CRecordingStream(std::string name, int status = 0) : m_name(std::move(name)), m_status(status) {}

    int query_interface(const char* id, void** out) override
    {
        if (!id || !out) return NPmcStatus::kBadArgument;
        if (NPmcLogId::matches(id, NPmcLogId::kObject) || NPmcLogId::matches(id, NPmcLogId::kStream)) {
            *out = static_cast<IPmcLogStream*>(this);
            return 0;
        }
        *out = nullptr;
        return NPmcStatus::kNoInterface;
    }
    int query_object(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return NPmcStatus::kNotSupported; }
    void release() override {}
    const char* get_type_name() override { return "recording"; }
    const char* get_name() override { return m_name.c_str(); }
    int write_line(const char* line) override
    {
        std::lock_guard guard(m_lock);
        m_lines.emplace_back(line);
        return m_status;
    }

    std::vector<std::string> lines()
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }

private:
    std::string m_name;
    int m_status;
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

} // namespace plvtest
