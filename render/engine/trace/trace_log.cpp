/*
 * Writes diagnostic lines to a log file or the debugger, as far as flags from a configuration file
 * allow. XLFindDriverCfgFile has to supply the path before anything else asks for the flags,
 * because the first request settles them for the process. The public calls take one recursive
 * lock, check the flags in the shared state, format their text and pass it to WriteLine.
 * XLTraceOpen and XLTraceClose keep the file open across several lines; without them each line
 * opens it anew. Entry and exit lines also record the clock counts that XLTraceElapsed turns into
 * a duration.
 */
#include "render/engine/trace/trace_log.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/module_static.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "platform/debugapi.h"
#include "platform/ini.h"
#include "platform/reset.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kFormatChars = 520;
constexpr size_t kLongestLine = 513; // a formatted text of 514 characters or more is dropped
// Both call prefixes, "IN <<" and "OUT>>", are 5 characters long, so 508 + 5 just reaches
// kLongestLine.
constexpr size_t kLongestCallText = 508;
constexpr size_t kMaxExtraIds = 256;
constexpr size_t kMaxConfigPath = 259;
constexpr const char kDashes[] = "---------------------------------------------------------------------";
// 69 dashes and the terminating NUL.
static_assert(sizeof kDashes == 70);

// The undecided state lets the first call-tracing request make the choice, which then holds until
// the state is reset.
enum class ECallTracing
{
    kUndecided,
    kOn,
    kOff,
};

// The process-wide state, read and changed under the lock. `held` is set while `nesting` is above
// 0. `start` and `end` are performance counter values, where 0 means that no time has been taken;
// `frequency` is 0 until it has been queried.
struct CTraceState
{
    std::u16string configPath;
    bool settingsRead = false;
    DWORD flags = 0;
    std::vector<WORD> extraIds;
    std::shared_ptr<Zqpf::CLogSink> held;
    int nesting = 0;
    ECallTracing calls = ECallTracing::kUndecided;
    LONGLONG frequency = 0;
    LONGLONG start = 0;
    LONGLONG end = 0;
};

// Not destroyed by static destruction: a trace call may come while statics go at exit. Freed
// when the module is unloaded (XLReleaseTraceLog).
Zqpf::CModuleStatic<std::recursive_mutex> g_lock;
Zqpf::CModuleStatic<CTraceState> g_state;

// The mutex must be recursive: XLTraceDevmode holds it while calling XLTraceOpen and XLTraceClose,
// which lock it again on the same thread.
std::recursive_mutex& Lock()
{
    return g_lock.Get();
}

CTraceState& State()
{
    return g_state.Get();
}

void ResetState()
{
    const std::lock_guard guard(Lock());
    // Assigning a fresh state also drops the held sink and its nesting level, and makes call
    // tracing undecided again.
    State() = CTraceState{};
}

// The initializer runs for its side effect: it registers the reset hook when the module's statics
// are set up.
const bool kRegistered = (PlvAddResetHook(&ResetState), true);

// A Log value: decimal, or "0x"/"0X" and 1 to 8 hexadecimal digits; at most 8 characters after
// the first two. False for anything else.
bool ParseNumber(std::u16string_view text, DWORD* value)
{
    // Ten characters allow "0x" with 8 digits or a ten-digit decimal number. The hexadecimal form
    // therefore fits 32 bits by its length alone, while a decimal such as 4294967296 needs the
    // range check below. A bare "0x" falls into the decimal branch and fails at the x.
    if (text.empty() || text.size() > 10) return false;
    UINT64 number = 0;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        for (const char16_t c : text.substr(2)) {
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            if (digit < 0) return false;
            number = number * 16 + static_cast<UINT64>(digit);
        }
    } else {
        for (const char16_t c : text) {
            if (c < u'0' || c > u'9') return false;
            number = number * 10 + static_cast<UINT64>(c - u'0');
        }
        if (number > 0xFFFFFFFFu) return false;
    }
    *value = static_cast<DWORD>(number);
    return true;
}

// Reads [LOG] once (the caller holds the lock).
void ReadSettings(CTraceState& s)
{
    if (s.settingsRead) return;
    // Set before the path is checked, so a first call without a configuration path leaves logging
    // off, and a path found later is not read.
    s.settingsRead = true;
    if (s.configPath.empty()) return;
    WCHAR text[261] = {};
    GetPrivateProfileStringW(u"LOG", u"Log", u"0", text, 261, s.configPath.c_str());
    DWORD flags = 0;
    if (!ParseNumber(text, &flags)) return;
    s.flags = flags;
    // The section whole: the LOGOUT.DDMID entries in their order.
    std::vector<WCHAR> section(32768, 0);
    // A lookup by key would give one value for a repeated key, so the section is fetched as a run
    // of NUL-terminated "key=value" strings closed by an empty one.
    const DWORD n = GetPrivateProfileSectionW(u"LOG", section.data(), static_cast<DWORD>(section.size()),
                                              s.configPath.c_str());
    size_t considered = 0;
    for (size_t i = 0; i < n && section[i] && considered < kMaxExtraIds;) {
        const std::u16string_view entry(section.data() + i);
        // Moves past the entry and its NUL before any of the `continue` statements, so a skipped
        // entry cannot stall the loop.
        i += entry.size() + 1;
        const size_t equals = entry.find(u'=');
        if (equals == std::u16string_view::npos) continue;
        std::u16string key(entry.substr(0, equals));
        while (!key.empty() && key.back() == u' ') key.pop_back();
        // Folds ASCII letters to upper case, so the key matches in any case.
        for (char16_t& c : key) c = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
        if (key != u"LOGOUT.DDMID") continue;
        // Counted before the value is checked: malformed and duplicate entries use up the limit of
        // 256 as well.
        ++considered;
        std::u16string_view value = entry.substr(equals + 1);
        while (!value.empty() && value.front() == u' ') value.remove_prefix(1);
        while (!value.empty() && value.back() == u' ') value.remove_suffix(1);
        DWORD id = 0;
        if (!ParseNumber(value, &id) || id == 0 || id > 0xFFFF) continue;
        if (std::find(s.extraIds.begin(), s.extraIds.end(), static_cast<WORD>(id)) == s.extraIds.end())
            s.extraIds.push_back(static_cast<WORD>(id));
    }
}

bool LoggingOn(CTraceState& s)
{
    ReadSettings(s);
    return (s.flags & kXLTraceOn) != 0;
}

// Writes one line (the caller holds the lock and has checked that logging is on).
bool WriteLine(CTraceState& s, std::string_view line)
{
    // The debugger output receives the whole line; the cut to 513 characters below applies to the
    // file. It matters for parameter lines, whose text values do not pass through FormatInto.
    if (s.flags & kXLTraceDebugger) {
        OutputDebugStringW((Zqpf::AnsiToWString(line) + u"\n").c_str());
        return true;
    }
    std::string text(line.substr(0, kLongestLine));
    text += '\n';
    if (s.held) return Zqpf::CLog::WriteToSink(*s.held, text);
    // With no sink held, the file is opened for this one line and this reference to it is dropped
    // on return.
    const std::shared_ptr<Zqpf::CLogSink> sink = Zqpf::CLog::OpenFileSink(kXLTraceFileName);
    return sink && Zqpf::CLog::WriteToSink(*sink, text);
}

bool FormatInto(std::string& out, const char* format, va_list args)
{
    char buffer[kFormatChars];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf returns the length the full text would have, so a text that is too long is
    // recognised and refused, not written cut off.
    if (n < 0 || static_cast<size_t>(n) > kLongestLine) return false;
    out.assign(buffer, static_cast<size_t>(n));
    return true;
}

bool CallTracing(CTraceState& s)
{
    // Later changes to the flags have no effect on this decision; call lines and XLTraceElapsed
    // share it.
    if (s.calls == ECallTracing::kUndecided)
        s.calls = LoggingOn(s) && (s.flags & kXLTraceCalls) ? ECallTracing::kOn : ECallTracing::kOff;
    return s.calls == ECallTracing::kOn;
}

LONGLONG Now()
{
    LARGE_INTEGER count{};
    // A failed query gives 0, the same value that marks a time not taken.
    return QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

// The common part of XLTraceIn and XLTraceOut. Returns 1 when call tracing is off, and 0 when the
// text is too long or cannot be written.
int CallLine(const char* prefix, bool isEntry, const char* format, va_list args)
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!CallTracing(s)) return 1;
    std::string text;
    if (!FormatInto(text, format, args)) return 0;
    if (s.frequency == 0) {
        LARGE_INTEGER frequency{};
        if (QueryPerformanceFrequency(&frequency)) s.frequency = frequency.QuadPart;
    }
    if (isEntry) {
        // The first entry's time is kept and each exit overwrites `end`, so nested calls are timed
        // as a whole: entries at 100 and 120 with exits at 150 and 180 leave 100 and 180.
        if (s.start == 0) s.start = Now();
    } else {
        s.end = Now();
    }
    // Checked after the clock is read, so a text of 509 to 513 characters is not written but its
    // call still counts in the timing.
    if (text.size() > kLongestCallText) return 0;
    return WriteLine(s, prefix + text) ? 1 : 0;
}

// Opens a parameter line, for example "[0x0101] = [" for 257; XLFormatParamLine adds the value and
// the closing bracket.
std::string Hex4(WORD id)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "[0x%04x] = [", id);
    return buffer;
}

// Returns null when any link from the context to its device model is missing, which DumpFields
// reports as a line of its own.
const DEVMODEW* ContextDevmode(XLPDEV* pdev)
{
    if (!pdev || !pdev->pluginPdev || !pdev->pluginPdev->m_pDeviceModel) return nullptr;
    return pdev->pluginPdev->m_pDeviceModel->GetPublicData();
}

// The caller holds the lock and has checked that logging is on. The lines tell which dmFields bits
// are set, not the values of the fields.
void DumpFields(CTraceState& s, const char* title, const DEVMODEW* devmode)
{
    static constexpr struct
    {
        const char* name;
        DWORD bit;
    } kFields[] = {{"dmOrientation", 0x1},
                   {"dmPaperSize", 0x2},
                   {"dmPaperLength", 0x4},
                   {"dmPaperWidth", 0x8},
                   {"dmScale", 0x10},
                   {"dmPosition", 0x20},
                   {"dmNup", 0x40},
                   {"dmDisplayOrientation", 0x80},
                   {"dmCopies", 0x100},
                   {"dmDefaultSource", 0x200},
                   {"dmPrintQuality", 0x400},
                   {"dmColor", 0x800},
                   {"dmDuplex", 0x1000},
                   {"dmYResolution", 0x2000},
                   {"dmTTOption", 0x4000},
                   {"dmCollate", 0x8000},
                   {"dmFormName", 0x10000},
                   {"dmLogPixels", 0x20000},
                   {"dmBitsPerPel", 0x40000},
                   {"dmPelsWidth", 0x80000},
                   {"dmPelsheight", 0x100000},
                   {"dmDisplayFlags", 0x200000},
                   {"dmDisplayFrequen", 0x400000},
                   {"dmICMMetHod", 0x800000},
                   {"dmICMintent", 0x1000000},
                   {"dmMediaType", 0x2000000},
                   {"dmDitherType", 0x4000000},
                   {"dmPanningHeight", 0x10000000},
                   {"dmDisplayFixedOutPut", 0x20000000}};
    static_assert(std::size(kFields) == 29);
    (void)title;
    if (!devmode) {
        WriteLine(s, "lpDevmode = NULL");
        return;
    }
    WriteLine(s, "");
    WriteLine(s, "DEVMODE(dmFields)");
    for (const auto& field : kFields)
        WriteLine(s, std::string(field.name) + " = " + ((devmode->dmFields & field.bit) ? "ON" : "OFF"));
}

} // namespace

void XLTraceResetForTest()
{
    ResetState();
}

void XLReleaseTraceLog()
{
    // The state goes first, while the lock that guards it still exists.
    g_state.Release();
    g_lock.Release();
}

int XLFindDriverCfgFile(HANDLE printer)
{
    // The driver's files are searched before the lock is taken, so other tracing threads do not
    // wait for it.
    const std::u16string path = Zqpf::GetDependentFileByExt(printer, u".cfg");
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    // The first usable path stays; later calls for other printers do not replace it.
    if (s.configPath.empty() && !path.empty() && path.size() <= kMaxConfigPath) s.configPath = path;
    ReadSettings(s);
    return 1;
}

bool XLTraceEnabled()
{
    const std::lock_guard guard(Lock());
    return LoggingOn(State());
}

DWORD XLTraceFlags()
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    ReadSettings(s);
    return s.flags;
}

int XLTraceOpen()
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!LoggingOn(s) || (s.flags & kXLTraceDebugger)) return 1;
    if (s.nesting == 0) {
        // Only the outermost open creates the sink. If that fails the level stays 0, so the
        // matching close returns 0 and lines go on opening the file one by one.
        s.held = Zqpf::CLog::OpenFileSink(kXLTraceFileName);
        if (!s.held) return 0;
    }
    ++s.nesting;
    return 1;
}

int XLTraceClose()
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!LoggingOn(s) || (s.flags & kXLTraceDebugger)) return 1;
    if (s.nesting == 0) return 0;
    // After two opens, the first close lowers the level to 1 and keeps the sink; the second
    // releases it.
    if (--s.nesting == 0) s.held.reset();
    return 1;
}

int XLTracePrintf(const char* format, ...)
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    // Tested before the format, so a null format returns 1 while logging is off; XLTraceIn and
    // XLTraceOut test the format first and return 0 in either case.
    if (!LoggingOn(s)) return 1;
    if (!format) return 0;
    std::string text;
    va_list args;
    va_start(args, format);
    const bool ok = FormatInto(text, format, args);
    va_end(args);
    return ok && WriteLine(s, text) ? 1 : 0;
}

int XLTraceIn(const char* format, ...)
{
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const int result = CallLine("IN <<", true, format, args);
    va_end(args);
    return result;
}

int XLTraceOut(const char* format, ...)
{
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const int result = CallLine("OUT>>", false, format, args);
    va_end(args);
    return result;
}

int XLTraceElapsed(const char* text)
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!CallTracing(s)) return 1;
    if (!text) return 0;
    double nanoseconds = 0;
    // Without an entry, or without an exit since it, the duration stays 0 and the line says less
    // than 1 nanosecond. At a frequency of 10,000,000, a start of 1,000 and an end of 5,001,000
    // give 0.5 seconds, or 500000000 nanoseconds.
    if (s.frequency > 0 && s.start != 0 && s.end >= s.start)
        nanoseconds = static_cast<double>(s.end - s.start) / static_cast<double>(s.frequency) * 1e9;
    // Cleared before the line is checked and written, so a dropped line still starts a new
    // measurement. A null text has returned earlier and leaves the counts alone.
    s.start = 0;
    s.end = 0;
    const LONGLONG whole = static_cast<LONGLONG>(nanoseconds);
    std::string line = std::string("OUT>>") + text;
    if (whole == 0) {
        line += " -> Calling Time is less than 1 nanosecond.";
    } else {
        line += " -> Calling Time is " + std::to_string(whole) + " nanoseconds.";
    }
    if (line.size() > kLongestLine) return 0;
    const bool ok = WriteLine(s, line);
    return ok && WriteLine(s, "") ? 1 : 0;
}

// Takes no lock and does not look at the flags. An empty result tells the callers that there is
// nothing to write.
std::string XLFormatParamLine(WORD id, XLPDEV* pdev)
{
    // An identifier the tables do not know has no value of its own to show.
    if (!XLLookupParam(pdev, id, nullptr)) return {};
    WORD type = 0;
    DWORD length = 0;
    BYTE value[8] = {};
    if (XLReadParam(id, pdev, &type, &length, value) != kXLParamOk) return {};
    std::string line = Hex4(id);
    // Decided before the value is looked at, so a secret's number or text does not reach the line.
    if (XLIsSecretParam(pdev, id)) return line + "(hidden)]";
    UINT64 number = 0;
    // `number` starts at 0 and at most 8 bytes are copied, so a shorter value leaves the upper
    // bytes zero. The casts below then pick the width and sign of the type: the two bytes FF FF
    // print as -1 for kXLTypeShort and as 0xffff for kXLTypeUShort.
    std::memcpy(&number, value, std::min<DWORD>(length, 8));
    char buffer[64];
    switch (type) {
    case kXLTypeFlag:
    case kXLTypeLogFontMember:
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(static_cast<DWORD>(number)));
        break;
    case kXLTypeShort:
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(static_cast<SHORT>(number)));
        break;
    case kXLTypeUShort:
        std::snprintf(buffer, sizeof buffer, "0x%02x", static_cast<unsigned>(static_cast<WORD>(number)));
        break;
    case kXLTypeLong:
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(static_cast<LONG>(number)));
        break;
    case kXLTypeULong:
        std::snprintf(buffer, sizeof buffer, "0x%04x", static_cast<unsigned>(number));
        break;
    case kXLTypeByte:
        std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(static_cast<BYTE>(number)));
        break;
    case kXLTypeText: {
        const WCHAR* text = nullptr;
        // For text, the value bytes hold a pointer to the characters, which is copied out and
        // followed; a null pointer prints as empty brackets.
        std::memcpy(&text, value, sizeof text);
        return line + Zqpf::WStringToAnsi(text ? std::u16string_view(text) : std::u16string_view()) + "]";
    }
    default:
        // Replaces the whole line, so the identifier is not shown either.
        return "???";
    }
    return line + buffer + "]";
}

int XLTraceParam(WORD id, XLPDEV* pdev)
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!LoggingOn(s)) return 1;
    const std::string line = XLFormatParamLine(id, pdev);
    if (line.empty()) return 0;
    return WriteLine(s, line) ? 1 : 0;
}

void XLTraceDevmodeFields(const char* title, const DEVMODEW* devmode)
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!LoggingOn(s)) return;
    DumpFields(s, title, devmode);
}

void XLTraceDevmode(DWORD eventBit, const char* title, XLPDEV* pdev)
{
    const std::lock_guard guard(Lock());
    CTraceState& s = State();
    if (!LoggingOn(s)) return;
    const DWORD dumps =
        kXLTraceAllParams | kXLTraceDevmodeFields | kXLTracePublicParams | kXLTracePrivateParams;
    // A list of extra identifiers is enough for a dump even when no dump flag is set.
    if (!(s.flags & dumps) && s.extraIds.empty()) return;
    // With flags 0x20005 an `eventBit` of 0x20000 passes and 0x10000 returns here. With 0x5 no
    // event is selected, so the filter is skipped and every dump point passes.
    if ((s.flags & kXLTraceEvents) != 0 && !(s.flags & eventBit & kXLTraceEvents)) return;
    // The dump's lines stay together in the file.
    XLTraceOpen();
    WriteLine(s, title ? title : "");
    WriteLine(s, kDashes);
    auto dumpRange = [&](WORD first, WORD last) {
        // The counter is wider than WORD, so the loop would end even with 65535 as the last
        // identifier. Identifiers that give no line are skipped without a gap in the dump.
        for (DWORD id = first; id <= last; ++id) {
            const std::string line = XLFormatParamLine(static_cast<WORD>(id), pdev);
            if (!line.empty()) WriteLine(s, line);
        }
    };
    // The DEVMODE dump shows its public fields, parameters 1 to 25, with the dmFields lines.
    if (s.flags & (kXLTraceAllParams | kXLTracePublicParams | kXLTraceDevmodeFields)) dumpRange(1, 25);
    if (s.flags & (kXLTraceAllParams | kXLTracePrivateParams)) dumpRange(257, 483);
    if (s.flags & kXLTraceDevmodeFields) DumpFields(s, title, ContextDevmode(pdev));
    // Written in the order of the configuration file; an identifier that also lies in a dumped
    // range appears a second time.
    for (const WORD id : s.extraIds) {
        const std::string line = XLFormatParamLine(id, pdev);
        if (!line.empty()) WriteLine(s, line);
    }
    WriteLine(s, kDashes);
    // Removes just the level added above, so a file the caller had already opened stays open.
    XLTraceClose();
}
