/*
 * Keeps a pointer to the program object, set by its constructor, and drives it from the entry:
 * start, run, exit. The object must exist before AfxWinMain is called.
 */
#include "platform/winapp.h"

#include "platform/process.h"

namespace {

CWinApp* g_app = nullptr;

} // namespace

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    // A later object may have taken the place; only the registered one clears it.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

LPCWSTR PlvCommandLineArguments(LPCWSTR commandLine)
{
    // The answer points into the caller's text and lives as long as it does.
    if (!commandLine) return u"";
    const WCHAR* p = commandLine;
    if (*p == u'"') {
        // A quoted program name ends at the closing quote.
        ++p;
        while (*p && *p != u'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != u' ' && *p != u'\t') ++p;
    }
    while (*p == u' ' || *p == u'\t') ++p;
    return p;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPCWSTR cmdLine, int showCommand)
{
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    // Set before InitInstance, which may already read them.
    app->m_hInstance = instance;
    app->m_lpCmdLine = cmdLine ? cmdLine : PlvCommandLineArguments(GetCommandLineW());
    app->m_nCmdShow = showCommand;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
