// A stand-in of the device configuration library, answering from "AURADC.ini" beside it and
// writing every call it took to "AURADC.log" beside it (the format: README.md of this folder).

#include "platform/module.h"
#include "platform/types.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Neither 0 nor 8, so the binding's AdcSucceeded takes it as a failure.
constexpr INT32 kRefused = 87; // a call on a handle this library did not make or closed
// This size and the field offsets in TrayRecord repeat the values of adc_binding.h without
// including it; both sides must change together.
constexpr size_t kTrayRecordSize = 576;
constexpr size_t kStringSize = 256;

// Guards the set of open handles and the next handle. Both live in the module, so they start over
// if it is unloaded and loaded afresh; a handle stays known only while some reference keeps the
// library loaded.
std::mutex g_lock;
std::set<uintptr_t> g_open;
// Handles are plain numbers that are never dereferenced. The first is 0x100 and each further one
// is 0x10 higher, so a log shows 100, 110, 120.
uintptr_t g_next = 0x100;

// Asks the loader which module contains this very function, so the answer is the library's folder
// and not that of the program using it. "/a/b/lib.so" gives "/a/b"; a path without a slash gives
// ".".
std::string Folder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Folder), &info) || !info.dli_fname) return ".";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

using CIni = std::map<std::string, std::map<std::string, std::string>>;

// Read again for each call that needs it, so a test can change the answers between two calls. A
// file that cannot be opened gives an empty map, and every lookup then takes its default.
CIni ReadIni()
{
    CIni ini;
    std::ifstream in(Folder() + "/AURADC.ini");
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // For "[Tray]" the "]" is at 5, so 4 characters are taken. Without a "]" the rest of
            // the line becomes the name.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        // Split at the first "=", so a value may contain more of them. Blanks are kept on both
        // sides, a line without "=" is ignored, and a repeated key keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return ini;
}

// The pointer leads into `ini` and is valid only as long as that map lives, so callers keep the
// map or copy the text.
const std::string* Find(const CIni& ini, const char* section, const std::string& key)
{
    auto s = ini.find(section);
    if (s == ini.end()) return nullptr;
    auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

void Log(const std::string& line)
{
    // Opened for appending and closed again within the statement, so the line is written out
    // before the call goes on and does not depend on the library staying loaded.
    std::ofstream(Folder() + "/AURADC.log", std::ios::app) << line << '\n';
}

// Hexadecimal without "0x"; a null handle shows as "0".
std::string HandleText(void* device)
{
    std::ostringstream s;
    s << std::hex << reinterpret_cast<uintptr_t>(device);
    return s.str();
}

// The entry's result from section "Result" (0 when not given).
INT32 ResultOf(const CIni& ini, const char* entry)
{
    // A text that does not start with a number also gives 0, which is success.
    const std::string* r = Find(ini, "Result", entry);
    return r ? static_cast<INT32>(std::strtol(r->c_str(), nullptr, 10)) : 0;
}

// Takes the lock itself, so it must not be called by code that already holds it.
bool Known(void* device)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_open.count(reinterpret_cast<uintptr_t>(device)) != 0;
}

// A small SHA-256, so that the log shows which community was given without holding it.
std::string Sha256(const std::string& text)
{
    static const uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string m = text;
    // The length of the text alone, taken before the padding is added.
    const uint64_t bits = static_cast<uint64_t>(text.size()) * 8;
    // Padding runs to 56 bytes modulo 64 so that the 8 length bytes complete a block. A 3-byte
    // text becomes 4, then 56, then 64 bytes; a 56-byte text no longer fits in one block and ends
    // at 128.
    m.push_back(static_cast<char>(0x80));
    while (m.size() % 64 != 56) m.push_back('\0');
    // Highest byte first, the same order in which the words are read below.
    for (int i = 7; i >= 0; --i) m.push_back(static_cast<char>((bits >> (i * 8)) & 0xff));
    // Used only with counts from 2 to 25, so neither shift reaches the undefined width of 32.
    auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (size_t off = 0; off < m.size(); off += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(uint8_t(m[off + i * 4])) << 24) | (uint32_t(uint8_t(m[off + i * 4 + 1])) << 16) |
                   (uint32_t(uint8_t(m[off + i * 4 + 2])) << 8) | uint32_t(uint8_t(m[off + i * 4 + 3]));
        // Each further word depends on words up to 16 places back, so they must be filled in
        // ascending order.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The order matters: each variable takes its neighbour's old value before that one is
            // overwritten, and `e` needs `d` from before the shift.
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Unsigned sums wrap at 32 bits, as the algorithm requires. The result carries over into
        // the next block.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }
    // Each pass writes 8 digits and a terminator that the next pass overwrites; the last one lands
    // in byte 64.
    char out[65];
    for (int i = 0; i < 8; ++i) std::snprintf(out + i * 8, 9, "%08x", h[i]);
    return std::string(out, 64);
}

// The answer of `key` at `index` from section "Value": its text, or a result code.
INT32 ValueOf(const CIni& ini, const char* key, WORD index, std::string* text)
{
    // An index other than 0 first tries its own key, such as "Name.2", and then the plain "Name",
    // so one line can answer for all indexes.
    const std::string* v = index ? Find(ini, "Value", std::string(key) + "." + std::to_string(index)) : nullptr;
    if (!v) v = Find(ini, "Value", key);
    if (!v) return 1;
    // A value such as "!87" makes the call answer 87 and leaves `text` alone, which lets a test
    // fail a single key.
    if (!v->empty() && (*v)[0] == '!') return static_cast<INT32>(std::strtol(v->c_str() + 1, nullptr, 10));
    *text = *v;
    return 0;
}

// Splits "width,length,type,colour,medium".
std::array<std::string, 5> TrayFields(const std::string& line)
{
    // Fields the line does not have stay empty: "210000,297000,plain" has no colour, and its
    // medium later reads as 0.
    std::array<std::string, 5> fields;
    size_t start = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The last field looks for no comma and takes the rest of the line.
        const size_t comma = i + 1 < fields.size() ? line.find(',', start) : std::string::npos;
        fields[i] = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// Logged before any check, so refused calls show up too. Then come the handle, the forced result
// and the tray's line, and `record` is written only when all three pass.
INT32 TrayRecord(const char* entry, void* device, WORD index, BYTE* record, bool extended)
{
    Log(std::string(entry) + " " + HandleText(device) + " " + std::to_string(index));
    if (!Known(device)) return kRefused;
    const CIni ini = ReadIni();
    // The forced result goes by the entry's name, so it applies to every tray index alike.
    if (const INT32 r = ResultOf(ini, entry)) return r;
    const std::string* line = Find(ini, "Tray", std::to_string(index));
    if (!line) return 1;
    const auto f = TrayFields(*line);
    const INT32 width = static_cast<INT32>(std::strtol(f[0].c_str(), nullptr, 10));
    const INT32 length = static_cast<INT32>(std::strtol(f[1].c_str(), nullptr, 10));
    const INT32 medium = static_cast<INT32>(std::strtol(f[4].c_str(), nullptr, 10));
    std::memset(record, 0, kTrayRecordSize);
    std::memcpy(record + 8, &width, 4);
    std::memcpy(record + 12, &length, 4);
    // Names fill their 64 bytes at most, without a terminator when they are that long.
    std::memcpy(record + 424, f[2].data(), std::min<size_t>(f[2].size(), 64));
    std::memcpy(record + 488, f[3].data(), std::min<size_t>(f[3].size(), 64));
    // Basic records keep 0 here from the clearing above.
    if (extended) std::memcpy(record + 552, &medium, 4);
    return 0;
}

// Without a "Count" key the call succeeds with 0 trays; `count` is not written on a failure.
INT32 TrayCount(const char* entry, void* device, DWORD* count)
{
    Log(std::string(entry) + " " + HandleText(device));
    if (!Known(device)) return kRefused;
    const CIni ini = ReadIni();
    if (const INT32 r = ResultOf(ini, entry)) return r;
    const std::string* c = Find(ini, "Tray", "Count");
    *count = c ? static_cast<DWORD>(std::strtoul(c->c_str(), nullptr, 10)) : 0;
    return 0;
}

} // namespace

PLV_EXPORT void* ZQZADC_OpenDevice(const char* resourceLibrary, const char* deviceLibrary, INT_PTR)
{
    const CIni ini = ReadIni();
    const std::string* r = Find(ini, "Result", "OpenDevice");
    void* device = nullptr;
    // Only the exact text "0" makes the open fail with a null handle. A missing key or any other
    // text still opens a device.
    if (!r || *r != "0") {
        std::lock_guard<std::mutex> guard(g_lock);
        device = reinterpret_cast<void*>(g_next);
        g_open.insert(g_next);
        g_next += 0x10;
    }
    Log(std::string("OpenDevice ") + (resourceLibrary ? resourceLibrary : "(null)") + " " +
        (deviceLibrary ? deviceLibrary : "(null)") + " -> " + HandleText(device));
    return device;
}

PLV_EXPORT INT32 ZQZADC_CloseDevice(void* device)
{
    Log("CloseDevice " + HandleText(device));
    std::lock_guard<std::mutex> guard(g_lock);
    // The handle leaves the set here, so closing it a second time, or using it afterwards, answers
    // 87.
    return g_open.erase(reinterpret_cast<uintptr_t>(device)) ? 0 : kRefused;
}

PLV_EXPORT INT32 ZQZADC_SelectDevice(void* device, HWND, const char* port, const char* driver, const char* oid)
{
    Log("SelectDevice " + HandleText(device) + " " + (port ? port : "(null)") + " " + (driver ? driver : "(null)") +
        " " + (oid ? oid : "(null)"));
    if (!Known(device)) return kRefused;
    return ResultOf(ReadIni(), "SelectDevice");
}

PLV_EXPORT INT32 ZQZADC_SetAttribute(void* device, const char* attribute, const void* value)
{
    const std::string name = attribute ? attribute : "(null)";
    std::string shown;
    // The attribute's name decides how many bytes are read from `value`: 2 here, 4 for the timeout
    // and retry numbers, and a terminated text for all others. A caller passing the wrong width
    // would be misread.
    if (name == "_ZQZADC_LangId" || name == "_ZQZADC_Mode") {
        WORD v = 0;
        std::memcpy(&v, value, sizeof v);
        shown = std::to_string(v);
    } else if (name == "_ZQZADC_RetrTimeout" || name == "_ZQZADC_RetrRetries") {
        INT32 v = 0;
        std::memcpy(&v, value, sizeof v);
        shown = std::to_string(v);
    } else if (name == "_ZQZADC_CommunityName") {
        const std::string text = static_cast<const char*>(value);
        shown = "length=" + std::to_string(text.size()) + " sha256=" + Sha256(text);
    } else {
        shown = static_cast<const char*>(value);
    }
    Log("SetAttribute " + HandleText(device) + " " + name + " " + shown);
    if (!Known(device)) return kRefused;
    const CIni ini = ReadIni();
    // A result for this one attribute, under "SetAttribute." and its name, goes before the one for
    // all attributes.
    if (const std::string* r = Find(ini, "Result", "SetAttribute." + name))
        return static_cast<INT32>(std::strtol(r->c_str(), nullptr, 10));
    return ResultOf(ini, "SetAttribute");
}

PLV_EXPORT INT32 ZQZADC_GetValueBoolean(void* device, const char* key, WORD index, WORD* value)
{
    Log("GetValueBoolean " + HandleText(device) + " " + key + " " + std::to_string(index));
    if (!Known(device)) return kRefused;
    std::string text;
    const INT32 r = ValueOf(ReadIni(), key, index, &text);
    // Any number but 0 becomes 1, and a text without a number becomes 0. `value` is written only
    // on success.
    if (r == 0) *value = static_cast<WORD>(std::strtol(text.c_str(), nullptr, 10) != 0);
    return r;
}

PLV_EXPORT INT32 ZQZADC_GetValueInteger(void* device, const char* key, WORD index, INT32* value)
{
    Log("GetValueInteger " + HandleText(device) + " " + key + " " + std::to_string(index));
    if (!Known(device)) return kRefused;
    std::string text;
    const INT32 r = ValueOf(ReadIni(), key, index, &text);
    if (r == 0) *value = static_cast<INT32>(std::strtol(text.c_str(), nullptr, 10));
    return r;
}

PLV_EXPORT INT32 ZQZADC_GetValueString(void* device, const char* key, WORD index, char* buffer)
{
    Log("GetValueString " + HandleText(device) + " " + key + " " + std::to_string(index));
    if (!Known(device)) return kRefused;
    std::string text;
    const INT32 r = ValueOf(ReadIni(), key, index, &text);
    // The buffer keeps its old content when the key has no text to give.
    if (r != 0) return r;
    // A text of 256 bytes or more fills the whole buffer without a terminator.
    std::memset(buffer, 0, kStringSize);
    std::memcpy(buffer, text.data(), std::min(text.size(), kStringSize));
    return 0;
}

PLV_EXPORT INT32 ZQZADC_GetNumberOfInputTrayInfo(void* device, DWORD* count)
{
    return TrayCount("GetNumberOfInputTrayInfo", device, count);
}

PLV_EXPORT INT32 ZQZADC_GetInputTrayInfo(void* device, WORD index, BYTE* record)
{
    return TrayRecord("GetInputTrayInfo", device, index, record, false);
}

#ifndef PLV_ADC_PLAIN
// Left out when PLV_ADC_PLAIN is defined. The binding then finds no extended entries and answers 1
// for them, which gives tests a library with basic records only.
PLV_EXPORT INT32 ZQZADC_GetNumberOfInputTrayInfoEx(void* device, DWORD* count)
{
    return TrayCount("GetNumberOfInputTrayInfoEx", device, count);
}

PLV_EXPORT INT32 ZQZADC_GetInputTrayInfoEx(void* device, WORD index, BYTE* record)
{
    return TrayRecord("GetInputTrayInfoEx", device, index, record, true);
}
#endif
