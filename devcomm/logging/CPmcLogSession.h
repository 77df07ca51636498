#pragma once
// The ordinary named log session and its line format.

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/logging/IPmcLogSession.h"
#include "devcomm/snmp/CPmcText.h"
#include "devcomm/snmp/IPmcOwningList.h"

#include <atomic>
#include <vector>

// One session per log name, made by the log manager with its name and the defaults (mask 0, no
// stream, indent 0, header flags 7, number base 10) and then given the settings and streams of
// "All". Ended by `release` (the manager's) or by the control's `destroy` with bit 0.
//
// A line is written only when its level AND the mask is not 0; otherwise `log` costs one lock
// and one test. The line is built in a fixed buffer of kLineLength characters on the stack,
// without allocating:
//
//   2024/05/17 09:03:11:042,     4711,     4712, snmp            , Debug, <indent><message>
//
// the local time (or 23 blanks when header bit 0 is clear), the process and the thread
// identifier ("%8d", or "%08X" with number base 16; 8 blanks when bit 1 or 2 is clear), the
// name left-aligned and cut to 16 characters, the level text for a level of exactly 1, 2, 4, 8,
// 16 or 31 ("Error, ", "Warn , ", "Info , ", "Debug, ", "Trace, ", "All  , "; none for other
// values), four blanks per indent step, then the message, each part cut at the end of the
// buffer. Every secret remembered in NPmcLogSecrets is masked in the message before any stream
// sees the line.
//
// The session's lock is held while a line is built and handed to the streams and while a
// stream is attached; the setters store without it (the values are atomic).
class CPmcLogSession final : public IPmcLogSession, public IPmcLogSessionControl
{
public:
    static constexpr size_t kLineLength = 1024;
    static constexpr const char kNullMessage[] = "(client was about to output null message...)";

    explicit CPmcLogSession(const char* name);
    ~CPmcLogSession();
    CPmcLogSession(const CPmcLogSession&) = delete;
    CPmcLogSession& operator=(const CPmcLogSession&) = delete;

    // IPmcLogSession
    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    void release() override;
    const char* get_name() override;
    int attach_stream(IPmcLogStream* stream) override;
    void set_level_mask(unsigned mask) override;
    unsigned get_level_mask() override;
    void set_indent(unsigned count) override;
    unsigned get_indent() override;
    int set_header_flags(int flags) override;
    int get_header_flags() override;
    int set_number_base(int base) override;
    int get_number_base() override;
    int reserved_15(int value, void* data) override;
    int log(unsigned level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    int log_v(unsigned level, const char* format, va_list arguments) override;

    // IPmcLogSessionControl
    void destroy(int flags) override;
    void reset() override;

    // A new list that borrows the attached streams, in attachment order (the caller destroys
    // the list, never the streams); -3 and null when memory runs out. `status` may be null.
    IPmcOwningList<IPmcLogStream>* snapshot_streams(int* status);

    // True when a stream with the same stream name is attached.
    bool has_stream_named(const char* name);
    // The attached stream at `index` in attachment order, or null past the end. Stable while the
    // caller holds `lock()`.
    IPmcLogStream* stream_at(size_t index);

    // The session's lock, which "All" also uses for its own operations.
    CPmcCriticalSection& lock() { return m_lock; }

private:
    CPmcCriticalSection m_lock;
    CPmcText m_name;
    std::vector<IPmcLogStream*> m_streams; // guarded by m_lock
    std::atomic<unsigned> m_mask{0};
    std::atomic<unsigned> m_indent{0};
    std::atomic<int> m_headerFlags{NPmcLogHeader::kDefault};
    std::atomic<int> m_numberBase{10};
};
