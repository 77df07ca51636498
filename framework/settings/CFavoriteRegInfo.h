#pragma once
// The names of one printer's favourites in the user's registry.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// The favourites' key index: the key path GetFavoriteKeyPath (P\Favorite, see user_registry.h)
// and the names of the favourites stored there, one child key per favourite named by
// WStringToHex of its name. The list is read once at construction, in registry enumeration
// order (not by the favourites' "Order" values), and changes only through Delete. A missing or
// unreadable key, or a printer without an identifier (empty key path), gives the empty list.
// One thread at a time.
//
// The virtual operations keep their declaration order (GetName, GetIndex, GetCount, Delete,
// then the destructor).
class CFavoriteRegInfo
{
public:
    // The index of `printer`'s favourites (the handle is used only here; its identifier is
    // made when missing).
    explicit CFavoriteRegInfo(HANDLE printer);

    // The name at `index` into `out`, the empty text when the index is not below the count.
    virtual void GetName(std::u16string& out, UINT index) const;
    // True and the position of the first name equal to `name` (exact comparison); false, `index`
    // unchanged, when none is.
    virtual bool GetIndex(const std::u16string& name, UINT& index) const;
    // The number of names.
    virtual UINT GetCount() const;
    // Deletes the favourite's key and moves the favourites after it up one place (their
    // "Order" values less one, so that the orders stay 0..N-1), under the store's machine lock;
    // then reads the list again: true, whatever the deletion found. False, nothing changed, when
    // the favourites key cannot be opened for all access or the lock cannot be had.
    virtual bool Delete(const std::u16string& name);

    virtual ~CFavoriteRegInfo();

    // The name at `index`, the empty text when the index is not below the count.
    std::u16string GetName(UINT index) const;
    // Appends to `out` HexToWString of every child key name of the favourites key (names up to
    // 254 characters), in enumeration order; a key name that is not valid hex gives the empty
    // name. Nothing is appended when the key is missing.
    void Load(std::vector<std::u16string>& out) const;

    const std::u16string& GetKeyPath() const { return m_keyPath; }

private:
    std::u16string m_keyPath;
    std::vector<std::u16string> m_names;
};

// The name of the machine lock (CPlvMachineLock) that every writer of the orders of the
// favourites key `keyPath` holds: "favorites-" and a hash of the path, compared as the registry
// compares key names.
std::string FavoriteStoreLockName(const std::u16string& keyPath);

} // namespace Zqpf
