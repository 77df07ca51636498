// A second process for the mutex tests: creates a named mutex of the machine root named by
// PLV_ROOT (owning it when asked), writes the last error of the creation to the file given, then
// holds the mutex until its standard input ends (or the process is killed), releases what it
// owns and ends.
//
//   mutex_holder <name> <own|hold> <file to write the creation's last error into>
//
// Exit status 0 after closing the mutex, 1 when it cannot be created, 2 for wrong arguments.

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/utf.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const bool own = std::strcmp(argv[2], "own") == 0;
    HANDLE mutex = CreateMutexW(nullptr, own, PlvUtf8ToUtf16(argv[1]).c_str());
    const DWORD error = GetLastError();
    if (FILE* out = std::fopen(argv[3], "w")) {
        std::fprintf(out, "%lu", static_cast<unsigned long>(error));
        std::fclose(out);
    }
    if (!mutex) return 1;
    while (std::getchar() != EOF) {
    }
    if (own) ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
