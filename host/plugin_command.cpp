/*
 * Drives the UI plug-in's objects as a printer driver core would, in two commands.
 * RunDevmodeCommand sends the size, default, convert and merge requests for the private part of a
 * DEVMODE and prints each resulting part. RunTicketCommand loads a PrintTicket file into an XML
 * document, lets the plug-in's provider edit it in place and writes out the result. Both need the
 * open printer and the Unidrv core's helper before the plug-in is loaded. Interface pointers taken
 * from the plug-in are declared after it and the helper, so they are released first.
 */
#include "host/plugin_command.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/private_part.h"

#include "host/error_text.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"
#include "host/ui_plugin.h"

#include "models/sample_model.h"

#include "platform/com_ptr.h"
#include "platform/module.h"
#include "platform/msxml.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "platform/paths.h"
#include "platform/printoem.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace plvhost {

namespace {

// The older version an application's DEVMODE carries in the demonstration.
constexpr DWORD kOlderVersion = 0x62000000;

// Reads four bytes at a byte offset; the copy avoids an unaligned access. Nothing checks the
// bounds, so offset + 4 must lie within the part.
DWORD At(const BYTE* part, size_t offset)
{
    DWORD v = 0;
    std::memcpy(&v, part + offset, sizeof(v));
    return v;
}

// The sample printer opened with every right when this user may, else with the use right.
class CSamplePrinterHandle
{
public:
    ~CSamplePrinterHandle()
    {
        if (m_printer) ClosePrinter(m_printer);
    }
    bool Open()
    {
        if (!EnsureSamplePrinter()) return false;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        // The second call runs just when full access is refused, so the error reported below is
        // that of the attempt with the default right.
        if (OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all) ||
            OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr))
            return true;
        ReportFailure("the sample printer cannot be opened: " + ErrorText(GetLastError()));
        return false;
    }
    HANDLE Get() const { return m_printer; }

private:
    HANDLE m_printer = nullptr;
};

// The header and the values of a private part, as the host's own store of the part reads it.
class CPartPrinter
{
public:
    bool Open(HANDLE printer)
    {
        try {
            // The description is fetched and the store set up inside the try, so an exception from
            // either becomes a reported failure and does not leave the command.
            const Zqpf::CDeviceDescription_PlugIn* description =
                Zqpf::CDXDSingleton::GetInstance()->Get(printer);
            return m_store.Initialize(description, printer, "OEMDM_MUST", nullptr, nullptr, false);
        } catch (const std::exception& e) {
            ReportFailure(std::string("the sample printer's description cannot be read: ") + e.what());
            return false;
        }
    }

    void Print(const char* title, const std::vector<BYTE>& part)
    {
        // The header fields are read at fixed offsets: the size at 0, the version at 8 with its
        // copy at 20, the model at 24 and two single-byte flags at 28 and 29. The part therefore
        // has to be in the current form, not the one OlderForm makes.
        std::printf("%s: size %u, version %s (copy %s), model %s, fresh default %u, Letter locale %u\n",
                    title, At(part.data(), 0), HexText(At(part.data(), 8)).c_str(),
                    HexText(At(part.data(), 20)).c_str(), HexText(At(part.data(), 24)).c_str(), part[28], part[29]);
        // GetValue takes a pointer to writable bytes, so it works on a copy and the caller's part
        // stays constant.
        std::vector<BYTE> copy = part;
        for (const auto& [keyword, item] : m_store.GetItems()) {
            const char* text = nullptr;
            std::string value = "(no value)";
            // Encrypted items are recognised before any value is fetched, so their content is not
            // even read for the listing.
            if (item->IsEncrypted())
                value = "(hidden)";
            else if (m_store.GetValue(copy.data() + Zqpf::kPrivatePartHeaderSize, keyword.c_str(), &text) ==
                         S_OK &&
                     text)
                value = text;
            std::printf("  %s = %s\n", keyword.c_str(), value.c_str());
        }
    }

    // Sets values in a copy of the part's value area.
    bool Set(std::vector<BYTE>& part, const char* keyword, const char* text)
    {
        // The values start behind the current header, so this does not fit a part in the older
        // form. It changes the vector it is given, and a keyword or text the store does not accept
        // gives false.
        return m_store.SetValue(part.data() + Zqpf::kPrivatePartHeaderSize, keyword, text) == S_OK;
    }

private:
    Zqpf::CPreservation_Devmode m_store;
};

bool HasStoredDefault(HANDLE printer)
{
    DWORD type = 0;
    DWORD needed = 0;
    // Asks for the size alone, with no buffer: a stored value normally answers ERROR_MORE_DATA. A
    // success counts just when it also reports some bytes.
    const DWORD status =
        GetPrinterDataExW(printer, u"PrinterDriverData", u"Default OEM DevMode", &type, nullptr, 0, &needed);
    return status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && needed > 0);
}

// The same part in the form of an older version, which had its values four bytes lower (no
// model identifier).
std::vector<BYTE> OlderForm(const std::vector<BYTE>& part, DWORD version)
{
    // Drops the four bytes at offset 24 and moves all that follows down. For a part of 1000 bytes
    // the result has 996, of which 972 are copied from offset 28 to offset 24. The part must have
    // at least 28 bytes.
    std::vector<BYTE> older(part.size() - 4);
    const DWORD size = DWORD(older.size());
    // Size, signature and version each stand twice, 12 bytes apart. The size written is that of
    // the shortened part, so the header agrees with its real length.
    for (size_t at : {0u, 12u}) std::memcpy(older.data() + at, &size, 4);
    for (size_t at : {4u, 16u}) std::memcpy(older.data() + at, &Zqpf::kPrivatePartSignature, 4);
    for (size_t at : {8u, 20u}) std::memcpy(older.data() + at, &version, 4);
    std::memcpy(older.data() + 24, part.data() + 28, part.size() - 28);
    return older;
}

// Paper codes without a name here are printed as their number.
std::string PaperName(SHORT paper)
{
    switch (paper) {
    case DMPAPER_A3:
        return "A3";
    case DMPAPER_A4:
        return "A4";
    case DMPAPER_LETTER:
        return "Letter";
    default:
        return std::to_string(paper);
    }
}

std::string Utf8Of(BSTR text)
{
    // SysStringLen gives 0 for a null BSTR, so null becomes an empty text; the literal just keeps
    // the pointer valid. The explicit length keeps nulls inside the text.
    return PlvUtf16ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

// The number of "Feature" children of the document element.
int TopLevelFeatures(IXMLDOMDocument* doc)
{
    CComPtr<IXMLDOMElement> root;
    CComPtr<IXMLDOMNodeList> children;
    // Anything but S_OK counts as no features. A document without a root answers S_FALSE and
    // leaves the pointer null, so root is not touched then.
    if (doc->get_documentElement(root.Receive()) != S_OK || root->get_childNodes(children.Receive()) != S_OK)
        return 0;
    LONG count = 0;
    children->get_length(&count);
    int features = 0;
    for (LONG i = 0; i < count; ++i) {
        // Fresh holders in each round release the previous node and name before the next are
        // received.
        CComPtr<IXMLDOMNode> child;
        CBstr name;
        // The base name leaves out the namespace prefix, so a feature counts whatever prefix the
        // ticket uses. Features nested deeper are not counted.
        if (children->get_item(i, child.Receive()) == S_OK && child->get_baseName(name.Receive()) == S_OK &&
            Utf8Of(name.Get()) == "Feature")
            ++features;
    }
    return features;
}

// The Unidrv core's helper over the sample model's GPD; null (the reason printed) when it
// cannot be read.
plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> OpenSampleCoreHelper()
{
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> uni(
        plvcore::CPrintCoreHelperUni::Open(InstalledDriverFile(u"AURC4530.GPD").host, &error));
    if (!uni) ReportFailure(error);
    return uni;
}

} // namespace

int RunDevmodeCommand()
{
    // Declared first and so destroyed last: the handle stays open for the store, the helper and
    // the plug-in object, which all work with this printer.
    CSamplePrinterHandle printer;
    if (!printer.Open()) return 1;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> uni = OpenSampleCoreHelper();
    if (!uni) return 1;
    CPartPrinter parts;
    if (!parts.Open(printer.Get())) return 1;
    CUiPlugIn plugIn;
    if (!plugIn.Load(stdout)) return 1;
    CComPtr<IPrintOemUI2> ui = plugIn.Create<IPrintOemUI2>(IID_IPrintOemUI2, "UI plug-in object");
    if (!ui) return 1;

    DWORD signature = 0;
    DWORD version = 0;
    DWORD needed = 0;
    // Each answer is a DWORD, hence the buffer size of 4. Both have to succeed, as the line below
    // prints them together.
    if (ui->GetInfo(OEMGI_GETSIGNATURE, &signature, 4, &needed) != S_OK ||
        ui->GetInfo(OEMGI_GETVERSION, &version, 4, &needed) != S_OK) {
        ReportFailure("the UI plug-in object does not say who it is");
        return 1;
    }
    std::printf("UI plug-in object: signature %s, version %s\n", HexText(signature).c_str(),
                HexText(version).c_str());
    // The object gets the core's helper before the first DevMode request. The helper is owned by
    // uni, which outlives ui.
    if (ui->PublishDriverInterface(uni.get()) != S_OK) {
        ReportFailure("the UI plug-in object refuses the Unidrv core's helper");
        return 1;
    }

    // The core's DEVMODE: the public part and the core's own part.
    const WORD coreSize = uni->Settings().PartSize();
    // This DEVMODE has no private part: it is the public input of the default request, and the
    // private part goes into a buffer of its own.
    std::vector<BYTE> core = plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, coreSize, 0);
    DEVMODEW* coreDm = reinterpret_cast<DEVMODEW*>(core.data());
    (void)uni->Settings().WriteDefaultPart(coreDm, DWORD(core.size()));

    // Sets the structure's own size, its first member, and zeroes the rest. The size request needs
    // just the printer besides this and answers in cbBufSize.
    OEMDMPARAM size{sizeof(OEMDMPARAM)};
    size.hPrinter = printer.Get();
    if (ui->DevMode(OEMDM_SIZE, &size) != S_OK) {
        ReportFailure("OEMDM_SIZE failed");
        return 1;
    }
    std::printf("OEMDM_SIZE: the private part takes %u bytes\n", size.cbBufSize);

    // Asked before the default request, because that request may store a default itself;
    // afterwards the heading could no longer tell the two cases apart.
    const bool stored = HasStoredDefault(printer.Get());
    // The buffer has exactly the size the plug-in asked for, and the same number is passed with it
    // as cbBufSize.
    std::vector<BYTE> defaults(size.cbBufSize, 0);
    OEMDMPARAM request{sizeof(OEMDMPARAM)};
    request.hPrinter = printer.Get();
    request.pPublicDMIn = coreDm;
    request.pOEMDMOut = defaults.data();
    request.cbBufSize = size.cbBufSize;
    HRESULT hr = ui->DevMode(OEMDM_DEFAULT, &request);
    if (hr != S_OK) {
        ReportFailure("OEMDM_DEFAULT failed: " + HexText(DWORD(hr)));
        return 1;
    }
    parts.Print(stored ? "OEMDM_DEFAULT, the printer's stored default"
                       : "OEMDM_DEFAULT, built from the description and stored",
                defaults);

    // An application's DEVMODE of the older version, with values of its own and the paper A3.
    std::vector<BYTE> changed = defaults;
    // The values are set in a copy, so defaults stays unchanged as the base that the application's
    // part is converted and merged into.
    if (!parts.Set(changed, "Copies", "3") || !parts.Set(changed, "MultipleUp", "4Up")) {
        ReportFailure("the sample printer's DEVMODE has no Copies or MultipleUp");
        return 1;
    }
    // Comes after the values are set, since Set expects them behind the longer, current header.
    const std::vector<BYTE> older = OlderForm(changed, kOlderVersion);
    std::vector<BYTE> app =
        plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, coreSize, WORD(older.size()));
    DEVMODEW* appDm = reinterpret_cast<DEVMODEW*>(app.data());
    (void)uni->Settings().WriteDefaultPart(appDm, DWORD(app.size()));
    // The flags say which fields of the public part count: without DM_PAPERSIZE the A3 set next
    // would not be a stated choice. The N-up flag is raised to show at the end whether the merge
    // leaves it set.
    appDm->dmFields |= DM_PAPERSIZE | DM_NUP;
    appDm->dmPaperSize = DMPAPER_A3;
    BYTE* appPart = app.data() + sizeof(DEVMODEW) + coreSize;
    std::memcpy(appPart, older.data(), older.size());
    std::printf("An application's DEVMODE with a private part of version %s (%zu bytes, its values 4 bytes "
                "lower): Copies 3, MultipleUp 4Up, paper A3\n",
                HexText(kOlderVersion).c_str(), older.size());

    // The core's output DEVMODE: the application's public part, the core's part and the current
    // default private part, which the plug-in turns into the merged one in place.
    const auto output = [&] {
        // Each call builds a fresh buffer, so the conversion leaves no trace in the one used for
        // the merge.
        std::vector<BYTE> bytes =
            plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, coreSize, WORD(defaults.size()));
        (void)uni->Settings().WriteDefaultPart(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                               DWORD(bytes.size()));
        // The public part is copied from app, whose private part is four bytes shorter. Its
        // dmDriverExtra would not fit this buffer: with a core part of 200 bytes and a default of
        // 1000, the room here is 1200 and there 1196. So the buffer's own value is kept and put
        // back after the copy.
        const WORD extra = reinterpret_cast<DEVMODEW*>(bytes.data())->dmDriverExtra;
        std::memcpy(bytes.data(), app.data(), sizeof(DEVMODEW));
        reinterpret_cast<DEVMODEW*>(bytes.data())->dmDriverExtra = extra;
        std::memcpy(bytes.data() + sizeof(DEVMODEW) + coreSize, defaults.data(), defaults.size());
        return bytes;
    };
    // Cuts the private part out of a buffer made by output. It copies defaults.size() bytes, so it
    // must not be used on app, whose part is shorter.
    const auto partOf = [&](const std::vector<BYTE>& bytes) {
        const BYTE* begin = bytes.data() + sizeof(DEVMODEW) + coreSize;
        return std::vector<BYTE>(begin, begin + defaults.size());
    };

    std::vector<BYTE> converted = output();
    // Starts from a zeroed request, so no pointer of the default request is carried over.
    request = OEMDMPARAM{sizeof(OEMDMPARAM)};
    request.hPrinter = printer.Get();
    request.pPublicDMIn = appDm;
    request.pPublicDMOut = reinterpret_cast<DEVMODEW*>(converted.data());
    request.pOEMDMIn = appPart;
    request.pOEMDMOut = converted.data() + sizeof(DEVMODEW) + coreSize;
    // Describes the output part. The input part is shorter and states its own length in the first
    // field of its header.
    request.cbBufSize = size.cbBufSize;
    hr = ui->DevMode(OEMDM_CONVERT, &request);
    if (hr != S_OK) {
        ReportFailure("OEMDM_CONVERT failed: " + HexText(DWORD(hr)));
        return 1;
    }
    parts.Print("OEMDM_CONVERT into the default", partOf(converted));

    std::vector<BYTE> merged = output();
    // Just the two output pointers are replaced; the printer, the application's input parts and
    // the size still stand from the conversion.
    request.pPublicDMOut = reinterpret_cast<DEVMODEW*>(merged.data());
    request.pOEMDMOut = merged.data() + sizeof(DEVMODEW) + coreSize;
    hr = ui->DevMode(OEMDM_MERGE, &request);
    if (hr != S_OK) {
        ReportFailure("OEMDM_MERGE failed: " + HexText(DWORD(hr)));
        return 1;
    }
    parts.Print("OEMDM_MERGE into the default", partOf(merged));
    // The merge may change the public part as well, so the paper and the N-up flag are read from
    // its output and not from the application's DEVMODE.
    const DEVMODEW* out = reinterpret_cast<const DEVMODEW*>(merged.data());
    std::printf("  public DEVMODE out: paper %s, N-up field %s\n", PaperName(out->dmPaperSize).c_str(),
                (out->dmFields & DM_NUP) ? "set" : "cleared");
    return 0;
}

namespace {

// The most bytes a ticket may have: every character the documents take in three bytes of UTF-8.
constexpr UINT64 kMaxTicketBytes = UINT64(kMaxXmlTextChars) * 3;

// What a path names when it is no regular file.
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "no regular file";
}

// The ticket file's bytes, read no further than a ticket may reach; false with the reason on
// standard error. A FIFO or a device is refused before anything is read from it.
bool ReadTicket(const std::string& given, std::string* text)
{
    // Opening a FIFO without a writer would wait; O_NONBLOCK makes it return at once, so the type
    // check below can refuse it. O_NOCTTY keeps a terminal given as the path from becoming the
    // controlling one.
    const int fd = ::open(given.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        ReportFailure("the PrintTicket " + given +
             (error == ENOENT ? std::string(" does not exist")
                              : " cannot be opened: " + std::string(std::strerror(error))));
        return false;
    }
    struct CClose
    {
        int fd;
        ~CClose() { ::close(fd); }
    } close{fd};
    struct stat st{};
    // Checks the open descriptor and not the path, so the file that is tested is the one that is
    // read. If fstat fails, the zeroed structure makes KindOf answer "no regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ReportFailure("the PrintTicket " + given + " is " + KindOf(st.st_mode) + ", not a file");
        return false;
    }
    // Refuses a file that is already too large before any of it is read; the loop below applies
    // the limit again to the bytes that really arrive.
    if (UINT64(st.st_size) > kMaxTicketBytes) {
        ReportFailure("the PrintTicket " + given + " is larger than a ticket may be (" + std::to_string(kMaxTicketBytes) +
             " bytes)");
        return false;
    }
    text->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has delivered nothing and is repeated; other errors end
        // the command, and 0 marks the end of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ReportFailure("the PrintTicket " + given + " cannot be read: " + std::strerror(errno));
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (text->size() + size_t(n) > kMaxTicketBytes) {
            ReportFailure("the PrintTicket " + given + " is larger than a ticket may be (" +
                 std::to_string(kMaxTicketBytes) + " bytes)");
            return false;
        }
        // Appended after the limit was checked, so text never grows beyond kMaxTicketBytes.
        text->append(buffer, size_t(n));
    }
    // The offset in the message counts from 0, so a file that begins with a NUL reports offset 0.
    if (const size_t nul = text->find('\0'); nul != std::string::npos) {
        ReportFailure("the PrintTicket " + given + " holds a NUL byte at offset " + std::to_string(nul) +
             ": a ticket is text");
        return false;
    }
    return true;
}

} // namespace

int RunTicketCommand(const std::string& ticketPath, const std::string& outputPath)
{
    std::string text;
    // The ticket is read first, so an unusable file ends the command before the printer is opened
    // or installed.
    if (!ReadTicket(ticketPath, &text)) return 1;
    CSamplePrinterHandle printer;
    if (!printer.Open()) return 1;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> uni = OpenSampleCoreHelper();
    if (!uni) return 1;

    // The core's document of the ticket.
    CComPtr<IXMLDOMDocument2> ticket;
    if (FAILED(uni->CreateInstanceOfMSXMLObject(CLSID_DOMDocument60, nullptr, 0, IID_IXMLDOMDocument2,
                                                ticket.ReceiveVoid()))) {
        ReportFailure("no XML document can be made");
        return 1;
    }
    const std::u16string wide = PlvUtf8ToUtf16(text);
    // Keeps at most one character more than the limit. An overlong text thus stays overlong and
    // can be refused, where a cut to exactly the limit could pass as a shorter document. It also
    // bounds the length before it is narrowed to UINT.
    CBstr markup(SysAllocStringLen(wide.data(), UINT(std::min<size_t>(wide.size(), kMaxXmlTextChars + 1))));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // A text that is not well formed answers S_FALSE, which FAILED would let through, so the test
    // is for S_OK itself.
    if (!markup.Get() || ticket->loadXML(markup.Get(), &loaded) != S_OK) {
        CComPtr<IXMLDOMParseError> parseError;
        CBstr reason;
        // Stays 0, with an empty reason, if the document has no parse error object to give.
        LONG line = 0;
        if (ticket->get_parseError(parseError.Receive()) == S_OK) {
            parseError->get_reason(reason.Receive());
            parseError->get_line(&line);
        }
        ReportFailure(ticketPath + ", line " + std::to_string(line) + ": " + Utf8Of(reason.Get()));
        return 1;
    }

    CUiPlugIn plugIn;
    // The edited ticket alone goes to standard output when no file is named.
    if (!plugIn.Load(outputPath.empty() ? stderr : stdout)) return 1;
    CComPtr<IPrintOemPrintTicketProvider> provider =
        plugIn.Create<IPrintOemPrintTicketProvider>(IID_IPrintOemPrintTicketProvider, "PrintTicket provider");
    if (!provider) return 1;
    DWORD options = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    // The provider is bound to the printer before it gets the core's helper, and the order of the
    // two operands ensures that. The namespace strings it returns belong to this function from
    // here on.
    if (provider->BindPrinter(printer.Get(), 1, &options, &count, &namespaces) != S_OK ||
        provider->PublishPrintTicketHelperInterface(uni.get()) != S_OK) {
        ReportFailure("the PrintTicket provider refuses the sample printer or the core's helper");
        return 1;
    }
    // The name is copied before the strings are freed below; it is needed just for the closing
    // message. With any other number of namespaces it stays empty.
    const std::string privateNamespace = count == 1 ? PlvUtf16ToUtf8(std::u16string_view(namespaces[0])) : "";
    // The strings and the array come from different allocators: each BSTR is freed by
    // SysFreeString, then the array by CoTaskMemFree, which accepts null.
    for (INT i = 0; i < count; ++i) SysFreeString(namespaces[i]);
    CoTaskMemFree(namespaces);

    // The DEVMODE the core made the ticket from: the public part, the core's part and a private
    // part (the provider reads neither).
    const WORD coreSize = uni->Settings().PartSize();
    std::vector<BYTE> devmode =
        plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, coreSize, WORD(Zqpf::kPrivatePartHeaderSize));
    BYTE* part = devmode.data() + sizeof(DEVMODEW) + coreSize;
    // Counted before the call because the provider edits this same document. With 30 features
    // before and 22 after, the message reports 8 of 30 removed.
    const int before = TopLevelFeatures(ticket.Get());
    if (provider->ConvertDevModeToPrintTicket(ULONG(devmode.size()),
                                              reinterpret_cast<DEVMODEW*>(devmode.data()),
                                              Zqpf::kPrivatePartHeaderSize, part, ticket.Get()) != S_OK) {
        ReportFailure("the PrintTicket provider refuses the ticket");
        return 1;
    }
    const int after = TopLevelFeatures(ticket.Get());

    CBstr edited;
    if (ticket->get_xml(edited.Receive()) != S_OK) {
        ReportFailure("the edited ticket cannot be written out");
        return 1;
    }
    const std::string result = Utf8Of(edited.Get());
    if (outputPath.empty()) {
        // Nothing else is written to standard output in this case, not even a line end, so a
        // redirected run gives just the ticket.
        std::fwrite(result.data(), 1, result.size(), stdout);
        return 0;
    }
    // Opened after the editing is done, so an earlier failure leaves an existing file as it was.
    // The ticket was read and closed long before, so the output may have the same path as the
    // input.
    FILE* file = std::fopen(outputPath.c_str(), "wb");
    // The order of the test keeps fwrite from being called without a file; a short write counts as
    // a failure.
    const bool written = file && std::fwrite(result.data(), 1, result.size(), file) == result.size();
    // Buffered bytes may reach the disk just when the file is closed, so a full disk can show here
    // although fwrite succeeded. The file is closed after a short write too.
    if (file && std::fclose(file) != 0) {
        ReportFailure("the edited ticket cannot be written to " + outputPath);
        return 1;
    }
    if (!written) {
        ReportFailure("the edited ticket cannot be written to " + outputPath);
        return 1;
    }
    std::printf("PrintTicket %s: %d of its %d features removed (the private namespace is %s); the edited "
                "ticket is in %s\n",
                ticketPath.c_str(), before - after, before, privateNamespace.c_str(), outputPath.c_str());
    return 0;
}

} // namespace plvhost
