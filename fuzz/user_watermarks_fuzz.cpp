// The user's own watermarks in the registry over arbitrary keys and values: any program of the
// user may write them, so a mark's key may have any name and its "Order" and "wm" values any
// type and size. A settings session of the sample printer reads them at its start (the name
// list, then each mark through the settings model) and serves them by name; the store's name
// list, once it has put the orders right, reads the same again, and every name the session
// lists ends within the list it gives.
//
// An input is a list of marks: [count] and for each [name size][name][value count] and the
// values, each [which][type][size, 2 bytes][bytes]. A name size below 128 makes the key's name
// of the name's bytes as the store writes it (four hexadecimal digits a unit); from 128 on the
// bytes are the key's name as they are. `which` (modulo 15) is "Order" or one of the fourteen
// "wm" values.

#include "fuzz/ddm_session_support.h"

#include "framework/ddm/watermarks/CWaterMarkUserDef.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plvfuzz::Check;

constexpr const WCHAR* kValueNames[] = {u"Order",        u"wmType",      u"wmText",      u"wmBitmap",
                                        u"wmTimeFormat", u"wmLogfont",   u"wmColor",     u"wmAngle",
                                        u"wmDensity",    u"wmScale",     u"wmPosition",  u"wmHorizontal",
                                        u"wmVertical",   u"wmRepeatOnWholePage", u"wmBorder"};

// The store's key path, known once the first session has made the store.
const std::u16string& StorePath()
{
    static const std::u16string path = [] {
        plvfuzz::CDdmSession& s = plvfuzz::DdmPrinter();
        plvfuzz::OpenDdmSession(s);
        Zqpf::CWaterMarkUserDef* store = Zqpf::CWaterMarkUserDef::GetInstance(nullptr);
        Check(store != nullptr);
        return store->GetStorePath();
    }();
    return path;
}

// An answer of the session to `packet`; the packet is handed in a buffer of exactly its size.
std::vector<BYTE> Exchange(plvfuzz::CDdmSession& s, std::vector<BYTE> packet)
{
    Check(Zqpf::CDdmEscapeContext::Dispatch(s.session.get(), s.Helper(), 4608, packet.data(),
                                            DWORD(packet.size()), false));
    return packet;
}

INT32 ResultOf(const std::vector<BYTE>& packet)
{
    INT32 result = 0;
    std::memcpy(&result, packet.data(), 4);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x8000) return 0;
    const std::u16string& path = StorePath();
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());

    size_t at = 0;
    const auto take = [&](size_t n) -> const BYTE* {
        if (at + n > size) return nullptr;
        const BYTE* bytes = data + at;
        at += n;
        return bytes;
    };
    const BYTE* count = take(1);
    for (int mark = 0; count && mark < *count; ++mark) {
        const BYTE* nameSize = take(1);
        if (!nameSize) break;
        const size_t length = *nameSize & 0x7F;
        const BYTE* name = take(length);
        const BYTE* values = take(1);
        if (!name || !values) break;
        std::u16string keyName(name, name + length);
        if (*nameSize < 128) keyName = Zqpf::WStringToHex(keyName);
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (path + u"\\" + keyName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            continue;
        for (int value = 0; value < *values; ++value) {
            const BYTE* head = take(4);
            if (!head) break;
            const size_t bytes = std::min<size_t>(size_t(head[2]) | size_t(head[3]) << 8, size - at);
            const BYTE* body = take(bytes);
            (void)RegSetValueExW(key, kValueNames[head[0] % std::size(kValueNames)], 0, head[1], body,
                                 DWORD(bytes));
        }
        RegCloseKey(key);
    }

    // The store's list twice: the first read puts the orders right, the second finds them so.
    Zqpf::CWaterMarkUserDef* store = Zqpf::CWaterMarkUserDef::GetInstance(nullptr);
    std::vector<std::u16string> first, second;
    const HRESULT firstRead = store->GetNameList(first);
    const HRESULT secondRead = store->GetNameList(second);
    if (firstRead == S_OK && secondRead == S_OK) Check(first == second);

    // A session reads them at its start and lists them with the predefined marks.
    plvfuzz::CDdmSession& s = plvfuzz::DdmPrinter();
    plvfuzz::OpenDdmSession(s);
    const std::vector<BYTE> query = Exchange(s, plvfuzz::DdmPacket(1, 5, 0));
    DWORD listSize = 0;
    std::memcpy(&listSize, query.data() + 12, 4);
    if (ResultOf(query) != 1 || listSize == 0 || listSize > 0x100000) return 0;
    const std::vector<BYTE> list = Exchange(s, plvfuzz::DdmPacket(2, 5, 0, std::vector<BYTE>(listSize, 0xA5)));
    if (ResultOf(list) != 1) return 0;
    // The names, each ended by its NUL, then an empty name, all within the list.
    size_t name = 16;
    std::vector<std::vector<BYTE>> names;
    while (true) {
        Check(name < list.size());
        const auto end = std::find(list.begin() + std::ptrdiff_t(name), list.end(), BYTE(0));
        Check(end != list.end());
        if (end == list.begin() + std::ptrdiff_t(name)) break;
        names.emplace_back(list.begin() + std::ptrdiff_t(name), end + 1);
        name = size_t(end - list.begin()) + 1;
    }
    // Each one listed is found by its name.
    for (const std::vector<BYTE>& listed : names) {
        const INT32 result = ResultOf(Exchange(s, plvfuzz::DdmPacket(3, 6, 1, listed)));
        Check(result != -22);
    }
    return 0;
}
