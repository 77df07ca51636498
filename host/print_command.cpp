#include "host/print_command.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/foundation/strings.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/shell/COemPDEVUni.h"
#include "render/shell/oem_hooks.h"

#include "host/emf_drawing.h"
#include "host/emf_player.h"
#include "host/image_page.h"
#include "host/error_text.h"
#include "host/sample_settings.h"

#include "platform/ddi.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plvhost {

namespace {

// A metafile larger than this is refused before it is read.
constexpr std::uintmax_t kLargestEmf = 64u << 20;

void PrintPaper(const char* title, const XLPaperGeometry& p)
{
    auto mm = [](DWORD units) { return units * 25.4 / 18432.0; };
    std::printf("%s: \"%s\" form \"%s\", %.1f x %.1f mm, imageable %.1f, %.1f to %.1f, %.1f mm%s%s, device paper %s\n",
                title, p.paperKeyword, Zqpf::WStringToUtf8(p.formName).c_str(), mm(p.width), mm(p.height), mm(p.left),
                mm(p.top), mm(p.right), mm(p.bottom), p.rotated ? ", turned for landscape" : "",
                p.fromDefaults ? ", from the defaults" : "",
                p.devicePaper ? std::to_string(p.devicePaper->key).c_str() : "none");
}

void PrintAnswers(const GDIINFO& g, const DEVINFO& d)
{
    std::printf("GDIINFO: version 0x%x, technology %u, size %u x %u mm, %u x %u pixels, %u bits a pixel, %u colours, "
                "%u x %u dpi, text caps 0x%x, offset %d, %d, paper %d x %d pixels, halftone pattern %u, output "
                "format %u\n",
                g.ulVersion, g.ulTechnology, g.ulHorzSize, g.ulVertSize, g.ulHorzRes, g.ulVertRes, g.cBitsPixel,
                g.ulNumColors, g.ulLogPixelsX, g.ulLogPixelsY, g.flTextCaps, g.ptlPhysOffset.x, g.ptlPhysOffset.y,
                g.szlPhysSize.cx, g.szlPhysSize.cy, g.ulHTPatternSize, g.ulHTOutputFormat);
    std::printf("DEVINFO: graphics caps 0x%x, %u device fonts, dither format %u, default palette %s\n",
                d.flGraphicsCaps, d.cFonts, d.iDitherFormat, d.hpalDefault ? "made" : "none");
}

} // namespace

int RunPrintCommand(const std::vector<std::string>& arguments, const std::string& output)
{
    // "--truetype MODE" among the files: how TrueType faces are printed.
    std::vector<std::string> files;
    SHORT trueType = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--truetype") {
            files.push_back(arguments[i]);
            continue;
        }
        const std::string mode = i + 1 < arguments.size() ? arguments[++i] : "";
        if (mode == "substitute") trueType = 3;
        else if (mode == "download") trueType = 2;
        else if (mode == "bitmap") trueType = 1;
        else {
            std::fprintf(stderr, "plvhost: --truetype takes substitute, download or bitmap, not \"%s\"\n", mode.c_str());
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "plvhost: --print needs FILE.emf and -o JOB\n");
        return 2;
    }
    // Every file is read and checked before the job starts.
    std::vector<CEmfSummary> pages;
    std::vector<std::vector<BYTE>> contents;
    // A PNG or JPEG file is one page of its picture; an empty picture marks a metafile's page.
    std::vector<CPicture> pictures;
    for (const std::string& file : files) {
        std::error_code code;
        const std::uintmax_t size = std::filesystem::file_size(file, code);
        if (code || size > kLargestEmf) {
            std::fprintf(stderr, "plvhost: %s cannot be read%s\n", file.c_str(),
                         code ? "" : " (larger than 64 MiB)");
            return 1;
        }
        std::ifstream in(file, std::ios::binary);
        const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CEmfSummary summary;
        std::string error;
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "plvhost: %s cannot be read\n", file.c_str());
            return 1;
        }
        CPicture picture;
        if (ImageKind(bytes) != EImageKind::None) {
            if (!DecodePicture(bytes, &picture, &error)) {
                std::fprintf(stderr, "plvhost: %s cannot be printed: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        } else if (!WalkEmf(bytes, &summary, &error)) {
            std::fprintf(stderr, "plvhost: %s is not an enhanced metafile: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        pages.push_back(summary);
        contents.push_back(picture.width ? std::vector<BYTE>{} : bytes);
        pictures.push_back(std::move(picture));
    }
    const std::filesystem::path target = std::filesystem::absolute(output);

    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error, std::make_unique<Zqpf::CDeviceModelMgrDdm>())) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    if (trueType) sample.Devmode()->dmTTOption = trueType;
    // The renderer freezes the TrueType option (parameter 17) with the job's other captured
    // values at the document start; the application's DEVMODE value is what it freezes.
    auto freezeTrueType = [&](XLPDEV* pdev) {
        for (XLParamOverride* o = pdev->overrides; trueType && o->id != 0; ++o)
            if (o->id == 17) {
                o->active = 1;
                o->value = static_cast<DWORD>(trueType);
            }
    };
    COemPDEVUni plugin;
    plugin.m_pDeviceModel = &sample.Manager();
    plugin.m_hPrinter = sample.Printer();
    DEVOBJ device{};
    device.dwSize = sizeof device;
    device.pdevOEM = &plugin;
    device.hEngine = &device;
    device.hPrinter = sample.Printer();
    device.pPublicDM = sample.Devmode();
    SURFOBJ surface{};
    surface.dhpdev = &device;
    GDIINFO gdi{};
    DEVINFO dev{};
    XLPDEV* context = OEMEnablePDEV(&plugin, sample.Devmode(), 0, nullptr, sizeof gdi, &gdi, sizeof dev, &dev,
                                    &device, nullptr);
    if (!context) {
        std::fprintf(stderr, "plvhost: the renderer context of the sample printer cannot be made\n");
        return 1;
    }
    PrintAnswers(gdi, dev);
    PrintPaper("Input paper", context->inputPaper);
    PrintPaper("Output paper", context->outputPaper);

    // The job goes to a file beside the target and takes its place only when it is whole.
    const std::filesystem::path partial = target.string() + ".partial";
    const std::u16string windowsPath = PlvWindowsPath(partial.string());
    std::u16string documentName = Zqpf::Utf8ToWString(std::filesystem::path(files.front()).filename().string());
    DOC_INFO_1W info{documentName.data(), const_cast<WCHAR*>(windowsPath.c_str()), nullptr};
    const DWORD jobId = StartDocPrinterW(sample.Printer(), 1, reinterpret_cast<BYTE*>(&info));
    if (!jobId) {
        std::fprintf(stderr, "plvhost: the spooler refused the job: %s\n", ErrorText(GetLastError()).c_str());
        OEMDisablePDEV(&plugin);
        return 1;
    }
    bool ok = OEMStartDoc(&surface, documentName.c_str(), jobId) != FALSE;
    if (ok) freezeTrueType(context);
    std::set<DWORD> named;
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        ok = OEMStartPage(&surface) != FALSE;
        CEmfPlayback playback;
        std::string playError;
        if (ok && pictures[i].width) {
            if (!PlayPicture(pictures[i], &surface, static_cast<LONG>(gdi.ulHorzRes), static_cast<LONG>(gdi.ulVertRes)))
                std::fprintf(stderr, "plvhost: %s: the renderer refused its picture\n", files[i].c_str());
        } else if (ok && !PlayEmf(contents[i], &surface, static_cast<LONG>(gdi.ulLogPixelsX), gdi.ptlPhysOffset, &named,
                           &playback, &playError)) {
            std::fprintf(stderr, "plvhost: %s cannot be played: %s\n", files[i].c_str(), playError.c_str());
            ok = false;
        }
        if (ok && playback.failed)
            std::fprintf(stderr, "plvhost: %s: the renderer refused %lu of its %lu drawing calls\n", files[i].c_str(),
                         static_cast<unsigned long>(playback.failed), static_cast<unsigned long>(playback.played));
        ok = ok && OEMSendPage(&surface);
    }
    const bool ended = OEMEndDoc(&surface, ok ? 0 : ED_ABORTDOC) != FALSE;
    OEMDisablePDEV(&plugin);
    if (!ok || !ended) {
        AbortPrinter(sample.Printer());
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        std::fprintf(stderr, "plvhost: the job could not be written\n");
        return 1;
    }
    if (!EndDocPrinter(sample.Printer())) {
        std::fprintf(stderr, "plvhost: the spooler could not end the job: %s\n", ErrorText(GetLastError()).c_str());
        return 1;
    }
    std::error_code code;
    std::filesystem::rename(partial, target, code);
    if (code) {
        std::fprintf(stderr, "plvhost: %s cannot be written: %s\n", output.c_str(), code.message().c_str());
        std::filesystem::remove(partial, code);
        return 1;
    }
    std::printf("Printed %zu page%s into %s\n", pages.size(), pages.size() == 1 ? "" : "s", output.c_str());
    return 0;
}

} // namespace plvhost
