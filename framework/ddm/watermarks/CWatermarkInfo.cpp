/*
 * Translates between a model's "wm" settings and one flat record, with keywords turned into table
 * indexes and UTF-8 texts into fixed UTF-16 fields. GetWatermark runs Load, which fills m_record
 * setting by setting and calls FormatTimeStamp for a time stamp once the format index is in place.
 * In the other direction the caller hands a record to SetWatermark and then calls Save. Both
 * directions share m_record, so a Save after Load writes back what was loaded, including any cut
 * text.
 */
#include "framework/ddm/watermarks/CWatermarkInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/crt_time.h"
#include "platform/errors.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

namespace Zqpf {

namespace {

// The wide strftime patterns of the time formats, by index.
constexpr std::array<const char16_t*, 8> kTimePatterns = {u"%x %X", u"%x",          u"%X",       u"%a %x %X",
                                                          u"%a %x", u"%a %x %X %Z", u"%x %X %Z", u"%X %Z"};

// The match is exact and case-sensitive, and the position found is the number the record stores:
// "Center" in kPositions gives 4, "center" gives -1.
template <size_t N> int IndexOf(const std::array<std::string_view, N>& table, std::string_view keyword)
{
    const auto found = std::find(table.begin(), table.end(), keyword);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

// A text into a zero-terminated field of N units, cut to N - 1.
template <size_t N> void CopyText(WCHAR (&field)[N], const std::u16string& text)
{
    // One unit stays free for the terminator: 70 units into the 65-unit text field keep the first
    // 64.
    const size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), length, field);
    // Zeroing the whole tail, not just one unit, leaves nothing of a longer earlier text in a
    // record that is copied whole.
    std::fill(field + length, field + N, u'\0');
}

template <size_t N> std::string FieldText(const WCHAR (&field)[N])
{
    // The scan is bounded by N because a record given to SetWatermark may fill the field without a
    // terminator.
    size_t length = 0;
    while (length < N && field[length] != u'\0') ++length;
    return WStringToUtf8(std::u16string_view(field, length));
}

} // namespace

// The record starts zeroed, so a Save with neither Load nor SetWatermark before it would write the
// first keyword of each table, such as "Text" and "LeftTop".
CWatermarkInfo::CWatermarkInfo(IDeviceModelMgr* model) : m_model(model) {}

CWatermarkInfo::~CWatermarkInfo() = default;

bool CWatermarkInfo::GetWatermark(WATERMARK_RECORD* out)
{
    if (!out || !Load()) return false;
    *out = m_record;
    return true;
}

bool CWatermarkInfo::Load()
{
    if (!m_model) return false;
    std::string text;
    if (m_model->GetOptionString("wmType", text) != S_OK) return false;
    // The index is checked in a local first, so a failed lookup never puts -1 into the record;
    // position and border are handled the same way.
    const int kind = IndexOf(kWatermarkKinds, text);
    if (kind < 0) return false;
    m_record.kind = kind;

    const bool timeStamp = kind == 2;
    if (m_model->GetOptionString("wmTimeFormat", text) == S_OK) {
        // An unknown keyword becomes -1 without failing here; for a time stamp FormatTimeStamp
        // then refuses it.
        m_record.timeFormat = IndexOf(kTimeFormats, text);
    } else {
        if (timeStamp) return false;
        m_record.timeFormat = -1;
    }
    if (timeStamp) {
        // "wmText" is not read for a time stamp. The text field receives the formatted time, which
        // a later Save writes to "wmText".
        if (!FormatTimeStamp()) return false;
    } else {
        if (m_model->GetOptionString("wmText", text) != S_OK) return false;
        CopyText(m_record.text, Utf8ToWString(text));
    }
    if (m_model->GetOptionString("wmBitmap", text) != S_OK) return false;
    CopyText(m_record.bitmap, Utf8ToWString(text));

    LOGFONTW font{};
    DWORD size = sizeof(font);
    if (m_model->GetFeatureData("wmLogfont", &font, &size) != S_OK) return false;
    m_record.font = font;

    INT value = 0;
    if (m_model->GetOptionInt("wmColor", value) != S_OK) return false;
    m_record.color = static_cast<DWORD>(value);
    if (m_model->GetOptionInt("wmAngle", value) != S_OK) return false;
    m_record.angle = static_cast<SHORT>(value);
    if (m_model->GetOptionInt("wmScale", value) != S_OK) return false;
    m_record.scale = static_cast<SHORT>(value);
    if (m_model->GetOptionInt("wmDensity", value) != S_OK) return false;
    m_record.density = static_cast<SHORT>(value);
    if (m_model->GetOptionString("wmPosition", text) != S_OK) return false;
    const int position = IndexOf(kPositions, text);
    if (position < 0) return false;
    m_record.position = position;
    if (m_model->GetOptionInt("wmHorizontal", value) != S_OK) return false;
    m_record.horizontal = value;
    if (m_model->GetOptionInt("wmVertical", value) != S_OK) return false;
    m_record.vertical = value;

    if (m_model->GetOptionString("wmBorder", text) != S_OK) return false;
    const int border = IndexOf(kBorders, text);
    if (border < 0) return false;
    m_record.border = border;

    if (m_model->GetOptionString("wmRepeatOnWholePage", text) != S_OK) return false;
    // Both spellings load, but Save writes only "On" or "Off", so a loaded "True" is stored back
    // as "On".
    if (text == "On" || text == "True")
        m_record.repeat = 1;
    else if (text == "Off" || text == "False")
        m_record.repeat = 0;
    else
        return false;
    return true;
}

bool CWatermarkInfo::FormatTimeStamp()
{
    const INT32 index = m_record.timeFormat;
    // The index also selects from kTimePatterns, which must keep the order of kTimeFormats: index
    // 1 is "Date" and "%x".
    if (index < 0 || index >= static_cast<INT32>(kTimePatterns.size())) return false;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::tm local{};
    // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2. Weekdays start at
    // Sunday as 0 in both structures.
    local.tm_year = now.wYear - 1900;
    local.tm_mon = now.wMonth - 1;
    local.tm_mday = now.wDay;
    local.tm_wday = now.wDayOfWeek;
    local.tm_hour = now.wHour;
    local.tm_min = now.wMinute;
    local.tm_sec = now.wSecond;
    local.tm_isdst = -1;
    // The user's own way of writing dates and times.
    (void)_wsetlocale(LC_ALL_CRT, u"");
    WCHAR text[std::size(WATERMARK_RECORD{}.text)] = {};
    // wcsftime returns 0 when the result and its terminator do not fit, which leaves the text
    // field empty while the method still answers true.
    const size_t length = wcsftime(text, std::size(text), kTimePatterns[size_t(index)], &local);
    CopyText(m_record.text, std::u16string(text, length));
    return true;
}

bool CWatermarkInfo::Save()
{
    if (!m_model) return false;
    bool any = false;
    // The write runs as the argument, before `any` is tested, so an earlier success does not skip
    // later writes.
    const auto done = [&any](HRESULT hr) { any = any || hr == S_OK; };
    const WATERMARK_RECORD& r = m_record;
    if (r.kind >= 0 && r.kind < static_cast<INT32>(kWatermarkKinds.size()))
        done(m_model->SetOptionString("wmType", std::string(kWatermarkKinds[size_t(r.kind)])));
    done(m_model->SetOptionString("wmText", FieldText(r.text)));
    done(m_model->SetOptionString(
        "wmTimeFormat", r.timeFormat >= 0 && r.timeFormat < static_cast<INT32>(kTimeFormats.size())
                            ? std::string(kTimeFormats[size_t(r.timeFormat)])
                            : std::string()));
    done(m_model->SetOptionString("wmBitmap", FieldText(r.bitmap)));
    done(m_model->SetFeatureData("wmLogfont", &r.font, sizeof(r.font)));
    done(m_model->SetOptionInt("wmColor", static_cast<INT>(r.color)));
    done(m_model->SetOptionInt("wmAngle", r.angle));
    done(m_model->SetOptionInt("wmScale", r.scale));
    done(m_model->SetOptionInt("wmDensity", r.density));
    if (r.position >= 0 && r.position < static_cast<INT32>(kPositions.size()))
        done(m_model->SetOptionString("wmPosition", std::string(kPositions[size_t(r.position)])));
    done(m_model->SetOptionInt("wmHorizontal", r.horizontal));
    done(m_model->SetOptionInt("wmVertical", r.vertical));
    if (r.border >= 0 && r.border < static_cast<INT32>(kBorders.size()))
        done(m_model->SetOptionString("wmBorder", std::string(kBorders[size_t(r.border)])));
    done(m_model->SetOptionString("wmRepeatOnWholePage", r.repeat ? "On" : "Off"));
    return any;
}

} // namespace Zqpf
