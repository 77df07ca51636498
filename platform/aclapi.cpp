/*
 * Provides the Windows calls for SIDs, access control lists and security descriptors on a POSIX
 * host. Lists keep their Windows byte layout: a file's list lies in an extended attribute, a
 * registry key's in the registry store, and an object without a usable one shows a default.
 * ParseAcl checks and unpacks a list and BuildAcl packs one, with vectors of CAce in between. The
 * code stores and hands out lists but decides no access. Returned blocks come from LocalAlloc and
 * belong to the caller; BOOL calls report most failures through SetLastError, the others return
 * the error code.
 */
#include "platform/aclapi.h"

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "platform/utf.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Linux lets ordinary processes set attributes only in the "user." namespace, so the prefix has to
// stay. Another name would leave lists that are already stored unread.
constexpr char kDaclAttribute[] = "user.plv.dacl";
// These are the rights READ_CONTROL and WRITE_DAC. Keys are opened with just the one that the
// reading or writing of a list needs.
constexpr REGSAM kReadControl = 0x00020000;
constexpr REGSAM kWriteDac = 0x00040000;

using Bytes = std::vector<BYTE>;

// Lets a BOOL call set the last error and return FALSE in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// A SID of the authority NT (5) or World (1) with the given sub-authorities.
Bytes MakeSid(BYTE authority, std::initializer_list<DWORD> subs)
{
    // The layout is revision, count, six bytes of authority with the highest first, then 4 bytes
    // for each sub-authority. MakeSid(5, {32, 544}) gives 16 bytes: 1, 2, five zeros, 5, then 32
    // and 544, which is S-1-5-32-544.
    Bytes sid(8 + 4 * subs.size(), 0);
    sid[0] = 1;
    sid[1] = static_cast<BYTE>(subs.size());
    sid[7] = authority;
    size_t at = 8;
    for (DWORD sub : subs) {
        std::memcpy(&sid[at], &sub, 4);
        at += 4;
    }
    return sid;
}

// Returns the SID's length, or 0 when it is malformed or does not fit into the room. The first 8
// bytes are read only after the room is known to hold them. A count of 2 needs 16 bytes, so a room
// of 12 gives 0.
size_t SidLength(const BYTE* sid, size_t room)
{
    if (room < 8 || sid[0] != 1 || sid[1] > 15) return 0;
    const size_t length = 8 + 4 * static_cast<size_t>(sid[1]);
    return length <= room ? length : 0;
}

// Knows four names only, compared without regard to case and with or without the BUILTIN prefix.
// For other names it returns false and leaves the SID alone, which SetEntriesInAclW reports as
// ERROR_NONE_MAPPED.
bool NamedSid(std::u16string_view name, Bytes* sid)
{
    constexpr std::u16string_view kBuiltin = u"BUILTIN\\";
    if (name.size() > kBuiltin.size() && PlvEqualsNoCase(name.substr(0, kBuiltin.size()), kBuiltin))
        name.remove_prefix(kBuiltin.size());
    if (PlvEqualsNoCase(name, u"Everyone")) *sid = MakeSid(1, {0});
    else if (PlvEqualsNoCase(name, u"SYSTEM")) *sid = MakeSid(5, {18});
    else if (PlvEqualsNoCase(name, u"Administrators")) *sid = MakeSid(5, {32, 544});
    else if (PlvEqualsNoCase(name, u"Users")) *sid = MakeSid(5, {32, 545});
    else return false;
    return true;
}

// One list entry, unpacked. It owns a copy of its SID, so it stays valid after the list it was
// read from is gone.
struct CAce
{
    BYTE type = ACCESS_ALLOWED_ACE_TYPE;
    BYTE flags = 0;
    ACCESS_MASK mask = 0;
    Bytes sid;
};

// Appends the entries to the vector without clearing it, and on failure those before the bad one
// stay in it. Callers therefore pass an empty vector and ignore it when the result is false.
bool ParseAcl(const BYTE* data, size_t size, std::vector<CAce>* aces)
{
    if (size < sizeof(ACL)) return false;
    ACL header;
    std::memcpy(&header, data, sizeof header);
    // The list may be shorter than the data, and bytes after AclSize are then ignored. From here
    // on AclSize is the bound, not the size passed in.
    if (header.AclRevision < 2 || header.AclRevision > 4 || header.AclSize > size || header.AclSize < sizeof(ACL))
        return false;
    size_t at = sizeof(ACL);
    for (WORD i = 0; i < header.AceCount; ++i) {
        // 8 bytes are the entry's header and its mask, the part that is read before the entry's
        // own size is known to fit.
        if (at + 8 > header.AclSize) return false;
        ACE_HEADER ace;
        std::memcpy(&ace, data + at, sizeof ace);
        // The lower limit also keeps AceSize - 8 below from wrapping round, and ensures that the
        // loop moves forward.
        if (ace.AceSize < 8 || at + ace.AceSize > header.AclSize) return false;
        // One entry of another type, such as an audit entry, makes the whole list invalid; it is
        // not skipped.
        if (ace.AceType != ACCESS_ALLOWED_ACE_TYPE && ace.AceType != ACCESS_DENIED_ACE_TYPE) return false;
        CAce out;
        out.type = ace.AceType;
        out.flags = ace.AceFlags;
        std::memcpy(&out.mask, data + at + 4, 4);
        const size_t sidLength = SidLength(data + at + 8, ace.AceSize - 8);
        if (!sidLength) return false;
        out.sid.assign(data + at + 8, data + at + 8 + sidLength);
        aces->push_back(std::move(out));
        // Moves on by the entry's stated size, which may exceed what its SID needs. Such extra
        // bytes are not kept in CAce, so a rebuilt list lacks them.
        at += ace.AceSize;
    }
    return true;
}

// Packs the entries in the order given, without sorting. Each takes 8 bytes and its SID: the
// default list has SIDs of 16, 12 and 16 bytes, so it is 8 + 24 + 20 + 24 = 76 bytes long.
Bytes BuildAcl(const std::vector<CAce>& aces)
{
    size_t size = sizeof(ACL);
    for (const CAce& ace : aces) size += 8 + ace.sid.size();
    Bytes out(size, 0);
    ACL header{ACL_REVISION, 0, static_cast<WORD>(size), static_cast<WORD>(aces.size()), 0};
    std::memcpy(out.data(), &header, sizeof header);
    size_t at = sizeof(ACL);
    for (const CAce& ace : aces) {
        ACE_HEADER h{ace.type, ace.flags, static_cast<WORD>(8 + ace.sid.size())};
        std::memcpy(&out[at], &h, sizeof h);
        std::memcpy(&out[at + 4], &ace.mask, 4);
        std::memcpy(&out[at + 8], ace.sid.data(), ace.sid.size());
        at += 8 + ace.sid.size();
    }
    return out;
}

// Copies the list into a block that the caller releases with LocalFree. Null means that memory ran
// out.
PACL AllocAcl(const Bytes& acl)
{
    auto* block = static_cast<BYTE*>(LocalAlloc(0, acl.size()));
    if (block) std::memcpy(block, acl.data(), acl.size());
    return reinterpret_cast<PACL>(block);
}

// What an object shows when it has no list of its own.
Bytes DefaultDacl(bool container)
{
    // The inherited mark matters when the default list is edited: SetEntriesInAclW keeps such
    // entries behind the explicit ones and neither merges nor removes them. Folders and keys also
    // pass the entries on to their children.
    const BYTE inherit = static_cast<BYTE>(INHERITED_ACE | (container ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0));
    return BuildAcl({{ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, MakeSid(5, {32, 544})},
                     {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, MakeSid(5, {18})},
                     {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_READ_EXECUTE_ACCESS, MakeSid(5, {32, 545})}});
}

// Translates the flags one by one, so a request for containers and objects together sets both
// bits. Other bits are dropped, INHERITED_ACE among them, and so a new entry always counts as
// explicit.
BYTE AceFlagsOf(DWORD inheritance)
{
    BYTE flags = 0;
    if (inheritance & SUB_OBJECTS_ONLY_INHERIT) flags |= OBJECT_INHERIT_ACE;
    if (inheritance & SUB_CONTAINERS_ONLY_INHERIT) flags |= CONTAINER_INHERIT_ACE;
    if (inheritance & INHERIT_ONLY_ACE) flags |= INHERIT_ONLY_ACE;
    if (inheritance & NO_PROPAGATE_INHERIT_ACE) flags |= NO_PROPAGATE_INHERIT_ACE;
    return flags;
}

// A list in memory comes without a separate length, so its own header has to supply it. Null gives
// 0, which ParseAcl refuses.
size_t AclSize(PACL acl)
{
    return acl ? acl->AclSize : 0;
}

// The descriptor handed out by the named call: an absolute descriptor followed by its DACL.
PSECURITY_DESCRIPTOR DescriptorWith(const Bytes& dacl, PACL* daclOut)
{
    // Descriptor and list share one block, so a single LocalFree releases both. The list pointer
    // handed out points into that block and must not be freed or used after it.
    auto* block = static_cast<BYTE*>(LocalAlloc(0, sizeof(SECURITY_DESCRIPTOR) + dacl.size()));
    if (!block) return nullptr;
    auto* sd = reinterpret_cast<SECURITY_DESCRIPTOR*>(block);
    std::memset(sd, 0, sizeof *sd);
    sd->Revision = SECURITY_DESCRIPTOR_REVISION;
    sd->Control = SE_DACL_PRESENT;
    std::memcpy(block + sizeof(SECURITY_DESCRIPTOR), dacl.data(), dacl.size());
    sd->Dacl = reinterpret_cast<PACL>(block + sizeof(SECURITY_DESCRIPTOR));
    if (daclOut) *daclOut = sd->Dacl;
    return sd;
}

// A registry object name ("MACHINE\..." or "CURRENT_USER\...") as a root and a path.
bool SplitKeyName(std::u16string_view name, HKEY* root, std::u16string* path)
{
    const size_t slash = name.find(u'\\');
    const std::u16string_view head = name.substr(0, slash);
    // Without a backslash the name is the root alone and the path empty. The test is needed
    // because npos + 1 wraps to 0 and would return the whole name as the path.
    // "MACHINE\Software\X" gives the local machine root and "Software\X".
    const std::u16string_view rest = slash == std::u16string_view::npos ? u"" : name.substr(slash + 1);
    if (PlvEqualsNoCase(head, u"MACHINE")) *root = HKEY_LOCAL_MACHINE;
    else if (PlvEqualsNoCase(head, u"CURRENT_USER")) *root = HKEY_CURRENT_USER;
    else return false;
    *path = std::u16string(rest);
    return true;
}

DWORD ReadFileDacl(const std::string& host, Bytes* dacl)
{
    struct stat st;
    // Checked first because a missing file is an error, while a file without the attribute is not.
    // The file type is also needed to choose the default list.
    if (::stat(host.c_str(), &st) != 0) return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    BYTE buffer[4096];
    const ssize_t n = ::getxattr(host.c_str(), kDaclAttribute, buffer, sizeof buffer);
    std::vector<CAce> aces;
    // A missing attribute (-1) and a value that does not parse both lead to the default. A valid
    // list is returned byte for byte as stored; the parsed entries serve only as the check.
    if (n > 0 && ParseAcl(buffer, static_cast<size_t>(n), &aces)) dacl->assign(buffer, buffer + n);
    else *dacl = DefaultDacl(S_ISDIR(st.st_mode));
    return ERROR_SUCCESS;
}

DWORD ReadKeyDacl(HKEY key, Bytes* dacl)
{
    bool present = false;
    const LSTATUS rc = PlvRegReadKeyDacl(key, dacl, &present);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    std::vector<CAce> aces;
    // Keys can have subkeys, so their default is the container form, with entries that children
    // inherit.
    if (!present || !ParseAcl(dacl->data(), dacl->size(), &aces)) *dacl = DefaultDacl(true);
    return ERROR_SUCCESS;
}

} // namespace

// Takes decimal fields only: "S-1-5-32-544" yields 5, 32 and 544 and becomes 16 bytes. The prefix
// is case sensitive, and short aliases or a hexadecimal authority are refused with
// ERROR_INVALID_SID.
BOOL ConvertStringSidToSidW(LPCWSTR text, PSID* sid)
{
    if (!text || !sid) return Fail(ERROR_INVALID_PARAMETER);
    const std::string s = PlvUtf16ToUtf8(text);
    if (s.rfind("S-1-", 0) != 0) return Fail(ERROR_INVALID_SID);
    std::vector<unsigned long long> parts;
    size_t at = 4;
    // With <= a trailing dash still gives one last, empty field, so "S-1-5-" is refused. After a
    // regular last field, at is one past the size and the loop ends.
    while (at <= s.size()) {
        size_t end = s.find('-', at);
        if (end == std::string::npos) end = s.size();
        const std::string part = s.substr(at, end - at);
        // Ten digits always fit into 64 bits, so stoull cannot overflow and throw. Whether the
        // value fits into 32 bits is checked afterwards.
        if (part.empty() || part.size() > 10 || part.find_first_not_of("0123456789") != std::string::npos)
            return Fail(ERROR_INVALID_SID);
        parts.push_back(std::stoull(part));
        at = end + 1;
    }
    // 16 parts are the authority and the 15 sub-authorities a SID can hold. The authority is
    // limited to 32 bits because only the lower four of its six bytes are written.
    if (parts.empty() || parts.size() > 16 || parts[0] > 0xFFFFFFFFull) return Fail(ERROR_INVALID_SID);
    Bytes bytes(8 + 4 * (parts.size() - 1), 0);
    bytes[0] = 1;
    bytes[1] = static_cast<BYTE>(parts.size() - 1);
    // The authority is stored with its highest byte first, unlike the sub-authorities: 5 ends up
    // in byte 7, with bytes 4 to 6 zero.
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<BYTE>(parts[0] >> (24 - 8 * i));
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] > 0xFFFFFFFFull) return Fail(ERROR_INVALID_SID);
        const DWORD sub = static_cast<DWORD>(parts[i]);
        std::memcpy(&bytes[8 + 4 * (i - 1)], &sub, 4);
    }
    void* block = LocalAlloc(0, bytes.size());
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(block, bytes.data(), bytes.size());
    *sid = block;
    return TRUE;
}

// The way back: joins the six authority bytes, highest first, and appends the sub-authorities in
// decimal. The text is a LocalAlloc block with its closing zero, for the caller to free. An
// invalid or null SID gives ERROR_INVALID_SID.
BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text)
{
    if (!IsValidSid(sid) || !text) return Fail(ERROR_INVALID_SID);
    const auto* b = static_cast<const BYTE*>(sid);
    unsigned long long authority = 0;
    for (int i = 2; i < 8; ++i) authority = (authority << 8) | b[i];
    std::string out = "S-1-" + std::to_string(authority);
    for (BYTE i = 0; i < b[1]; ++i) {
        DWORD sub = 0;
        std::memcpy(&sub, b + 8 + 4 * i, 4);
        out += "-" + std::to_string(sub);
    }
    const std::u16string wide = PlvUtf8ToUtf16(out);
    auto* block = static_cast<LPWSTR>(LocalAlloc(0, (wide.size() + 1) * sizeof(WCHAR)));
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(block, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *text = block;
    return TRUE;
}

// Computes the length from the count byte without checking the SID, so callers in here run
// IsValidSid first. Null gives 0.
DWORD GetLengthSid(PSID sid)
{
    return sid ? static_cast<DWORD>(8 + 4 * static_cast<const BYTE*>(sid)[1]) : 0;
}

BOOL IsValidSid(PSID sid)
{
    // Only a pointer is given, so the room is taken as that of the largest SID, 8 + 4 * 15 = 68
    // bytes. What is really checked is the revision and the count.
    return sid && SidLength(static_cast<const BYTE*>(sid), 8 + 4 * 15) != 0;
}

BOOL EqualSid(PSID a, PSID b)
{
    if (!IsValidSid(a) || !IsValidSid(b)) return FALSE;
    const DWORD length = GetLengthSid(a);
    // Comparing the lengths first keeps memcmp within both SIDs.
    return length == GetLengthSid(b) && std::memcmp(a, b, length) == 0;
}

// Builds a new list from the old one and the requests, and leaves the old one unchanged; a null
// old list counts as empty. Entries are sorted into three groups, the requests change the two
// explicit ones, and the groups are joined at the end.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl)
{
    if (!newAcl || (count && !entries)) return ERROR_INVALID_PARAMETER;
    *newAcl = nullptr;
    std::vector<CAce> aces;
    if (oldAcl && !ParseAcl(reinterpret_cast<const BYTE*>(oldAcl), AclSize(oldAcl), &aces)) return ERROR_INVALID_ACL;
    std::vector<CAce> denied, allowed, inherited;
    for (CAce& ace : aces) {
        // Inheritance is tested before the type, so an inherited denial stays among the inherited
        // entries and their order is kept.
        if (ace.flags & INHERITED_ACE) inherited.push_back(std::move(ace));
        else if (ace.type == ACCESS_DENIED_ACE_TYPE) denied.push_back(std::move(ace));
        else allowed.push_back(std::move(ace));
    }
    // Requests are applied in turn, each to the result of those before it: a SET_ACCESS followed
    // by a GRANT_ACCESS for the same SID and flags ends as one entry with both masks.
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESS_W& e = entries[i];
        Bytes sid;
        if (e.Trustee.TrusteeForm == TRUSTEE_IS_SID) {
            // In this form ptstrName is not text but a pointer to a SID, whose bytes are copied.
            if (!IsValidSid(e.Trustee.ptstrName)) return ERROR_INVALID_SID;
            const auto* b = reinterpret_cast<const BYTE*>(e.Trustee.ptstrName);
            sid.assign(b, b + GetLengthSid(e.Trustee.ptstrName));
        } else if (e.Trustee.TrusteeForm == TRUSTEE_IS_NAME) {
            if (!e.Trustee.ptstrName || !NamedSid(e.Trustee.ptstrName, &sid)) return ERROR_NONE_MAPPED;
        } else {
            return ERROR_INVALID_PARAMETER;
        }
        const BYTE flags = AceFlagsOf(e.grfInheritance);
        // Takes out a SID's entries whatever their flags, but only from the explicit groups.
        // Inherited entries for the same SID therefore survive a set or a revoke.
        auto remove = [&](std::vector<CAce>& list) {
            std::erase_if(list, [&](const CAce& ace) { return ace.sid == sid; });
        };
        switch (e.grfAccessMode) {
        case GRANT_ACCESS: {
            bool merged = false;
            // Granting 0x2 to a SID that holds 0x1 with the same flags gives one entry of 0x3.
            // With different flags the entry reaches different children, so a separate one is
            // added. Denials stay as they are.
            for (CAce& ace : allowed)
                if (ace.sid == sid && ace.flags == flags) {
                    ace.mask |= e.grfAccessPermissions;
                    merged = true;
                }
            if (!merged) allowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, e.grfAccessPermissions, sid});
            break;
        }
        case SET_ACCESS:
            // Set replaces what the SID had explicitly, denials included, with this one entry.
            remove(allowed);
            remove(denied);
            allowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, e.grfAccessPermissions, sid});
            break;
        case DENY_ACCESS: denied.push_back({ACCESS_DENIED_ACE_TYPE, flags, e.grfAccessPermissions, sid}); break;
        case REVOKE_ACCESS:
            remove(allowed);
            remove(denied);
            break;
        default: return ERROR_INVALID_PARAMETER;
        }
    }
    // Windows reads a list from the front and stops once access is decided, so explicit denials
    // must precede explicit grants, and inherited entries come last.
    std::vector<CAce> all = std::move(denied);
    for (CAce& ace : allowed) all.push_back(std::move(ace));
    for (CAce& ace : inherited) all.push_back(std::move(ace));
    if (all.size() > 0xFFFF) return ERROR_INVALID_ACL;
    *newAcl = AllocAcl(BuildAcl(all));
    return *newAcl ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// Returns the entries as an array followed by their SIDs, all in one block, so one LocalFree
// releases everything. The trustee pointers lead into that block: two entries with 16-byte SIDs
// take two structures and 32 bytes.
DWORD GetExplicitEntriesFromAclW(PACL acl, PULONG count, PEXPLICIT_ACCESS_W* entries)
{
    if (!acl || !count || !entries) return ERROR_INVALID_PARAMETER;
    std::vector<CAce> aces;
    if (!ParseAcl(reinterpret_cast<const BYTE*>(acl), AclSize(acl), &aces)) return ERROR_INVALID_ACL;
    size_t size = aces.size() * sizeof(EXPLICIT_ACCESS_W);
    for (const CAce& ace : aces) size += ace.sid.size();
    // An empty list still gets a block of one byte, so that null keeps meaning that memory ran
    // out.
    auto* block = static_cast<BYTE*>(LocalAlloc(0, size ? size : 1));
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    auto* out = reinterpret_cast<EXPLICIT_ACCESS_W*>(block);
    BYTE* sids = block + aces.size() * sizeof(EXPLICIT_ACCESS_W);
    for (size_t i = 0; i < aces.size(); ++i) {
        std::memcpy(sids, aces[i].sid.data(), aces[i].sid.size());
        out[i] = {};
        out[i].grfAccessPermissions = aces[i].mask;
        // An allowing entry is reported as a grant, so passing it on to SetEntriesInAclW adds to
        // existing rights instead of replacing them.
        out[i].grfAccessMode = aces[i].type == ACCESS_DENIED_ACE_TYPE ? DENY_ACCESS : GRANT_ACCESS;
        out[i].grfInheritance = aces[i].flags;
        out[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        out[i].Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
        out[i].Trustee.ptstrName = reinterpret_cast<LPWSTR>(sids);
        sids += aces[i].sid.size();
    }
    *count = static_cast<ULONG>(aces.size());
    *entries = out;
    return ERROR_SUCCESS;
}

BOOL GetAce(PACL acl, DWORD index, LPVOID* ace)
{
    if (!acl || !ace || index >= acl->AceCount) return Fail(ERROR_INVALID_PARAMETER);
    std::vector<CAce> aces;
    // The whole list is checked before the walk below, which relies on each AceSize to reach the
    // next entry.
    if (!ParseAcl(reinterpret_cast<const BYTE*>(acl), AclSize(acl), &aces)) return Fail(ERROR_INVALID_ACL);
    // The result points into the caller's list, not to a copy. Writing through it changes the
    // list, and it is valid only as long as the list is.
    BYTE* at = reinterpret_cast<BYTE*>(acl) + sizeof(ACL);
    for (DWORD i = 0; i < index; ++i) at += reinterpret_cast<ACE_HEADER*>(at)->AceSize;
    *ace = at;
    return TRUE;
}

// Applies the rules of ParseAcl, so a list with entries other than allow and deny counts as
// invalid here too. No last error is set.
BOOL IsValidAcl(PACL acl)
{
    std::vector<CAce> aces;
    return acl && ParseAcl(reinterpret_cast<const BYTE*>(acl), AclSize(acl), &aces);
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision)
{
    if (!descriptor) return Fail(ERROR_INVALID_PARAMETER);
    if (revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_SECURITY_DESCR);
    // All zero means an absolute descriptor without a DACL, the form SetSecurityDescriptorDacl
    // expects.
    std::memset(descriptor, 0, sizeof(SECURITY_DESCRIPTOR));
    static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

// Stores the pointer, not a copy, so the list must outlive the descriptor. A self-relative
// descriptor is refused because it holds offsets where this form holds pointers.
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted)
{
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION || (sd->Control & SE_SELF_RELATIVE))
        return Fail(ERROR_INVALID_SECURITY_DESCR);
    // Both bits are cleared first, so a second call fully replaces what the first one set.
    sd->Control = static_cast<WORD>(sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (present) sd->Control |= SE_DACL_PRESENT;
    if (present && defaulted) sd->Control |= SE_DACL_DEFAULTED;
    sd->Dacl = present ? dacl : nullptr;
    return TRUE;
}

BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, LPBOOL present, PACL* dacl, LPBOOL defaulted)
{
    if (!descriptor || !present || !dacl || !defaulted) return Fail(ERROR_INVALID_PARAMETER);
    // Revision and control word lie at the same place in both forms, so they can be read before
    // the form is known.
    const auto* head = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(descriptor);
    if (head->Revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_SECURITY_DESCR);
    *present = (head->Control & SE_DACL_PRESENT) ? TRUE : FALSE;
    *defaulted = (head->Control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
    // A self-relative descriptor holds the list's distance from its own start, with 0 for none.
    // RegGetKeySecurity puts the list right behind the 20-byte head, so the offset there is 20.
    if (head->Control & SE_SELF_RELATIVE)
        *dacl = head->Dacl ? reinterpret_cast<PACL>(static_cast<BYTE*>(descriptor) + head->Dacl) : nullptr;
    else
        *dacl = static_cast<const SECURITY_DESCRIPTOR*>(descriptor)->Dacl;
    return TRUE;
}

// Only the DACL is supplied; owner, group and SACL are always returned as null. The list points
// into the descriptor, so the caller frees the descriptor alone, and only when done with the list.
DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION info, PSID* owner,
                            PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor)
{
    if (!objectName || !descriptor) return ERROR_INVALID_PARAMETER;
    if (owner) *owner = nullptr;
    if (group) *group = nullptr;
    if (sacl) *sacl = nullptr;
    if (dacl) *dacl = nullptr;
    *descriptor = nullptr;
    Bytes list;
    if (objectType == SE_FILE_OBJECT) {
        const DWORD rc = ReadFileDacl(PlvMapPath(objectName), &list);
        if (rc != ERROR_SUCCESS) return rc;
    } else if (objectType == SE_REGISTRY_KEY) {
        HKEY root = nullptr;
        std::u16string path;
        if (!SplitKeyName(objectName, &root, &path)) return ERROR_INVALID_PARAMETER;
        HKEY key = nullptr;
        LSTATUS rc = RegOpenKeyExW(root, path.c_str(), 0, kReadControl, &key);
        if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
        rc = static_cast<LSTATUS>(ReadKeyDacl(key, &list));
        // The key is closed before the result is looked at, so a failed read does not leave it
        // open.
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    // The object is read even when no DACL was asked for, so a missing file or key is still
    // reported.
    if (!(info & DACL_SECURITY_INFORMATION)) list.clear();
    PACL out = nullptr;
    *descriptor = DescriptorWith(list, list.empty() ? nullptr : &out);
    if (!*descriptor) return ERROR_NOT_ENOUGH_MEMORY;
    // Clears the present bit that DescriptorWith has set, so the descriptor says "no DACL
    // included" and does not claim one.
    if (list.empty()) static_cast<SECURITY_DESCRIPTOR*>(*descriptor)->Control = 0;
    if (dacl) *dacl = out;
    return ERROR_SUCCESS;
}

// Stores only the DACL. Owner, group and SACL are ignored, and without the DACL flag the call
// succeeds without looking at the object. A null list for a file removes the stored one, after
// which reads show the default again.
DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION info, PSID, PSID,
                            PACL dacl, PACL)
{
    if (!objectName) return ERROR_INVALID_PARAMETER;
    if (!(info & DACL_SECURITY_INFORMATION)) return ERROR_SUCCESS;
    Bytes list;
    std::vector<CAce> aces;
    if (dacl) {
        // Checked before anything is written, so a malformed list is refused and the stored one
        // stays.
        if (!ParseAcl(reinterpret_cast<const BYTE*>(dacl), AclSize(dacl), &aces)) return ERROR_INVALID_ACL;
        list.assign(reinterpret_cast<const BYTE*>(dacl), reinterpret_cast<const BYTE*>(dacl) + AclSize(dacl));
    }
    if (objectType == SE_FILE_OBJECT) {
        const std::string host = PlvMapPath(objectName);
        struct stat st;
        if (::stat(host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
        const int rc = dacl ? ::setxattr(host.c_str(), kDaclAttribute, list.data(), list.size(), 0)
                            : ::removexattr(host.c_str(), kDaclAttribute);
        // ENODATA on removal means there was no list to remove, which is the wanted result and
        // counts as success. ENOTSUP comes from file systems without such attributes.
        if (rc != 0 && !(errno == ENODATA && !dacl))
            return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }
    if (objectType == SE_REGISTRY_KEY) {
        HKEY root = nullptr;
        std::u16string path;
        if (!SplitKeyName(objectName, &root, &path)) return ERROR_INVALID_PARAMETER;
        HKEY key = nullptr;
        LSTATUS rc = RegOpenKeyExW(root, path.c_str(), 0, kWriteDac, &key);
        if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
        rc = PlvRegWriteKeyDacl(key, dacl ? &list : nullptr);
        RegCloseKey(key);
        return static_cast<DWORD>(rc);
    }
    return ERROR_INVALID_PARAMETER;
}

// Accepts both descriptor forms, since GetSecurityDescriptorDacl resolves the list. A descriptor
// without a DACL and one with a null DACL are treated alike: the store receives a null in place of
// a list.
LSTATUS RegSetKeySecurity(HKEY key, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor)
{
    if (!descriptor) return ERROR_INVALID_PARAMETER;
    if (!(info & DACL_SECURITY_INFORMATION)) return ERROR_SUCCESS;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return static_cast<LSTATUS>(GetLastError());
    if (!present || !dacl) return PlvRegWriteKeyDacl(key, nullptr);
    std::vector<CAce> aces;
    if (!ParseAcl(reinterpret_cast<const BYTE*>(dacl), AclSize(dacl), &aces)) return ERROR_INVALID_ACL;
    const Bytes list(reinterpret_cast<const BYTE*>(dacl), reinterpret_cast<const BYTE*>(dacl) + AclSize(dacl));
    return PlvRegWriteKeyDacl(key, &list);
}

// Made for two calls: with a null or too small buffer it writes the needed size and returns
// ERROR_INSUFFICIENT_BUFFER, and the second call fills the buffer. The default list needs 20 + 76
// = 96 bytes; without the DACL flag the 20-byte head is all.
LSTATUS RegGetKeySecurity(HKEY key, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor, LPDWORD size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    Bytes list;
    const DWORD rc = ReadKeyDacl(key, &list);
    if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
    if (!(info & DACL_SECURITY_INFORMATION)) list.clear();
    const DWORD needed = static_cast<DWORD>(sizeof(SECURITY_DESCRIPTOR_RELATIVE) + list.size());
    if (!descriptor || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // The self-relative form holds an offset and no pointer, so the caller can copy or move the
    // filled buffer as plain bytes.
    SECURITY_DESCRIPTOR_RELATIVE head{SECURITY_DESCRIPTOR_REVISION, 0, SE_SELF_RELATIVE, 0, 0, 0, 0};
    if (!list.empty()) {
        head.Control |= SE_DACL_PRESENT;
        head.Dacl = sizeof head;
    }
    std::memcpy(descriptor, &head, sizeof head);
    if (!list.empty()) std::memcpy(static_cast<BYTE*>(descriptor) + sizeof head, list.data(), list.size());
    *size = needed;
    return ERROR_SUCCESS;
}
