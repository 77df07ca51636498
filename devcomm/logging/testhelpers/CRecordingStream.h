#pragma once
// A log stream for tests: keeps every line it is given and answers a chosen status.

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/IPmcLogSession.h"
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

// A named log of the process recorded for the life of the object: the stream is attached and
// the level mask set, and at the end the log is reset (streams detached, mask 0), so that no
// later test of the process writes to a stream that is gone.
class CRecordedLog
{
public:
    CRecordedLog(const char* log, unsigned mask)
        : m_stream(std::string(log) + " recorder"), m_log(pmc_get_log_session(log))
    {
        m_log->attach_stream(&m_stream);
        m_log->set_level_mask(mask);
    }
    ~CRecordedLog()
    {
        void* control = nullptr;
        if (m_log->query_object(NPmcLogId::kSessionControl, &control) == 0)
            static_cast<IPmcLogSessionControl*>(control)->reset();
    }
    CRecordedLog(const CRecordedLog&) = delete;
    CRecordedLog& operator=(const CRecordedLog&) = delete;

    // Every line written since the object was made, or since the last call, one a line.
    std::string take()
    {
        const std::vector<std::string> lines = m_stream.lines();
        std::string out;
        for (size_t i = m_taken; i < lines.size(); ++i) out += lines[i] + "\n";
        m_taken = lines.size();
        return out;
    }

private:
    CRecordingStream m_stream;
    IPmcLogSession* m_log;
    size_t m_taken = 0;
};

} // namespace plvtest
