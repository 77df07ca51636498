#pragma once
// The device option object: a printer's configuration options, read in one refresh and then
// asked by key.

#include "devcomm/api/psw_export.h"
#include "devcomm/snmp/IPmcGetData.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/types.h"

#include <cstddef>

class IPSWPluginUSM;

// `Init` sets the target (no traffic), `refresh_options` reads every option group from the
// printer through get-data clients, and `get_option` answers the key vocabulary of the outside
// device configuration library from what the last refresh read; it never talks to the printer
// and never changes the object. The keys, their value types and their meanings are a contract
// with that library (see the key tables in CPSWDevCommOption.cpp).
//
// `get_option` results: 0 and the value written; -2 for a null key or value pointer; -5 for a
// key that is not one of the overload's type (a key of another type included); -11 for an
// indexed key whose index is negative or not below the row count it indexes. The text overload
// answers a pointer into the object's own fields, valid until the next `refresh_options` or the
// object's end. The unsigned overload has no keys.
//
// The user plug-in given to `Init` lends its texts (user name, pass phrases, context name) and
// must outlive the object. Texts that come from the printer are cut to their fields with their
// terminating zero. One thread at a time: the object must not be refreshed and asked at once.
class PSW_EXPORT_CLASS CPSWDevCommOption
{
public:
    static constexpr size_t kAddressSize = 64;
    static constexpr size_t kCommunitySize = 256;
    static constexpr size_t kRomVersionSize = 64;
    static constexpr size_t kTextSize = 256; // system name, NetWare SAP unit name
    static constexpr size_t kDeviceRows = 50;
    static constexpr size_t kTrayRows = 20;
    static constexpr size_t kDescriptionSize = 64;
    static constexpr size_t kTrayNameSize = 64;
    static constexpr size_t kTrayTextSize = 256;
    static constexpr int kFinisherParts = 19;
    static constexpr int kCardifValues = 5;

    CPSWDevCommOption();
    CPSWDevCommOption(const CPSWDevCommOption& other);
    CPSWDevCommOption& operator=(const CPSWDevCommOption& other);

    // Deletes the object, which must have come from new.
    virtual void destroy();
    // The community of every later reader. A text longer than 255 characters is refused, not
    // cut (a cut community is another secret): it is logged without its text, and every later
    // request fails with -2 until a community that fits is set.
    virtual void SetCommunityStr(const char* community);
    // Empties every cached value, then runs the readers in their order, stopping at the first
    // that fails (its status); the service detail reader's failure is ignored. The values read
    // before a failing reader stay.
    virtual LONG refresh_options();
    // The target: the address text (at most 63 characters, else -2), the protocol (IPv4 and
    // IPv6 on port 161, IPX on 36879; any other -2), the time-out of one try in milliseconds,
    // the retries and the maximum message size of every client, and the version selector and
    // SNMPv3 settings of the plug-in (null: -2). 0; no SNMP traffic.
    virtual LONG Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* plugin,
                      ULONG timeout, ULONG retries, ULONG max_size);
    // Whether the printer's sysObjectID begins with the text; answered by the model classes.
    virtual bool is_supported_OID(const char* oid) = 0;
    virtual LONG get_option(const char* key, const char** value, int index) const;
    virtual LONG get_option(const char* key, ULONG* value, int index) const;
    virtual LONG get_option(const char* key, LONG* value, int index) const;
    virtual LONG get_option(const char* key, bool* value, int index) const;
    virtual ~CPSWDevCommOption();

protected:
    // The reset of every cached value (texts empty, flags false, numbers 0, tables empty).
    void initialize_data();
    // Whether a device-table row with the device index exists (the first one decides); its
    // device status through `status` unless that is null.
    bool has_device_index(int index, int* status) const;
    // The cached ROM version text read as "Printer Controller v%d.%d.%d - Processor": 0 and the
    // three numbers stored; -1, logged and the numbers as they were when the text is not in
    // that form or a number does not fit.
    LONG parse_version_value();
    // The media size code and the feed direction of a tray's dimensions: nothing unless the
    // unit is 4 (micrometres) and both dimensions are 0 or more; then the first size of the
    // size table whose sides are each within 2000 of the dimensions gives the code, and the
    // direction is 3 when the feed dimension is at least the cross-feed one, else 2. No size
    // within reach: the outputs stay.
    static void MediaDimensionToMediumSize(LONG unit, LONG feed, LONG crossFeed, LONG* size, LONG* direction);
    // A tray's capacity and level in percent: nothing unless the unit is 8 (sheets); then the
    // maximum is the capacity, and the percent (level x 100 + 50) / capacity, or -1 when the
    // level is negative, the capacity is below 1 or the percent does not fit 32 bits.
    static void ConvertMediumLevel(LONG unit, LONG maxCapacity, LONG level, LONG* maxOut, LONG* percentOut);

    // The readers, in the order refresh_options runs them. Each makes one get-data client,
    // asks its objects in one GET or one walk, writes its cached values and returns its status;
    // a failing step is logged to the "PSW" log with its text and status.
    LONG refresh_system_attributes();
    LONG refresh_hrdevice_table();
    LONG refresh_input_tray_table();
    LONG refresh_output_tray_table();
    LONG refresh_memory_size();
    LONG refresh_prt_media_table();
    LONG refresh_zqPropHrDevice_table();
    LONG refresh_netware_attributes();
    LONG refresh_fax_attributes();
    LONG refresh_qvn_hrdev_detail_setting();
    LONG refresh_fin_device_status();
    LONG refresh_finisher_booklet_info();
    LONG refresh_embedded_fax_service_status();
    LONG refresh_qvn_svc_mon_service_detail_setting();
    LONG refresh_zq_prop_cardifExtPDI();

    // A get-data client bound to the target into *client (the caller's, ended by its
    // `destroy`), for the function `where`; its failing steps are logged with the family's
    // texts (" Fail" after the step's name when `fail` is set). With `checkProtocol` the
    // address text's protocol must be the stored one (-2 otherwise).
    LONG OpenClient(const char* where, bool fail, bool checkProtocol, IPmcGetData** client) const;

    struct CDeviceRow
    {
        INT32 index;
        INT32 status;
        char description[kDescriptionSize];
    };
    struct CInputTrayRow
    {
        INT32 sequence;
        INT32 type;
        INT32 mediaSize;
        INT32 direction;
        INT32 maxCapacity;
        INT32 levelPercent;
        INT32 dimFeed;
        INT32 dimCrossFeed;
        char name[kTrayNameSize];
        char description[kTrayTextSize];
        char mediaType[kTrayTextSize];
    };
    struct COutputTrayRow
    {
        INT32 sequence;
        INT32 type;
        INT32 offsetStacking;
        char name[kTrayNameSize];
    };

    // The target.
    IPmcNetworkAddress::EProtocol m_protocol = IPmcNetworkAddress::kProtocolNone;
    char m_address[kAddressSize] = {};
    USHORT m_port = 0;
    ULONG m_timeout = 0;
    ULONG m_retries = 0;
    ULONG m_maxSize = 0;
    INT32 m_version = 0;
    // The plug-in's SNMPv3 settings: its texts (lent) and its numbers (copied).
    PmcSnmpV3ParameterBlock m_v3;
    // The community, and whether one was set (or refused, which fails every request).
    char m_community[kCommunitySize];
    bool m_communitySet;
    bool m_communityRefused;
    // The cached values.
    char m_romVersion[kRomVersionSize];
    char m_sysName[kTextSize];
    char m_netWareUnitName[kTextSize];
    bool m_duplexModule;
    bool m_manualFeedTray;
    bool m_offsetCatch;
    bool m_isdnG4Kit;
    bool m_lineSwitchKit;
    INT32 m_memorySizeKb;
    INT32 m_faxMaxSpeedDial;
    INT32 m_faxType;
    INT32 m_embeddedFaxServiceStatus;
    INT32 m_romMajor;
    INT32 m_romMinor;
    INT32 m_romRevision;
    INT32 m_paperSizeGroup;
    INT32 m_paperSize8K;
    INT32 m_bookletImpressions;
    INT32 m_printLimitedColor;
    INT32 m_minPasswordLength;
    INT32 m_userPrompt;
    INT32 m_sipFaxMaxAddresses;
    INT32 m_faxMaxAddresses;
    bool m_stm;
    bool m_finisherParts[kFinisherParts]; // finisher device index 1 to 19 at 0 to 18
    INT32 m_cardif[kCardifValues];
    INT32 m_deviceCount;
    CDeviceRow m_devices[kDeviceRows];
    INT32 m_inputTrayCount;
    CInputTrayRow m_inputTrays[kTrayRows];
    INT32 m_outputTrayCount;
    COutputTrayRow m_outputTrays[kTrayRows];

private:
    friend struct CPSWOptionKeys;
    // The first device-table row with the index, or null.
    const CDeviceRow* FindDevice(int index) const;
};
