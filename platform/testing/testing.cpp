/*
 * Helpers shared by the tests: host files, byte comparison, child programs, window classes and
 * time. They are mostly independent functions that meet in process state: Root and BuiltProgram
 * read the environment afresh on each call, while RegisterPlainClass and FixWallClock change what
 * the platform code sees afterwards.
 */
#include "platform/testing/testing.h"

#include "platform/settings.h"

#include "platform/window.h"

#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace plvtest {

std::string Root()
{
    const char* r = std::getenv("PLV_ROOT");
    return r ? r : "";
}

std::string ReadHostFile(const std::string& path, bool* ok)
{
    std::ifstream in(path, std::ios::binary);
    // Tells a file that cannot be opened from an empty one, as both return an empty string.
    if (ok) *ok = static_cast<bool>(in);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteHostFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Stops at the end of the data, so callers may pass a range that runs past it.
std::string HexLine(std::span<const BYTE> bytes, size_t from, size_t to)
{
    std::string s;
    char buf[8];
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x ", bytes[i]);
        s += buf;
    }
    return s;
}

} // namespace

::testing::AssertionResult BytesEqual(std::span<const BYTE> actual, std::span<const BYTE> expected)
{
    const size_t n = std::min(actual.size(), expected.size());
    size_t diff = 0;
    while (diff < n && actual[diff] == expected[diff]) ++diff;
    // When one input is a prefix of the other, the loop ends at the shorter size, which is then
    // reported as the offset.
    if (diff == n && actual.size() == expected.size()) return ::testing::AssertionSuccess();
    // The excerpt starts up to 16 bytes before the difference: offset 40 shows bytes 24 to 55,
    // offset 5 shows 0 to 20.
    const size_t from = diff >= 16 ? diff - 16 : 0;
    return ::testing::AssertionFailure()
           << "bytes differ at offset " << diff << " (0x" << std::hex << diff << std::dec << "); sizes "
           << actual.size() << " and " << expected.size() << "\n  actual   @" << from << ": "
           << HexLine(actual, from, diff + 16) << "\n  expected @" << from << ": "
           << HexLine(expected, from, diff + 16);
}

::testing::AssertionResult BytesEqual(std::string_view actual, std::string_view expected)
{
    return BytesEqual(std::span(reinterpret_cast<const BYTE*>(actual.data()), actual.size()),
                      std::span(reinterpret_cast<const BYTE*>(expected.data()), expected.size()));
}

std::string BuiltProgram(const std::string& relativePath)
{
    const char* bin = std::getenv("PLV_TEST_BINARY_DIR");
#ifdef PLV_BINARY_DIR
    // The environment variable wins over the compiled-in folder; with neither, the path is
    // relative to the current folder.
    if (!bin) bin = PLV_BINARY_DIR;
#endif
    return std::string(bin ? bin : ".") + "/" + relativePath;
}

std::string RunCommand(const std::string& command, int* status)
{
    *status = -1;
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, read);
    const int raw = pclose(pipe);
    // The status stays -1 when the command was ended by a signal or its status could not be read.
    if (raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
    return output;
}

void RegisterPlainClass(const char16_t* name)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(nullptr, name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS; // whatever instance the windows name
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void FixWallClock(int year, int month, int day, int hour, int minute, int second)
{
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // Lets mktime decide whether daylight saving applies, as the fields are local time.
    when.tm_isdst = -1;
    PlvSetSetting("WallClock", std::to_string(static_cast<long long>(std::mktime(&when))));
}

bool WaitUntil(const std::function<bool()>& happened, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!happened()) {
        // Checks once more after the bound, so a condition met while this thread was asleep still
        // counts. Even a zero bound tests it at least once.
        if (std::chrono::steady_clock::now() > end) return happened();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace plvtest
