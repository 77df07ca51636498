#pragma once
// The program object of the class library's application framework, at its least.
//
// A program defines one object of a class derived from CWinApp (it registers itself when it is
// built, and AfxGetApp answers it); the program's entry hands over to AfxWinMain, which calls
// InitInstance and then, when it answers TRUE, Run; when InitInstance answers FALSE, the program
// ends through ExitInstance. Run waits for the program's window messages until it is told to
// quit and then calls ExitInstance; a program without windows has no messages to wait for, so
// here Run goes straight to ExitInstance. The answer of ExitInstance is the program's exit code.
//
// Dialog-based programs run their dialog from InitInstance and answer FALSE, so that the
// program ends when the dialog ends.

#include "platform/types.h"

class CWinApp
{
public:
    // `appName` (borrowed, may be null) names the program in its messages.
    explicit CWinApp(LPCWSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Starts the program: TRUE to go on with Run, FALSE to end (ExitInstance is still called).
    virtual BOOL InitInstance();
    // The program's message loop; ends through ExitInstance.
    virtual int Run();
    // Ends the program; answers its exit code (0 here).
    virtual int ExitInstance();

    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    // The command line after the program's name and the blanks that follow it (set by
    // AfxWinMain, valid while the program runs).
    LPCWSTR m_lpCmdLine = u"";
    int m_nCmdShow = 0;
};

// The program object, null before one is built and after it is destroyed.
CWinApp* AfxGetApp();

// Runs the program object (see above) and answers the exit code; -1 when there is none. A null
// `cmdLine` takes the arguments of GetCommandLineW (platform/process.h): what follows the
// program's name, as CommandLineToArgvW ends it, without the blanks before the first argument.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPCWSTR cmdLine, int showCommand);

// The part of a command line after the program's name, without the blanks before the first
// argument: the arguments that a program's entry is given.
LPCWSTR PlvCommandLineArguments(LPCWSTR commandLine);
