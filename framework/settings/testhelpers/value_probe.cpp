// Reads feature values of the sample printer through the settings store, as a process of its
// own sees them: the tests run it in their machine root to check that a value saved by one
// process is read back by another. Arguments: the description's main file (a host path), its
// stamp in decimal, the transfer kind to load with, then any number of "--devmode Name=Value"
// (values set in a private DEVMODE part that the store is given before the load, such as
// "PrinterPreference=True" or "DocPropFileName=<path>"), then the features to print, one
// "Feature=value" line each ("Feature=<failed>" when the store gives none).
//
// It also sets values as a process that keeps its settings open a while does: with
// "--set Name=Value" (any number) it reads every value of every store after the load, as a sheet
// shows them, sets the values, waits "--hold MS" milliseconds (0 without), and saves with the
// same kind before it prints. With "--ready PATH --start PATH" it writes the first file once its
// settings store stands and waits for the second before it loads, so that a test can start many
// of them at one moment.
// Exit status 0 on success, 1 on a failure (with a message on stderr), 2 for wrong arguments.

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/private_part.h"

#include "platform/paths.h"
#include "platform/spooler.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: value_probe <description> <stamp> <kind> [--devmode N=V]... feature...\n");
        return 2;
    }
    const Zqpf::CDxdTree tree(PlvWindowsPath(argv[1]).c_str());
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(tree)};
    description.SetStamp(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    const int kind = std::atoi(argv[3]);
    std::vector<std::pair<std::string, std::string>> devmode, sets;
    std::vector<std::string> features;
    std::string ready, start;
    int hold = 0;
    for (int i = 4; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if ((std::strcmp(argv[i], "--devmode") == 0 || std::strcmp(argv[i], "--set") == 0) && more) {
            auto& list = argv[i][2] == 'd' ? devmode : sets;
            const std::string assignment = argv[++i];
            const size_t equals = assignment.find('=');
            if (equals == std::string::npos) return 2;
            list.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
        } else if (std::strcmp(argv[i], "--hold") == 0 && more) {
            hold = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--ready") == 0 && more) {
            ready = argv[++i];
        } else if (std::strcmp(argv[i], "--start") == 0 && more) {
            start = argv[++i];
        } else {
            features.emplace_back(argv[i]);
        }
    }
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(u"PLV Aurora C4530 MFP", &printer, &all)) {
        std::fprintf(stderr, "the sample printer does not open\n");
        return 1;
    }
    int status = 0;
    {
        Zqpf::CPrinterDriverSettings settings(&description, printer, nullptr);
        std::vector<BYTE> part(Zqpf::kPrivatePartHeaderSize + settings.GetStore(0)->GetRequiredSize(), 0);
        const DWORD size = static_cast<DWORD>(part.size());
        std::memcpy(part.data(), &size, 4);
        std::memcpy(part.data() + 4, &Zqpf::kPrivatePartSignature, 4);
        settings.AttachPrivatePart(part.data());
        for (const auto& [name, value] : devmode)
            if (FAILED(settings.SetValue(nullptr, 0, name.c_str(), value.c_str()))) status = 1;
        if (!ready.empty()) {
            if (FILE* out = std::fopen(ready.c_str(), "w")) std::fclose(out);
        }
        if (!start.empty()) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!std::filesystem::exists(start) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        settings.LoadSettings(printer, kind);
        if (!sets.empty()) {
            for (int i = 0; i < Zqpf::CPrinterDriverSettings::kStoreCount; ++i)
                for (const auto& item : settings.GetStore(i)->GetItems()) {
                    const char* text = nullptr;
                    (void)settings.GetValue(nullptr, 0, item.first.c_str(), &text);
                }
            for (const auto& [name, value] : sets)
                if (FAILED(settings.SetValue(nullptr, 0, name.c_str(), value.c_str()))) {
                    std::fprintf(stderr, "%s does not take %s\n", name.c_str(), value.c_str());
                    status = 1;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            settings.SaveSettings(printer, kind);
        }
        for (const std::string& feature : features) {
            const char* text = nullptr;
            const bool ok = SUCCEEDED(settings.GetValue(nullptr, 0, feature.c_str(), &text));
            std::printf("%s=%s\n", feature.c_str(), ok ? text : "<failed>");
        }
    }
    ClosePrinter(printer);
    return status;
}
