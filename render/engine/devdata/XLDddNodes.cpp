/*
 * Turns node records of a device data pair into typed nodes and looks them up by key, ordinal or
 * query. A lookup lets XLDddLocate set the read position of the file that holds the record, and
 * XLDddParseNode reads from there through a CRecord. Papers and values name their ranges by key,
 * so parsing one starts further lookups that move the same shared positions; these must wait until
 * the record itself is read. A caller receives a node only when all of it was read, and releases
 * it with XLDddFreeNode.
 */
#include "render/engine/devdata/XLDddNodes.h"

#include "platform/byte_reader.h"

#include <cstring>
#include <new>

namespace {

// A cursor over one file at its read position, which it moves on as it reads.
class CRecord
{
public:
    // The reader has its own cursor, taken from the file once. Sync writes it back to the file and
    // Resume takes the file's position over again; between these calls neither sees the other
    // move.
    explicit CRecord(XLDddFile* file) : m_file(file), m_reader(file->buffer)
    {
        m_reader.Seek(file->position);
    }
    CByteReader& Reader() { return m_reader; }
    void Sync() { m_file->position = static_cast<DWORD>(m_reader.Position()); }
    void Resume() { m_reader.Seek(m_file->position); }
    bool Failed() const { return m_reader.Failed(); }

    // A text field at the cursor.
    WORD Text(XLDddText* text)
    {
        // XLDddReadText works at the file's position, not at this cursor. Without Sync it would
        // start at an outdated place, and without Resume the next read would take the text's bytes
        // again.
        if (m_reader.Failed()) return kXLDddBad;
        Sync();
        const WORD status = XLDddReadText(m_file, text);
        Resume();
        return status;
    }
    // A key list: 4 skipped bytes, a count and the keys; the count is checked against the bytes
    // left before the list is made.
    bool Keys(std::vector<WORD>* keys)
    {
        m_reader.Skip(4);
        const WORD count = m_reader.ReadU16();
        // A count of 3 with 5 bytes left fails here, since 6 are needed, so a false count never
        // sizes the list.
        if (m_reader.Failed() || UINT64(count) * 2 > m_reader.Remaining()) return false;
        keys->resize(count);
        for (WORD i = 0; i < count; ++i) (*keys)[i] = m_reader.ReadU16();
        return !m_reader.Failed();
    }

private:
    XLDddFile* m_file;
    CByteReader m_reader;
};

// Reads a value description from behind its key. The two key lists stand one after the other, and
// || keeps that order and stops at the first failure. The range is only a key here; XLDddParseNode
// resolves it afterwards.
WORD ReadValueNode(CRecord& rec, XLDddValueNode* node, DWORD revision)
{
    CByteReader& r = rec.Reader();
    if (WORD s = rec.Text(&node->name); s != kXLDddOk) return s;
    node->rangeKey = r.ReadU16();
    node->attribute = r.ReadU16();
    if (!rec.Keys(&node->firstKeys) || !rec.Keys(&node->secondKeys)) return kXLDddBad;
    if (revision >= 0x200) node->flag = r.ReadU8();
    if (r.Failed()) return kXLDddBad;
    if (revision >= 0x400) {
        if (WORD s = rec.Text(&node->secondName); s != kXLDddOk) return s;
    }
    return r.Failed() ? kXLDddBad : kXLDddOk;
}

// Reads the range keys but not the ranges, which XLDddParseNode fetches later. Fields the revision
// lacks keep their defaults, so below 0x200 the fourth key stays 0 and counts as absent.
WORD ReadPaperNode(CRecord& rec, XLDddPaperNode* node, DWORD revision)
{
    CByteReader& r = rec.Reader();
    if (WORD s = rec.Text(&node->name); s != kXLDddOk) return s;
    node->paperClass = r.ReadU8();
    for (int i = 0; i < 3; ++i) node->rangeKeys[i] = r.ReadU16();
    node->firstAttribute = r.ReadU16();
    node->secondAttribute = r.ReadU16();
    if (revision >= 0x200) {
        node->flag = r.ReadU8();
        node->rangeKeys[3] = r.ReadU16();
    }
    if (revision >= 0x500) node->thirdAttribute = r.ReadU16();
    return r.Failed() ? kXLDddBad : kXLDddOk;
}

// The typed value of a font item at the cursor.
WORD ReadItemValue(CRecord& rec, XLDddFontItem* item)
{
    CByteReader& r = rec.Reader();
    item->kind = r.ReadU8();
    item->length = r.ReadU16();
    if (r.Failed()) return kXLDddBad;
    // A zero length means no value bytes follow, for kinds 1 and 10 too, so the cursor already
    // stands at the next item.
    if (item->length == 0) return kXLDddOk;
    switch (item->kind) {
    // Kinds 1 and 10 take 1 and 4 bytes whatever nonzero length was given. Both fill the slot with
    // a DWORD, so a flag byte of 0x80 is stored as 1.
    case 1: {
        const DWORD flag = r.ReadU8() != 0 ? 1 : 0;
        std::memcpy(item->slot, &flag, sizeof flag);
        break;
    }
    case 10: {
        const DWORD value = r.ReadU32();
        std::memcpy(item->slot, &value, sizeof value);
        break;
    }
    case 6: {
        // The length is the text field's: step back over it and read the field whole.
        r.Seek(r.Position() - 2);
        XLDddText text;
        if (WORD s = rec.Text(&text); s != kXLDddOk) return s;
        // item->length keeps the byte length from the file, which is not the number of characters
        // in the decoded text.
        item->text = std::move(text.text);
        break;
    }
    default: {
        // Raw bytes must fit the item's slot.
        if (item->length > sizeof item->slot) return kXLDddBad;
        const std::span<const BYTE> bytes = r.ReadBytes(item->length);
        if (r.Failed()) return kXLDddBad;
        std::memcpy(item->slot, bytes.data(), bytes.size());
        break;
    }
    }
    return r.Failed() ? kXLDddBad : kXLDddOk;
}

// A name list: a count, the byte lengths, then the text fields' bytes without their lengths.
WORD ReadNameList(CRecord& rec, XLDddFile* file, std::vector<XLDddText>* names)
{
    // Two names of 3 and 5 bytes are stored as 2, 3, 5 and then 8 bytes of text. As a name's
    // length does not stand directly before its bytes, CRecord::Text cannot read it and the bytes
    // go to XLDddDecodeText.
    CByteReader& r = rec.Reader();
    const WORD count = r.ReadU16();
    if (r.Failed() || UINT64(count) * 2 > r.Remaining()) return kXLDddBad;
    std::vector<WORD> lengths(count);
    for (WORD i = 0; i < count; ++i) lengths[i] = r.ReadU16();
    names->resize(count);
    for (WORD i = 0; i < count; ++i) {
        const std::span<const BYTE> bytes = r.ReadBytes(lengths[i]);
        if (r.Failed()) return kXLDddBad;
        if (WORD s = XLDddDecodeText(file, bytes, &(*names)[i]); s != kXLDddOk) return s;
    }
    return kXLDddOk;
}

WORD ReadFontNode(CRecord& rec, XLDddFile* file, XLDddFontNode* node, DWORD revision, bool load)
{
    CByteReader& r = rec.Reader();
    if (WORD s = rec.Text(&node->name); s != kXLDddOk) return s;
    if (WORD s = rec.Text(&node->secondName); s != kXLDddOk) return s;
    if (WORD s = ReadNameList(rec, file, &node->firstNames); s != kXLDddOk) return s;
    if (WORD s = ReadNameList(rec, file, &node->secondNames); s != kXLDddOk) return s;
    // Steps over a block that carries its own 16-bit size. A failure here is caught by the check
    // after the next read.
    r.Skip(r.ReadU16());
    const DWORD z = r.ReadU32();
    // The 32-bit length is compared with the bytes left before it can size a copy.
    if (r.Failed() || z > r.Remaining()) return kXLDddBad;
    node->fontDataLength = z;
    // Without `load` the data is stepped over but fontDataLength is still set, and the cursor ends
    // at the same place either way.
    if (load) {
        const std::span<const BYTE> data = r.ReadBytes(z);
        node->fontData.assign(data.begin(), data.end());
    } else {
        r.Skip(z);
    }
    node->attribute = r.ReadU16();
    if (r.Failed()) return kXLDddBad;
    if (revision >= 0x400) {
        const WORD count = r.ReadU16();
        // Every value takes at least its 3-byte kind and length.
        if (r.Failed() || UINT64(count) * 3 > r.Remaining()) return kXLDddBad;
        node->items.resize(count);
        for (WORD i = 0; i < count; ++i)
            if (WORD s = ReadItemValue(rec, &node->items[i]); s != kXLDddOk) return s;
    }
    return r.Failed() ? kXLDddBad : kXLDddOk;
}

// Gives null instead of throwing, because XLDddParseNode makes the node outside its try block and
// turns null into status 4.
template <typename T> T* NewNode()
{
    return new (std::nothrow) T;
}

} // namespace

// Both output pointers must be valid; they are written only for the three known queries. A null
// `value` selects key 0.
bool XLDddKeyForParam(WORD query, const WORD* value, WORD* type, WORD* key)
{
    switch (query) {
    case kXLDddQueryPaper:
        *type = kXLDddNodePaper;
        break;
    case kXLDddQueryValueA:
        *type = kXLDddNodeValueA;
        break;
    case kXLDddQueryValueB:
        *type = kXLDddNodeValueB;
        break;
    default:
        return false;
    }
    *key = value ? *value : 0;
    return true;
}

// XLDddNode has no virtual destructor, so the node must be deleted as its real type for its
// strings and lists to be released. An explicit `type` therefore has to match the node; -1 takes
// the type stored in it.
WORD XLDddFreeNode(XLDddNode** node, int type)
{
    if (!node || !*node) return kXLDddBad;
    XLDddNode* n = *node;
    switch (type == -1 ? n->type : static_cast<WORD>(type)) {
    case kXLDddNodeHeader:
        delete static_cast<XLDddHeaderNode*>(n);
        break;
    case kXLDddNodeValueA:
    case kXLDddNodeValueB:
        delete static_cast<XLDddValueNode*>(n);
        break;
    case kXLDddNodePaper:
        delete static_cast<XLDddPaperNode*>(n);
        break;
    case kXLDddNodeFont:
        delete static_cast<XLDddFontNode*>(n);
        break;
    case kXLDddNodeRange:
        delete static_cast<XLDddRangeNode*>(n);
        break;
    default:
        delete n;
        break;
    }
    *node = nullptr;
    return kXLDddOk;
}

// Reads the record at the current position of `source`, which must be `ddd` or `cdd` and must have
// been placed by XLDddLocate. *node stays null on every failure.
WORD XLDddParseNode(bool load, XLDddFile* source, XLDddFile* ddd, XLDddFile* cdd, WORD type, XLDddNode** node)
{
    if (!node) return kXLDddBad;
    *node = nullptr;
    if (!source || !source->loaded || !ddd || !cdd) return kXLDddBad;
    XLDddNode* made = nullptr;
    switch (type) {
    case kXLDddNodeValueA:
    case kXLDddNodeValueB:
        made = NewNode<XLDddValueNode>();
        break;
    case kXLDddNodePaper:
        made = NewNode<XLDddPaperNode>();
        break;
    case kXLDddNodeFont:
        made = NewNode<XLDddFontNode>();
        break;
    case kXLDddNodeRange:
        made = NewNode<XLDddRangeNode>();
        break;
    default:
        return kXLDddBad;
    }
    if (!made) return kXLDddNoMemory;
    // Set before anything is read, since the cleanup at the end frees with -1 and so relies on
    // this field.
    made->type = type;
    made->file = source;
    made->source = source == ddd ? kXLDddSourceKeys : 0;
    WORD status = kXLDddOk;
    try {
        CRecord rec(source);
        CByteReader& r = rec.Reader();
        // Every record starts with 4 bytes that are passed over and the 16-bit key, so the body
        // begins at offset 6.
        r.Skip(4);
        made->key = r.ReadU16();
        if (r.Failed()) {
            status = kXLDddBad;
        } else if (type == kXLDddNodeRange) {
            auto* range = static_cast<XLDddRangeNode*>(made);
            range->range.first.first = r.ReadU16();
            range->range.first.second = r.ReadU16();
            range->range.second.first = r.ReadU16();
            range->range.second.second = r.ReadU16();
            status = r.Failed() ? kXLDddBad : kXLDddOk;
        } else if (type == kXLDddNodePaper) {
            status = ReadPaperNode(rec, static_cast<XLDddPaperNode*>(made), source->revision);
        } else if (type == kXLDddNodeFont) {
            status = ReadFontNode(rec, source, static_cast<XLDddFontNode*>(made), source->revision, load);
        } else {
            status = ReadValueNode(rec, static_cast<XLDddValueNode*>(made), source->revision);
        }
        // After a range or a font the file's position is now behind the record. For papers and
        // values the range lookups below may move it again.
        if (status == kXLDddOk) rec.Sync();
        // The ranges are looked up after the record is read: the lookup moves the positions.
        if (status == kXLDddOk && type == kXLDddNodePaper) {
            auto* paper = static_cast<XLDddPaperNode*>(made);
            for (int i = 0; i < 4 && status == kXLDddOk; ++i) {
                // Only the fourth range is optional. The first three keys are looked up even when
                // 0, and one that is missing fails the whole paper with status 2.
                if (i == 3 && paper->rangeKeys[3] == 0) break;
                // This comes back into XLDddParseNode for a range node, which looks up nothing
                // itself, so the nesting ends there.
                status = XLDddGetRange(ddd, cdd, paper->rangeKeys[i], &paper->ranges[i].first,
                                       &paper->ranges[i].second);
            }
        } else if (status == kXLDddOk && (type == kXLDddNodeValueA || type == kXLDddNodeValueB)) {
            auto* value = static_cast<XLDddValueNode*>(made);
            status = XLDddGetRange(ddd, cdd, value->rangeKey, &value->range.first, &value->range.second);
        }
    } catch (const std::bad_alloc&) {
        status = kXLDddNoMemory;
    }
    if (status != kXLDddOk) {
        XLDddFreeNode(&made, -1);
        return status;
    }
    *node = made;
    return kXLDddOk;
}

namespace {

// Locating and parsing are tied by the file's read position: nothing may read from either file
// between the two calls.
WORD LookupAt(bool load, bool byOrdinal, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD keyOrOrdinal,
              XLDddNode** node)
{
    if (!node) return kXLDddBad;
    *node = nullptr;
    WORD source = 0;
    const WORD status = XLDddLocate(byOrdinal, ddd, cdd, type, keyOrOrdinal, &source);
    if (status != kXLDddOk) return status;
    XLDddNode* made = nullptr;
    const WORD parsed = XLDddParseNode(load, source == kXLDddSourceKeys ? ddd : cdd, ddd, cdd, type, &made);
    if (parsed != kXLDddOk) return parsed;
    // Replaces the parser's own 2 or 0 with the source that XLDddLocate reported.
    made->source = source;
    *node = made;
    return kXLDddOk;
}

} // namespace

WORD XLDddLookup(bool load, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD key, XLDddNode** node)
{
    return LookupAt(load, false, ddd, cdd, type, key, node);
}

WORD XLDddGetByOrdinal(bool load, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD ordinal, XLDddNode** node)
{
    return LookupAt(load, true, ddd, cdd, type, ordinal, node);
}

WORD XLDddGetValue(bool load, XLDddFile* ddd, XLDddFile* cdd, WORD query, const WORD* value, WORD* type,
                   XLDddNode** node)
{
    if (!node) return kXLDddBad;
    *node = nullptr;
    WORD nodeType = 0;
    WORD key = 0;
    if (!XLDddKeyForParam(query, value, &nodeType, &key)) return kXLDddBad;
    const WORD status = XLDddLookup(load, ddd, cdd, nodeType, key, node);
    // *type is written on success only; after a failure it keeps the caller's value.
    if (status == kXLDddOk && type) *type = nodeType;
    return status;
}

// Parses a complete range node, copies its pairs and frees it again. Either output may be null,
// and on failure both are left as they were.
WORD XLDddGetRange(XLDddFile* ddd, XLDddFile* cdd, WORD key, XLDddPair* first, XLDddPair* second)
{
    XLDddNode* node = nullptr;
    const WORD status = XLDddLookup(false, ddd, cdd, kXLDddNodeRange, key, &node);
    if (status != kXLDddOk) return status;
    const auto* range = static_cast<const XLDddRangeNode*>(node);
    if (first) *first = range->range.first;
    if (second) *second = range->range.second;
    XLDddFreeNode(&node, kXLDddNodeRange);
    return kXLDddOk;
}

// Copies the third range, which was resolved when the paper was parsed, so no file is read. Unlike
// XLDddGetRange it needs both outputs and clears those given before it can fail.
WORD XLDddGetPair(const XLDddNode* paper, XLDddPair* first, XLDddPair* second)
{
    if (first) *first = {};
    if (second) *second = {};
    if (!paper || paper->type != kXLDddNodePaper || !first || !second) return kXLDddBad;
    const auto* p = static_cast<const XLDddPaperNode*>(paper);
    *first = p->ranges[2].first;
    *second = p->ranges[2].second;
    return kXLDddOk;
}

WORD XLDddGetFontItem(const XLDddNode* font, WORD number, WORD* length, BYTE* kind, const void** value)
{
    if (!font || font->type != kXLDddNodeFont) return kXLDddBad;
    const auto* f = static_cast<const XLDddFontNode*>(font);
    // Numbers start at 1: with 4 items, 4 reads items[3] and 5 answers 2. A font of a revision
    // below 0x400 has no items, so every number answers 2.
    if (number == 0 || number > f->items.size()) return kXLDddNotFound;
    const XLDddFontItem& item = f->items[number - 1];
    if (length) *length = item.length;
    if (kind) *kind = item.kind;
    // The pointer leads into the node and is valid only until the node is freed. For kind 6 it is
    // zero-terminated UTF-16 text, otherwise the bytes of the slot.
    if (value) *value = item.kind == 6 ? static_cast<const void*>(item.text.c_str()) : item.slot;
    return kXLDddOk;
}
