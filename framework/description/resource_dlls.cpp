/*
 * Turns the description's names for resource libraries into library lists. The default lists and
 * the references found in values both end in the same lookup, an option of the "RESDLL" feature
 * and its "*Name:" text. Default lists are kept in two process-wide strings behind one lock, and a
 * registered hook empties them again. The lists come back unsplit; SplitLibraryList cuts one into
 * file names.
 */
#include "framework/description/resource_dlls.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDxdEntryHandle.h"
#include "framework/foundation/CCriticalSection2.h"
#include "framework/foundation/strings.h"

#include "platform/reset.h"

namespace Zqpf {

namespace {

constexpr std::string_view kReferencePrefix = "RESDLL.";
constexpr const char* kResourceFeature = "RESDLL";

// The default lists found so far, one per kind. Filled after the description was asked, so
// the lock is never held while the description's own lock is taken.
CCriticalSection2 g_defaultsLock;
// An empty string means that the list has not been found yet, so an empty list must never be
// stored here.
std::u16string g_defaultString;
std::u16string g_defaultLayout;

void ResetDefaults()
{
    CCriticalSection2Guard guard(g_defaultsLock);
    g_defaultString.clear();
    g_defaultLayout.clear();
}

// The initialiser exists for its side effect of registering the hook. It stands below the lock and
// the strings, so they are constructed before ResetDefaults can be called.
const bool kRegistered = (PlvAddResetHook(&ResetDefaults), true);

// Hands out just the address, without locking; the string behind it may be read or written only
// while g_defaultsLock is held.
std::u16string* DefaultSlot(std::string_view kind)
{
    if (kind == "String") return &g_defaultString;
    if (kind == "Layout") return &g_defaultLayout;
    return nullptr;
}

// The "*Option:" entry `option` of the top-level feature "RESDLL".
bool FindResourceOption(const CDXDAccess& access, const std::string& option, CDxdEntryHandle& out)
{
    CDxdEntryHandle feature;
    if (!access.FindEntryByValue(nullptr, "*Feature:", kResourceFeature, feature)) return false;
    return access.FindEntryByValue(&feature, "*Option:", option, out);
}

} // namespace

std::vector<std::u16string> SplitLibraryList(std::u16string_view libraryList)
{
    std::vector<std::u16string> names;
    size_t start = 0;
    // The bound includes the size itself: after "a.dll," start is 6, equal to the size, and the
    // last pass finds an empty name and drops it. Without a further comma, end is the size, so
    // start moves past it and the loop ends.
    while (start <= libraryList.size()) {
        size_t end = libraryList.find(u',', start);
        if (end == std::u16string_view::npos) end = libraryList.size();
        std::u16string_view name = libraryList.substr(start, end - start);
        while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

bool GetDefaultResourceDLL(const CDXDAccess& access, std::string_view kind, std::u16string& out)
{
    std::u16string* slot = DefaultSlot(kind);
    if (!slot) return false;
    std::u16string kept;
    {
        CCriticalSection2Guard guard(g_defaultsLock);
        // Copied under the lock because another thread may be assigning the string; the copy is
        // then used without it.
        kept = *slot;
    }
    if (!kept.empty()) {
        out = kept;
        return true;
    }

    const std::string keyword = kind == "String" ? "*DefaultStringDLL:" : "*DefaultLayoutDLL:";
    std::string option, names;
    CDxdEntryHandle entry;
    // Each step feeds the next: the keyword gives an option name, the name gives the option's
    // entry, and the entry gives the library list.
    if (!access.GetValue(nullptr, keyword, 0, option) || !FindResourceOption(access, option, entry) ||
        !access.GetValue(&entry, "*Name:", 0, names))
        return false;
    std::u16string list = Utf8ToWString(names);
    if (list.empty()) return false;
    {
        // Two threads may both have found the slot empty and both arrive here; the later one
        // overwrites the earlier list.
        CCriticalSection2Guard guard(g_defaultsLock);
        *slot = list;
    }
    out = std::move(list);
    return true;
}

bool GetDefaultResourceDLLFromDescription(const CDeviceDescription_PlugIn* description, std::string_view kind,
                                          std::u16string& out)
{
    if (!description) return false;
    const CDXDAccess access(description);
    return GetDefaultResourceDLL(access, kind, out);
}

bool ResolveResourceReference(const CDXDAccess& access, std::string_view text, std::u16string& libraryList,
                              UINT32& id)
{
    // For "RESDLL.StringRes.4011" the rest is "StringRes.4011", the dot is at 9, the option is
    // "StringRes" and the id text "4011". Text before the prefix is ignored.
    const size_t prefix = text.find(kReferencePrefix);
    if (prefix == std::string_view::npos) return false;
    const std::string_view rest = text.substr(prefix + kReferencePrefix.size());
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string option(rest.substr(0, dot));
    const std::string idText(rest.substr(dot + 1));
    // Parsed into a local so that the caller's id stays unchanged if the option turns out to be
    // missing.
    UINT32 number = 0;
    if (!StrToUInt(idText.c_str(), &number)) return false;
    CDxdEntryHandle entry;
    if (!FindResourceOption(access, option, entry)) return false;
    std::string names;
    // A missing "*Name:" does not fail the call, so a caller can preset libraryList with a
    // fallback.
    if (access.GetValue(&entry, "*Name:", 0, names)) libraryList = Utf8ToWString(names);
    id = number;
    return true;
}

} // namespace Zqpf
