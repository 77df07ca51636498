/*
 * Answers which process the program is and with what command line it runs, and splits command
 * lines into arguments. The command line comes from a setting or is rebuilt from the host's own
 * arguments, quoted so that the splitter gives the same arguments back; the quoting and the
 * splitting must therefore change together. The texts handed out are kept in one shared set, which
 * a mutex guards.
 */
#include "platform/process.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// The host ends each argument with a null byte, so the text is cut at the nulls and an empty
// argument survives: a\0\0b\0 gives "a", "" and "b".
std::vector<std::string> HostArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// Gives an empty text when the link cannot be read. readlink writes no terminating null, so the
// length comes from its result.
std::string HostExecutable()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

// The executable as the first argument names it, made absolute without resolving links, so
// that a program started through a link keeps the link's name.
std::string ProgramPath(const std::string& argv0)
{
    // A name without a slash says nothing of the folder it was found in, so the link to the
    // running executable answers instead.
    if (argv0.find('/') == std::string::npos) return HostExecutable();
    if (argv0[0] == '/') return argv0;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return HostExecutable();
    std::string rel = argv0;
    while (rel.rfind("./", 0) == 0) rel.erase(0, 2);
    return std::string(cwd) + "/" + rel;
}

// An empty argument needs quotes too, as it would otherwise vanish among the blanks.
bool NeedsQuotes(std::u16string_view arg)
{
    if (arg.empty()) return true;
    for (char16_t c : arg)
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"') return true;
    return false;
}

// One argument after the first, quoted so that CommandLineToArgvW gives it back unchanged.
void AppendQuoted(std::u16string& line, std::u16string_view arg)
{
    if (!NeedsQuotes(arg)) {
        line += arg;
        return;
    }
    line += u'"';
    size_t backslashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // A backslash escapes only in front of a quote, so a run of them is held back until the
        // next character is known: \" becomes \\\" while \a stays \a.
        if (c == u'"')
            line.append(backslashes * 2 + 1, u'\\');
        else
            line.append(backslashes, u'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, u'\\');
    line += u'"';
}

std::u16string DefaultCommandLine()
{
    const std::vector<std::string> args = HostArguments();
    std::u16string line;
    const std::u16string program = PlvWindowsPath(ProgramPath(args.empty() ? std::string() : args[0]));
    if (program.find(u' ') != std::u16string::npos || program.find(u'\t') != std::u16string::npos)
        line = u"\"" + program + u"\"";
    else
        line = program;
    for (size_t i = 1; i < args.size(); ++i) {
        line += u' ';
        AppendQuoted(line, PlvUtf8ToUtf16(args[i]));
    }
    return line;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> args;
    size_t i = 0;
    // The program: no escapes, a quote only at its start.
    std::u16string program;
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"') program += line[i++];
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !IsBlank(line[i])) program += line[i++];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        size_t backslashes = 0;
        for (; i < line.size(); ++i) {
            const char16_t c = line[i];
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            if (c == u'"') {
                // Halves the run. Three backslashes before the quote give one backslash and a
                // literal quote; two give one backslash, and the quote then acts as a quote.
                arg.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    arg += u'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                backslashes = 0;
                continue;
            }
            arg.append(backslashes, u'\\');
            backslashes = 0;
            if (!quoted && IsBlank(c)) break;
            arg += c;
        }
        // A run at the end of the line stands before no quote and is taken as it is.
        arg.append(backslashes, u'\\');
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}
HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

LPWSTR GetCommandLineW()
{
    return PlvGuardLastError<LPWSTR>(nullptr, [&]() -> LPWSTR {
        // Every text handed out stays alive: a caller may keep the pointer for the whole process.
        static std::mutex* lock = new std::mutex;
        // A set leaves its elements in place when others are added, so earlier pointers stay
        // valid, and an unchanged text gives the same pointer again. Neither object is deleted, so
        // both outlast the static destructors.
        static std::set<std::u16string>* texts = new std::set<std::u16string>;
        std::u16string line;
        if (auto s = PlvGetSetting("CommandLine"))
            line = PlvUtf8ToUtf16(*s);
        else
            line = DefaultCommandLine();
        std::lock_guard<std::mutex> guard(*lock);
        const auto it = texts->insert(std::move(line)).first;
        return const_cast<LPWSTR>(it->c_str());
    });
}

LPWSTR* CommandLineToArgvW(LPCWSTR cmdLine, int* numArgs)
{
    return PlvGuardLastError<LPWSTR*>(nullptr, [&]() -> LPWSTR* {
        if (!numArgs) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<std::u16string> args;
        if (!cmdLine || !*cmdLine)
            args.push_back(PlvWindowsPath(HostExecutable()));
        else
            args = SplitCommandLine(cmdLine);

        size_t chars = 0;
        for (const auto& a : args) chars += a.size() + 1;
        // One block holds both parts, so that one LocalFree releases everything. With 8-byte
        // pointers, "a" and "bc" take 3 * 8 = 24 bytes for the pointers, then 5 characters for the
        // texts.
        const size_t pointerBytes = (args.size() + 1) * sizeof(LPWSTR);
        auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, pointerBytes + chars * sizeof(WCHAR)));
        if (!block) return nullptr;
        auto* argv = reinterpret_cast<LPWSTR*>(block);
        auto* text = reinterpret_cast<WCHAR*>(block + pointerBytes);
        for (size_t k = 0; k < args.size(); ++k) {
            argv[k] = text;
            std::memcpy(text, args[k].c_str(), (args[k].size() + 1) * sizeof(WCHAR));
            text += args[k].size() + 1;
        }
        // Not counted in *numArgs; it ends the array for callers that walk it.
        argv[args.size()] = nullptr;
        *numArgs = static_cast<int>(args.size());
        return argv;
    });
}
