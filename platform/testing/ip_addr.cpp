/*
 * Runs ip and jq in a shell pipeline that flattens each interface to one tab-separated line, then
 * parses those lines into a map keyed by interface index.
 */
#include "platform/testing/ip_addr.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace plvtest {

namespace {

// Empty items are dropped, so an interface without addresses gives an empty set.
std::set<std::string> SplitList(const std::string& text)
{
    std::set<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) out.insert(item);
    }
    return out;
}

} // namespace

bool SystemInterfaces(std::map<unsigned long, CIpLink>* links)
{
    links->clear();
    // The column order must match the field numbers read below. A missing hardware address becomes
    // an empty string.
    const char* command =
        "ip -j addr 2>/dev/null | jq -r '.[] | [.ifindex, .ifname, .link_type, (.address // \"\"), "
        "([.addr_info[] | select(.family==\"inet\") | .local + \"/\" + (.prefixlen|tostring)] | "
        "join(\",\")), "
        "([.addr_info[] | select(.family==\"inet6\") | .local + \"/\" + (.prefixlen|tostring)] | "
        "join(\",\"))] "
        "| @tsv' 2>/dev/null";
    std::FILE* pipe = popen(command, "r");
    if (!pipe) return false;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe)) {
        std::vector<std::string> fields(1);
        for (const char* p = line; *p && *p != '\n'; ++p) {
            if (*p == '\t')
                fields.emplace_back();
            else
                fields.back() += *p;
        }
        if (fields.size() != 6) continue;
        CIpLink l;
        l.index = std::stoul(fields[0]);
        l.name = fields[1];
        l.linkType = fields[2];
        l.mac = fields[3];
        l.ipv4 = SplitList(fields[4]);
        l.ipv6 = SplitList(fields[5]);
        (*links)[l.index] = l;
    }
    // The pipeline's status is that of jq, which succeeds on empty input, so a missing ip tool
    // shows only as an empty map.
    return pclose(pipe) == 0 && !links->empty();
}

} // namespace plvtest
