#include "host/print_command.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/features/CFeature_PlugIn.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "ui/docevent/docprop/CDocPropFile.h"

#include "host/check_command.h"
#include "host/despool_command.h"
#include "host/driver_in_process.h"
#include "host/emf_drawing.h"
#include "host/emf_player.h"
#include "host/error_text.h"
#include "host/image_page.h"
#include "host/message_boxes.h"
#include "host/postscript_core.h"
#include "host/print_core.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/paper_fields.h"
#include "host/render_plugin.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"
#include "host/settings_command.h"
#include "host/spooled_job.h"

#include "models/sample_model.h"

#include "platform/ddi.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/jpeg_codec.h"
#include "platform/machine_lock.h"
#include "platform/paths.h"
#include "platform/printer_data_lock.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <random>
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

// --- escapes --------------------------------------------------------------------------------

using Bytes = std::vector<BYTE>;

Bytes Le32(DWORD v)
{
    return Bytes{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                 static_cast<BYTE>(v >> 24)};
}

void Put16(Bytes& b, size_t at, WORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

Bytes GatePacket(WORD command, WORD value)
{
    Bytes b = Le32(8);
    b.resize(8);
    Put16(b, 4, command);
    Put16(b, 6, value);
    return b;
}

bool Number(const std::string& text, long* value)
{
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc{} && last == end;
}

// One escape of the command line: its code, input and output room, and when it is sent (at the
// first page for those that draw).
struct CEscapeCall
{
    std::string shown; // the argument as it is printed: a password's value as "(hidden)"
    ULONG code = 0;
    Bytes input;
    size_t outputSize = 0;
    bool onPage = false;
    // A JPEG sent in pieces.
    Bytes jpeg;
    DWORD jpegWidth = 0, jpegHeight = 0;
};

// An --escape argument as the command prints it: the value of a password never appears.
std::string ShownEscape(const std::string& argument)
{
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (equals != std::string::npos && (name == "owner-password" || name == "billing-password"))
        return name + "=(hidden)";
    return argument;
}

// The names --escape takes; an empty text when `argument` is one, else what is wrong with it.
std::string ParseEscape(const std::string& argument, CEscapeCall* call)
{
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
    const bool hasValue = equals != std::string::npos;
    call->shown = ShownEscape(argument);
    auto text = [&](ULONG code) {
        call->code = code;
        call->input.assign(value.begin(), value.end());
        call->input.push_back(0);
        return std::string();
    };
    long number = 0;
    if (name == "query") {
        if (!Number(value, &number) || number < 0 || number > 0xFFFF) return "query needs a code, as query=17";
        call->code = kXLEscQuerySupport;
        call->input = Le32(static_cast<DWORD>(number));
        return {};
    }
    if (name == "copies") {
        if (!Number(value, &number) || number < 0) return "copies needs a count, as copies=3";
        call->code = kXLEscSetCopyCount;
        call->input = Le32(static_cast<DWORD>(number));
        call->outputSize = 4;
        return {};
    }
    if (name == "technology") {
        if (hasValue) return "technology takes no value";
        call->code = kXLEscGetTechnology;
        call->outputSize = 5;
        return {};
    }
    if (name == "passthrough") {
        if (value.empty() || value.size() % 2) return "passthrough needs pairs of hexadecimal digits, as passthrough=1B45";
        Bytes data;
        for (size_t i = 0; i < value.size(); i += 2) {
            unsigned byte = 0;
            const auto [last, error] = std::from_chars(value.data() + i, value.data() + i + 2, byte, 16);
            if (error != std::errc{} || last != value.data() + i + 2) return "passthrough takes hexadecimal digits only";
            data.push_back(static_cast<BYTE>(byte));
        }
        call->code = kXLEscPassThrough;
        call->input = {static_cast<BYTE>(data.size()), static_cast<BYTE>(data.size() >> 8)};
        call->input.insert(call->input.end(), data.begin(), data.end());
        call->onPage = true;
        return {};
    }
    if (name == "gate") {
        call->code = kXLPescPrivateGate;
        if (value == "open") call->input = GatePacket(kXLGateOpen, 0);
        else if (value == "close") call->input = GatePacket(kXLGateClose, 0);
        else if (value == "identify") {
            call->input = GatePacket(kXLGateIdentify, 0);
            call->outputSize = 4;
        } else
            return "gate takes open, close or identify";
        return {};
    }
    if (name == "page-colour") {
        static const std::pair<const char*, WORD> kModes[] = {
            {"on", 4609}, {"off", 4610}, {"gray", 4611}, {"colour", 4612}, {"job", 4613}};
        for (const auto& [mode, code] : kModes)
            if (value == mode) {
                call->code = kXLPescSetPageColorMode;
                call->input = {static_cast<BYTE>(code), static_cast<BYTE>(code >> 8)};
                return {};
            }
        return "page-colour takes on, off, gray, colour or job";
    }
    if (name == "duplex") {
        static const std::pair<const char*, WORD> kModes[] = {
            {"simplex", 4881}, {"long-edge", 4882}, {"short-edge", 4883}, {"none", 4884}};
        for (const auto& [mode, code] : kModes)
            if (value == mode) {
                call->code = kXLPescLayout;
                call->input = GatePacket(4866, code);
                return {};
            }
        return "duplex takes simplex, long-edge, short-edge or none";
    }
    if (name == "nup") {
        if (!Number(value, &number) || number < 0 || number > 0xFFFF) return "nup needs a count, as nup=2 (0 removes it)";
        call->code = kXLPescLayout;
        call->input = GatePacket(4868, static_cast<WORD>(number));
        return {};
    }
    if (name == "job-owner") return text(kXLPescJobOwner);
    if (name == "account") return text(kXLPescAccountId);
    if (name == "owner-password") return text(kXLPescJobOwnerPassword);
    if (name == "billing") return text(kXLPescBillingId);
    if (name == "billing-password") return text(kXLPescBillingIdPassword);
    if (name == "login") return text(kXLPescLoginName);
    if (name == "document") return text(kXLPescDocName);
    if (name == "paper-offset") {
        const size_t comma = value.find(',');
        long x = 0, y = 0;
        if (comma == std::string::npos || !Number(value.substr(0, comma), &x) || !Number(value.substr(comma + 1), &y))
            return "paper-offset needs X,Y in device pixels, as paper-offset=120,-60";
        call->code = kXLKvlSetPaperOffset;
        call->input = Le32(static_cast<DWORD>(x));
        const Bytes second = Le32(static_cast<DWORD>(y));
        call->input.insert(call->input.end(), second.begin(), second.end());
        call->onPage = true;
        return {};
    }
    if (name == "header-footer") {
        // The user name part and the text part; the rest of the 768 bytes empty.
        call->code = kXLKvlSetHeaderFooter;
        call->input.assign(kXLHeaderFooterSize, 0);
        const std::u16string wide = Zqpf::Utf8ToWString(value);
        for (size_t i = 0; i < wide.size() && i < 63; ++i) Put16(call->input, 16 + 2 * i, wide[i]);
        for (size_t i = 0; i < wide.size() && i < 260; ++i) Put16(call->input, 210 + 2 * i, wide[i]);
        return {};
    }
    if (name == "stamp") {
        if (value != "on" && value != "off") return "stamp takes on or off";
        call->code = kXLKvlStampMode;
        call->input = Le32(value == "on" ? 1 : 0);
        call->outputSize = 4;
        call->onPage = true;
        return {};
    }
    if (name == "jpeg") {
        std::error_code code;
        const std::uintmax_t size = std::filesystem::file_size(value, code);
        if (code || size == 0 || size > kLargestEmf) return "jpeg needs a JPEG file, as jpeg=photo.jpg";
        std::ifstream in(value, std::ios::binary);
        call->jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        PlvJpegImage image;
        std::string error;
        if (!PlvJpegDecode(call->jpeg.data(), call->jpeg.size(), 1u << 26, &image, &error))
            return value + " is no JPEG file: " + error;
        if (image.width > 0xFFFF || image.height > 0xFFFF) return value + " is too large";
        call->jpegWidth = image.width;
        call->jpegHeight = image.height;
        call->code = kXLPescDirectBlt;
        call->onPage = true;
        return {};
    }
    return "\"" + name + "\" is no escape --escape knows";
}

std::string Hex(const BYTE* data, size_t size)
{
    std::string out;
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02X", data[i]);
        out += byte;
    }
    return out;
}

// Sends one escape to the printer DC and prints its answer (and what came back).
void SendEscape(HDC dc, const CEscapeCall& call)
{
    if (call.code == kXLPescDirectBlt) {
        // The JPEG in pieces of at most 64 KiB, at 300, 300 pixels at its own size.
        constexpr DWORD kPiece = 65536;
        const auto total = static_cast<DWORD>(call.jpeg.size());
        DWORD offset = 0;
        WORD id = 0;
        while (offset < total) {
            const DWORD bytes = std::min(kPiece, total - offset);
            Bytes r(112 + bytes, 0);
            Put32(r, 0, static_cast<DWORD>(r.size()));
            Put32(r, 8, 40);
            Put32(r, 12, total);
            Put32(r, 16, offset);
            Put32(r, 20, bytes);
            Put16(r, 24, id);
            Put16(r, 44, 300);
            Put16(r, 46, 300);
            Put16(r, 48, static_cast<WORD>(call.jpegWidth));
            Put16(r, 50, static_cast<WORD>(call.jpegHeight));
            Put16(r, 56, static_cast<WORD>(call.jpegWidth));
            Put16(r, 58, static_cast<WORD>(call.jpegHeight));
            Put32(r, 60, 112);
            Put32(r, 64, 72);
            Put32(r, 68, 0xCC0020);
            Put32(r, 72, 40);
            Put32(r, 76, call.jpegWidth);
            Put32(r, 80, call.jpegHeight);
            Put32(r, 88, 4);
            std::memcpy(r.data() + 112, call.jpeg.data() + offset, bytes);
            const LONG answer = ExtEscape(dc, static_cast<int>(call.code), static_cast<int>(r.size()),
                                          reinterpret_cast<LPCSTR>(r.data()), 0, nullptr);
            std::printf("Escape %s: piece at %lu of %lu bytes answered %ld\n", call.shown.c_str(),
                        static_cast<unsigned long>(offset), static_cast<unsigned long>(bytes), static_cast<long>(answer));
            if (answer <= 0) return;
            id = static_cast<WORD>(answer);
            offset += bytes;
        }
        return;
    }
    Bytes input = call.input;
    Bytes output(call.outputSize, 0);
    const LONG answer = ExtEscape(dc, static_cast<int>(call.code), static_cast<int>(input.size()),
                                  input.empty() ? nullptr : reinterpret_cast<LPCSTR>(input.data()),
                                  static_cast<int>(output.size()),
                                  output.empty() ? nullptr : reinterpret_cast<LPSTR>(output.data()));
    std::string returned;
    if (answer > 0 && !output.empty()) {
        if (call.code == kXLEscGetTechnology)
            returned = std::string(", \"") + reinterpret_cast<const char*>(output.data()) + "\"";
        else if (call.code == kXLPescPrivateGate && output.size() == 4)
            returned = ", \"" + std::string(reinterpret_cast<const char*>(output.data()), 4) + "\"";
        else
            returned = ", output " + Hex(output.data(), output.size());
    }
    std::printf("Escape %s: answered %ld%s\n", call.shown.c_str(), static_cast<long>(answer), returned.c_str());
}

// One page's file as read and checked: a metafile, or a PNG or JPEG file with its picture.
struct CPageFile
{
    std::vector<BYTE> bytes;
    CPicture picture; // decoded for a picture file; empty for a metafile
};

// Reads `file` and checks that it prints as a page; false with the message in *message.
bool ReadPageFile(const std::string& file, CPageFile* page, std::string* message)
{
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code || size > kLargestEmf) {
        *message = file + " cannot be read" + (code ? "" : " (larger than 64 MiB)");
        return false;
    }
    // In one read of the size the file has: a page is up to 64 MiB.
    std::ifstream in(file, std::ios::binary);
    page->bytes.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(page->bytes.data()), static_cast<std::streamsize>(size)) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        *message = file + " cannot be read";
        return false;
    }
    std::string error;
    if (ImageKind(page->bytes) != EImageKind::None) {
        if (DecodePicture(page->bytes, &page->picture, &error)) return true;
        *message = file + " cannot be printed: " + error;
        return false;
    }
    CEmfSummary summary;
    if (WalkEmf(page->bytes, &summary, &error)) return true;
    *message = file + " is not an enhanced metafile: " + error;
    return false;
}

// The parameters the application's overrides reach, with their names.
struct COverridden
{
    WORD id;
    WORD type;
    const char* name;
};
constexpr COverridden kOverridden[] = {
    {12, kXLTypeShort, "copies"},          {16, kXLTypeShort, "duplex"},
    {264, kXLTypeUShort, "N-up order"},    {270, kXLTypeByte, "output colour"},
    {294, kXLTypeUShort, "N-up orientation"}, {295, kXLTypeUShort, "N-up count"},
    {296, kXLTypeUShort, "poster tiles"},  {321, kXLTypeUShort, "page composition"},
};

std::vector<UINT64> OverriddenValues(XLPDEV* context)
{
    std::vector<UINT64> values;
    for (const COverridden& p : kOverridden) values.push_back(XLGetParam(context, p.id, p.type));
    return values;
}

// The partial files beside `target` that runs which died left (their process is gone) are
// removed: only the user's own regular files of the name a run gives them.
void RemoveDeadPartials(const std::filesystem::path& target)
{
    const std::string prefix = target.filename().string() + ".";
    std::error_code code;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !name.ends_with(".partial"))
            continue;
        long pid = 0;
        unsigned tag = 0;
        char tail[16] = {};
        if (std::sscanf(name.c_str() + prefix.size(), "%ld-%8x.%9s", &pid, &tag, tail) != 3 || pid <= 0 ||
            std::string(tail) != "partial")
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st{};
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            std::filesystem::remove(entry.path(), code);
    }
}

// A file name beside `target` that no other run uses; what runs that died left there goes.
std::filesystem::path PartialPath(const std::filesystem::path& target)
{
    RemoveDeadPartials(target);
    std::random_device random;
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld-%08x.partial", static_cast<long>(GetCurrentProcessId()), random());
    return target.string() + tail;
}

// Hands the job's file to the user: the partial file written beside `target` becomes `target`
// when the job was written whole, and goes otherwise, so that a file named on the command line
// is never left cut. False, said on standard error, when the job was not written or the file
// cannot take its name. `bytes` is the file's size when the spooler did not count the job.
bool DeliverJobFile(bool written, bool toFile, const std::filesystem::path& partial,
                    const std::filesystem::path& target, const std::string& output, DWORD* bytes)
{
    if (!written) {
        std::error_code ignored;
        if (toFile) std::filesystem::remove(partial, ignored);
        std::fprintf(stderr, "plvhost: the job could not be written\n");
        return false;
    }
    if (!toFile) return true;
    std::error_code code;
    if (!*bytes) *bytes = static_cast<DWORD>(std::filesystem::file_size(partial, code));
    std::filesystem::rename(partial, target, code);
    if (code) {
        std::fprintf(stderr, "plvhost: %s cannot be written: %s\n", output.c_str(), code.message().c_str());
        std::filesystem::remove(partial, code);
        return false;
    }
    return true;
}

// What a job is made of, as its trailer's job information counts it: the sheet sides it sends
// (PAGEINFO lines), the blank ones among them (MODE[EMPTY]), the sheets (ESTIMATEDSHEETS) and the
// copies the printer makes of it (JOBCOPIES). Not known for a job without that trailer.
struct CJobCounts
{
    bool known = false;
    unsigned sides = 0;
    unsigned blank = 0;
    unsigned sheets = 0;
    unsigned printerCopies = 1;
    // A job sent as a fax (JOBTYPE DIRECTFAX or INTERNETFAX): its sides are the pages sent.
    bool fax = false;
};

CJobCounts CountsOf(const std::vector<BYTE>& job)
{
    CJobCounts counts;
    const std::string_view bytes(reinterpret_cast<const char*>(job.data()), job.size());
    constexpr std::string_view kLine = "@PJL COMMENT ZQJOBINFO ";
    size_t at = bytes.rfind("@PJL COMMENT ZQJOBINFO BEGIN");
    if (at == std::string_view::npos) return counts;
    const auto number = [](std::string_view text) {
        unsigned value = 0;
        (void)std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    while ((at = bytes.find(kLine, at)) != std::string_view::npos) {
        at += kLine.size();
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view item = bytes.substr(at, end - at);
        if (!item.empty() && item.back() == '\r') item.remove_suffix(1);
        if (item.rfind("PAGEINFO=", 0) == 0) {
            ++counts.sides;
            if (item.find("MODE[EMPTY]") != std::string_view::npos) ++counts.blank;
        } else if (item.rfind("ESTIMATEDSHEETS=", 0) == 0) {
            counts.sheets = number(item.substr(16));
        } else if (item == "JOBTYPE=DIRECTFAX" || item == "JOBTYPE=INTERNETFAX") {
            counts.fax = true;
        } else if (item.rfind("JOBCOPIES=", 0) == 0) {
            counts.printerCopies = std::max(1u, number(item.substr(10)));
        } else if (item == "END") {
            counts.known = true;
            break;
        }
    }
    return counts;
}

// A job of the printer's that waits in its queue, not delivered: the newest of the document's
// page-stream jobs from `first` on. False when there is none.
bool WaitingJob(HANDLE printer, const std::u16string& document, DWORD first, DWORD* id)
{
    DWORD needed = 0, count = 0;
    std::vector<BYTE> buffer;
    while (!EnumJobsW(printer, 0, 0xFFFF, 1, buffer.empty() ? nullptr : buffer.data(),
                      static_cast<DWORD>(buffer.size()), &needed, &count)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
        buffer.assign(needed, 0);
    }
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    bool found = false;
    for (DWORD i = 0; i < count; ++i) {
        const std::u16string type = jobs[i].pDatatype ? jobs[i].pDatatype : u"";
        if (jobs[i].JobId < first || type.rfind(u"NT EMF ", 0) == 0 || (jobs[i].Status & JOB_STATUS_PRINTED) ||
            document != (jobs[i].pDocument ? jobs[i].pDocument : u""))
            continue;
        if (!found || jobs[i].JobId > *id) *id = jobs[i].JobId;
        found = true;
    }
    return found;
}

// A job printed: what the command says of it.
struct CPrinted
{
    size_t pages = 0;
    // The copies the job's settings ask (the driver's or the printer's).
    int copies = 1;
    // -o FILE as given; empty: the printer's port.
    std::string output;
    HANDLE printer = nullptr;
    std::u16string document;
    DWORD jobId = 0;
    // The form file a form-registration job wrote; empty for any other job.
    std::string form;
};

// Says what was made and where it went: the pages, the copies, the sheet sides (and the blank
// ones) and sheets the job's trailer counts, and the job's file, the printer's port with whether
// the job was delivered or waits in the queue, or the form file a form job wrote.
void ReportPrinted(const CPrinted& job)
{
    std::vector<BYTE> bytes;
    DWORD waiting = 0;
    const bool queued = job.output.empty() && job.printer && WaitingJob(job.printer, job.document, job.jobId, &waiting);
    if (!job.output.empty()) {
        std::ifstream in(job.output, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (queued) {
        (void)PlvReadSpooledJob(job.printer, waiting, &bytes);
    }
    const CJobCounts counts = CountsOf(bytes);
    std::vector<std::string> made;
    if (job.copies > 1)
        made.push_back(std::to_string(job.copies) + " copies" + (counts.printerCopies > 1 ? " made by the printer" : ""));
    // A fax sends its sides as pages, a cover page the fax library asked for before the
    // document's pages.
    const bool fax = counts.known && counts.fax;
    const bool cover = fax && counts.sides == job.pages + 1;
    if (fax) {
        made.push_back(std::to_string(counts.sides) + " page" + (counts.sides == 1 ? "" : "s") + " sent");
    } else if (counts.known &&
               (counts.sides != job.pages || counts.blank || (counts.sheets && counts.sheets != counts.sides))) {
        made.push_back(std::to_string(counts.sides) + " sheet side" + (counts.sides == 1 ? "" : "s") +
                       (counts.blank ? " (" + std::to_string(counts.blank) + " of them blank)" : ""));
        if (counts.sheets) made.push_back(std::to_string(counts.sheets) + " sheet" + (counts.sheets == 1 ? "" : "s"));
    }
    if (!job.form.empty()) made.push_back("its first page kept as the form file " + job.form + ", nothing sent to the printer");
    std::string what;
    for (const std::string& part : made) what += (what.empty() ? ": " : ", ") + part;
    const std::string plural = std::string(job.pages == 1 ? "" : "s") + (cover ? " and a fax cover page" : "");
    if (!job.output.empty()) {
        std::printf("Printed %zu page%s into %s%s\n", job.pages, plural.c_str(), job.output.c_str(), what.c_str());
        return;
    }
    std::string port;
    if (job.printer) {
        Zqpf::CPrinterInfo info(job.printer, 2);
        if (info.Update() && info.GetInfo2() && info.GetInfo2()->pPortName)
            port = " " + Zqpf::WStringToUtf8(info.GetInfo2()->pPortName);
    }
    if (queued)
        std::printf("Printed %zu page%s for the printer's port%s%s; the job waits in the queue as job %lu: no device "
                    "takes the port's jobs\n",
                    job.pages, plural.c_str(), port.c_str(), what.c_str(), static_cast<unsigned long>(waiting));
    else
        std::printf("Printed %zu page%s to the printer's port%s%s, delivered\n", job.pages, plural.c_str(), port.c_str(),
                    what.c_str());
}

// The copies the job's settings ask.
int CopiesOf(Zqpf::CDeviceModelMgr& manager)
{
    INT copies = 1;
    return manager.GetOptionInt("Copies", copies) == S_OK && copies > 1 ? copies : 1;
}

// The form file a form-registration job of `manager`'s settings writes, as the settings name
// it (the folder as the user gave it); empty for any other job or a file that was not written.
std::string CapturedForm(Zqpf::CDeviceModelMgr& manager)
{
    std::string type;
    std::u16string folder, name;
    if (manager.GetOptionString("JobType", type) != S_OK || type != "Form" ||
        manager.GetOptionW("FormFolderPath", folder) != S_OK || manager.GetOptionW("FormName", name) != S_OK ||
        name.empty())
        return {};
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    const std::u16string path = folder + name + u".frm";
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    return Zqpf::WStringToUtf8(path);
}

// True when `feature` is the paper, whose setting is the public DEVMODE's paper size ("*DdmMap:"
// 8): the job's DEVMODE carries it to the renderer. (The tray and the orientation are kept by the
// core's own settings, which the job's DEVMODE does not carry here.)
bool IsDevmodePaper(Zqpf::CDeviceModelMgr& manager, const std::string& feature)
{
    std::list<std::string> values;
    if (manager.GetFeatureAttributeString(feature, "*DdmMap:", values) != S_OK || values.empty())
        return false;
    UINT32 id = 0;
    return Zqpf::ParseUInt(values.front().c_str(), &id) && id == 8;
}

// The stores of the user's document settings: the document properties and the document values
// beside the DEVMODE, which the printing preferences keep in the user's key of the printer.
bool IsUserDocumentStore(int store)
{
    return store == 2 || store == Zqpf::CPrinterDriverSettings::kNonDevStore;
}

// Sets `values` through the settings model; then a value the description's rules refuse with
// the job's other settings is refused, as the settings sheet refuses it, before the job starts.
// False, said on standard error, at the first value not taken.
bool SetCheckedByTheRules(Zqpf::CDeviceModelMgr& manager, const std::vector<CAssignment>& values)
{
    for (const CAssignment& set : values)
        if (FAILED(manager.SetOptionString(set.feature, set.value))) {
            std::fprintf(stderr, "plvhost: the settings model does not take %s=%s\n", set.feature.c_str(),
                         set.value.c_str());
            return false;
        }
    for (const CAssignment& set : values)
        if (const std::string refusal = RuleRefusal(manager, set.feature, set.value); !refusal.empty()) {
            std::fprintf(stderr, "plvhost: %s=%s is refused by the printer's rules: %s\n", set.feature.c_str(),
                         set.value.c_str(), refusal.c_str());
            return false;
        }
    return true;
}

// The values of --set for this job only: each set through the settings model on the job's
// DEVMODE, as an application's printing preferences set them for one document; nothing is
// saved. A feature that is not the model's, a value it does not take, or a value that lives
// outside the DEVMODE is refused (with what the model has, what the feature takes, or where the
// value lives), and then none is set. With `documentSettings`, a value of the user's document
// settings is not refused: it is checked and handed back there, for the caller to keep.
// `besideTheDevmode`: only those of the document values beside the DEVMODE (the store a
// document-property file can carry); a value of the user's document settings in the user's key
// alone is refused, with where it lives.
bool SetForTheJob(Zqpf::CDeviceModelMgr& manager, const std::vector<CAssignment>& sets,
                  std::vector<CAssignment>* documentSettings = nullptr, bool besideTheDevmode = false)
{
    if (sets.empty()) return true;
    Zqpf::CPrinterDriverSettings* settings = PlugInSettings(manager);
    if (!settings) {
        std::fprintf(stderr, "plvhost: the sample printer's settings model has no settings to set\n");
        return false;
    }
    std::vector<CAssignment> inDevmode;
    std::vector<CAssignment> kept;
    for (const CAssignment& set : sets) {
        Zqpf::CFeatureOnDevmode* item = nullptr;
        const int store = StoreOf(*settings, set.feature, &item);
        if (store < 0) {
            std::string names;
            for (const auto& [keyword, entry] : settings->GetStore(0)->GetItems())
                names += (names.empty() ? "" : ", ") + keyword;
            std::fprintf(stderr, "plvhost: %s is no feature of the sample printer's DEVMODE; it has %s\n",
                         set.feature.c_str(), names.c_str());
            return false;
        }
        // The paper lives in the public part of the DEVMODE, which the job's DEVMODE carries too.
        if (store == Zqpf::CPrinterDriverSettings::kTempStore && IsDevmodePaper(manager, set.feature)) {
            inDevmode.push_back(set);
            continue;
        }
        // A feature the core driver keeps (two-sided printing, the input bin, the orientation)
        // has its value in the core's part of the DEVMODE, though the plug-in's own settings
        // hold it only while they are open.
        const auto* mapped =
            dynamic_cast<const Zqpf::CFeature_PlugIn*>(manager.FindFeature(set.feature.c_str()));
        if (store == Zqpf::CPrinterDriverSettings::kTempStore && mapped && mapped->IsMapped()) {
            std::vector<std::string> options;
            if (manager.GetOptionNames(set.feature, options, 0) == S_OK &&
                std::find(options.begin(), options.end(), set.value) == options.end()) {
                std::string names;
                for (const std::string& option : options) names += (names.empty() ? "" : ", ") + option;
                std::fprintf(stderr, "plvhost: %s does not take the value %s: it takes %s\n", set.feature.c_str(),
                             set.value.c_str(), names.c_str());
                return false;
            }
            inDevmode.push_back(set);
            continue;
        }
        const bool documentSetting = documentSettings && IsUserDocumentStore(store);
        if (documentSetting && besideTheDevmode && store != Zqpf::CPrinterDriverSettings::kNonDevStore) {
            std::fprintf(stderr,
                         "plvhost: %s is not in the DEVMODE: it lives in %s, which a document's printing "
                         "preferences change for every document (--set without --print keeps it there)\n",
                         set.feature.c_str(), WhereOf(store));
            return false;
        }
        if (store != 0 && !documentSetting) {
            std::fprintf(stderr,
                         "plvhost: %s is not in the DEVMODE: it lives in %s (--set without --print keeps it "
                         "there)\n",
                         set.feature.c_str(),
                         store == Zqpf::CPrinterDriverSettings::kTempStore ? "the open settings only"
                                                                            : WhereOf(store));
            return false;
        }
        std::string limit;
        if (!item->CheckText(set.value.c_str(), &limit)) {
            std::fprintf(stderr, "plvhost: %s does not take the value %s: it takes %s\n", set.feature.c_str(),
                         item->IsEncrypted() ? "(hidden)" : set.value.c_str(), limit.c_str());
            return false;
        }
        (documentSetting ? kept : inDevmode).push_back(set);
    }
    if (!SetCheckedByTheRules(manager, inDevmode)) return false;
    if (documentSettings) *documentSettings = std::move(kept);
    return true;
}

// The document values of --set that live beside the DEVMODE, handed to this job alone as an
// application's document properties hand theirs on: in a document-property file of the job's
// own (made and recorded in the user's temporary folder as the document-properties sheet makes
// them) that the job's DEVMODE names in "DocPropFileName", so that the renderer reads them at the job's start.
// The user's saved values stay as they were. The file is deleted when the run ends, after the
// job (and a spooled job's rendering) is done.
class CJobDocumentFile
{
public:
    CJobDocumentFile() = default;
    CJobDocumentFile(const CJobDocumentFile&) = delete;
    CJobDocumentFile& operator=(const CJobDocumentFile&) = delete;
    ~CJobDocumentFile()
    {
        if (!m_path.empty()) (void)DeleteFileW(m_path.c_str());
    }

    // Sets the values (each checked by the printer's rules, as --set's other values are) and
    // writes them into the file. False, said on standard error, when one is not taken or the
    // file cannot be made or written; nothing is printed then.
    bool Hand(CSampleSettings& sample, const std::vector<CAssignment>& values)
    {
        if (values.empty()) return true;
        Zqpf::CDeviceModelMgr& manager = sample.Manager();
        Zqpf::CPrinterDriverSettings* settings = PlugInSettings(manager);
        // The stores read and write only document-property files of the driver's making and
        // record, as the document-properties sheet makes them (with no sheet window here).
        m_path = settings ? Zqpf::CDocPropFile(sample.Printer()).CreateTempFile(nullptr) : std::u16string();
        if (m_path.empty()) {
            std::fprintf(stderr,
                         "plvhost: the document settings cannot be given to this job: no document-property file "
                         "can be made in the user's temporary folder\n");
            return false;
        }
        if (FAILED(manager.SetOptionString("DocPropFileName", Zqpf::WStringToUtf8(m_path)))) {
            std::fprintf(stderr, "plvhost: the job's DEVMODE cannot name its document settings file\n");
            return false;
        }
        if (!SetCheckedByTheRules(manager, values)) return false;
        // The document-property file's save: the values beside the DEVMODE only, into the file
        // the DEVMODE names.
        settings->SaveSettings(sample.Printer(), kDocumentPropertyFileKind);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data) ||
            (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0)) {
            std::fprintf(stderr, "plvhost: the document settings could not be written into this job's file\n");
            return false;
        }
        return true;
    }

private:
    static constexpr int kDocumentPropertyFileKind = 6;
    std::u16string m_path;
};

// The PostScript test printer's settings model over the job's DEVMODE, as the PostScript core
// binds it: the printer's DEVMODE (the public part, the PostScript core's part, the plug-in's
// part), the core's helper over the sample PPD, and the user's printing preferences of the
// printer.
class CPostScriptJob
{
public:
    CPostScriptJob() = default;
    CPostScriptJob(const CPostScriptJob&) = delete;
    CPostScriptJob& operator=(const CPostScriptJob&) = delete;
    ~CPostScriptJob()
    {
        m_manager.reset();
        if (m_printer) ClosePrinter(m_printer);
    }

    // False with the reason in *error.
    bool Open(const std::u16string& printer, std::string* error)
    {
        if (!OpenPrinterW(printer.c_str(), &m_printer, nullptr)) {
            m_printer = nullptr;
            *error = "the PostScript test printer cannot be opened: " + ErrorText(GetLastError());
            return false;
        }
        Zqpf::CPrinterInfo info(m_printer, 2);
        const DEVMODEW* dm = info.Update() && info.GetInfo2() ? info.GetInfo2()->pDevMode : nullptr;
        if (!dm) {
            *error = "the PostScript test printer has no DEVMODE";
            return false;
        }
        const auto* bytes = reinterpret_cast<const BYTE*>(dm);
        m_devmode.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
        m_ps.reset(plvcore::CPrintCoreHelperPS::Open(InstalledDriverFile(u"AURC4530.PPD").host, error));
        if (!m_ps) return false;
        m_ps->Settings().BindCurrentDevmode(Devmode(), Size());
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverPostScript);
        BYTE* part = Zqpf::GetPluginPrivatePart(Devmode(), Size(), Zqpf::kCoreDriverPostScript);
        if (!part) {
            *error = "the PostScript test printer's DEVMODE has no part of the plug-in";
            return false;
        }
        m_manager = std::make_unique<Zqpf::CDeviceModelMgr>();
        try {
            m_manager->SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer));
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
        m_manager->SetCoreHelperPS(m_ps.get());
        m_manager->SetPublicData(Devmode());
        m_manager->SetPlugInParameter(part);
        m_manager->SetContext(m_printer);
        if (m_manager->Initialize(1, 0, 0) != S_OK || !Settings()) {
            *error = "the settings model of the PostScript test printer cannot be built";
            return false;
        }
        // The job prints with the user's printing preferences of the printer, as a DEVMODE the
        // preferences sheet confirmed: the document values are then the user's.
        (void)Settings()->SetValue(nullptr, 0, "PrinterPreference", "True");
        m_manager->TransferSettings(m_printer, kPrintingPreferences, false, false);
        return true;
    }

    Zqpf::CDeviceModelMgr& Manager() { return *m_manager; }
    HANDLE Printer() const { return m_printer; }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(m_devmode.data()); }
    DWORD Size() const { return static_cast<DWORD>(m_devmode.size()); }

    // "Portrait" or "Landscape": the PostScript core keeps the orientation in the public part.
    bool SetOrientation(const std::string& value)
    {
        if (value != "Portrait" && value != "Landscape") {
            std::fprintf(stderr,
                         "plvhost: Orientation does not take the value %s: it takes Portrait, Landscape\n",
                         value.c_str());
            return false;
        }
        Devmode()->dmOrientation = value == "Landscape" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        Devmode()->dmFields |= DM_ORIENTATION;
        return true;
    }

    // The public paper fields of the core's paper (its code, form name and size in tenths of a
    // millimetre), as the PostScript core keeps them beside its "PageSize": the document events
    // measure the sheet by them. A custom page size keeps what the helper wrote.
    bool WritePaperFields()
    {
        LPCSTR option = nullptr;
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        LONG dimension[2] = {};
        if (m_ps->GetOption(Devmode(), Size(), "PageSize", &option) != S_OK || !option) return false;
        if (std::string_view(option) == "CustomPageSize") return true;
        if (m_ps->GetOptionAttribute("PageSize", option, "PaperDimension", &type, &data, &size) != S_OK ||
            type != kADT_SIZE || size < sizeof dimension || !data)
            return false;
        std::memcpy(dimension, data, sizeof dimension);
        const plvcore::CStandardPaper* standard = plvcore::FindStandardPaper(option);
        const auto tenths = [](LONG micrometres) { return static_cast<INT32>((micrometres + 50) / 100); };
        plvcore::WritePublicPaper(Devmode(), Size(), standard ? standard->code : DMPAPER_USER,
                                  tenths(dimension[0]), tenths(dimension[1]),
                                  standard ? standard->formName : Zqpf::Utf8ToWString(option));
        return true;
    }

    // The core lays the pages out by its own pages per sheet, which follows "MultipleUp" as the
    // plug-in maps it onto the PostScript core: the option's "*DdmMap:" number.
    bool FollowPagesPerSheet()
    {
        std::string option;
        std::list<std::string> number;
        if (m_manager->GetOptionString("MultipleUp", option) != S_OK ||
            m_manager->GetOptionAttributeString("MultipleUp", option, "*DdmMap:", number) != S_OK ||
            number.empty())
            return true;
        const PRINT_FEATURE_OPTION pair{"%PagePerSheet", number.front().c_str()};
        DWORD written = 0, result = 0;
        if (m_ps->SetOptions(Devmode(), Size(), TRUE, &pair, 1, &written, &result) != S_OK || written != 1) {
            std::fprintf(stderr, "plvhost: the PostScript core puts no %s pages on a sheet (MultipleUp=%s)\n",
                         number.front().c_str(), option.c_str());
            return false;
        }
        return true;
    }

    // Keeps the user's document settings for the printer, as its printing preferences keep them
    // (the user's key of the printer), so that the document events of the job and of later jobs
    // read them. False, said on standard
    // error, when one is not taken; then none is kept.
    bool Keep(const std::vector<CAssignment>& sets)
    {
        if (sets.empty()) return true;
        Zqpf::CPrinterDriverSettings* settings = Settings();
        const CPlvPrinterDataLock lock(m_printer);
        // Read again under the lock, so that what another run kept meanwhile is kept too.
        settings->LoadSettings(m_printer, kPrintingPreferences);
        for (const CAssignment& set : sets)
            if (FAILED(settings->SetValue(nullptr, 0, set.feature.c_str(), set.value.c_str()))) {
                std::fprintf(stderr, "plvhost: %s does not take the value %s\n", set.feature.c_str(),
                             set.value.c_str());
                return false;
            }
        settings->SaveSettings(m_printer, kPrintingPreferences);
        for (const CAssignment& set : sets) {
            Zqpf::CFeatureOnDevmode* item = nullptr;
            const int store = StoreOf(*settings, set.feature, &item);
            std::printf("%s=%s kept for the PostScript test printer in %s\n", set.feature.c_str(),
                        item && item->IsEncrypted() ? "(hidden)" : set.value.c_str(), WhereOf(store));
        }
        return true;
    }

private:
    // The transfer through which the user's printing preferences load and save.
    static constexpr INT kPrintingPreferences = 2;

    Zqpf::CPrinterDriverSettings* Settings() { return PlugInSettings(*m_manager); }

    HANDLE m_printer = nullptr;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> m_ps;
    std::vector<BYTE> m_devmode;
    std::unique_ptr<Zqpf::CDeviceModelMgr> m_manager;
};

// --print ... --core PS: the document's pages on the PostScript test printer, whose DCs the
// host's stand-in for the PostScript core's rendering side serves (postscript_core.h), with the
// UI plug-in bound with the PostScript core's helper. The pages' content is the core's own: each
// page is framed and set up, and carries the watermark texts the document events hand the core.
int PrintOnPostScriptCore(const std::vector<std::string>& files, std::vector<CAssignment> sets,
                          const std::string& output, const std::filesystem::path& target)
{
    std::u16string printer;
    if (const DWORD installed = InstallPostScriptSamplePrinter(&printer); installed != ERROR_SUCCESS) {
        std::fprintf(stderr, "plvhost: the PostScript test printer cannot be installed: %s\n",
                     ErrorText(installed).c_str());
        return 1;
    }
    // The printer's jobs take turns from the reading of its printing preferences to the job's
    // end: a run that keeps document settings for its job would otherwise change them under the
    // job of a run beside it, which would print with the other's watermark.
    const CPlvMachineLock turn("plvhost-postscript-test-printer");
    if (!turn.Held()) {
        std::fprintf(stderr, "plvhost: the PostScript test printer's jobs cannot take turns: %s\n",
                     ErrorText(turn.Error()).c_str());
        return 1;
    }
    // The UI plug-in's document events for the printer's DCs, and the printer's DEVMODE as the
    // PostScript core builds it when the printer has none.
    CDriverInProcess driver;
    if (!driver.Start(printer, ECoreDriver::PostScript)) return 1;
    CPostScriptJob job;
    std::string error;
    if (!job.Open(printer, &error)) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    // The orientation is the public part's on this core.
    for (auto it = sets.begin(); it != sets.end();) {
        if (it->feature != "Orientation") {
            ++it;
            continue;
        }
        if (!job.SetOrientation(it->value)) return 1;
        it = sets.erase(it);
    }
    std::vector<CAssignment> documentSettings;
    if (!SetForTheJob(job.Manager(), sets, &documentSettings) || !job.FollowPagesPerSheet() ||
        !job.Keep(documentSettings))
        return 1;
    if (!job.WritePaperFields()) {
        std::fprintf(stderr, "plvhost: the PostScript core cannot measure the job's paper\n");
        return 1;
    }

    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> helper(
        plvcore::CPrintCoreHelperPS::Open(InstalledDriverFile(u"AURC4530.PPD").host, &error));
    if (!helper) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    CPostScriptCore core(helper.get());
    const std::u16string& driverName = driver.DriverName();
    if (!PlvSetPrintCore(driverName.c_str(), &core)) {
        std::fprintf(stderr, "plvhost: the platform takes no print core of the PostScript test printer\n");
        return 1;
    }
    const HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, job.Devmode());
    auto finish = [&] {
        if (dc) DeleteDC(dc);
        PlvSetPrintCore(driverName.c_str(), nullptr);
    };
    if (!dc) {
        std::fprintf(stderr, "plvhost: the PostScript core takes no device context of the printer: %s\n",
                     ErrorText(GetLastError()).c_str());
        finish();
        return 1;
    }
    const bool toFile = !output.empty();
    const std::filesystem::path partial = toFile ? PartialPath(target) : std::filesystem::path();
    const std::u16string windowsPath = toFile ? PlvWindowsPath(partial.string()) : std::u16string();
    const std::u16string documentName =
        Zqpf::Utf8ToWString(std::filesystem::path(files.front()).filename().string());
    const DOCINFOW info{sizeof(DOCINFOW), documentName.c_str(), toFile ? windowsPath.c_str() : nullptr,
                        nullptr, 0};
    const int jobId = StartDocW(dc, &info);
    if (jobId <= 0) {
        std::fprintf(stderr, "plvhost: the job could not be started: %s\n",
                     ErrorText(GetLastError()).c_str());
        finish();
        return 1;
    }
    // Each page is only framed: its content is the core's own.
    bool ok = true;
    for (size_t i = 0; ok && i < files.size(); ++i) ok = StartPage(dc) > 0 && EndPage(dc) > 0;
    const bool ended = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
    DWORD bytes = 0;
    if (ended) {
        Zqpf::CSpoolJobInfo record(PlvPrinterDcHandle(dc), static_cast<DWORD>(jobId), 2);
        if (record.Update()) bytes = record.GetInfo2()->Size;
    }
    finish();
    if (!DeliverJobFile(ended, toFile, partial, target, output, &bytes)) return 1;
    std::printf("Job %d: %zu page%s, %lu bytes of PostScript from the PostScript core\n", jobId, files.size(),
                files.size() == 1 ? "" : "s", static_cast<unsigned long>(bytes));
    ReportPrinted(CPrinted{files.size(), CopiesOf(job.Manager()), output, job.Printer(), documentName,
                           static_cast<DWORD>(jobId), {}});
    return 0;
}

} // namespace

int RunPrintCommand(const std::vector<std::string>& arguments, const std::string& output)
{
    // "--truetype MODE" (how TrueType faces are printed) and "--escape NAME[=VALUE]" may stand
    // anywhere among the files.
    std::vector<std::string> files;
    SHORT trueType = 0;
    std::vector<CEscapeCall> escapes;
    std::vector<CAssignment> sets;
    bool spool = false;
    bool postScript = false;
    bool verbose = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--spool") {
            spool = true;
            continue;
        }
        if (arguments[i] == "-v") {
            verbose = true;
            continue;
        }
        if (arguments[i] == "--core") {
            const std::string core = i + 1 < arguments.size() ? arguments[++i] : "";
            if (core != "PS") {
                std::fprintf(stderr, "plvhost: --core takes PS (the PostScript core), not \"%s\"\n",
                             core.c_str());
                return 2;
            }
            postScript = true;
            continue;
        }
        if (arguments[i] == "--truetype") {
            const std::string mode = i + 1 < arguments.size() ? arguments[++i] : "";
            if (mode == "substitute") trueType = 3;
            else if (mode == "download") trueType = 2;
            else if (mode == "bitmap") trueType = 1;
            else {
                std::fprintf(stderr, "plvhost: --truetype takes substitute, download or bitmap, not \"%s\"\n", mode.c_str());
                return 2;
            }
            continue;
        }
        if (arguments[i] == "--set") {
            const std::string assignment = i + 1 < arguments.size() ? arguments[++i] : "";
            const size_t equals = assignment.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::fprintf(stderr, "plvhost: --set needs Feature=Value, not \"%s\"\n", assignment.c_str());
                return 2;
            }
            sets.push_back(CAssignment{assignment.substr(0, equals), assignment.substr(equals + 1)});
            continue;
        }
        if (arguments[i] != "--escape") {
            files.push_back(arguments[i]);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "plvhost: --escape needs NAME[=VALUE]\n");
            return 2;
        }
        CEscapeCall call;
        if (const std::string wrong = ParseEscape(arguments[++i], &call); !wrong.empty()) {
            std::fprintf(stderr, "plvhost: --escape %s: %s\n", ShownEscape(arguments[i]).c_str(), wrong.c_str());
            return 2;
        }
        escapes.push_back(std::move(call));
    }
    if (files.empty()) {
        std::fprintf(stderr, "plvhost: --print needs FILE.emf\n");
        return 2;
    }
    // The renderer sends a downloaded face as outlines or as bitmaps by the printer's setting
    // "TrueTypeDownloadFormat"; the DEVMODE's option of a download names the form too. A --set
    // of the setting itself, later in the list, has the last word.
    if (trueType == 1 || trueType == 2)
        sets.insert(sets.begin(), CAssignment{"TrueTypeDownloadFormat", trueType == 1 ? "Bitmap" : "Outline"});
    if (postScript && (spool || trueType || !escapes.empty())) {
        std::fprintf(stderr, "plvhost: --core PS takes no %s: the PostScript core's pages are its own\n",
                     spool      ? "--spool"
                     : trueType ? "--truetype"
                                : "--escape");
        return 2;
    }
    // Every file is read and checked before the job starts, and read again when its page is
    // printed and let go after it: the job holds one page's file at a time, however long the
    // document.
    for (const std::string& file : files) {
        CPageFile page;
        std::string message;
        if (!ReadPageFile(file, &page, &message)) {
            std::fprintf(stderr, "plvhost: %s\n", message.c_str());
            return 1;
        }
    }
    // With -o the job goes to a file beside the target and takes its place only when it is
    // whole; without, to the printer's port.
    const bool toFile = !output.empty();
    const std::filesystem::path target = toFile ? std::filesystem::absolute(output) : std::filesystem::path();
    if (std::error_code ignored; toFile && std::filesystem::is_directory(target, ignored)) {
        std::fprintf(stderr, "plvhost: %s is a folder: -o names the job's file\n", output.c_str());
        return 1;
    }
    if (postScript) return PrintOnPostScriptCore(files, sets, output, target);

    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error, std::make_unique<Zqpf::CDeviceModelMgrDdm>())) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    std::vector<CAssignment> besideTheDevmode;
    if (!SetForTheJob(sample.Manager(), sets, &besideTheDevmode, true)) return 1;
    CJobDocumentFile documentFile;
    if (!documentFile.Hand(sample, besideTheDevmode)) return 1;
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
    // The job's document runs on a printer DC of the sample printer whose print core is the
    // host's, as the core would print it: the rendering plug-in is loaded by path, the DC's
    // creation enables its PDEV on the DC's own printer handle (so that the job the renderer
    // writes is the DC's spooler job), and the DC's document steps, escapes and drawing reach
    // the renderer through the hook table the plug-in gave.
    CRenderPlugIn renderer(InstalledDriverFile(u"AURC4530.GPD").host);
    if (!renderer.Load()) return 1;
    CDriverDevice side;
    // Spooled, the DC records its document into a metafile job that the despooler renders.
    CPrintCore printing;
    CSpoolingCore spooling;
    CPrintCore& core = spool ? spooling : printing;
    core.Attach(
        [&](const CPlvPrinterDcInfo& dcInfo, CDriverDevice* enabled) {
            if (!renderer.Enable(dcInfo, enabled)) return false;
            // The job's DC is the first; one that the document events make (a capture job's)
            // has a side of its own.
            if (!side.surface) side = *enabled;
            return true;
        },
        [&](const DEVMODEW* devmode, CDriverDevice* reset) { return renderer.Reset(devmode, reset); },
        [&](CDriverDevice* disabled) { renderer.Disable(disabled); });
    // The sample printer's driver bears the model's name.
    const WCHAR* const kSampleDriverName = plvmodels::kSampleModelName;
    // The DC's document events reach the UI plug-in, as the system hands them to the driver of
    // every printer DC: at the document's start it announces the job to the renderer, and once
    // the renderer holds it, hands it the job's render data (its job information among them).
    CDriverInProcess driver;
    if (!driver.Start(plvmodels::kSampleModelName, ECoreDriver::Unidrv)) return 1;
    PlvSetPrintCore(kSampleDriverName, &core);
    const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, sample.Devmode());
    auto finish = [&] {
        if (dc) DeleteDC(dc);
        PlvSetPrintCore(kSampleDriverName, nullptr);
    };
    const PDEVOBJ device = dc ? renderer.DeviceObject(side) : nullptr;
    auto* plugin = device ? static_cast<COemPDEVUni*>(device->pdevOEM) : nullptr;
    XLPDEV* context = plugin ? plugin->m_pXLPDEV : nullptr;
    if (!context) {
        finish();
        std::fprintf(stderr, "plvhost: the renderer context of the sample printer cannot be made\n");
        return 1;
    }
    const GDIINFO gdi = side.gdi;
    const DEVINFO dev = renderer.DeviceInfo(side);
    // The renderer's answers and paper records are for a look into the job (-v).
    if (verbose) {
        PrintAnswers(gdi, dev);
        PrintPaper("Input paper", context->inputPaper);
        PrintPaper("Output paper", context->outputPaper);
    }

    // The job's file is this run's own, beside the target, so that two jobs printed into one
    // file at once do not mix.
    const std::filesystem::path partial = toFile ? PartialPath(target) : std::filesystem::path();
    const std::u16string windowsPath = toFile ? PlvWindowsPath(partial.string()) : std::u16string();
    const std::u16string documentName = Zqpf::Utf8ToWString(std::filesystem::path(files.front()).filename().string());
    const DOCINFOW info{sizeof(DOCINFOW), documentName.c_str(), toFile ? windowsPath.c_str() : nullptr,
                        spool ? u"emf" : nullptr, 0};
    const std::vector<UINT64> before = OverriddenValues(context);
    // What an application sends before its document starts.
    for (const CEscapeCall& call : escapes)
        if (!call.onPage) SendEscape(dc, call);
    const unsigned boxesBefore = MessageBoxesShown();
    const int jobId = StartDocW(dc, &info);
    if (jobId <= 0) {
        // A job the driver refuses says why in a box: the last box of its start names the reason.
        const std::string error = ErrorText(GetLastError());
        if (MessageBoxesShown() != boxesBefore)
            std::fprintf(stderr, "plvhost: the job could not be started: %s; the driver's reason, in its %s\n",
                         error.c_str(), LastMessageBox().c_str());
        else
            std::fprintf(stderr, "plvhost: the job could not be started: %s\n", error.c_str());
        finish();
        return 1;
    }
    bool ok = true;
    freezeTrueType(context);
    std::set<DWORD> named;
    for (size_t i = 0; ok && i < files.size(); ++i) {
        ok = StartPage(dc) > 0;
        // What draws goes on the first page, before its drawing.
        if (ok && i == 0)
            for (const CEscapeCall& call : escapes)
                if (call.onPage) SendEscape(dc, call);
        // A file that changed since it was checked into one that does not print fails the job.
        CPageFile page;
        std::string message;
        if (ok && !ReadPageFile(files[i], &page, &message)) {
            std::fprintf(stderr, "plvhost: %s\n", message.c_str());
            ok = false;
        }
        CEmfPlayback playback;
        std::string playError;
        if (ok && spool) {
            // A spooled page keeps its picture file as it was given.
            spooling.RecordPage(dc, page.bytes, page.picture.width != 0);
        } else if (ok && page.picture.width) {
            if (!PlayPicture(page.picture, dc, static_cast<LONG>(gdi.ulHorzRes), static_cast<LONG>(gdi.ulVertRes)))
                std::fprintf(stderr, "plvhost: %s: the renderer refused its picture\n", files[i].c_str());
        } else if (ok && !PlayEmf(page.bytes, dc, static_cast<LONG>(gdi.ulLogPixelsX), gdi.ptlPhysOffset, &named,
                                  &playback, &playError)) {
            std::fprintf(stderr, "plvhost: %s cannot be played: %s\n", files[i].c_str(), playError.c_str());
            ok = false;
        }
        if (ok && playback.failed)
            std::fprintf(stderr, "plvhost: %s: the renderer refused %lu of its %lu drawing calls\n", files[i].c_str(),
                         static_cast<unsigned long>(playback.failed), static_cast<unsigned long>(playback.played));
        ok = ok && EndPage(dc) > 0;
    }
    // A job that failed is abandoned: its spooler job is deleted, nothing of it delivered.
    const bool ended = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
    DWORD bytes = 0;
    // Spooled to the port, the job's bytes are those the application spooled.
    if (ended && (!spool || !toFile)) {
        Zqpf::CSpoolJobInfo record(PlvPrinterDcHandle(dc), static_cast<DWORD>(jobId), 2);
        if (record.Update()) bytes = record.GetInfo2()->Size;
    }
    if (!escapes.empty()) {
        const std::vector<UINT64> after = OverriddenValues(context);
        for (size_t k = 0; k < after.size(); ++k)
            if (after[k] != before[k])
                std::printf("Parameter %u (%s): %llu, was %llu\n", kOverridden[k].id, kOverridden[k].name,
                            static_cast<unsigned long long>(after[k]), static_cast<unsigned long long>(before[k]));
    }
    finish();
    // The spooled job, and any the document events queued before it, are rendered by the
    // spooler's process.
    int despooled = 0;
    if (ended && spool) {
        despooled = RunDespooler(trueType);
        if (despooled != 0) std::fprintf(stderr, "plvhost: the despooler did not render the job\n");
    }
    if (!DeliverJobFile(ended && despooled == 0, toFile, partial, target, output, &bytes)) return 1;
    std::printf("Job %d: %zu page%s, %lu bytes\n", jobId, files.size(), files.size() == 1 ? "" : "s",
                static_cast<unsigned long>(bytes));
    ReportPrinted(CPrinted{files.size(), CopiesOf(sample.Manager()), output, sample.Printer(), documentName,
                           static_cast<DWORD>(jobId), CapturedForm(sample.Manager())});
    return 0;
}

} // namespace plvhost
