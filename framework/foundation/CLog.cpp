/*
 * Decides whether tracing is on, and collects the text of a log object until a flush hands it to a
 * shared file. A constructor calls Open, which asks ComputeMode for the mode and, when tracing is
 * on, gets the file's sink from OpenSink and attaches m_buffer. Output then gathers in m_pending,
 * and a flush runs sync, Hand and CLogSink::Write in turn. Settings and sinks have separate locks,
 * which are not held together. SetConfig has to come before the first log object, since
 * ComputeMode tests the enabler only once.
 */
#include "framework/foundation/CLog.h"

#include "framework/foundation/module_static.h"
#include "framework/foundation/strings.h"

#include "platform/confined_file.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/ini.h"
#include "platform/reset.h"
#include "platform/sync.h"

#include <cstdio>
#include <iomanip>
#include <map>
#include <mutex>

namespace Zqpf {

// One open trace file, shared by every log object of that file in the process.
class CLogSink
{
public:
    // Takes ownership of the file. Write uses it without a null test, so a sink may be made only
    // for a file that did open, as OpenSink does.
    explicit CLogSink(FILE* file) : m_file(file) {}
    CLogSink(const CLogSink&) = delete;
    CLogSink& operator=(const CLogSink&) = delete;
    ~CLogSink()
    {
        if (m_file) std::fclose(m_file);
    }

    bool Write(std::string_view text)
    {
        if (text.empty()) return true;
        // The lock covers the write and the flush, so the text of one thread is handed on whole
        // before that of another begins.
        const std::lock_guard guard(m_lock);
        // A failed write drops the text: the trace never reports an error to its own callers.
        return std::fwrite(text.data(), 1, text.size(), m_file) == text.size() && std::fflush(m_file) == 0;
    }

private:
    std::mutex m_lock;
    FILE* m_file;
};

namespace {

// The process-wide log settings.
struct CSettings
{
    // Only tested for being empty when the enabler is judged; GetLogFilePath does not use it to
    // place a file.
    std::u16string folder;
    DWORD mask = 0;
    LONG expiry = 0;
    std::u16string enablerPath;
    std::u16string configPath;
    int mode = CLog::kModeOff;
    // Set by the first ComputeMode and not cleared by SetConfig, so a later SetConfig changes mask
    // and expiry but not the verdict on the enabler.
    bool enablerTested = false;
    bool enablerAccepted = false;
    bool useConfigFile = false;
    bool configRead = false;
    LONGLONG frequency = 0;
    // 0 means that no entry is pending.
    LONGLONG start = 0;
    LONGLONG end = 0;
    INT64 (*clock)() = nullptr;
};

// Not destroyed by static destruction: a log object may still be made while statics go at exit
// (see ReleaseProcessState).
CModuleStatic<std::mutex> g_settingsLock;
CModuleStatic<CSettings> g_settings;

std::mutex& SettingsLock()
{
    return g_settingsLock.Get();
}

CSettings& Settings()
{
    return g_settings.Get();
}

struct CSinks
{
    std::mutex lock;
    // Weak pointers, so the table keeps no file open: the holders of a sink own it. An expired
    // entry stays until OpenSink next meets its path.
    std::map<std::string, std::weak_ptr<CLogSink>> open;
};

CModuleStatic<CSinks> g_sinks;

CSinks& Sinks()
{
    return g_sinks.Get();
}

// Puts back the initial values, so the next log object tests the enabler and reads the
// configuration file anew. Open sinks are not touched.
void ResetSettings()
{
    const std::lock_guard guard(SettingsLock());
    Settings() = CSettings{};
}

// The comma expression registers the hook during static initialisation; the value true is there
// only to give the constant something to hold.
const bool kRegistered = (PlvAddResetHook(&ResetSettings), true);

// Seconds between 1601-01-01 and 1970-01-01.
constexpr INT64 kUnixEpochSeconds = 11644473600;

INT64 Now(const CSettings& settings)
{
    if (settings.clock) return settings.clock();
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    // A FILETIME counts units of 100 ns from 1601, split into two 32-bit halves. For 1970-01-01
    // the count is 116444736000000000, which divided by 10000000 is 11644473600 seconds, so the
    // function returns 0.
    const UINT64 ticks = (UINT64(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<INT64>(ticks / 10000000) - kUnixEpochSeconds;
}

bool FileExists(const std::u16string& path)
{
    if (path.empty()) return false;
    // A file that exists but cannot be opened for reading counts as missing here, and ComputeMode
    // then turns to the configuration file.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The mode for a new log object (the caller holds the settings lock).
int ComputeMode(CSettings& s)
{
    // The choice between enabler and configuration file is made once and kept; only the expiry is
    // compared again on later calls.
    if (!s.enablerTested) {
        s.enablerTested = true;
        if (FileExists(s.enablerPath)) {
            s.enablerAccepted = s.mask != 0 && s.expiry != 0 && !s.folder.empty() && s.expiry >= 1;
            if (s.enablerAccepted) s.folder += u'\\';
        } else {
            s.useConfigFile = true;
        }
    }
    // The expiry second itself is already off: with an expiry of 1000, a clock at 999 still traces
    // and one at 1000 does not.
    int mode = s.enablerAccepted && Now(s) < s.expiry ? CLog::kModeEnabler : CLog::kModeOff;
    if (s.useConfigFile) {
        // Read once, as soon as the configuration file is known.
        if (!s.configRead && !s.configPath.empty()) {
            // Set before the read, so the file is not read again whatever the read gives.
            s.configRead = true;
            // The mask kept so far serves as the default, so it stays in force when the key is
            // absent.
            const std::u16string fallback = Utf8ToWString(std::to_string(s.mask));
            WCHAR buffer[261] = {};
            (void)GetPrivateProfileStringW(u"Log", u"Log", fallback.c_str(), buffer, 261,
                                           s.configPath.c_str());
            s.mask = StringToULong(WStringToUtf8(buffer));
        }
        // Until a configuration path is known, the mask given to SetConfig decides.
        mode = s.mask != 0 ? CLog::kModeConfigFile : CLog::kModeOff;
    }
    s.mode = mode;
    return mode;
}

std::shared_ptr<CLogSink> OpenSink(const std::string& path)
{
    CSinks& sinks = Sinks();
    // Held across lookup and opening, so two threads that make the first object of a file at the
    // same moment end up with one sink.
    const std::lock_guard guard(sinks.lock);
    // A path not seen before gets an empty slot, and lock() gives null for an empty slot as for an
    // expired one, so both go on to open the file.
    std::weak_ptr<CLogSink>& slot = sinks.open[path];
    if (std::shared_ptr<CLogSink> sink = slot.lock()) return sink;
    FILE* file = PlvOpenConfinedFile(path, EPlvConfinedOpen::kAppend, nullptr);
    if (!file) {
        // Without the slot the table holds nothing for a failed path, and the next log object
        // tries to open it again.
        sinks.open.erase(path);
        return nullptr;
    }
    auto sink = std::make_shared<CLogSink>(file);
    slot = sink;
    return sink;
}

// A name column: padded on the right to 25 characters, then "=  ".
void Field(CLog& log, const char* name)
{
    // The width applies to the next output only, so "=  " is not padded. Open has set left
    // adjustment, which puts the blanks after the name: "dmScale" gets 18 of them.
    log << std::setw(25) << name << "=  ";
}

template <typename T> void Line(CLog& log, const char* name, T value)
{
    Field(log, name);
    // The flush hands name, value and line end to the sink in a single Write.
    log << value << '\n' << std::flush;
}

// The names lie in fixed arrays that may be filled to the last character without a terminator, so
// the capacity bounds the search.
std::string NameText(const WCHAR* name, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && name[length]) ++length;
    return WStringToUtf8(std::u16string_view(name, length));
}

} // namespace

void CLog::SetConfig(std::u16string_view logFolder, DWORD mask, LONG expiry, std::u16string_view enablerPath)
{
    const std::lock_guard guard(SettingsLock());
    CSettings& s = Settings();
    s.folder = logFolder;
    s.mask = mask;
    s.expiry = expiry;
    s.enablerPath = enablerPath;
}

void CLog::SetConfigFilePath(std::u16string_view path)
{
    const std::lock_guard guard(SettingsLock());
    // The first path wins; later calls change nothing.
    if (Settings().configPath.empty()) Settings().configPath = path;
}

void CLog::SetClockForTest(INT64 (*clock)())
{
    const std::lock_guard guard(SettingsLock());
    Settings().clock = clock;
}

void CLog::ReleaseProcessState()
{
    // The settings lock goes last, after the settings it guards.
    g_sinks.Release();
    g_settings.Release();
    g_settingsLock.Release();
}

int CLog::GetMode()
{
    const std::lock_guard guard(SettingsLock());
    return Settings().mode;
}

DWORD CLog::GetTraceMask()
{
    const std::lock_guard guard(SettingsLock());
    // The condition runs before the mask is read, so a mask that ComputeMode has just taken from
    // the configuration file is the one returned. ComputeMode also stores the mode for GetMode.
    return ComputeMode(Settings()) != kModeOff ? Settings().mask : 0;
}

std::string CLog::GetLogFilePath(std::string_view fileName)
{
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\:") != std::string_view::npos ||
        fileName.find('\0') != std::string_view::npos)
        return {};
    std::string path = std::string(kLogFolder) + "/DEBUG_LOG/";
    // So "a.txt" becomes "log/DEBUG_LOG/WIN2000/a.txt", while the default file lies one folder
    // higher.
    if (fileName != kDefaultFile) path += "WIN2000/";
    path += fileName;
    return PlvIsConfinedPath(path) ? path : std::string();
}

std::shared_ptr<CLogSink> CLog::OpenFileSink(std::string_view fileName)
{
    const std::string path = GetLogFilePath(fileName);
    if (path.empty()) return nullptr;
    return OpenSink(path);
}

bool CLog::WriteToSink(CLogSink& sink, std::string_view text)
{
    return sink.Write(text);
}

// The stream base is built before m_buffer exists, so it starts without a buffer, and in that
// state it drops what is written.
CLog::CLog() : std::ostream(nullptr), m_buffer(*this)
{
    Open(kDefaultFile);
}

CLog::CLog(const char* fileName, BOOL exitFlag) : std::ostream(nullptr), m_buffer(*this)
{
    Open(fileName);
    setf(std::ios::fixed, std::ios::floatfield);
    precision(6);
    {
        // The counts are taken even while the trace is off, so GetElapsedTime does not depend on
        // the mode.
        const std::lock_guard guard(SettingsLock());
        CSettings& s = Settings();
        LARGE_INTEGER value{};
        if (s.frequency == 0 && QueryPerformanceFrequency(&value)) s.frequency = value.QuadPart;
        if (QueryPerformanceCounter(&value)) {
            if (!exitFlag) {
                if (s.start == 0) s.start = value.QuadPart;
            } else {
                s.end = value.QuadPart;
            }
        }
    }
    *this << (exitFlag ? "OUT>>" : "IN <<");
}

CLog::~CLog()
{
    // Text written after the last flush would otherwise be lost.
    Hand();
    // Members are destroyed before the base class, so the stream must let go of m_buffer while it
    // still exists.
    rdbuf(nullptr);
}

void CLog::Open(const char* fileName)
{
    int mode = kModeOff;
    DWORD mask = 0;
    {
        // Mode and mask are copied under the lock, and the file is opened after it is released, so
        // a slow opening does not hold up other users of the settings.
        const std::lock_guard guard(SettingsLock());
        mode = ComputeMode(Settings());
        mask = Settings().mask;
    }
    if (mode != kModeOff && mask != 0 && fileName) {
        const std::string path = GetLogFilePath(fileName);
        if (!path.empty()) m_sink = OpenSink(path);
    }
    // Setting a buffer also clears the error state that the null buffer caused; from here on
    // output is accepted.
    if (m_sink) rdbuf(&m_buffer);
    setf(std::ios::left, std::ios::adjustfield);
}

void CLog::Hand()
{
    if (m_sink) (void)m_sink->Write(m_pending);
    // Cleared whether or not the write succeeded, so no text is handed over twice.
    m_pending.clear();
}

// No put area is set, so characters put one at a time arrive here and runs of them in xsputn; both
// end up in m_pending.
CLog::CBuffer::int_type CLog::CBuffer::overflow(int_type c)
{
    // An eof argument carries no character to store, and not_eof turns it into a value that
    // signals success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    m_owner.m_pending.push_back(traits_type::to_char_type(c));
    return c;
}

std::streamsize CLog::CBuffer::xsputn(const char* text, std::streamsize count)
{
    if (count > 0) m_owner.m_pending.append(text, static_cast<size_t>(count));
    return count;
}

int CLog::CBuffer::sync()
{
    m_owner.Hand();
    // Reports success even when the sink's write failed, so the stream stays usable and later
    // lines are still tried.
    return 0;
}

float CLog::GetElapsedTime()
{
    const std::lock_guard guard(SettingsLock());
    CSettings& s = Settings();
    // An exit without a pending entry measures nothing.
    const float elapsed = s.frequency == 0 || s.start == 0 || s.end < s.start
                              ? 0.0f
                              : static_cast<float>(s.end - s.start) / static_cast<float>(s.frequency);
    s.start = 0;
    s.end = 0;
    return elapsed;
}

void CLog::DumpPublicDevmode(CLog& log, const DEVMODEW* dm)
{
    log << "<PublicDevmode>" << '\n' << std::flush;
    if (!dm) return;
    const size_t size = dm->dmSize;
    // A field is shown only when the DEVMODE's public part holds it.
    auto holds = [&](size_t offset, size_t width) { return offset + width <= size; };
// The macro takes the printed name from the member itself. With a dmSize of 72, dmDriverExtra
// (bytes 70 to 72) is printed and dmFields (72 to 76) is left out.
#define PLV_DUMP(field, cast)                                                                                \
    if (holds(offsetof(DEVMODEW, field), sizeof(dm->field))) Line(log, #field, static_cast<cast>(dm->field))
    // The two names are character arrays, which need NameText instead of the macro's cast.
    if (holds(offsetof(DEVMODEW, dmDeviceName), sizeof(dm->dmDeviceName)))
        Line(log, "dmDeviceName", NameText(dm->dmDeviceName, CCHDEVICENAME));
    PLV_DUMP(dmSpecVersion, unsigned);
    PLV_DUMP(dmDriverVersion, unsigned);
    PLV_DUMP(dmSize, unsigned);
    PLV_DUMP(dmDriverExtra, unsigned);
    PLV_DUMP(dmFields, unsigned long);
    PLV_DUMP(dmOrientation, int);
    PLV_DUMP(dmPaperSize, int);
    PLV_DUMP(dmPaperLength, int);
    PLV_DUMP(dmPaperWidth, int);
    PLV_DUMP(dmScale, int);
    PLV_DUMP(dmCopies, int);
    PLV_DUMP(dmDefaultSource, int);
    PLV_DUMP(dmPrintQuality, int);
    PLV_DUMP(dmColor, int);
    PLV_DUMP(dmDuplex, int);
    PLV_DUMP(dmYResolution, int);
    PLV_DUMP(dmTTOption, int);
    PLV_DUMP(dmCollate, int);
    if (holds(offsetof(DEVMODEW, dmFormName), sizeof(dm->dmFormName)))
        Line(log, "dmFormName", NameText(dm->dmFormName, CCHFORMNAME));
    PLV_DUMP(dmLogPixels, unsigned);
    PLV_DUMP(dmBitsPerPel, unsigned long);
    PLV_DUMP(dmPelsWidth, unsigned long);
    PLV_DUMP(dmPelsHeight, unsigned long);
    PLV_DUMP(dmDisplayFlags, unsigned long);
    PLV_DUMP(dmDisplayFrequency, unsigned long);
    PLV_DUMP(dmICMMethod, unsigned long);
    PLV_DUMP(dmICMIntent, unsigned long);
    PLV_DUMP(dmMediaType, unsigned long);
    PLV_DUMP(dmDitherType, unsigned long);
    PLV_DUMP(dmReserved1, unsigned long);
    PLV_DUMP(dmReserved2, unsigned long);
    PLV_DUMP(dmPanningWidth, unsigned long);
    PLV_DUMP(dmPanningHeight, unsigned long);
#undef PLV_DUMP
}

void CLog::DumpDmFields(CLog& log, const DEVMODEW* dm)
{
    // The names as the trace has always spelt them.
    static constexpr const char* kNames[30] = {"dmOrientation",
                                               "dmPaperSize",
                                               "dmPaperLength",
                                               "dmPaperWidth",
                                               "dmScale",
                                               "dmPosition",
                                               "dmNup",
                                               "dmDisplayOrientation",
                                               "dmCopies",
                                               "dmDefaultSource",
                                               "dmPrintQuality",
                                               "dmColor",
                                               "dmDuplex",
                                               "dmYResolution",
                                               "dmTTOption",
                                               "dmCollate",
                                               "dmFormName",
                                               "dmLogPixels",
                                               "dmBitsPerPel",
                                               "dmPelsWidth",
                                               "dmPelsheight",
                                               "dmDisplayFlags",
                                               "dmDisplayFrequen",
                                               "dmICMMetHod",
                                               "dmICMintent",
                                               "dmMediaType",
                                               "dmDitherType",
                                               "dmPanningWidth",
                                               "dmPanningHeight",
                                               "dmDisplayFixedOutPut"};
    log << "<dmFields>" << '\n' << std::flush;
    // The heading is already written by now, so a null or too short DEVMODE leaves a heading
    // without lines.
    if (!dm || dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(dm->dmFields)) return;
    // The position in kNames is the bit number, so the order of the names must not change: bit 8,
    // the value 0x100, is reported as dmCopies.
    for (DWORD bit = 0; bit < 30; ++bit) Line(log, kNames[bit], (dm->dmFields & (1u << bit)) ? "ON" : "OFF");
}

} // namespace Zqpf
