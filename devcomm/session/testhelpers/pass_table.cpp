// snmpd's pass_persist program of the printer agent in the device readers' tests (see
// printer_agent.h). It is snmpd's child, started at the first request for its subtree while
// that request waits, so it is a small program of its own that starts at once.
//
//   devcomm_pass_table <root> <table file> <request log>
//       serves the objects under <root>: the table file (read afresh for every request, so a
//       test changes the printer by rewriting it) holds one object a line,
//           [rw] <oid> <type> <value>
//       with the types of snmpd's pass protocol (integer, gauge, counter, timeticks, objectid,
//       ipaddress, string; a string is the rest of the line), "rw" marking an object that a SET
//       may change (the file is then rewritten); blank lines and lines starting with '#' are
//       skipped. Every request is appended to the request log as "<command> <oid>".

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One object of a pass table.
struct CPassEntry
{
    std::vector<unsigned long> name;
    std::string text; // the name as written, with its leading dot
    std::string type;
    std::string value;
    bool writable = false;
};

std::vector<unsigned long> ParseName(const std::string& text, bool* ok)
{
    std::vector<unsigned long> out;
    *ok = true;
    size_t i = text.empty() || text[0] != '.' ? 0 : 1;
    while (i < text.size()) {
        size_t end = text.find('.', i);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(i, end - i);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) {
            *ok = false;
            return out;
        }
        out.push_back(std::stoul(part));
        i = end + 1;
    }
    return out;
}

std::string NameText(const std::vector<unsigned long>& name)
{
    std::string out;
    for (unsigned long n : name) out += "." + std::to_string(n);
    return out;
}

std::vector<CPassEntry> ReadTable(const std::string& path)
{
    std::vector<CPassEntry> table;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        CPassEntry entry;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "rw") {
            entry.writable = true;
            fields >> first;
        }
        bool ok = false;
        entry.name = ParseName(first, &ok);
        if (!ok || !(fields >> entry.type)) continue;
        entry.text = NameText(entry.name);
        std::getline(fields, entry.value);
        if (!entry.value.empty() && entry.value[0] == ' ') entry.value.erase(0, 1);
        table.push_back(entry);
    }
    std::sort(table.begin(), table.end(),
              [](const CPassEntry& a, const CPassEntry& b) { return a.name < b.name; });
    return table;
}

void WriteTable(const std::string& path, const std::vector<CPassEntry>& table)
{
    const std::string temporary = path + ".new" + std::to_string(std::random_device{}());
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const CPassEntry& e : table)
            out << (e.writable ? "rw " : "") << e.text << " " << e.type << " " << e.value << "\n";
    }
    std::rename(temporary.c_str(), path.c_str());
}

bool Under(const std::vector<unsigned long>& name, const std::vector<unsigned long>& root)
{
    return name.size() >= root.size() && std::equal(root.begin(), root.end(), name.begin());
}

int Pass(int argc, char** argv)
{
    if (argc < 4) return 2;
    bool ok = false;
    const std::vector<unsigned long> root = ParseName(argv[1], &ok);
    const std::string tablePath = argv[2];
    std::ofstream log(argv[3], std::ios::app);
    for (std::string command; std::getline(std::cin, command);) {
        // snmpd ends the value of a SET with an empty line.
        if (command.empty()) continue;
        if (command == "PING") {
            std::cout << "PONG" << std::endl;
            continue;
        }
        std::string oid;
        if (!std::getline(std::cin, oid)) break;
        log << command << " " << oid << std::endl;
        const std::vector<unsigned long> asked = ParseName(oid, &ok);
        std::vector<CPassEntry> table = ReadTable(tablePath);
        if (command == "set") {
            std::string typed;
            std::getline(std::cin, typed);
            auto it = std::find_if(table.begin(), table.end(),
                                   [&](const CPassEntry& e) { return e.name == asked; });
            const size_t space = typed.find(' ');
            const std::string type = typed.substr(0, space);
            std::string value = space == std::string::npos ? "" : typed.substr(space + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (it == table.end() || !it->writable) {
                std::cout << "not-writable" << std::endl;
            } else if (type != it->type) {
                std::cout << "wrong-type" << std::endl;
            } else {
                it->value = value;
                WriteTable(tablePath, table);
                std::cout << "DONE" << std::endl;
            }
            continue;
        }
        const CPassEntry* found = nullptr;
        for (const CPassEntry& e : table) {
            if (!Under(e.name, root)) continue;
            if (command == "get" ? e.name == asked : e.name > asked) {
                found = &e;
                break;
            }
        }
        if (!found || !ok)
            std::cout << "NONE" << std::endl;
        else
            std::cout << found->text << "\n" << found->type << "\n" << found->value << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Pass(argc, argv);
}
