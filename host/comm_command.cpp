/*
 * Turns one --comm-* command line into a run of PSW calls against a printer and prints the answers
 * as text. IsCommUsage tests the form of the arguments without touching the network;
 * RunCommCommand parses them again with the same Parse and does the work. A run loads the library,
 * opens one session, sets the communities, then either searches or binds one device, and that
 * session handle is passed to the printing helpers. Failed steps go to standard error, while a
 * table that cannot be read is noted in the output itself so that the others still print.
 */
#include "host/comm_command.h"

#include "devcomm/api/CPSWLibrary.h"
#include "host/comm_v3_file.h"
#include "host/comm_words.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace plvhost {

namespace {

// What Parse makes of the arguments. An empty community sends no community command, and an empty
// v3File means that SNMPv3 is not used.
struct COptions
{
    std::vector<std::string> positional;
    std::string community;
    std::string writeCommunity;
    std::string v3File;
    // Milliseconds for one try; the retries come on top, so the defaults allow 2000 * (1 + 1) =
    // 4000 ms.
    UINT32 timeout = 2000;
    UINT32 retries = 1;
};

bool Number(const std::string& text, UINT32* out)
{
    return ParseCommNumber(text, out);
}

// Options and positional arguments may be mixed in any order, and a repeated option replaces its
// earlier value: "--comm-retries 3 X --comm-retries 5" gives retries 5 and the one positional X.
// On false, out may be partly filled and must not be used.
bool Parse(const std::vector<std::string>& arguments, COptions* out)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Only this prefix marks an option. Any other text, even one that begins with a dash,
        // counts as positional and is left to the count checks of IsCommUsage.
        if (a.rfind("--comm-", 0) != 0) {
            out->positional.push_back(a);
            continue;
        }
        // Every option takes a value, so one at the very end is refused. The value is taken
        // whatever it looks like, and the ++i below keeps the loop from reading it again as an
        // argument.
        if (i + 1 >= arguments.size()) return false;
        const std::string& value = arguments[++i];
        // The last condition of this chain is true for the failures: a timeout or retries value
        // that is not a number, or an option that is not known. A number that was read makes it
        // false, and the loop goes on.
        if (a == "--comm-community")
            out->community = value;
        else if (a == "--comm-write-community")
            out->writeCommunity = value;
        else if (a == "--comm-v3")
            out->v3File = value;
        else if (a == "--comm-timeout" ? !Number(value, &out->timeout)
                 : a == "--comm-retries" ? !Number(value, &out->retries)
                                         : true)
            return false;
    }
    return true;
}

// The SNMPv3 settings of the file; false (with the reason on standard error) when the file
// cannot be read, others may read it, or a line is not of the form.
bool ReadV3File(const std::string& path, PSWSnmpV3Settings* out)
{
    // stat follows a symbolic link, so the mode tested is that of the file the link leads to.
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "plvhost: cannot read the SNMPv3 settings file %s\n", path.c_str());
        return false;
    }
    // One permission bit for group or others is enough to refuse: mode 0640 leaves 0040 after the
    // mask, while 0600 leaves 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::fprintf(stderr, "plvhost: %s holds pass phrases: only its owner may read it (chmod 600)\n",
                     path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bad;
    // The result is kept rather than returned at once, so that the text is overwritten on both
    // outcomes and before the message is printed.
    const bool read = ParseV3Settings(text, out, &bad);
    // The text held the pass phrases.
    std::fill(text.begin(), text.end(), '\0');
    if (!read) std::fprintf(stderr, "plvhost: %s: the line for \"%s\" is not of the form\n", path.c_str(), bad.c_str());
    return read;
}

// A colon decides: IPv6 texts contain one and plain IPv4 texts do not. An IPv4 address must
// therefore come without a port, or it would be passed on as IPv6.
INT32 ProtocolOf(const std::string& address)
{
    return address.find(':') != std::string::npos ? kPswProtocolIPv6 : kPswProtocolIPv4;
}

// Returns true for status 0 so that callers can write !Report(...) and stop at the first failing
// step. The step must be the exact function name, because CommAnswerMeaning compares it to choose
// the meaning.
bool Report(const char* step, INT32 status)
{
    if (status != 0)
        std::fprintf(stderr, "plvhost: %s answered %d (%s)\n", step, static_cast<int>(status),
                     CommAnswerMeaning(step, status).c_str());
    return status == 0;
}

// "status <n> (<meaning>)" of a failed read.
std::string Failed(const char* step, INT32 status)
{
    return "status " + std::to_string(status) + " (" + CommAnswerMeaning(step, status) + ")";
}

// For a current level, where -3 has a meaning: -3 prints as "-3 (some remaining)" and 45 as plain
// "45".
std::string Level(INT32 value)
{
    return CommNumber(value, LevelWord(value, true));
}

// For a maximum, where -3 has no word and prints as the bare number; -2 still prints as "-2
// (unknown)".
std::string Capacity(INT32 value)
{
    return CommNumber(value, LevelWord(value, false));
}

// The temporary string behind c_str() lives until the end of the full expression, by which time
// CommNumber has copied the words into its result.
std::string SubUnit(INT32 status)
{
    return CommNumber(status, SubUnitStatusWords(status).c_str());
}

// The option keys of the device option objects with their value types and whether they take
// a tray index (input or output trays).
enum class EType { kBool, kInteger, kText };
enum class EIndexed { kNone, kInput, kOutput };
struct CKey
{
    const char* key;
    EType type;
    EIndexed indexed;
};
// PrintOptions walks this table in order, so it also fixes the order of the output. The type picks
// which of the three getters is called for the key, and the index kind picks how many rows are
// asked for; a new key needs both to be right.
constexpr CKey kKeys[] = {
    {"Scanner", EType::kBool, EIndexed::kNone}, {"Copier", EType::kBool, EIndexed::kNone},
    {"FAXUnit", EType::kBool, EIndexed::kNone}, {"HardDisk", EType::kBool, EIndexed::kNone},
    {"DuplexModule", EType::kBool, EIndexed::kNone}, {"OffsetCatch", EType::kBool, EIndexed::kNone},
    {"InTrayMSI", EType::kBool, EIndexed::kNone}, {"OutTraySide", EType::kBool, EIndexed::kNone},
    {"InTrayExistHCF", EType::kBool, EIndexed::kNone}, {"InTrayExistHCF2", EType::kBool, EIndexed::kNone},
    {"InTrayExistTTM", EType::kBool, EIndexed::kNone}, {"InTrayExistHCFA3", EType::kBool, EIndexed::kNone},
    {"InTrayExistHCFPF35", EType::kBool, EIndexed::kNone}, {"InTrayExistHCFPF31", EType::kBool, EIndexed::kNone},
    {"InTrayExistHCFPF32", EType::kBool, EIndexed::kNone}, {"InTrayExistSTM", EType::kBool, EIndexed::kNone},
    {"OutputOffsetStacking", EType::kBool, EIndexed::kOutput}, {"OutTrayOffsetCatch", EType::kBool, EIndexed::kNone},
    {"OutTrayCenter2", EType::kBool, EIndexed::kNone}, {"Finisher", EType::kBool, EIndexed::kNone},
    {"FinisherStaple", EType::kBool, EIndexed::kNone}, {"FinisherPunch", EType::kBool, EIndexed::kNone},
    {"FinisherPunchHole2", EType::kBool, EIndexed::kNone}, {"FinisherPunchHole3", EType::kBool, EIndexed::kNone},
    {"FinisherPunchHole4", EType::kBool, EIndexed::kNone}, {"FinisherBooklet", EType::kBool, EIndexed::kNone},
    {"FinisherFolder", EType::kBool, EIndexed::kNone}, {"FAXISDNG4Kit", EType::kBool, EIndexed::kNone},
    {"FAXLineSwitchKit", EType::kBool, EIndexed::kNone}, {"MemorySizeInKByte", EType::kInteger, EIndexed::kNone},
    {"MemorySizeInMByte", EType::kInteger, EIndexed::kNone}, {"FAXMaxSpeedDial", EType::kInteger, EIndexed::kNone},
    {"FAXType", EType::kInteger, EIndexed::kNone}, {"NumberOfInputTray", EType::kInteger, EIndexed::kNone},
    {"InputTrayIndex", EType::kInteger, EIndexed::kInput}, {"InputTrayType", EType::kInteger, EIndexed::kInput},
    {"InputTrayMaxCapacityInSheets", EType::kInteger, EIndexed::kInput},
    {"InputTrayCurrentLevelInPercent", EType::kInteger, EIndexed::kInput},
    {"InputTrayMediaSize", EType::kInteger, EIndexed::kInput},
    {"InputTrayMediaDirection", EType::kInteger, EIndexed::kInput},
    {"InputTrayMediaDimFeedDirChosen", EType::kInteger, EIndexed::kInput},
    {"InputTrayMediaDimXFeedDirChosen", EType::kInteger, EIndexed::kInput},
    {"NumberOfOutputTray", EType::kInteger, EIndexed::kNone},
    {"PrinterRomVersionMajor", EType::kInteger, EIndexed::kNone},
    {"PrinterRomVersionMinor", EType::kInteger, EIndexed::kNone},
    {"PrinterRomVersionRevision", EType::kInteger, EIndexed::kNone},
    {"PaperSizeGroupSetting", EType::kInteger, EIndexed::kNone}, {"PaperSize8KSetting", EType::kInteger, EIndexed::kNone},
    {"FinisherBookletImpression", EType::kInteger, EIndexed::kNone}, {"FinisherType", EType::kInteger, EIndexed::kNone},
    {"PrintLimitedColorSetting", EType::kInteger, EIndexed::kNone}, {"UserPromptSetting", EType::kInteger, EIndexed::kNone},
    {"MinPasswordLength", EType::kInteger, EIndexed::kNone},
    {"SvcMonSIPFAXMaxAddressNum", EType::kInteger, EIndexed::kNone},
    {"SvcMonFAXMaxAddressNum", EType::kInteger, EIndexed::kNone}, {"FAXSIPStatus", EType::kInteger, EIndexed::kNone},
    {"EmbeddedFAXServiceStatus", EType::kInteger, EIndexed::kNone},
    {"CardifExtPDIInfo1", EType::kInteger, EIndexed::kNone}, {"CardifExtPDIInfo2", EType::kInteger, EIndexed::kNone},
    {"CardifExtPDIInfo3", EType::kInteger, EIndexed::kNone}, {"CardifExtPDIInfo4", EType::kInteger, EIndexed::kNone},
    {"CardifExtPDIInfo5", EType::kInteger, EIndexed::kNone}, {"PrinterRomVersion", EType::kText, EIndexed::kNone},
    {"SysName", EType::kText, EIndexed::kNone}, {"NetWareSAPUnitName", EType::kText, EIndexed::kNone},
    {"InputTrayName", EType::kText, EIndexed::kInput}, {"InputTrayDescription", EType::kText, EIndexed::kInput},
    {"InputTrayMediaType", EType::kText, EIndexed::kInput}, {"OutputTrayName", EType::kText, EIndexed::kOutput},
};

// Upper-case hex pairs with a space between them: the bytes 64, 0, 0, 0 give "40 00 00 00".
std::string Bytes(const unsigned char* bytes, size_t n)
{
    std::string out;
    // Room for the longest piece: a space, two hex digits and the terminating zero.
    char two[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
        out += two;
    }
    return out;
}

// Prints the fields as they stand, without a range check or a time zone, so a record of zeros
// shows as "0000-00-00 00:00:00".
std::string Time(const PSWDateTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Runs after PSWRefreshOptions has succeeded. A key that cannot be read shows its status in place
// of the value and the loop goes on; nothing is returned, so such a key does not change the exit
// status.
void PrintOptions(const CPSWLibrary& psw, PSWSession s)
{
    // With a count of 0 the indexed keys print no rows. The statuses can be dropped here because
    // both count keys are also in kKeys, where a failed read is shown.
    INT32 inputs = 0, outputs = 0;
    (void)psw.PSWGetOptionValueInteger(s, "NumberOfInputTray", 0, &inputs);
    (void)psw.PSWGetOptionValueInteger(s, "NumberOfOutputTray", 0, &outputs);
    for (const CKey& k : kKeys) {
        // A key without an index is asked for once, with index 0. With two input trays,
        // InputTrayName gives the lines InputTrayName[0] and InputTrayName[1].
        const INT32 rows = k.indexed == EIndexed::kNone ? 1 : k.indexed == EIndexed::kInput ? inputs : outputs;
        for (INT32 i = 0; i < rows; ++i) {
            std::string name = k.key;
            if (k.indexed != EIndexed::kNone) name += "[" + std::to_string(i) + "]";
            std::string value;
            INT32 status = 0;
            if (k.type == EType::kBool) {
                INT16 v = 0;
                status = psw.PSWGetOptionValueBoolean(s, k.key, static_cast<UINT16>(i), &v);
                value = v ? "true" : "false";
            } else if (k.type == EType::kInteger) {
                INT32 v = 0;
                status = psw.PSWGetOptionValueInteger(s, k.key, static_cast<UINT16>(i), &v);
                value = std::to_string(v);
            } else {
                // Zeroed first, so that a call that writes nothing leaves an empty text rather
                // than stray bytes.
                char v[256] = {};
                status = psw.PSWGetOptionValueString(s, k.key, static_cast<UINT16>(i), v);
                value = std::string("\"") + v + "\"";
            }
            // Replaces the value formatted above, so that a default such as "false" or 0 from a
            // failed read is not mistaken for the printer's answer.
            if (status != 0) value = "(status " + std::to_string(status) + ")";
            std::printf("option %s = %s\n", name.c_str(), value.c_str());
        }
    }
}

// Prints the rows of one table: `print` for each row, or the failing count's status (false).
template <class Record, class Print>
bool PrintTable(const char* table, const char* step, INT32 (*count)(PSWSession, INT32*),
                INT32 (*row)(PSWSession, INT32, Record*), PSWSession s, Print print)
{
    INT32 n = 0;
    // The count is read before any row and bounds the loop below. If it fails, no row is asked for
    // and the table's one line carries the status.
    const INT32 status = count(s, &n);
    if (status != 0) {
        std::printf("%s: %s\n", table, Failed(step, status).c_str());
        return false;
    }
    std::printf("%s: %d\n", table, static_cast<int>(n));
    for (INT32 i = 0; i < n; ++i) {
        // r is not initialized and is used only after row has answered 0. A row that fails is left
        // out without a message: its number is missing from the list, fewer rows than the printed
        // count appear, and the table still counts as read.
        Record r;
        if (row(s, i, &r) == 0) print(i, r);
    }
    return true;
}

// The jobs of a kind; false when they could not be read.
bool PrintJobs(const CPSWLibrary& psw, PSWSession s, UINT32 kind)
{
    INT32 n = 0;
    // The kind is given only here. PSWGetJobInfo below takes just a row number, so the rows must
    // be read after this call and within its count.
    const INT32 status = psw.PSWGetNumberOfJobInfo(s, kind, &n);
    if (status != 0) {
        std::printf("jobs: %s\n", Failed("PSWGetNumberOfJobInfo", status).c_str());
        return false;
    }
    std::printf("jobs: %d\n", static_cast<int>(n));
    for (INT32 i = 0; i < n; ++i) {
        PSWJobInfo j;
        // A job whose record cannot be read is passed over; the numbers of the others stay those
        // of the list.
        if (psw.PSWGetJobInfo(s, i, &j) != 0) continue;
        std::printf("  job %d: id \"%s\" type %d state %d values %d %u %u texts \"%s\" \"%s\" \"%s\" name \"%s\" "
                    "times %s, %s, %s\n",
                    static_cast<int>(i), j.job_id, j.type, j.state, j.value3, j.value4, j.value5, j.text6, j.text7,
                    j.text8, j.text9, Time(j.time10).c_str(), Time(j.time11).c_str(), Time(j.time12).c_str());
    }
    return true;
}

// Every status table, each number with its meaning; false when any could not be read.
bool PrintStatus(const CPSWLibrary& psw, PSWSession s)
{
    // &= on bool evaluates its right side each time, unlike &&, so a table that fails does not
    // keep the later ones from being printed. One failure is enough to make the final answer
    // false.
    bool all = true;
    all &= PrintTable<PSWStorageInfo>("storage", "PSWGetNumberOfStorageInfo", psw.PSWGetNumberOfStorageInfo,
                                      psw.PSWGetStorageInfo, s, [](INT32 i, const PSWStorageInfo& r) {
                                          std::printf("  storage %d: type %d units %d size %d \"%s\"\n",
                                                      static_cast<int>(i), r.type, r.allocation_units, r.size,
                                                      r.description);
                                      });
    all &= PrintTable<PSWDeviceInfo>("devices", "PSWGetNumberOfDeviceInfo", psw.PSWGetNumberOfDeviceInfo,
                                     psw.PSWGetDeviceInfo, s, [](INT32 i, const PSWDeviceInfo& r) {
                                         std::printf("  device %d: type %d status %s \"%s\"\n", static_cast<int>(i),
                                                     r.type, CommNumber(r.status, DeviceStatusWord(r.status)).c_str(),
                                                     r.description);
                                     });
    // A single record without a count, so it is read here directly instead of through PrintTable.
    PSWPrinterInfo printer = {};
    const INT32 printed = psw.PSWGetPrinterInfo(s, &printer);
    // The four error bytes are printed raw and as words, so a bit without a name can still be
    // looked up: "40 00 00 00 (noPaper)".
    if (printed == 0) {
        std::printf("printer: status %s error state %s (%s)\n",
                    CommNumber(printer.status, PrinterStatusWord(printer.status)).c_str(),
                    Bytes(printer.error_state, 4).c_str(), ErrorStateWords(printer.error_state, 4).c_str());
    } else {
        std::printf("printer: %s\n", Failed("PSWGetPrinterInfo", printed).c_str());
        all = false;
    }
    all &= PrintTable<PSWInputTrayInfoEx>(
        "input trays", "PSWGetNumberOfInputTrayInfoEx", psw.PSWGetNumberOfInputTrayInfoEx, psw.PSWGetInputTrayInfoEx,
        s, [](INT32 i, const PSWInputTrayInfoEx& e) {
            // The extended record wraps the plain tray record and adds the vendor value, which is
            // why only that last field is read from e.
            const PSWInputTrayInfo& r = e.tray;
            std::printf("  input tray %d: type %d unit %d declared %d x %d chosen %d x %d capacity unit %d max %s "
                        "level %s status %s media \"%s\" name \"%s\" \"%s\" type \"%s\" colour \"%s\" vendor %d\n",
                        static_cast<int>(i), r.type, r.dim_unit, r.dim_feed_declared, r.dim_cross_feed_declared,
                        r.dim_feed_chosen, r.dim_cross_feed_chosen, r.capacity_unit, Capacity(r.max_capacity).c_str(),
                        Level(r.current_level).c_str(), SubUnit(r.status).c_str(), r.media_name, r.name,
                        r.description, r.media_type, r.media_color, e.vendor_value);
        });
    all &= PrintTable<PSWOutputTrayInfo>("output trays", "PSWGetNumberOfOutputTrayInfo",
                                         psw.PSWGetNumberOfOutputTrayInfo, psw.PSWGetOutputTrayInfo, s,
                                         [](INT32 i, const PSWOutputTrayInfo& r) {
                                             std::printf("  output tray %d: type %d status %s name \"%s\" \"%s\"\n",
                                                         static_cast<int>(i), r.type, SubUnit(r.status).c_str(),
                                                         r.name, r.description);
                                         });
    // Maximum and level are printed as read, with no percentage worked out, since either may be a
    // negative code instead of an amount. Capacity and Level differ in how they read -3.
    all &= PrintTable<PSWTonerInfo>("toners", "PSWGetNumberOfTonerInfo", psw.PSWGetNumberOfTonerInfo,
                                    psw.PSWGetTonerInfo, s, [](INT32 i, const PSWTonerInfo& r) {
                                        std::printf("  toner %d: unit %d max %s level %s \"%s\"\n",
                                                    static_cast<int>(i), r.supply_unit,
                                                    Capacity(r.max_capacity).c_str(), Level(r.level).c_str(),
                                                    r.description);
                                    });
    all &= PrintTable<PSWAlertInfo>(
        "alerts", "PSWGetNumberOfAlertInfo", psw.PSWGetNumberOfAlertInfo, psw.PSWGetAlertInfo, s,
        [](INT32 i, const PSWAlertInfo& r) {
            std::printf("  alert %d: severity %s group %s index %d location %d code %s \"%s\"\n",
                        static_cast<int>(i), CommNumber(r.severity_level, AlertSeverityWord(r.severity_level)).c_str(),
                        CommNumber(r.group, AlertGroupWord(r.group)).c_str(), r.group_index, r.location,
                        CommNumber(r.code, AlertCodeWord(r.code)).c_str(), r.description);
        });
    // Kind 0 is also what --comm-jobs uses when no KIND is given.
    all &= PrintJobs(psw, s, 0);
    // 0 asks for the standard character set and 1 for the vendor's; each is read and judged
    // separately.
    for (UINT32 which : {0u, 1u}) {
        INT32 charSet = 0;
        const INT32 status = psw.PSWGetCharSet(s, which, &charSet);
        std::printf("character set %s: %s\n", which ? "vendor" : "standard",
                    status == 0 ? std::to_string(charSet).c_str() : Failed("PSWGetCharSet", status).c_str());
        all &= status == 0;
    }
    return all;
}

} // namespace

// Must have answered true before RunCommCommand is called, which reads positional[0] and
// positional[1] without checking that they exist.
bool IsCommUsage(const std::string& command, const std::vector<std::string>& arguments)
{
    COptions options;
    if (!Parse(arguments, &options)) return false;
    const size_t n = options.positional.size();
    UINT32 kind = 0;
    if (command == "--comm-find") return n <= 1;
    if (command == "--comm-device") return n == 1;
    // The order of the tests matters: kind is compared only once Number has filled it. "2" passes,
    // "3" is a number but out of range, and "all" is not a number.
    if (command == "--comm-jobs") return n == 1 || (n == 2 && Number(options.positional[1], &kind) && kind <= 2);
    if (command == "--comm-cancel") return n == 2;
    return false;
}

// Returns 2 when the options do not parse and 1 when a step fails. It does not check the command's
// name: whatever is not find, cancel or jobs runs as --comm-device.
int RunCommCommand(const std::string& command, const std::vector<std::string>& arguments)
{
    COptions o;
    if (!Parse(arguments, &o)) return 2;
    PSWSnmpV3Settings settings = {};
    // The same version and settings go to the search and to the binding. Without a file the
    // settings stay zeroed.
    const INT32 version = o.v3File.empty() ? 0 : 2;
    // Read before the library is loaded, so a bad file ends the run before a session is opened or
    // anything is sent.
    if (!o.v3File.empty() && !ReadV3File(o.v3File, &settings)) return 1;
    CPSWLibrary psw;
    std::string missing;
    if (!psw.Load(PLV_COMM_MODULE, &missing)) {
        std::fprintf(stderr, "plvhost: cannot load %s (%s)\n", PLV_COMM_MODULE, missing.c_str());
        return 1;
    }
    PSWSession s = nullptr;
    // On failure the function returns before CEnd exists, so PSWUnInit is called only for a
    // session that was opened.
    if (!Report("PSWInit", psw.PSWInit(&s))) return 1;
    // Ends the session on every return below. It is declared after psw and so destroyed before it,
    // which lets PSWUnInit run while the library object still exists.
    struct CEnd
    {
        const CPSWLibrary& psw;
        PSWSession s;
        ~CEnd() { psw.PSWUnInit(s); }
    } end{psw, s};
    // The one community is set for two uses, the search and the reading of options. This has to
    // happen before the search or the binding below.
    if (!o.community.empty()) {
        if (!Report("CmdSetCommunityFind", psw.PSWCommandString(s, "CmdSetCommunityFind", o.community.c_str())) ||
            !Report("CmdSetCommunityGetOption",
                    psw.PSWCommandString(s, "CmdSetCommunityGetOption", o.community.c_str())))
            return 1;
    }
    // Cancelling needs this community; when it is not set, CommAnswerMeaning has a message for
    // PSWCancelJob that names the option to give.
    if (!o.writeCommunity.empty() &&
        !Report("CmdSetCommunityWrite", psw.PSWCommandString(s, "CmdSetCommunityWrite", o.writeCommunity.c_str())))
        return 1;
    if (command == "--comm-find") {
        const std::string address = o.positional.empty() ? "255.255.255.255" : o.positional[0];
        INT32 found = 0;
        if (!Report("PSWFindDeviceSNMPEx", psw.PSWFindDeviceSNMPEx(s, address.c_str(), ProtocolOf(address), version,
                                                                   &settings, o.timeout, o.retries, &found)))
            return 1;
        // The third text is received because the call has a place for it, but it is not printed.
        char a[64], model[64], reserved[64], oid[64];
        // Any answer other than 1 ends the list. If it stays empty, the note gives the whole wait,
        // timeout * (retries + 1), worked out in 64 bits: two options of nine digits each would
        // not fit 32.
        int listed = 0;
        for (; psw.PSWGetDeviceNext(s, a, model, reserved, oid) == 1; ++listed)
            std::printf("%s %s %s\n", a, model, oid);
        // The search waits out its window only for a broadcast; one printer's address ends it
        // at that printer's answer.
        if (listed == 0)
            std::fprintf(stderr, "plvhost: no supported printer answered at %s within %llu ms\n", address.c_str(),
                         static_cast<unsigned long long>(o.timeout) * (static_cast<unsigned long long>(o.retries) + 1));
        // Finding no printer is not a failure of the command: the exit status is 0 and only the
        // note on standard error tells of it.
        return 0;
    }
    const std::string& address = o.positional[0];
    // Cancelling, listing jobs and reading options or status all work on the device bound here, so
    // this comes before them.
    if (!Report("PSWInitDeviceEx", psw.PSWInitDeviceEx(s, address.c_str(), ProtocolOf(address), version, &settings,
                                                       o.timeout, o.retries)))
        return 1;
    if (command == "--comm-cancel") {
        if (!Report("PSWCancelJob", psw.PSWCancelJob(s, o.positional[1].c_str()))) return 1;
        std::printf("job \"%s\" cancelled\n", o.positional[1].c_str());
        return 0;
    }
    if (command == "--comm-jobs") {
        UINT32 kind = 0;
        // The result can be dropped because IsCommUsage has already accepted this text as a number
        // up to 2.
        if (o.positional.size() == 2) (void)Number(o.positional[1], &kind);
        return PrintJobs(psw, s, kind) ? 0 : 1;
    }
    // PrintOptions reads the options after this step. If it fails, the run ends before any option
    // or status table is printed.
    if (!Report("PSWRefreshOptions", psw.PSWRefreshOptions(s))) return 1;
    PrintOptions(psw, s);
    // Only the status tables decide the exit status here.
    return PrintStatus(psw, s) ? 0 : 1;
}

} // namespace plvhost
