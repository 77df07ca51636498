// A second process for the tests of the printer's data lock: takes the lock of one printer of
// the machine root named by PLV_ROOT, writes "locked" to the file given, then holds the lock
// until its standard input ends (or the process is killed).
//
//   printer_data_locker <printer name> <file to write "locked" into>
//
// Exit status 0 after releasing the lock, 1 when the printer does not open or the lock cannot
// be taken, 2 for wrong arguments.

#include "platform/printer_data_lock.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(PlvUtf8ToUtf16(argv[1]).c_str(), &printer, nullptr)) return 1;
    int status = 0;
    {
        CPlvPrinterDataLock lock(printer);
        if (lock.IsHeld()) {
            if (FILE* out = std::fopen(argv[2], "w")) {
                std::fputs("locked", out);
                std::fclose(out);
            }
            while (std::getchar() != EOF) {
            }
        } else {
            status = 1;
        }
    }
    ClosePrinter(printer);
    return status;
}
