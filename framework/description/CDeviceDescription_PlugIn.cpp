/*
 * Supplies the state and helpers common to description objects: a serial drawn at construction, a
 * stamp, a folder and a splitter for list texts. The query methods are fallbacks that return a
 * failure, null or 0 and write to no output, so a derived class has to override them to give
 * answers. The splitter works on its arguments alone, while the stamp and folder are plain members
 * that hold what their setters last stored.
 */
#include "framework/description/CDeviceDescription_PlugIn.h"

#include "platform/errors.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {
// fetch_add returns the number before the increment, so the first object gets 1 and the next 2.
// Being atomic, the counter gives distinct numbers to objects constructed on different threads at
// once.
std::atomic<UINT64> g_nextSerial{1};
} // namespace

CDeviceDescription_PlugIn::CDeviceDescription_PlugIn() : m_serial(g_nextSerial.fetch_add(1)) {}

CDeviceDescription_PlugIn::~CDeviceDescription_PlugIn() = default;

HRESULT CDeviceDescription_PlugIn::FindEntries(const CDxdEntryHandle*, const char*,
                                               std::list<CDxdEntryHandle>*) const
{
    return E_FAIL;
}

HRESULT CDeviceDescription_PlugIn::GetValues(const CDxdEntryHandle*, std::list<std::string>*, const char*,
                                             bool) const
{
    return E_FAIL;
}

HRESULT CDeviceDescription_PlugIn::GetValuesCached(const CDxdEntryHandle*, ValueList*, DWORD*, const char*,
                                                   bool) const
{
    return E_FAIL;
}

DWORD CDeviceDescription_PlugIn::GetFirstChildIndex(const CDxdEntryHandle*) const
{
    return 0;
}

HRESULT CDeviceDescription_PlugIn::FindEntryByValue(const CDxdEntryHandle*, CDxdEntryHandle*, const char*,
                                                    const char*) const
{
    return E_FAIL;
}

HRESULT CDeviceDescription_PlugIn::FindEntry(const CDxdEntryHandle*, CDxdEntryHandle*, const char*,
                                             DWORD) const
{
    return E_FAIL;
}

const char* CDeviceDescription_PlugIn::GetValueByIndex(DWORD) const
{
    return nullptr;
}

const char* CDeviceDescription_PlugIn::GetEntryValue(const CDxdEntryHandle*) const
{
    return nullptr;
}

HRESULT CDeviceDescription_PlugIn::GetValueAndLength(const CDxdEntryHandle*, const char**, DWORD*) const
{
    return E_FAIL;
}

HRESULT CDeviceDescription_PlugIn::GetNthValue(const CDxdEntryHandle*, const char**, DWORD*, const char*,
                                               DWORD) const
{
    return E_FAIL;
}

bool CDeviceDescription_PlugIn::SplitList(const char* text, std::list<std::string>* out) const
{
    if (!text || !out) return false;
    const std::string_view s(text);
    const auto isBlank = [](char c) { return c == ' ' || c == '\n'; };
    size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && isBlank(s[pos])) ++pos;
        if (pos >= s.size()) break; // blanks after the last delimiter add nothing
        size_t delim = s.find_first_of("(,)", pos);
        // With no delimiter left the last piece runs to the end, and pos then becomes size + 1,
        // which ends the loop too.
        if (delim == std::string_view::npos) delim = s.size();
        size_t end = delim;
        while (end > pos && isBlank(s[end - 1])) --end;
        // The character at pos is not blank, so a piece is empty only when the delimiter sits at
        // pos itself. That keeps delim inside the text and s[delim] below a valid read: "A, )"
        // gives "A" and ")".
        if (end > pos)
            out->emplace_back(s.substr(pos, end - pos));
        else
            out->emplace_back(1, s[delim]); // an empty piece stands for its delimiter
        pos = delim + 1;
    }
    return true;
}

void CDeviceDescription_PlugIn::SetStamp(DWORD stamp)
{
    m_stamp = stamp;
}

DWORD CDeviceDescription_PlugIn::GetStamp() const
{
    return m_stamp;
}

void CDeviceDescription_PlugIn::SetDescriptionFolder(LPCWSTR path)
{
    if (!path) return;
    const std::u16string_view p(path);
    const size_t slash = p.rfind(u'\\');
    if (slash == std::u16string_view::npos) return;
    // For "C:\drv\a.txt" slash is 6, so the first 7 characters, "C:\drv\", are kept.
    m_folder.assign(p.substr(0, slash + 1));
}

std::u16string CDeviceDescription_PlugIn::GetDescriptionFolder() const
{
    return m_folder;
}

} // namespace Zqpf
