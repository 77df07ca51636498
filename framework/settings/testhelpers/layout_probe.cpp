// Prints the layout of every settings store of the sample printer, as a process of its own sees
// it: the tests run it in their machine root to check that separate processes lay the stores out
// alike. Arguments: the description's main file (a host path) and its stamp in decimal.
// Exit status 0 on success, 1 on a failure (with a message on stderr).

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/settings/CPrinterDriverSettings.h"

#include "platform/paths.h"
#include "platform/spooler.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: layout_probe <description> <stamp>\n");
        return 1;
    }
    const Zqpf::CDxdTree tree(PlvWindowsPath(argv[1]).c_str());
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(tree)};
    description.SetStamp(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(u"PLV Aurora C4530 MFP", &printer, &all)) {
        std::fprintf(stderr, "the sample printer does not open\n");
        return 1;
    }
    int status = 0;
    {
        const Zqpf::CPrinterDriverSettings settings(&description, printer, nullptr);
        if (!settings.IsInitialized()) status = 1;
        for (int i = 0; i < Zqpf::CPrinterDriverSettings::kStoreCount; ++i) {
            const Zqpf::CPreservation& store = *settings.GetStore(i);
            std::printf("store %d: %u bytes\n", i, store.GetRequiredSize());
            for (const Zqpf::CFeatureLayoutEntry& e : store.GetLayout())
                std::printf("  %s offset %u count %u size %u type 0x%02x\n",
                            description.GetValueByIndex(static_cast<DWORD>(e.featureIndex)), e.offset,
                            e.count, e.elementSize, e.type);
        }
    }
    ClosePrinter(printer);
    return status;
}
