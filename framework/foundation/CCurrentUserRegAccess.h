#pragma once
// The accessor of one key of the current user's registry.

#include "platform/types.h"

#include <map>
#include <string>
#include <vector>

namespace Zqpf {

// Reads and writes the values of one key below HKEY_CURRENT_USER, named by its path (given to
// the constructor). Every operation opens the key anew and closes it before it returns; the
// object holds no handle, so any number of objects and processes may work on one key (the
// registry orders them). Writers create the key with every missing level (RegCreateKeyExW,
// KEY_ALL_ACCESS); readers and enumerators open it with KEY_READ and fail when it is missing;
// the two deleters open it with KEY_ALL_ACCESS. An empty path would name HKEY_CURRENT_USER
// itself: such an accessor refuses every operation.
//
// Every operation answers true on success and false on any registry error, and leaves its
// out-parameters unchanged on failure, except the lists and maps that it clears first. Nothing
// throws for a registry error.
//
// The virtual operations keep their declaration order (SetMultiSz ... IsKeyExist, then the
// destructor).
class CCurrentUserRegAccess
{
public:
    explicit CCurrentUserRegAccess(std::u16string keyPath);

    // REG_MULTI_SZ: each text and its NUL in order, then one more NUL; an empty list is a single
    // NUL (2 bytes).
    virtual bool SetMultiSz(const std::u16string& name, const std::vector<std::u16string>& texts) const;
    // REG_DWORD.
    virtual bool SetDword(const std::u16string& name, DWORD value) const;
    // REG_BINARY of `size` bytes at `data` (null only with size 0).
    virtual bool SetBinary(const std::u16string& name, const BYTE* data, DWORD size) const;
    // REG_SZ of (length + 1) * 2 bytes.
    virtual bool SetString(const std::u16string& name, const std::u16string& text) const;

    // Clears `out`; the value must be REG_MULTI_SZ with a non-zero size; appends each text up
    // to the first empty one or the end of the data (a last text without its NUL counts).
    virtual bool GetMultiSz(const std::u16string& name, std::vector<std::u16string>& out) const;
    // A value of up to 4 bytes of any type (the type is not tested; a shorter value fills the
    // low bytes, the rest 0); a longer value fails.
    virtual bool GetDword(const std::u16string& name, DWORD& out) const;
    // A REG_BINARY value. Its type and size are asked first (the size comes back in *size); a
    // missing value or another type gives false. When the size is 0 or `buffer` is null, that
    // is all: true. Otherwise *size on entry is the buffer's capacity: a value that does not fit
    // gives false with *size set to its size; else the value is copied, *size is its size and
    // the answer true. False for a null `size`.
    virtual bool GetBinary(const std::u16string& name, BYTE* buffer, DWORD* size) const;
    // A REG_SZ value (REG_EXPAND_SZ and others fail): a size of 0 gives the empty text, else
    // the data up to its first NUL (or all of it).
    virtual bool GetString(const std::u16string& name, std::u16string& out) const;

    // Deletes the child key `child`, which must have no children of its own (an empty name,
    // which would name the key itself, fails).
    virtual bool DeleteSubKey(const std::u16string& child) const;
    // Deletes the value `name`; false when it is missing.
    virtual bool DeleteValue(const std::u16string& name) const;

    // Clears `out`, then appends the names of the child keys in enumeration order; a name
    // longer than 254 characters ends the enumeration there (true).
    virtual bool EnumSubKeys(std::vector<std::u16string>& out) const;
    // Clears `out`, then maps every value name but the default (empty) one to its data read as
    // a wide text up to the first NUL (empty for a size of 0; the type is not tested, so a
    // REG_DWORD 0x00000041 reads as "A"). The enumeration ends at the first value whose name
    // (above 259 characters) or data (above 33,160 bytes) does not fit (true).
    virtual bool EnumValues(std::map<std::u16string, std::u16string>& out) const;
    // Clears `out`, then appends the value names (up to 259 characters; a longer one ends the
    // enumeration) in enumeration order; the default value gives the empty name.
    virtual bool EnumValueNames(std::vector<std::u16string>& out) const;
    // True when the key opens for reading.
    virtual bool IsKeyExist() const;

    virtual ~CCurrentUserRegAccess();

    const std::u16string& GetKeyPath() const { return m_keyPath; }

private:
    std::u16string m_keyPath;
};

} // namespace Zqpf
