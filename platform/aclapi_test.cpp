/*
 * Tests the access-list calls end to end by building lists from trustee names, storing them on a
 * file and a registry key, and reading them back. Entries() turns a binary list into CEntry values
 * that own their data, so expected and actual lists compare with ==, order included. ByName()
 * builds the input for SetEntriesInAclW. Each list or descriptor the calls return is a LocalFree
 * block, and a DACL read by object name lives inside its descriptor, so it has to be copied out
 * before that descriptor is freed.
 */
#include "platform/aclapi.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One list entry detached from the API's memory. The SID is held as text because comparing PSID
// pointers would compare addresses, not identities.
struct CEntry
{
    std::u16string sid;
    ACCESS_MASK mask;
    // Inheritance bits as the API reports them, including INHERITED_ACE (0x10), so an inherited
    // entry never equals an explicit one with the same mask.
    DWORD flags;
    ACCESS_MODE mode;
    bool operator==(const CEntry&) const = default;
};

std::vector<CEntry> Entries(PACL acl)
{
    std::vector<CEntry> out;
    ULONG count = 0;
    EXPLICIT_ACCESS_W* entries = nullptr;
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and so only
    // compiles in a void function.
    EXPECT_EQ(GetExplicitEntriesFromAclW(acl, &count, &entries), ERROR_SUCCESS);
    for (ULONG i = 0; i < count; ++i) {
        LPWSTR text = nullptr;
        // With TRUSTEE_IS_SID, ptstrName carries a PSID. It points into the entries block, so that
        // block is freed only after the loop.
        EXPECT_TRUE(ConvertSidToStringSidW(entries[i].Trustee.ptstrName, &text));
        out.push_back({text, entries[i].grfAccessPermissions, entries[i].grfInheritance, entries[i].grfAccessMode});
        LocalFree(text);
    }
    LocalFree(entries);
    return out;
}

// Stores the name pointer without copying it, so the caller's array must outlive every use of the
// result. The field is a non-const LPWSTR, which is why callers pass local arrays and not
// literals.
EXPLICIT_ACCESS_W ByName(LPWSTR name, ACCESS_MASK mask, ACCESS_MODE mode, DWORD inheritance)
{
    EXPLICIT_ACCESS_W e{};
    e.grfAccessPermissions = mask;
    e.grfAccessMode = mode;
    e.grfInheritance = inheritance;
    e.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    e.Trustee.ptstrName = name;
    return e;
}

TEST(PlvAclTest, EntriesMergeAsTheSystemMergesThem)
{
    WCHAR users[] = u"Users", admins[] = u"BUILTIN\\Administrators", everyone[] = u"Everyone", nobody[] = u"Nobody";
    EXPLICIT_ACCESS_W first[] = {ByName(users, 0x1, GRANT_ACCESS, NO_INHERITANCE),
                                 ByName(admins, KEY_ALL_ACCESS, SET_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT)};
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(2, first, nullptr, &acl), ERROR_SUCCESS);
    // A grant adds to the trustee's entry of the same inheritance; a deny goes first; a revoke
    // takes the trustee's entries away.
    EXPLICIT_ACCESS_W second[] = {ByName(users, 0x2, GRANT_ACCESS, NO_INHERITANCE),
                                  ByName(everyone, 0x4, DENY_ACCESS, NO_INHERITANCE),
                                  ByName(admins, 0, REVOKE_ACCESS, NO_INHERITANCE)};
    PACL merged = nullptr;
    ASSERT_EQ(SetEntriesInAclW(3, second, acl, &merged), ERROR_SUCCESS);
    // Users ends at 0x1 | 0x2 = 0x3 in a single entry. The administrators' entry is gone although
    // it was set with inheritance 3 and revoked with NO_INHERITANCE, so a revoke matches on the
    // trustee alone.
    EXPECT_EQ(Entries(merged), (std::vector<CEntry>{{u"S-1-1-0", 0x4, 0, DENY_ACCESS},
                                                    {u"S-1-5-32-545", 0x3, 0, GRANT_ACCESS}}));
    EXPLICIT_ACCESS_W unknown = ByName(nobody, 1, GRANT_ACCESS, 0);
    PACL none = nullptr;
    EXPECT_EQ(SetEntriesInAclW(1, &unknown, acl, &none), ERROR_NONE_MAPPED);
    EXPECT_EQ(none, nullptr);
    LocalFree(acl);
    LocalFree(merged);

    // A list that lies about its size is refused, never read past.
    BYTE bad[sizeof(ACL) + 4] = {ACL_REVISION, 0, 200, 0, 1, 0};
    // The header bytes claim AclSize 200 and one entry, but the buffer has 12 bytes. With no new
    // entries passed, only the old list can cause the error.
    EXPECT_EQ(SetEntriesInAclW(0, nullptr, reinterpret_cast<PACL>(bad), &none), ERROR_INVALID_ACL);
}

TEST(PlvAclTest, AFilesListGoesWithTheFileAndAKeysWithTheKey)
{
    const std::u16string file = u"C:\\Data\\a.dat";
    // The folder and file are made through the mapped host path, while the security calls below
    // take the Windows path of the same file.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Data")));
    plvtest::WriteHostFile(PlvMapPath(file), "x");
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &sd),
              ERROR_SUCCESS);
    // Copied now because the descriptor behind dacl is freed below; the last file check compares
    // against this copy.
    const std::vector<CEntry> inherited = Entries(dacl);
    ASSERT_EQ(inherited.size(), 3u) << "administrators, SYSTEM and users, as a default installation gives";
    for (const CEntry& e : inherited) EXPECT_TRUE(e.flags & INHERITED_ACE);
    WCHAR users[] = u"Users";
    EXPLICIT_ACCESS_W grant = ByName(users, FILE_MODIFY_ACCESS, GRANT_ACCESS, NO_INHERITANCE);
    PACL mine = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &grant, dacl, &mine), ERROR_SUCCESS);
    // SetNamedSecurityInfoW takes a non-const name, hence the writable copy.
    std::u16string name = file;
    ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, mine,
                                    nullptr),
              ERROR_SUCCESS);
    LocalFree(mine);
    LocalFree(sd);
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &sd),
              ERROR_SUCCESS);
    // Users already had an inherited entry. Flags of 0 at the front show that the grant became a
    // separate explicit entry placed before it, not a wider inherited one.
    EXPECT_EQ(Entries(dacl).front(), (CEntry{u"S-1-5-32-545", FILE_MODIFY_ACCESS, 0, GRANT_ACCESS}));
    LocalFree(sd);
    // A new file of the same name starts from the inherited list again.
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    plvtest::WriteHostFile(PlvMapPath(file), "y");
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &sd),
              ERROR_SUCCESS);
    EXPECT_EQ(Entries(dacl), inherited);
    LocalFree(sd);

    // A key: set through its handle, read back by name and in self-relative form.
    HKEY key = nullptr;
    // KEY_ALL_ACCESS includes WRITE_DAC, which RegSetKeySecurity needs below.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AclTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    WCHAR admins[] = u"Administrators";
    EXPLICIT_ACCESS_W only = ByName(admins, KEY_ALL_ACCESS, SET_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    PACL keyAcl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &only, nullptr, &keyAcl), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR absolute;
    ASSERT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
    // The absolute form holds only a pointer to keyAcl, so the list must stay allocated until the
    // last call that uses this descriptor, the refused one below.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&absolute, TRUE, keyAcl, FALSE));
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &absolute), ERROR_SUCCESS);
    DWORD size = 0;
    // The first call passes no buffer and only learns the size; the second fills a buffer of
    // exactly that many bytes.
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> relative(size);
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, relative.data(), &size), ERROR_SUCCESS);
    BOOL present = FALSE, defaulted = TRUE;
    PACL read = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(relative.data(), &present, &read, &defaulted));
    EXPECT_TRUE(present);
    // SET_ACCESS went in but GRANT_ACCESS comes out, since allowed entries are always reported as
    // grants. The list lies inside the vector's buffer, so it gets no LocalFree.
    EXPECT_EQ(Entries(read), (std::vector<CEntry>{{u"S-1-5-32-544", KEY_ALL_ACCESS, 3, GRANT_ACCESS}}));
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AclTest", 0, KEY_READ, &reader), ERROR_SUCCESS);
    // The same descriptor was accepted through the first handle, so the refusal comes from this
    // handle's KEY_READ rights.
    EXPECT_EQ(RegSetKeySecurity(reader, DACL_SECURITY_INFORMATION, &absolute), ERROR_ACCESS_DENIED)
        << "changing a key's list takes WRITE_DAC";
    LocalFree(keyAcl);
    RegCloseKey(reader);
    RegCloseKey(key);
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AclTest"), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AclTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(GetNamedSecurityInfoW(u"MACHINE\\SOFTWARE\\AclTest", SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &sd),
              ERROR_SUCCESS);
    EXPECT_EQ(Entries(dacl).size(), 3u) << "a new key of the old name has the inherited list";
    LocalFree(sd);
}

TEST(PlvAclTest, SidsConvertBothWaysAndBadTextIsRefused)
{
    for (const char16_t* text : {u"S-1-1-0", u"S-1-5-18", u"S-1-5-32-544", u"S-1-5-21-1-2-3-1001"}) {
        PSID sid = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidW(text, &sid));
        LPWSTR back = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(sid, &back));
        EXPECT_EQ(std::u16string(back), text);
        LocalFree(back);
        LocalFree(sid);
    }
    // In turn: no authority, wrong prefix, a non-digit, and a number above the 32-bit limit of
    // 4294967295 for a sub-authority.
    for (const char16_t* text : {u"S-1-", u"X-1-5", u"S-1-5-x", u"S-1-5-99999999999", u""}) {
        PSID sid = nullptr;
        EXPECT_FALSE(ConvertStringSidToSidW(text, &sid));
    }
}

} // namespace
