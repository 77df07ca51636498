// Message texts with inserts, as the message boxes format them: the texts come from resource
// libraries and descriptions, so any '%' form may occur. The arguments are an array of
// kMessageArgumentSlots texts, as the boxes pass them: nothing may be read past it.

#include "platform/errors.h"
#include "platform/format_message.h"
#include "platform/memory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::u16string text((size - 1) / 2, u'\0');
    std::memcpy(text.data(), data + 1, text.size() * 2);

    static const std::u16string kInserts[] = {u"", u"Paper Size", u"A4", u"%1%2%3", u"1"};
    std::array<DWORD_PTR, kMessageArgumentSlots> slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = reinterpret_cast<DWORD_PTR>(kInserts[(i + mode) % std::size(kInserts)].c_str());

    DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    if (mode & 0x80) flags |= FORMAT_MESSAGE_IGNORE_INSERTS;
    LPWSTR out = nullptr;
    const DWORD n = FormatMessageW(flags, text.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&out), 0,
                                   reinterpret_cast<va_list*>(slots.data()));
    if (n > kMaxFormattedMessage) __builtin_trap();
    if (n > 0 && (!out || out[n] != 0)) __builtin_trap();
    if (n == 0 && out && out[0] != 0) __builtin_trap();
    LocalFree(out);

    WCHAR buffer[16];
    const DWORD m = FormatMessageW(flags & ~FORMAT_MESSAGE_ALLOCATE_BUFFER, text.c_str(), 0, 0, buffer, 16,
                                   reinterpret_cast<va_list*>(slots.data()));
    if (m >= 16) __builtin_trap();
    return 0;
}
