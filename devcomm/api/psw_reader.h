#pragma once
// What the device option and status readers share: the fields their texts go into, the values
// of one row of a walk, and one reader's client with the log lines of its failing steps.

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/IPmcGetData.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/snmp/pms_create.h"

#include "platform/types.h"

#include <cstring>
#include <string_view>

namespace NPswReader {

// A text into a field of `size` bytes: up to its first zero byte, cut to size - 1 bytes, and
// terminated.
inline void CopyField(char* field, size_t size, const char* text, size_t length)
{
    if (length > size - 1) length = size - 1;
    length = text ? strnlen(text, length) : 0;
    if (length) std::memcpy(field, text, length);
    field[length] = '\0';
}

template <size_t N> void CopyField(char (&field)[N], const char* text, size_t length)
{
    CopyField(field, N, text, length);
}

// The values of one row of a walk, in the order the columns were added.
class CRow
{
public:
    explicit CRow(const IPmsPdu* row) : m_list(row->get_varbind_list()) {}

    // The next value as an integer (-1 for a value that is no INTEGER); false when the row has
    // no further value.
    bool integer(INT32* out)
    {
        const IPmsValue* value = Next();
        if (!value) return false;
        *out = value->get_int32(nullptr);
        return true;
    }
    // The next value's text form into the field.
    template <size_t N> bool text(char (&field)[N])
    {
        const IPmsValue* value = Next();
        if (!value) return false;
        field[0] = '\0';
        CPmcByteString* made = value->to_text(nullptr);
        if (made) {
            CopyField(field, made->data(), made->length());
            made->destroy();
        }
        return true;
    }
    // The next value as an unsigned integer (0xFFFFFFFF for a value that has no such number).
    bool unsigned_integer(UINT32* out)
    {
        const IPmsValue* value = Next();
        if (!value) return false;
        *out = value->get_uint32(nullptr);
        return true;
    }
    // The next binding whole; null when the row has no further one.
    const IPmsVarBind* binding()
    {
        const IPmsVarBind* binding = m_list && m_next < m_list->count() ? m_list->at(m_next) : nullptr;
        ++m_next;
        return binding && binding->get_value() ? binding : nullptr;
    }
    // The name of the row's first value as text.
    std::string_view first_name() const
    {
        const IPmsVarBind* binding = m_list && m_list->count() ? m_list->at(0) : nullptr;
        if (!binding || !binding->get_oid()) return {};
        size_t length = 0;
        const char* text = pms_oid_text(binding->get_oid(), &length);
        return std::string_view(text, length);
    }

private:
    const IPmsValue* Next()
    {
        const IPmsVarBind* next = binding();
        return next ? next->get_value() : nullptr;
    }

    const IPmsVarBindList* m_list;
    size_t m_next = 0;
};

// One reader's client and rows, with the log lines of its failing steps: family A names a
// failing step with " Fail" after it and logs a failing row list; family B does neither.
class CReader
{
public:
    CReader(IPmcGetData* client, const char* where, bool familyA)
        : m_client(client), m_where(where), m_familyA(familyA)
    {
    }
    ~CReader()
    {
        if (m_rows) m_rows->destroy();
        m_client->destroy();
    }
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    LONG add(const char* oid, bool instance = false)
    {
        return Logged("pGetData->add_oid_string()", m_client->add_oid_string(oid, instance));
    }
    // Walks the added columns from the first, `column`, into the reader's rows.
    LONG walk(const char* column)
    {
        int status = NPmcStatus::kOk;
        if (m_rows) m_rows->destroy();
        m_rows = pms_create_pdu_list(&status);
        if (!m_rows) return m_familyA ? Logged("pms_create_pdu_list()", status) : status;
        return Logged("pGetData->get_data()", m_client->get_data(m_rows, column));
    }
    LONG text(char* buffer, size_t size, bool log = true)
    {
        const int status = m_client->get_data(buffer, size);
        return log ? Logged("pGetData->get_data()", status) : status;
    }
    LONG integers(int* values, size_t count, bool log = true)
    {
        const int status = m_client->get_data(values, count);
        return log ? Logged("pGetData->get_data()", status) : status;
    }
    IPmcGetData* client() const { return m_client; }
    // A row that lacks a value of a column.
    LONG missing() { return Logged("pGetData->get_data()", NPmcStatus::kNotFound); }

    // Calls `use` with each row in order, until it returns non-zero (that status).
    template <class F> LONG each_row(F use)
    {
        int status = NPmcStatus::kOk;
        IPmcListIterator<IPmsPdu>* it = m_rows->begin(&status);
        if (!it) return status;
        LONG result = NPmcStatus::kOk;
        for (IPmsPdu* row; result == NPmcStatus::kOk && (row = m_rows->current(it)) != nullptr;
             m_rows->advance(it)) {
            CRow values(row);
            result = use(values);
        }
        m_rows->end_iteration(it);
        return result;
    }

private:
    LONG Logged(const char* step, int status)
    {
        if (status != NPmcStatus::kOk)
            pmc_log("PSW", NPmcLogLevel::kError, "[%s] %s%s %d", m_where, step, m_familyA ? " Fail" : "",
                    status);
        return status;
    }

    IPmcGetData* m_client;
    IPmsPduList* m_rows = nullptr;
    const char* m_where;
    bool m_familyA;
};

} // namespace NPswReader

// Returns the status of a failing step.
#define PSW_TRY(step)                                                                                        \
    do {                                                                                                     \
        if (const LONG tried = (step); tried != NPmcStatus::kOk) return tried;                               \
    } while (0)
