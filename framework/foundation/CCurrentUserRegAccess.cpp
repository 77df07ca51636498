/*
 * Implements each registry operation as a short open, call and close sequence on a stack-held
 * CKey, whose destructor closes the handle on every return path. The setters turn their value into
 * bytes and share SetValue, which creates the key. GetMultiSz and GetString fetch a whole value
 * through QueryValue and then decode it, while GetDword and GetBinary read into buffers of bounded
 * size. The enumerators count an index up until the registry call stops succeeding.
 */
#include "framework/foundation/CCurrentUserRegAccess.h"

#include "platform/registry.h"

#include <cstring>

namespace Zqpf {

namespace {

// The two name capacities are in characters including the NUL, as the enumeration calls expect
// them. A longer item ends an enumeration, so changing these limits changes what callers get to
// see.
constexpr DWORD kSubKeyNameChars = 255;  // 254 characters and the NUL
constexpr DWORD kValueNameChars = 260;   // 259 characters and the NUL
constexpr DWORD kValueDataBytes = 33160; // the data of EnumValues

// One open key, closed at the end of its scope.
class CKey
{
public:
    CKey() = default;
    ~CKey()
    {
        if (m_key) RegCloseKey(m_key);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;

    // Open or create a CKey once only: a second call would overwrite the handle without closing
    // it.
    bool Open(const std::u16string& path, REGSAM access)
    {
        return !path.empty() &&
               RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &m_key) == ERROR_SUCCESS;
    }
    bool Create(const std::u16string& path)
    {
        return !path.empty() &&
               RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &m_key, nullptr) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Replaces both type and data of an existing value. The key is created first and stays even if
// writing the value then fails.
bool SetValue(const std::u16string& path, const std::u16string& name, DWORD type, const BYTE* data,
              DWORD size)
{
    CKey key;
    return key.Create(path) && RegSetValueExW(key.Get(), name.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

// The bytes of a value with its type; false for a missing value or an error.
bool QueryValue(const std::u16string& path, const std::u16string& name, DWORD& type, std::vector<BYTE>& data)
{
    CKey key;
    if (!key.Open(path, KEY_READ)) return false;
    // The first query passes no buffer and so yields only the type and the size to allocate.
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data.assign(size, 0);
    // An empty value is a success with empty data; the callers decide what it means. GetString
    // accepts it, GetMultiSz does not.
    if (size == 0) return true;
    // The value may change between the two queries. If it has grown, this call fails for lack of
    // room; if it has shrunk, the resize below drops the surplus bytes.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    return true;
}

// The data as UTF-16 units up to the first NUL; an odd last byte is dropped.
std::u16string TextOf(const BYTE* data, size_t bytes)
{
    // Copying into a string avoids reading 16-bit units through a byte pointer. Five bytes give
    // two units, and the fifth is ignored.
    std::u16string text(bytes / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return text;
}

} // namespace

CCurrentUserRegAccess::CCurrentUserRegAccess(std::u16string keyPath) : m_keyPath(std::move(keyPath)) {}

CCurrentUserRegAccess::~CCurrentUserRegAccess() = default;

bool CCurrentUserRegAccess::SetMultiSz(const std::u16string& name,
                                       const std::vector<std::u16string>& texts) const
{
    // The texts "a" and "bc" become a, NUL, b, c, NUL, NUL: 6 units, 12 bytes. An empty text adds
    // a lone NUL, at which GetMultiSz stops, so texts after it are stored but not read back.
    std::u16string data;
    for (const std::u16string& text : texts) {
        data += text;
        data += u'\0';
    }
    data += u'\0';
    return SetValue(m_keyPath, name, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                    static_cast<DWORD>(data.size() * 2));
}

bool CCurrentUserRegAccess::SetDword(const std::u16string& name, DWORD value) const
{
    BYTE bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    return SetValue(m_keyPath, name, REG_DWORD, bytes, sizeof bytes);
}

bool CCurrentUserRegAccess::SetBinary(const std::u16string& name, const BYTE* data, DWORD size) const
{
    if (!data && size != 0) return false;
    return SetValue(m_keyPath, name, REG_BINARY, data, size);
}

bool CCurrentUserRegAccess::SetString(const std::u16string& name, const std::u16string& text) const
{
    // c_str() supplies the NUL that the + 1 counts: "Tray 1" is stored as 7 units, 14 bytes.
    return SetValue(m_keyPath, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                    static_cast<DWORD>((text.size() + 1) * 2));
}

bool CCurrentUserRegAccess::GetMultiSz(const std::u16string& name, std::vector<std::u16string>& out) const
{
    out.clear();
    DWORD type = 0;
    std::vector<BYTE> data;
    // A value of no bytes is refused here, whereas the 2 bytes that SetMultiSz writes for an empty
    // list are read as success with no texts.
    if (!QueryValue(m_keyPath, name, type, data) || type != REG_MULTI_SZ || data.empty()) return false;
    std::u16string units(data.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data.data(), units.size() * 2);
    // For a, NUL, b, c, NUL, NUL the rounds start at 0 and 2, yielding "a" and "bc"; at 5 the NUL
    // is found at once and the loop ends. If the last text has no NUL, pos moves beyond the size
    // and ends the loop too.
    for (size_t pos = 0; pos < units.size();) {
        size_t end = units.find(u'\0', pos);
        if (end == std::u16string::npos) end = units.size();
        if (end == pos) break;
        out.push_back(units.substr(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

bool CCurrentUserRegAccess::GetDword(const std::u16string& name, DWORD& out) const
{
    CKey key;
    if (!key.Open(m_keyPath, KEY_READ)) return false;
    // The zeroed bytes fill up a short value: 34 12 reads as 0x1234. A value over 4 bytes makes
    // the query fail, and `out` is written only after success.
    BYTE bytes[4] = {};
    DWORD size = sizeof bytes;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, bytes, &size) != ERROR_SUCCESS)
        return false;
    std::memcpy(&out, bytes, sizeof bytes);
    return true;
}

bool CCurrentUserRegAccess::GetBinary(const std::u16string& name, BYTE* buffer, DWORD* size) const
{
    if (!size) return false;
    CKey key;
    if (!key.Open(m_keyPath, KEY_READ)) return false;
    DWORD type = 0, stored = 0;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &stored) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return false;
    // Keep the caller's capacity before *size is overwritten with the stored size, which the
    // caller receives even when the buffer turns out too small.
    const DWORD capacity = *size;
    *size = stored;
    if (stored == 0 || !buffer) return true;
    if (stored > capacity) return false;
    // Offering the full capacity, not the size found before, lets a value that has grown meanwhile
    // still be read if it fits.
    DWORD read = capacity;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, buffer, &read) != ERROR_SUCCESS)
        return false;
    *size = read;
    return true;
}

bool CCurrentUserRegAccess::GetString(const std::u16string& name, std::u16string& out) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // `out` is assigned only after both checks, so a failed read leaves the caller's text as it
    // was.
    if (!QueryValue(m_keyPath, name, type, data) || type != REG_SZ) return false;
    out = TextOf(data.data(), data.size());
    return true;
}

bool CCurrentUserRegAccess::DeleteSubKey(const std::u16string& child) const
{
    CKey key;
    // RegDeleteKeyW removes the child's values along with it but refuses a child that has subkeys.
    return !child.empty() && key.Open(m_keyPath, KEY_ALL_ACCESS) &&
           RegDeleteKeyW(key.Get(), child.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::DeleteValue(const std::u16string& name) const
{
    CKey key;
    return key.Open(m_keyPath, KEY_ALL_ACCESS) && RegDeleteValueW(key.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::EnumSubKeys(std::vector<std::u16string>& out) const
{
    out.clear();
    CKey key;
    if (!key.Open(m_keyPath, KEY_READ)) return false;
    WCHAR name[kSubKeyNameChars];
    for (DWORD index = 0;; ++index) {
        // The call replaces `chars` with the name's length without the NUL, so the capacity must
        // be set again each round.
        DWORD chars = kSubKeyNameChars;
        // The end of the list and a name that does not fit both stop the loop, and the caller gets
        // true with the names found so far.
        if (RegEnumKeyExW(key.Get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        out.emplace_back(name, chars);
    }
    return true;
}

bool CCurrentUserRegAccess::EnumValues(std::map<std::u16string, std::u16string>& out) const
{
    out.clear();
    CKey key;
    if (!key.Open(m_keyPath, KEY_READ)) return false;
    WCHAR name[kValueNameChars];
    std::vector<BYTE> data(kValueDataBytes);
    for (DWORD index = 0;; ++index) {
        // All three are outputs as well; without the reset, a short name or small value would
        // shrink the room offered to the next one.
        DWORD chars = kValueNameChars, bytes = kValueDataBytes, type = 0;
        if (RegEnumValueW(key.Get(), index, name, &chars, nullptr, &type, data.data(), &bytes) !=
            ERROR_SUCCESS)
            break;
        if (chars == 0) continue;
        // The buffer is reused, so TextOf is given this value's byte count and cannot run into
        // what a longer value left behind.
        out[std::u16string(name, chars)] = TextOf(data.data(), bytes);
    }
    return true;
}

bool CCurrentUserRegAccess::EnumValueNames(std::vector<std::u16string>& out) const
{
    out.clear();
    CKey key;
    if (!key.Open(m_keyPath, KEY_READ)) return false;
    WCHAR name[kValueNameChars];
    for (DWORD index = 0;; ++index) {
        DWORD chars = kValueNameChars;
        // No data buffer is passed, so large data does not end this enumeration as it does in
        // EnumValues.
        if (RegEnumValueW(key.Get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        out.emplace_back(name, chars);
    }
    return true;
}

bool CCurrentUserRegAccess::IsKeyExist() const
{
    CKey key;
    // A key that exists but may not be read also gives false.
    return key.Open(m_keyPath, KEY_READ);
}

} // namespace Zqpf
