#pragma once
// The running process as the system describes it: pseudo-handles of the current process and
// thread, the command line and its split into arguments.
//
// The command line is the setting "CommandLine" (platform/settings.h) when it is set, else the
// host process's own arguments: the executable as a Windows path (PlvWindowsPath of
// /proc/self/exe when argv[0] names no file), then each further argument, every one quoted by
// the rules that CommandLineToArgvW reverses.

#include "platform/types.h"

// The pseudo-handles that stand for the calling process and thread; they need no closing
// (CloseHandle refuses them).
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// The command line (see above). The text stays valid for the life of the process, also after
// the setting changes (a changed setting gives a new text).
LPWSTR GetCommandLineW();

// Splits a command line into arguments by the system's rules: the first argument (the program)
// ends at the next blank, or at the closing quote when it starts with one, and takes
// backslashes as they are; in the others, blanks outside quotes separate, 2n backslashes
// before a quote give n backslashes and the quote toggles quoting, 2n + 1 backslashes before a
// quote give n backslashes and a literal quote, and inside quotes two quotes in a row give one
// literal quote while the quoting goes on. An empty command line (or null) gives one argument, the
// executable's path. Answers an array of *numArgs pointers followed by the texts in one block from
// LocalAlloc, which the caller frees with LocalFree (platform/memory.h); null with ERROR_INVALID_PARAMETER
// when numArgs is null.
LPWSTR* CommandLineToArgvW(LPCWSTR cmdLine, int* numArgs);
