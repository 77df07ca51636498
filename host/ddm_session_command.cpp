/*
 * Runs a sequence of commands in one session of the settings-interface library, loaded and bound
 * at run time. ParseCommands turns the arguments into a mode and a command list before anything is
 * opened; RunDdmSessionCommand then prepares the printer and driver, loads the library, opens the
 * session and gives each command to a CRunner. The runner calls the library's exports, converts
 * between UTF-8 and ANSI text and prints result codes through ResultText. Commands share the
 * session, so a later one works on what earlier ones changed, and only "save" asks the library to
 * store it.
 */
#include "host/ddm_session_command.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/escape/ddm_escape.h"
#include "framework/ddm/identifier_translation.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"

#include "host/ddm_command.h"
#include "host/driver_in_process.h"
#include "host/error_text.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"

#include "ddmif/plvddm_binding.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/module.h"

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
    // The words are also separators: ParseCommands ends an argument list at any word found in this
    // table.
    const char* name;
    // Fewer arguments than this is a mistake. Only "set", "watermark" and "margin" ask for any,
    // which is why the message for a shortfall knows just two forms.
    int minimum;
    int maximum;
};
constexpr CCommandShape kCommands[] = {
    {"get", 0, 0},        {"set", 1, -1},       {"devmode", 0, 0},    {"fonts", 0, -1},
    {"extra", 0, 1},      {"support", 0, 0},    {"watermarks", 0, 0}, {"watermark", 2, 2},
    {"margins", 0, 0},    {"margin", 2, 2},     {"save", 0, 0},
};

// Returns null for a word that is no command; the pointer otherwise refers to the static table and
// needs no freeing.
const CCommandShape* FindCommand(const std::string& word)
{
    for (const CCommandShape& shape : kCommands)
        if (word == shape.name) return &shape;
    return nullptr;
}

// One command with its own arguments, already checked for number and form; CRunner indexes the
// arguments relying on that.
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
    // The mode word is optional and recognised only in first place. The index advances inside the
    // assignment, so "printer get" leaves "get" as the first command.
    if (at < arguments.size() && (arguments[at] == "user" || arguments[at] == "printer"))
        *printerMode = arguments[at++] == "printer";
    commands->clear();
    while (at < arguments.size()) {
        const CCommandShape* shape = FindCommand(arguments[at]);
        if (!shape) return "--ddm-session " + arguments[at] + ": no session command of that name";
        CCommand command{arguments[at++], {}};
        // Arguments are taken until the next command word or the shape's maximum. In "fonts A=B
        // save" the word "save" starts a new command; in "extra 1,2,3,4 x" the "x" is beyond the
        // maximum of 1 and is then refused as an unknown command.
        while (at < arguments.size() && !FindCommand(arguments[at]) &&
               (shape->maximum < 0 || int(command.arguments.size()) < shape->maximum))
            command.arguments.push_back(arguments[at++]);
        if (int(command.arguments.size()) < shape->minimum)
            return "--ddm-session " + command.name + " needs " +
                   (shape->maximum == -1 ? std::string("ID=VALUE") : std::string("ACTION NAME"));
        // The action is checked here because CRunner::Entry treats whatever is neither access nor
        // apply as a deletion.
        if (command.name == "watermark" || command.name == "margin") {
            const std::string& action = command.arguments[0];
            if (action != "access" && action != "apply" && action != "delete")
                return "--ddm-session " + command.name + " " + action + ": the actions are access, apply and delete";
        }
        // Each pair needs a '=' that is not its first character, so the identifier or face name is
        // never empty; the part after it may be. The search runs first, so front() is not reached
        // for an empty string.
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
    case kDdmOk:
        return "1 (success)";
    case kDdmNoSuchId:
        return "-1 (no such setting)";
    case kDdmHoldsString:
        return "-2 (the setting holds a text)";
    case kDdmHoldsInteger:
        return "-3 (the setting holds a number)";
    case kDdmTooSmall:
        return "-5 (buffer too small)";
    case kDdmTooLarge:
        return "-6 (the value is too large for the setting)";
    case kDdmHoldsLogFont:
        return "-7 (the setting holds a LOGFONT)";
    case kDdmWrongSize:
        return "-8 (wrong size)";
    case kDdmFailed:
        return "-10 (failed)";
    case kDdmNoMarkingData:
        return "-11 (no document-marking data)";
    case kDdmNotSupported:
        return "-12 (not supported)";
    case kDdmUnknownKind:
        return "-19 (unknown list kind)";
    case kDdmNoMarginEntry:
        return "-21 (no paper-margin entry of that name)";
    case kDdmNoWatermark:
        return "-22 (no watermark of that name)";
    case kDdmPrinterNotOpened:
        return "-26 (the printer could not be opened)";
    default:
        // The eight codes just below kDdmPrinterNotOpened carry a configuration error as their
        // distance from it. With that code at -26, as its text says, -29 reads as "failed with 3",
        // and the range runs from -27 to -34.
        if (result <= kDdmPrinterNotOpened - 1 && result >= kDdmPrinterNotOpened - 8)
            return std::to_string(result) + " (the device configuration failed with " +
                   std::to_string(kDdmPrinterNotOpened - result) + ")";
        return std::to_string(result);
    }
}

// The setting table as the session holds it.
struct CEntry
{
    WORD id;
    WORD type;
    DWORD size;
    // Counted from the start of the value area, not from the start of the table; ValueText adds
    // valueStart.
    DWORD offset;
};

// Checks the block before anything is read through it: a header with the entry count at byte 0 and
// the value area's size at byte 4, then the entries, then the values. On success every entry's
// value lies inside the table, which ValueText relies on.
bool ParseTable(const std::vector<BYTE>& table, std::vector<CEntry>* entries, DWORD* valueStart)
{
    if (table.size() < kDdmTableHeaderSize) return false;
    WORD count = 0;
    DWORD values = 0;
    std::memcpy(&count, table.data(), 2);
    std::memcpy(&values, table.data() + 4, 4);
    // Computed in 64 bits so that adding the value size read from the block cannot wrap around and
    // match by accident. The three parts must fill the table exactly, with no bytes left over.
    const UINT64 start = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * count;
    if (start + values != table.size()) return false;
    entries->clear();
    for (WORD i = 0; i < count; ++i) {
        CEntry entry{};
        const BYTE* at = table.data() + kDdmTableHeaderSize + size_t(kDdmTableEntrySize) * i;
        // The fields are copied out with memcpy, since the byte buffer gives no guarantee of their
        // alignment.
        std::memcpy(&entry.id, at, 2);
        std::memcpy(&entry.type, at + 2, 2);
        std::memcpy(&entry.size, at + 4, 4);
        std::memcpy(&entry.offset, at + 8, 4);
        // The subtraction form avoids the overflow that offset + size could have. With 20 value
        // bytes, offset 16 and size 8 fail because only 4 bytes remain.
        if (entry.offset > values || entry.size > values - entry.offset) return false;
        entries->push_back(entry);
    }
    *valueStart = static_cast<DWORD>(start);
    return true;
}

// Formats a value by its declared type, provided the entry is large enough for it; a number or
// LOGFONT that is too short, or an unknown type, is shown only as its byte count.
std::string ValueText(const std::vector<BYTE>& table, DWORD valueStart, const CEntry& entry)
{
    const BYTE* value = table.data() + valueStart + entry.offset;
    if (entry.type == DDM_TYPE_INTEGER && entry.size >= 4) {
        INT32 number = 0;
        std::memcpy(&number, value, 4);
        return std::to_string(number);
    }
    // The text ends at the first NUL or at the entry's size, whichever comes first, so a value
    // without a terminator does not run into the next one.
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

// Takes the whole text as a decimal or "0x" hexadecimal number with an optional minus sign, or
// fails. "0x1F" gives 31; "-", "12a" and an empty text give nothing.
std::optional<long long> ParseNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    size_t at = text[0] == '-' ? 1 : 0;
    const bool hex = text.size() > at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    if (hex) at += 2;
    // At most ten digits are let through, which keeps the sum far inside a long long; callers
    // apply the range of the target type.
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

// Splits NUL-terminated names up to an empty one or the end of the data: the bytes "A", NUL, "B",
// NUL, NUL give "A" and "B". A last name that lacks its terminator is still taken.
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
    // Reads one string at *at and moves past its NUL. Without a NUL in the rest of the data it
    // returns false and leaves *at alone, so an unfinished string is dropped rather than read
    // beyond the end.
    const auto next = [&](size_t* at, std::string* text) {
        const size_t end = std::find(data.begin() + std::ptrdiff_t(*at), data.end(), BYTE(0)) - data.begin();
        if (end >= data.size()) return false;
        text->assign(reinterpret_cast<const char*>(data.data()) + *at, end - *at);
        *at = end + 1;
        return true;
    };
    size_t at = 0;
    std::string face, device;
    // Only an empty face ends the table; an empty device name is part of a pair. "Arial",
    // "Helvetica", "Courier", "" and then an empty face give two pairs, the second without a
    // device font.
    while (at < data.size() && next(&at, &face) && !face.empty() && next(&at, &device))
        pairs.emplace_back(face, device);
    return pairs;
}

// The four margins by the ids that the library gives them, in the order left, top, right, bottom.
constexpr WORD kMarginIds[4] = {kDdmMarginLeftId, kDdmMarginTopId, kDdmMarginRightId, kDdmMarginBottomId};

// Carries out parsed commands on an open session that it neither opens nor closes. The function
// table is held by reference and the session by pointer, so both must outlive the runner. Each
// command method prints its outcome and returns whether it succeeded.
class CRunner
{
public:
    CRunner(const plvddm::CDdmFunctions& ddm, void* session, bool printerMode, std::set<WORD> secrets)
        : m_ddm(ddm), m_session(session), m_printerMode(printerMode), m_secrets(std::move(secrets))
    {
    }

    bool Run(const CCommand& command)
    {
        const std::string& name = command.name;
        if (name == "get") return Get();
        if (name == "set") return Set(command.arguments);
        if (name == "devmode") return Devmode();
        if (name == "fonts") return Fonts(command.arguments);
        if (name == "extra") return Extra(command.arguments);
        if (name == "support") return Support();
        if (name == "watermarks") return List("Watermarks", kDdmListWatermarks);
        if (name == "margins") return List("Paper-margin entries", kDdmListMargins);
        if (name == "watermark" || name == "margin") return Entry(command);
        if (name == "save") {
            const INT32 result = m_printerMode ? m_ddm.SaveData(m_session) : m_ddm.SaveDataForUser(m_session);
            std::printf("save %s: %s\n", m_printerMode ? "for the printer" : "for the user", ResultText(result).c_str());
            return result == kDdmOk;
        }
        // Not reached for commands from ParseCommands, as each name in kCommands has a branch
        // above. A new row in that table needs a branch here, or the command fails without
        // printing anything.
        return false;
    }

private:
    bool Report(const std::string& what, INT32 result)
    {
        std::printf("%s: %s\n", what.c_str(), ResultText(result).c_str());
        return result == kDdmOk;
    }

    // A block of the size-query family: the size asked with a null buffer, then the data.
    template <typename Call> INT32 Fetch(Call call, std::vector<BYTE>* data)
    {
        DWORD size = 0;
        // The size query is expected to answer kDdmTooSmall. Any other answer, success included,
        // is returned as it is with data untouched, so callers may see kDdmOk with an empty block.
        INT32 result = call(&size, nullptr);
        if (result != kDdmTooSmall) return result;
        data->assign(size, 0);
        // A block of size zero needs no second call; moreover an empty vector's data() may be
        // null, which would look like another size query.
        if (size == 0) return kDdmOk;
        return call(&size, data->data());
    }

    bool FetchTable(std::vector<BYTE>* table, std::vector<CEntry>* entries, DWORD* valueStart)
    {
        const INT32 result = Fetch([&](DWORD* size, void* buffer) { return m_ddm.GetDDMSetting(m_session, size, buffer); },
                                   table);
        // A block that arrives but does not parse is reported as kDdmFailed, because printing the
        // call's own success code would hide the reason.
        if (result != kDdmOk || !ParseTable(*table, entries, valueStart)) {
            std::printf("setting table: %s\n", ResultText(result == kDdmOk ? kDdmFailed : result).c_str());
            return false;
        }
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
            // The check comes first, so a secret's bytes are not formatted at all; its type and
            // size are still printed.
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
        // The table is read once, before the first write, and serves only to look up each
        // setting's type.
        if (!FetchTable(&table, &entries, &valueStart)) return false;
        bool ok = true;
        for (const std::string& assignment : assignments) {
            const size_t equals = assignment.find('=');
            const std::optional<long long> id = ParseNumber(assignment.substr(0, equals));
            std::string text = assignment.substr(equals + 1);
            if (!id || *id < 1 || *id > 0xFFFF) {
                std::fprintf(stderr, "plvhost: %s is no setting identifier\n", assignment.substr(0, equals).c_str());
                ok = false;
                continue;
            }
            const WORD settingId = static_cast<WORD>(*id);
            // An identifier missing from the table is treated as an integer, so the call is still
            // made and the library gives its own answer for it.
            WORD type = DDM_TYPE_INTEGER;
            for (const CEntry& candidate : entries)
                if (candidate.id == settingId) type = candidate.type;
            // The table and the secrets both use the interface's identifiers, so no translation is
            // needed here.
            const bool secret = m_secrets.count(settingId) != 0;
            INT32 result = kDdmFailed;
            if (type == DDM_TYPE_STRING) {
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
                const std::string ansi = Utf8ToAnsi(text);
                result = m_ddm.SetStringData(m_session, settingId, ansi.c_str(), static_cast<DWORD>(ansi.size()));
            } else if (type == DDM_TYPE_INTEGER) {
                const std::optional<long long> number = ParseNumber(text);
                if (!number || *number < INT32_MIN || *number > UINT32_MAX) {
                    std::fprintf(stderr, "plvhost: setting %u takes a whole number\n", unsigned(settingId));
                    ok = false;
                    continue;
                }
                // SetValue takes a DWORD, so a negative number goes in as its 32-bit pattern: -1
                // becomes 0xFFFFFFFF.
                result = m_ddm.SetValue(m_session, settingId, static_cast<DWORD>(*number));
            } else {
                std::fprintf(stderr, "plvhost: setting %u is a LOGFONT, which is not written here\n", unsigned(settingId));
                ok = false;
                continue;
            }
            // Report stands before "&& ok" so that its line is printed even after an earlier
            // assignment failed.
            ok = Report(std::to_string(settingId) + "=" + (secret ? "(hidden)" : text), result) && ok;
        }
        return ok;
    }

    bool Devmode()
    {
        DWORD size = 0;
        const INT32 result = m_ddm.ExtractDevmode(m_session, &size, nullptr);
        // With a null buffer kDdmTooSmall is the good answer, as it brings the size; the DEVMODE
        // itself is not fetched.
        if (result != kDdmTooSmall) return Report("DEVMODE size", result);
        std::printf("DEVMODE size: %u\n", static_cast<unsigned>(size));
        return true;
    }

    // Replaces the font table when pairs are given, then reads the table back from the session and
    // prints it, even if the replacement failed. The return value covers both steps.
    bool Fonts(const std::vector<std::string>& pairs)
    {
        bool ok = true;
        if (!pairs.empty()) {
            std::vector<BYTE> data;
            for (const std::string& pair : pairs) {
                const size_t equals = pair.find('=');
                // Face and device each get a NUL, and one more NUL after the last pair is the
                // empty face that ends the table. "Arial=Helvetica" becomes 5 + 1 + 9 + 1 + 1 = 17
                // bytes.
                for (const std::string& part : {pair.substr(0, equals), pair.substr(equals + 1)}) {
                    const std::string ansi = Utf8ToAnsi(part);
                    data.insert(data.end(), ansi.begin(), ansi.end());
                    data.push_back(0);
                }
            }
            data.push_back(0);
            ok = Report("font table set", m_ddm.SetFontTable(m_session, static_cast<DWORD>(data.size()), data.data()));
        }
        std::vector<BYTE> data;
        const INT32 result =
            Fetch([&](DWORD* size, void* buffer) { return m_ddm.GetFontTable(m_session, size, buffer); }, &data);
        if (result != kDdmOk) return Report("font table", result) && false;
        const auto table = SplitPairs(data);
        std::printf("Font table: %zu pairs\n", table.size());
        for (const auto& [face, device] : table)
            std::printf("  %s -> %s\n", AnsiToUtf8(face).c_str(),
                        device.empty() ? "(no device font)" : AnsiToUtf8(device).c_str());
        return ok;
    }

    // Optionally writes the four margins from one "L,T,R,B" argument, then reads all four back, so
    // the printed line shows what the session holds rather than what was typed.
    bool Extra(const std::vector<std::string>& arguments)
    {
        bool ok = true;
        if (!arguments.empty()) {
            long long values[4] = {};
            std::string text = arguments[0];
            for (size_t i = 0; i < 4; ++i) {
                const size_t comma = text.find(',');
                const std::optional<long long> number = ParseNumber(text.substr(0, comma));
                // The last test wants a comma after each of the first three numbers and none after
                // the fourth: "1,2,3" fails at the third number and "1,2,3,4,5" at the fourth. All
                // four are checked before the first is written.
                if (!number || *number < -32768 || *number > 32767 || (i < 3) == (comma == std::string::npos)) {
                    std::fprintf(stderr, "plvhost: extra takes four whole numbers L,T,R,B\n");
                    return false;
                }
                values[i] = *number;
                text = comma == std::string::npos ? "" : text.substr(comma + 1);
            }
            // Writing stops at the first refusal and that code is reported; margins already
            // written stay in the session.
            INT32 result = kDdmOk;
            for (size_t i = 0; i < 4 && result == kDdmOk; ++i)
                result = m_ddm.SetValue(m_session, kMarginIds[i], static_cast<DWORD>(values[i]));
            ok = Report("extra values set", result);
        }
        SHORT values[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            DWORD value = 0;
            const INT32 result = m_ddm.GetValue(m_session, kMarginIds[i], &value);
            if (result != kDdmOk) return Report("extra values", result) && false;
            // The cast to SHORT restores the sign: -5 was written as 0xFFFFFFFB, and its low 16
            // bits read as -5 again.
            values[i] = static_cast<SHORT>(value);
        }
        std::printf("Extra values: left %d, top %d, right %d, bottom %d\n", values[0], values[1], values[2], values[3]);
        return ok;
    }

    bool Support()
    {
        DWORD size = 0;
        WORD count = 0;
        INT32 result = m_ddm.GetSupportIDList(m_session, kDdmListIds, &size, &count, nullptr);
        // The size is in bytes and each identifier takes two. The extra element keeps the vector
        // from being empty, so the second call gets a real buffer and not the null that asks for
        // the size.
        std::vector<WORD> ids(size / 2 + 1, 0);
        if (result == kDdmTooSmall) result = m_ddm.GetSupportIDList(m_session, kDdmListIds, &size, &count, ids.data());
        if (result != kDdmOk) return Report("setting ids", result);
        std::string list;
        for (WORD i = 0; i < count; ++i) list += (i ? ", " : "") + std::to_string(ids[i]);
        std::printf("Setting ids: %u (%s)\n", static_cast<unsigned>(count), list.c_str());
        return true;
    }

    // Shared by "watermarks" and "margins", which differ only in the heading and the list kind; an
    // empty list is printed as "none" and is no failure.
    bool List(const char* what, INT32 kind)
    {
        std::vector<BYTE> data;
        const INT32 result = Fetch(
            [&](DWORD* size, void* buffer) {
                return m_ddm.GetSupportNameList(m_session, kind, size, static_cast<char*>(buffer));
            },
            &data);
        if (result != kDdmOk) return Report(what, result) && false;
        std::string names;
        for (const std::string& name : SplitNames(data))
            names += (names.empty() ? "\"" : ", \"") + AnsiToUtf8(name) + "\"";
        std::printf("%s: %s\n", what, names.empty() ? "none" : names.c_str());
        return true;
    }

    // Both arguments exist, since the command table demands exactly two for "watermark" and
    // "margin".
    bool Entry(const CCommand& command)
    {
        const std::string& action = command.arguments[0];
        const INT32 kind = command.name == "watermark" ? kDdmListWatermarks : kDdmListMargins;
        const std::string ansi = Utf8ToAnsi(command.arguments[1]);
        // DeleteData is the fallback of this chain. An action added to ParseCommands must get its
        // own case here, or it would delete the named entry.
        const INT32 result = action == "access"  ? m_ddm.AccessibleData(m_session, kind, ansi.c_str(), nullptr)
                             : action == "apply" ? m_ddm.ApplyData(m_session, kind, ansi.c_str(), nullptr)
                                                 : m_ddm.DeleteData(m_session, kind, ansi.c_str(), nullptr);
        return Report(command.name + " " + action + " \"" + command.arguments[1] + "\"", result);
    }

    const plvddm::CDdmFunctions& m_ddm;
    void* m_session;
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
    // The downcast holds because Open was given a CDeviceModelMgrDdm to use as the manager.
    auto& manager = static_cast<CDeviceModelMgrDdm&>(sample.Manager());
    std::list<WORD> ids;
    manager.GetSupportedIds(ids);
    // The manager's identifiers differ from those the library hands out, so each is translated
    // back before it is stored; CRunner looks up table identifiers in this set.
    for (WORD id : ids)
        if (IsSecretSetting(manager, id)) secrets.insert(ReverseTranslateDdmId(id));
    return secrets;
}

} // namespace

// Runs the parser for its message alone and drops the parsed result, so arguments can be checked
// without touching the printer.
std::string DdmSessionMistake(const std::vector<std::string>& arguments)
{
    bool printerMode = false;
    std::vector<CCommand> commands;
    return ParseCommands(arguments, &printerMode, &commands);
}

// Returns 0 only if every command succeeded. The parse is repeated and comes first, so wrong
// arguments end the run before the printer is set up.
int RunDdmSessionCommand(const std::vector<std::string>& arguments)
{
    bool printerMode = false;
    std::vector<CCommand> commands;
    if (!ParseCommands(arguments, &printerMode, &commands).empty() || !EnsureSamplePrinter()) return 1;

    CDriverInProcess driver;
    if (!driver.Start(plvmodels::kSampleModelName, ECoreDriver::Unidrv)) return 1;
    const std::set<WORD> secrets = SecretIds();

    HMODULE library = LoadLibraryA(plvddm::kLibraryName);
    if (!library) {
        std::fprintf(stderr, "plvhost: the settings-interface library %s cannot be loaded: %s\n", plvddm::kLibraryName,
                     ErrorText(GetLastError()).c_str());
        return 1;
    }
    // Unloads the library on each return path from here on. Being declared after driver, it is
    // destroyed first, so the library goes while the driver object still exists.
    struct CFree
    {
        HMODULE module;
        ~CFree() { FreeLibrary(module); }
    } free{library};
    plvddm::CDdmFunctions ddm;
    // Bind answers null on success, otherwise the name of the export it could not find. No
    // function of the table is called before this check.
    if (const char* missing = ddm.Bind(library)) {
        std::fprintf(stderr, "plvhost: the settings-interface library does not export %s\n", missing);
        return 1;
    }

    const std::string printer = Utf8ToAnsi(WStringToUtf8(plvmodels::kSampleModelName));
    void* session = ddm.InitializeEx(printer.c_str(), printerMode ? kDdmModePrinter : kDdmModeUser);
    std::printf("Session on \"%s\" (%s): %s\n", WStringToUtf8(plvmodels::kSampleModelName).c_str(),
                printerMode ? "the printer's defaults" : "the user's defaults", session ? "open" : "not opened");
    if (!session) {
        std::fprintf(stderr, "plvhost: the settings-interface library opens no session on the printer\n");
        return 1;
    }
    CRunner runner(ddm, session, printerMode, secrets);
    bool ok = true;
    // Run is called before "&& ok", so a failed command does not keep the later ones from running.
    // Termination follows the loop in any case, while the library is still loaded.
    for (const CCommand& command : commands) ok = runner.Run(command) && ok;
    (void)ddm.Termination(session);
    return ok ? 0 : 1;
}

} // namespace plvhost
