// A second process for the registry's multi-process tests: writes values under
// HKEY_LOCAL_MACHINE\Software\PlvStress of the machine root named by PLV_ROOT.
//
//   registry_writer burst <writer id> <count> <value size>
//       writes "w<id>_<i>" for i < count, each followed by a write of the shared value "shared",
//       creating the key "Race\k<i % 8>" on the way; exits 0 when every call succeeded.
//   registry_writer loop <prefix> <value size>
//       writes "<prefix><i>" for i = 0, 1, ... until killed, printing i on its own line after
//       each write has returned (so the reader knows it is committed).
// The value of a write is registry_writer_pattern(writer or 0, i, size).

#include "platform/registry.h"
#include "platform/testhelpers/registry_pattern.h"
#include "platform/utf.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Burst(int writer, int count, size_t size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PlvStress", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 2;
    for (int i = 0; i < count; ++i) {
        const std::vector<BYTE> data = RegistryWriterPattern(writer, i, size);
        const std::u16string name = PlvUtf8ToUtf16("w" + std::to_string(writer) + "_" + std::to_string(i));
        if (RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) !=
            0)
            return 3;
        if (RegSetValueExW(key, u"shared", 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) != 0)
            return 4;
        HKEY race = nullptr;
        const std::u16string sub = PlvUtf8ToUtf16("Race\\k" + std::to_string(i % 8));
        if (RegCreateKeyExW(key, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &race, nullptr) != 0)
            return 5;
        RegCloseKey(race);
    }
    RegCloseKey(key);
    return 0;
}

int Loop(const std::string& prefix, size_t size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PlvStress", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 2;
    for (int i = 0;; ++i) {
        const std::vector<BYTE> data = RegistryWriterPattern(0, i, size);
        const std::u16string name = PlvUtf8ToUtf16(prefix + std::to_string(i));
        if (RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) !=
            0)
            return 3;
        const std::string line = std::to_string(i) + "\n";
        if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 4;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "burst") == 0)
        return Burst(std::atoi(argv[2]), std::atoi(argv[3]), static_cast<size_t>(std::atoi(argv[4])));
    if (argc == 4 && std::strcmp(argv[1], "loop") == 0)
        return Loop(argv[2], static_cast<size_t>(std::atoi(argv[3])));
    std::fprintf(stderr, "usage: registry_writer burst <id> <count> <size> | loop <prefix> <size>\n");
    return 1;
}
