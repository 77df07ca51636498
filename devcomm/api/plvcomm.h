#pragma once
// The C interface of the device-communication library plvcomm: the records it hands out and
// its PSW functions. Programs load the shared object by file name and bind the functions by
// name; the function types below are what they bind.
//
// Every function answers a signed 32-bit status, 0 for success: -1 no input trays in the
// extended tray read, -2 bad argument, -3 no memory, -5 not supported, -7 a variable missing in
// the answer, -8 the session is not bound to a printer, -11 index out of range; the SNMP
// layers' codes (-201 to -214, -250, -251, -401) pass through unchanged. The results of
// PSWGetDeviceNext, PSWIsSupportedOID and PSWTransportAvailable are 16-bit 0 or 1.
//
// Records are little-endian, zero-filled before they are filled, and every text is
// terminated inside its field (a longer device text is cut to the field).

#include "devcomm/api/PSWSnmpV3Settings.h"

#include "platform/types.h"

#include <cstddef>

struct PSWStorageInfo
{
    INT32 type; // 1 to 8 for hrStorageTypes .1 to .8, else 0
    INT32 allocation_units;
    INT32 size;
    char description[256];
};
static_assert(sizeof(PSWStorageInfo) == 268);
static_assert(offsetof(PSWStorageInfo, allocation_units) == 4);
static_assert(offsetof(PSWStorageInfo, size) == 8);
static_assert(offsetof(PSWStorageInfo, description) == 12);

struct PSWDeviceInfo
{
    INT32 type; // hrDeviceTypes .1 to .6, .10 to .21 and the vendor's device types, else 0
    INT32 status;
    char description[256];
};
static_assert(sizeof(PSWDeviceInfo) == 264);
static_assert(offsetof(PSWDeviceInfo, status) == 4);
static_assert(offsetof(PSWDeviceInfo, description) == 8);

struct PSWPrinterInfo
{
    INT32 status;
    unsigned char error_state[4]; // the first four bytes of hrPrinterDetectedErrorState
};
static_assert(sizeof(PSWPrinterInfo) == 8);
static_assert(offsetof(PSWPrinterInfo, error_state) == 4);

struct PSWInputTrayInfo
{
    INT32 type;
    INT32 dim_unit;
    INT32 dim_feed_declared;
    INT32 dim_cross_feed_declared;
    INT32 dim_feed_chosen;
    INT32 dim_cross_feed_chosen;
    INT32 capacity_unit;
    INT32 max_capacity;
    INT32 current_level;
    INT32 status;
    char media_name[64];
    char name[64];
    char description[256];
    char media_type[64];
    char media_color[64];
};
static_assert(sizeof(PSWInputTrayInfo) == 552);
static_assert(offsetof(PSWInputTrayInfo, status) == 36);
static_assert(offsetof(PSWInputTrayInfo, media_name) == 40);
static_assert(offsetof(PSWInputTrayInfo, name) == 104);
static_assert(offsetof(PSWInputTrayInfo, description) == 168);
static_assert(offsetof(PSWInputTrayInfo, media_type) == 424);
static_assert(offsetof(PSWInputTrayInfo, media_color) == 488);

struct PSWInputTrayInfoEx
{
    PSWInputTrayInfo tray;
    INT32 vendor_value; // -1 when the vendor's tray column has no row for the tray
    unsigned char reserved[8];
};
static_assert(sizeof(PSWInputTrayInfoEx) == 564);
static_assert(offsetof(PSWInputTrayInfoEx, vendor_value) == 552);
static_assert(offsetof(PSWInputTrayInfoEx, reserved) == 556);

struct PSWOutputTrayInfo
{
    INT32 type;
    INT32 status;
    char name[64];
    char description[256];
};
static_assert(sizeof(PSWOutputTrayInfo) == 328);
static_assert(offsetof(PSWOutputTrayInfo, status) == 4);
static_assert(offsetof(PSWOutputTrayInfo, name) == 8);
static_assert(offsetof(PSWOutputTrayInfo, description) == 72);

struct PSWTonerInfo
{
    INT32 supply_unit;
    INT32 max_capacity;
    INT32 level;
    char description[256];
};
static_assert(sizeof(PSWTonerInfo) == 268);
static_assert(offsetof(PSWTonerInfo, max_capacity) == 4);
static_assert(offsetof(PSWTonerInfo, level) == 8);
static_assert(offsetof(PSWTonerInfo, description) == 12);

struct PSWAlertInfo
{
    INT32 severity_level;
    INT32 group;
    INT32 group_index;
    INT32 location;
    INT32 code;
    char description[256];
};
static_assert(sizeof(PSWAlertInfo) == 276);
static_assert(offsetof(PSWAlertInfo, group) == 4);
static_assert(offsetof(PSWAlertInfo, group_index) == 8);
static_assert(offsetof(PSWAlertInfo, location) == 12);
static_assert(offsetof(PSWAlertInfo, code) == 16);
static_assert(offsetof(PSWAlertInfo, description) == 20);

// A DateAndTime's first seven octets: the year from the first two, the rest one signed octet
// each; octets the value lacks count as 0.
struct PSWDateTime
{
    UINT16 year;
    INT16 month;
    INT16 day;
    INT16 hour;
    INT16 minute;
    INT16 second;
};
static_assert(sizeof(PSWDateTime) == 12);
static_assert(offsetof(PSWDateTime, month) == 2);
static_assert(offsetof(PSWDateTime, second) == 10);

struct PSWJobInfo
{
    INT32 type; // 1 to 12 for the printer's job types, else 0
    INT32 state; // 17 marks the jobs that PSWGetNumberOfJobInfo's kind 2 keeps
    INT32 value3;
    UINT32 value4;
    UINT32 value5;
    char text6[256]; // the localised texts of the printer's message table
    char text7[256];
    char text8[256];
    char job_id[256]; // what PSWCancelJob takes
    char text9[256];
    PSWDateTime time10;
    PSWDateTime time11;
    PSWDateTime time12;
};
static_assert(sizeof(PSWJobInfo) == 1336);
static_assert(offsetof(PSWJobInfo, state) == 4);
static_assert(offsetof(PSWJobInfo, value5) == 16);
static_assert(offsetof(PSWJobInfo, text6) == 20);
static_assert(offsetof(PSWJobInfo, text7) == 276);
static_assert(offsetof(PSWJobInfo, text8) == 532);
static_assert(offsetof(PSWJobInfo, job_id) == 788);
static_assert(offsetof(PSWJobInfo, text9) == 1044);
static_assert(offsetof(PSWJobInfo, time10) == 1300);
static_assert(offsetof(PSWJobInfo, time11) == 1312);
static_assert(offsetof(PSWJobInfo, time12) == 1324);

// The protocol types of the find, bind and transport functions.
enum : INT32
{
    kPswProtocolIPv4 = 1,
    kPswProtocolIPX = 2,
    kPswProtocolNone = 3, // passes the argument check and is refused later
    kPswProtocolIPv6 = 5,
};

// The session handle.
typedef void* PSWSession;

#define PSW_FUNCTIONS(X)                                                                                     \
    X(INT32, PSWInit, (PSWSession * session_out))                                                            \
    X(void, PSWUnInit, (PSWSession session))                                                                 \
    X(INT32, PSWCommandString, (PSWSession session, const char* command, const char* value))                 \
    X(INT32, PSWCommandInteger, (PSWSession session, const char* command, const INT32* value))               \
    X(INT32, PSWFindDeviceSNMP,                                                                              \
      (PSWSession session, const char* address, INT32 protocol_type, UINT32 timeout, UINT32 retries,          \
       INT32* found_count))                                                                                  \
    X(INT32, PSWFindDeviceSNMPEx,                                                                            \
      (PSWSession session, const char* address, INT32 protocol_type, INT32 snmp_version,                     \
       const PSWSnmpV3Settings* settings, UINT32 timeout, UINT32 retries, INT32* found_count))                \
    X(INT32, PSWFindAddFilter, (PSWSession session, const char* oid_prefix))                                 \
    X(void, PSWFindClearFilter, (PSWSession session))                                                        \
    X(void, PSWFindResetPosition, (PSWSession session))                                                      \
    X(INT16, PSWGetDeviceNext,                                                                               \
      (PSWSession session, char* address_out, char* model_out, char* reserved_out, char* oid_out))           \
    X(INT32, PSWInitDevice,                                                                                  \
      (PSWSession session, const char* address, INT32 protocol_type, UINT32 timeout, UINT32 retries))         \
    X(INT32, PSWInitDeviceEx,                                                                                \
      (PSWSession session, const char* address, INT32 protocol_type, INT32 snmp_version,                     \
       const PSWSnmpV3Settings* settings, UINT32 timeout, UINT32 retries))                                    \
    X(INT16, PSWTransportAvailable, (INT32 protocol_type))                                                   \
    X(INT16, PSWIsSupportedOID, (PSWSession session, const char* oid))                                       \
    X(INT32, PSWRefreshOptions, (PSWSession session))                                                        \
    X(INT32, PSWGetOptionValueBoolean, (PSWSession session, const char* key, UINT16 index, INT16* value_out)) \
    X(INT32, PSWGetOptionValueInteger, (PSWSession session, const char* key, UINT16 index, INT32* value_out)) \
    X(INT32, PSWGetOptionValueUInteger,                                                                      \
      (PSWSession session, const char* key, UINT16 index, UINT32* value_out))                                \
    X(INT32, PSWGetOptionValueString, (PSWSession session, const char* key, UINT16 index, char* buffer))     \
    X(INT32, PSWGetNumberOfStorageInfo, (PSWSession session, INT32* count_out))                              \
    X(INT32, PSWGetNumberOfDeviceInfo, (PSWSession session, INT32* count_out))                               \
    X(INT32, PSWGetNumberOfInputTrayInfo, (PSWSession session, INT32* count_out))                            \
    X(INT32, PSWGetNumberOfInputTrayInfoEx, (PSWSession session, INT32* count_out))                          \
    X(INT32, PSWGetNumberOfOutputTrayInfo, (PSWSession session, INT32* count_out))                           \
    X(INT32, PSWGetNumberOfTonerInfo, (PSWSession session, INT32* count_out))                                \
    X(INT32, PSWGetNumberOfAlertInfo, (PSWSession session, INT32* count_out))                                \
    X(INT32, PSWGetNumberOfJobInfo, (PSWSession session, UINT32 kind, INT32* count_out))                     \
    X(INT32, PSWGetStorageInfo, (PSWSession session, INT32 index, PSWStorageInfo* record_out))               \
    X(INT32, PSWGetDeviceInfo, (PSWSession session, INT32 index, PSWDeviceInfo* record_out))                 \
    X(INT32, PSWGetInputTrayInfo, (PSWSession session, INT32 index, PSWInputTrayInfo* record_out))           \
    X(INT32, PSWGetInputTrayInfoEx, (PSWSession session, INT32 index, PSWInputTrayInfoEx* record_out))       \
    X(INT32, PSWGetOutputTrayInfo, (PSWSession session, INT32 index, PSWOutputTrayInfo* record_out))         \
    X(INT32, PSWGetTonerInfo, (PSWSession session, INT32 index, PSWTonerInfo* record_out))                   \
    X(INT32, PSWGetAlertInfo, (PSWSession session, INT32 index, PSWAlertInfo* record_out))                   \
    X(INT32, PSWGetJobInfo, (PSWSession session, INT32 index, PSWJobInfo* record_out))                       \
    X(INT32, PSWGetPrinterInfo, (PSWSession session, PSWPrinterInfo* record_out))                            \
    X(INT32, PSWCancelJob, (PSWSession session, const char* job_id))                                         \
    X(INT32, PSWGetCharSet, (PSWSession session, UINT32 which, INT32* charset_out))

// The function types a program binds: PFN_PSWInit and so on.
#define PSW_DECLARE_TYPE(result, name, params) typedef result(*PFN_##name) params;
PSW_FUNCTIONS(PSW_DECLARE_TYPE)
#undef PSW_DECLARE_TYPE
