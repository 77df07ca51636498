/*
 * Holds one network address as owned text, a protocol and a port, and provides the free functions
 * that create such objects. Text reaches the object through StoreLowered, which builds the new
 * string completely before it drops the old one. Parsing is left to NPmcNetworkUtility:
 * set_address, equals, is_numeric and normalize ask it for the protocol or the numeric form, while
 * set and clone store text as given, so a host name can be held too. Failures come back as status
 * codes, and objects end through release.
 */
#include "devcomm/transport/CPmcNetworkAddress.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/transport/NPmcNetworkUtility.h"

#include "platform/winsock.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// An owned byte string ended by its own `destroy`.
struct CPmcByteStringEnd
{
    void operator()(CPmcByteString* s) const
    {
        if (s) s->destroy();
    }
};

} // namespace

// m_text stays null until a first text is stored, hence the test.
CPmcNetworkAddress::~CPmcNetworkAddress()
{
    if (m_text) m_text->destroy();
}

// The object deletes itself, so it must come from new, and no member may be touched after this
// call.
void CPmcNetworkAddress::release()
{
    delete this;
}

// Only the capitals 'A' to 'F' change, whatever the text is, so "FE80::1" becomes "fe80::1" while
// the 'P' of a host name keeps its case.
int CPmcNetworkAddress::StoreLowered(const char* text)
{
    // Address texts are short: they are lowered on the stack, a longer name in a block of its
    // own; the new text replaces the old one only once it is complete.
    const size_t length = std::strlen(text);
    char small[256];
    std::unique_ptr<char[]> large;
    char* lowered = small;
    // A text of exactly 256 characters still fits on the stack, because the length is passed on
    // separately and no terminator is written.
    if (length > sizeof small) {
        large.reset(new (std::nothrow) char[length]);
        if (!large) return NPmcStatus::kNoMemory;
        lowered = large.get();
    }
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        lowered[i] = c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c;
    }
    auto* made = new (std::nothrow) CPmcByteString;
    if (!made) return NPmcStatus::kNoMemory;
    if (made->set(lowered, length) != NPmcStatus::kOk) {
        made->destroy();
        return NPmcStatus::kNoMemory;
    }
    // By now `text` has been read to its end, so it may even point into the old string being
    // destroyed here.
    if (m_text) m_text->destroy();
    m_text = made;
    return NPmcStatus::kOk;
}

int CPmcNetworkAddress::set_address(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    EProtocol found = kProtocolNone;
    const int status = NPmcNetworkUtility::protocol_of(text, &found);
    if (status != NPmcStatus::kOk) return status;
    if (m_protocol != kProtocolNone && found != m_protocol) return NPmcStatus::kBadArgument;
    const int stored = StoreLowered(text);
    if (stored != NPmcStatus::kOk) return stored;
    // The protocol is adopted only after the text is stored, so a failed store leaves both as they
    // were.
    if (m_protocol == kProtocolNone) m_protocol = found;
    return NPmcStatus::kOk;
}

// Does not parse the text, so a host name is accepted and the protocol may differ from the one
// held before.
int CPmcNetworkAddress::set(const char* text, EProtocol protocol, USHORT port)
{
    if (!text) return NPmcStatus::kBadArgument;
    const int stored = StoreLowered(text);
    if (stored != NPmcStatus::kOk) return stored;
    // kProtocolNone and port 0 mean "keep what is there"; clearing either takes set_protocol or
    // set_port.
    if (protocol != kProtocolNone) m_protocol = protocol;
    if (port != 0) m_port = port;
    return NPmcStatus::kOk;
}

// Hands out a copy that the caller must destroy; the protocol and port pointers may be null, and
// nothing is written on failure.
int CPmcNetworkAddress::get(CPmcByteString** text, EProtocol* protocol, USHORT* port) const
{
    if (!text) return NPmcStatus::kBadArgument;
    CPmcByteString* copy = nullptr;
    if (m_text) {
        if (m_text->clone(&copy) != NPmcStatus::kOk) return NPmcStatus::kNoMemory;
    } else {
        // Without a stored text the caller still gets a string object of its own, not null.
        copy = new (std::nothrow) CPmcByteString;
        if (!copy) return NPmcStatus::kNoMemory;
    }
    *text = copy;
    if (protocol) *protocol = m_protocol;
    if (port) *port = m_port;
    return NPmcStatus::kOk;
}

int CPmcNetworkAddress::set_protocol(EProtocol protocol)
{
    m_protocol = protocol;
    return NPmcStatus::kOk;
}

int CPmcNetworkAddress::set_port(USHORT port)
{
    m_port = port;
    return NPmcStatus::kOk;
}

// Compares numeric forms, so "0:0:0:0:0:0:0:1" equals "::1". A text without a numeric form makes
// the result false, even against the object itself.
bool CPmcNetworkAddress::equals(const IPmcNetworkAddress* other) const
{
    if (!other) return false;
    CPmcByteString* mineRaw = nullptr;
    CPmcByteString* theirsRaw = nullptr;
    if (NPmcNetworkUtility::to_numeric_text(get_address_text(), &mineRaw) != NPmcStatus::kOk) return false;
    // Owned at once, so that the early return below frees it.
    std::unique_ptr<CPmcByteString, CPmcByteStringEnd> mine(mineRaw);
    if (NPmcNetworkUtility::to_numeric_text(other->get_address_text(), &theirsRaw) != NPmcStatus::kOk)
        return false;
    std::unique_ptr<CPmcByteString, CPmcByteStringEnd> theirs(theirsRaw);
    // Port 0 in `other` matches any port, but not the other way round: 161 against 0 is true, 0
    // against 161 is false.
    return mine->equals_string(theirs.get()) && m_protocol == other->get_protocol() &&
           (other->get_port() == 0 || other->get_port() == m_port);
}

// Goes through set and not set_address, so a host name can be cloned; a kept none or 0 loses
// nothing, as the new object starts with those values.
int CPmcNetworkAddress::clone(IPmcNetworkAddress** out) const
{
    if (!out) return NPmcStatus::kBadArgument;
    auto* made = new (std::nothrow) CPmcNetworkAddress;
    if (!made) return NPmcStatus::kBadArgument;
    const int status = made->set(get_address_text(), m_protocol, m_port);
    if (status != NPmcStatus::kOk) {
        made->release();
        return status;
    }
    *out = made;
    return NPmcStatus::kOk;
}

bool CPmcNetworkAddress::is_numeric() const
{
    EProtocol found = kProtocolNone;
    return NPmcNetworkUtility::protocol_of(get_address_text(), &found) == NPmcStatus::kOk &&
           found != kProtocolNone;
}

// Rewrites the text alone, for example "0:0:0:0:0:0:0:1" to "::1"; protocol and port stay, and a
// text that cannot be converted is left unchanged.
int CPmcNetworkAddress::normalize()
{
    CPmcByteString* numericRaw = nullptr;
    const int status = NPmcNetworkUtility::to_numeric_text(get_address_text(), &numericRaw);
    if (status != NPmcStatus::kOk) return status;
    std::unique_ptr<CPmcByteString, CPmcByteStringEnd> numeric(numericRaw);
    return StoreLowered(numeric->data() ? numeric->data() : "");
}

// Gives "" and not null when there is no text. The pointer leads into m_text, so it ends with the
// next stored text or with the object.
const char* CPmcNetworkAddress::get_address_text() const
{
    return m_text && m_text->data() ? m_text->data() : "";
}

int pmc_family_of_protocol(IPmcNetworkAddress::EProtocol protocol)
{
    switch (protocol) {
    case IPmcNetworkAddress::kProtocolIPv4:
        return AF_INET;
    case IPmcNetworkAddress::kProtocolIPX:
        return AF_IPX;
    case IPmcNetworkAddress::kProtocolIPv6:
        return AF_INET6;
    default:
        return AF_UNSPEC;
    }
}

// The reverse of pmc_family_of_protocol; a family outside the three gives kProtocolNone.
IPmcNetworkAddress::EProtocol pmc_protocol_of_family(int family)
{
    switch (family) {
    case AF_INET:
        return IPmcNetworkAddress::kProtocolIPv4;
    case AF_IPX:
        return IPmcNetworkAddress::kProtocolIPX;
    case AF_INET6:
        return IPmcNetworkAddress::kProtocolIPv6;
    default:
        return IPmcNetworkAddress::kProtocolNone;
    }
}

IPmcNetworkAddress* pmc_create_network_address(int* status)
{
    auto* made = new (std::nothrow) CPmcNetworkAddress;
    if (status) *status = made ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return made;
}

// The protocol comes from the text, so a host name gives null and the status of protocol_of.
IPmcNetworkAddress* pmc_create_network_address_from_text(const char* text, USHORT port, int* status)
{
    int local = 0;
    // Lets the code below write the status without testing whether the caller wants it.
    int& result = status ? *status : local;
    IPmcNetworkAddress::EProtocol found = IPmcNetworkAddress::kProtocolNone;
    result = NPmcNetworkUtility::protocol_of(text, &found);
    if (result != NPmcStatus::kOk) return nullptr;
    auto* made = new (std::nothrow) CPmcNetworkAddress;
    if (!made) {
        result = NPmcStatus::kNoMemory;
        return nullptr;
    }
    result = made->set(text, found, port);
    return made;
}

// Takes the caller's protocol without checking it against the text, which makes this the way to
// create an address from a host name.
IPmcNetworkAddress* pmc_create_network_address_with_protocol(const char* text,
                                                             IPmcNetworkAddress::EProtocol protocol,
                                                             USHORT port, int* status)
{
    int local = 0;
    int& result = status ? *status : local;
    auto* made = new (std::nothrow) CPmcNetworkAddress;
    if (!made) {
        result = NPmcStatus::kNoMemory;
        return nullptr;
    }
    result = made->set(text, protocol, port);
    return made;
}
