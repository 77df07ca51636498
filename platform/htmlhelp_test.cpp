/*
 * Exercises the help function by the route a program takes, from the registered server path
 * through the loaded module to the exported ordinal, and then checks the windows it opens and the
 * calls it records. Each test starts with FindHelp and stops if that gives null. The test of files
 * and types counts the recorded calls exactly, so the records must be empty when it begins.
 */
#include "platform/htmlhelp.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/testhelpers/message_log.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The help function as programs find it: the server path of the control's class, then ordinal 15.
HTMLHELPW_PROC FindHelp()
{
    const std::u16string key = u"CLSID\\" + std::u16string(kHtmlHelpClsid) + u"\\InprocServer32";
    HKEY server = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &server) != ERROR_SUCCESS) return nullptr;
    WCHAR path[260] = {};
    DWORD size = sizeof(path);
    DWORD type = 0;
    const LSTATUS read = RegQueryValueExW(server, u"", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(server);
    if (read != ERROR_SUCCESS || type != REG_SZ) return nullptr;
    HMODULE module = LoadLibraryW(path);
    if (!module) return nullptr;
    // An ordinal is passed in place of the name pointer, as a value that fits in the low 16 bits.
    FARPROC proc = GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kHtmlHelpOrdinal)));
    return reinterpret_cast<HTMLHELPW_PROC>(reinterpret_cast<void (*)()>(proc));
}

TEST(PlvHtmlHelpTest, ProgramsFindItWhereTheMachineRegisteredIt)
{
    const HTMLHELPW_PROC help = FindHelp();
    ASSERT_TRUE(help);
    HMODULE module = GetModuleHandleW(u"hhctrl.ocx");
    ASSERT_TRUE(module);
    // The export by name and the one by ordinal must be the same function. Both are cast to one
    // plain function pointer type, as their own types differ.
    EXPECT_EQ(reinterpret_cast<void (*)()>(GetProcAddress(module, "HtmlHelpW")), reinterpret_cast<void (*)()>(help));
    // Cleared first, so that the error checked below can only come from the failed look-up of
    // ordinal 14, next to the registered 15.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(14))), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

// One window per file and window type: shown, reused, found, and closed with the others.
TEST(PlvHtmlHelpTest, HelpWindowsByFileAndType)
{
    const HTMLHELPW_PROC help = FindHelp();
    ASSERT_TRUE(help);
    HWND caller = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND main = help(caller, u"C:\\Help\\Plv.chm::/paper.htm", HH_DISPLAY_TOPIC, 0);
    ASSERT_TRUE(main);
    WCHAR cls[32];
    GetClassNameW(main, cls, 32);
    EXPECT_EQ(std::u16string(cls), u"HH Parent");
    EXPECT_EQ(plvtest::WindowText(main), u"C:\\Help\\Plv.chm - /paper.htm");
    EXPECT_EQ(GetWindowThreadProcessId(main, nullptr), GetCurrentThreadId());
    // The topic comes through the data argument this time. The window is matched by the upper-case
    // file name, while its new title keeps the spelling of this latest call.
    EXPECT_EQ(help(caller, u"c:\\help\\plv.CHM", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(u"/finish.htm")), main)
        << "the same file, whatever its case: the same window";
    EXPECT_EQ(plvtest::WindowText(main), u"c:\\help\\plv.CHM - /finish.htm");
    HWND other = help(caller, u"C:\\Help\\Plv.chm>popup", HH_DISPLAY_TOPIC, 0);
    EXPECT_TRUE(other);
    EXPECT_NE(other, main) << "another window type";
    EXPECT_EQ(help(nullptr, u"C:\\Help\\Plv.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"main")), main);
    EXPECT_EQ(help(nullptr, u"C:\\Help\\Plv.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"popup")), other);
    // This file was never displayed, so asking for its handle must not open a window.
    EXPECT_EQ(help(nullptr, u"C:\\Help\\Other.chm", HH_GET_WIN_HANDLE, 0), nullptr);
    EXPECT_EQ(help(caller, u"C:\\Help\\Plv.chm", HH_HELP_CONTEXT, 42), nullptr) << "recorded only";

    // Both windows belong to this thread and are destroyed within the call, so the checks below
    // need no message loop.
    EXPECT_EQ(help(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(other));
    EXPECT_EQ(help(nullptr, u"C:\\Help\\Plv.chm", HH_GET_WIN_HANDLE, 0), nullptr);

    const std::vector<PlvHtmlHelpCall> calls = PlvHtmlHelpCalls();
    // Three displays, three handle queries, one context call, one close-all and the final query
    // make nine; calls that answered null are counted too.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].caller, caller);
    EXPECT_EQ(calls[0].file, u"C:\\Help\\Plv.chm");
    EXPECT_EQ(calls[0].topic, u"/paper.htm");
    EXPECT_EQ(calls[0].window, u"main");
    EXPECT_EQ(calls[0].answer, main);
    EXPECT_EQ(calls[1].topic, u"/finish.htm");
    EXPECT_EQ(calls[2].window, u"popup");
    EXPECT_EQ(calls[6].command, HH_HELP_CONTEXT);
    EXPECT_EQ(calls[7].command, HH_CLOSE_ALL);
    DestroyWindow(caller);
}

// A help window belongs to the thread that asked for it and goes with it.
TEST(PlvHtmlHelpTest, AWindowOfAnotherThread)
{
    const HTMLHELPW_PROC help = FindHelp();
    ASSERT_TRUE(help);
    HWND opened = nullptr;
    DWORD thread = 0;
    // The join lets the thread end, and its windows with it, before the checks below, and keeps
    // the captured locals alive while it runs.
    std::thread([&] {
        opened = help(nullptr, u"C:\\Help\\Plv.chm", HH_DISPLAY_TOPIC, 0);
        thread = GetCurrentThreadId();
        EXPECT_EQ(GetWindowThreadProcessId(opened, nullptr), thread);
    }).join();
    EXPECT_FALSE(IsWindow(opened)) << "gone with its thread";
    // Nothing closed this window through the help function, so its entry is still listed; the
    // look-up finds the handle dead, drops the entry and answers null.
    EXPECT_EQ(help(nullptr, u"C:\\Help\\Plv.chm", HH_GET_WIN_HANDLE, 0), nullptr);
}

} // namespace
