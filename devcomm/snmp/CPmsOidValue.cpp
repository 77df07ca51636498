/*
 * Holds an OID as its dotted text and does all the work on that text: parsing, comparing,
 * appending, cutting and turning values to and from index form. The component count is cached
 * beside the text, with -1 meaning not yet counted; length() fills it in, and code that changes
 * the text must reset or adjust it. Operations that build new text prepare it aside and then move
 * it into place, so running out of memory leaves the old OID usable. Storing does not check the
 * syntax; is_valid() and element() examine it later. Index work goes through the other value's own
 * append_index and read_from_index, after which this class removes the components consumed.
 */
#include "devcomm/snmp/CPmsOidValue.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/pms_create.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Lets a unique_ptr release a value through destroy() instead of delete, so every early return in
// the functions below gives up the temporary value.
struct CValueDestroyer
{
    void operator()(IPmsValue* value) const
    {
        if (value) value->destroy();
    }
};
using CValuePtr = std::unique_ptr<IPmsValue, CValueDestroyer>;

// A component as an unsigned 32-bit number: digits only, at least one, at most 4294967295.
bool ParseArc(const char* text, size_t length, unsigned& value)
{
    if (length == 0) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow however long the text is. 4294967295 passes; 4294967296 is
        // refused at its last digit, with `value` left untouched.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<unsigned>(v);
    return true;
}

// Dots are counted without looking at what lies between them, so "1..3" counts as three
// components, the middle one empty. ComponentStart splits the same way, which keeps counts and
// positions in step.
size_t CountDots(const char* text, size_t length)
{
    size_t dots = 0;
    for (size_t i = 0; i < length; ++i) dots += text[i] == '.';
    return dots;
}

// The sub-identifier count of a dotted text: 0 for the empty text, else 1 + its dots.
size_t CountOf(const char* text, size_t length)
{
    return length == 0 ? 0 : 1 + CountDots(text, length);
}

} // namespace

// Gives a borrowed view of the OID's dotted text, so it must be used before that OID changes. A
// failed read looks like an empty OID: the result is then "" with length 0, not null. Use the
// length, as a terminator is not guaranteed.
const char* pms_oid_text(const IPmsOid* oid, size_t* length)
{
    size_t n = 0;
    int status = NPmcStatus::kOk;
    const unsigned char* bytes = oid->get_bytes(&n, &status);
    if (status != NPmcStatus::kOk || !bytes) n = 0;
    if (length) *length = n;
    return bytes && n ? reinterpret_cast<const char*>(bytes) : "";
}

// Orders two OIDs by the numeric value of their components and returns -1, 0 or 1. "1.3.10" comes
// after "1.3.9" because two digits beat one, and "1.3.06" equals "1.3.6". No number is converted,
// so components beyond 32 bits also compare. When one OID runs out first, it is the smaller: "1.3"
// precedes "1.3.0".
int pms_compare_oid_numbers(const IPmsOid* a, const IPmsOid* b)
{
    size_t lengthA = 0, lengthB = 0;
    const char* textA = pms_oid_text(a, &lengthA);
    const char* textB = pms_oid_text(b, &lengthB);
    size_t i = 0, j = 0;
    while (i < lengthA && j < lengthB) {
        // One component of each: skip leading zeros, then the longer run of digits is the
        // larger number, and runs of one length compare as text.
        size_t endA = i, endB = j;
        while (endA < lengthA && textA[endA] != '.') ++endA;
        while (endB < lengthB && textB[endB] != '.') ++endB;
        while (i + 1 < endA && textA[i] == '0') ++i;
        while (j + 1 < endB && textB[j] == '0') ++j;
        const size_t digitsA = endA - i, digitsB = endB - j;
        if (digitsA != digitsB) return digitsA < digitsB ? -1 : 1;
        const int order = std::memcmp(textA + i, textB + j, digitsA);
        if (order != 0) return order < 0 ? -1 : 1;
        // Steps over the dot, or stays at the end after the last component, so that the loop stops
        // and the check below sees which side has components left.
        i = endA < lengthA ? endA + 1 : endA;
        j = endB < lengthB ? endB + 1 : endB;
    }
    const bool moreA = i < lengthA, moreB = j < lengthB;
    return moreA == moreB ? 0 : (moreA ? 1 : -1);
}

CPmsValueBase* CPmsOidValue::make_empty() const
{
    return pms_make_value<CPmsOidValue>(nullptr);
}

// Replaces the text without checking its syntax. Because the new text is complete before the old
// one is dropped, `text` may point into this object's own buffer.
int CPmsOidValue::StoreText(const char* text, size_t length)
{
    // Built aside and moved into place, so that a failure leaves the OID as it was.
    CPmcText next;
    next.assign(text, length);
    // A length that falls short is how a failed allocation shows itself here; the append functions
    // make the same test.
    if (next.length() != length) return NPmcStatus::kNoMemory;
    m_text = std::move(next);
    m_count = -1;
    return NPmcStatus::kOk;
}

// Returns the offset of the first character of component `index`, or the text length when there is
// no such component. For "1.3.61" and index 2 it passes the dots at 1 and 3 and returns 4. Callers
// that subtract 1 to reach the preceding dot must make sure the index is above 0.
size_t CPmsOidValue::ComponentStart(size_t index) const
{
    size_t position = 0;
    for (size_t k = 0; k < index; ++k) {
        const size_t dot = m_text.find('.', position);
        if (dot == CPmcText::npos) return m_text.length();
        position = dot + 1;
    }
    return position;
}

// IPmsValue

int CPmsOidValue::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_oid(static_cast<IPmsValue*>(this)) : NPmcStatus::kBadArgument;
}

CPmsOidValue* CPmsOidValue::clone(int* status) const
{
    CPmsOidValue* copy = pms_make_value<CPmsOidValue>(status);
    if (!copy) return nullptr;
    const int stored = copy->StoreText(m_text.c_str(), m_text.length());
    if (stored != NPmcStatus::kOk) {
        copy->destroy();
        Report(status, stored);
        return nullptr;
    }
    // Must follow StoreText, which resets the count to unknown; copying it spares the clone a
    // recount.
    copy->m_count = m_count;
    Report(status, NPmcStatus::kOk);
    return copy;
}

int CPmsOidValue::assign(const IPmsValue* other)
{
    if (!other || other->get_type() != 0x06) return NPmcStatus::kBadArgument;
    if (other == static_cast<const IPmsValue*>(this)) return NPmcStatus::kOk;
    size_t length = 0;
    int status = NPmcStatus::kOk;
    const unsigned char* text = other->get_bytes(&length, &status);
    if (status != NPmcStatus::kOk) return status;
    // The other OID's text is taken as it is, valid or not, and the count is worked out again on
    // demand.
    return StoreText(reinterpret_cast<const char*>(text), text ? length : 0);
}

void CPmsOidValue::clear()
{
    m_text.clear();
    m_count = 0;
}

// Compares the text byte for byte, so "1.03" and "1.3" are different here although
// pms_compare_oid_numbers returns 0 for them.
bool CPmsOidValue::equals(const IPmsValue* other) const
{
    if (!other || other->get_type() != 0x06) return false;
    size_t length = 0;
    int status = NPmcStatus::kOk;
    const unsigned char* text = other->get_bytes(&length, &status);
    if (status != NPmcStatus::kOk || length != m_text.length()) return false;
    return length == 0 || std::memcmp(text, m_text.c_str(), length) == 0;
}

void CPmsOidValue::query_interface(unsigned id, void** out) const
{
    // The pointer is converted to IPmsOid* before it is stored as void*, so the caller has to read
    // it back as exactly that type. Other ids, and a null `out`, go to the base class.
    if (out && (id == NPmsValueId::kOidShort || id == NPmsValueId::of_tag(0x06))) {
        *out = static_cast<IPmsOid*>(const_cast<CPmsOidValue*>(this));
    } else {
        CPmsValueBase::query_interface(id, out);
    }
}

// Accepts the empty OID, and otherwise requires each component to be a 32-bit decimal number
// without extra leading zeros: "1.0.3" is valid, "1.03" is not.
bool CPmsOidValue::is_valid() const
{
    const char* text = m_text.c_str();
    const size_t length = m_text.length();
    size_t start = 0;
    // The loop also runs with start equal to length, so the empty component after a trailing dot,
    // as in "1.3.", reaches ParseArc and is refused.
    while (start <= length) {
        size_t end = start;
        while (end < length && text[end] != '.') ++end;
        unsigned arc = 0;
        if (length == 0) return true;
        if (!ParseArc(text + start, end - start, arc)) return false;
        if (end - start > 1 && text[start] == '0') return false;
        if (end == length) return true;
        start = end + 1;
    }
    return false;
}

unsigned CPmsOidValue::get_uint32(int* status) const
{
    // An empty OID reads as 0 with success here, whereas element(0) would report kNotBound.
    if (m_text.empty()) {
        Report(status, NPmcStatus::kOk);
        return 0;
    }
    return element(0, status);
}

int CPmsOidValue::write_text(CPmcByteString* out) const
{
    if (!out) return NPmcStatus::kBadArgument;
    return out->set(m_text.c_str(), m_text.length());
}

// The bytes are the characters of the dotted text, not encoded sub-identifiers. They belong to
// this object, so the pointer must not be kept across a change to the OID.
const unsigned char* CPmsOidValue::get_bytes(size_t* length, int* status) const
{
    if (!length) {
        Report(status, NPmcStatus::kBadArgument);
        return nullptr;
    }
    *length = m_text.length();
    Report(status, NPmcStatus::kOk);
    return reinterpret_cast<const unsigned char*>(m_text.c_str());
}

int CPmsOidValue::set_uint32(unsigned value)
{
    // Sixteen characters are enough for the ten digits of the largest 32-bit value and the
    // terminator.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%u", value);
    const int status = StoreText(text, static_cast<size_t>(n));
    if (status == NPmcStatus::kOk) m_count = 1;
    return status;
}

int CPmsOidValue::set_text(const char* text)
{
    return StoreText(text ? text : "", text ? std::strlen(text) : 0);
}

int CPmsOidValue::set_bytes(const void* data, size_t length)
{
    // Null data is refused even with length 0, unlike set_text, where a null text empties the OID.
    if (!data) return NPmcStatus::kBadArgument;
    return StoreText(static_cast<const char*>(data), length);
}

size_t CPmsOidValue::length() const
{
    // Counts on first use after a change that left the count unknown, then keeps the result until
    // the next one.
    if (m_count < 0) m_count = static_cast<int64_t>(CountOf(m_text.c_str(), m_text.length()));
    return static_cast<size_t>(m_count);
}

size_t CPmsOidValue::index_length(bool implied) const
{
    // The extra sub-identifier is the leading length: "1.3.6" takes 4 in an index, or 3 when
    // implied.
    return implied ? length() : length() + 1;
}

// Reads one component by scanning the text from its start, so the cost grows with the index. Each
// failure returns 0xFFFFFFFF, which is also a legal component, so only the status tells them
// apart: kNotBound for an empty OID, kNotFound past the end, kBadArgument for a component that is
// not a 32-bit number.
unsigned CPmsOidValue::element(size_t index, int* status) const
{
    if (m_text.empty()) {
        Report(status, NPmcStatus::kNotBound);
        return 0xFFFFFFFFu;
    }
    if (index >= length()) {
        Report(status, NPmcStatus::kNotFound);
        return 0xFFFFFFFFu;
    }
    const size_t start = ComponentStart(index);
    size_t end = m_text.find('.', start);
    if (end == CPmcText::npos) end = m_text.length();
    unsigned value = 0;
    if (!ParseArc(m_text.c_str() + start, end - start, value)) {
        Report(status, NPmcStatus::kBadArgument);
        return 0xFFFFFFFFu;
    }
    Report(status, NPmcStatus::kOk);
    return value;
}

int CPmsOidValue::append_index(IPmsOid* oid, bool implied) const
{
    if (!oid) return NPmcStatus::kBadArgument;
    // The room for the whole index is checked before anything is appended, so an index that does
    // not fit leaves `oid` unchanged.
    if (!IndexFits(oid, index_length(implied))) return NPmcStatus::kBadArgument;
    // Appending an OID's index to itself reads the text as it was before.
    CValuePtr copy;
    const CPmsOidValue* source = this;
    // With "1.3" appended to itself the result is "1.3.2.1.3". Without the copy, the length 2 just
    // added would be read back as part of the source.
    if (oid == static_cast<const IPmsOid*>(this)) {
        int status = NPmcStatus::kOk;
        copy.reset(static_cast<IPmsValue*>(clone(&status)));
        if (!copy) return status;
        source = static_cast<const CPmsOidValue*>(copy->get_oid());
    }
    if (!implied) {
        const int status = oid->append_sub_id(static_cast<unsigned>(source->length()));
        if (status != NPmcStatus::kOk) return status;
    }
    return oid->append_oid(source);
}

int CPmsOidValue::read_from_index(const IPmsOid* index, bool implied, size_t count)
{
    if (!index) return NPmcStatus::kBadArgument;
    CValuePtr copy;
    // clear() below would empty the index before it is read when both are the same object, so a
    // copy stands in for it.
    if (index == static_cast<const IPmsOid*>(this)) {
        int status = NPmcStatus::kOk;
        copy.reset(static_cast<IPmsValue*>(clone(&status)));
        if (!copy) return status;
        index = copy->get_oid();
    }
    clear();
    size_t first = 0;
    size_t n = 0;
    if (implied) {
        n = count == kPmsAll ? index->length() : count;
    } else {
        int status = NPmcStatus::kOk;
        const unsigned announced = index->element(0, &status);
        if (status != NPmcStatus::kOk) return status;
        if (announced > index->length()) return NPmcStatus::kBadIndex;
        first = 1;
        n = announced;
    }
    for (size_t i = 0; i < n; ++i) {
        int status = NPmcStatus::kOk;
        const unsigned v = index->element(first + i, &status);
        // The old content is already gone at this point, and the components read so far stay in
        // place when an error is returned.
        if (status != NPmcStatus::kOk) return status;
        status = append_sub_id(v);
        if (status != NPmcStatus::kOk) return status;
    }
    return NPmcStatus::kOk;
}

// IPmsOid

unsigned CPmsOidValue::compare_text(const char* text, int* status) const
{
    if (!text) {
        Report(status, NPmcStatus::kBadArgument);
        return 0xFFFFFFFFu;
    }
    Report(status, NPmcStatus::kOk);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_text.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    for (;; ++a, ++b) {
        if (*a == 0 && *b == 0) return kEqual;
        if (*a == 0) return *b == '.' ? kThisIsPrefix : kThisFirst;
        if (*b == 0) return *a == '.' ? kOtherIsPrefix : kOtherFirst;
        if (*a != *b) return *a < *b ? kThisFirst : kOtherFirst;
    }
}

unsigned CPmsOidValue::compare(const IPmsOid* other, int* status) const
{
    if (!other) {
        Report(status, NPmcStatus::kBadArgument);
        return 0xFFFFFFFFu;
    }
    // The other's text as a terminated copy: get_bytes of an OID is not promised a terminator.
    size_t length = 0;
    const char* text = pms_oid_text(other, &length);
    CPmcText copy;
    copy.assign(text, length);
    if (copy.length() != length) {
        Report(status, NPmcStatus::kNoMemory);
        return 0xFFFFFFFFu;
    }
    return compare_text(copy.c_str(), status);
}

int CPmsOidValue::remove_prefix_text(const char* prefix)
{
    if (!prefix) return NPmcStatus::kBadArgument;
    const unsigned relation = compare_text(prefix, nullptr);
    if (relation != kEqual && relation != kOtherIsPrefix) return NPmcStatus::kBadArgument;
    const size_t count = CountOf(prefix, std::strlen(prefix));
    // Reached only when both texts are empty; erase would refuse an empty OID, while removing
    // nothing from nothing succeeds.
    if (count == 0) return NPmcStatus::kOk;
    return erase(0, count);
}

int CPmsOidValue::remove_prefix(const IPmsOid* prefix)
{
    if (!prefix) return NPmcStatus::kBadArgument;
    size_t length = 0;
    const char* text = pms_oid_text(prefix, &length);
    CPmcText copy;
    copy.assign(text, length);
    if (copy.length() != length) return NPmcStatus::kNoMemory;
    return remove_prefix_text(copy.c_str());
}

int CPmsOidValue::append_text(const char* text)
{
    if (!text || !*text) return NPmcStatus::kOk;
    const size_t length = std::strlen(text);
    CPmcText next(m_text);
    if (!next.empty()) next.append('.');
    next.append(text, length);
    if (next.length() != m_text.length() + (m_text.empty() ? 0 : 1) + length) return NPmcStatus::kNoMemory;
    m_text = std::move(next);
    // The appended text may hold several components, so the count is left for length() to work
    // out.
    m_count = -1;
    return NPmcStatus::kOk;
}

int CPmsOidValue::append_sub_id(unsigned value)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%u", value);
    CPmcText next(m_text);
    if (!next.empty()) next.append('.');
    next.append(digits, static_cast<size_t>(n));
    if (next.length() != m_text.length() + (m_text.empty() ? 0 : 1) + static_cast<size_t>(n)) {
        return NPmcStatus::kNoMemory;
    }
    m_text = std::move(next);
    // Exactly one component was added, so a known count stays right; an unknown one stays unknown.
    if (m_count >= 0) ++m_count;
    return NPmcStatus::kOk;
}

int CPmsOidValue::append_oid(const IPmsOid* other)
{
    if (!other) return NPmcStatus::kBadArgument;
    size_t length = 0;
    const char* text = pms_oid_text(other, &length);
    if (length == 0) return NPmcStatus::kOk;
    const size_t added = other->length();
    CPmcText next(m_text);
    if (!next.empty()) next.append('.');
    next.append(text, length);
    if (next.length() != m_text.length() + (m_text.empty() ? 0 : 1) + length) return NPmcStatus::kNoMemory;
    m_text = std::move(next);
    if (m_count >= 0) m_count += static_cast<int64_t>(added);
    return NPmcStatus::kOk;
}

// Parses the text as a value of type `tag`, then appends that value's index form. The temporary
// value is freed on return, and text that its kind refuses leaves this OID unchanged.
int CPmsOidValue::append_index_text(const char* text, int tag, bool implied)
{
    if (!text) return NPmcStatus::kBadArgument;
    int status = NPmcStatus::kOk;
    CValuePtr value(pms_create_value(tag, &status));
    if (!value) return status;
    status = value->set_text(text);
    if (status != NPmcStatus::kOk) return status;
    return append_value_index(value.get(), implied);
}

int CPmsOidValue::append_value_index(const IPmsValue* value, bool implied)
{
    if (!value) return NPmcStatus::kBadArgument;
    return value->append_index(this, implied);
}

// Moves the first `count` components into a new OID that the caller must release. On failure the
// new OID is destroyed and this one keeps its components.
IPmsOid* CPmsOidValue::split_front(size_t count, int* status)
{
    CPmsOidValue* front = pms_make_value<CPmsOidValue>(status);
    if (!front) return nullptr;
    const int moved = move_front_to(front, count);
    if (moved != NPmcStatus::kOk) {
        front->destroy();
        Report(status, moved);
        return nullptr;
    }
    Report(status, NPmcStatus::kOk);
    return front;
}

int CPmsOidValue::move_front_to(IPmsOid* target, size_t count)
{
    // The target must be a different object, since the erase below would otherwise remove the
    // components just stored in it.
    if (!target || target == static_cast<IPmsOid*>(this)) return NPmcStatus::kBadArgument;
    const size_t all = length();
    const size_t end = count >= all ? m_text.length() : (count == 0 ? 0 : ComponentStart(count) - 1);
    CPmcText front;
    front.assign(m_text.c_str(), end);
    if (front.length() != end) return NPmcStatus::kNoMemory;
    const int status = target->set_text(front.c_str());
    if (status != NPmcStatus::kOk) return status;
    // Removed only after the target has accepted the text, so a failure loses nothing. The two
    // conditions rule out the cases erase refuses, which is why its result can be ignored.
    if (count > 0 && all > 0) (void)erase(0, count);
    return NPmcStatus::kOk;
}

unsigned CPmsOidValue::pop_front(int* status)
{
    int read = NPmcStatus::kOk;
    const unsigned value = element(0, &read);
    // A first component that cannot be read stays in place, so the OID is unchanged on failure.
    if (read != NPmcStatus::kOk) {
        Report(status, read);
        return 0xFFFFFFFFu;
    }
    (void)erase(0, 1);
    Report(status, NPmcStatus::kOk);
    return value;
}

// Like split_front, but hands the components over as text in a new string that the caller must
// release with destroy().
CPmcByteString* CPmsOidValue::split_front_text(size_t count, int* status)
{
    CPmcByteString* text = new (std::nothrow) CPmcByteString;
    if (!text) {
        Report(status, NPmcStatus::kNoMemory);
        return nullptr;
    }
    const int moved = move_front_text_to(text, count);
    if (moved != NPmcStatus::kOk) {
        text->destroy();
        Report(status, moved);
        return nullptr;
    }
    Report(status, NPmcStatus::kOk);
    return text;
}

int CPmsOidValue::move_front_text_to(CPmcByteString* target, size_t count)
{
    if (!target) return NPmcStatus::kBadArgument;
    const size_t all = length();
    const size_t end = count >= all ? m_text.length() : (count == 0 ? 0 : ComponentStart(count) - 1);
    const int status = target->set(m_text.c_str(), end);
    if (status != NPmcStatus::kOk) return status;
    if (count > 0 && all > 0) (void)erase(0, count);
    return NPmcStatus::kOk;
}

IPmsValue* CPmsOidValue::pop_front_value(int tag, int* status, bool implied, size_t count)
{
    int made = NPmcStatus::kOk;
    CValuePtr value(pms_create_value(tag, &made));
    if (!value) {
        Report(status, made);
        return nullptr;
    }
    const int read = read_front_value(value.get(), implied, count);
    Report(status, read);
    // Ownership passes to the caller only on success; otherwise the smart pointer destroys the
    // value.
    return read == NPmcStatus::kOk ? value.release() : nullptr;
}

// Fills the value from the front of this OID, then removes what it took. An octet string read from
// "3.97.98.99.7" with its length present has an index length of 4, which leaves "7". If the read
// fails, nothing is removed.
int CPmsOidValue::read_front_value(IPmsValue* value, bool implied, size_t count)
{
    if (!value) return NPmcStatus::kBadArgument;
    const int status = value->read_from_index(this, implied, count);
    if (status != NPmcStatus::kOk) return status;
    // What the value took is its own index length, so a number kind consumes its one
    // sub-identifier whatever count says.
    const size_t consumed = value->index_length(implied);
    if (consumed > 0 && !m_text.empty()) (void)erase(0, consumed);
    return NPmcStatus::kOk;
}

int CPmsOidValue::erase(size_t start, size_t count)
{
    const size_t all = length();
    if (m_text.empty() || start >= all) return NPmcStatus::kBadArgument;
    // Comparing with all - start, which cannot wrap after the check above, avoids adding start and
    // count, a sum that could overflow for a huge count.
    const bool toEnd = count == kPmsAll || count >= all - start;
    const size_t removed = toEnd ? all - start : count;
    if (start == 0) {
        if (toEnd)
            m_text.clear();
        else
            m_text.erase(0, ComponentStart(count));
    } else {
        // Away from the front, the dot before the range goes with it and the dot after it stays.
        // For "1.3.6.1.4" with start 1 and count 2, from is 1 and to is 5, so ".3.6" goes and
        // "1.1.4" remains.
        const size_t from = ComponentStart(start) - 1; // the dot before the first removed component
        const size_t to = toEnd ? m_text.length() : ComponentStart(start + count) - 1;
        m_text.erase(from, to - from);
    }
    m_count = static_cast<int64_t>(all - removed);
    return NPmcStatus::kOk;
}

// Reads a value as pop_front_value does but leaves this OID as it was. There is no count to pass:
// an implied value is offered everything that remains.
IPmsValue* CPmsOidValue::peek_front_value(int tag, int* status, bool implied) const
{
    int made = NPmcStatus::kOk;
    CValuePtr value(pms_create_value(tag, &made));
    if (!value) {
        Report(status, made);
        return nullptr;
    }
    const int read = read_value(value.get(), implied);
    Report(status, read);
    return read == NPmcStatus::kOk ? value.release() : nullptr;
}

int CPmsOidValue::read_value(IPmsValue* value, bool implied) const
{
    if (!value) return NPmcStatus::kBadArgument;
    return value->read_from_index(this, implied, kPmsAll);
}

int CPmsOidValue::set_to_index_of(const IPmsValue* value, bool implied)
{
    if (!value) return NPmcStatus::kBadArgument;
    return value->set_oid_to_index(this, implied);
}
