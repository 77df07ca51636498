// The stored DeviceCapabilities answers over arbitrary stored values: other processes and users
// write the copies in the user's key and in the printer's data value by value and without a
// lock, so a value of any type and size may be found in any place. The unbound pass answers from
// them alone, for every index the cache serves under either core: it must never write past the
// caller's buffer, nor anything at all when it does not answer, and a list it answers into the
// buffer fits it whole.
//
// The sample printer is installed in a machine root of the run's own. The first bytes of an input choose
// the index and the core (byte 0: the index, bit 7 the PostScript core), the caller's buffer
// (byte 1: none, else 8 bytes a step) and whether the printer's per-user key exists (byte 2, bit
// 0). The rest are stored values, each as [place][type][size, 2 bytes][bytes]: the place (modulo
// 11) is "Data", "Result" or "UpdateTime" of the user's short-term entry, of the user's long-term
// copy or of the printer's copy, or "FormDBTime" of the user's or the printer's capabilities key;
// the type 0xFE stores a time stamp that passes (now for a short-term entry, one stamp shared by
// the user's and the printer's copies otherwise) and the type 0xFF deletes the value.

#include "fuzz/fuzz_support.h"

#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/devcaps/CDevCapsCache.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using plvfuzz::Check;

constexpr WORD kCaps[] = {DC_PAPERS,   DC_PAPERSIZE, DC_PAPERNAMES,      DC_MINEXTENT, DC_MAXEXTENT, DC_BINS,
                          DC_BINNAMES, DC_DUPLEX,    DC_ENUMRESOLUTIONS, DC_COLLATE,   DC_STAPLE,    DC_COLORDEVICE};
constexpr const WCHAR* kEntryValues[] = {u"Data", u"Result", u"UpdateTime"};
constexpr const WCHAR* kPrinterData = u"PrinterDriverData\\";
constexpr size_t kCanary = 32;
constexpr BYTE kPassingStamp = 0xFE;
constexpr BYTE kDeleted = 0xFF;

std::string g_root;
HANDLE g_printer = nullptr;

void RemoveRoot()
{
    if (g_printer) ClosePrinter(g_printer);
    std::error_code ignored;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

// The sample printer, in a machine root of the run's own.
bool InstallPrinter()
{
    char folder[] = "/tmp/devcaps_store_fuzz.XXXXXX";
    if (!mkdtemp(folder)) return false;
    g_root = folder;
    std::atexit(RemoveRoot);
    setenv("PLV_ROOT", folder, 1);
    if (plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()) != ERROR_SUCCESS) return false;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return OpenPrinterW(plvmodels::kSampleModelName, &g_printer, &all) != FALSE;
}

// The parent key of an entry's key: the capabilities key.
std::u16string Parent(const std::u16string& key)
{
    const size_t slash = key.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : key.substr(0, slash);
}

void PutUser(const std::u16string& key, const WCHAR* name, BYTE type, const BYTE* data, DWORD size)
{
    HKEY opened = nullptr;
    if (type == kDeleted) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &opened) == ERROR_SUCCESS) {
            (void)RegDeleteValueW(opened, name);
            RegCloseKey(opened);
        }
        return;
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return;
    (void)RegSetValueExW(opened, name, 0, type, data, size);
    RegCloseKey(opened);
}

void PutPrinter(const std::u16string& key, const WCHAR* name, BYTE type, const BYTE* data, DWORD size)
{
    const std::u16string full = kPrinterData + key;
    if (type == kDeleted) {
        (void)DeletePrinterDataExW(g_printer, full.c_str(), name);
        return;
    }
    (void)SetPrinterDataExW(g_printer, full.c_str(), name, type, data, size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Check(InstallPrinter());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 0x10000) return 0;
    const WORD cap = kCaps[(data[0] & 0x7F) % std::size(kCaps)];
    const BYTE postScript = (data[0] & 0x80) ? 1 : 0;
    const DWORD outputSize = DWORD(data[1]) * 8;
    const bool userKey = (data[2] & 1) != 0;

    Zqpf::CDevCaps_Handler handler(nullptr, postScript, g_printer, 0);
    Zqpf::CDevCapsCache& cache = *handler.GetCache();
    Zqpf::CDevCaps* caps = handler.GetDevCap(cap);
    std::u16string name;
    if (!caps || !caps->GetEntryName(cap, name)) return 0; // not kept under this core
    const std::u16string longName = name + Zqpf::CDevCapsCache::kLongTermSuffix;

    // What the last input stored goes first.
    std::u16string user;
    Check(Zqpf::GetPrinterUserKey(g_printer, user));
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, user.c_str());
    const std::u16string printerCopies = kPrinterData + Parent(cache.MakePrinterEntryKey(longName));
    (void)DeletePrinterKeyW(g_printer, printerCopies.c_str());
    if (userKey) Check(Zqpf::EnsurePrinterUserKey(g_printer, user));

    const std::u16string shortKey = cache.MakeUserEntryKey(user, name);
    const std::u16string userLongKey = cache.MakeUserEntryKey(user, longName);
    const std::u16string printerLongKey = cache.MakePrinterEntryKey(longName);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const FILETIME shared{0x12345678, 0x01D00000};
    size_t at = 3;
    while (at + 4 <= size) {
        const BYTE place = data[at] % 11;
        const BYTE type = data[at + 1];
        DWORD length = DWORD(data[at + 2]) | DWORD(data[at + 3]) << 8;
        at += 4;
        length = DWORD(std::min<size_t>(length, size - at));
        const BYTE* bytes = data + at;
        at += length;
        if (place < 9) {
            const WCHAR* value = kEntryValues[place % 3];
            const bool stamp = type == kPassingStamp && place % 3 == 2;
            const BYTE storedType = stamp ? BYTE(REG_BINARY) : type;
            if (place < 3) {
                if (stamp) bytes = reinterpret_cast<const BYTE*>(&now), length = sizeof(now);
                PutUser(shortKey, value, storedType, bytes, length);
            } else {
                if (stamp) bytes = reinterpret_cast<const BYTE*>(&shared), length = sizeof(shared);
                if (place < 6) PutUser(userLongKey, value, storedType, bytes, length);
                else PutPrinter(printerLongKey, value, storedType, bytes, length);
            }
        } else if (place == 9) {
            PutUser(Parent(shortKey), u"FormDBTime", type, bytes, length);
        } else {
            PutPrinter(Parent(printerLongKey), u"FormDBTime", type, bytes, length);
        }
    }
    if (!userKey) (void)RegDeleteTreeW(HKEY_CURRENT_USER, user.c_str());

    // The caller's buffer, followed by bytes that no answer may touch.
    std::vector<BYTE> buffer(outputSize + kCanary, 0xA5);
    DWORD result = 0xC0FFEE;
    const bool answered = handler.Answer(Zqpf::CDevCaps::kUnboundPass, cap, outputSize ? buffer.data() : nullptr,
                                         outputSize, 0, &result);
    for (size_t i = 0; i < buffer.size(); ++i)
        Check(buffer[i] == 0xA5 || (answered && i < outputSize));
    // A list answered into the buffer is the stored count of whole elements.
    if (answered && outputSize) Check(UINT64(caps->GetDataSize(cap, result)) <= outputSize);
    return 0;
}
