#pragma once
// The rows of a printer's status tables turned into the exported records. The rows come from
// the printer: every decoder reads only the values the row has and fills fixed fields, cutting
// longer texts to the field.

#include "devcomm/api/plvcomm.h"
#include "devcomm/api/psw_reader.h"

#include <string_view>

namespace NPswStatusRows {

// The type codes of the records: the last sub-identifier of a listed type (dotted text,
// compared exactly), else 0.
INT32 storage_type_code(std::string_view oid);
INT32 device_type_code(std::string_view oid);
INT32 job_type_code(std::string_view oid);

// A DateAndTime value's first seven octets; a value without octets gives zeros.
PSWDateTime date_time(const IPmsValue* value);

// Each fills the record from the row's values in the order of its columns; false when the
// row lacks a value.
bool storage(NPswReader::CRow& row, PSWStorageInfo* out);
bool device(NPswReader::CRow& row, PSWDeviceInfo* out);
bool printer(NPswReader::CRow& row, PSWPrinterInfo* out);
bool input_tray(NPswReader::CRow& row, PSWInputTrayInfo* out);
bool output_tray(NPswReader::CRow& row, PSWOutputTrayInfo* out);
// *toner says whether the row is a toner's (supplies type 3); only then is the record filled.
bool toner(NPswReader::CRow& row, PSWTonerInfo* out, bool* isToner);
bool alert(NPswReader::CRow& row, PSWAlertInfo* out);

// Where a job's localised text is asked: the message group (the row's first instance
// sub-identifier in the column) and the message number (the column's value).
struct CMessageKey
{
    unsigned group;
    INT32 message;
};

// A job row but for its three localised texts, whose keys go to `keys`: 0; -7 for a row that
// lacks a value; -401 for a name that holds no job identifier (a column 8 instance of fewer
// than three sub-identifiers, more than ten, or one above 255); -2 for a name outside its
// column.
LONG job(NPswReader::CRow& row, PSWJobInfo* out, CMessageKey keys[3]);

// The job walk's columns, in the order the row decoder reads them.
inline constexpr const char* kJobColumns[] = {
    "1.3.6.1.4.1.253.8.59.6.1.1.4",   "1.3.6.1.4.1.253.8.59.6.1.1.9",   "1.3.6.1.4.1.253.8.59.6.1.1.10",
    "1.3.6.1.4.1.253.8.59.16.1.1.5",  "1.3.6.1.4.1.253.8.59.16.1.1.6",  "1.3.6.1.4.1.253.8.59.6.1.1.5",
    "1.3.6.1.4.1.253.8.59.6.1.1.6",   "1.3.6.1.4.1.253.8.59.10.1.1.7",  "1.3.6.1.4.1.253.8.59.6.1.1.3",
    "1.3.6.1.4.1.253.8.59.10.1.1.10", "1.3.6.1.4.1.253.8.59.16.1.1.4",  "1.3.6.1.4.1.253.8.59.16.1.1.7",
};

// The instance of a binding's name under the column (after the column and its dot); false
// when the name does not lie under it.
bool instance_of(const IPmsVarBind* binding, std::string_view column, std::string_view* instance);
// The first sub-identifier of an instance; false when it has none or it is no number.
bool first_sub_id(std::string_view instance, unsigned* out);

} // namespace NPswStatusRows
