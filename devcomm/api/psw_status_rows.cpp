/*
 * Turns rows of an SNMP table walk into fixed-size records. Each row decoder clears its record and
 * then takes values from the row's cursor one after another, so the order of reads has to match
 * the order in which the columns were added to the walk. A missing value ends the decoding at once
 * and leaves the record partly filled. Type columns arrive as dotted text and become small numbers
 * through one shared range lookup. The job decoder also reads the names of bindings, which carry
 * its message groups and the job identifier.
 */
#include "devcomm/api/psw_status_rows.h"

#include "devcomm/snmp/pms_create.h"

#include <cstring>

using NPswReader::CRow;

namespace NPswStatusRows {

namespace {

struct CRange
{
    unsigned low;
    unsigned high;
};

// N when the text is the prefix, a dot and a decimal N (no leading zero) within a range.
template <size_t R> INT32 TypeCode(std::string_view oid, std::string_view prefix, const CRange (&ranges)[R])
{
    // The size test guarantees a character after the dot, so the indexing below stays in bounds.
    // The dot test stops longer numbers: 1.3.6.1.2.1.25.2.145 starts with the storage prefix, but
    // a 4 follows it.
    if (oid.size() <= prefix.size() + 1 || oid.compare(0, prefix.size(), prefix) != 0 ||
        oid[prefix.size()] != '.')
        return 0;
    const std::string_view last = oid.substr(prefix.size() + 1);
    // Three digits keep n at 999 or less, enough for the highest listed code, 207. Refusing a
    // leading zero rejects both 04 and 0 itself, which leaves 0 free to mean no code.
    if (last.size() > 3 || last[0] == '0') return 0;
    unsigned n = 0;
    for (char c : last) {
        // A dot fails here too, so a tail with a further sub-identifier, such as 4.1, gives 0.
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    for (const CRange& range : ranges) {
        if (n >= range.low && n <= range.high) return static_cast<INT32>(n);
    }
    return 0;
}

// The row's next value as its dotted text (an OID is at most 128 sub-identifiers of ten
// digits); false when the row has no further value.
bool OidText(CRow& row, char (&text)[1420])
{
    // The longest text is 128 times ten digits plus 127 dots, 1407 characters, so it fits uncut; a
    // cut one could end in a different last number.
    return row.text(text);
}

} // namespace

INT32 storage_type_code(std::string_view oid)
{
    static constexpr CRange kRanges[] = {{1, 8}};
    return TypeCode(oid, "1.3.6.1.2.1.25.2.1", kRanges);
}

INT32 device_type_code(std::string_view oid)
{
    static constexpr CRange kStandard[] = {{1, 6}, {10, 21}};
    static constexpr CRange kVendor[] = {{101, 109}, {151, 154}, {201, 207}};
    const INT32 code = TypeCode(oid, "1.3.6.1.2.1.25.3.1", kStandard);
    // The second prefix is tried only after the first gave 0. The two range tables don't mix: 101
    // counts under the second prefix only.
    return code ? code : TypeCode(oid, "1.3.6.1.4.1.253.8.52.2", kVendor);
}

INT32 job_type_code(std::string_view oid)
{
    static constexpr CRange kRanges[] = {{1, 12}};
    return TypeCode(oid, "1.3.6.1.4.1.253.8.58.2", kRanges);
}

PSWDateTime date_time(const IPmsValue* value)
{
    PSWDateTime out = {};
    size_t length = 0;
    const unsigned char* bytes = value ? value->get_bytes(&length, nullptr) : nullptr;
    if (!bytes) return out;
    // Octets past the end read as 0, so a value of three octets still gives year and month.
    auto octet = [&](size_t i) -> unsigned { return i < length ? bytes[i] : 0u; };
    // The cast to signed char extends the sign: 0xFE becomes -2, not 254.
    auto signedOctet = [&](size_t i) -> INT16 { return static_cast<INT16>(static_cast<signed char>(octet(i))); };
    // The year is big-endian and unsigned: 0x07 0xE4 is 7 * 256 + 228 = 2020.
    out.year = static_cast<UINT16>(octet(0) * 256 + octet(1));
    out.month = signedOctet(2);
    out.day = signedOctet(3);
    out.hour = signedOctet(4);
    out.minute = signedOctet(5);
    out.second = signedOctet(6);
    return out;
}

bool storage(CRow& row, PSWStorageInfo* out)
{
    *out = {};
    char type[1420];
    // The || chain runs left to right, and each call moves the row's cursor, so reordering these
    // terms would put values into the wrong fields.
    if (!OidText(row, type) || !row.integer(&out->allocation_units) || !row.integer(&out->size) ||
        !row.text(out->description))
        return false;
    out->type = storage_type_code(type);
    return true;
}

bool device(CRow& row, PSWDeviceInfo* out)
{
    *out = {};
    char type[1420];
    if (!OidText(row, type) || !row.integer(&out->status) || !row.text(out->description)) return false;
    out->type = device_type_code(type);
    return true;
}

bool printer(CRow& row, PSWPrinterInfo* out)
{
    *out = {};
    if (!row.integer(&out->status)) return false;
    const IPmsVarBind* state = row.binding();
    if (!state) return false;
    size_t length = 0;
    const unsigned char* bytes = state->get_value()->get_bytes(&length, nullptr);
    // Copies up to the first zero octet, the end of the value or the end of the field. A value
    // without octets skips the loop and still succeeds, with the state left at zero.
    for (size_t i = 0; bytes && i < length && i < sizeof out->error_state && bytes[i] != 0; ++i)
        out->error_state[i] = bytes[i];
    return true;
}

bool input_tray(CRow& row, PSWInputTrayInfo* out)
{
    *out = {};
    // This array sets the order in which the ten integers are read; it follows the walk's columns,
    // and the five texts come after them.
    INT32* const numbers[] = {&out->type,
                              &out->dim_unit,
                              &out->dim_feed_declared,
                              &out->dim_cross_feed_declared,
                              &out->dim_feed_chosen,
                              &out->dim_cross_feed_chosen,
                              &out->capacity_unit,
                              &out->max_capacity,
                              &out->current_level,
                              &out->status};
    for (INT32* number : numbers) {
        if (!row.integer(number)) return false;
    }
    return row.text(out->media_name) && row.text(out->name) && row.text(out->description) &&
           row.text(out->media_type) && row.text(out->media_color);
}

bool output_tray(CRow& row, PSWOutputTrayInfo* out)
{
    *out = {};
    return row.integer(&out->type) && row.integer(&out->status) && row.text(out->name) &&
           row.text(out->description);
}

bool toner(CRow& row, PSWTonerInfo* out, bool* isToner)
{
    *out = {};
    INT32 type = 0;
    // All five values are read whatever the type, so a row of another supply type also fails when
    // one is missing. The flag is written only on success.
    if (!row.integer(&type) || !row.integer(&out->supply_unit) || !row.integer(&out->max_capacity) ||
        !row.integer(&out->level) || !row.text(out->description))
        return false;
    *isToner = type == 3;
    return true;
}

bool alert(CRow& row, PSWAlertInfo* out)
{
    *out = {};
    return row.integer(&out->severity_level) && row.integer(&out->group) && row.integer(&out->group_index) &&
           row.integer(&out->location) && row.integer(&out->code) && row.text(out->description);
}

bool instance_of(const IPmsVarBind* binding, std::string_view column, std::string_view* instance)
{
    if (!binding || !binding->get_oid()) return false;
    size_t length = 0;
    const char* text = pms_oid_text(binding->get_oid(), &length);
    const std::string_view name(text ? text : "", text ? length : 0);
    // Requires the dot right after the column, so that column 1.1.1 does not accept a name under
    // 1.1.10. The result is a view into the name's text, not a copy.
    if (name.size() <= column.size() + 1 || name.compare(0, column.size(), column) != 0 ||
        name[column.size()] != '.')
        return false;
    *instance = name.substr(column.size() + 1);
    return true;
}

bool first_sub_id(std::string_view instance, unsigned* out)
{
    const size_t end = instance.find('.');
    // Without a dot, find gives npos and substr takes the whole instance.
    const std::string_view first = instance.substr(0, end);
    if (first.empty() || first.size() > 10) return false;
    uint64_t n = 0;
    for (char c : first) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    // Ten digits fit easily in 64 bits, so the range is checked after the loop: 4294967295 passes,
    // 4294967296 does not.
    if (n > 0xFFFFFFFFu) return false;
    *out = static_cast<unsigned>(n);
    return true;
}

namespace {

// The job identifier held by a column 8 instance: its sub-identifiers after the first two,
// one octet each, at most eight of them.
LONG JobIdentifier(std::string_view instance, char (&out)[256])
{
    int status = NPmcStatus::kOk;
    const std::string text(instance);
    IPmsOid* oid = pms_create_oid_from_text(text.c_str(), &status);
    // Only lack of memory keeps its own status; other failures to parse the text count as a bad
    // index.
    if (!oid) return status == NPmcStatus::kNoMemory ? status : NPmcStatus::kBadIndex;
    IPmsValue* id = nullptr;
    if (oid->length() < 3 || (status = oid->erase(0, 2)) != NPmcStatus::kOk || oid->length() > 8) {
        status = NPmcStatus::kBadIndex;
    } else if ((id = pms_create_value(0x04, &status)) != nullptr) {
        status = id->read_from_index(oid, true, kPmsAll);
        if (status == NPmcStatus::kOk) {
            size_t length = 0;
            const unsigned char* bytes = id->get_bytes(&length, &status);
            NPswReader::CopyField(out, reinterpret_cast<const char*>(bytes), bytes ? length : 0);
        }
        id->destroy();
    }
    // Reached on every path once the OID exists, so an early return added above would leak it.
    oid->destroy();
    return status;
}

} // namespace

LONG job(CRow& row, PSWJobInfo* out, CMessageKey keys[3])
{
    *out = {};
    char type[1420];
    if (!OidText(row, type) || !row.integer(&out->state) || !row.integer(&out->value3) ||
        !row.unsigned_integer(&out->value4) || !row.unsigned_integer(&out->value5))
        return NPmcStatus::kNotFound;
    out->type = job_type_code(type);
    std::string_view lastInstance;
    for (int i = 0; i < 3; ++i) {
        const IPmsVarBind* binding = row.binding();
        if (!binding) return NPmcStatus::kNotFound;
        std::string_view instance;
        // The five values read before make 5 the index of the first of these columns. Each name
        // must lie under its own column, and its first number becomes the message group.
        if (!instance_of(binding, kJobColumns[5 + i], &instance) || !first_sub_id(instance, &keys[i].group))
            return NPmcStatus::kBadArgument;
        keys[i].message = binding->get_value()->get_int32(nullptr);
        lastInstance = instance;
    }
    // The identifier is the instance of column 8, the last of the three.
    PSW_TRY(JobIdentifier(lastInstance, out->job_id));
    if (!row.text(out->text9)) return NPmcStatus::kNotFound;
    PSWDateTime* const times[] = {&out->time10, &out->time11, &out->time12};
    for (PSWDateTime* time : times) {
        // A missing binding fails the row, while a present value without octets just gives a zero
        // time.
        const IPmsVarBind* binding = row.binding();
        if (!binding) return NPmcStatus::kNotFound;
        *time = date_time(binding->get_value());
    }
    return NPmcStatus::kOk;
}

} // namespace NPswStatusRows
