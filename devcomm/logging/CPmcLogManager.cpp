/*
 * Makes, finds and releases the named log sessions and streams of the process, and holds the
 * single manager that the free functions reach. pmc_get_log_manager creates the manager at its
 * first use, and its constructor applies the settings to "All", from which each new session takes
 * its mask, header flags, number base, indent and streams. A look-up for a session creates it when
 * the name is new, whereas groups are only found. Resetting or ending the manager raises a
 * generation number, by which handles notice that their cached session is no longer valid.
 */
#include "devcomm/logging/CPmcLogManager.h"

#include "devcomm/pmc_status.h"

#include "platform/reset.h"
#include "platform/settings.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace {

// Starts at 1 while a handle's stored generation starts at 0, so a new handle does not match
// before its first look-up.
std::atomic<unsigned> g_generation{1};

// The creation lock and the process's manager. Made on first use, which happens before any
// thread of the library can log; ended when the library is unloaded.
struct CManagerHolder
{
    CPmcCriticalSection lock;
    std::atomic<CPmcLogManager*> manager{nullptr};

    ~CManagerHolder() { End(); }

    void End()
    {
        CPmcLockGuard guard(lock);
        // Raised before the sessions go, so a handle that asks from now on sees its cached pointer
        // as outdated. Ending twice is harmless: the exchange then yields null, and deleting null
        // does nothing.
        g_generation.fetch_add(1, std::memory_order_acq_rel);
        delete manager.exchange(nullptr, std::memory_order_acq_rel);
    }
};

CManagerHolder& Holder()
{
    // Constructed at the first call, which C++ guarantees to happen once even with several
    // threads, so it is ready for logging from other static objects.
    static CManagerHolder holder;
    return holder;
}

// Tests start every case with a fresh manager that reads the settings again.
void EndProcessManager()
{
    Holder().End();
}
// The comma expression registers the hook during static initialization; the constant itself is
// just true.
const bool kResetRegistered = (PlvAddResetHook(&EndProcessManager), true);

// Exact comparison, so "all" is not "All". Neither name may be null.
bool SameName(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// Stands in for the manager when it cannot be made (memory exhausted at the first log call):
// every session it hands out is "null_session", every stream a null stream.
class CFallbackManager final : public IPmcLogManager
{
public:
    IPmcLogSession* create_session(const char*, IPmcLogStream*, int* status) override
    {
        // The failing status also keeps CPmcLogHandle from caching the null session, so the handle
        // tries again at its next call.
        if (status) *status = NPmcStatus::kNoMemory;
        return &m_null;
    }
    IPmcLogSessionGroup* get_group(const char*, int* status) override
    {
        if (status) *status = NPmcStatus::kNoMemory;
        return &m_null;
    }
    IPmcLogSession* get_session(const char* name, int* status) override
    {
        return create_session(name, nullptr, status);
    }
    IPmcLogSessionGroup* find_group(const char* name, int* status) override
    {
        return get_group(name, status);
    }
    IPmcLogStream* open_stream(const char* type, const char*) override
    {
        if (type && SameName(type, "file")) return &CPmcNullFileStream::instance();
        return &CPmcNullStdoutStream::instance();
    }
    IPmcLogStream* find_stream(const char*, int* status) override
    {
        if (status) *status = NPmcStatus::kNoMemory;
        return &CPmcNullStdoutStream::instance();
    }
    int add_stream_type(IPmcLogStreamType*) override { return NPmcStatus::kNoMemory; }
    void reset() override {}

private:
    CPmcNullLogSession m_null;
};

// Initialized at compile time, so it needs no memory at run time and exists before any constructor
// runs.
constinit CFallbackManager g_fallbackManager;

} // namespace

CPmcLogManager::CPmcLogManager(bool applySettings) : m_applySettings(applySettings)
{
    // Fixed sizes that a failed allocation here would make unusable: a manager that cannot
    // hold its first entries is of no use, so std::bad_alloc passes to the maker.
    m_types.push_back(&m_stdoutType);
    m_types.push_back(&m_fileType);
    m_sessions.push_back(&m_all);
    // Comes last because open_stream looks the types up in m_types.
    if (m_applySettings) ApplySettings();
}

CPmcLogManager::~CPmcLogManager()
{
    CPmcLockGuard guard(m_lock);
    ReleaseAll();
}

// The caller holds m_lock. "All" can stand in the session list like the others because its release
// does nothing; its reset then drops the pointers to the members and streams released here.
// Sessions and streams handed out earlier must not be used afterwards.
void CPmcLogManager::ReleaseAll()
{
    for (IPmcLogStream* s : m_streams) s->release();
    m_streams.clear();
    for (IPmcLogSession* s : m_sessions) s->release();
    m_sessions.clear();
    m_all.reset();
}

// Answers the session of that name, or makes it. The result is never null: a failure gives the
// null session and a status. For a session that already exists, the stream argument is ignored.
IPmcLogSession* CPmcLogManager::create_session(const char* name, IPmcLogStream* stream, int* status)
{
    int local;
    if (!status) status = &local;
    CPmcLockGuard guard(m_lock);
    if (!name) {
        *status = NPmcStatus::kBadArgument;
        return &m_null;
    }
    // "All" is in this list too, so its name leads to the broadcast session.
    for (IPmcLogSession* s : m_sessions) {
        if (SameName(s->get_name(), name)) {
            *status = NPmcStatus::kOk;
            return s;
        }
    }
    CPmcLogSession* session = new (std::nothrow) CPmcLogSession(name);
    // An empty name where a non-empty one was asked for means that the name could not be stored. A
    // session asked for as "" passes this test.
    if (!session || (*name && !*session->get_name())) {
        if (session) session->release();
        *status = NPmcStatus::kNoMemory;
        return &m_null;
    }
    const int added = m_all.add_member(session);
    if (added != NPmcStatus::kOk) {
        session->release();
        *status = added;
        return &m_null;
    }
    // Has to follow add_member, which copies the mask of "All" and would overwrite this one. For
    // the name "snmp" the setting is kMaskSetting followed by "_snmp". A later set_level_mask on
    // "All" replaces the value again.
    if (m_applySettings) {
        try {
            const std::string setting = std::string(kMaskSetting) + "_" + name;
            if (PlvGetSetting(setting)) session->set_level_mask(PlvGetSettingDword(setting, 0));
        } catch (const std::bad_alloc&) {
            // The session keeps the mask of "All".
        }
    }
    if (stream) (void)session->attach_stream(stream);
    try {
        m_sessions.push_back(session);
    } catch (const std::bad_alloc&) {
        (void)m_all.remove_member(session);
        // Only after the session has left "All", which would otherwise pass later settings to a
        // released object.
        session->release();
        *status = NPmcStatus::kNoMemory;
        return &m_null;
    }
    *status = NPmcStatus::kOk;
    return session;
}

// Finds but never creates. A null name gives the null session's group, an unknown name a null
// pointer with kNotAvailable, and a session without a group interface a null pointer with kFailed.
IPmcLogSessionGroup* CPmcLogManager::get_group(const char* name, int* status)
{
    int local;
    if (!status) status = &local;
    CPmcLockGuard guard(m_lock);
    if (!name) {
        *status = NPmcStatus::kBadArgument;
        return &m_null;
    }
    for (IPmcLogSession* s : m_sessions) {
        if (!SameName(s->get_name(), name)) continue;
        void* group = nullptr;
        (void)s->query_object(NPmcLogId::kSessionGroup, &group);
        *status = group ? NPmcStatus::kOk : NPmcStatus::kFailed;
        return static_cast<IPmcLogSessionGroup*>(group);
    }
    *status = NPmcStatus::kNotAvailable;
    return nullptr;
}

IPmcLogSession* CPmcLogManager::get_session(const char* name, int* status)
{
    return create_session(name, nullptr, status);
}

IPmcLogSessionGroup* CPmcLogManager::find_group(const char* name, int* status)
{
    return get_group(name, status);
}

IPmcLogStreamType* CPmcLogManager::FindType(const char* type)
{
    for (IPmcLogStreamType* t : m_types) {
        if (SameName(t->get_type_name(), type)) return t;
    }
    return nullptr;
}

IPmcLogStream* CPmcLogManager::open_stream(const char* type, const char* name)
{
    if (!type || !name) {
        // With the name or the type missing, the answer is the null stream of the type, "stdout"
        // if none is given. Nothing is entered in the list.
        IPmcLogStreamType* t = FindType(type ? type : "stdout");
        return t ? t->create_stream(nullptr, nullptr) : nullptr;
    }
    CPmcLockGuard guard(m_lock);
    IPmcLogStreamType* t = FindType(type);
    if (!t) return nullptr;
    for (IPmcLogStream* s : m_streams) {
        if (!SameName(s->get_name(), name)) continue;
        // A name belongs to one stream across all types. Asking for it with another type gives
        // that type's null stream, not a second stream.
        return SameName(s->get_type_name(), type) ? s : t->create_stream(nullptr, nullptr);
    }
    IPmcLogStream* stream = t->create_stream(name, nullptr);
    // A type's null stream (the stream could not be made) is not kept in the list.
    if (SameName(stream->get_name(), name)) {
        try {
            m_streams.push_back(stream);
        } catch (const std::bad_alloc&) {
            // An unlisted stream would never be released by the manager, so it is given up and the
            // null stream returned.
            stream->release();
            return t->create_stream(nullptr, nullptr);
        }
    }
    return stream;
}

// An unknown name is no error: the status is kOk and the null standard stream comes back, so only
// the stream's own name tells the two cases apart.
IPmcLogStream* CPmcLogManager::find_stream(const char* name, int* status)
{
    int local;
    if (!status) status = &local;
    if (!name) {
        *status = NPmcStatus::kBadArgument;
        return &CPmcNullStdoutStream::instance();
    }
    CPmcLockGuard guard(m_lock);
    *status = NPmcStatus::kOk;
    for (IPmcLogStream* s : m_streams) {
        if (SameName(s->get_name(), name)) return s;
    }
    return &CPmcNullStdoutStream::instance();
}

int CPmcLogManager::add_stream_type(IPmcLogStreamType* type)
{
    if (!type) return NPmcStatus::kBadArgument;
    try {
        // The type is not owned and stays registered across reset. FindType takes the first match,
        // so a type with a name already in the list is never reached.
        m_types.push_back(type);
    } catch (const std::bad_alloc&) {
        return NPmcStatus::kNoMemory;
    }
    return NPmcStatus::kOk;
}

void CPmcLogManager::reset()
{
    CPmcLockGuard guard(m_lock);
    // Raised while m_lock is held and before anything is released. A handle that reads the new
    // number waits for the lock in get_session and gets a session made after the reset.
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    // The stream types stay, but the settings are not applied again, so "All" continues with its
    // defaults.
    ReleaseAll();
    // The list had room for "All" before, so this does not allocate.
    m_sessions.push_back(&m_all);
}

void CPmcLogManager::ApplySettings()
{
    if (const auto file = PlvGetSetting(kFileSetting); file && !file->empty()) {
        IPmcLogStream* stream = open_stream("file", kFileStreamName);
        void* fileStream = nullptr;
        // "null_file" answers this query as well and ignores the setters, so a stream that could
        // not be made needs no case of its own.
        if (stream && stream->query_interface(NPmcLogId::kFileStream, &fileStream) == NPmcStatus::kOk) {
            auto* f = static_cast<IPmcLogFileStream*>(fileStream);
            // A refused path leaves the stream without one: it then writes nothing.
            (void)f->set_path(file->c_str());
            (void)f->set_max_size(PlvGetSettingDword(kMaxSizeSetting, CPmcFileStream::kDefaultMaxSize));
            (void)m_all.attach_stream(stream);
        }
    }
    if (PlvGetSettingDword(kStdoutSetting, 0) != 0) {
        if (IPmcLogStream* stream = open_stream("stdout", kStdoutStreamName))
            (void)m_all.attach_stream(stream);
    }
    // No other session exists yet; each one takes this mask over when it is created. Without the
    // setting it is 0.
    m_all.set_level_mask(PlvGetSettingDword(kMaskSetting, 0));
}

IPmcLogManager* pmc_get_log_manager(int* status)
{
    CManagerHolder& holder = Holder();
    CPmcLogManager* manager = holder.manager.load(std::memory_order_acquire);
    if (!manager) {
        CPmcLockGuard guard(holder.lock);
        // Looked at again under the lock, since another thread may have made the manager while
        // this one waited. The release store below pairs with the acquire load above, so a thread
        // that sees the pointer also sees the finished manager.
        manager = holder.manager.load(std::memory_order_acquire);
        if (!manager) {
            try {
                manager = new CPmcLogManager(true);
            } catch (const std::bad_alloc&) {
                // Tried again at the next call; meanwhile every log call does nothing.
                if (status) *status = NPmcStatus::kNoMemory;
                return &g_fallbackManager;
            }
            holder.manager.store(manager, std::memory_order_release);
        }
    }
    if (status) *status = NPmcStatus::kOk;
    return manager;
}

unsigned pmc_log_generation()
{
    return g_generation.load(std::memory_order_acquire);
}

IPmcLogSession* pmc_get_log_session(const char* name)
{
    return pmc_get_log_manager()->get_session(name, nullptr);
}

int pmc_log(const char* name, unsigned level, const char* format, ...)
{
    int status = NPmcStatus::kOk;
    IPmcLogManager* manager = pmc_get_log_manager(&status);
    if (status != NPmcStatus::kOk) return status;
    // The status is not tested: a failed look-up gives the null session, and the result is then
    // what its log_v answers.
    IPmcLogSession* session = manager->get_session(name, &status);
    va_list arguments;
    va_start(arguments, format);
    // Kept in a variable because va_end has to run before the function returns.
    const int result = session->log_v(level, format, arguments);
    va_end(arguments);
    return result;
}

// A name not used before creates the session, so a mask can be set ahead of its first line. With
// "All" the mask goes to every session.
void pmc_set_log_level(const char* name, unsigned mask)
{
    if (IPmcLogSession* session = pmc_get_log_session(name)) session->set_level_mask(mask);
}

void pmc_set_log_header(const char* name, int flags)
{
    if (IPmcLogSession* session = pmc_get_log_session(name)) (void)session->set_header_flags(flags);
}

int pmc_log_reserved(const char* name, int value, void* data)
{
    int status = NPmcStatus::kOk;
    IPmcLogManager* manager = pmc_get_log_manager(&status);
    if (status != NPmcStatus::kOk) return status;
    // The session can be used without a test because get_session never answers null. For "All" the
    // result is kNotAvailable.
    return manager->get_session(name, &status)->reserved_15(value, data);
}
