/*
 * Tests the address lookup against a scripted socket library, without touching the real network.
 * The fixture registers fake functions as built-in modules and points the lookup at them; each
 * test then fills g_fake, which the fakes read for their answers and in which they count starts,
 * cleanups, lists and frees. The tests are tables of rows covering the choice among IPv4
 * addresses, the choice among IPv6 addresses, and the error code for each failing step. The
 * counters must balance when a test ends, which shows that early returns release what they took.
 */
#include "framework/foundation/local_address.h"

#include "platform/module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

namespace ws = Zqpf::winsock;

// A stand-in for the socket library, registered as a built-in module, whose answers each test
// scripts.
struct CFakeAddress
{
    // Decides whether the lookup considers the entry at all, since MakeNode gives IPv4 entries an
    // IPv6-sized record too.
    int family;       // ws::kAfInet6 or ws::kAfInet
    BYTE bytes[16];   // the address (IPv4: the first 4)
    std::string text; // what getnameinfo gives for it (and getaddrinfo parses back)
};

// The defaults describe a library in which every call succeeds but the host has no addresses.
struct CFakeSockets
{
    int startupResult = 0;
    WORD startupVersion = ws::kVersion22;
    bool hostNameFails = false;
    bool hostUnknown = false;
    bool lookupFails = false;
    std::vector<std::vector<BYTE>> ipv4; // gethostbyname's list
    std::vector<CFakeAddress> ipv6;      // getaddrinfo's list for the host name
    // Only successes are counted in startups and lists, because a failed start needs no cleanup
    // and a failed lookup gives no list to free.
    int startups = 0, cleanups = 0, lists = 0, frees = 0;
};

// Global because the fakes are plain functions called through pointers and have no other way to
// reach the script.
CFakeSockets g_fake;

int FakeStartup(WORD, ws::WSADATA* data)
{
    // Returns before counting, so a cleanup after a failed start would unbalance the counters.
    if (g_fake.startupResult != 0) return g_fake.startupResult;
    ++g_fake.startups;
    data->wVersion = g_fake.startupVersion;
    data->wHighVersion = ws::kVersion22;
    return 0;
}

int FakeCleanup()
{
    ++g_fake.cleanups;
    return 0;
}

int FakeHostName(char* name, int length)
{
    if (g_fake.hostNameFails) return -1;
    std::snprintf(name, static_cast<size_t>(length), "%s", "plvhost");
    return 0;
}

// Returns static storage that the next call rewrites. The entries point straight into g_fake.ipv4,
// so they hold only while that list is unchanged.
ws::hostent* FakeHostByName(const char* name)
{
    static ws::hostent host;
    static std::vector<char*> list;
    if (g_fake.hostUnknown || std::strcmp(name, "plvhost") != 0) return nullptr;
    list.clear();
    for (auto& a : g_fake.ipv4) list.push_back(reinterpret_cast<char*>(a.data()));
    // The null entry ends the list; the lookup's loop stops on it and uses no count.
    list.push_back(nullptr);
    host = ws::hostent{const_cast<char*>("plvhost"), nullptr, ws::kAfInet, 4, list.data()};
    return &host;
}

char* FakeNtoa(ws::in_addr in)
{
    static char text[16];
    BYTE b[4];
    std::memcpy(b, &in.s_addr, 4);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

// Has to be registered because GetLocalIPv4Address reports error 8 when this function cannot be
// bound.
ULONG FakeInetAddr(const char*)
{
    return 0;
}

// Each list node with its own socket address.
struct CNode
{
    ws::ADDRINFOA info;
    ws::sockaddr_in6 address;
};

// Returns the address of the node's first member, which is what lets FakeFreeAddrInfo cast it back
// to the CNode and delete the whole of it.
ws::ADDRINFOA* MakeNode(const CFakeAddress& a, ws::ADDRINFOA* next)
{
    auto* node = new CNode{};
    node->address.sin6_family = static_cast<SHORT>(a.family);
    std::memcpy(node->address.sin6_addr, a.bytes, 16);
    node->info.ai_family = a.family;
    node->info.ai_addrlen = sizeof node->address;
    node->info.ai_addr = &node->address;
    node->info.ai_next = next;
    return &node->info;
}

// Serves both lookups of GetLocalIPv6Address. With kAiNumericHost it finds the entry whose text
// equals the given literal, zone suffix included, and returns a list of one; otherwise it accepts
// only the fake host name and returns all entries.
int FakeGetAddrInfo(const char* nodeName, const char*, const ws::ADDRINFOA* hints, ws::ADDRINFOA** result)
{
    if (g_fake.lookupFails) return 11001;
    ws::ADDRINFOA* list = nullptr;
    if (hints->ai_flags & ws::kAiNumericHost) {
        if (hints->ai_family != ws::kAfInet6) return 10047;
        for (const auto& a : g_fake.ipv6)
            if (a.text == nodeName) list = MakeNode(a, nullptr);
        if (!list) return 11001;
    } else {
        if (std::strcmp(nodeName, "plvhost") != 0) return 11001;
        // Each node is put in front of the list, so walking backwards keeps the scripted order:
        // for A, B it makes B first and then A pointing to B.
        for (auto it = g_fake.ipv6.rbegin(); it != g_fake.ipv6.rend(); ++it) list = MakeNode(*it, list);
    }
    ++g_fake.lists;
    *result = list;
    return 0;
}

// Finds the text by the 16 address bytes alone, so entries in one list need distinct bytes to get
// their own text.
int FakeGetNameInfo(const void* address, int length, char* host, DWORD hostLength, char*, DWORD, int flags)
{
    if (flags != ws::kNiNumericHost || length != sizeof(ws::sockaddr_in6)) return 10022;
    ws::sockaddr_in6 a;
    std::memcpy(&a, address, sizeof a);
    for (const auto& f : g_fake.ipv6)
        if (std::memcmp(f.bytes, a.sin6_addr, 16) == 0) {
            std::snprintf(host, hostLength, "%s", f.text.c_str());
            return 0;
        }
    return 11001;
}

void FakeFreeAddrInfo(ws::ADDRINFOA* list)
{
    ++g_fake.frees;
    while (list) {
        ws::ADDRINFOA* next = list->ai_next;
        delete reinterpret_cast<CNode*>(list);
        list = next;
    }
}

// Goes through void (*)() as Bind does on the way back, so the pointer returns to its own type
// before it is called.
template <typename F> FARPROC Proc(F f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

class LocalAddressTest : public ::testing::Test
{
protected:
    // The bare module can be started and can name the host but has no lookup functions, so binding
    // fails for both address kinds before any start.
    static void SetUpTestSuite()
    {
        for (const char16_t* module : {u"PlvFakeWs2", u"PlvFakeWs2Bare"}) {
            PlvRegisterBuiltinProc(module, "WSAStartup", Proc(&FakeStartup));
            PlvRegisterBuiltinProc(module, "WSACleanup", Proc(&FakeCleanup));
            PlvRegisterBuiltinProc(module, "gethostname", Proc(&FakeHostName));
        }
        PlvRegisterBuiltinProc(u"PlvFakeWs2", "gethostbyname", Proc(&FakeHostByName));
        PlvRegisterBuiltinProc(u"PlvFakeWs2", "inet_ntoa", Proc(&FakeNtoa));
        PlvRegisterBuiltinProc(u"PlvFakeWs2", "inet_addr", Proc(&FakeInetAddr));
        PlvRegisterBuiltinProc(u"PlvFakeWs2", "getaddrinfo", Proc(&FakeGetAddrInfo));
        PlvRegisterBuiltinProc(u"PlvFakeWs2", "getnameinfo", Proc(&FakeGetNameInfo));
        PlvRegisterBuiltinProc(u"PlvFakeWs2", "freeaddrinfo", Proc(&FakeFreeAddrInfo));
    }
    void SetUp() override
    {
        // Clears the script and the counters, so no test sees what an earlier one left. Setting
        // the library here also undoes a name that the previous test put in place.
        g_fake = CFakeSockets{};
        Zqpf::SetSocketLibraryForTest(u"PlvFakeWs2");
    }
    void TearDown() override
    {
        // Every start is cleaned up and every list freed.
        EXPECT_EQ(g_fake.cleanups, g_fake.startups);
        EXPECT_EQ(g_fake.frees, g_fake.lists);
    }
};

// Takes at most 16 values; bytes not given stay zero.
CFakeAddress V6(std::initializer_list<int> bytes, const char* text)
{
    CFakeAddress a{ws::kAfInet6, {}, text};
    int i = 0;
    for (int b : bytes) a.bytes[i++] = static_cast<BYTE>(b);
    return a;
}

const CFakeAddress kLoop6 = V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1");
// The zone suffix, here "%1", is only in the text. The bytes carry no zone, so the expected hex
// digits show no trace of it.
const CFakeAddress kFe80One = V6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "fe80::1%1");
const CFakeAddress kFe80Fffd =
    V6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfd}, "fe80::ffff:ffff:fffd%2");
const CFakeAddress kFe80Host =
    V6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x0c, 0x29, 0xff, 0xfe, 0x12, 0x34, 0x56},
       "fe80::20c:29ff:fe12:3456%11");
const CFakeAddress kFe80Other =
    V6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xab, 0xcd}, "fe80::abcd%3");
const CFakeAddress kGlobal =
    V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42}, "2001:db8::42");
const CFakeAddress kGlobal2 =
    V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x43}, "2001:db8::43");
// Its family is kAfInet, so it checks that the IPv6 lookup skips other families; the text is never
// asked for.
const CFakeAddress kMapped4 = {ws::kAfInet, {10, 0, 0, 9}, "10.0.0.9"};

TEST_F(LocalAddressTest, IPv4PrefersTheFirstRoutableAddress)
{
    // The rows also fix how order counts: loopback before or after a link-local address changes
    // nothing, but a second link-local address beats the first. The longest text has 15 characters
    // and fills the 16-byte buffer with its NUL.
    struct Row
    {
        const char* name;
        std::vector<std::vector<BYTE>> list;
        int result;
        WORD error;
        const char* text;
    } rows[] = {
        {"the first routable address", {{10, 0, 0, 5}, {192, 168, 1, 2}}, 1, 0, "10.0.0.5"},
        {"loopback is passed over", {{127, 0, 0, 1}, {192, 168, 1, 2}}, 1, 0, "192.168.1.2"},
        {"link-local and loopback give link-local", {{169, 254, 1, 5}, {127, 0, 0, 1}}, 1, 0, "169.254.1.5"},
        {"loopback then link-local", {{127, 0, 0, 1}, {169, 254, 1, 5}}, 1, 0, "169.254.1.5"},
        {"only loopback", {{127, 0, 0, 1}}, 0, 10, ""},
        {"a second link-local address is a candidate",
         {{169, 254, 1, 5}, {169, 254, 2, 7}},
         1,
         0,
         "169.254.2.7"},
        {"link-local then routable", {{169, 254, 1, 5}, {10, 1, 2, 3}}, 1, 0, "10.1.2.3"},
        {"only one link-local", {{169, 254, 9, 9}}, 1, 0, "169.254.9.9"},
        {"no addresses", {}, 0, 9, ""},
        {"the longest dotted text fits", {{255, 255, 255, 254}}, 1, 0, "255.255.255.254"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_fake.ipv4 = row.list;
        char text[16];
        // Filled with 'x' so that a failing row passes only if the function itself empties the
        // text. 0xEEEE is none of the error codes, so an error left unwritten shows up as well.
        std::memset(text, 'x', sizeof text);
        WORD error = 0xEEEE;
        EXPECT_EQ(Zqpf::GetLocalIPv4Address(text, &error), row.result);
        EXPECT_EQ(error, row.error);
        EXPECT_STREQ(text, row.text);
    }
}

TEST_F(LocalAddressTest, IPv6PrefersTheFirstGlobalAddress)
{
    // Expected texts are the plain hex digits of the address bytes: 2001:db8::42 becomes 20010db8,
    // then 22 zeros, then 42. Rows with kMapped4 show that an IPv4 entry neither answers nor
    // counts as loopback, so alone it gives error 9 and not 10.
    struct Row
    {
        const char* name;
        std::vector<CFakeAddress> list;
        int result;
        WORD error;
        const char* text;
    } rows[] = {
        {"loopback and an excluded link-local", {kLoop6, kFe80One}, 0, 10, ""},
        {"loopback and a link-local", {kLoop6, kFe80Host}, 1, 0, "fe80000000000000020c29fffe123456"},
        {"a global address wins over an earlier link-local",
         {kFe80Host, kGlobal, kGlobal2},
         1,
         0,
         "20010db8000000000000000000000042"},
        {"IPv4 entries are passed over", {kMapped4, kGlobal2}, 1, 0, "20010db8000000000000000000000043"},
        {"only excluded link-locals", {kFe80Fffd, kFe80One}, 0, 10, ""},
        {"an excluded one before a usable one",
         {kFe80One, kFe80Other},
         1,
         0,
         "fe80000000000000000000000000abcd"},
        {"the first usable link-local stays the fallback",
         {kFe80Host, kFe80Other},
         1,
         0,
         "fe80000000000000020c29fffe123456"},
        {"only loopback", {kLoop6}, 0, 10, ""},
        {"nothing at all", {kMapped4}, 0, 9, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_fake.ipv6 = row.list;
        char text[33];
        std::memset(text, 'x', sizeof text);
        WORD error = 0xEEEE;
        EXPECT_EQ(Zqpf::GetLocalIPv6Address(text, &error), row.result);
        EXPECT_EQ(error, row.error);
        EXPECT_STREQ(text, row.text);
    }
}

TEST_F(LocalAddressTest, FailuresOfTheSocketLibrary)
{
    // Both kinds have a good address, so an error in a row comes from its library or script and
    // not from an empty list.
    g_fake.ipv4 = {{10, 0, 0, 5}};
    g_fake.ipv6 = {kGlobal};
    struct Row
    {
        const char* name;
        const char16_t* library;
        // A plain function pointer, so a script captures nothing and works through g_fake. The two
        // columns after it differ where only one path uses the failing call: an unknown host stops
        // gethostbyname (7) but not IPv6, and a failing getaddrinfo gives 113 but leaves IPv4
        // alone.
        void (*script)();
        WORD ipv4;
        WORD ipv6;
    } rows[] = {
        {"no library", u"PlvNoSuchSockets", [] {}, 8, 8},
        {"a library without the lookups", u"PlvFakeWs2Bare", [] {}, 8, 8},
        {"start-up fails", u"PlvFakeWs2", [] { g_fake.startupResult = 10091; }, 5, 5},
        {"start-up gives another version", u"PlvFakeWs2", [] { g_fake.startupVersion = 0x0101; }, 5, 5},
        {"gethostname fails", u"PlvFakeWs2", [] { g_fake.hostNameFails = true; }, 6, 6},
        {"the host is unknown", u"PlvFakeWs2", [] { g_fake.hostUnknown = true; }, 7, 0},
        {"getaddrinfo fails", u"PlvFakeWs2", [] { g_fake.lookupFails = true; }, 0, 113},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken before the script runs and put back at the end of the row, so failures do not add
        // up from row to row.
        const CFakeSockets saved = g_fake;
        Zqpf::SetSocketLibraryForTest(row.library);
        row.script();
        // Starts non-empty, so the emptiness checks below fail if an error leaves the text
        // untouched.
        char text4[16] = "x", text6[33] = "x";
        WORD error = 0xEEEE;
        EXPECT_EQ(Zqpf::GetLocalIPv4Address(text4, &error), row.ipv4 == 0 ? 1 : 0);
        EXPECT_EQ(error, row.ipv4);
        EXPECT_EQ(std::string(text4).empty(), row.ipv4 != 0);
        EXPECT_EQ(Zqpf::GetLocalIPv6Address(text6, &error), row.ipv6 == 0 ? 1 : 0);
        EXPECT_EQ(error, row.ipv6);
        EXPECT_EQ(std::string(text6).empty(), row.ipv6 != 0);
        // Checked in each row because restoring g_fake also restores the counters, which would
        // hide an imbalance from TearDown. In the version row both calls start the library and
        // then reject it, so 2 starts must meet 2 cleanups.
        EXPECT_EQ(g_fake.cleanups, g_fake.startups);
        EXPECT_EQ(g_fake.frees, g_fake.lists);
        g_fake = saved;
    }
}

} // namespace
