// Feeds bytes to the renderer's device data reader as a ".ddd" and ".cdd" pair: the first four
// bytes give the ".ddd"'s length (little-endian, cut to what follows), the rest is the ".ddd"
// and then the ".cdd". Whatever opens must answer every query of its header, fixed fields, node
// indexes and nodes (with and without a font's record) without reading past its buffers, and
// every text field decoded from the bytes must come out terminated with its length right. A read
// out of bounds, a leak or a crash is a finding.
#include "fuzz/fuzz_support.h"
#include "render/engine/devdata/XLDddFile.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/global_memory.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using plvfuzz::Check;

void CheckNode(XLDddNode* node, WORD type)
{
    Check(node->type == type);
    if (type == kXLDddNodePaper) {
        auto* paper = static_cast<XLDddPaperNode*>(node);
        Check(paper->name.bytes == 2 * paper->name.text.size() + 2 || paper->name.bytes == 0);
        XLDddPair first, second;
        Check(XLDddGetPair(node, &first, &second) == kXLDddOk);
    } else if (type == kXLDddNodeFont) {
        auto* font = static_cast<XLDddFontNode*>(node);
        Check(font->fontData.empty() || font->fontData.size() == font->fontDataLength);
        for (WORD i = 0; i <= font->items.size() + 1; ++i) {
            WORD length = 0;
            BYTE kind = 0;
            const void* value = nullptr;
            const WORD status = XLDddGetFontItem(node, i, &length, &kind, &value);
            Check((status == kXLDddOk) == (i >= 1 && i <= font->items.size()));
        }
    }
}

void Query(XLDddFile* ddd, XLDddFile* cdd)
{
    XLDddHeaderNode* header = nullptr;
    if (XLDddReadHeaderNode(ddd, &header) == kXLDddOk) {
        XLDddNode* node = header;
        XLDddFreeNode(&node, -1);
    }
    for (int field = 0; field < kXLDddFieldCount; ++field) {
        (void)XLDddGetFieldCount(ddd, field);
        for (DWORD index = 0; index < 3; ++index) {
            (void)XLDddGetFieldU32(ddd, field, 1 + index, index);
            XLFreeBuffer(XLDddGetEntry(cdd, field, index));
            XLDddText text;
            if (XLDddReadFieldText(ddd, field, index, &text) == kXLDddOk)
                Check(text.bytes == (text.text.empty() ? 0 : 2 * text.text.size() + 2) ||
                      text.bytes == 2 * text.text.size() + 2);
        }
    }
    for (const WORD type : kXLDddDirectoryTypes) {
        const WORD count = XLDddIndexCount(ddd, type);
        const WORD limit = count < 64 ? count : 64;
        for (WORD ordinal = 0; ordinal <= limit + 1; ++ordinal) {
            for (const bool load : {false, true}) {
                XLDddNode* node = nullptr;
                const WORD status = XLDddGetByOrdinal(load, ddd, cdd, type, ordinal, &node);
                Check((status == kXLDddOk) == (node != nullptr));
                if (!node) continue;
                CheckNode(node, type);
                // The same node by its key.
                XLDddNode* again = nullptr;
                if (XLDddLookup(load, ddd, cdd, type, node->key, &again) == kXLDddOk)
                    XLDddFreeNode(&again, -1);
                XLDddFreeNode(&node, -1);
            }
        }
    }
    for (const WORD query : {kXLDddQueryPaper, kXLDddQueryValueA, kXLDddQueryValueB}) {
        for (const WORD key : {WORD(0), WORD(1), WORD(9), WORD(262)}) {
            XLDddNode* node = nullptr;
            WORD type = 0;
            if (XLDddGetValue(false, ddd, cdd, query, &key, &type, &node) == kXLDddOk)
                XLDddFreeNode(&node, -1);
            Check(XLDddGetValue(false, ddd, cdd, query, &key, &type, &node) != kXLDddOk || node != nullptr);
            XLDddFreeNode(&node, -1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    uint32_t dddLength = data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24;
    const std::span<const BYTE> rest(data + 4, size - 4);
    if (dddLength > rest.size()) dddLength = static_cast<uint32_t>(rest.size());
    const std::span<const BYTE> dddBytes = rest.first(dddLength);
    const std::span<const BYTE> cddBytes = rest.subspan(dddLength);
    XLDddFile ddd, cdd;
    if (XLOpenDeviceDataBytes(dddBytes, cddBytes, u"FUZZ.DDD", &ddd, &cdd) == kXLDddOk) {
        Query(&ddd, &cdd);
        // Any bytes as one text field's contents.
        XLDddText text;
        if (XLDddDecodeText(&ddd, cddBytes.first(cddBytes.size() < 600 ? cddBytes.size() : 600), &text) ==
            kXLDddOk)
            Check(text.bytes == 0 || text.bytes == 2 * text.text.size() + 2);
    }
    XLDddCloseFile(&cdd);
    XLDddCloseFile(&ddd);
    return 0;
}
