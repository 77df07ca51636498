#include "render/testhelpers/pclxl_decoder.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace plvrendertest {

namespace {

struct CReader
{
    const std::vector<BYTE>& b;
    size_t pos;
    bool Has(size_t n) const { return n <= b.size() - pos; }
    DWORD Le(size_t n)
    {
        DWORD v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<DWORD>(b[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
};

// Element size and kind of a tag: 1 ubyte, 2 uint16, 4 uint32, -2 sint16, -4 sint32, 5 real32.
int ElementOf(BYTE tag)
{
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

double Number(CReader& r, int element)
{
    switch (element) {
    case 1: return r.Le(1);
    case 2: return r.Le(2);
    case 4: return r.Le(4);
    case -2: return static_cast<SHORT>(r.Le(2));
    case -4: return static_cast<INT32>(r.Le(4));
    default: {
        const DWORD bits = r.Le(4);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    }
}

size_t Width(int element)
{
    return element == 5 ? 4 : static_cast<size_t>(element < 0 ? -element : element);
}

} // namespace

CXLDecoded DecodeJob(const std::vector<BYTE>& job)
{
    CXLDecoded out;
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
    out.streamHeader = text.substr(headerEnd + 1, lineEnd - headerEnd);
    CReader r{job, lineEnd + 1};
    while (r.pos < job.size()) {
        const BYTE tag = job[r.pos];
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
            const int e = ElementOf(tag);
            if (!r.Has(1)) break;
            const BYTE countTag = job[r.pos++];
            size_t count = 0;
            if (countTag == 0xC0 && r.Has(1)) count = r.Le(1);
            else if (countTag == 0xC1 && r.Has(2)) count = r.Le(2);
            else break;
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
            const size_t n = tag == 0xF8 ? 1 : 2;
            if (!r.Has(n)) break;
            item.kind = CXLItem::EKind::Attribute;
            item.attr = static_cast<WORD>(r.Le(n));
        } else if (tag == 0xFA || tag == 0xFB) {
            const size_t n = tag == 0xFB ? 1 : 4;
            if (!r.Has(n)) break;
            const size_t length = r.Le(n);
            if (!r.Has(length)) break;
            item.kind = CXLItem::EKind::Data;
            item.data.assign(job.begin() + static_cast<std::ptrdiff_t>(r.pos),
                             job.begin() + static_cast<std::ptrdiff_t>(r.pos + length));
            r.pos += length;
        } else {
            item.kind = CXLItem::EKind::Operator;
            item.op = tag;
        }
        out.items.push_back(std::move(item));
    }
    out.error = "the stream ends without the universal exit, or a value is cut at byte " + std::to_string(r.pos);
    return out;
}

std::vector<BYTE> Operators(const CXLDecoded& decoded)
{
    std::vector<BYTE> ops;
    for (const CXLItem& item : decoded.items)
        if (item.kind == CXLItem::EKind::Operator) ops.push_back(item.op);
    return ops;
}

std::vector<std::pair<WORD, CXLItem>> AttributesBefore(const CXLDecoded& decoded, size_t operatorIndex)
{
    size_t seen = 0, at = 0;
    for (; at < decoded.items.size(); ++at)
        if (decoded.items[at].kind == CXLItem::EKind::Operator && seen++ == operatorIndex) break;
    std::vector<std::pair<WORD, CXLItem>> attributes;
    for (size_t i = at; i >= 2; i -= 2) {
        const CXLItem& attr = decoded.items[i - 1];
        const CXLItem& value = decoded.items[i - 2];
        if (attr.kind != CXLItem::EKind::Attribute || value.kind != CXLItem::EKind::Value) break;
        attributes.insert(attributes.begin(), {attr.attr, value});
    }
    return attributes;
}

std::vector<std::string> Comments(const CXLDecoded& decoded)
{
    std::vector<std::string> comments;
    const size_t count = Operators(decoded).size();
    for (size_t i = 0, op = 0; op < count; ++i) {
        if (decoded.items[i].kind != CXLItem::EKind::Operator) continue;
        if (decoded.items[i].op == 0x47) {
            for (const auto& [attr, value] : AttributesBefore(decoded, op))
                if (attr == 0x81) comments.emplace_back(value.numbers.begin(), value.numbers.end());
        }
        ++op;
    }
    return comments;
}

std::vector<BYTE> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace plvrendertest
