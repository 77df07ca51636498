#include "host/ddm_session_command.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/escape/ddm_escape.h"
#include "framework/ddm/identifier_translation.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"

#include "host/ddm_command.h"
#include "host/error_text.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"
#include "host/ui_plugin.h"

#include "models/sample_model.h"

#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/printer_dc.h"
#include "platform/printoem.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using namespace Zqpf;

// The commands and how many arguments of their own each takes (-1: any number of pairs).
struct CCommandShape
{
    const char* name;
    int minimum;
    int maximum;
};
constexpr CCommandShape kCommands[] = {
    {"get", 0, 0},        {"set", 1, -1},       {"devmode", 0, 0},    {"fonts", 0, -1},
    {"extra", 0, 1},      {"support", 0, 0},    {"watermarks", 0, 0}, {"watermark", 2, 2},
    {"margins", 0, 0},    {"margin", 2, 2},     {"save", 0, 0},
};

const CCommandShape* FindCommand(const std::string& word)
{
    for (const CCommandShape& shape : kCommands)
        if (word == shape.name) return &shape;
    return nullptr;
}

struct CCommand
{
    std::string name;
    std::vector<std::string> arguments;
};

// The commands of `arguments` after the optional mode; for a wrong use, the mistake as the user
// is told it (empty when the arguments are right).
std::string ParseCommands(const std::vector<std::string>& arguments, bool* printerMode,
                          std::vector<CCommand>* commands)
{
    size_t at = 0;
    *printerMode = false;
    if (at < arguments.size() && (arguments[at] == "user" || arguments[at] == "printer"))
        *printerMode = arguments[at++] == "printer";
    commands->clear();
    while (at < arguments.size()) {
        const CCommandShape* shape = FindCommand(arguments[at]);
        if (!shape) return "--ddm-session " + arguments[at] + ": no session command of that name";
        CCommand command{arguments[at++], {}};
        while (at < arguments.size() && !FindCommand(arguments[at]) &&
               (shape->maximum < 0 || int(command.arguments.size()) < shape->maximum))
            command.arguments.push_back(arguments[at++]);
        if (int(command.arguments.size()) < shape->minimum)
            return "--ddm-session " + command.name + " needs " +
                   (shape->maximum == -1 ? std::string("ID=VALUE") : std::string("ACTION NAME"));
        if (command.name == "watermark" || command.name == "margin") {
            const std::string& action = command.arguments[0];
            if (action != "access" && action != "apply" && action != "delete")
                return "--ddm-session " + command.name + " " + action + ": the actions are access, apply and delete";
        }
        if (command.name == "set" || command.name == "fonts")
            for (const std::string& pair : command.arguments)
                if (pair.find('=') == std::string::npos || pair.front() == '=')
                    return "--ddm-session " + command.name + " " + pair + ": " +
                           (command.name == "set" ? "a setting is ID=VALUE" : "a font pair is FACE=DEVICE");
        commands->push_back(std::move(command));
    }
    return commands->empty() ? std::string("--ddm-session needs a COMMAND") : std::string();
}

std::string ResultText(INT32 result)
{
    switch (result) {
    case DDMESC_OK:
        return "1 (success)";
    case DDMESC_ERR_UNKNOWN_ITEM:
        return "-4 (unknown item)";
    case DDMESC_ERR_TOO_SMALL:
        return "-5 (data area too small)";
    case DDMESC_ERR_WRONG_SIZE:
        return "-8 (wrong size)";
    case DDMESC_ERR_FAILED:
        return "-10 (failed)";
    case DDMESC_ERR_UNKNOWN_LIST:
        return "-12 (unknown list kind)";
    case DDMESC_ERR_UNKNOWN_PAPER:
        return "-21 (unknown paper number)";
    case DDMESC_ERR_NO_WATERMARK:
        return "-22 (no watermark of that name)";
    case DDMESC_ERR_PRINTER_NOT_OPENED:
        return "-26 (the printer could not be opened)";
    case DDMESC_ERR_NOT_SUPPORTED:
        return "-35 (not supported)";
    default:
        if (result <= DDMESC_ERR_PRINTER_NOT_OPENED - 1 && result >= DDMESC_ERR_PRINTER_NOT_OPENED - 8)
            return std::to_string(result) + " (the device configuration failed with " +
                   std::to_string(DDMESC_ERR_PRINTER_NOT_OPENED - result) + ")";
        return std::to_string(result);
    }
}

// --- the print core's side ----------------------------------------------------------------------

IPrintOemUI2* g_plugIn = nullptr;

// The driver's document-event entry, as the core gives it: the plug-in object's DocumentEvent.
int DriverDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    INT result = DOCUMENTEVENT_UNSUPPORTED;
    if (!g_plugIn || g_plugIn->DocumentEvent(printer, dc, event, inSize, in, outSize, out, &result) != S_OK)
        return DOCUMENTEVENT_FAILURE;
    return result;
}

// The printer's global default DEVMODE, built as the core builds one when the printer has none.
bool EnsureDefaultDevmode(IPrintOemUI2* ui, plvcore::CPrintCoreHelperUni* core, std::u16string* driver)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, &all) &&
        !OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened: %s\n", ErrorText(GetLastError()).c_str());
        return false;
    }
    struct CClose
    {
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{printer};
    CPrinterInfo printerInfo(printer, 2);
    if (printerInfo.Update() && printerInfo.GetInfo2() && printerInfo.GetInfo2()->pDriverName)
        *driver = printerInfo.GetInfo2()->pDriverName;
    CPrinterInfo info(printer, 8);
    if (info.Update() && info.GetInfo8() && info.GetInfo8()->pDevMode) return true;

    OEMDMPARAM size{sizeof(OEMDMPARAM)};
    size.hPrinter = printer;
    if (ui->DevMode(OEMDM_SIZE, &size) != S_OK || size.cbBufSize > 0xFFFF) {
        std::fprintf(stderr, "plvhost: the UI plug-in does not size its DEVMODE part\n");
        return false;
    }
    const WORD coreSize = core->Settings().PartSize();
    std::vector<BYTE> devmode =
        plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, coreSize, static_cast<WORD>(size.cbBufSize));
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    (void)core->Settings().WriteDefaultPart(dm, static_cast<DWORD>(devmode.size()));
    OEMDMPARAM request{sizeof(OEMDMPARAM)};
    request.hPrinter = printer;
    request.pPublicDMIn = dm;
    request.pOEMDMOut = devmode.data() + sizeof(DEVMODEW) + coreSize;
    request.cbBufSize = size.cbBufSize;
    if (ui->DevMode(OEMDM_DEFAULT, &request) != S_OK) {
        std::fprintf(stderr, "plvhost: the UI plug-in builds no default DEVMODE part\n");
        return false;
    }
    PRINTER_INFO_8W global{dm};
    if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&global), 0)) {
        std::fprintf(stderr, "plvhost: the printer has no default DEVMODE and it cannot be stored: %s\n",
                     ErrorText(GetLastError()).c_str());
        return false;
    }
    std::printf("The printer had no default DEVMODE: the core's default (%zu bytes) was stored\n", devmode.size());
    return true;
}

// --- the sender's side --------------------------------------------------------------------------

struct CReply
{
    INT32 result = DDMESC_ERR_FAILED;
    DWORD dataSize = 0;
    std::vector<BYTE> data;
};

class CSession
{
public:
    explicit CSession(HDC dc) : m_dc(dc) {}

    // One packet: the header, then `data` (a set) or `room` zero bytes (a get).
    CReply Send(WORD commandClass, WORD subCommand, INT32 value, const std::vector<BYTE>& data, DWORD room = 0)
    {
        const DWORD dataSize = commandClass == DDMESC_CLASS_SET ? static_cast<DWORD>(data.size()) : room;
        std::vector<BYTE> packet(kDdmPacketHeaderSize + dataSize, 0);
        DDMESC_PACKET header{DDMESC_ERR_FAILED, commandClass, subCommand, value, dataSize};
        std::memcpy(packet.data(), &header, sizeof(header));
        if (commandClass == DDMESC_CLASS_SET && !data.empty())
            std::memcpy(packet.data() + kDdmPacketHeaderSize, data.data(), data.size());
        (void)ExtEscape(m_dc, DDMESC_INTERFACE, static_cast<int>(packet.size()),
                        reinterpret_cast<LPCSTR>(packet.data()), 0, nullptr);
        CReply reply;
        std::memcpy(&reply.result, packet.data(), 4);
        std::memcpy(&reply.dataSize, packet.data() + 12, 4);
        reply.data.assign(packet.begin() + kDdmPacketHeaderSize, packet.end());
        return reply;
    }
    CReply Session(WORD command, INT32 value) { return Send(DDMESC_CLASS_SESSION, command, value, {}); }
    // A size query, then the get with that room; the get's reply (the query's when it failed).
    CReply Fetch(WORD subCommand, INT32 value = 0)
    {
        CReply size = Send(DDMESC_CLASS_QUERYSIZE, subCommand, value, {});
        if (size.result != DDMESC_OK) return size;
        return Send(DDMESC_CLASS_GET, subCommand, value, {}, size.dataSize);
    }

private:
    HDC m_dc;
};

// The setting table as the session sent it.
struct CEntry
{
    WORD id;
    WORD type;
    DWORD size;
    DWORD offset;
};

bool ParseTable(const std::vector<BYTE>& table, std::vector<CEntry>* entries, DWORD* valueStart)
{
    if (table.size() < kDdmTableHeaderSize) return false;
    WORD count = 0;
    DWORD values = 0;
    std::memcpy(&count, table.data(), 2);
    std::memcpy(&values, table.data() + 4, 4);
    const UINT64 start = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * count;
    if (start + values != table.size()) return false;
    entries->clear();
    for (WORD i = 0; i < count; ++i) {
        CEntry entry{};
        const BYTE* at = table.data() + kDdmTableHeaderSize + size_t(kDdmTableEntrySize) * i;
        std::memcpy(&entry.id, at, 2);
        std::memcpy(&entry.type, at + 2, 2);
        std::memcpy(&entry.size, at + 4, 4);
        std::memcpy(&entry.offset, at + 8, 4);
        if (entry.offset > values || entry.size > values - entry.offset) return false;
        entries->push_back(entry);
    }
    *valueStart = static_cast<DWORD>(start);
    return true;
}

std::string ValueText(const std::vector<BYTE>& table, DWORD valueStart, const CEntry& entry)
{
    const BYTE* value = table.data() + valueStart + entry.offset;
    if (entry.type == DDM_TYPE_INTEGER && entry.size >= 4) {
        INT32 number = 0;
        std::memcpy(&number, value, 4);
        return std::to_string(number);
    }
    if (entry.type == DDM_TYPE_STRING) {
        size_t length = 0;
        while (length < entry.size && value[length] != 0) ++length;
        return "\"" + AnsiToUtf8(std::string(reinterpret_cast<const char*>(value), length)) + "\"";
    }
    if (entry.type == DDM_TYPE_LOGFONT && entry.size >= kDdmLogFontASize) {
        LOGFONTA font{};
        std::memcpy(&font, value, sizeof(font));
        font.lfFaceName[LF_FACESIZE - 1] = '\0';
        return "\"" + AnsiToUtf8(font.lfFaceName) + "\", height " + std::to_string(font.lfHeight) + ", weight " +
               std::to_string(font.lfWeight);
    }
    return "(" + std::to_string(entry.size) + " bytes)";
}

const char* TypeText(WORD type)
{
    switch (type) {
    case DDM_TYPE_INTEGER:
        return "integer";
    case DDM_TYPE_STRING:
        return "text";
    case DDM_TYPE_LOGFONT:
        return "LOGFONT";
    default:
        return "unknown";
    }
}

std::optional<long long> ParseNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    size_t at = text[0] == '-' ? 1 : 0;
    const bool hex = text.size() > at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    if (hex) at += 2;
    if (at >= text.size() || text.size() - at > 10) return std::nullopt;
    long long value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
    }
    return text[0] == '-' ? -value : value;
}

std::vector<std::string> SplitNames(const std::vector<BYTE>& data)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < data.size() && data[at] != 0) {
        size_t end = at;
        while (end < data.size() && data[end] != 0) ++end;
        names.emplace_back(reinterpret_cast<const char*>(data.data()) + at, end - at);
        at = end + 1;
    }
    return names;
}

// The pairs of a font table: a face name and its device font name (which may be empty: no
// device font), up to the empty face name.
std::vector<std::pair<std::string, std::string>> SplitPairs(const std::vector<BYTE>& data)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto next = [&](size_t* at, std::string* text) {
        const size_t end = std::find(data.begin() + std::ptrdiff_t(*at), data.end(), BYTE(0)) - data.begin();
        if (end >= data.size()) return false;
        text->assign(reinterpret_cast<const char*>(data.data()) + *at, end - *at);
        *at = end + 1;
        return true;
    };
    size_t at = 0;
    std::string face, device;
    while (at < data.size() && next(&at, &face) && !face.empty() && next(&at, &device))
        pairs.emplace_back(face, device);
    return pairs;
}

class CRunner
{
public:
    CRunner(CSession& session, bool printerMode, std::set<WORD> secrets)
        : m_session(session), m_printerMode(printerMode), m_secrets(std::move(secrets))
    {
    }

    bool Run(const CCommand& command)
    {
        const std::string& name = command.name;
        if (name == "get") return Get();
        if (name == "set") return Set(command.arguments);
        if (name == "devmode") return Report("DEVMODE size", m_session.Send(DDMESC_CLASS_QUERYSIZE, DDMESC_DEVMODE, 0, {}), true);
        if (name == "fonts") return Fonts(command.arguments);
        if (name == "extra") return Extra(command.arguments);
        if (name == "support") return Support();
        if (name == "watermarks") return List("Watermarks", DDMESC_WATERMARKLIST);
        if (name == "margins") return List("Paper-margin entries", DDMESC_MARGINLIST);
        if (name == "watermark" || name == "margin") return Entry(command);
        if (name == "save") {
            const CReply reply = m_session.Session(DDMESC_SAVE, m_printerMode ? 1 : 0);
            std::printf("save %s: %s\n", m_printerMode ? "for the printer" : "for the user",
                        ResultText(reply.result).c_str());
            return reply.result == DDMESC_OK;
        }
        return false;
    }

private:
    bool Report(const char* what, const CReply& reply, bool withSize = false)
    {
        if (withSize && reply.result == DDMESC_OK)
            std::printf("%s: %u (%s)\n", what, static_cast<unsigned>(reply.dataSize), ResultText(reply.result).c_str());
        else
            std::printf("%s: %s\n", what, ResultText(reply.result).c_str());
        return reply.result == DDMESC_OK;
    }

    bool FetchTable(std::vector<BYTE>* table, std::vector<CEntry>* entries, DWORD* valueStart)
    {
        const CReply reply = m_session.Fetch(DDMESC_SETTINGTABLE);
        if (reply.result != DDMESC_OK || !ParseTable(reply.data, entries, valueStart)) {
            std::printf("setting table: %s\n", ResultText(reply.result).c_str());
            return false;
        }
        *table = reply.data;
        return true;
    }

    bool Get()
    {
        std::vector<BYTE> table;
        std::vector<CEntry> entries;
        DWORD valueStart = 0;
        if (!FetchTable(&table, &entries, &valueStart)) return false;
        std::printf("Setting table: %zu entries, %zu bytes\n", entries.size(), table.size());
        for (const CEntry& entry : entries) {
            const std::string value = m_secrets.count(entry.id) ? "(hidden)" : ValueText(table, valueStart, entry);
            std::printf("  %5u  %-7s %4u  %s\n", static_cast<unsigned>(entry.id), TypeText(entry.type),
                        static_cast<unsigned>(entry.size), value.c_str());
        }
        return true;
    }

    bool Set(const std::vector<std::string>& assignments)
    {
        std::vector<BYTE> table;
        std::vector<CEntry> entries;
        DWORD valueStart = 0;
        if (!FetchTable(&table, &entries, &valueStart)) return false;
        bool ok = true;
        for (const std::string& assignment : assignments) {
            const size_t equals = assignment.find('=');
            const std::optional<long long> id = ParseNumber(assignment.substr(0, equals));
            std::string text = assignment.substr(equals + 1);
            const CEntry* entry = nullptr;
            for (const CEntry& candidate : entries)
                if (id && *id >= 1 && *id <= 0xFFFF && candidate.id == *id) entry = &candidate;
            if (!entry) {
                std::fprintf(stderr, "plvhost: the setting table has no entry %s\n", assignment.substr(0, equals).c_str());
                ok = false;
                continue;
            }
            const bool secret = m_secrets.count(entry->id) != 0;
            BYTE* value = table.data() + valueStart + entry->offset;
            if (entry->type == DDM_TYPE_INTEGER && entry->size >= 4) {
                const std::optional<long long> number = ParseNumber(text);
                if (!number || *number < INT32_MIN || *number > UINT32_MAX) {
                    std::fprintf(stderr, "plvhost: setting %u takes a whole number\n", unsigned(entry->id));
                    ok = false;
                    continue;
                }
                const DWORD bits = static_cast<DWORD>(*number);
                std::memcpy(value, &bits, 4);
            } else if (entry->type == DDM_TYPE_STRING) {
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
                const std::string ansi = Utf8ToAnsi(text);
                if (ansi.size() > entry->size) {
                    std::fprintf(stderr, "plvhost: setting %u takes a text of at most %u characters\n",
                                 unsigned(entry->id), unsigned(entry->size));
                    ok = false;
                    continue;
                }
                std::memset(value, 0, entry->size);
                std::memcpy(value, ansi.data(), ansi.size());
            } else {
                std::fprintf(stderr, "plvhost: setting %u is a LOGFONT, which is not written here\n", unsigned(entry->id));
                ok = false;
                continue;
            }
            std::printf("%u=%s\n", unsigned(entry->id), secret ? "(hidden)" : text.c_str());
        }
        const CReply reply = m_session.Send(DDMESC_CLASS_SET, DDMESC_SETTINGTABLE, 0, table);
        std::printf("setting table set: %s\n", ResultText(reply.result).c_str());
        return ok && reply.result == DDMESC_OK;
    }

    bool Fonts(const std::vector<std::string>& pairs)
    {
        bool ok = true;
        if (!pairs.empty()) {
            std::vector<BYTE> data;
            for (const std::string& pair : pairs) {
                const size_t equals = pair.find('=');
                for (const std::string& part : {pair.substr(0, equals), pair.substr(equals + 1)}) {
                    const std::string ansi = Utf8ToAnsi(part);
                    data.insert(data.end(), ansi.begin(), ansi.end());
                    data.push_back(0);
                }
            }
            data.push_back(0);
            ok = Report("font table set", m_session.Send(DDMESC_CLASS_SET, DDMESC_FONTTABLE, 0, data));
        }
        const CReply reply = m_session.Fetch(DDMESC_FONTTABLE);
        if (reply.result != DDMESC_OK) return Report("font table", reply) && false;
        const auto table = SplitPairs(reply.data);
        std::printf("Font table: %zu pairs\n", table.size());
        for (const auto& [face, device] : table)
            std::printf("  %s -> %s\n", AnsiToUtf8(face).c_str(),
                        device.empty() ? "(no device font)" : AnsiToUtf8(device).c_str());
        return ok;
    }

    bool Extra(const std::vector<std::string>& arguments)
    {
        bool ok = true;
        if (!arguments.empty()) {
            std::vector<BYTE> data(kDdmExtraValuesSize, 0);
            std::string text = arguments[0];
            for (size_t i = 0; i < 4; ++i) {
                const size_t comma = text.find(',');
                const std::optional<long long> number = ParseNumber(text.substr(0, comma));
                if (!number || *number < -32768 || *number > 32767 || (i < 3) == (comma == std::string::npos)) {
                    std::fprintf(stderr, "plvhost: extra takes four whole numbers L,T,R,B\n");
                    return false;
                }
                const WORD bits = static_cast<WORD>(*number);
                std::memcpy(data.data() + 2 * i, &bits, 2);
                text = comma == std::string::npos ? "" : text.substr(comma + 1);
            }
            ok = Report("extra values set", m_session.Send(DDMESC_CLASS_SET, DDMESC_EXTRAVALUES, 0, data));
        }
        const CReply reply = m_session.Send(DDMESC_CLASS_GET, DDMESC_EXTRAVALUES, 0, {}, kDdmExtraValuesSize);
        if (reply.result != DDMESC_OK) return Report("extra values", reply) && false;
        SHORT values[4] = {};
        std::memcpy(values, reply.data.data(), sizeof(values));
        std::printf("Extra values: 545=%d 546=%d 547=%d 548=%d\n", values[0], values[1], values[2], values[3]);
        return ok;
    }

    bool Support()
    {
        bool ok = true;
        for (INT32 kind : {DDMESC_IDLIST_STAMP, DDMESC_IDLIST_MARGINS}) {
            const CReply reply = m_session.Fetch(DDMESC_SUPPORTIDLIST, kind);
            std::string ids;
            for (size_t i = 0; i + 1 < reply.data.size(); i += 2) {
                WORD id = 0;
                std::memcpy(&id, reply.data.data() + i, 2);
                ids += (ids.empty() ? "" : ", ") + std::to_string(id);
            }
            std::printf("Support list of kind %d: %s (%s)\n", kind, ids.empty() ? "none" : ids.c_str(),
                        ResultText(reply.result).c_str());
            ok = ok && reply.result == DDMESC_OK;
        }
        const CReply info = m_session.Send(DDMESC_CLASS_GET, DDMESC_SUPPORTINFO, DDMESC_SUPPORT_PUFC, {});
        std::printf("Support information 1: %s\n", ResultText(info.result).c_str());
        return ok;
    }

    bool List(const char* what, WORD subCommand)
    {
        const CReply reply = m_session.Fetch(subCommand);
        if (reply.result != DDMESC_OK) return Report(what, reply) && false;
        std::string names;
        for (const std::string& name : SplitNames(reply.data))
            names += (names.empty() ? "\"" : ", \"") + AnsiToUtf8(name) + "\"";
        std::printf("%s: %s\n", what, names.empty() ? "none" : names.c_str());
        return true;
    }

    bool Entry(const CCommand& command)
    {
        const std::string& action = command.arguments[0];
        const INT32 value = action == "access" ? DDMESC_ENTRY_ACCESS
                            : action == "apply" ? DDMESC_ENTRY_APPLY
                                                : DDMESC_ENTRY_DELETE;
        const std::string ansi = Utf8ToAnsi(command.arguments[1]);
        std::vector<BYTE> data(ansi.begin(), ansi.end());
        data.push_back(0);
        const WORD subCommand = command.name == "watermark" ? DDMESC_WATERMARKENTRY : DDMESC_MARGINENTRY;
        const std::string what = command.name + " " + action + " \"" + command.arguments[1] + "\"";
        return Report(what.c_str(), m_session.Send(DDMESC_CLASS_SET, subCommand, value, data));
    }

    CSession& m_session;
    bool m_printerMode;
    std::set<WORD> m_secrets;
};

// The interface identifiers of the settings whose values are never shown.
std::set<WORD> SecretIds()
{
    std::set<WORD> secrets;
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error, std::make_unique<CDeviceModelMgrDdm>())) return secrets;
    auto& manager = static_cast<CDeviceModelMgrDdm&>(sample.Manager());
    std::list<WORD> ids;
    manager.GetSupportedIds(ids);
    for (WORD id : ids)
        if (IsSecretSetting(manager, id)) secrets.insert(ReverseTranslateDdmId(id));
    return secrets;
}

} // namespace

std::string DdmSessionMistake(const std::vector<std::string>& arguments)
{
    bool printerMode = false;
    std::vector<CCommand> commands;
    return ParseCommands(arguments, &printerMode, &commands);
}

int RunDdmSessionCommand(const std::vector<std::string>& arguments)
{
    bool printerMode = false;
    std::vector<CCommand> commands;
    if (!ParseCommands(arguments, &printerMode, &commands).empty() || !EnsureSamplePrinter()) return 1;

    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> core(
        plvcore::CPrintCoreHelperUni::Open(InstalledDriverFile(u"AURC4530.GPD").host, &error));
    if (!core) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    CUiPlugIn plugIn;
    if (!plugIn.Load(nullptr)) return 1;
    CComPtr<IPrintOemUI2> ui = plugIn.Create<IPrintOemUI2>(IID_IPrintOemUI2, "UI plug-in object");
    if (!ui || ui->PublishDriverInterface(core.get()) != S_OK) {
        std::fprintf(stderr, "plvhost: the UI plug-in object does not take the Unidrv core's helper\n");
        return 1;
    }
    std::u16string driver;
    if (!EnsureDefaultDevmode(ui.Get(), core.get(), &driver)) return 1;
    const std::set<WORD> secrets = SecretIds();

    g_plugIn = ui.Get();
    struct CEntryGuard
    {
        const std::u16string& driver;
        ~CEntryGuard()
        {
            (void)PlvSetDocumentEventEntry(driver.c_str(), nullptr);
            g_plugIn = nullptr;
        }
    } entryGuard{driver};
    if (!PlvSetDocumentEventEntry(driver.c_str(), &DriverDocumentEvent)) {
        std::fprintf(stderr, "plvhost: the sample printer names no driver\n");
        return 1;
    }

    HDC dc = CreateDCW(nullptr, plvmodels::kSampleModelName, nullptr, nullptr);
    if (!dc) {
        std::fprintf(stderr, "plvhost: no device context of the sample printer: %s\n", ErrorText(GetLastError()).c_str());
        return 1;
    }
    struct CDcGuard
    {
        HDC dc;
        ~CDcGuard() { DeleteDC(dc); }
    } dcGuard{dc};

    CSession session(dc);
    const CReply open = session.Session(DDMESC_OPEN, printerMode ? DDMESC_MODE_PRINTER : DDMESC_MODE_USER);
    const CReply confirm = open.result == DDMESC_OK ? session.Session(DDMESC_CONFIRM, 0) : CReply{};
    std::printf("Session on \"%s\" (%s): open %s, confirm %s\n", WStringToUtf8(plvmodels::kSampleModelName).c_str(),
                printerMode ? "the printer's defaults" : "the user's defaults", ResultText(open.result).c_str(),
                ResultText(confirm.result).c_str());
    if (open.result != DDMESC_OK || confirm.result != DDMESC_OK) return 1;

    CRunner runner(session, printerMode, secrets);
    bool ok = true;
    for (const CCommand& command : commands) ok = runner.Run(command) && ok;
    return ok ? 0 : 1;
}

} // namespace plvhost
