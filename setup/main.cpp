// plvsetup: the installer of the driver package, a wizard of five pages.
//
//   plvsetup
//
// It takes no arguments. The package it installs from is the folder of the program itself.
// Message boxes are shown on the standard error, as no one sees this machine's screen; with
// nobody to answer it, the wizard ends on its first page as an Escape would.

#include "setup/wizard/CplvsetupApp.h"

#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/utf.h"

#include <cstdio>

namespace {

Setup::CplvsetupApp theApp;

} // namespace

int main()
{
    PlvSetMessageBoxObserver([](const PlvMessageBoxRecord& box, int) {
        std::fprintf(stderr, "plvsetup: message box \"%s\": %s\n", PlvUtf16ToUtf8(box.caption).c_str(),
                     PlvUtf16ToUtf8(box.text).c_str());
    });
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, 1);
}
