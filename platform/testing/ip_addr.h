#pragma once
// The interfaces of this computer as the system's own tool reports them (`ip -j addr`, read
// through jq), for the tests that compare the platform's and the library's answers with it.

#include <map>
#include <set>
#include <string>

namespace plvtest {

struct CIpLink
{
    unsigned long index = 0;
    std::string name, linkType, mac; // mac as "aa:bb:cc:dd:ee:ff"
    std::set<std::string> ipv4;      // "address/prefix"
    std::set<std::string> ipv6;      // "address/prefix", compressed as the tool writes it
};

// The links by index; false when the tool or jq cannot be run.
bool SystemInterfaces(std::map<unsigned long, CIpLink>* links);

} // namespace plvtest
