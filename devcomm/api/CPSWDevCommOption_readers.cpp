// The readers of the device option object: refresh_options and the fifteen readers it runs.

#include "devcomm/api/CPSWDevCommOption.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/snmp/pms_text_scan.h"

#include <cstring>
#include <string_view>

namespace {

// The column of prtFinDeviceStatus with its dot and a one-digit device index with its dot: what
// comes after it in a row's name is the finisher part.
constexpr size_t kFinisherPartOffset = 26;

// A text into a field of `size` bytes: up to its first zero byte, cut to size - 1 bytes, and
// terminated.
void CopyField(char* field, size_t size, const char* text, size_t length)
{
    // The length is capped before the scan, so strnlen looks at no more than size - 1 bytes and
    // the text needs no terminator of its own. size must be at least 1, as 0 - 1 would wrap to the
    // largest size_t. For a field of 64 bytes, a text of 100 characters leaves 63 and the
    // terminator.
    if (length > size - 1) length = size - 1;
    length = text ? strnlen(text, length) : 0;
    // A null text has length 0 by now, so memcpy does not see a null pointer and the field becomes
    // an empty string.
    if (length) std::memcpy(field, text, length);
    field[length] = '\0';
}

// Takes the size from the array's type, so a caller cannot pass one that does not fit the field.
template <size_t N> void CopyField(char (&field)[N], const char* text, size_t length)
{
    CopyField(field, N, text, length);
}

// The values of one row of a walk, in the order the columns were added.
class CRow
{
public:
    // Keeps only a pointer to the row's list, so a CRow must not be used after its row is gone.
    // each_row makes a new one for each row and drops it before it advances.
    explicit CRow(const IPmsPdu* row) : m_list(row->get_varbind_list()) {}

    // The next value as an integer (-1 for a value that is no INTEGER); false when the row has
    // no further value.
    bool integer(INT32* out)
    {
        // Next moves on by one value at each call, so the reads must follow the order of the add
        // calls, one read per column. A skipped read would shift the later columns into the wrong
        // fields.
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
        // Emptied first because to_text may give no text: the field is then an empty string and
        // the value still counts as read, so the result is true.
        field[0] = '\0';
        CPmcByteString* made = value->to_text(nullptr);
        if (made) {
            CopyField(field, made->data(), made->length());
            made->destroy();
        }
        return true;
    }
    // The name of the row's first value as text.
    std::string_view first_name() const
    {
        // Looks at position 0 whatever Next has already taken, so it can be called after the row's
        // values were read. The view it returns does not own its characters and is meant for use
        // while the row is at hand.
        const IPmsVarBind* binding = m_list && m_list->count() ? m_list->at(0) : nullptr;
        if (!binding || !binding->get_oid()) return {};
        size_t length = 0;
        const char* text = pms_oid_text(binding->get_oid(), &length);
        return std::string_view(text, length);
    }

private:
    const IPmsValue* Next()
    {
        // A row without a list, a position past the end, a null binding and a binding without a
        // value all give null, which integer and text turn into false. The count is compared
        // before at() is called.
        const IPmsVarBind* binding = m_list && m_next < m_list->count() ? m_list->at(m_next) : nullptr;
        ++m_next;
        return binding ? binding->get_value() : nullptr;
    }

    const IPmsVarBindList* m_list;
    size_t m_next = 0;
};

// One reader's client and rows, with the log lines of its failing steps: family A names a
// failing step with " Fail" after it and logs a failing row list; family B does neither.
class CReader
{
public:
    // Takes over the client, which the destructor destroys. `where` is kept as a pointer, so it
    // must outlive the reader; the readers pass string literals.
    CReader(IPmcGetData* client, const char* where, bool familyA)
        : m_client(client), m_where(where), m_familyA(familyA)
    {
    }
    ~CReader()
    {
        // Runs on every way out of a reader function, including the returns inside PSW_TRY. m_rows
        // is still null for readers that did not walk or whose list could not be made.
        if (m_rows) m_rows->destroy();
        m_client->destroy();
    }
    // A copy would destroy the same client and rows a second time.
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    // sysName and hrMemorySize are added with `instance` set and without their closing .0, while
    // the vendor's single objects are added by their full names without it.
    LONG add(const char* oid, bool instance = false)
    {
        return Logged("pGetData->add_oid_string()", m_client->add_oid_string(oid, instance));
    }
    // Walks the added columns from the first, `column`, into the reader's rows.
    LONG walk(const char* column)
    {
        // m_rows holds one list, so walk is called at most once per reader, and each_row may
        // follow only when it succeeded.
        int status = NPmcStatus::kOk;
        m_rows = pms_create_pdu_list(&status);
        if (!m_rows) return m_familyA ? Logged("pms_create_pdu_list()", status) : status;
        return Logged("pGetData->get_data()", m_client->get_data(m_rows, column));
    }
    LONG text(char* buffer, size_t size, bool log = true)
    {
        const int status = m_client->get_data(buffer, size);
        return log ? Logged("pGetData->get_data()", status) : status;
    }
    // values[i] belongs to the i-th object added, so count must equal the number of add calls. An
    // object the agent does not have can read as -1 with status 0, which is why several readers
    // test each value for >= 0.
    LONG integers(int* values, size_t count, bool log = true)
    {
        const int status = m_client->get_data(values, count);
        return log ? Logged("pGetData->get_data()", status) : status;
    }
    // A row that lacks a value of a column.
    LONG missing() { return Logged("pGetData->get_data()", NPmcStatus::kNotFound); }

    // Calls `use` with each row in order, until it returns non-zero (that status).
    template <class F> LONG each_row(F use)
    {
        // A failing begin is returned without a log line in both families.
        int status = NPmcStatus::kOk;
        IPmcListIterator<IPmsPdu>* it = m_rows->begin(&status);
        if (!it) return status;
        LONG result = NPmcStatus::kOk;
        // The result is tested before current is called, so after a failing row the iterator still
        // advances once but no further row is fetched.
        for (IPmsPdu* row; result == NPmcStatus::kOk && (row = m_rows->current(it)) != nullptr;
             m_rows->advance(it)) {
            CRow values(row);
            result = use(values);
        }
        // Reached after a failing row as well as after the last one, so the iteration is closed
        // either way.
        m_rows->end_iteration(it);
        return result;
    }

private:
    LONG Logged(const char* step, int status)
    {
        // Hands the status back unchanged, so that a step can be wrapped in place. A device table
        // walk that ends in -203 writes "[CPSWDevCommOption::refresh_hrdevice_table]
        // pGetData->get_data() Fail -203"; in family B the word " Fail" is left out.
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

} // namespace

// Opens the reader of the function `where` or returns the failing step's status.
#define PSW_OPEN_READER(reader, where, familyA)                                                              \
    IPmcGetData* reader##Client = nullptr;                                                                   \
    if (const LONG opened = OpenClient(where, familyA, false, &reader##Client); opened != NPmcStatus::kOk)   \
        return opened;                                                                                       \
    CReader reader(reader##Client, where, familyA)

// Returns the status of a failing step.
#define PSW_TRY(step)                                                                                        \
    do {                                                                                                     \
        if (const LONG tried = (step); tried != NPmcStatus::kOk) return tried;                               \
    } while (0)

// Stops at the first reader that returns non-zero, apart from the service limits. What was stored
// before that stays, so after a failure the object holds the printer's values up to the failing
// reader and initial values for the readers after it.
LONG CPSWDevCommOption::refresh_options()
{
    // Several readers only append rows or set flags to true, so without this the trays and flags
    // of the last refresh would remain beside the new ones.
    initialize_data();
    using Reader = LONG (CPSWDevCommOption::*)();
    // The order matters: the fax and detail-setting readers look at the device table, the
    // booklet reader at the finisher parts.
    static constexpr Reader kReaders[] = {
        &CPSWDevCommOption::refresh_system_attributes,
        &CPSWDevCommOption::refresh_hrdevice_table,
        &CPSWDevCommOption::refresh_input_tray_table,
        &CPSWDevCommOption::refresh_output_tray_table,
        &CPSWDevCommOption::refresh_memory_size,
        &CPSWDevCommOption::refresh_prt_media_table,
        &CPSWDevCommOption::refresh_zqPropHrDevice_table,
        &CPSWDevCommOption::refresh_netware_attributes,
        &CPSWDevCommOption::refresh_fax_attributes,
        &CPSWDevCommOption::refresh_qvn_hrdev_detail_setting,
        &CPSWDevCommOption::refresh_fin_device_status,
        &CPSWDevCommOption::refresh_finisher_booklet_info,
        &CPSWDevCommOption::refresh_embedded_fax_service_status,
    };
    // The return inside PSW_TRY leaves refresh_options itself, not just the loop.
    for (Reader reader : kReaders) PSW_TRY((this->*reader)());
    (void)refresh_qvn_svc_mon_service_detail_setting();
    // The status of the service limits was dropped above, so a printer that does not answer them
    // still has these last values read, and these decide the result.
    return refresh_zq_prop_cardifExtPDI();
}

LONG CPSWDevCommOption::refresh_system_attributes()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_system_attributes", true);
    PSW_TRY(r.add("1.3.6.1.2.1.1.5", true));
    return r.text(m_sysName, sizeof m_sysName);
}

LONG CPSWDevCommOption::refresh_hrdevice_table()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_hrdevice_table", true);
    PSW_TRY(r.add("1.3.6.1.2.1.25.3.2.1.1"));
    PSW_TRY(r.add("1.3.6.1.2.1.25.3.2.1.3"));
    PSW_TRY(r.add("1.3.6.1.2.1.25.3.2.1.5"));
    PSW_TRY(r.walk("1.3.6.1.2.1.25.3.2.1.1"));
    LONG result = NPmcStatus::kOk;
    const LONG read = r.each_row([&](CRow& row) -> LONG {
        // Zeroed so that a row stored below carries nothing from the row before it.
        CDeviceRow device = {};
        if (!row.integer(&device.index) || !row.text(device.description) || !row.integer(&device.status))
            return r.missing();
        // The ROM version is the description of device 10; its form decides the reader's result,
        // and the rest of the table is still read.
        if (device.index == 10) {
            // Copies the whole field with its terminator, which the equal sizes asserted below
            // allow. It has to come before parse_version_value, which gets no argument and works
            // on the stored text.
            std::memcpy(m_romVersion, device.description, sizeof m_romVersion);
            static_assert(sizeof m_romVersion == sizeof device.description);
            // Kept aside instead of returned, as a non-zero return would end the walk. "Printer
            // Controller 2.10.7", without the v, gives -1 once all rows are stored, and
            // refresh_options then stops before the trays.
            result = parse_version_value();
        }
        // Rows beyond kDeviceRows are dropped without an error. The ROM version is taken before
        // this test, so device 10 counts even when the table is full.
        if (m_deviceCount < static_cast<INT32>(kDeviceRows)) m_devices[m_deviceCount++] = device;
        return NPmcStatus::kOk;
    });
    // A failure of the walk outranks the result of the version.
    return read != NPmcStatus::kOk ? read : result;
}

LONG CPSWDevCommOption::refresh_input_tray_table()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_input_tray_table", true);
    static const char* const kColumns[] = {
        "1.3.6.1.2.1.43.8.2.1.2",  // prtInputType
        "1.3.6.1.2.1.43.8.2.1.3",  // prtInputDimUnit
        "1.3.6.1.2.1.43.8.2.1.6",  // prtInputMediaDimFeedDirChosen
        "1.3.6.1.2.1.43.8.2.1.7",  // prtInputMediaDimXFeedDirChosen
        "1.3.6.1.2.1.43.8.2.1.8",  // prtInputCapacityUnit
        "1.3.6.1.2.1.43.8.2.1.9",  // prtInputMaxCapacity
        "1.3.6.1.2.1.43.8.2.1.10", // prtInputCurrentLevel
        "1.3.6.1.2.1.43.8.2.1.13", // prtInputName
        "1.3.6.1.2.1.43.8.2.1.18", // prtInputDescription
        "1.3.6.1.2.1.43.8.2.1.21", // prtInputMediaType
    };
    // The lambda below reads the values in this same order, so a column added to kColumns needs
    // its read at the matching place.
    for (const char* column : kColumns) PSW_TRY(r.add(column));
    PSW_TRY(r.walk(kColumns[0]));
    INT32 sequence = 0;
    return r.each_row([&](CRow& row) -> LONG {
        CInputTrayRow tray = {};
        INT32 dimUnit = 0, capacityUnit = 0, capacity = 0, level = 0;
        if (!row.integer(&tray.type) || !row.integer(&dimUnit) || !row.integer(&tray.dimFeed) ||
            !row.integer(&tray.dimCrossFeed) || !row.integer(&capacityUnit) || !row.integer(&capacity) ||
            !row.integer(&level) || !row.text(tray.name) || !row.text(tray.description) ||
            !row.text(tray.mediaType))
            return r.missing();
        // Counts the rows of the walk from 1, so the third tray gets 3.
        tray.sequence = ++sequence;
        // What a tray keeps when its size is not recognised, because the conversion then leaves
        // both outputs alone: 212001 by 297000 stays at 10000 and direction 1.
        tray.mediaSize = 10000;
        tray.direction = 1;
        MediaDimensionToMediumSize(dimUnit, tray.dimFeed, tray.dimCrossFeed, &tray.mediaSize,
                                   &tray.direction);
        // A capacity unit that ConvertMediumLevel does not handle leaves both at -1, as unit 7
        // does. With unit 8, a level of 125 out of 250 gives 250 and 50.
        tray.maxCapacity = -1;
        tray.levelPercent = -1;
        ConvertMediumLevel(capacityUnit, capacity, level, &tray.maxCapacity, &tray.levelPercent);
        // Set before the table's limit is tested, so a tray of type 5 counts even when its row is
        // no longer stored.
        if (tray.type == 5) m_manualFeedTray = true;
        if (m_inputTrayCount < static_cast<INT32>(kTrayRows)) m_inputTrays[m_inputTrayCount++] = tray;
        return NPmcStatus::kOk;
    });
}

LONG CPSWDevCommOption::refresh_output_tray_table()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_output_tray_table", true);
    PSW_TRY(r.add("1.3.6.1.2.1.43.9.2.1.2"));  // prtOutputType
    PSW_TRY(r.add("1.3.6.1.2.1.43.9.2.1.7"));  // prtOutputName
    PSW_TRY(r.add("1.3.6.1.2.1.43.9.2.1.24")); // prtOutputOffsetStacking
    PSW_TRY(r.walk("1.3.6.1.2.1.43.9.2.1.2"));
    INT32 sequence = 0;
    return r.each_row([&](CRow& row) -> LONG {
        COutputTrayRow tray = {};
        if (!row.integer(&tray.type) || !row.text(tray.name) || !row.integer(&tray.offsetStacking))
            return r.missing();
        tray.sequence = ++sequence;
        // One such tray is enough for the printer-wide flag; the tray's own value stays in its
        // row.
        if (tray.offsetStacking == 3) m_offsetCatch = true;
        if (m_outputTrayCount < static_cast<INT32>(kTrayRows)) m_outputTrays[m_outputTrayCount++] = tray;
        return NPmcStatus::kOk;
    });
}

LONG CPSWDevCommOption::refresh_memory_size()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_memory_size", true);
    PSW_TRY(r.add("1.3.6.1.2.1.25.2.2", true)); // hrMemorySize
    int value = 0;
    PSW_TRY(r.integers(&value, 1));
    // Stored as read, negative numbers included, unlike the values of the readers that skip them.
    m_memorySizeKb = value;
    return NPmcStatus::kOk;
}

LONG CPSWDevCommOption::refresh_prt_media_table()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_prt_media_table", true);
    PSW_TRY(r.add("1.3.6.1.2.1.43.13.4.1.9")); // prtMediaPathType
    PSW_TRY(r.walk("1.3.6.1.2.1.43.13.4.1.9"));
    // The flag is set and not cleared here, so paths 1 and 3 together leave it true, in whichever
    // order they come.
    return r.each_row([&](CRow& row) -> LONG {
        INT32 type = 0;
        if (!row.integer(&type)) return r.missing();
        // Both duplex media paths: long edge and short edge.
        if (type == 3 || type == 4) m_duplexModule = true;
        return NPmcStatus::kOk;
    });
}

LONG CPSWDevCommOption::refresh_zqPropHrDevice_table()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_zqPropHrDevice_table", false);
    PSW_TRY(r.add("1.3.6.1.4.1.297.2.9999.25.3.2.1.1"));
    PSW_TRY(r.walk("1.3.6.1.4.1.297.2.9999.25.3.2.1.1"));
    return r.each_row([&](CRow& row) -> LONG {
        INT32 device = 0;
        if (!row.integer(&device)) return r.missing();
        // Looked for in the vendor's own table, whose rows are not stored; other devices are
        // passed over.
        if (device == 179) m_stm = true;
        return NPmcStatus::kOk;
    });
}

LONG CPSWDevCommOption::refresh_netware_attributes()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_netware_attributes", true);
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104"));
    return r.text(m_netWareUnitName, sizeof m_netWareUnitName);
}

LONG CPSWDevCommOption::refresh_fax_attributes()
{
    // Relies on the rows refresh_hrdevice_table has stored. Without device 104 no client is
    // opened, nothing is asked and the fax fields keep their initial values.
    if (!FindDevice(104)) return NPmcStatus::kOk;
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_fax_attributes", true);
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.64.4.2.1.5.10.13124141"));
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.64.4.2.1.5.10.13124142"));
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.64.4.2.1.5.10.13124143"));
    int values[3] = {};
    PSW_TRY(r.integers(values, 3));
    // Only the value 1 sets a kit flag: 0, 1 and 200 leave the first kit false, set the second and
    // store 200 speed dials.
    if (values[0] == 1) m_isdnG4Kit = true;
    if (values[1] == 1) m_lineSwitchKit = true;
    m_faxMaxSpeedDial = values[2];
    return NPmcStatus::kOk;
}

LONG CPSWDevCommOption::refresh_qvn_hrdev_detail_setting()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_qvn_hrdev_detail_setting", true);
    static const char* const kSettings[] = {
        "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.1", "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.2",
        "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.4", "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.5",
        "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.6",
    };
    for (const char* oid : kSettings) PSW_TRY(r.add(oid));
    // The fax type is asked only of a printer with a fax unit.
    const bool fax = FindDevice(104) != nullptr;
    // Added last, so the first five values keep their positions whether or not the fax type is
    // asked.
    if (fax) PSW_TRY(r.add("1.3.6.1.4.1.253.8.53.13.2.1.6.104.1.1"));
    int values[6] = {};
    const size_t count = fax ? 6 : 5;
    PSW_TRY(r.integers(values, count));
    INT32* const targets[] = {&m_paperSizeGroup,    &m_paperSize8K, &m_printLimitedColor,
                              &m_minPasswordLength, &m_userPrompt,  &m_faxType};
    // targets follows the order of the add calls, with the fax type sixth. Negative values are
    // skipped: 1, -2, 3, 8, 1, 4 leaves m_paperSize8K at its initial value and stores the other
    // five.
    for (size_t i = 0; i < count; ++i) {
        if (values[i] >= 0) *targets[i] = values[i];
    }
    return NPmcStatus::kOk;
}

LONG CPSWDevCommOption::refresh_fin_device_status()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_fin_device_status", false);
    PSW_TRY(r.add("1.3.6.1.2.1.43.30.1.1.9")); // prtFinDeviceStatus
    PSW_TRY(r.walk("1.3.6.1.2.1.43.30.1.1.9"));
    return r.each_row([&](CRow& row) -> LONG {
        INT32 status = 0;
        if (!row.integer(&status)) return r.missing();
        // The part is what follows a one-digit device index; a shorter name names none.
        const std::string_view name = row.first_name();
        // Also keeps substr within the name and part non-empty for the test of part[0].
        // "1.3.6.1.2.1.43.30.1.1.9.1.12" has 28 characters, so the part is "12".
        if (name.size() <= kFinisherPartOffset) return NPmcStatus::kOk;
        // Exactly "1" to "19": digits without a leading zero.
        const std::string_view part = name.substr(kFinisherPartOffset);
        // Two digits at most also keep number from overflowing. "06" is refused here for its zero.
        if (part.size() > 2 || part[0] == '0') return NPmcStatus::kOk;
        int number = 0;
        for (const char c : part) {
            // With a two-digit device index the cut falls inside the instance: "10.8" leaves ".8",
            // which ends here.
            if (c < '0' || c > '9') return NPmcStatus::kOk;
            number = number * 10 + (c - '0');
        }
        // "20" passes the tests of form but not this one. Parts count from 1, the array from 0.
        if (number >= 1 && number <= kFinisherParts) m_finisherParts[number - 1] = true;
        return NPmcStatus::kOk;
    });
}

LONG CPSWDevCommOption::refresh_finisher_booklet_info()
{
    // Part 8 sits at index 7. refresh_fin_device_status must have run before, or the booklet is
    // not asked for.
    if (!m_finisherParts[8 - 1]) return NPmcStatus::kOk;
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_finisher_booklet_info", true);
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.53.13.2.1.8.124.6.1"));
    char text[kTextSize] = {};
    PSW_TRY(r.text(text, sizeof text));
    INT32 impressions = 0;
    // A text of another form, such as "Max Impression: 50", is no failure: the impressions keep
    // their initial value and the reader still returns kOk.
    if (NPmsTextScan::scan_decimals(text, "Max Impression = %d", &impressions, 1) == 1)
        m_bookletImpressions = impressions;
    return NPmcStatus::kOk;
}

LONG CPSWDevCommOption::refresh_embedded_fax_service_status()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_embedded_fax_service_status", false);
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.74.5.2.1.4.11"));
    // Leaving out the log line does not hide the failure: the status is still returned and ends
    // the refresh.
    int value = 0;
    // A printer without the service answers nothing here; that is not logged.
    PSW_TRY(r.integers(&value, 1, false));
    if (value >= 0) m_embeddedFaxServiceStatus = value;
    return NPmcStatus::kOk;
}

LONG CPSWDevCommOption::refresh_qvn_svc_mon_service_detail_setting()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_qvn_svc_mon_service_detail_setting", false);
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.74.6.2.1.7.52.101.763.1"));
    PSW_TRY(r.add("1.3.6.1.4.1.253.8.74.6.2.1.7.11.101.764.1"));
    int values[2] = {};
    PSW_TRY(r.integers(values, 2));
    // Each limit is tested on its own, so one negative answer does not keep the other from being
    // stored.
    if (values[0] >= 0) m_sipFaxMaxAddresses = values[0];
    if (values[1] >= 0) m_faxMaxAddresses = values[1];
    return NPmcStatus::kOk;
}

LONG CPSWDevCommOption::refresh_zq_prop_cardifExtPDI()
{
    PSW_OPEN_READER(r, "CPSWDevCommOption::refresh_zq_prop_cardifExtPDI", false);
    static const char* const kValues[kCardifValues] = {
        "1.3.6.1.4.1.297.2.9999.960.101.1.0", "1.3.6.1.4.1.297.2.9999.960.101.2.0",
        "1.3.6.1.4.1.297.2.9999.960.101.3.0", "1.3.6.1.4.1.297.2.9999.960.101.4.0",
        "1.3.6.1.4.1.297.2.9999.960.101.5.0",
    };
    for (const char* oid : kValues) PSW_TRY(r.add(oid));
    int values[kCardifValues] = {};
    PSW_TRY(r.integers(values, kCardifValues));
    // The values 7, -1, 3, 9, 2 leave the second entry at its initial value and store the others.
    for (int i = 0; i < kCardifValues; ++i) {
        if (values[i] >= 0) m_cardif[i] = values[i];
    }
    return NPmcStatus::kOk;
}
