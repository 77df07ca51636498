/*
 * Keeps a private, NUL-terminated heap copy of some bytes together with their count. The text and
 * string variants work out a length and pass through `set`, `append` or `equals`, so the null and
 * size rules live there. Changes build a new block before the old one is freed, and an empty
 * string is held as a null pointer with length 0.
 */
#include "devcomm/snmp/CPmcByteString.h"

#include "devcomm/pmc_status.h"

#include <cstring>
#include <new>

CPmcByteString::~CPmcByteString()
{
    delete[] m_bytes;
}

void CPmcByteString::destroy()
{
    delete this;
}

size_t CPmcByteString::length() const
{
    return m_length;
}

const char* CPmcByteString::data() const
{
    return m_bytes;
}

int CPmcByteString::set(const void* bytes, size_t length)
{
    // Tested before the null check, so a null pointer with length 0 empties the string instead of
    // being refused.
    if (length == 0) {
        delete[] m_bytes;
        m_bytes = nullptr;
        m_length = 0;
        return NPmcStatus::kOk;
    }
    if (!bytes) return NPmcStatus::kBadArgument;
    // With this length, adding one for the NUL would wrap to 0.
    if (length == static_cast<size_t>(-1)) return NPmcStatus::kNoMemory;
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return NPmcStatus::kNoMemory;
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    // Freed only after copying, so `bytes` may point into this string.
    delete[] m_bytes;
    m_bytes = copy;
    m_length = length;
    return NPmcStatus::kOk;
}

int CPmcByteString::set_text(const char* text)
{
    return set(text, text ? std::strlen(text) : 0);
}

int CPmcByteString::append(const void* bytes, size_t length)
{
    if (length == 0) return NPmcStatus::kOk;
    if (!bytes) return NPmcStatus::kBadArgument;
    // Keeps m_length + length + 1 from wrapping to a block too small for the copies.
    if (length >= static_cast<size_t>(-1) - m_length) return NPmcStatus::kNoMemory;
    char* copy = new (std::nothrow) char[m_length + length + 1];
    if (!copy) return NPmcStatus::kNoMemory;
    if (m_length) std::memcpy(copy, m_bytes, m_length);
    // `bytes` may point into this string: it is read before the old copy is freed.
    std::memcpy(copy + m_length, bytes, length);
    copy[m_length + length] = '\0';
    delete[] m_bytes;
    m_bytes = copy;
    m_length += length;
    return NPmcStatus::kOk;
}

int CPmcByteString::append_text(const char* text)
{
    if (!text) return NPmcStatus::kOk;
    return append(text, std::strlen(text));
}

int CPmcByteString::append_string(const CPmcByteString* other)
{
    if (!other) return NPmcStatus::kOk;
    return append(other->data(), other->length());
}

int CPmcByteString::clone(CPmcByteString** out) const
{
    if (!out) return NPmcStatus::kBadArgument;
    *out = nullptr;
    CPmcByteString* copy = new (std::nothrow) CPmcByteString;
    if (!copy) return NPmcStatus::kNoMemory;
    // An empty source passes null and 0, which `set` accepts.
    const int status = copy->set(m_bytes, m_length);
    if (status != NPmcStatus::kOk) {
        copy->destroy();
        return status;
    }
    *out = copy;
    return NPmcStatus::kOk;
}

bool CPmcByteString::equals(const void* bytes, size_t length) const
{
    // Settles the empty case here, so memcmp never gets the null pointer of an empty string.
    if (length == 0) return m_length == 0;
    if (!bytes) return false;
    return m_length == length && std::memcmp(m_bytes, bytes, length) == 0;
}

bool CPmcByteString::equals_text(const char* text) const
{
    if (!text) return false;
    return equals(text, std::strlen(text));
}

bool CPmcByteString::equals_string(const CPmcByteString* other) const
{
    if (!other) return false;
    return equals(other->data(), other->length());
}
