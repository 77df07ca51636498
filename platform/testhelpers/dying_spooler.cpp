// A second process for the tests of jobs left behind: starts a document of the given datatype on
// a printer of the machine root named by PLV_ROOT, writes a few bytes to it and dies without
// ending it, as a killed application does. Its job's id goes to standard output first.
//
//   dying_spooler <printer name> <datatype>
//
// Exit status 0 when it died as planned, 1 when the printer does not open or the document does
// not start, 2 for wrong arguments.

#include "platform/spooler.h"
#include "platform/utf.h"

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(PlvUtf8ToUtf16(argv[1]).c_str(), &printer, nullptr)) return 1;
    std::u16string name = u"Left behind", datatype = PlvUtf8ToUtf16(argv[2]);
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (job == 0) return 1;
    char bytes[] = "half a job";
    DWORD written = 0;
    (void)WritePrinter(printer, bytes, sizeof bytes - 1, &written);
    std::printf("%lu\n", static_cast<unsigned long>(job));
    std::fflush(stdout);
    ::_exit(0);
}
