#pragma once
// Opening a file with the shell (ShellExecuteW). This machine has no file associations and no
// one at its screen: the shell only records what it was asked to open, as the machine's record
// (HKEY_CURRENT_USER "Software\PlvShellExecute", one key per request in order), so that a test
// sees what the programs it started asked for as well as its own.

#include "platform/types.h"
#include "platform/window.h"

#include <string>
#include <vector>

inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_PNF = 3;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Records the request and answers a value above 32 when the file (relative to `directory`, else
// to the current folder) exists; SE_ERR_FNF when it does not, SE_ERR_PNF when its folder is
// missing (nothing is recorded then). A URL (a scheme of two or more characters and a colon) is
// recorded as given and answered above 32 when its scheme is one the machine's browser or mail
// program takes ("http", "https", "ftp", "mailto", in any case); any other scheme answers
// SE_ERR_NOASSOC and is not recorded.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);

struct PlvShellExecuteRecord
{
    std::u16string verb;
    std::u16string file; // full Windows path
    std::u16string parameters;
    int show = 0;
};
// The requests recorded on this machine root, oldest first.
std::vector<PlvShellExecuteRecord> PlvShellExecuteRecords();
