/*
 * Turns a PDU and a user-based target of the object model into a Net-SNMP session and a library
 * PDU. build() first lets the target visit the builder, which opens a session or takes up a kept
 * one, and then makes the PDU: each binding's name is parsed into a shared buffer, and its value
 * visits the builder to be added under that name. The name must therefore be parsed before the
 * value is visited. In probe mode neither user nor engine is named and the bindings are ignored.
 * The PDU is the builder's until take_pdu(), and the session is the builder's to close unless a
 * keep holds it.
 */
#include "devcomm/session/NetSnmpRequestBuilder.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

// Last: the library's headers define macros (TRUE, FALSE, ...) that the project's would meet.
#include "devcomm/session/netsnmp_api.h"

// The library's oid is a typedef; were it of another width, the parsed names would be read with
// the wrong element size, so the build stops here instead.
static_assert(std::is_same_v<oid, unsigned long>, "the name buffer holds the library's sub-identifiers");

namespace {

// Not const, because the session structure takes plain oid pointers. The arrays are also told
// apart by address: MakeKey compares its hash with kHmacSha as a pointer, so a copy of the array
// would not be recognised.
oid kHmacMd5[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
oid kHmacSha[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
oid kDes[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 2};
oid kAes[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};
// The length of all four names above; a protocol with a name of another length would need its own.
constexpr size_t kProtocolLength = 10;

// The session structure's copies, freed (and the keys wiped) however the opening ends.
class CSessionCopies
{
public:
    // Must be made after the structure is zeroed and initialised, as the destructor frees whatever
    // the four pointers hold, and declared after the structure, so that it goes first.
    explicit CSessionCopies(netsnmp_session* session) : m_session(session) {}
    // Wipes the whole key arrays and not just the used length, so a key whose making failed
    // halfway is covered too. The four pointers must be null or come from new[]; the protocol
    // pointers are left alone because they point at the static arrays above.
    ~CSessionCopies()
    {
        NPmcLogSecrets::wipe(m_session->securityAuthKey, sizeof m_session->securityAuthKey);
        NPmcLogSecrets::wipe(m_session->securityPrivKey, sizeof m_session->securityPrivKey);
        m_session->securityAuthKeyLen = 0;
        m_session->securityPrivKeyLen = 0;
        delete[] m_session->securityName;
        delete[] m_session->contextName;
        delete[] m_session->securityEngineID;
        delete[] m_session->peername;
        m_session->securityName = nullptr;
        m_session->contextName = nullptr;
        m_session->securityEngineID = nullptr;
        m_session->peername = nullptr;
    }
    CSessionCopies(const CSessionCopies&) = delete;
    CSessionCopies& operator=(const CSessionCopies&) = delete;

private:
    netsnmp_session* m_session;
};

// A zero-terminated copy of `length` bytes; null when memory is short.
char* CopyText(const char* text, size_t length, size_t room)
{
    // room must be greater than length: the terminator is not written by itself but comes from the
    // zeroes laid down before the copy.
    char* copy = new (std::nothrow) char[room];
    if (!copy) return nullptr;
    std::memset(copy, 0, room);
    std::memcpy(copy, text, length);
    return copy;
}

// A text wiped when it goes: it may name pass phrases.
class CSecretText
{
public:
    CSecretText() = default;
    ~CSecretText() { Wipe(); }
    CSecretText(const CSecretText&) = delete;
    CSecretText& operator=(const CSecretText&) = delete;
    // The overwriting has to come before clear(), which only sets the length to zero and leaves
    // the characters in the buffer.
    void Wipe()
    {
        if (!text.empty()) NPmcLogSecrets::wipe(&text[0], text.size());
        text.clear();
    }
    std::string text;
};

// One field of a session's name: its length, then its bytes.
void AddField(std::string* name, const void* bytes, size_t length)
{
    // The length in front keeps neighbouring fields apart: "ab" and "c" give "2:ab1:c", while "a"
    // and "bc" give "1:a2:bc". Without it both would read "abc", and a session of one target could
    // be taken for that of another.
    name->append(std::to_string(length)).append(1, ':');
    if (length) name->append(static_cast<const char*>(bytes), length);
}

void AddField(std::string* name, const char* text)
{
    // Null and empty text both become "0:", which fits, since the opening below treats a missing
    // and an empty name or phrase alike.
    AddField(name, text ? text : "", text ? std::strlen(text) : 0);
}

void AddField(std::string* name, long number)
{
    // The number is written as decimal text, so 161 becomes "3:161".
    AddField(name, std::to_string(number).c_str());
}

// A key from a pass phrase into `key` (its room is the library's), the length into *length; a
// key made before within the thread's keep is taken again.
int MakeKey(oid* hash, const char* phrase, u_char* key, size_t* length)
{
    *length = 0;
    // No phrase is not an error: the length stays 0 and the session is opened without this key.
    if (!phrase || !*phrase) return NPmcStatus::kOk;
    CSecretText id;
    try {
        // The hash is part of the name because the same phrase gives different keys under MD5 and
        // SHA. For SHA and the phrase "abc" the name is "1:23:abc".
        AddField(&id.text, hash == kHmacSha ? 2L : 1L);
        AddField(&id.text, phrase);
    } catch (const std::bad_alloc&) {
        return NPmcStatus::kNoMemory;
    }
    // Worth asking first, since making a key from a phrase hashes a megabyte of its repetitions.
    // Outside a keep this answers false and the key is made anew.
    if (NPmcNetSnmpState::kept_key(id.text, key, USM_AUTH_KU_LEN, length)) return NPmcStatus::kOk;
    *length = USM_AUTH_KU_LEN;
    // The length goes in as the room and comes out as the digest's size, 16 for MD5 and 20 for
    // SHA. The result is the user's key before it is tied to an engine; the library localises it
    // once the engine is known.
    const int result = generate_Ku(hash, static_cast<u_int>(kProtocolLength),
                                   reinterpret_cast<const u_char*>(phrase), std::strlen(phrase), key, length);
    if (result == SNMPERR_SUCCESS) {
        // Kept only after success, so a failed attempt is not served to later requests.
        NPmcNetSnmpState::keep_key(id.text, key, *length);
        return NPmcStatus::kOk;
    }
    *length = 0;
    g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "generate_Ku(): SnmpErrNo = %d", result);
    return NPmcNetSnmp::status_of(result);
}

} // namespace

NetSnmpRequestBuilder* NetSnmpRequestBuilder::make(EMode mode)
{
    // Null when memory is short; the caller has to check.
    return new (std::nothrow) NetSnmpRequestBuilder(mode);
}

NetSnmpRequestBuilder::~NetSnmpRequestBuilder()
{
    // Only a PDU that was not taken is still here, for example one left half filled by a refused
    // binding.
    if (m_pdu) snmp_free_pdu(m_pdu);
    if (m_session && !m_kept) {
        // Forgotten before it is closed: a handle still on the operation's list would be closed a
        // second time at the operation's end. A kept session is skipped altogether, as later
        // requests of the keep may use it.
        NPmcNetSnmpState::forget_session(m_session);
        (void)snmp_sess_close(m_session);
    }
}

// Moves a kept session back to the builder, so that the destructor closes it and the next request
// for the same target opens a new one. Until then it stays on the operation's list. For a session
// that is not kept there is nothing to do.
void NetSnmpRequestBuilder::let_go()
{
    if (!m_session || !m_kept) return;
    NPmcNetSnmpState::drop_session(m_session);
    m_kept = false;
}

void NetSnmpRequestBuilder::destroy()
{
    delete this;
}

// The caller must free the PDU from here on; a second call, or one before a successful build, may
// give null.
snmp_pdu* NetSnmpRequestBuilder::take_pdu()
{
    snmp_pdu* pdu = m_pdu;
    m_pdu = nullptr;
    return pdu;
}

int NetSnmpRequestBuilder::build(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    if (!pdu || !target) return NPmcStatus::kBadArgument;
    // The target calls back the visit method for its kind, and that opens the session. The PDU is
    // made only after this succeeds, so a refused target leaves no PDU behind.
    const int status = target->accept(this);
    return status != NPmcStatus::kOk ? status : build_pdu(pdu);
}

int NetSnmpRequestBuilder::build_packet(IPmsSnmpPacket* packet)
{
    if (!packet || !packet->get_target() || !packet->get_pdu()) return NPmcStatus::kBadArgument;
    return build(packet->get_pdu(), packet->get_target());
}

int NetSnmpRequestBuilder::visit_community_target(IPmsSnmpTarget*)
{
    return NPmcStatus::kNotSupported;
}

int NetSnmpRequestBuilder::visit_usm_target(IPmsSnmpTarget* target)
{
    void* part = nullptr;
    target->query_interface(NPmsTargetId::kUsm, &part);
    auto* usm = static_cast<IPmsUsmTarget*>(part);
    // part starts as null, so a target that offers no user-based side is refused here. So is a
    // second build on the same builder, since taking another session would lose the first handle
    // without closing it.
    if (!usm || m_session) return NPmcStatus::kBadArgument;
    if (target->get_version() != NPmsVersion::kV3) return NPmcStatus::kBadArgument;
    const int timeout = target->get_timeout();
    // Checked while still in milliseconds, before the value is multiplied for the library.
    if (timeout < 0 || timeout > kMaxTimeoutMs) return NPmcStatus::kBadArgument;
    const IPmcNetworkAddress* address = target->get_address();
    if (!address) return NPmcStatus::kBadArgument;

    // Within a keep, a session opened before for the same target serves again.
    CSecretText name;
    // A probe is left out: its session names no user and must not serve a request that needs one.
    if (m_mode == EMode::kNormal && NPmcNetSnmpState::keeping()) {
        try {
            const CPmcByteString* engine = usm->get_engine_id();
            // Each setting that shapes the session goes into the name. One added to the opening
            // below must be added here as well, or a kept session with the old setting would be
            // served for a target with a new one.
            AddField(&name.text, address->get_address_text());
            AddField(&name.text, static_cast<long>(address->get_protocol()));
            AddField(&name.text, static_cast<long>(address->get_port()));
            AddField(&name.text, static_cast<long>(target->get_port()));
            AddField(&name.text, static_cast<long>(target->get_retries()));
            AddField(&name.text, static_cast<long>(timeout));
            AddField(&name.text, usm->get_user_name());
            AddField(&name.text, static_cast<long>(usm->get_security_level()));
            AddField(&name.text, static_cast<long>(usm->get_auth_protocol()));
            AddField(&name.text, static_cast<long>(usm->get_priv_protocol()));
            AddField(&name.text, usm->get_auth_pass_phrase());
            AddField(&name.text, usm->get_priv_pass_phrase());
            AddField(&name.text, usm->get_context_name());
            // Added with its length because an engine identifier is binary and may contain zero
            // bytes.
            AddField(&name.text, engine ? engine->data() : nullptr, engine ? engine->length() : 0);
        } catch (const std::bad_alloc&) {
            // Without memory for the name the request still goes on: an empty name means that no
            // kept session is looked up and the new one is not kept.
            name.Wipe();
        }
        if (void* kept = name.text.empty() ? nullptr : NPmcNetSnmpState::kept_session(name.text)) {
            m_session = kept;
            // Tells the destructor to leave the session open. The checks of user, level and
            // protocols further down are not repeated, as the same settings passed them when this
            // session was opened.
            m_kept = true;
            return NPmcStatus::kOk;
        }
    }

    netsnmp_session session;
    std::memset(&session, 0, sizeof session);
    snmp_sess_init(&session);
    // From here on any return frees the copies and wipes the keys, so the checks below can leave
    // at once.
    CSessionCopies copies(&session);
    session.version = SNMP_VERSION_3;
    session.retries = target->get_retries();
    // The library counts in microseconds: 100 ms becomes 100000.
    session.timeout = static_cast<long>(timeout) * 1000L;

    if (m_mode == EMode::kProbe) {
        // An engine answers the probe before it knows any user: none is named, nothing signed.
        session.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        // Keeps the library from asking for the engine by itself while the session is opened; the
        // probe is the request that does the asking.
        session.flags |= SNMP_FLAGS_DONT_PROBE;
    } else {
        const char* user = usm->get_user_name();
        if (user && *user) {
            const size_t length = std::strlen(user);
            // A name that is too long is refused and not cut, since a shortened name would be that
            // of another user.
            if (length > IPmsUsmTarget::kMaxUserName) return NPmcStatus::kBadArgument;
            session.securityName = CopyText(user, length, IPmsUsmTarget::kMaxUserName + 1);
            if (!session.securityName) return NPmcStatus::kNoMemory;
            session.securityNameLen = length;
        }
        switch (usm->get_security_level()) {
        case 0:
            session.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
            break;
        case 1:
            session.securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
            break;
        case 2:
            session.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
            break;
        default:
            return NPmcStatus::kBadArgument;
        }
        // Relies on the library's level constants rising from no authentication to privacy, so
        // this covers both levels that need a hash.
        if (session.securityLevel >= SNMP_SEC_LEVEL_AUTHNOPRIV) {
            oid* hash = nullptr;
            switch (usm->get_auth_protocol()) {
            case 1:
                hash = kHmacMd5;
                break;
            case 2:
                hash = kHmacSha;
                break;
            default:
                return NPmcStatus::kBadArgument;
            }
            // Points at the static array, which outlives the session structure, so it is neither
            // copied nor freed.
            session.securityAuthProto = hash;
            session.securityAuthProtoLen = kProtocolLength;
            int status = MakeKey(hash, usm->get_auth_pass_phrase(), session.securityAuthKey,
                                 &session.securityAuthKeyLen);
            if (status != NPmcStatus::kOk) return status;
            if (session.securityLevel == SNMP_SEC_LEVEL_AUTHPRIV) {
                switch (usm->get_priv_protocol()) {
                case 1:
                    session.securityPrivProto = kDes;
                    break;
                case 2:
                    session.securityPrivProto = kAes;
                    break;
                default:
                    return NPmcStatus::kBadArgument;
                }
                session.securityPrivProtoLen = kProtocolLength;
                // The privacy key is made with the authentication hash, as the user-based model
                // prescribes; the privacy protocol only decides how the key is used.
                status = MakeKey(hash, usm->get_priv_pass_phrase(), session.securityPrivKey,
                                 &session.securityPrivKeyLen);
                if (status != NPmcStatus::kOk) return status;
            }
        }
        const char* context = usm->get_context_name();
        if (context && *context) {
            const size_t length = std::strlen(context);
            session.contextName = CopyText(context, length, length + 1);
            if (!session.contextName) return NPmcStatus::kNoMemory;
            session.contextNameLen = length;
        }
    }

    const char* text = address->get_address_text();
    const size_t textLength = std::strlen(text);
    // The address's own port comes first, then the target's. When both are 0 the peer is written
    // without a port and the library falls back on its default.
    const unsigned port = address->get_port() ? address->get_port() : target->get_port();
    // 14 covers the longest decoration, that of IPv6: "udp6:[" takes 6 characters, "]:" 2, a port
    // up to 65535 takes 5 and the terminator 1. The other forms need less.
    const size_t room = textLength + 14;
    session.peername = new (std::nothrow) char[room];
    if (!session.peername) return NPmcStatus::kNoMemory;
    int written = 0;
    switch (address->get_protocol()) {
    case IPmcNetworkAddress::kProtocolIPv4:
        written = port ? std::snprintf(session.peername, room, "%s:%u", text, port)
                       : std::snprintf(session.peername, room, "%s", text);
        break;
    case IPmcNetworkAddress::kProtocolIPv6:
        // The brackets part the address from the port, since an IPv6 address has colons of its
        // own.
        written = port ? std::snprintf(session.peername, room, "udp6:[%s]:%u", text, port)
                       : std::snprintf(session.peername, room, "udp6:[%s]", text);
        break;
    case IPmcNetworkAddress::kProtocolIPX:
        written = port ? std::snprintf(session.peername, room, "ipx:%s/%u", text, port)
                       : std::snprintf(session.peername, room, "ipx:%s", text);
        break;
    default:
        return NPmcStatus::kBadArgument;
    }
    // snprintf returns the length the full text needs, so a value of room or more means it was
    // cut. A cut peer could name another host or port, so it is refused.
    if (written < 0 || static_cast<size_t>(written) >= room) return NPmcStatus::kBadArgument;

    if (m_mode == EMode::kNormal) {
        const CPmcByteString* engine = usm->get_engine_id();
        // With an engine given the library need not ask for it. Without one the field stays null,
        // and the library asks the peer while opening, so the opening can wait on the network and
        // fail there.
        if (engine && engine->length() > 0) {
            session.securityEngineID = new (std::nothrow) u_char[engine->length()];
            if (!session.securityEngineID) return NPmcStatus::kNoMemory;
            std::memcpy(session.securityEngineID, engine->data(), engine->length());
            session.securityEngineIDLen = engine->length();
        }
    }

    // The library copies what it needs from the structure, which is why the copies may be freed
    // when this method returns.
    m_session = snmp_sess_open(&session);
    if (!m_session) {
        const int status = NPmcNetSnmp::report_unopened("snmp_open", &session);
        // A general failure of the library at this point is answered as a bad argument; more
        // specific statuses pass through unchanged.
        return status == NPmcStatus::kLibraryFailed ? NPmcStatus::kBadArgument : status;
    }
    // Adopted right after opening, so that the operation's end closes the session if neither the
    // builder nor a keep has done so.
    NPmcNetSnmpState::adopt_session(m_session);
    // False when the thread's keep holds no operation or memory is short; the session then stays
    // the builder's own and is closed with it.
    if (!name.text.empty()) m_kept = NPmcNetSnmpState::keep_session(name.text, m_session);
    return NPmcStatus::kOk;
}

int NetSnmpRequestBuilder::build_pdu(IPmsPdu* pdu)
{
    if (m_mode == EMode::kProbe) {
        // The engine-discovery probe: a GET without bindings, of no user and no engine.
        m_pdu = snmp_pdu_create(SNMP_MSG_GET);
        if (!m_pdu) {
            (void)NPmcNetSnmp::report("snmpv3_build_probe_pdu", m_session);
            return NPmcStatus::kNoMemory;
        }
        m_pdu->version = SNMP_VERSION_3;
        m_pdu->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        m_pdu->securityModel = SNMP_SEC_MODEL_USM;
        // An empty text from calloc, because snmp_free_pdu releases this field with free().
        m_pdu->securityName = static_cast<char*>(std::calloc(1, 1));
        if (!m_pdu->securityName) return NPmcStatus::kNoMemory;
        m_pdu->securityNameLen = 0;
        // The user-based model secures the probe as the empty user of no engine, which must
        // exist; the operation's end forgets it with every other user.
        if (!usm_get_user(nullptr, 0, m_pdu->securityName)) {
            struct usmUser* user = usm_create_user();
            if (!user) return NPmcStatus::kNoMemory;
            // Both names must come from the C allocator as well, since usm_free_user frees them.
            // Until usm_add_user takes the user over it belongs to this method, so a failure here
            // has to free it.
            user->name = static_cast<char*>(std::calloc(1, 1));
            user->secName = static_cast<char*>(std::calloc(1, 1));
            if (!user->name || !user->secName) {
                (void)usm_free_user(user);
                return NPmcStatus::kNoMemory;
            }
            (void)usm_add_user(user);
        }
        return NPmcStatus::kOk;
    }
    int command = 0;
    // The numbers are those of the object model's PDU types; any value outside the listed ones is
    // refused before a library PDU is made.
    switch (pdu->get_type()) {
    case 0:
        command = SNMP_MSG_GET;
        break;
    case 1:
        command = SNMP_MSG_GETNEXT;
        break;
    case 3:
        command = SNMP_MSG_SET;
        break;
    case 4:
        // SNMPv3 carries notifications in the second version's form, so that is what a trap
        // becomes.
        command = SNMP_MSG_TRAP2;
        break;
    case 5:
        command = SNMP_MSG_GETBULK;
        break;
    default:
        return NPmcStatus::kBadArgument;
    }
    m_pdu = snmp_pdu_create(command);
    if (!m_pdu) {
        (void)NPmcNetSnmp::report("snmp_pdu_create", m_session);
        return NPmcStatus::kNoMemory;
    }
    // A GETBULK has no error fields: the protocol uses their two places for the non-repeaters and
    // the repetitions, and the object model keeps these under the error names.
    if (command == SNMP_MSG_GETBULK) {
        m_pdu->non_repeaters = pdu->get_error_status();
        m_pdu->max_repetitions = static_cast<long>(pdu->get_error_index());
    }
    IPmsVarBindList* list = pdu->get_varbind_list();
    // A PDU without a list is given an empty one, so the caller's object changes here; the request
    // then goes out without variables.
    if (!list) {
        int status = NPmcStatus::kOk;
        list = pms_create_var_bind_list(&status);
        if (!list) return status;
        pdu->set_varbind_list(list);
    }
    return add_varbind_list(list);
}

int NetSnmpRequestBuilder::add_varbind_list(IPmsVarBindList* list)
{
    // The order of the bindings is kept, as answers are matched to the request by position. The
    // first failure ends the loop, and the variables added so far stay in the PDU until the
    // builder frees it.
    for (size_t i = 0; i < list->count(); ++i) {
        IPmsVarBind* binding = list->at(i);
        if (!binding) return NPmcStatus::kBadArgument;
        const int status = add_varbind(binding);
        if (status != NPmcStatus::kOk) return status;
    }
    return NPmcStatus::kOk;
}

int NetSnmpRequestBuilder::add_varbind(IPmsVarBind* binding)
{
    size_t length = 0;
    const char* text = binding->get_oid() ? pms_oid_text(binding->get_oid(), &length) : nullptr;
    if (!text || length == 0) return NPmcStatus::kBadArgument;
    const std::string name(text, length);
    // In and out: the room before the call, the parsed length after it. It has to be set anew for
    // each binding, or a name of 8 sub-identifiers would leave room for only 8 in the next one.
    m_nameLength = kMaxName;
    if (!snmp_parse_oid(name.c_str(), m_name, &m_nameLength)) {
        (void)NPmcNetSnmp::report("snmp_parse_oid", m_session);
        return NPmcStatus::kBadArgument;
    }
    IPmsValue* value = binding->get_value();
    // A binding without a value is sent as a null, which is how a GET names an object.
    return value ? value->accept(this) : visit_null(nullptr);
}

// type is the letter snmp_add_var uses to choose how the text is parsed; it must fit the form that
// to_text() gives for this kind of value.
int NetSnmpRequestBuilder::AddText(IPmsValue* value, char type)
{
    int status = NPmcStatus::kOk;
    CPmcByteString* text = value->to_text(&status);
    if (!text) return status;
    // Copied because the library wants a terminated text, and so that the original can be
    // destroyed before any return below.
    const std::string form(text->data() ? text->data() : "", text->length());
    text->destroy();
    const int result = snmp_add_var(m_pdu, m_name, m_nameLength, type, form.c_str());
    if (result == SNMPERR_SUCCESS) return NPmcStatus::kOk;
    g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "snmp_add_var(): SnmpErrNo = %d, %s", result,
                            snmp_api_errstring(result));
    return NPmcNetSnmp::status_of(result);
}

int NetSnmpRequestBuilder::visit_oid(IPmsValue* value)
{
    return AddText(value, 'o');
}

int NetSnmpRequestBuilder::visit_octet_string(IPmsValue* value)
{
    size_t length = 0;
    int status = NPmcStatus::kOk;
    // Taken as bytes and not as text, since a zero byte would end a text early. Errors are told by
    // the status and not by a null pointer, which may simply mean an empty string.
    const unsigned char* bytes = value->get_bytes(&length, &status);
    if (status != NPmcStatus::kOk) return status;
    static const unsigned char kNone = 0;
    const u_char type = value->get_type() == NPmsTag::kOpaque ? ASN_OPAQUE : ASN_OCTET_STR;
    // An empty string is passed as the address of a static byte with length 0, so the library is
    // never handed a null pointer here.
    if (!snmp_pdu_add_variable(m_pdu, m_name, m_nameLength, type, bytes ? bytes : &kNone, length)) {
        g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "snmp_add_var(): unknown");
        return NPmcStatus::kNoMemory;
    }
    return NPmcStatus::kOk;
}

int NetSnmpRequestBuilder::visit_integer(IPmsValue* value)
{
    return AddText(value, 'i');
}

int NetSnmpRequestBuilder::visit_null(IPmsValue*)
{
    // Also reached directly from add_varbind with no value at all, which is why the argument is
    // not used.
    if (!snmp_add_null_var(m_pdu, m_name, m_nameLength)) {
        g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "snmp_add_null_var(): unknown");
        return NPmcStatus::kNoMemory;
    }
    return NPmcStatus::kOk;
}

int NetSnmpRequestBuilder::visit_counter32(IPmsValue* value)
{
    return AddText(value, 'c');
}

int NetSnmpRequestBuilder::visit_gauge32(IPmsValue* value)
{
    // The letter for unsigned numbers, which the library stores under the gauge type.
    return AddText(value, 'u');
}

int NetSnmpRequestBuilder::visit_time_ticks(IPmsValue* value)
{
    return AddText(value, 't');
}

int NetSnmpRequestBuilder::visit_counter64(IPmsValue* value)
{
    // Upper case on purpose: 'C' is the 64-bit counter, while 'c' above is the 32-bit one.
    return AddText(value, 'C');
}

int NetSnmpRequestBuilder::visit_ip_address(IPmsValue* value)
{
    return AddText(value, 'a');
}

int NetSnmpRequestBuilder::visit_ipv6_address(IPmsValue*)
{
    // SNMP's own address type holds four bytes, so this kind is refused rather than sent under
    // another type; the UDP and IPX addresses below are refused likewise.
    return NPmcStatus::kNotSupported;
}

int NetSnmpRequestBuilder::visit_udp_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

int NetSnmpRequestBuilder::visit_ipx_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

int NetSnmpRequestBuilder::visit_exception(IPmsValue*)
{
    // Exceptions such as noSuchObject are what an agent puts into an answer; a request has no use
    // for them.
    return NPmcStatus::kNotSupported;
}
