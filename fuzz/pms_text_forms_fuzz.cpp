// The text forms and table-index forms of the SNMP values over arbitrary text: both read
// outside input (answers of printers, callers' texts, the indexes of table rows).
//
// Input: the first byte picks the value kind, the rest is the text.

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/pms_create.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int kTags[] = {0x02, 0x04, 0x06, 0x40, 0x41, 0x42, 0x43, 0x44, 0x46, 0x48, 0xFF02, 0xFF03};

struct CValue
{
    IPmsValue* v;
    explicit CValue(IPmsValue* value) : v(value) {}
    ~CValue()
    {
        if (v) v->destroy();
    }
};

std::string TextOf(const IPmsValue* value)
{
    int status = -1;
    CPmcByteString* text = value->to_text(&status);
    plvfuzz::Check(text != nullptr);
    std::string out = text->data() ? std::string(text->data(), text->length()) : std::string();
    text->destroy();
    return status == 0 ? out : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const int tag = kTags[data[0] % (sizeof kTags / sizeof kTags[0])];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* c = text.c_str(); // read up to the first zero byte, as the callers do

    // A text that is accepted writes a text that reads back as the same value.
    CValue value(pms_create_value(tag, nullptr));
    plvfuzz::Check(value.v != nullptr);
    if (value.v->set_text(c) == 0 && value.v->is_valid() && tag != 0x04 && tag != 0x44) {
        const std::string written = TextOf(value.v);
        CValue again(pms_create_value(tag, nullptr));
        plvfuzz::Check(again.v->set_text(written.c_str()) == 0);
        plvfuzz::Check(again.v->equals(value.v));
        plvfuzz::Check(TextOf(again.v) == written);
    }

    // The text as the index part of a row's name: whatever reads from it writes it back.
    int status = -1;
    IPmsOid* index = pms_create_oid_from_text(c, &status);
    if (!index) {
        plvfuzz::Check(status == -2);
        return 0;
    }
    for (bool implied : {false, true}) {
        CValue read(pms_create_value(tag, nullptr));
        if (read.v->read_from_index(index, implied, kPmsAll) != 0) continue;
        const size_t used = read.v->index_length(implied);
        plvfuzz::Check(used <= index->length());
        IPmsOid* rebuilt = pms_create_oid(nullptr);
        if (read.v->append_index(rebuilt, implied) == 0) {
            for (size_t i = 0; i < used; ++i)
                plvfuzz::Check(rebuilt->element(i, nullptr) == index->element(i, nullptr));
        }
        rebuilt->destroy();
    }
    // Every sub-identifier of an accepted name reads back, and the name compares equal to itself.
    for (size_t i = 0; i < index->length(); ++i) {
        int s = -1;
        (void)index->element(i, &s);
        plvfuzz::Check(s == 0);
    }
    plvfuzz::Check(index->compare_text(c, nullptr) == 0);
    index->destroy();
    return 0;
}
