/*
 * Takes a plug-in's file name from a string resource, loads the library by full path, binds one
 * entry point, and appends stamped lines to a log file in the temporary folder. The setters, the
 * loader and the log writer share one state object without a lock. The loader reports a failed
 * load through the log writer, so threshold and base name must be set before loading for that line
 * to be written under the chosen name.
 */
#include "framework/foundation/printer_plugin.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/reset.h"
#include "platform/resources.h"
#include "platform/sync.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace Zqps {

namespace {

using OupmFunction = INT_PTR (*)();

constexpr UINT kPluginNameString = 2;
constexpr int kMaxPluginName = 256;
constexpr char16_t kPluginExtension[] = u".fpl";
// Where the failed load is reported from, as the plug-in's own log has always named it.
constexpr int kLoadFailureLine = 609;
constexpr size_t kMaxLogPart = 255;

constexpr const char* kLevelNames[] = {"NONE", "INFO", "NOTICE", "WARN", "ERROR", "ASSERT"};
static_assert(std::size(kLevelNames) == kPluginLogAssert + 1);

// `plugin` may be set while `entry` is null: a module that lacks the entry stays held until the
// next load attempt releases it. The reverse does not occur, because both are cleared together.
struct CPluginState
{
    HMODULE resourceModule = nullptr;
    std::u16string folder;
    int logThreshold = 0;
    std::u16string logBaseName;
    HMODULE plugin = nullptr; // one reference, kept for the process
    OupmFunction entry = nullptr;
};

// The object is built at its first use, so the hook registration below and early callers do not
// depend on the order in which static objects are set up.
CPluginState& State()
{
    static CPluginState state;
    return state;
}

// Tests start with the settings empty and without a plug-in; the platform has already
// released every module, so the handle is only forgotten.
const bool kRegistered = (PlvAddResetHook([] { State() = CPluginState{}; }), true);

const char* LevelName(int level)
{
    // A level outside the table gives an empty name instead of reading past its end; level 6 is
    // logged as "ZQPS[]: ".
    return level >= 0 && level < static_cast<int>(std::size(kLevelNames)) ? kLevelNames[level] : "";
}

std::string_view FileNameOf(const char* path)
{
    std::string_view p(path);
    const size_t cut = p.find_last_of("\\/");
    return cut == std::string_view::npos ? p : p.substr(cut + 1);
}

// Appends up to kMaxLogPart characters of printf output to `out`.
void AppendFormatted(std::string& out, const char* format, va_list args)
{
    char buffer[kMaxLogPart + 1] = {};
    // The result is the length the whole text would need, not the length stored. For 400
    // characters n is 400 while the buffer holds 255, hence the cap below; a negative n (a
    // formatting error) appends nothing.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n > 0)
        out.append(buffer, static_cast<size_t>(n) < kMaxLogPart ? static_cast<size_t>(n) : kMaxLogPart);
}

void AppendPrefix(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendPrefix(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
}

void AppendToLogFile(const std::string& line)
{
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // When the buffer is too small the call returns the size it needs, so a value above MAX_PATH
    // means that `temp` holds no usable path.
    if (n == 0 || n > MAX_PATH) return;
    const std::u16string path = std::u16string(temp, n) + State().logBaseName + u".log";
    // OPEN_ALWAYS keeps the lines already in an existing file. Others may read while the file is
    // open, but a second writer fails to open it and its line is dropped.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[64] = {};
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    const std::string text = stamp + line + "\r\n";
    DWORD written = 0;
    // A newly opened file is positioned at its start; without this move the line would overwrite
    // the oldest entries.
    if (SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER)
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

void SetPrinterPluginResourceModule(HMODULE module)
{
    State().resourceModule = module;
}
void SetPrinterPluginFolder(const std::u16string& folder)
{
    State().folder = folder;
}
void SetPluginLogThreshold(int threshold)
{
    State().logThreshold = threshold;
}
void SetPluginLogBaseName(const std::u16string& baseName)
{
    State().logBaseName = baseName;
}

HMODULE GetPrinterPluginModule()
{
    return State().plugin;
}

bool LoadPrinterPlugin()
{
    CPluginState& state = State();
    if (state.plugin && state.entry) return true;

    WCHAR name[kMaxPluginName + 1] = {};
    // The count excludes the terminator and is 0 when the string does not exist. That exit comes
    // before the release below, so a module already held stays held.
    const int length = LoadStringW(state.resourceModule, kPluginNameString, name, kMaxPluginName + 1);
    if (length <= 0) return false;
    const std::u16string fileName = std::u16string(name, static_cast<size_t>(length)) + kPluginExtension;

    std::u16string folder = state.folder.empty() ? Zqpf::PlugInFolder() : state.folder;
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    const std::u16string path = folder + fileName;

    // Reached only with a module whose entry was not found. The handle is cleared at once so that
    // a failure further down cannot leave a freed module in the state.
    if (state.plugin) {
        FreeLibrary(state.plugin);
        state.plugin = nullptr;
        state.entry = nullptr;
    }

    // Only a bare name in a known folder is loaded; anything else would go through the search
    // path or reach another folder.
    HMODULE module = nullptr;
    // This is the code logged (123) when the name or folder is refused and no load is attempted.
    DWORD error = ERROR_INVALID_NAME;
    if (Zqpf::IsBareLibraryName(fileName) && Zqpf::IsFullyQualifiedPath(folder)) {
        module = LoadLibraryExW(path.c_str(), nullptr, 0);
        // Read directly after the load, before the text conversion and the log's own system calls
        // can replace it.
        error = GetLastError();
    }
    if (!module) {
        WritePluginLog(kPluginLogError, __FILE__, kLoadFailureLine, nullptr,
                       "Cannot load the Printer DLL [name = %s, err = %d].",
                       Zqpf::WStringToAnsi(path).c_str(), static_cast<int>(error));
        return false;
    }
    // Stored before the entry is looked up, so a library without it gives false here but can still
    // be reached through GetPrinterPluginModule.
    state.plugin = module;
    state.entry = Zqpf::GetProcAs<OupmFunction>(module, "OupmFunction");
    return state.entry != nullptr;
}

int WritePluginLog(int level, const char* source, int line, const char* function, const char* format, ...)
{
    if (!format) return -1;
    const int threshold = State().logThreshold;
    // Zero needs its own test: compared as an ordinary threshold it would let each level from 0 up
    // through.
    if (threshold == 0 || level < threshold) return 0;

    std::string prefix;
    AppendPrefix(prefix, "ZQPS[%s]: ", LevelName(level));
    // The file name is a view into `source`, so it is printed with an explicit length.
    if (source)
        AppendPrefix(prefix, "%.*s(%d): ", static_cast<int>(FileNameOf(source).size()),
                     FileNameOf(source).data(), line);
    if (function) AppendPrefix(prefix, "%s: ", function);
    if (prefix.size() > kMaxLogPart) prefix.resize(kMaxLogPart);

    std::string message;
    va_list args;
    va_start(args, format);
    AppendFormatted(message, format, args);
    va_end(args);
    // The cut to 255 characters has already happened, so only a line feed within that length is
    // seen here.
    if (!message.empty() && message.back() == '\n') message.pop_back();

    AppendToLogFile(prefix + message);
    return 0;
}

} // namespace Zqps
