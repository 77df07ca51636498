#pragma once
// Discovery: the supported printers that answer a broadcast GET of sysObjectID, filtered by the
// caller's sysObjectID prefixes and handed out one by one.

#include "devcomm/snmp/IPmcFindDeviceSnmp.h"

#include "devcomm/api/PSWSnmpV3Settings.h"

#include <cstddef>
#include <vector>

class IPSWPluginUSM;

// One per session. Filters persist across searches until cleared; each search replaces the
// results, and the results are handed out newest first (the last answer accepted comes first).
// An answer is accepted when its sysObjectID is a supported model's (the model's prefix, whole
// or followed by a dot and further sub-identifiers) and, when any filter is set, begins with a
// filter. Answers come from anyone on the network: a search takes at most kPmcMaxAnswers of
// them (the newest; the sessions keep no more), and one without a value, of another type than
// an OBJECT IDENTIFIER, or whose sysObjectID or address does not fit its 63-character field is
// skipped (and logged), never cut. One thread at a time.
class CPSWDeviceFinder
{
public:
    static constexpr size_t kFieldSize = 64;
    static constexpr size_t kFilterSlots = 50;
    static constexpr size_t kCommunitySize = 256;

    struct CModel
    {
        const char* prefix;
        const char* name;
    };
    // The supported models, searched from the first.
    static const CModel kModels[2];

    CPSWDeviceFinder();
    ~CPSWDeviceFinder();
    CPSWDeviceFinder(const CPSWDeviceFinder&) = delete;
    CPSWDeviceFinder& operator=(const CPSWDeviceFinder&) = delete;

    // Into the first free slot; a prefix beyond the 50th is dropped (still 0). -2 for null or a
    // prefix longer than 63 characters.
    LONG add_filter(const char* prefix);
    void clear_filters();
    void reset_position();
    // The result under the cursor into the four 64-byte buffers (address, model name, an empty
    // text, sysObjectID), the cursor moved on: true; false at the end (nothing written).
    bool next(char* address, char* model, char* reserved, char* oid);

    // The search: the address text (null: "255.255.255.255" over IPv4 and IPX, "ff02::1" over
    // IPv6; no transport -5), the version selector and SNMPv3 settings handed to the plug-in,
    // the find community (empty: the finder keeps its own, at first the client's "public"), the
    // time-out of one try and the retries. 0 with *found the number of printers found; on a
    // failure before the broadcast *found is not written, after it 0.
    LONG search(IPmcNetworkAddress::EProtocol protocol, const char* address, int version,
                const PSWSnmpV3Settings& settings, IPSWPluginUSM* plugin, const char* community, ULONG timeout,
                ULONG retries, INT32* found);

    // Whether a sysObjectID is a supported model's, and that model.
    static const CModel* model_of(const char* oid);

private:
    struct CResult
    {
        char oid[kFieldSize];
        char model[kFieldSize];
        char address[kFieldSize];
    };
    bool Passes(const char* oid) const;
    // The answer of one packet as a result; false (logged) when it is not one.
    bool Accept(const IPmsSnmpPacket* packet, CResult* out) const;

    IPmcFindDeviceSnmp* m_client = nullptr;
    std::vector<CResult> m_results; // in the order accepted
    size_t m_cursor = 0;
    char m_filters[kFilterSlots][kFieldSize];
    char m_community[kCommunitySize];
};
