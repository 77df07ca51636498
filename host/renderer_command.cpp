/*
 * Prints two listings about the sample printer to standard output: the renderer's parameters, read
 * through a renderer context, and the contents of its device data. Each entry point acquires what
 * it needs, returns 1 if that fails, then hands the loaded object to small formatting helpers and
 * frees it last. The helpers keep no state between calls. For papers, value lists and fonts, the
 * key file's index gives the number of entries, each entry is fetched by ordinal with both data
 * files at hand, and one that cannot be read does not stop the listing.
 */
#include "host/renderer_command.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/plugin/renderer_context.h"

#include "host/error_text.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace plvhost {

namespace {

const char* TypeName(WORD type)
{
    switch (type) {
    case kXLTypeFlag:
        return "flag";
    case kXLTypeShort:
        return "i16";
    case kXLTypeUShort:
        return "u16";
    case kXLTypeLong:
        return "i32";
    case kXLTypeULong:
        return "u32";
    case kXLTypeText:
        return "text";
    case kXLTypeByte:
        return "u8";
    case kXLTypeLogFont:
        return "LOGFONT";
    case kXLTypeLogFontMember:
        return "LOGFONT member";
    default:
        return "?";
    }
}

// The override table carries no count: an entry with id 0 ends it, so a table without that entry
// would be read past its end, and id 0 is never reported as captured. An inactive entry is passed
// over and the search goes on.
bool IsCaptured(const XLPDEV& context, WORD id)
{
    for (const XLParamOverride* o = context.overrides; o->id; ++o)
        if (o->active && o->id == id) return true;
    return false;
}

// One line: identifier, type, width, value, and whether it is captured.
bool PrintParameter(XLPDEV& context, WORD id)
{
    // Only a failed lookup gives false, which RunParamsCommand turns into status 1 for identifiers
    // it was given. A known parameter whose value cannot be read still returns true below.
    if (!XLLookupParam(&context, id, nullptr)) {
        std::printf("  %-5u not a renderer parameter\n", id);
        return false;
    }
    WORD type = 0;
    DWORD length = 0;
    BYTE value[8] = {};
    if (XLReadParam(id, &context, &type, &length, value) != kXLParamOk) {
        std::printf("  %-5u %-5s no value\n", id, TypeName(type));
        return true;
    }
    std::string shown;
    // Tested before the types, so that neither the text nor the number of a secret reaches the
    // output; its type and length are still printed.
    if (XLIsSecretParam(&context, id)) {
        shown = "(hidden)";
    } else if (type == kXLTypeText) {
        // The value of a text parameter is a pointer to the characters, not the characters
        // themselves. It is copied out because a BYTE array need not be aligned for a pointer. A
        // null pointer prints as empty quotes.
        const WCHAR* text = nullptr;
        std::memcpy(&text, value, sizeof text);
        shown = "\"" + Zqpf::WStringToUtf8(text ? text : u"") + "\"";
    } else if (type == kXLTypeLogFont) {
        shown = "(a font: its members are parameters of their own)";
    } else {
        UINT64 number = 0;
        // The copy is capped at 8 bytes and fills the low end of a zeroed number on a
        // little-endian machine. The casts below then settle the sign: an i16 with the bytes FE FF
        // is 65534 here and prints as -2, while a u16 with the same bytes prints as 65534.
        std::memcpy(&number, value, length < 8 ? length : 8);
        // The longest form needs 20 decimal digits, 4 characters for " (0x", 16 hexadecimal digits
        // and the closing bracket: 41 characters and the terminator.
        char buffer[48];
        if (type == kXLTypeShort) {
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<SHORT>(number));
        } else if (type == kXLTypeLong || type == kXLTypeLogFontMember) {
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<INT32>(number));
        } else if (type == kXLTypeFlag || type == kXLTypeULong) {
            std::snprintf(buffer, sizeof buffer, "%lu (0x%lx)", static_cast<unsigned long>(number),
                          static_cast<unsigned long>(number));
        } else {
            std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(number));
        }
        shown = buffer;
    }
    std::printf("  %-5u %-5s %u  %s%s\n", id, TypeName(type), static_cast<unsigned>(length), shown.c_str(),
                IsCaptured(context, id) ? "  captured" : "");
    return true;
}

const char* ColourName(BYTE colour)
{
    return colour == 1 ? "BW" : colour == 2 ? "COLOR" : colour == 18 ? "COLORONLY" : "none";
}

// Splits tenths of a millimetre with integer arithmetic, so nothing is rounded: 2159 gives 215 and
// 9, shown as "215.9". The largest WORD gives "6553.5", which fits the buffer.
std::string Mm(WORD tenths)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u.%u", tenths / 10u, tenths % 10u);
    return buffer;
}

std::string Text(const XLDddText& text)
{
    return "\"" + Zqpf::WStringToUtf8(text.text) + "\"";
}

// Puts a space before each key but the first. An empty list becomes "none", so the caller's line
// has no gap.
std::string Keys(const std::vector<WORD>& keys)
{
    std::string out;
    for (WORD key : keys) out += (out.empty() ? "" : " ") + std::to_string(key);
    return out.empty() ? "none" : out;
}

void PrintHeader(XLDddFile& file)
{
    XLDddHeaderNode* node = nullptr;
    // Without a node the name has to come from the file object. The failure is only printed, and
    // the caller goes on with the rest of the listing.
    if (XLDddReadHeaderNode(&file, &node) != kXLDddOk) {
        std::printf("%s: no header\n", Zqpf::WStringToUtf8(file.fileName).c_str());
        return;
    }
    CXLDddNodePtr<XLDddHeaderNode> header(node);
    std::printf("%s: \"%s\", model \"%s\", version %u.%u.%u, format revision 0x%lx\n",
                Zqpf::WStringToUtf8(header->fileName).c_str(), Zqpf::WStringToUtf8(header->title).c_str(),
                Zqpf::WStringToUtf8(header->modelName).c_str(), header->major, header->minor, header->build,
                static_cast<unsigned long>(header->revision));
}

// Prints the texts of one field on a single line. A failed read ends the list early but the line
// is still closed; "none" depends on the count, so it appears only for a field without entries.
void PrintTextField(XLDddFile& file, int field)
{
    std::printf("Fixed field %d:", field);
    const DWORD count = XLDddGetFieldCount(&file, field);
    for (DWORD i = 0; i < count; ++i) {
        XLDddText text;
        if (XLDddReadFieldText(&file, field, i, &text) != kXLDddOk) break;
        std::printf("%s %s", i ? "," : "", Text(text).c_str());
    }
    std::printf("%s\n", count ? "" : " none");
}

// Builds one output line from several printf calls. Only the last one writes the line break, so a
// new part has to go before it.
void PrintPaper(const XLDddPaperNode& p)
{
    const XLDddPair widths = XLDddPaperWidths(p), heights = XLDddPaperHeights(p);
    const XLDddMargins m = XLDddPaperMargins(p);
    const XLDddPair most = XLDddPaperMaxPrintable(p), least = XLDddPaperMinPrintable(p);
    // A fixed size uses just the first number of each pair, so 2100 and 2970 give "210.0 x 297.0
    // mm". Otherwise both are shown as a span: widths of 762 and 2160 give "76.2 to 216.0".
    std::string size = XLDddPaperIsFixedSize(p) ? Mm(widths.first) + " x " + Mm(heights.first) + " mm"
                                                : Mm(widths.first) + " to " + Mm(widths.second) + " x " +
                                                      Mm(heights.first) + " to " + Mm(heights.second) + " mm";
    // The strings from Text and Mm are temporaries that live until this whole statement ends, so
    // their c_str pointers hold during the call. Keeping such a pointer for a later statement
    // would leave it dangling.
    std::printf("  %u %s: %s; margins %s left, %s top, %s right, %s bottom; printable at most %s x %s mm, at "
                "least %s x %s mm; media size %u, ",
                p.key, Text(p.name).c_str(), size.c_str(), Mm(m.left).c_str(), Mm(m.top).c_str(),
                Mm(m.right).c_str(), Mm(m.bottom).c_str(), Mm(most.first).c_str(), Mm(most.second).c_str(),
                Mm(least.first).c_str(), Mm(least.second).c_str(), p.firstAttribute);
    if (XLDddPaperIsOutputMarked(p))
        std::printf("printed on the default paper");
    else
        std::printf("printed as %u", p.secondAttribute);
    std::printf(", source %u%s", p.thirdAttribute, (p.flag & 1) ? ", long edge first" : "");
    // These margins are optional: ranges[3] is printed only when the key in the same slot is not
    // zero.
    if (p.rangeKeys[3]) {
        const XLDddRange& r = p.ranges[3];
        std::printf(", long-edge margins %s, %s, %s, %s", Mm(r.first.first).c_str(),
                    Mm(r.first.second).c_str(), Mm(r.second.first).c_str(), Mm(r.second.second).c_str());
    }
    std::printf(" (in the %s)\n", p.source == kXLDddSourceKeys ? ".ddd" : ".cdd");
}

// The type must be one whose nodes are XLDddValueNode, because the cast below is unchecked. The
// two titles only label the output.
void PrintValues(XLDeviceData& data, WORD type, const char* title, const char* rangeTitle)
{
    const WORD count = XLDddIndexCount(&data.keys, type);
    std::printf("%s (%u):\n", title, count);
    // Ordinals start at 1, so the loop includes count itself. An entry that cannot be read gets a
    // line of its own and leaves the command's status unchanged.
    for (WORD i = 1; i <= count; ++i) {
        XLDddNode* node = nullptr;
        if (XLDddGetByOrdinal(false, &data.keys, &data.values, type, i, &node) != kXLDddOk) {
            std::printf("  entry %u cannot be read\n", i);
            continue;
        }
        CXLDddNodePtr<XLDddValueNode> v(static_cast<XLDddValueNode*>(node));
        std::printf("  %u %s: %s %u-%u, %u-%u; attribute %u; first list %s; second list %s; flag %u; %s\n",
                    v->key, Text(v->name).c_str(), rangeTitle, v->range.first.first, v->range.first.second,
                    v->range.second.first, v->range.second.second, v->attribute, Keys(v->firstKeys).c_str(),
                    Keys(v->secondKeys).c_str(), v->flag, Text(v->secondName).c_str());
    }
}

// The face and family texts of a font record, read within its bytes.
std::string RecordNames(const std::vector<BYTE>& r)
{
    // The fixed reads below go no further than byte 48, the last of the four bytes at 45, so this
    // check covers them and bytes 35 and 36.
    if (r.size() < 87) return "no metrics header";
    DWORD face = 0;
    std::memcpy(&face, r.data() + 45, 4);
    std::string names;
    // The stored offset counts from byte 6, so 81 puts the face at byte 87. An offset beyond the
    // record makes the loop read nothing, and only the character range is returned.
    size_t at = 6 + static_cast<size_t>(face);
    // The two texts lie back to back, each ended by a zero byte: a face "Arial" at 87 has its
    // terminator at 92, and the family starts at 93. A text without a terminator stops at the end
    // of the record.
    for (int part = 0; part < 2 && at < r.size(); ++part) {
        std::string text;
        while (at < r.size() && r[at]) text += static_cast<char>(r[at++]);
        ++at;
        names += (part ? ", family \"" : "face \"") + text + "\"";
    }
    return names + ", characters " + std::to_string(r[35]) + "-" + std::to_string(r[36]);
}

void PrintFonts(XLDeviceData& data)
{
    const WORD count = XLDddIndexCount(&data.keys, kXLDddNodeFont);
    std::printf("Device fonts (%u):\n", count);
    for (WORD i = 1; i <= count; ++i) {
        XLDddNode* node = nullptr;
        if (XLDddGetByOrdinal(true, &data.keys, &data.values, kXLDddNodeFont, i, &node) != kXLDddOk) {
            std::printf("  entry %u cannot be read\n", i);
            continue;
        }
        CXLDddNodePtr<XLDddFontNode> f(static_cast<XLDddFontNode*>(node));
        std::string standsFor, styles, items;
        for (const XLDddText& t : f->firstNames) standsFor += (standsFor.empty() ? "" : ", ") + Text(t);
        for (const XLDddText& t : f->secondNames) styles += (styles.empty() ? "" : ", ") + Text(t);
        for (const XLDddFontItem& item : f->items) {
            DWORD number = 0;
            // Copied for each item, but only kinds 1 and 10 print the number. Kind 6 takes its
            // text from another member, and the remaining kinds show just their kind and length.
            std::memcpy(&number, item.slot, 4);
            std::string one = item.kind == 6    ? "text \"" + Zqpf::WStringToUtf8(item.text) + "\""
                              : item.kind == 1  ? "flag " + std::to_string(number)
                              : item.kind == 10 ? "int " + std::to_string(number)
                                                : "kind " + std::to_string(item.kind) + ", " +
                                                      std::to_string(item.length) + " bytes";
            items += (items.empty() ? "" : ", ") + one;
        }
        // An attribute of 0 is shown as symbol set 590; other values are printed as they stand.
        std::printf(
            "  %u %s: font name %s, symbol set %u, stands in for %s, styles %s, record of %lu bytes (%s), "
            "items: %s\n",
            f->key, Text(f->name).c_str(), Text(f->secondName).c_str(), f->attribute ? f->attribute : 590,
            standsFor.empty() ? "none" : standsFor.c_str(), styles.empty() ? "none" : styles.c_str(),
            static_cast<unsigned long>(f->fontDataLength), RecordNames(f->fontData).c_str(),
            items.empty() ? "none" : items.c_str());
    }
}

} // namespace

// The PDEV borrows the manager and the printer handle from the sample settings, so these are
// declared first and destroyed last, after the context has been freed explicitly.
int RunParamsCommand(const std::vector<unsigned>& ids)
{
    // The settings-interface manager over the user's printing preferences, as EnablePDEV builds
    // it for the PDEV.
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error, std::make_unique<Zqpf::CDeviceModelMgrDdm>())) {
        // The error is empty when EnsureSamplePrinter failed inside Open, which has already
        // printed its own message.
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    COemPDEVUni pdev;
    pdev.m_pDeviceModel = &sample.Manager();
    pdev.m_hPrinter = sample.Printer();
    XLPDEV* context = XLCreateRendererContext(&pdev);
    if (!context) {
        std::fprintf(stderr,
                     "plvhost: the renderer context of the sample printer cannot be made (its device data "
                     "cannot be read)\n");
        return 1;
    }
    int captured = 0;
    for (const XLParamOverride* o = context->overrides; o->id; ++o) captured += o->active ? 1 : 0;
    std::printf("Renderer parameters of the printer \"%s\" (colour device %s, %d values captured):\n",
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), ColourName(context->colorDevice),
                captured);
    bool known = true;
    if (ids.empty()) {
        // The results are not used here, so a listing without identifiers returns 0.
        for (size_t i = 0; i < kXLRendererParamCount; ++i) PrintParameter(*context, kXLRendererParams[i].id);
    } else {
        // With &= the call is made for each identifier, so an unknown one does not keep those
        // after it from being printed; a single false settles the status.
        for (const unsigned id : ids) known &= PrintParameter(*context, static_cast<WORD>(id));
    }
    XLFreeRendererContext(context);
    return known ? 0 : 1;
}

int RunDevdataCommand()
{
    if (!EnsureSamplePrinter()) return 1;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened: %s\n",
                     ErrorText(GetLastError()).c_str());
        return 1;
    }
    XLDeviceData* data = XLLoadDeviceData(printer);
    // The handle serves only for the load. Closing it before the result is tested leaves the
    // failure path nothing to release.
    ClosePrinter(printer);
    if (!data) {
        std::fprintf(stderr, "plvhost: the sample printer's device data cannot be read\n");
        return 1;
    }
    std::printf("Device data of the printer \"%s\":\n",
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str());
    PrintHeader(data->keys);
    PrintHeader(data->values);
    // This field holds numbers, so it cannot go through PrintTextField; the separators and the
    // "none" for a zero count follow the same pattern.
    std::printf("Fixed field 27:");
    const DWORD values = XLDddGetFieldCount(&data->keys, kXLDddFieldValues);
    for (DWORD i = 0; i < values; ++i)
        std::printf("%s %lu", i ? "," : "",
                    static_cast<unsigned long>(XLDddGetFieldU32(&data->keys, kXLDddFieldValues, 2, i)));
    std::printf("%s\n", values ? "" : " none");
    PrintTextField(data->keys, kXLDddFieldTexts);
    PrintTextField(data->keys, kXLDddFieldLibraries);
    const WORD papers = XLDddIndexCount(&data->keys, kXLDddNodePaper);
    std::printf("Papers (%u):\n", papers);
    for (WORD i = 1; i <= papers; ++i) {
        XLDddNode* node = nullptr;
        if (XLDddGetByOrdinal(false, &data->keys, &data->values, kXLDddNodePaper, i, &node) != kXLDddOk) {
            std::printf("  entry %u cannot be read\n", i);
            continue;
        }
        CXLDddNodePtr<XLDddPaperNode> paper(static_cast<XLDddPaperNode*>(node));
        PrintPaper(*paper);
    }
    PrintValues(*data, kXLDddNodeValueA, "Paper sources (value list 32770)", "sizes");
    PrintValues(*data, kXLDddNodeValueB, "Media types (value list 32771)", "weights");
    PrintFonts(*data);
    // The node wrappers ended with their own loop passes, so none is left when the data goes.
    XLFreeDeviceData(data);
    return 0;
}

} // namespace plvhost
