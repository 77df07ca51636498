#pragma once
// The session behind a handle of the C interface: what one caller opened with PSWInit.

#include "devcomm/api/CPSWDeviceFinder.h"
#include "devcomm/api/CPSWDeviceStatus.h"
#include "devcomm/api/CPSWPelmorZorvOption.h"
#include "devcomm/api/IPSWPluginUSM.h"

#include <cstddef>

// Owns everything it holds: the option object and the status object (both absent until a
// binding makes them), the finder, the three communities (empty: not set) and the SNMPv3 user
// plug-in. The communities take effect for the objects made afterwards: the find community at
// each search, the read and write communities at each binding.
struct CPSWSession
{
    static constexpr size_t kCommunitySize = 256;

    CPSWSession() = default;
    ~CPSWSession();
    CPSWSession(const CPSWSession&) = delete;
    CPSWSession& operator=(const CPSWSession&) = delete;

    CPSWPelmorZorvOption* option = nullptr;
    CPSWDeviceFinder* finder = nullptr;
    char findCommunity[kCommunitySize] = {};
    char readCommunity[kCommunitySize] = {};
    char writeCommunity[kCommunitySize] = {};
    CPSWDeviceStatus* status = nullptr;
    IPSWPluginUSM* plugin = nullptr;
};
