/*
 * Turns the raw bytes of a print job into a flat list of items and judges that list by the order
 * and ranges a printer expects. DecodeJob skips the text headers and makes one item per tag; the
 * other functions work on its CXLDecoded result alone. In the stream a value comes first, then the
 * attribute that names it, then the operator that uses them, so attribute lookups walk backwards
 * from an operator in steps of two. StreamFault runs through the operators once as a state machine
 * and answers the first fault as text.
 */
#include "render/testhelpers/pclxl_decoder.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace plvrendertest {

namespace {

// A little-endian cursor over the job, which it refers to and does not copy. Le checks nothing, so
// Has must be asked first for the same number of bytes.
struct CReader
{
    const std::vector<BYTE>& b;
    size_t pos;
    // pos never passes the end, so the subtraction cannot wrap. Written as pos + n the test could
    // overflow for a huge n.
    bool Has(size_t n) const { return n <= b.size() - pos; }
    DWORD Le(size_t n)
    {
        DWORD v = 0;
        // The first byte is the lowest: 34 12 gives 0x1234. n is at most 4, the size of a DWORD.
        for (size_t i = 0; i < n; ++i) v |= static_cast<DWORD>(b[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
};

// Element size and kind of a tag: 1 ubyte, 2 uint16, 4 uint32, -2 sint16, -4 sint32, 5 real32.
int ElementOf(BYTE tag)
{
    // The low three bits carry the element type in each tag group: 0xC1, 0xC9, 0xD1 and 0xE1 all
    // give 1 here, hence uint16.
    switch (tag & 0x07) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return -2;
    case 4: return -4;
    case 5: return 5;
    default: return 0;
    }
}

// Reads one element and moves the cursor by Width(element). The caller has already checked that
// the bytes are there.
double Number(CReader& r, int element)
{
    switch (element) {
    case 1: return r.Le(1);
    case 2: return r.Le(2);
    case 4: return r.Le(4);
    // The cast to 16 bits restores the sign: FF FF is read as 65535 and becomes -1.
    case -2: return static_cast<SHORT>(r.Le(2));
    case -4: return static_cast<INT32>(r.Le(4));
    default: {
        const DWORD bits = r.Le(4);
        float f;
        // The four bytes are the float's bit pattern, so they are copied, not converted as a
        // number.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    }
}

size_t Width(int element)
{
    // 5 is a code for real32 and not a size, so it is mapped to 4 bytes; for the others the
    // magnitude is the size, -2 giving 2.
    return element == 5 ? 4 : static_cast<size_t>(element < 0 ? -element : element);
}

} // namespace

// On failure ok stays false and error says why, while the headers and items read so far remain in
// the result. An item cut short is not among them, since it is added only after its last byte is
// read.
CXLDecoded DecodeJob(const std::vector<BYTE>& job)
{
    CXLDecoded out;
    // One character per byte, so an offset found in text is also an offset into job.
    const std::string text(job.begin(), job.end());
    const size_t enter = text.find("@PJL ENTER LANGUAGE");
    if (enter == std::string::npos) {
        out.error = "no ENTER LANGUAGE line";
        return out;
    }
    const size_t headerEnd = text.find('\n', enter);
    if (headerEnd == std::string::npos) {
        out.error = "ENTER LANGUAGE line unterminated";
        return out;
    }
    out.pjlHeader = text.substr(0, headerEnd + 1);
    const size_t lineEnd = text.find('\n', headerEnd + 1);
    if (lineEnd == std::string::npos || text.compare(headerEnd + 1, 2, ") ") != 0) {
        out.error = "no stream header line";
        return out;
    }
    // The length takes in the line feed: with headerEnd 10 and lineEnd 30 the 20 characters 11 to
    // 30 are copied.
    out.streamHeader = text.substr(headerEnd + 1, lineEnd - headerEnd);
    CReader r{job, lineEnd + 1};
    while (r.pos < job.size()) {
        const BYTE tag = job[r.pos];
        // Tested only where a tag is due, so a 0x1B inside a number or embedded data does not end
        // the stream. This is the one way to ok.
        if (tag == 0x1B) {
            out.trailer = text.substr(r.pos);
            out.ok = true;
            return out;
        }
        ++r.pos;
        CXLItem item{};
        item.tag = tag;
        if (tag >= 0xC0 && tag <= 0xC5) {
            const int e = ElementOf(tag);
            if (!r.Has(Width(e))) break;
            item.kind = CXLItem::EKind::Value;
            item.numbers.push_back(Number(r, e));
        } else if (tag >= 0xC8 && tag <= 0xCD) {
            // An array carries its element count as a tagged number of its own. C8 C0 03 41 42 43
            // is a ubyte array of three: 65, 66, 67.
            const int e = ElementOf(tag);
            if (!r.Has(1)) break;
            const BYTE countTag = job[r.pos++];
            size_t count = 0;
            if (countTag == 0xC0 && r.Has(1)) count = r.Le(1);
            else if (countTag == 0xC1 && r.Has(2)) count = r.Le(2);
            else break;
            // The whole array is checked before its first element is read. A count of zero passes
            // and gives a value without numbers.
            if (!r.Has(count * Width(e))) break;
            item.kind = CXLItem::EKind::Value;
            for (size_t i = 0; i < count; ++i) item.numbers.push_back(Number(r, e));
        } else if (tag >= 0xD0 && tag <= 0xD5) {
            const int e = ElementOf(tag);
            if (!r.Has(2 * Width(e))) break;
            item.kind = CXLItem::EKind::Value;
            for (int i = 0; i < 2; ++i) item.numbers.push_back(Number(r, e));
        } else if (tag >= 0xE0 && tag <= 0xE5) {
            const int e = ElementOf(tag);
            if (!r.Has(4 * Width(e))) break;
            item.kind = CXLItem::EKind::Value;
            for (int i = 0; i < 4; ++i) item.numbers.push_back(Number(r, e));
        } else if (tag == 0xF8 || tag == 0xF9) {
            // The attribute identifier takes one byte after 0xF8 and two after 0xF9.
            const size_t n = tag == 0xF8 ? 1 : 2;
            if (!r.Has(n)) break;
            item.kind = CXLItem::EKind::Attribute;
            item.attr = static_cast<WORD>(r.Le(n));
        } else if (tag == 0xFA || tag == 0xFB) {
            // Here the higher tag has the shorter field: 0xFB is followed by a one-byte length,
            // 0xFA by a four-byte one.
            const size_t n = tag == 0xFB ? 1 : 4;
            if (!r.Has(n)) break;
            const size_t length = r.Le(n);
            if (!r.Has(length)) break;
            item.kind = CXLItem::EKind::Data;
            item.data.assign(job.begin() + static_cast<std::ptrdiff_t>(r.pos),
                             job.begin() + static_cast<std::ptrdiff_t>(r.pos + length));
            r.pos += length;
        } else {
            // Whatever byte matches no range above is taken as an operator, so an unknown tag
            // shows up as an operator item and not as an error.
            item.kind = CXLItem::EKind::Operator;
            item.op = tag;
        }
        out.items.push_back(std::move(item));
    }
    // Reached by running out of bytes and by each break above. After a break the position is
    // already past the tag of the cut item.
    out.error = "the stream ends without the universal exit, or a value is cut at byte " + std::to_string(r.pos);
    return out;
}

// An index into this result is the operatorIndex that AttributesBefore takes.
std::vector<BYTE> Operators(const CXLDecoded& decoded)
{
    std::vector<BYTE> ops;
    for (const CXLItem& item : decoded.items)
        if (item.kind == CXLItem::EKind::Operator) ops.push_back(item.op);
    return ops;
}

// operatorIndex counts operators from 0, not items. When there are fewer operators, the search
// stops at the end of the list and the pairs standing there are returned.
std::vector<std::pair<WORD, CXLItem>> AttributesBefore(const CXLDecoded& decoded, size_t operatorIndex)
{
    size_t seen = 0, at = 0;
    for (; at < decoded.items.size(); ++at)
        if (decoded.items[at].kind == CXLItem::EKind::Operator && seen++ == operatorIndex) break;
    std::vector<std::pair<WORD, CXLItem>> attributes;
    // Each step takes the attribute at i - 1 and its value at i - 2. The bound of 2 keeps the
    // unsigned index from wrapping, and the first pair of another shape ends the list.
    for (size_t i = at; i >= 2; i -= 2) {
        const CXLItem& attr = decoded.items[i - 1];
        const CXLItem& value = decoded.items[i - 2];
        if (attr.kind != CXLItem::EKind::Attribute || value.kind != CXLItem::EKind::Value) break;
        // The walk goes backwards, so inserting at the front restores stream order.
        attributes.insert(attributes.begin(), {attr.attr, value});
    }
    return attributes;
}

std::vector<std::string> Comments(const CXLDecoded& decoded)
{
    std::vector<std::string> comments;
    const size_t count = Operators(decoded).size();
    // i runs over items and op over operators. The loop ends with the last operator, which keeps i
    // inside the list.
    for (size_t i = 0, op = 0; op < count; ++i) {
        if (decoded.items[i].kind != CXLItem::EKind::Operator) continue;
        if (decoded.items[i].op == 0x47) {
            // The decoded numbers are turned back into characters one by one: 72, 105 becomes
            // "Hi".
            for (const auto& [attr, value] : AttributesBefore(decoded, op))
                if (attr == 0x81) comments.emplace_back(value.numbers.begin(), value.numbers.end());
        }
        ++op;
    }
    return comments;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<BYTE> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace plvrendertest

namespace plvrendertest {

namespace {

// A download of several operators: its first, its repeated and its last operator.
struct CSequence
{
    BYTE begin, read, end;
    const char* name;
};
// StreamFault compares an operator with each row, so a byte may stand in one place of the table
// only. The repeated operator need not lie between the other two, as the last row shows.
constexpr CSequence kSequences[] = {
    {0x4F, 0x50, 0x51, "font header"}, {0x52, 0x53, 0x54, "character"}, {0x5B, 0x5C, 0x5D, "stream"},
    {0xB0, 0xB1, 0xB2, "image"},       {0xB3, 0xB4, 0xB5, "pattern"},   {0xB6, 0xB9, 0xB8, "scan lines"},
};

std::string Hex(BYTE op)
{
    static const char* const kDigits = "0123456789ABCDEF";
    return std::string("0x") + kDigits[op >> 4] + kDigits[op & 15];
}

// The value of attribute `id` among those just before the operator item at `at`, or null.
const CXLItem* AttributeValue(const std::vector<CXLItem>& items, size_t at, WORD id)
{
    // at is an index into items, unlike the operator count of AttributesBefore. With a repeated
    // attribute the one nearest the operator wins. The pointer refers into items and lasts as long
    // as that vector is unchanged.
    for (size_t i = at; i >= 2; i -= 2) {
        const CXLItem& attr = items[i - 1];
        const CXLItem& value = items[i - 2];
        if (attr.kind != CXLItem::EKind::Attribute || value.kind != CXLItem::EKind::Value) break;
        if (attr.attr == id) return &value;
    }
    return nullptr;
}

bool Within(const CXLItem* value, double limit)
{
    // A missing attribute is no range fault.
    if (!value) return true;
    for (double v : value->numbers)
        if (!(std::fabs(v) <= limit)) return false; // NaN fails too
    return true;
}

} // namespace

// An empty answer means that no fault was found. The limits are tested as "not within", so a NaN
// is refused like a number that is too large.
std::string StreamFault(const CXLDecoded& decoded)
{
    if (!decoded.ok) return decoded.error;
    // The printer's limits: character scale and shear components are signed 16-bit numbers;
    // paths and boxes are drawn at a page origin (in the saved state as in the current one)
    // where the printer's device coordinates do not overflow, at 1,200 dots an inch.
    constexpr double kCharLimit = 32767.0, kOriginLimit = 1 << 22;
    constexpr WORD kAttrCharScale = 164, kAttrCharShear = 165, kAttrPageOrigin = 42, kAttrPageScale = 43;
    bool session = false, source = false, page = false;
    // The download whose first operator has been seen and whose last one is awaited, or null.
    const CSequence* open = nullptr;
    int sessions = 0;
    struct COrigin
    {
        double x = 0, y = 0;
    };
    // The last entry is the current state and those below are saved ones. There is never less than
    // one entry, so back() is valid throughout.
    std::vector<COrigin> states(1);
    const std::vector<CXLItem>& items = decoded.items;
    for (size_t at = 0; at < items.size(); ++at) {
        const CXLItem& item = items[at];
        if (item.kind != CXLItem::EKind::Operator) continue;
        const BYTE op = item.op;
        const std::string where = "operator " + Hex(op) + " at item " + std::to_string(at) + ": ";
        if (open) {
            // The repeated operator may come any number of times, also not at all. Inside a
            // download even a comment is refused, because this test precedes the one for comments.
            if (op == open->read) continue;
            if (op != open->end) return where + "inside a " + open->name + " download";
            open = nullptr;
            continue;
        }
        // The first operator of a download still has to pass the session and page checks below;
        // started remembers that until then.
        bool started = false;
        for (const CSequence& s : kSequences) {
            if (op == s.begin) {
                open = &s;
                started = true;
            } else if (op == s.read || op == s.end) {
                return where + "outside a " + s.name + " download";
            }
        }
        if (op == 0x47) continue; // a comment goes anywhere
        if (op == 0x41) {
            if (session) return where + "a session inside a session";
            session = true;
            ++sessions;
            continue;
        }
        if (!session) return where + "outside a session";
        if (started) {
            // Images, patterns and scan lines are drawn on a page, the downloads of fonts and
            // streams go anywhere in the session.
            if (op >= 0xB0 && !page) return where + "drawing outside a page";
            continue;
        }
        // Each continue here goes on with the next item of the outer loop.
        switch (op) {
        case 0x42:
            if (page || source) return where + "the session ends inside a page or data source";
            session = false;
            continue;
        case 0x48:
            if (source) return where + "a data source opened twice";
            source = true;
            continue;
        case 0x49:
            if (!source || page) return where + "no data source to close";
            source = false;
            continue;
        case 0x43:
            if (page) return where + "a page inside a page";
            page = true;
            // A new page begins at origin 0, 0 with nothing saved.
            states.assign(1, COrigin{});
            continue;
        case 0x44:
            if (!page) return where + "no page to end";
            if (states.size() != 1) return where + "the page ends with saved graphics states";
            page = false;
            continue;
        default: break;
        }
        if (!page) {
            // Outside a page, operators below 0x56 and the two exceptions pass; the rest need a
            // page.
            if (op >= 0x56 && op != 0x5E && op != 0x5F) return where + "drawing outside a page";
            continue;
        }
        if (op == 0x61) { // PushGS
            states.push_back(states.back());
        } else if (op == 0x60) { // PopGS
            // The entry that is left is the current state, not a saved one.
            if (states.size() == 1) return where + "no saved graphics state to restore";
            states.pop_back();
        } else if (op == 0x65 && !Within(AttributeValue(items, at, kAttrCharScale), kCharLimit)) {
            return where + "character scale out of range";
        } else if (op == 0x66 && !Within(AttributeValue(items, at, kAttrCharShear), kCharLimit)) {
            return where + "character shear out of range";
        } else if (op == 0x77) {
            const CXLItem* scale = AttributeValue(items, at, kAttrPageScale);
            if (scale)
                for (double v : scale->numbers)
                    if (!std::isfinite(v) || v == 0) return where + "page scale out of range";
        } else if (op == 0x75) {
            const CXLItem* origin = AttributeValue(items, at, kAttrPageOrigin);
            if (origin && origin->numbers.size() == 2) {
                // Origins add up within a state: 100 and then 50 give 150. An origin set after
                // PushGS is forgotten at PopGS, which brings back the copy below.
                states.back().x += origin->numbers[0];
                states.back().y += origin->numbers[1];
            }
        } else if (op >= 0x80 && op != 0xA8 && op != 0xA9 &&
                   !(std::fabs(states.back().x) <= kOriginLimit && std::fabs(states.back().y) <= kOriginLimit)) {
            // Text placed far away is dropped whole; a path or box there overflows.
            return where + "drawing at a page origin out of range";
        }
    }
    // An unfinished download is named first, as it says more than the open session around it.
    if (open) return std::string("the stream ends inside a ") + open->name + " download";
    if (session || page || source) return "the stream ends inside a session";
    if (sessions == 0) return "no session";
    return {};
}

} // namespace plvrendertest
