/*
 * Answers whether a product is installed by checking its code's form and then trying to open its
 * uninstall key; the key's values are never read.
 */
#include "platform/msi.h"

#include "platform/registry.h"
#include "platform/utf.h"

#include <string>

namespace {

// The length is checked first, so front and back never see an empty text. Digits fill positions 1
// to 36 except the hyphens at 9, 14, 19 and 24.
bool IsProductCode(std::u16string_view code)
{
    if (code.size() != 38 || code.front() != u'{' || code.back() != u'}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const char16_t c = code[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != u'-') return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

INSTALLSTATE MsiQueryProductStateW(LPCWSTR product)
{
    if (!product || !IsProductCode(product)) return INSTALLSTATE_INVALIDARG;
    // A checked code holds no backslash, so it names a direct subkey.
    const std::u16string key = std::u16string(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + product;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return INSTALLSTATE_UNKNOWN;
    RegCloseKey(opened);
    return INSTALLSTATE_DEFAULT;
}

INSTALLSTATE MsiQueryProductStateA(LPCSTR product)
{
    if (!product) return INSTALLSTATE_INVALIDARG;
    return MsiQueryProductStateW(PlvUtf8ToUtf16(product).c_str());
}
