/*
 * Answers typed queries about a printer's configuration from cached fields and prepares the SNMP
 * clients that connect to it. Each get_option overload rejects null pointers and passes the key to
 * the table of its value type in CPSWOptionKeys, where the entry is found, its index checked
 * against the cached row count and its small function run on the object. Init stores the target
 * and OpenClient turns it, with the community, into a ready client, so Init has to succeed first.
 * initialize_data clears the cached answers but leaves target and community alone. The two static
 * converters turn raw tray dimensions and levels into the codes and percentages that the keys
 * report.
 */
#include "devcomm/api/CPSWDevCommOption.h"

#include "devcomm/api/IPSWPluginUSM.h"
#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/pms_text_scan.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr USHORT kSnmpPort = 161;
// This is 0x900F, the IPX socket number assigned to SNMP, just as 161 is its UDP port.
constexpr USHORT kSnmpPortIpx = 36879;

// What an indexed key counts its index against.
enum class EIndex
{
    // The index argument is ignored for these keys, so a caller may pass any number.
    kNone,
    kInputTray,
    kOutputTray,
};

// One size of the media size table: its sides in micrometres and its code.
struct CMediumSize
{
    // The lookup sorts a tray's two sides before comparing, so one row serves both feed
    // directions. A row entered with its longer side first would not be found.
    INT32 shorter;
    INT32 longer;
    INT32 code;
};

// Searched from the first row: the first size within reach decides.
constexpr CMediumSize kMediumSizes[] = {
    {215900, 279400, 1},     {215900, 355600, 2},     {254000, 330200, 3},     {228600, 304800, 4},
    {104775, 241300, 5},     {177800, 228600, 6},     {228600, 279400, 7},     {254000, 355600, 8},
    {152400, 228600, 10},    {254000, 381000, 11},    {431800, 558800, 15},    {558800, 863600, 16},
    {863600, 1117600, 17},   {841000, 1189000, 21},   {594000, 841000, 22},    {420000, 594000, 23},
    {297000, 420000, 24},    {210000, 297000, 25},    {148000, 210000, 26},    {105000, 148000, 27},
    {74000, 105000, 28},     {52000, 74000, 29},      {37000, 52000, 30},      {26000, 37000, 31},
    {1000000, 1414000, 41},  {707000, 1000000, 42},   {500000, 707000, 43},    {353000, 500000, 44},
    {250000, 353000, 45},    {176000, 250000, 46},    {125000, 176000, 47},    {88000, 125000, 48},
    {62000, 88000, 49},      {44000, 62000, 50},      {31000, 44000, 51},      {917000, 1297000, 61},
    {648000, 917000, 62},    {458000, 648000, 63},    {324000, 458000, 64},    {229000, 324000, 65},
    {162000, 229000, 66},    {114000, 162000, 67},    {81000, 114000, 68},     {57000, 81000, 69},
    {110000, 220000, 70},    {1030000, 1456000, 81},  {728000, 1030000, 82},   {515000, 728000, 83},
    {364000, 515000, 84},    {257000, 364000, 85},    {182000, 257000, 86},    {128000, 182000, 87},
    {91000, 128000, 88},     {64000, 91000, 89},      {45000, 64000, 90},      {32000, 45000, 91},
    {279400, 431800, 10001}, {215900, 330200, 10002}, {100000, 148000, 10003}, {267000, 388000, 10005},
    {194000, 267000, 10006}, {140000, 215900, 10007}, {203200, 254000, 10008}, {304800, 457200, 10009},
    {304800, 482600, 10010}, {320000, 457200, 10011}, {320000, 450000, 10012}, {120000, 235000, 10013},
};
// The array takes its length from its rows, so a row lost or doubled in an edit would otherwise go
// unnoticed. Adding a size means raising this number too.
static_assert(sizeof kMediumSizes / sizeof kMediumSizes[0] == 68);

// Both unit numbers are those of the standard Printer MIB. A tray reported in another unit is left
// unconverted, because the size table is in micrometres and the level calculation expects sheets.
constexpr LONG kUnitMicrometres = 4;
constexpr LONG kUnitSheets = 8;
// Two millimetres either way, which lets neighbouring small sizes overlap. A medium of 63000 by
// 89500 is within reach of both code 49 (62000 by 88000) and code 89 (64000 by 91000), and gets 49
// because that row comes first. Reordering the rows therefore changes answers.
constexpr int64_t kSizeTolerance = 2000;

} // namespace

// The key vocabulary: every key with its index rule and how its value is found. Keys compare
// exactly; the device-row numbers are the printer's own device indexes of its optional units.
struct CPSWOptionKeys
{
    using O = CPSWDevCommOption;
    // T is the type the caller receives, so each value type has its own table. The lambdas capture
    // nothing and convert to plain function pointers, which lets one static table serve all
    // objects, with the object passed in at each call.
    template <class T> struct CKey
    {
        const char* key;
        EIndex index;
        // Called only after CheckIndex has accepted the index, so an indexed entry may use it as a
        // subscript directly. An entry that subscripts a tray array must therefore not be marked
        // kNone.
        T (*value)(const O& o, int index);
    };

    // The entry of `key` in `table`, or null.
    template <class T, size_t N> static const CKey<T>* Find(const CKey<T> (&table)[N], const char* key)
    {
        // A linear search in which letter case counts: "scanner" does not find "Scanner". If a key
        // were entered twice, the first entry would answer.
        for (const CKey<T>& entry : table) {
            if (std::strcmp(entry.key, key) == 0) return &entry;
        }
        return nullptr;
    }

    // -11 for an index outside the rows the key indexes.
    static LONG CheckIndex(const O& o, EIndex rule, int index)
    {
        if (rule == EIndex::kNone) return NPmcStatus::kOk;
        // The limit is the number of rows filled, not the array size, so the zeroed rows behind
        // the last real tray can't be mistaken for trays.
        const INT32 count = rule == EIndex::kInputTray ? o.m_inputTrayCount : o.m_outputTrayCount;
        // With three trays, 0 to 2 pass while -1 and 3 are refused. With an empty table even 0 is
        // refused.
        return index < 0 || index >= count ? NPmcStatus::kOutOfRange : NPmcStatus::kOk;
    }

    // The common path of the three typed lookups. The value is written only in the last step, so
    // on any failure the caller's variable keeps what it held.
    template <class T, size_t N>
    static LONG Answer(const O& o, const CKey<T> (&table)[N], const char* key, T* value, int index)
    {
        const CKey<T>* entry = Find(table, key);
        // The key is judged before the index, so an unknown key with a bad index reports
        // kNotSupported, not kOutOfRange.
        if (!entry) return NPmcStatus::kNotSupported;
        const LONG status = CheckIndex(o, entry->index, index);
        if (status != NPmcStatus::kOk) return status;
        *value = entry->value(o, index);
        return NPmcStatus::kOk;
    }

    // Presence of the row is enough; its status is not looked at, so a unit that reports a problem
    // still counts as installed.
    static bool Has(const O& o, int device) { return o.FindDevice(device) != nullptr; }
    // Part numbers start at 1 and the array at 0, so part 2 reads element 1. The tables pass
    // constants, and a new entry has to stay within 1 to 19.
    static bool Part(const O& o, int part) { return o.m_finisherParts[part - 1]; }

    static LONG Bool(const O& o, const char* key, bool* value, int index)
    {
        // Some keys combine several facts. Part 12 alone makes both FinisherPunch and
        // FinisherPunchHole3 true, and either device row 11 or 45 is enough for HardDisk.
        // OutTrayCenter2 needs row 168 and gives way to the finisher rows, so it and Finisher are
        // never true together.
        static const CKey<bool> kKeys[] = {
            {"Scanner", EIndex::kNone, [](const O& o, int) { return Has(o, 102); }},
            {"Copier", EIndex::kNone, [](const O& o, int) { return Has(o, 103); }},
            {"FAXUnit", EIndex::kNone, [](const O& o, int) { return Has(o, 104); }},
            {"HardDisk", EIndex::kNone, [](const O& o, int) { return Has(o, 11) || Has(o, 45); }},
            {"DuplexModule", EIndex::kNone, [](const O& o, int) { return o.m_duplexModule; }},
            {"OffsetCatch", EIndex::kNone, [](const O& o, int) { return o.m_offsetCatch; }},
            {"InTrayMSI", EIndex::kNone, [](const O& o, int) { return o.m_manualFeedTray; }},
            {"OutTraySide", EIndex::kNone, [](const O& o, int) { return Has(o, 113); }},
            {"InTrayExistHCF", EIndex::kNone, [](const O& o, int) { return Has(o, 107); }},
            {"InTrayExistHCF2", EIndex::kNone, [](const O& o, int) { return Has(o, 133); }},
            {"InTrayExistTTM", EIndex::kNone, [](const O& o, int) { return Has(o, 135); }},
            {"InTrayExistHCFA3", EIndex::kNone, [](const O& o, int) { return Has(o, 136); }},
            {"InTrayExistHCFPF35", EIndex::kNone, [](const O& o, int) { return Has(o, 167); }},
            {"InTrayExistHCFPF31", EIndex::kNone, [](const O& o, int) { return Has(o, 169); }},
            {"InTrayExistHCFPF32", EIndex::kNone, [](const O& o, int) { return Has(o, 163); }},
            {"InTrayExistSTM", EIndex::kNone, [](const O& o, int) { return o.m_stm; }},
            {"OutputOffsetStacking", EIndex::kOutputTray,
             [](const O& o, int i) { return o.m_outputTrays[i].offsetStacking == 3; }},
            {"OutTrayOffsetCatch", EIndex::kNone, [](const O& o, int) { return Has(o, 171); }},
            {"OutTrayCenter2", EIndex::kNone,
             [](const O& o, int) { return !Has(o, 184) && !Has(o, 188) && Has(o, 168); }},
            {"Finisher", EIndex::kNone, [](const O& o, int) { return Has(o, 184) || Has(o, 188); }},
            {"FinisherStaple", EIndex::kNone, [](const O& o, int) { return Part(o, 2); }},
            {"FinisherPunch", EIndex::kNone,
             [](const O& o, int) { return Part(o, 3) || Part(o, 12) || Part(o, 6); }},
            {"FinisherPunchHole2", EIndex::kNone, [](const O& o, int) { return Part(o, 3); }},
            {"FinisherPunchHole3", EIndex::kNone, [](const O& o, int) { return Part(o, 12); }},
            {"FinisherPunchHole4", EIndex::kNone, [](const O& o, int) { return Part(o, 6); }},
            {"FinisherBooklet", EIndex::kNone, [](const O& o, int) { return Part(o, 8); }},
            {"FinisherFolder", EIndex::kNone, [](const O& o, int) { return Part(o, 9); }},
            {"FAXISDNG4Kit", EIndex::kNone, [](const O& o, int) { return o.m_isdnG4Kit; }},
            {"FAXLineSwitchKit", EIndex::kNone, [](const O& o, int) { return o.m_lineSwitchKit; }},
        };
        return Answer(o, kKeys, key, value, index);
    }

    static LONG Long(const O& o, const char* key, LONG* value, int index)
    {
        // The lambdas return INT32 fields, and a lambda converts to a function pointer only if the
        // return types agree exactly, so LONG must be the same type as INT32; this is also why the
        // literals are written LONG{0}. The megabyte value drops the remainder: 1535 KB gives 1.
        // FinisherType tests row 184 first, so with both rows present the answer is 10, not 13.
        // InputTrayIndex answers the row's stored sequence number, which need not equal the
        // position asked for.
        static const CKey<LONG> kKeys[] = {
            {"MemorySizeInKByte", EIndex::kNone, [](const O& o, int) { return o.m_memorySizeKb; }},
            {"MemorySizeInMByte", EIndex::kNone, [](const O& o, int) { return o.m_memorySizeKb / 1024; }},
            {"FAXMaxSpeedDial", EIndex::kNone, [](const O& o, int) { return o.m_faxMaxSpeedDial; }},
            {"FAXType", EIndex::kNone, [](const O& o, int) { return o.m_faxType; }},
            {"NumberOfInputTray", EIndex::kNone, [](const O& o, int) { return o.m_inputTrayCount; }},
            {"InputTrayIndex", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].sequence; }},
            {"InputTrayType", EIndex::kInputTray, [](const O& o, int i) { return o.m_inputTrays[i].type; }},
            {"InputTrayMaxCapacityInSheets", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].maxCapacity; }},
            {"InputTrayCurrentLevelInPercent", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].levelPercent; }},
            {"InputTrayMediaSize", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].mediaSize; }},
            {"InputTrayMediaDirection", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].direction; }},
            {"InputTrayMediaDimFeedDirChosen", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].dimFeed; }},
            {"InputTrayMediaDimXFeedDirChosen", EIndex::kInputTray,
             [](const O& o, int i) { return o.m_inputTrays[i].dimCrossFeed; }},
            {"NumberOfOutputTray", EIndex::kNone, [](const O& o, int) { return o.m_outputTrayCount; }},
            {"PrinterRomVersionMajor", EIndex::kNone, [](const O& o, int) { return o.m_romMajor; }},
            {"PrinterRomVersionMinor", EIndex::kNone, [](const O& o, int) { return o.m_romMinor; }},
            {"PrinterRomVersionRevision", EIndex::kNone, [](const O& o, int) { return o.m_romRevision; }},
            {"PaperSizeGroupSetting", EIndex::kNone, [](const O& o, int) { return o.m_paperSizeGroup; }},
            {"PaperSize8KSetting", EIndex::kNone, [](const O& o, int) { return o.m_paperSize8K; }},
            {"FinisherBookletImpression", EIndex::kNone,
             [](const O& o, int) { return o.m_bookletImpressions; }},
            {"FinisherType", EIndex::kNone,
             [](const O& o, int) { return Has(o, 184)   ? LONG{10}
                                          : Has(o, 188) ? LONG{13}
                                                        : LONG{0}; }},
            {"PrintLimitedColorSetting", EIndex::kNone,
             [](const O& o, int) { return o.m_printLimitedColor; }},
            {"UserPromptSetting", EIndex::kNone, [](const O& o, int) { return o.m_userPrompt; }},
            {"MinPasswordLength", EIndex::kNone, [](const O& o, int) { return o.m_minPasswordLength; }},
            {"SvcMonSIPFAXMaxAddressNum", EIndex::kNone,
             [](const O& o, int) { return o.m_sipFaxMaxAddresses; }},
            {"SvcMonFAXMaxAddressNum", EIndex::kNone, [](const O& o, int) { return o.m_faxMaxAddresses; }},
            {"FAXSIPStatus", EIndex::kNone,
             [](const O& o, int) {
                 // The number is the status of device row 141, looked up at each query, not a
                 // field of its own.
                 const O::CDeviceRow* row = o.FindDevice(141);
                 // A missing row reads as 0, so the caller can't tell it from a row whose status
                 // is 0.
                 return row ? row->status : LONG{0};
             }},
            {"EmbeddedFAXServiceStatus", EIndex::kNone,
             [](const O& o, int) { return o.m_embeddedFaxServiceStatus; }},
            {"CardifExtPDIInfo1", EIndex::kNone, [](const O& o, int) { return o.m_cardif[0]; }},
            {"CardifExtPDIInfo2", EIndex::kNone, [](const O& o, int) { return o.m_cardif[1]; }},
            {"CardifExtPDIInfo3", EIndex::kNone, [](const O& o, int) { return o.m_cardif[2]; }},
            {"CardifExtPDIInfo4", EIndex::kNone, [](const O& o, int) { return o.m_cardif[3]; }},
            {"CardifExtPDIInfo5", EIndex::kNone, [](const O& o, int) { return o.m_cardif[4]; }},
        };
        return Answer(o, kKeys, key, value, index);
    }

    static LONG Text(const O& o, const char* key, const char** value, int index)
    {
        // These entries hand out the address of a field and copy nothing. A text that was not read
        // is an empty string with kOk, not an error, so callers have to test for emptiness
        // themselves.
        static const CKey<const char*> kKeys[] = {
            {"PrinterRomVersion", EIndex::kNone,
             [](const O& o, int) -> const char* { return o.m_romVersion; }},
            {"SysName", EIndex::kNone, [](const O& o, int) -> const char* { return o.m_sysName; }},
            {"NetWareSAPUnitName", EIndex::kNone,
             [](const O& o, int) -> const char* { return o.m_netWareUnitName; }},
            {"InputTrayName", EIndex::kInputTray,
             [](const O& o, int i) -> const char* { return o.m_inputTrays[i].name; }},
            {"InputTrayDescription", EIndex::kInputTray,
             [](const O& o, int i) -> const char* { return o.m_inputTrays[i].description; }},
            {"InputTrayMediaType", EIndex::kInputTray,
             [](const O& o, int i) -> const char* { return o.m_inputTrays[i].mediaType; }},
            {"OutputTrayName", EIndex::kOutputTray,
             [](const O& o, int i) -> const char* { return o.m_outputTrays[i].name; }},
        };
        return Answer(o, kKeys, key, value, index);
    }
};

// The community and its two flags are set here because initialize_data leaves them alone; it
// clears cached values only, and a community once set has to survive that.
CPSWDevCommOption::CPSWDevCommOption()
{
    std::memset(m_community, 0, sizeof m_community);
    m_communitySet = false;
    m_communityRefused = false;
    initialize_data();
}

// Member-wise copying is enough because the object owns no separate memory. Each copy holds the
// community in its own array and wipes it in its own destructor, while the SNMPv3 texts stay on
// loan, so the plug-in must outlive the copies as well.
CPSWDevCommOption::CPSWDevCommOption(const CPSWDevCommOption& other) = default;
CPSWDevCommOption& CPSWDevCommOption::operator=(const CPSWDevCommOption& other) = default;

CPSWDevCommOption::~CPSWDevCommOption()
{
    // The community is a secret and sits inside the object, so it is cleared before the memory is
    // released. The pass phrases belong to the plug-in and are left to it.
    NPmcLogSecrets::wipe(m_community, sizeof m_community);
}

void CPSWDevCommOption::destroy()
{
    // The destructor is virtual, so an object of a derived model class is destroyed completely
    // through this base. Nothing may use the object after this call.
    delete this;
}

void CPSWDevCommOption::SetCommunityStr(const char* community)
{
    // Done before the new text is examined, so a refused call also discards the old community. The
    // copy further down adds no terminating zero and relies on the zeros left here.
    NPmcLogSecrets::wipe(m_community, sizeof m_community);
    // A null pointer is given the length of an oversized text, so one branch refuses both. The
    // scan stops after 256 bytes: 255 characters pass and 256 do not. An empty string has length 0
    // and counts as a community that was set.
    const size_t length = community ? strnlen(community, kCommunitySize) : kCommunitySize;
    if (length >= kCommunitySize) {
        pmc_log("PSW", NPmcLogLevel::kError,
                "[CPSWDevCommOption::SetCommunityStr] %s; no request is made until a community of at most "
                "%zu characters is set.",
                community ? "the community is too long" : "no community given", kCommunitySize - 1);
        m_communitySet = false;
        // Refused is kept apart from merely not set. With neither flag raised, OpenClient goes on
        // without passing a community; with this one it stops before a client is created.
        m_communityRefused = true;
        return;
    }
    std::memcpy(m_community, community, length);
    m_communitySet = true;
    m_communityRefused = false;
}

LONG CPSWDevCommOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address,
                             IPSWPluginUSM* plugin, ULONG timeout, ULONG retries, ULONG max_size)
{
    if (!address || !plugin) return NPmcStatus::kBadArgument;
    // Checked before any field changes, so an address that is too long leaves the former target in
    // place. The limit of 63 leaves room for the terminating zero.
    const size_t length = strnlen(address, kAddressSize);
    if (length >= kAddressSize) {
        pmc_log("PSW", NPmcLogLevel::kError,
                "[CPSWDevCommOption::Init] the address is longer than %zu characters.", kAddressSize - 1);
        return NPmcStatus::kBadArgument;
    }
    // Supplies the terminating zero, which the copy below does not, and removes the tail of a
    // longer former address.
    std::memset(m_address, 0, sizeof m_address);
    std::memcpy(m_address, address, length);
    m_protocol = protocol;
    if (protocol == IPmcNetworkAddress::kProtocolIPv4 || protocol == IPmcNetworkAddress::kProtocolIPv6)
        m_port = kSnmpPort;
    else if (protocol == IPmcNetworkAddress::kProtocolIPX)
        m_port = kSnmpPortIpx;
    else
        return NPmcStatus::kBadArgument;
    m_timeout = timeout;
    m_retries = retries;
    m_maxSize = max_size;
    // The plug-in is read once, here. A version, security level or protocol changed in it later
    // has no effect until Init is called again.
    m_version = plugin->get_version();
    m_v3.user_name = plugin->get_user_name();
    m_v3.security_level = plugin->get_security_level();
    m_v3.auth_protocol = plugin->get_auth_protocol();
    m_v3.priv_protocol = plugin->get_priv_protocol();
    m_v3.auth_pass_phrase = plugin->get_auth_pass_phrase();
    m_v3.priv_pass_phrase = plugin->get_priv_pass_phrase();
    m_v3.context_name = plugin->get_context_name();
    return NPmcStatus::kOk;
}

// Works in a fixed order: refuse, create, check the protocol if asked, set the community,
// initialise. Once the client exists, each failing path destroys it before returning, so the
// caller has something to destroy only after kOk.
LONG CPSWDevCommOption::OpenClient(const char* where, bool fail, bool checkProtocol,
                                   IPmcGetData** client) const
{
    *client = nullptr;
    // Tested first so that a rejected community can't silently turn into requests made without
    // one.
    if (m_communityRefused) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] the community was refused; no request is made. %d", where,
                NPmcStatus::kBadArgument);
        return NPmcStatus::kBadArgument;
    }
    int status = NPmcStatus::kOk;
    IPmcGetData* made = pmc_create_get_data(&status);
    if (!made) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pmc_create_get_data() %d", where, status);
        return status;
    }
    if (checkProtocol) {
        // The client works out the protocol from the address text itself. A text of another kind
        // than the one given to Init counts as a bad argument, found before the community is
        // handed over.
        IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
        status = made->get_protocol_of(m_address, &protocol);
        if (status == NPmcStatus::kOk && protocol != m_protocol) status = NPmcStatus::kBadArgument;
        if (status != NPmcStatus::kOk) {
            made->destroy();
            return status;
        }
    }
    // The community goes in before init, and a failure here skips init. If none was set, the call
    // is left out and the client keeps its own default.
    if (m_communitySet) status = made->set_community(m_community);
    if (status == NPmcStatus::kOk)
        status = made->init(m_address, m_protocol, m_port, m_version, &m_v3, m_timeout, m_retries, m_maxSize);
    // Failures of set_community and of init both end here, so the log names init for either.
    if (status != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pGetData->init()%s %d", where, fail ? " Fail" : "",
                status);
        made->destroy();
        return status;
    }
    *client = made;
    return NPmcStatus::kOk;
}

// Leaves target, SNMPv3 settings and community as they are, so the readers can run straight
// afterwards against the same printer. A new cached field has to be added here, or it would start
// undefined and carry an old printer state into the next refresh.
void CPSWDevCommOption::initialize_data()
{
    std::memset(m_romVersion, 0, sizeof m_romVersion);
    std::memset(m_sysName, 0, sizeof m_sysName);
    std::memset(m_netWareUnitName, 0, sizeof m_netWareUnitName);
    m_duplexModule = false;
    m_manualFeedTray = false;
    m_offsetCatch = false;
    m_isdnG4Kit = false;
    m_lineSwitchKit = false;
    m_memorySizeKb = 0;
    m_faxMaxSpeedDial = 0;
    m_faxType = 0;
    m_embeddedFaxServiceStatus = 0;
    m_romMajor = 0;
    m_romMinor = 0;
    m_romRevision = 0;
    m_paperSizeGroup = 0;
    m_paperSize8K = 0;
    m_bookletImpressions = 0;
    m_printLimitedColor = 0;
    m_minPasswordLength = 0;
    m_userPrompt = 0;
    m_sipFaxMaxAddresses = 0;
    m_faxMaxAddresses = 0;
    m_stm = false;
    std::memset(m_finisherParts, 0, sizeof m_finisherParts);
    std::memset(m_cardif, 0, sizeof m_cardif);
    // Count and rows are cleared together. With a count of 0, FindDevice finds nothing and an
    // indexed tray key is refused, so the lookups need no separate flag for data that was not
    // read.
    m_deviceCount = 0;
    std::memset(m_devices, 0, sizeof m_devices);
    m_inputTrayCount = 0;
    std::memset(m_inputTrays, 0, sizeof m_inputTrays);
    m_outputTrayCount = 0;
    std::memset(m_outputTrays, 0, sizeof m_outputTrays);
}

const CPSWDevCommOption::CDeviceRow* CPSWDevCommOption::FindDevice(int index) const
{
    // The count bounds the search because an unused row is all zeros and would otherwise match
    // index 0. Whatever fills the table must keep the count within kDeviceRows.
    for (INT32 i = 0; i < m_deviceCount; ++i) {
        if (m_devices[i].index == index) return &m_devices[i];
    }
    return nullptr;
}

bool CPSWDevCommOption::has_device_index(int index, int* status) const
{
    const CDeviceRow* row = FindDevice(index);
    // Without a matching row the status variable stays as it was, so the caller should test the
    // result before using it.
    if (row && status) *status = row->status;
    return row != nullptr;
}

LONG CPSWDevCommOption::parse_version_value()
{
    // The numbers are gathered in a local array and reach the members only when all three were
    // read, so major, minor and revision can't come from different texts.
    INT32 numbers[3] = {};
    // The length is bounded by the field, so the view stays inside it even if the text fills it
    // without a terminating zero.
    const std::string_view text(m_romVersion, strnlen(m_romVersion, sizeof m_romVersion));
    // For example, "Printer Controller v1.20.3 - Processor" yields 1, 20 and 3.
    if (NPmsTextScan::scan_decimals(text, "Printer Controller v%d.%d.%d - Processor", numbers, 3) != 3) {
        pmc_log("PSW", NPmcLogLevel::kError,
                "[CPSWDevCommOption::parse_version_value] invalid PrinterROMVersion format %d",
                NPmcStatus::kFailed);
        return NPmcStatus::kFailed;
    }
    m_romMajor = numbers[0];
    m_romMinor = numbers[1];
    m_romRevision = numbers[2];
    return NPmcStatus::kOk;
}

void CPSWDevCommOption::MediaDimensionToMediumSize(LONG unit, LONG feed, LONG crossFeed, LONG* size,
                                                   LONG* direction)
{
    // The early return writes nothing, so callers need to give size and direction a start value
    // that means unknown.
    if (unit != kUnitMicrometres || feed < 0 || crossFeed < 0 || !size || !direction) return;
    // Sorting lets either orientation find the same row. Feed 297000 and cross-feed 210000 become
    // 210000 by 297000, which is code 25 with direction 3; swapped, the code is still 25 and the
    // direction 2.
    const int64_t shorter = feed < crossFeed ? feed : crossFeed;
    const int64_t longer = feed < crossFeed ? crossFeed : feed;
    for (const CMediumSize& row : kMediumSizes) {
        // The gaps are signed and both must lie within the tolerance, limits included. 212000 by
        // 299000 still gives code 25, while 212001 by 299000 does not.
        const int64_t shortGap = shorter - row.shorter, longGap = longer - row.longer;
        if (shortGap >= -kSizeTolerance && shortGap <= kSizeTolerance && longGap >= -kSizeTolerance &&
            longGap <= kSizeTolerance) {
            *size = row.code;
            *direction = feed >= crossFeed ? 3 : 2;
            return;
        }
    }
}

// A capacity of 500 and a level of 250 give 25050 / 500, which is 50 after the remainder is
// dropped. The result is not capped at 100: a level of 600 gives 120.
void CPSWDevCommOption::ConvertMediumLevel(LONG unit, LONG maxCapacity, LONG level, LONG* maxOut,
                                           LONG* percentOut)
{
    if (unit != kUnitSheets || !maxOut || !percentOut) return;
    *maxOut = maxCapacity;
    // A negative level is not a sheet count, and a capacity of 0 would divide by zero. The
    // capacity has already been stored at this point, so it is reported even when the percentage
    // is unknown.
    if (level < 0 || maxCapacity <= 0) {
        *percentOut = -1;
        return;
    }
    // In 64 bits: a level of the device's near the top of the range must not overflow.
    const int64_t percent = (static_cast<int64_t>(level) * 100 + 50) / maxCapacity;
    *percentOut = percent > INT32_MAX ? -1 : static_cast<LONG>(percent);
}

LONG CPSWDevCommOption::get_option(const char* key, const char** value, int index) const
{
    // The table code compares the key and writes the value without testing either pointer, so each
    // overload has to stop nulls here.
    if (!key || !value) return NPmcStatus::kBadArgument;
    return CPSWOptionKeys::Text(*this, key, value, index);
}

LONG CPSWDevCommOption::get_option(const char* key, ULONG* value, int) const
{
    if (!key || !value) return NPmcStatus::kBadArgument;
    // Reached for any key that is not null, even one the other overloads know. The value is left
    // unwritten.
    return NPmcStatus::kNotSupported;
}

LONG CPSWDevCommOption::get_option(const char* key, LONG* value, int index) const
{
    if (!key || !value) return NPmcStatus::kBadArgument;
    // The pointer type picks the table, so "FinisherType" is answered here but is not supported
    // when asked with a bool pointer.
    return CPSWOptionKeys::Long(*this, key, value, index);
}

LONG CPSWDevCommOption::get_option(const char* key, bool* value, int index) const
{
    if (!key || !value) return NPmcStatus::kBadArgument;
    // False covers both a unit that is absent and one whose data was not read, since both leave
    // the cached fields cleared.
    return CPSWOptionKeys::Bool(*this, key, value, index);
}
