#pragma once
// The running 32-bit hash with which the description loader stamps its compiled cache, so
// that a changed description file set invalidates the cache.

#include "platform/types.h"

namespace Zqpf {

// One unsigned 32-bit accumulator, 0 for a new hash; every byte added makes it
// accumulator * 137 + byte, modulo 2^32. Words, double words and wide texts are added as their
// bytes, lowest first. Users build a hash in place (usually on the stack).
//
// The wider operations reach AddByte (and AddString reaches AddWord) through the virtual
// table, so a derived hash that replaces AddByte changes all of them. The class has no
// virtual destructor: never delete a derived hash through a CMyHash pointer.
class CMyHash
{
public:
    CMyHash() = default;

    // The accumulator.
    virtual DWORD GetValue() const;
    // accumulator = accumulator * 137 + value, modulo 2^32.
    virtual void AddByte(BYTE value);
    // AddByte of the low byte, then of the high byte.
    virtual void AddWord(WORD value);
    // AddByte of the four bytes, lowest first.
    virtual void AddDword(DWORD value);
    // AddWord of every UTF-16 unit up to the terminating NUL; an empty or null text leaves
    // the value unchanged.
    virtual void AddString(LPCWSTR text);

protected:
    DWORD m_dwValue = 0;
};

} // namespace Zqpf
