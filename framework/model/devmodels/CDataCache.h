#pragma once
// A keyed store of resolved attribute values.

#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

// Keeps values that the plug-in device model resolved once (resource texts, wide copies of
// description texts), so that each is resolved once per model: a narrow key, compared byte by
// byte, maps to {type code, data, size}. The cache owns every data buffer handed to Set and
// frees them when it is destroyed; the pointers that Get hands out stay valid until then.
// One thread at a time (the model that owns it).
//
// The virtual operations keep their declaration order (destructor, Get, Set).
class CDataCache
{
public:
    CDataCache();
    CDataCache(const CDataCache&) = delete;
    CDataCache& operator=(const CDataCache&) = delete;
    // Frees every buffer the cache took.
    virtual ~CDataCache();

    // True and the record's type, data and size (each out-parameter may be null) when `key` is
    // present; false, outputs untouched, otherwise.
    virtual bool Get(const std::string& key, DWORD* type, PBYTE* data, DWORD* size) const;
    // Stores {type, data, size} under `key` and takes `data` over; a null `data` stores nothing.
    // Callers store a key only after Get missed it. Should a key be stored again, the new
    // record replaces the old one, whose buffer is still kept until the cache is destroyed, so
    // that a pointer handed out before never dangles.
    virtual void Set(const std::string& key, DWORD type, std::unique_ptr<BYTE[]> data, DWORD size);

private:
    struct CRecord
    {
        DWORD type = 0;
        std::unique_ptr<BYTE[]> data;
        DWORD size = 0;
    };

    std::map<std::string, CRecord> m_records;
    std::vector<std::unique_ptr<BYTE[]>> m_replaced;
};

} // namespace Zqpf
