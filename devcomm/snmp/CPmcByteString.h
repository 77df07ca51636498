#pragma once
// The byte string that the SNMP object model hands across its interfaces.

#include <cstddef>

// A heap byte string with a terminating NUL after its content. Values give their text and raw
// content in one, OIDs split their leading text into one, network addresses keep their text in
// one and an SNMPv3 target keeps its engine id in one. Embedded zero bytes are allowed; the
// length counts them. An empty string owns no copy and `data` is null.
//
// Made with new (or on the stack); ended by `destroy` when it came from the heap. Every setter
// builds the new content first and replaces the old only on success, so a status of -3 (memory
// exhausted) leaves the old content in place. Copies never share their bytes. No lock.
class CPmcByteString
{
public:
    CPmcByteString() noexcept = default;
    CPmcByteString(const CPmcByteString&) = delete;
    CPmcByteString& operator=(const CPmcByteString&) = delete;
    virtual ~CPmcByteString();

    // Frees the copy and deletes the object, which must have come from new.
    virtual void destroy();

    // Number of bytes, without the NUL.
    virtual size_t length() const;
    // The NUL-terminated copy, or null when the length is 0.
    virtual const char* data() const;

    // Replaces the content by `length` bytes at `bytes`; length 0 empties the string. A null
    // `bytes` with a non-zero length is refused with -2. 0, -2 or -3.
    virtual int set(const void* bytes, size_t length);
    // set(text, its character count); a null text empties the string.
    virtual int set_text(const char* text);

    // Appends `length` bytes; length 0 changes nothing. 0, -2 (null bytes) or -3.
    virtual int append(const void* bytes, size_t length);
    // A null text changes nothing and gives 0.
    virtual int append_text(const char* text);
    // A null string changes nothing and gives 0.
    virtual int append_string(const CPmcByteString* other);

    // A new string with the same bytes into *out (owned by the caller): 0; -3 with *out null
    // when memory runs out; -2 when out is null.
    virtual int clone(CPmcByteString** out) const;

    // Length 0: true exactly when this string is empty; else the same length and bytes.
    virtual bool equals(const void* bytes, size_t length) const;
    // A null text is never equal.
    virtual bool equals_text(const char* text) const;
    // A null string is never equal.
    virtual bool equals_string(const CPmcByteString* other) const;

private:
    char* m_bytes = nullptr;
    size_t m_length = 0;
};
