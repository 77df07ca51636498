/*
 * Implements the community target and the user-based target on top of the shared base. Copying
 * runs in two steps: CopyFields takes over the common fields and the address, then query_interface
 * asks the other target for the part of this kind. A null part means the other target is of a
 * different kind, which makes copy_from fail and equals return false. Equality looks at the
 * security part and leaves out version, port, address and the other common fields.
 */
#include "devcomm/snmp/CPmsSnmpTarget.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/pms_clone.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Stores a text that null makes empty; -3 when it could not be stored.
int AssignText(CPmcText& target, const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    CPmcText next;
    // The result is judged by the stored length. Building the text in a local first means that the
    // target keeps its old text when storing fails.
    next.assign(text, length);
    if (next.length() != length) return NPmcStatus::kNoMemory;
    target = std::move(next);
    return NPmcStatus::kOk;
}

// A secret text that null makes empty (present, no characters).
int AssignSecret(CPmcSecretText& target, const char* text)
{
    return target.assign(text ? text : "");
}

} // namespace

// Community target

CPmsCommunityTarget* CPmsCommunityTarget::make()
{
    return new (std::nothrow) CPmsCommunityTarget;
}

int CPmsCommunityTarget::accept(IPmsTargetVisitor* visitor)
{
    // Whatever the visitor returns becomes the result, so a visitor can pass its own status
    // through.
    return visitor ? visitor->visit_community_target(this) : NPmcStatus::kBadArgument;
}

void CPmsCommunityTarget::destroy()
{
    delete this;
}

IPmsSnmpTarget* CPmsCommunityTarget::clone(int* status) const
{
    return PmsClone<IPmsSnmpTarget>(this, status);
}

int CPmsCommunityTarget::copy_from(const IPmsSnmpTarget* other)
{
    if (!other) return NPmcStatus::kBadArgument;
    // Without this return the community would be assigned from its own text.
    if (other == this) return NPmcStatus::kOk;
    // Runs before the kind is checked, so a user-based source yields kBadArgument with the common
    // fields and the address already taken over.
    const int fields = CopyFields(other);
    if (fields != NPmcStatus::kOk) return fields;
    void* part = nullptr;
    other->query_interface(NPmsTargetId::kCommunity2, &part);
    if (!part) return NPmcStatus::kBadArgument;
    return m_community.assign(static_cast<const IPmsCommunityTarget*>(part)->get_community());
}

bool CPmsCommunityTarget::equals(const IPmsSnmpTarget* other) const
{
    if (!other) return false;
    void* part = nullptr;
    other->query_interface(NPmsTargetId::kCommunity2, &part);
    if (!part) return false;
    const char* theirs = static_cast<const IPmsCommunityTarget*>(part)->get_community();
    const char* ours = m_community.get();
    // An absent community equals only another absent one: null against an empty text gives false.
    // This also keeps null away from strcmp.
    if (!ours || !theirs) return !ours && !theirs;
    return std::strcmp(ours, theirs) == 0;
}

void CPmsCommunityTarget::query_interface(unsigned id, void** out) const
{
    if (!out) return;
    // The pointer leaves as void*, so it is first converted to the interface type, and callers
    // must cast back to exactly that type. Both ids give the same pointer.
    if (id == NPmsTargetId::kCommunity || id == NPmsTargetId::kCommunity2) {
        *out = const_cast<IPmsCommunityTarget*>(static_cast<const IPmsCommunityTarget*>(this));
    } else {
        *out = CommonPart(id);
    }
}

// User-based target

CPmsUsmTarget* CPmsUsmTarget::make()
{
    CPmsUsmTarget* target = new (std::nothrow) CPmsUsmTarget;
    // The pass phrases start empty, not absent, as every text of the target does.
    if (target && (target->m_authPassPhrase.assign("") != 0 || target->m_privPassPhrase.assign("") != 0)) {
        target->destroy();
        return nullptr;
    }
    return target;
}

int CPmsUsmTarget::accept(IPmsTargetVisitor* visitor)
{
    return visitor ? visitor->visit_usm_target(this) : NPmcStatus::kBadArgument;
}

void CPmsUsmTarget::destroy()
{
    delete this;
}

IPmsSnmpTarget* CPmsUsmTarget::clone(int* status) const
{
    return PmsClone<IPmsSnmpTarget>(this, status);
}

int CPmsUsmTarget::copy_from(const IPmsSnmpTarget* other)
{
    if (!other) return NPmcStatus::kBadArgument;
    if (other == this) return NPmcStatus::kOk;
    const int fields = CopyFields(other);
    if (fields != NPmcStatus::kOk) return fields;
    void* part = nullptr;
    other->query_interface(NPmsTargetId::kUsm2, &part);
    if (!part) return NPmcStatus::kBadArgument;
    const auto* user = static_cast<const IPmsUsmTarget*>(part);
    // Going through the setters applies their checks, such as the user name limit. The chain stops
    // at the first failure: fields set before it are new, those after it keep their old values.
    int status = set_user_name(user->get_user_name());
    if (status == NPmcStatus::kOk) status = set_security_level(user->get_security_level());
    if (status == NPmcStatus::kOk) status = set_auth_protocol(user->get_auth_protocol());
    if (status == NPmcStatus::kOk) status = set_priv_protocol(user->get_priv_protocol());
    if (status == NPmcStatus::kOk) status = set_auth_pass_phrase(user->get_auth_pass_phrase());
    if (status == NPmcStatus::kOk) status = set_priv_pass_phrase(user->get_priv_pass_phrase());
    if (status == NPmcStatus::kOk) status = set_context_name(user->get_context_name());
    if (status == NPmcStatus::kOk) {
        const CPmcByteString* engine = user->get_engine_id();
        status = set_engine_id(engine->data(), engine->length());
    }
    return status;
}

bool CPmsUsmTarget::equals(const IPmsSnmpTarget* other) const
{
    if (!other) return false;
    void* part = nullptr;
    other->query_interface(NPmsTargetId::kUsm2, &part);
    if (!part) return false;
    const auto* user = static_cast<const IPmsUsmTarget*>(part);
    // The engine id is left out of the comparison, so two users that differ only there are equal.
    return m_userName.compare(user->get_user_name()) == 0 && m_level == user->get_security_level() &&
           m_authProtocol == user->get_auth_protocol() && m_privProtocol == user->get_priv_protocol() &&
           std::strcmp(m_authPassPhrase.c_str(), user->get_auth_pass_phrase()) == 0 &&
           std::strcmp(m_privPassPhrase.c_str(), user->get_priv_pass_phrase()) == 0 &&
           m_contextName.compare(user->get_context_name()) == 0;
}

void CPmsUsmTarget::query_interface(unsigned id, void** out) const
{
    if (!out) return;
    if (id == NPmsTargetId::kUsm || id == NPmsTargetId::kUsm2) {
        *out = const_cast<IPmsUsmTarget*>(static_cast<const IPmsUsmTarget*>(this));
    } else {
        *out = CommonPart(id);
    }
}

int CPmsUsmTarget::set_user_name(const char* text)
{
    // Counts bytes, not characters, and refuses before anything is stored, so the previous name
    // stays. A null name skips the check and becomes empty.
    if (text && std::strlen(text) > kMaxUserName) return NPmcStatus::kBadArgument;
    return AssignText(m_userName, text);
}

int CPmsUsmTarget::set_security_level(int level)
{
    // Stored as given; this setter and the two protocol setters accept every number and return
    // kOk.
    m_level = level;
    return NPmcStatus::kOk;
}

int CPmsUsmTarget::set_auth_protocol(int protocol)
{
    m_authProtocol = protocol;
    return NPmcStatus::kOk;
}

int CPmsUsmTarget::set_priv_protocol(int protocol)
{
    m_privProtocol = protocol;
    return NPmcStatus::kOk;
}

int CPmsUsmTarget::set_auth_pass_phrase(const char* text)
{
    return AssignSecret(m_authPassPhrase, text);
}
int CPmsUsmTarget::set_priv_pass_phrase(const char* text)
{
    return AssignSecret(m_privPassPhrase, text);
}
int CPmsUsmTarget::set_context_name(const char* text)
{
    return AssignText(m_contextName, text);
}

int CPmsUsmTarget::set_engine_id(const void* bytes, size_t length)
{
    // Null bytes or a zero length both mean an empty id. The two arguments are brought into step,
    // so null with length 2 is passed on as null with length 0.
    return m_engineId.set(bytes && length ? bytes : nullptr, bytes && length ? length : 0);
}
