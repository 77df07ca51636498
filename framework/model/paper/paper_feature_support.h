#pragma once
// What the paper-size features share: the custom-size limits, attribute forwarding to
// "PaperSize", the description's strings, and pools that keep the texts a feature hands out.

#include "platform/types.h"

#include <set>
#include <string>
#include <string_view>

namespace Zqpf {

class IDeviceModelMgr;

// The limits of the custom size, micrometres: the "*MinValue:" and "*MaxValue:" of the
// features "CustomPageWidth" and "CustomPageLength" (tenths of a millimetre) x 100.
struct CSizeLimits
{
    INT32 minWidth = 0;
    INT32 maxWidth = 0;
    INT32 minLength = 0;
    INT32 maxLength = 0;

    // Bounds included.
    bool Fits(INT32 width, INT32 length) const
    {
        return minWidth <= width && width <= maxWidth && minLength <= length && length <= maxLength;
    }
};

// The limits through the manager's feature attributes; false (limits unchanged) when any of
// the four cannot be read.
bool GetCustomSizeLimits(IDeviceModelMgr* manager, CSizeLimits& limits);

// The manager's attribute `name` of option `option` of "PaperSize", with "DisplayName" asked as
// "DisplayNameBase", so that fixed papers are named by the description, not by the spooler.
HRESULT ForwardToPaperSize(IDeviceModelMgr* manager, const char* option, const char* name, DWORD* type,
                           PBYTE* data, DWORD* size);

// String `id` of the string libraries of the manager's description; false (text unchanged)
// without a description or when the string cannot be loaded.
bool LoadDescriptionString(IDeviceModelMgr* manager, UINT id, std::u16string& text);

// The first text of the manager's option attribute, or false.
bool GetOptionAttributeText(IDeviceModelMgr* manager, const std::string& feature, const std::string& option,
                            const std::string& attribute, std::string& text);

// Texts handed out by a feature: each distinct text is kept once, at a fixed address, for the
// pool's life, so that an answer stays valid however often the feature's lists are rebuilt.
class CTextPool
{
public:
    const char* Keep(std::string_view text) { return m_narrow.emplace(text).first->c_str(); }
    const WCHAR* Keep(std::u16string_view text) { return m_wide.emplace(text).first->c_str(); }

private:
    std::set<std::string, std::less<>> m_narrow;
    std::set<std::u16string, std::less<>> m_wide;
};

} // namespace Zqpf
