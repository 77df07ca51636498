#include "devcomm/logging/CPmcStdoutStream.h"

#include "devcomm/pmc_status.h"

#include <cstdio>
#include <new>

namespace {

// Takes the stream as its interface base, so the address stored is already the one that callers
// cast back to.
int AnswerStream(IPmcLogStream* self, const char* id, void** out)
{
    if (!id || !out) return NPmcStatus::kBadArgument;
    if (NPmcLogId::matches(id, NPmcLogId::kObject) || NPmcLogId::matches(id, NPmcLogId::kStream)) {
        *out = self;
        return NPmcStatus::kOk;
    }
    *out = nullptr;
    return NPmcStatus::kNoInterface;
}

// Initialised at compile time, so it can be handed out even while other static objects are still
// being constructed.
constinit CPmcNullStdoutStream g_nullStandard;

} // namespace

int CPmcStdoutStream::query_interface(const char* id, void** out)
{
    return AnswerStream(this, id, out);
}
int CPmcStdoutStream::query_object(const char* id, void** out)
{
    return AnswerStream(this, id, out);
}
int CPmcStdoutStream::reserved()
{
    return NPmcStatus::kNotSupported;
}
// The object must come from new and must not be touched after this call.
void CPmcStdoutStream::release()
{
    delete this;
}
const char* CPmcStdoutStream::get_type_name()
{
    return "stdout";
}
const char* CPmcStdoutStream::get_name()
{
    return m_name.c_str();
}

int CPmcStdoutStream::write_line(const char* line)
{
    std::printf("%s\n", line ? line : "");
    std::fflush(stdout);
    return NPmcStatus::kOk;
}

CPmcNullStdoutStream& CPmcNullStdoutStream::instance()
{
    return g_nullStandard;
}
int CPmcNullStdoutStream::query_interface(const char* id, void** out)
{
    return AnswerStream(this, id, out);
}
int CPmcNullStdoutStream::query_object(const char* id, void** out)
{
    return AnswerStream(this, id, out);
}
int CPmcNullStdoutStream::reserved()
{
    return NPmcStatus::kNotSupported;
}
const char* CPmcNullStdoutStream::get_type_name()
{
    return "null_standard";
}
const char* CPmcNullStdoutStream::get_name()
{
    return "null_standard";
}

IPmcLogStream* CPmcStdoutStreamType::create_stream(const char* name, IPmcLogStreamParams*)
{
    // Without a name no stream is made; an empty name, however, is accepted.
    if (!name) return &CPmcNullStdoutStream::instance();
    IPmcLogStream* stream = new (std::nothrow) CPmcStdoutStream(name);
    // A name that could not be copied leaves the stream without its name: not a usable stream.
    if (stream && *name && !*stream->get_name()) {
        stream->release();
        stream = nullptr;
    }
    return stream ? stream : &CPmcNullStdoutStream::instance();
}

const char* CPmcStdoutStreamType::get_type_name()
{
    return "stdout";
}
