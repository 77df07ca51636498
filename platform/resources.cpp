/*
 * Implements resource lookup over the per-module directories that PlvGetModuleResources supplies,
 * and builds string loading, name enumeration and version queries on top of it. A lookup turns the
 * caller's arguments into keys, picks one directory entry and hands out that entry's address as
 * the HRSRC. LoadResource and SizeofResource turn such a handle back into an entry after checking
 * who owns it, and the data pointer they lead to lies inside the module's image, not in a copy.
 * Version information is the exception: its bytes are copied out because the file is opened and
 * closed again within each call. Failures travel through the thread's last error, so the order of
 * calls around SetLastError matters.
 */
#include "platform/resources.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/module_resources.h"

#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr WORD kRtString = 6;
// The fixed part of a version node: its length, value length and type.
constexpr DWORD kVersionNodeHeader = 6;

// The key named by a resource name or type argument; nothing for an invalid one.
std::optional<CResourceKey> KeyOf(LPCWSTR value)
{
    // A value below 0x10000 is a number and must not be dereferenced, so this test comes before
    // the argument is read as text.
    if (IS_INTRESOURCE(value)) {
        const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
        if (id == 0) return std::nullopt;
        return CResourceKey::Id(id);
    }
    std::u16string_view text(value);
    if (text.empty()) return std::nullopt;
    // "#400" builds 4, 40, 400 and becomes the integer key 400. Text that is no number from 1 to
    // 65535, such as "#", "#0", "#12a" or "#70000", falls through and is looked up as an ordinary
    // name.
    if (text[0] == u'#' && text.size() > 1) {
        UINT32 n = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            // Testing n before the next digit keeps it from overflowing on long input: it enters
            // the multiplication as at most 65535, so it never exceeds 655359.
            if (c < u'0' || c > u'9' || n > 0xFFFF) {
                digits = false;
                break;
            }
            n = n * 10 + static_cast<UINT32>(c - u'0');
        }
        if (digits && n >= 1 && n <= 0xFFFF) return CResourceKey::Id(static_cast<WORD>(n));
    }
    return CResourceKey::Name(text);
}

// Picks the entry of a type and name, in `language` (or by the default order when it is 0).
// The keys are first looked up in the directory, so each entry costs one comparison of keys,
// however long its names are.
const CResourceImageEntry* Pick(const CModuleResources& res, const CResourceKey& type,
                                const CResourceKey& name, WORD language, DWORD& error)
{
    const CResourceDirectory& dir = res.directory;
    const auto typeKey = dir.Find(type);
    const auto nameKey = dir.Find(name);
    bool haveType = false;
    std::vector<const CResourceImageEntry*> matches;
    if (typeKey) {
        // The whole directory is walked even when the name is unknown, because haveType decides
        // whether the failure is reported as a missing type or a missing name.
        for (const auto& e : dir.entries) {
            if (!(e.type == *typeKey)) continue;
            haveType = true;
            if (nameKey && e.name == *nameKey) matches.push_back(&e);
        }
    }
    if (!haveType) {
        error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return nullptr;
    }
    if (matches.empty()) {
        error = ERROR_RESOURCE_NAME_NOT_FOUND;
        return nullptr;
    }
    if (language != 0) {
        for (auto* e : matches)
            if (e->language == language) return e;
        error = ERROR_RESOURCE_LANG_NOT_FOUND;
        return nullptr;
    }
    // The outer loop runs over languages, so a neutral entry wins over a 0x0400 one wherever the
    // two stand in the directory.
    for (WORD preferred : {WORD{0}, WORD{0x0400}, WORD{0x0800}})
        for (auto* e : matches)
            if (e->language == preferred) return e;
    // With entries in 0x0409 and 0x0407 only, none of the preferred languages matches and 0x0407
    // is chosen. The strict comparison keeps the earlier entry on a tie.
    const CResourceImageEntry* best = matches.front();
    for (auto* e : matches)
        if (e->language < best->language) best = e;
    return best;
}

HRSRC Find(HMODULE module, LPCWSTR name, LPCWSTR type, WORD language)
{
    return PlvGuardLastError<HRSRC>(nullptr, [&]() -> HRSRC {
        const auto nameKey = name ? KeyOf(name) : std::nullopt;
        const auto typeKey = type ? KeyOf(type) : std::nullopt;
        if (!nameKey || !typeKey) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const CModuleResources* res = PlvGetModuleResources(module);
        if (!res) return nullptr;
        DWORD error = ERROR_SUCCESS;
        const CResourceImageEntry* e = Pick(*res, *typeKey, *nameKey, language, error);
        if (!e) {
            SetLastError(error);
            return nullptr;
        }
        // The handle is the entry's own address, which is why the directory's entries must not
        // move while the module is loaded.
        return reinterpret_cast<HRSRC>(const_cast<CResourceImageEntry*>(e));
    });
}

// The entry and its resources behind a resource handle, checked against the module.
const CResourceImageEntry* EntryOf(HMODULE module, HRSRC resource, const CModuleResources*& res)
{
    // The handle is looked up by its address before anything reads through it, so an arbitrary
    // pointer ends as ERROR_INVALID_HANDLE. A null module skips the ownership comparison; it does
    // not stand for the program here, as it does in a search.
    res = resource ? PlvFindResourcesOfEntry(resource) : nullptr;
    if (!res || (module && PlvGetModuleResources(module) != res)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<const CResourceImageEntry*>(resource);
}

// The version resource of a file opened as data: its bytes, copied while the file is open.
bool ReadVersionResource(LPCWSTR fileName, std::vector<BYTE>& out)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        const DWORD e = GetLastError();
        // Loader errors are translated into the ones callers of the version functions expect: a
        // file that is no module counts as one without resources. Other errors pass through
        // unchanged.
        SetLastError(e == ERROR_MOD_NOT_FOUND    ? ERROR_FILE_NOT_FOUND
                     : e == ERROR_BAD_EXE_FORMAT ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                 : e);
        return false;
    }
    bool ok = false;
    if (HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION)) {
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
        const DWORD size = SizeofResource(module, r);
        if (data && size > 0) {
            // The bytes belong to the module, so they have to be copied before FreeLibrary below.
            out.assign(data, data + size);
            ok = true;
        } else {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        }
    } else if (GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND) {
        // A file may have the version type but no resource numbered 1; callers see that as having
        // no version information, the same as a missing type.
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
    // FreeLibrary may change the last error, so the value is kept across it.
    const DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
    return ok;
}

} // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    return Find(module, name, type, 0);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    // The public function takes type before name, Find takes name before type; the swap happens
    // here.
    return Find(module, name, type, language);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    return PlvGuardLastError<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
        const CModuleResources* res = nullptr;
        const CResourceImageEntry* e = EntryOf(module, resource, res);
        if (!e) return nullptr;
        // The HGLOBAL is a plain pointer into the module's image, so LockResource can return it
        // unchanged and there is nothing to release.
        return const_cast<BYTE*>(res->image.data() + e->offset);
    });
}

LPVOID LockResource(HGLOBAL data)
{
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    return PlvGuardLastError<DWORD>(0, [&]() -> DWORD {
        const CModuleResources* res = nullptr;
        const CResourceImageEntry* e = EntryOf(module, resource, res);
        return e ? e->size : 0;
    });
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (!buffer || bufferMax < 0 || id > 0xFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Strings are stored in blocks of 16, numbered from 1. Id 300 gives block 300 / 16 + 1 =
        // 19 and position 300 % 16 = 12 within it.
        HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1)),
                                MAKEINTRESOURCEW(kRtString));
        if (!r) return 0;
        const auto* data = static_cast<const BYTE*>(LoadResource(module, r));
        const DWORD size = SizeofResource(module, r);
        if (!data) return 0;
        const auto text = PlvFindStringInBlock(std::span<const BYTE>(data, size), id % 16);
        if (!text) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        // In this form `buffer` is really the address of a pointer variable. The pointer is stored
        // with memcpy because the memory is typed as characters.
        if (bufferMax == 0) {
            const WCHAR* p = text->text;
            std::memcpy(buffer, &p, sizeof p);
            return static_cast<int>(text->length);
        }
        // bufferMax is at least 1 here, so the subtraction cannot go negative. A string of 43
        // characters with bufferMax 5 gives n = 4 and a terminator at index 4.
        const size_t n = std::min(text->length, static_cast<size_t>(bufferMax - 1));
        std::memcpy(buffer, text->text, n * sizeof(WCHAR));
        buffer[n] = 0;
        if (text->length == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return static_cast<int>(n);
    });
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        const auto typeKey = type ? KeyOf(type) : std::nullopt;
        if (!typeKey || !callback) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const CModuleResources* res = PlvGetModuleResources(module);
        if (!res) return FALSE;
        const CResourceDirectory& dir = res->directory;
        const auto wanted = dir.Find(*typeKey);
        // The distinct names of the type, in the order of their first entries.
        std::vector<CResourceImageKey> names;
        // Integer and string names share one set: integers take 0 to 0xFFFF and string names start
        // at 0x10000, so id 5 and name number 5 (0x10005) stay distinct.
        std::unordered_set<UINT32> seen;
        if (wanted) {
            for (const auto& e : dir.entries) {
                if (!(e.type == *wanted)) continue;
                if (seen.insert(e.name.IsId() ? e.name.id : 0x10000u + e.name.name).second)
                    names.push_back(e.name);
            }
        }
        if (names.empty()) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        for (const CResourceImageKey& n : names) {
            // The text is rebuilt for each name and dies with the iteration, so a callback that
            // wants to keep a string name must copy it.
            std::u16string text = n.IsId() ? std::u16string() : dir.NameOf(n);
            LPWSTR arg = n.IsId() ? reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(n.id)) : text.data();
            if (!callback(module, type, arg, param)) {
                SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
                return FALSE;
            }
        }
        return TRUE;
    });
}

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    return PlvGuardLastError<DWORD>(0, [&]() -> DWORD {
        if (handle) *handle = 0;
        std::vector<BYTE> data;
        if (!ReadVersionResource(fileName, data)) return 0;
        return static_cast<DWORD>(data.size());
    });
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID out)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!out) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (length < kVersionNodeHeader) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::vector<BYTE> data;
        if (!ReadVersionResource(fileName, data)) return FALSE;
        // `data` is never empty at this point, since ReadVersionResource fails on a resource of
        // size 0; n is therefore at least 1.
        const size_t n = std::min(data.size(), static_cast<size_t>(length));
        std::memcpy(out, data.data(), n);
        {
            // A resource of a single byte (a damaged library) holds only the low byte of the root
            // length; the missing byte counts as 0 rather than being read from past its end.
            WORD stored = 0;
            std::memcpy(&stored, data.data(), std::min<size_t>(data.size(), sizeof stored));
            // VerQueryValueW trusts this length as the extent of the block. A stored 900 copied
            // into 100 bytes becomes 100; a single byte 0x40 becomes 1. Both bytes are written
            // even when n is 1, for which the earlier check of `length` leaves room.
            const WORD bounded = static_cast<WORD>(std::min<size_t>(stored, n));
            std::memcpy(out, &bounded, 2);
        }
        return TRUE;
    });
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // Outputs are cleared before any check, so a failed query leaves a null pointer and length
        // 0 instead of the previous answer.
        if (buffer) *buffer = nullptr;
        if (length) *length = 0;
        if (!block || !subBlock || !buffer) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The block carries no separate size: its first two bytes bound the search, so the caller
        // must pass a block whose root length does not exceed its memory.
        WORD total;
        std::memcpy(&total, block, 2);
        const auto* bytes = static_cast<const BYTE*>(block);
        const auto value =
            PlvFindVersionValue(std::span<const BYTE>(bytes, total), std::u16string_view(subBlock));
        if (!value) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        *buffer = const_cast<BYTE*>(bytes + value->offset);
        if (length) *length = value->length;
        return TRUE;
    });
}
