#pragma once
// Helpers shared by the tests of every folder.

#include "platform/types.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace plvtest {

// The fresh machine root of the running test (the value of PLV_ROOT).
std::string Root();

// Whole-file helpers over host paths; a missing file reads as empty with ok == false.
std::string ReadHostFile(const std::string& path, bool* ok = nullptr);
void WriteHostFile(const std::string& path, std::string_view bytes);

// Compares bytes with golden bytes; on a difference it fails with the first differing offset
// and a hex dump of both around it.
::testing::AssertionResult BytesEqual(std::span<const BYTE> actual, std::span<const BYTE> expected);
::testing::AssertionResult BytesEqual(std::string_view actual, std::string_view expected);

// The path of a program built beside the tests (helper binaries for multi-process tests).
std::string BuiltProgram(const std::string& relativePath);

// Runs `command` through the shell: what it writes on its standard output, byte for byte, and
// its exit status in *status (-1 when it could not start or did not exit by itself).
std::string RunCommand(const std::string& command, int* status);

// Registers a window class of this name with the default window procedure unless one of that
// name is registered already: for tests whose windows only need to exist under a class name of
// their own (a window needs a registered class, and every test starts without its own classes).
void RegisterPlainClass(const char16_t* name);

// Stops the platform's clock ("WallClock") at this local time: month 1 to 12, the year in full.
void FixWallClock(int year, int month, int day, int hour, int minute, int second = 0);

// How long a test waits at most for another thread or process to move: CI runs on loaded
// machines, where a start or a turn can take seconds.
inline constexpr std::chrono::milliseconds kLongWait = std::chrono::minutes(2);

// Waits until `happened` answers true, asking again every millisecond or so, for at most
// `bound`; answers whether it happened. The way a test waits for another thread or process to
// move: for the event itself, never for a fixed time.
bool WaitUntil(const std::function<bool()>& happened, std::chrono::milliseconds bound = kLongWait);

} // namespace plvtest
