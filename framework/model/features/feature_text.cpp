/*
 * Reads attribute bytes as text, converting by type code and falling back to AttributeText for
 * types without a conversion of their own.
 */
#include "framework/model/features/feature_text.h"

#include "framework/foundation/strings.h"

#include <cstring>

namespace Zqpf {

namespace {

constexpr DWORD kTypeUnsigned = 4;
constexpr DWORD kTypeWideText = 6;

} // namespace

std::string_view AttributeText(const BYTE* data, DWORD size)
{
    if (!data) return {};
    const char* text = reinterpret_cast<const char*>(data);
    // strnlen stops at size when there is no NUL. The view borrows data, which must outlive it.
    return size ? std::string_view(text, strnlen(text, size)) : std::string_view(text);
}

std::string AttributeAsText(DWORD type, const BYTE* data, DWORD size)
{
    if (!data) return {};
    if (type == kTypeWideText) {
        // The units up to the first NUL, within `size` bytes when it is given.
        const size_t limit = size ? size / sizeof(WCHAR) : SIZE_MAX;
        std::u16string wide;
        for (size_t i = 0; i < limit; ++i) {
            WCHAR unit;
            // memcpy spares data from having to be aligned for WCHAR.
            std::memcpy(&unit, data + i * sizeof(WCHAR), sizeof(unit));
            if (unit == 0) break;
            wide.push_back(unit);
        }
        return WStringToUtf8(wide);
    }
    // An unsigned answer shorter than a DWORD is read as narrow text instead.
    if (type == kTypeUnsigned && size >= sizeof(DWORD)) {
        DWORD value;
        std::memcpy(&value, data, sizeof(value));
        return std::to_string(value);
    }
    return std::string(AttributeText(data, size));
}

} // namespace Zqpf
