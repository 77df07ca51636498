/*
 * Queries the spooler for printer and driver information, and reads, checks, builds and searches
 * the font substitution table. XLGetFontSubTable ties the table code together: it reads size and
 * bytes from the printer's data, validates them, and otherwise builds the table from the device
 * fonts. Both routes end in NewTable, so a table is one block whichever its source. Results are
 * new buffers owned by the caller, and no state is kept between calls.
 */
#include "render/engine/printer/XLPrinterInfo.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/global_memory.h"

#include "platform/errors.h"
#include "platform/registry.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A table block holding `bytes` bytes of text.
XLFontSubTable* NewTable(const void* data, DWORD bytes)
{
    // The extra WCHAR lies past `bytes` and is not counted in it, so searches bounded by `bytes`
    // never treat it as part of the table.
    auto* table = static_cast<XLFontSubTable*>(XLAllocZero(offsetof(XLFontSubTable, text) + bytes + sizeof(WCHAR)));
    if (!table) return nullptr;
    table->bytes = bytes;
    std::memcpy(table->text, data, bytes);
    return table;
}

// Asks twice: the first call has no buffer and is expected to fail, only delivering the size, so
// its result is ignored and a size of 0 is taken as the failure.
BYTE* QueryPrinter(HANDLE printer, DWORD level)
{
    DWORD needed = 0;
    (void)GetPrinterW(printer, level, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    auto* buffer = static_cast<BYTE*>(XLAllocZero(needed));
    if (!buffer) return nullptr;
    if (!GetPrinterW(printer, level, buffer, needed, &needed)) {
        XLFreeBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace

PRINTER_INFO_5W* XLGetPrinterInfo5(HANDLE printer)
{
    // The texts of the structure are pointers into this same buffer, so they become invalid when
    // it is freed.
    return reinterpret_cast<PRINTER_INFO_5W*>(QueryPrinter(printer, 5));
}

BYTE* XLGetPrinterDriverInfo(HANDLE printer, DWORD level)
{
    DWORD needed = 0;
    (void)GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    auto* buffer = static_cast<BYTE*>(XLAllocZero(needed));
    if (!buffer) return nullptr;
    if (!GetPrinterDriverW(printer, nullptr, level, buffer, needed, &needed)) {
        XLFreeBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

WCHAR* XLGetDriverDirectory(HANDLE printer)
{
    CXLBufferPtr<BYTE> info(XLGetPrinterDriverInfo(printer, 2));
    if (!info) return nullptr;
    const WCHAR* path = reinterpret_cast<DRIVER_INFO_2W*>(info.get())->pDriverPath;
    if (!path) return nullptr;
    // Only ASCII letters change in the upper-case copy and its length stays the same, so a
    // position found in it also fits `text`, whose original case is returned. For
    // "C:\drv\plvrend.Dll" the dot is at 14 and the backslash at 6, so 7 characters are kept:
    // "C:\drv\".
    std::u16string text(path), upper(path);
    for (auto& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
    const size_t dll = upper.find(u".DLL");
    if (dll == std::u16string::npos) return nullptr;
    const size_t slash = text.rfind(u'\\', dll);
    // A path without a backslash gives an empty text, not null.
    const size_t keep = slash == std::u16string::npos ? 0 : slash + 1;
    auto* out = static_cast<WCHAR*>(XLAllocZero((keep + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, text.data(), keep * sizeof(WCHAR));
    return out;
}

int XLReadFontSubTable(HANDLE printer, BYTE* buffer, DWORD* size)
{
    if (!printer || !size) return 0;
    DWORD type = 0, needed = 0;
    if (!buffer) {
        DWORD value = 0;
        // *size is written only after the type and length have been checked; on failure the
        // caller's value stays.
        if (GetPrinterDataW(printer, u"FontSubTableSize", &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                            &needed) != ERROR_SUCCESS ||
            type != REG_DWORD || needed != sizeof value)
            return 0;
        *size = value;
        return 1;
    }
    if (GetPrinterDataW(printer, u"FontSubTable", &type, buffer, *size, &needed) != ERROR_SUCCESS) return 0;
    *size = needed;
    return 1;
}

bool XLIsValidFontSubTable(std::span<const BYTE> bytes)
{
    if (bytes.size() % 2 != 0 || bytes.size() < 2) return false;
    const size_t count = bytes.size() / 2;
    // Joins each character from two bytes, low byte first, so the span needs no WCHAR alignment.
    auto at = [&](size_t i) { return static_cast<WCHAR>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    size_t i = 0;
    // Each round consumes one pair, checking the bound before every read. "A\0B\0\0" has 5 units:
    // the name ends at 1, the substitute at 3, and the empty name at 4 ends the table. An empty
    // substitute is accepted.
    for (;;) {
        // The font name; an empty one ends the table.
        if (i >= count) return false;
        if (at(i) == 0) return true;
        while (i < count && at(i) != 0) ++i;
        if (i >= count) return false;
        ++i;
        // Its substitute.
        if (i >= count) return false;
        while (i < count && at(i) != 0) ++i;
        if (i >= count) return false;
        ++i;
    }
}

XLFontSubTable* XLGetFontSubTable(XLPDEV* pdev)
{
    if (!pdev) return nullptr;
    DWORD size = 0;
    // The size comes from outside and decides an allocation, so it is capped at 0x100000 bytes (1
    // MiB).
    if (XLReadFontSubTable(pdev->printer, nullptr, &size) && size > 0 && size <= 0x100000) {
        std::vector<BYTE> bytes(size);
        DWORD read = size;
        if (XLReadFontSubTable(pdev->printer, bytes.data(), &read) && read == size && XLIsValidFontSubTable(bytes))
            return NewTable(bytes.data(), size);
        // A stored table that does not hold together is no table; the device data's stands.
    }
    return XLBuildFontSubTable(pdev);
}

XLFontSubTable* XLBuildFontSubTable(XLPDEV* pdev)
{
    if (!pdev || !pdev->deviceData) return nullptr;
    std::u16string text;
    // Ordinals start at 1 and run until the lookup reports not found; any other failure abandons
    // the whole table.
    for (WORD ordinal = 1;; ++ordinal) {
        XLDddNode* node = nullptr;
        const WORD status =
            XLDddGetByOrdinal(false, &pdev->deviceData->keys, &pdev->deviceData->values, kXLDddNodeFont, ordinal, &node);
        if (status == kXLDddNotFound) break;
        // Takes ownership before the checks, so the early returns release the node too.
        CXLDddNodePtr<XLDddNode> owned(node);
        if (status != kXLDddOk || !node || node->type != kXLDddNodeFont) return nullptr;
        const auto* font = static_cast<const XLDddFontNode*>(node);
        if (font->name.text.empty()) return nullptr;
        for (const XLDddText& alias : font->firstNames) {
            // An empty font name would read as the end of the table and hide every pair after it.
            if (alias.text.empty()) continue;
            text += alias.text;
            text += u'\0';
            text += font->name.text;
            text += u'\0';
        }
    }
    // With no pairs this zero is the whole text, giving a valid empty table of 2 bytes, not null.
    text += u'\0';
    return NewTable(text.data(), static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

// Steps over whole pairs, so a substitute is never compared as a font name. The text views run to
// the next zero without regard to `count`, so the table must be well formed. If two fonts stand in
// for one name, the lower ordinal wins in a built table.
const WCHAR* XLFindFontSub(const XLFontSubTable* table, const WCHAR* name)
{
    if (!table || !name) return nullptr;
    const size_t count = table->bytes / sizeof(WCHAR);
    const std::u16string_view wanted(name);
    size_t i = 0;
    while (i < count && table->text[i]) {
        const std::u16string_view font(table->text + i);
        i += font.size() + 1;
        if (i >= count) return nullptr;
        const WCHAR* substitute = table->text + i;
        i += std::u16string_view(substitute).size() + 1;
        if (font == wanted) return substitute;
    }
    return nullptr;
}

// Substitutes returned by XLFindFontSub point into this block and must not be used afterwards.
void XLFreeFontSubTable(XLFontSubTable* table)
{
    XLFreeBuffer(table);
}
