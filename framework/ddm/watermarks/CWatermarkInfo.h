#pragma once
// CWatermarkInfo: the current watermark of a settings model as one fixed record.
//
// The current watermark lives in fifteen settings whose names begin with "wm": "wmName" (the
// mark it came from), "wmType" ("Text", "Bitmap", "TimeStamp"), "wmText" (64 characters),
// "wmBitmap" (a path of 260 characters), "wmTimeFormat" (a keyword of kTimeFormats),
// "wmLogfont" (a 92-byte LOGFONTW whose height and width are points), "wmColor" (a COLORREF),
// "wmAngle" (degrees), "wmDensity" and "wmScale" (percent), "wmPosition" (a keyword of
// kPositions), "wmHorizontal" and "wmVertical" (tenths of a millimetre), "wmRepeatOnWholePage"
// ("On"/"Off", "True"/"False" read too) and "wmBorder" ("Off", "Circle", "Square"). Code that
// draws, stores or hands over a watermark works on the record instead, which holds all of them
// but the name; stores copy records whole.
//
// Load reads the settings into the accessor's record and fails at the first setting that cannot
// be read or holds a keyword outside its table (the fields filled so far keep their values in
// the accessor's record; GetWatermark then leaves the caller's record alone). A text longer
// than its field is cut to it. The time format is read for every kind of mark, so that saving a
// loaded text or bitmap mark writes "wmTimeFormat" back unchanged; for a time stamp it must be
// one of the eight keywords, and the text is the current local time in that format, written as
// the user's locale writes dates and times (FormatTimeStamp; the C runtime's locale is set to
// the user's default for it). A text or bitmap mark whose "wmTimeFormat" is not one of the
// eight keeps the index -1, which saves as the empty text. Save writes every setting from the
// record, each write on its own (a kind, position or border outside its table writes nothing,
// a time format outside it the empty text), and answers true when any write succeeded.
//
// Texts are read and written as UTF-8 options and held as UTF-16 in the record. The model is
// borrowed; an accessor is built on the stack around one call, on the model's thread.

#include "platform/gdi.h"
#include "platform/types.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Zqpf {

class IDeviceModelMgr;

// The record (784 bytes, natural alignment).
struct WATERMARK_RECORD
{
    INT32 kind;        // 0 text, 1 bitmap, 2 time stamp
    INT32 timeFormat;  // index into kTimeFormats
    WCHAR text[65];    // zero-terminated; a time stamp's formatted time
    WCHAR bitmap[261]; // zero-terminated path
    LOGFONTW font;
    DWORD color;
    SHORT angle;
    SHORT scale;
    SHORT density;
    INT32 position;   // index into kPositions
    INT32 horizontal; // tenths of a millimetre
    INT32 vertical;
    INT32 border; // 0 "Off", 1 "Circle", 2 "Square"
    BYTE repeat;  // tile the mark over the whole sheet
};
static_assert(sizeof(WATERMARK_RECORD) == 784);
static_assert(offsetof(WATERMARK_RECORD, text) == 8 && offsetof(WATERMARK_RECORD, bitmap) == 138 &&
              offsetof(WATERMARK_RECORD, font) == 660 && offsetof(WATERMARK_RECORD, color) == 752 &&
              offsetof(WATERMARK_RECORD, angle) == 756 && offsetof(WATERMARK_RECORD, density) == 760 &&
              offsetof(WATERMARK_RECORD, position) == 764 && offsetof(WATERMARK_RECORD, vertical) == 772 &&
              offsetof(WATERMARK_RECORD, border) == 776 && offsetof(WATERMARK_RECORD, repeat) == 780);

inline constexpr std::array<std::string_view, 3> kWatermarkKinds = {"Text", "Bitmap", "TimeStamp"};
inline constexpr std::array<std::string_view, 8> kTimeFormats = {
    "DateAndTime",          "Date", "Time", "WeekdayDateAndTime", "WeekdayAndDate", "WeekdayDateTimeAndTimeZone",
    "DateTimeAndTimeZone", "TimeAndTimeZone"};
inline constexpr std::array<std::string_view, 9> kPositions = {
    "LeftTop", "Top", "RightTop", "Left", "Center", "Right", "LeftBottom", "Bottom", "RightBottom"};
inline constexpr std::array<std::string_view, 3> kBorders = {"Off", "Circle", "Square"};

class CWatermarkInfo
{
public:
    explicit CWatermarkInfo(IDeviceModelMgr* model);
    virtual ~CWatermarkInfo();

    // Load, then the record copied to *out; false (out untouched) when Load fails.
    bool GetWatermark(WATERMARK_RECORD* out);
    // The record Save writes.
    void SetWatermark(const WATERMARK_RECORD& record) { m_record = record; }
    const WATERMARK_RECORD& Record() const { return m_record; }

    bool Load();
    bool Save();
    // The current time in the record's time format into the text field; false for a time
    // format outside the table.
    bool FormatTimeStamp();

private:
    IDeviceModelMgr* m_model;
    WATERMARK_RECORD m_record{};
};

} // namespace Zqpf
