/*
 * Replays an enhanced metafile held in memory onto a device context, scaled from the metafile's
 * reference device to printable-area pixels at the given resolution. PlayEmf checks its arguments
 * and builds one CPlayer, whose Play saves the DC, reads scale and object-table size from the
 * header, then hands record after record to PlayRecord for dispatch. The logical mapping lives in
 * CMapping and is folded by ApplyMapping into the DC's world transform, while the DC itself stays
 * in MM_TEXT. A malformed record ends playback with an error, whereas what the DC cannot do is
 * replaced or skipped and tallied in CEmfPlayback. The destructor puts the DC back before it
 * deletes the page's objects.
 */
#include "host/emf_drawing.h"

#include "host/emf_bitmaps.h"

#include "platform/errors.h"
#include "platform/gdi_paths.h"
#include "platform/gdi_regions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace plvhost {

namespace {

// Record kinds.
enum : DWORD
{
    // The values are the record type numbers of the metafile format, so they cannot be renumbered.
    // The 16-bit point kinds 85 to 91 run in the same order as the 32-bit kinds 2 to 8, and
    // PolyRecord and PolyPolyRecord rely on that to convert one into the other by subtraction.
    kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
    kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
    kSetViewportOrg = 12, kEof = 14, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20,
    kSetStretchBltMode = 21, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kMoveTo = 27,
    kIntersectClipRect = 30, kSaveDC = 33, kRestoreDC = 34, kSetWorldTransform = 35, kModifyWorldTransform = 36,
    kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42, kRectangle = 43,
    kLineTo = 54, kSetMiterLimit = 58, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62,
    kStrokeAndFillPath = 63, kStrokePath = 64, kAbortPath = 68, kSelectClipPath = 67, kComment = 70,
    kExtSelectClipRgn = 75, kCreateFont = 82, kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87,
    kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91, kExtCreatePen = 95,
    kSetIcmMode = 98, kExtTextOutW = 84, kAngleArc = 41, kRoundRect = 44, kArc = 45, kChord = 46, kPie = 47,
    kArcTo = 55, kSetArcDirection = 57,
    kSelectPalette = 48, kCreatePalette = 49, kSetPaletteEntries = 50, kResizePalette = 51, kRealizePalette = 52,
};

// Reads little-endian bytes one at a time, so `at` needs no alignment. There is no bounds check
// here: the four bytes from `at` must lie inside the span, which the record handlers establish
// with Holds or a count check first.
DWORD U32(std::span<const BYTE> b, size_t at)
{
    return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) | (static_cast<DWORD>(b[at + 2]) << 16) |
           (static_cast<DWORD>(b[at + 3]) << 24);
}
LONG S32(std::span<const BYTE> b, size_t at)
{
    return static_cast<LONG>(U32(b, at));
}
// The cast brings the sign back: bytes FE FF join to 0xFFFE and come out as -2.
SHORT S16(std::span<const BYTE> b, size_t at)
{
    return static_cast<SHORT>(b[at] | (b[at + 1] << 8));
}
// Infinities and NaN become 0, so that one bad number in a record cannot spread through the matrix
// products or reach an angle.
float F32(std::span<const BYTE> b, size_t at)
{
    const DWORD bits = U32(b, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return std::isfinite(value) ? value : 0.0f;
}

// An affine transform for row vectors: x' = x*m11 + y*m21 + dx and y' = x*m12 + y*m22 + dy. The
// default is the identity.
struct CMatrix
{
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // This one followed by `s`.
    CMatrix Then(const CMatrix& s) const
    {
        // The offset of this matrix passes through `s` as a point would, then gains the offset of
        // `s`. Scaling by 2 and then shifting by 5 takes x = 3 to 11; in the other order it would
        // be 16.
        return CMatrix{m11 * s.m11 + m12 * s.m21, m11 * s.m12 + m12 * s.m22, m21 * s.m11 + m22 * s.m21,
                       m21 * s.m12 + m22 * s.m22, dx * s.m11 + dy * s.m21 + s.dx, dx * s.m12 + dy * s.m22 + s.dy};
    }
};

// The metafile's mapping of logical units onto its reference device: what its saved states
// keep besides what the DC keeps.
struct CMapping
{
    // Mode 1 is MM_TEXT, one unit to one reference pixel. The extents count in modes 7 and 8
    // alone, but are remembered in the other modes too, so a later change of mode finds them.
    DWORD mapMode = 1;
    POINTL windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    CMatrix world;
};

// A GDI object of the page: what the metafile made at an index.
struct CObject
{
    enum class EKind { Pen, Brush, Font, Palette } kind;
    HGDIOBJ handle = nullptr;
    bool stock = false; // a stock object stands for it (never deleted)
};

// The high bit of an object index marks a stock object; the remaining bits are the number that
// GetStockObject takes.
constexpr DWORD kStockObject = 0x80000000;

// Plays one page on one DC. The DC, the set of keys already reported and the playback counts
// belong to the caller and must outlive the player; the GDI objects made from records belong to
// the player.
class CPlayer
{
public:
    CPlayer(HDC dc, LONG resolution, POINTL offset, std::set<DWORD>* named, CEmfPlayback* playback)
        : m_dc(dc), m_resolution(resolution), m_offset(offset), m_named(named), m_playback(playback)
    {
    }

    // m_saved is an absolute level, so RestoreDC also unwinds the levels that the page saved and
    // never restored. It is still 0 if Play did not run or SaveDC failed, and there is then no
    // state to put back.
    ~CPlayer()
    {
        // The DC's objects and state as they were before the page; then the page's objects,
        // none of them selected any more, are deleted.
        if (m_saved > 0) RestoreDC(m_dc, m_saved);
        for (const auto& [index, object] : m_objects)
            if (!object.stock) DeleteObject(object.handle);
        for (HGDIOBJ handle : m_deleteLater) DeleteObject(handle);
    }

    // Returns false with a message for a DC that cannot be set up or for a malformed record. What
    // was drawn before the bad record stays drawn.
    bool Play(std::span<const BYTE> bytes, std::string* error)
    {
        // The save comes before the graphics mode and map mode are changed, so that the destructor
        // undoes those changes as well. GM_ADVANCED is needed because SetWorldTransform fails in
        // the compatible mode, and MM_TEXT keeps the DC from adding a scale of its own to the
        // world transform.
        m_saved = SaveDC(m_dc);
        if (m_saved <= 0 || !SetGraphicsMode(m_dc, GM_ADVANCED) || !SetMapMode(m_dc, MM_TEXT)) {
            if (error) *error = "the printer's device context cannot take the page";
            return false;
        }
        // The header: the reference device in pixels and millimetres, and the object table.
        const LONG devX = S32(bytes, 72), devY = S32(bytes, 76), mmX = S32(bytes, 80), mmY = S32(bytes, 84);
        // The object count is a 16-bit field. Slot 0 stands for the metafile itself, so the
        // indexes a record may use run from 1 to m_handles - 1.
        m_handles = static_cast<DWORD>(bytes[56] | (bytes[57] << 8));
        // Hundredths of a millimetre per reference pixel: 1600 pixels across 320 mm give 20. A
        // header with no usable size counts as 96 pixels to the inch, about 26.46.
        m_pixelToMm100X = devX > 0 && mmX > 0 ? 100.0 * mmX / devX : 100.0 * 25.4 / 96;
        m_pixelToMm100Y = devY > 0 && mmY > 0 ? 100.0 * mmY / devY : 100.0 * 25.4 / 96;
        // A header of 108 bytes or more gives the reference size in micrometres too: whole
        // millimetres would misplace the far side of a page by a millimetre.
        if (U32(bytes, 4) >= 108 && devX > 0 && devY > 0) {
            const LONG umX = S32(bytes, 100), umY = S32(bytes, 104);
            if (umX > 0 && umY > 0) {
                // Ten micrometres make one hundredth of a millimetre: 320000 / 10 / 1600 gives the
                // same 20, without the rounding to whole millimetres.
                m_pixelToMm100X = umX / 10.0 / devX;
                m_pixelToMm100Y = umY / 10.0 / devY;
            }
        }
        // The starting mapping already scales from the reference device to the sheet, so it has to
        // be in the DC before the first record; a metafile that sets no mapping at all would
        // otherwise be drawn unscaled.
        ApplyMapping();
        // The header is itself a record, and its size field leads to the first one to play.
        size_t at = U32(bytes, 4);
        // Each record begins with four bytes of kind and four of size. If fewer than eight bytes
        // are left, the page ends as if an end record had been met, with success.
        while (at + 8 <= bytes.size()) {
            const DWORD type = U32(bytes, at), size = U32(bytes, at + 4);
            const std::span<const BYTE> record = bytes.subspan(at, size);
            if (type == kEof) break;
            if (!PlayRecord(type, record)) {
                if (error) *error = "the record at byte " + std::to_string(at) + " (kind " + std::to_string(type) +
                                    ") is malformed";
                return false;
            }
            at += size;
        }
        return true;
    }

private:
    // Whether the record holds `bytes` bytes.
    static bool Holds(std::span<const BYTE> r, size_t bytes) { return r.size() >= bytes; }

    // Says once a job (per key) what of the metafile is not drawn as it asks.
    void Note(DWORD key, const std::string& text)
    {
        // The skip is counted on each call, though the text is printed once per key. A kind that
        // is not played uses its own number as key; 0x10000 is added for DC refusals and unknown
        // clip modes, 0x20000 for bitmap notes, and 0x30000 stands for an unusable mapping, so the
        // messages do not hide one another.
        ++m_playback->skipped;
        if (m_named->insert(key).second) std::fprintf(stderr, "plvhost: %s\n", text.c_str());
    }

    static const char* KindName(DWORD type)
    {
        switch (type) {
        case 83: return "ANSI text";
        case 84: return "text";
        case 96: return "text runs";
        case 79: return "bitmaps with a mask of their own (PLGBLT)";
        case 71: case 72: case 73: case 74: return "regions";
        case 118: return "gradients";
        default: return "records of this kind";
        }
    }

    // A drawing call made and what the DC answered.
    void Count(bool ok)
    {
        // A failed call counts as played too, so `failed` is a part of `played`, not an addition
        // to it.
        ++m_playback->played;
        if (!ok) ++m_playback->failed;
    }

    // The reference device's pixels to the device pixels of the printable area.
    CMatrix ReferenceToDevice() const
    {
        // There are 2540 hundredths of a millimetre to the inch, and m_resolution is taken as dots
        // per inch on both axes. At 20 hundredths per pixel and 600 dots, kx is 20 * 600 / 2540,
        // about 4.724, so 100 reference pixels cover about 472 device pixels. Subtracting m_offset
        // moves the origin to the printable area.
        const double kx = m_pixelToMm100X * m_resolution / 2540.0, ky = m_pixelToMm100Y * m_resolution / 2540.0;
        return CMatrix{kx, 0, 0, ky, -double(m_offset.x), -double(m_offset.y)};
    }

    // Logical units to device pixels of the printable area.
    CMatrix Transform() const
    {
        const CMapping& s = m_map;
        // sx and sy are reference pixels per logical unit. Mode 1, and a mode number that is not
        // known, keep the factor 1.
        double sx = 1, sy = 1;
        switch (s.mapMode) {
        // Modes 2 to 6 have units of fixed physical size: 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch
        // and 1/1440 inch. Each is written in hundredths of a millimetre and divided by the size
        // of a reference pixel: in mode 2 at 20 hundredths per pixel, one unit is half a pixel.
        // The y factor is negative because y grows upwards in these modes.
        case 2: sx = 10 / m_pixelToMm100X, sy = -10 / m_pixelToMm100Y; break;
        case 3: sx = 1 / m_pixelToMm100X, sy = -1 / m_pixelToMm100Y; break;
        case 4: sx = 25.4 / m_pixelToMm100X, sy = -25.4 / m_pixelToMm100Y; break;
        case 5: sx = 2.54 / m_pixelToMm100X, sy = -2.54 / m_pixelToMm100Y; break;
        case 6: sx = 2540.0 / 1440 / m_pixelToMm100X, sy = -2540.0 / 1440 / m_pixelToMm100Y; break;
        case 7:
        case 8:
            // A zero window extent would divide by zero, so that axis falls back to a factor of 1.
            sx = s.windowExt.cx ? double(s.viewportExt.cx) / s.windowExt.cx : 1;
            sy = s.windowExt.cy ? double(s.viewportExt.cy) / s.windowExt.cy : 1;
            if (s.mapMode == 7) {
                // The isotropic mode takes the smaller scale for both axes, and each axis keeps
                // its direction: factors of 0.5 and -0.25 become 0.25 and -0.25.
                const double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default: break;
        }
        // Page space to the reference device, then to the sheet's pixels.
        const CMatrix page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
        // The order follows the points: world transform first, then page mapping, then sheet. The
        // factors do not commute, so swapping them would scale or turn the offsets wrongly.
        return s.world.Then(page).Then(ReferenceToDevice());
    }

    // The mapping in force becomes the DC's world transform. One that the DC cannot take (no
    // area, or beyond what its numbers hold) draws nothing until the mapping changes again.
    void ApplyMapping()
    {
        const CMatrix m = Transform();
        const double values[] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
        bool usable = true;
        // The limit keeps the values within what a FLOAT holds, since they are narrowed before
        // they go to the DC.
        for (double v : values) usable = usable && std::isfinite(v) && std::fabs(v) < 1e30;
        const double det = m.m11 * m.m22 - m.m12 * m.m21;
        usable = usable && std::isfinite(det) && det != 0;
        if (usable) {
            const XFORM x{static_cast<FLOAT>(m.m11), static_cast<FLOAT>(m.m12), static_cast<FLOAT>(m.m21),
                          static_cast<FLOAT>(m.m22), static_cast<FLOAT>(m.dx), static_cast<FLOAT>(m.dy)};
            usable = SetWorldTransform(m_dc, &x) != FALSE;
        }
        // The note is made as the mapping turns from usable to unusable, so a run of unusable ones
        // counts as one skip. The DC then still holds an earlier transform, which is why drawing
        // handlers must look at m_mapped before they draw.
        if (!usable && m_mapped)
            Note(0x30000, "drawing under a mapping that has no area or lies beyond the device's numbers is not drawn");
        m_mapped = usable;
    }

    // Points of a record: `count` of them at `pointsAt`, 16- or 32-bit.
    static bool ReadPoints(std::span<const BYTE> r, size_t pointsAt, DWORD count, bool small, std::vector<POINT>& out)
    {
        // A point takes two 16-bit or two 32-bit coordinates. The room is divided by the width,
        // rather than the count multiplied, so a huge count cannot overflow, and std::min keeps
        // the subtraction from wrapping when the record ends before `pointsAt`. A 44-byte record
        // with points at 28 has room for 16 / 4 = 4 small ones.
        const size_t width = small ? 4 : 8;
        if (count > (r.size() - std::min(r.size(), pointsAt)) / width) return false;
        out.clear();
        out.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            const size_t at = pointsAt + i * width;
            if (small) out.push_back(POINT{S16(r, at), S16(r, at + 2)});
            else out.push_back(POINT{S32(r, at), S32(r, at + 4)});
        }
        return true;
    }

    // GDI takes these counts as int; a larger size is held at INT_MAX instead of turning negative.
    static int Count32(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

    // Handles the records that carry one list of points. The shape of the list is checked before
    // m_mapped, so a malformed record is refused even while nothing can be drawn.
    bool PolyRecord(DWORD type, std::span<const BYTE> r)
    {
        const bool small = type >= kPolyBezier16;
        if (!Holds(r, 28)) return false;
        const DWORD count = U32(r, 24);
        std::vector<POINT> points;
        if (!ReadPoints(r, 28, count, small, points)) return false;
        // Turns a 16-bit kind into its 32-bit twin, for instance 86 - 85 + 2 = 3, kPolygon, so one
        // switch serves both.
        const DWORD kind = small ? type - kPolyBezier16 + kPolyBezier : type;
        // A Bezier curve has a start point and then three points per segment, so 4 or 7 points fit
        // and 5 do not. The `To` form starts at the current point and needs a plain multiple of
        // three.
        if (kind == kPolyBezier && (points.empty() || (points.size() - 1) % 3 != 0)) return false;
        if (kind == kPolyBezierTo && points.size() % 3 != 0) return false;
        if (!m_mapped) return true;
        switch (kind) {
        case kPolygon:
            if (points.size() >= 2) Count(Polygon(m_dc, points.data(), Count32(points.size())) != FALSE);
            break;
        case kPolyline:
            if (points.size() >= 2) Count(Polyline(m_dc, points.data(), Count32(points.size())) != FALSE);
            break;
        case kPolyBezier: Count(PolyBezier(m_dc, points.data(), static_cast<DWORD>(points.size())) != FALSE); break;
        case kPolyBezierTo:
            if (!points.empty()) Count(PolyBezierTo(m_dc, points.data(), static_cast<DWORD>(points.size())) != FALSE);
            break;
        case kPolylineTo:
            if (!points.empty()) Count(PolylineTo(m_dc, points.data(), static_cast<DWORD>(points.size())) != FALSE);
            break;
        default: break;
        }
        return true;
    }

    // Several figures in one record: a table of point counts at byte 32, followed by all the
    // points. Polygons go out in a single call because figures that overlap are filled together
    // under the polygon fill mode; separate calls would paint over the holes.
    bool PolyPolyRecord(DWORD type, std::span<const BYTE> r)
    {
        const bool small = type >= kPolyBezier16;
        if (!Holds(r, 32)) return false;
        const DWORD polys = U32(r, 24), total = U32(r, 28);
        if (polys > (r.size() - 32) / 4) return false;
        std::vector<POINT> points;
        const size_t pointsAt = 32 + size_t(polys) * 4;
        if (!ReadPoints(r, pointsAt, total, small, points)) return false;
        const bool polygon = (small ? type - kPolyBezier16 + kPolyBezier : type) == kPolyPolygon;
        // Figures of fewer than two points draw nothing; the others go in one call.
        std::vector<POINT> kept;
        // The same counts are kept twice because PolyPolygon takes them as INT and PolyPolyline as
        // DWORD.
        std::vector<INT> counts;
        std::vector<DWORD> lineCounts;
        size_t at = 0;
        for (DWORD i = 0; i < polys; ++i) {
            const DWORD n = U32(r, 32 + i * 4);
            // `at` never passes points.size(), so the subtraction cannot wrap. It also moves on
            // over figures that are dropped: counts 3, 1, 4 over 8 points keep points 0 to 2 and 4
            // to 7, with counts 3 and 4.
            if (n > points.size() - at) return false;
            if (n >= 2) {
                kept.insert(kept.end(), points.begin() + long(at), points.begin() + long(at + n));
                counts.push_back(static_cast<INT>(n));
                lineCounts.push_back(n);
            }
            at += n;
        }
        if (counts.empty() || !m_mapped) return true;
        if (polygon) Count(PolyPolygon(m_dc, kept.data(), counts.data(), Count32(counts.size())) != FALSE);
        else Count(PolyPolyline(m_dc, kept.data(), lineCounts.data(), static_cast<DWORD>(lineCounts.size())) != FALSE);
        return true;
    }

    // ARC, ARCTO, CHORD and PIE.
    bool ArcRecord(DWORD type, std::span<const BYTE> r)
    {
        if (!Holds(r, 40)) return false;
        if (!m_mapped) return true;
        // The first four numbers are the bounding box, the last four the two points whose
        // directions from the centre start and end the arc. Which way round it runs is DC state,
        // set by kSetArcDirection.
        const int l = S32(r, 8), t = S32(r, 12), rt = S32(r, 16), b = S32(r, 20);
        const int xs = S32(r, 24), ys = S32(r, 28), xe = S32(r, 32), ye = S32(r, 36);
        BOOL ok = FALSE;
        switch (type) {
        case kArc: ok = Arc(m_dc, l, t, rt, b, xs, ys, xe, ye); break;
        case kArcTo: ok = ArcTo(m_dc, l, t, rt, b, xs, ys, xe, ye); break;
        case kChord: ok = Chord(m_dc, l, t, rt, b, xs, ys, xe, ye); break;
        default: ok = Pie(m_dc, l, t, rt, b, xs, ys, xe, ye); break;
        }
        Count(ok != FALSE);
        return true;
    }

    // Makes a plain or an extended pen and puts it at the record's index. The index is checked
    // before anything is made, here and in the other creating handlers, so a refused index leaves
    // no handle without an owner.
    bool CreatePenRecord(std::span<const BYTE> r, bool extended)
    {
        if (!Holds(r, extended ? 52 : 28)) return false;
        const DWORD index = U32(r, 8);
        if (index == 0 || index >= m_handles) return false;
        HPEN pen = nullptr;
        if (extended) {
            // The colour mask clears the high byte of a COLORREF, which would otherwise make GDI
            // read the value as a palette reference instead of red, green and blue. The same mask
            // is used for brushes and for text and background colours.
            const DWORD style = U32(r, 28), width = U32(r, 32), color = U32(r, 40) & 0xFFFFFF;
            const DWORD entries = U32(r, 48);
            if (entries > (r.size() - 52) / 4) return false;
            std::vector<DWORD> dashes;
            for (DWORD i = 0; i < entries; ++i) dashes.push_back(U32(r, 52 + i * 4));
            // The line is drawn in a solid colour whatever brush the record asks for. The dash
            // count is passed on for PS_USERSTYLE alone, since ExtCreatePen wants 0 with other
            // styles.
            const LOGBRUSH brush{BS_SOLID, color, 0};
            pen = ExtCreatePen(style, width, &brush, (style & PS_STYLE_MASK) == PS_USERSTYLE ? entries : 0,
                               dashes.empty() ? nullptr : dashes.data());
            if (!pen) {
                // A pen the DC does not take (more than 16 dashes, a width beyond its numbers)
                // draws as a solid line of its colour.
                Note(0x10000 | kExtCreatePen, "pens that the device context cannot make are drawn as solid lines");
                pen = CreatePen(PS_SOLID, static_cast<int>(std::min<DWORD>(width, 0xFFFF)), color);
            }
        } else {
            const LONG width = S32(r, 16);
            // A negative width becomes 0, which GDI draws one pixel wide. If the DC refuses the
            // style, a solid pen of the same width and colour is tried before Store falls back to
            // a stock one.
            pen = CreatePen(static_cast<int>(U32(r, 12)), std::clamp<LONG>(width, 0, 0xFFFF), U32(r, 24) & 0xFFFFFF);
            if (!pen) pen = CreatePen(PS_SOLID, std::clamp<LONG>(width, 0, 0xFFFF), U32(r, 24) & 0xFFFFFF);
        }
        return Store(index, CObject{CObject::EKind::Pen, pen});
    }

    bool CreateBrushRecord(std::span<const BYTE> r)
    {
        if (!Holds(r, 24)) return false;
        const DWORD index = U32(r, 8), style = U32(r, 12), color = U32(r, 16) & 0xFFFFFF, hatch = U32(r, 20);
        if (index == 0 || index >= m_handles) return false;
        // The null brush is a stock object and is flagged as such, so it is not deleted with the
        // page.
        if (style == BS_NULL) return Store(index, CObject{CObject::EKind::Brush, GetStockObject(NULL_BRUSH), true});
        // Hatch numbers 0 to 5 are the ones GDI defines. A higher number, or a style that is
        // neither null nor hatched, gives a solid brush of the record's colour.
        HBRUSH brush = style == BS_HATCHED && hatch < 6 ? CreateHatchBrush(static_cast<int>(hatch), color)
                                                        : CreateSolidBrush(color);
        return Store(index, CObject{CObject::EKind::Brush, brush});
    }

    bool CreateFontRecord(std::span<const BYTE> r)
    {
        // The logical font comes first; the design vector that may follow is not used.
        if (!Holds(r, 12 + 92)) return false;
        const DWORD index = U32(r, 8);
        if (index == 0 || index >= m_handles) return false;
        LOGFONTW f{};
        f.lfHeight = S32(r, 12);
        f.lfWidth = S32(r, 16);
        f.lfEscapement = S32(r, 20);
        f.lfOrientation = S32(r, 24);
        f.lfWeight = S32(r, 28);
        f.lfItalic = r[32];
        f.lfUnderline = r[33];
        f.lfStrikeOut = r[34];
        f.lfCharSet = r[35];
        f.lfOutPrecision = r[36];
        f.lfClipPrecision = r[37];
        f.lfQuality = r[38];
        f.lfPitchAndFamily = r[39];
        // Takes 31 of the 32 characters of the face name and closes it with a null, so a name that
        // fills the whole field still ends.
        for (int i = 0; i < 31; ++i) f.lfFaceName[i] = static_cast<WCHAR>(r[40 + 2 * i] | (r[41 + 2 * i] << 8));
        f.lfFaceName[31] = 0;
        return Store(index, CObject{CObject::EKind::Font, CreateFontIndirectW(&f)});
    }

    // The logical palettes, which the colour tables of DIB_PAL_COLORS bitmaps index: created,
    // changed, resized and selected (the stock palette is the default one).
    bool PaletteRecord(DWORD type, std::span<const BYTE> r)
    {
        // Realizing comes before the index is read because its record carries none.
        if (type == kRealizePalette) {
            RealizePalette(m_dc);
            return true;
        }
        if (!Holds(r, 12)) return false;
        const DWORD index = U32(r, 8);
        if (type == kSelectPalette) {
            if (index & kStockObject) {
                SelectPalette(m_dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
                return true;
            }
            const auto found = m_objects.find(index);
            if (found == m_objects.end() || found->second.kind != CObject::EKind::Palette) return false;
            SelectPalette(m_dc, static_cast<HPALETTE>(found->second.handle), FALSE);
            return true;
        }
        if (index == 0 || index >= m_handles) return false;
        // The fourth byte of an entry, its flags, is set to 0 whatever the record holds.
        auto entry = [&](size_t at) { return PALETTEENTRY{r[at], r[at + 1], r[at + 2], 0}; };
        if (type == kCreatePalette) {
            if (!Holds(r, 16)) return false;
            const size_t count = static_cast<size_t>(r[14] | (r[15] << 8));
            if (count > (r.size() - 16) / 4) return false;
            // A palette of no entries holds one black entry: the DC makes none smaller.
            std::vector<BYTE> bytes(sizeof(LOGPALETTE) + std::max<size_t>(count, 1) * sizeof(PALETTEENTRY), 0);
            auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
            // GDI takes 0x300 as the version of a logical palette, so the version in the record is
            // not carried over.
            palette->palVersion = 0x300;
            palette->palNumEntries = static_cast<WORD>(std::max<size_t>(count, 1));
            for (size_t i = 0; i < count; ++i) palette->palPalEntry[i] = entry(16 + i * 4);
            return Store(index, CObject{CObject::EKind::Palette, CreatePalette(palette)});
        }
        const auto found = m_objects.find(index);
        if (found == m_objects.end() || found->second.kind != CObject::EKind::Palette) return false;
        const auto palette = static_cast<HPALETTE>(found->second.handle);
        if (type == kResizePalette) {
            if (!Holds(r, 16)) return false;
            // A logical palette holds 1 to 1024 entries.
            ResizePalette(palette, std::clamp<DWORD>(U32(r, 12), 1, 1024));
            return true;
        }
        if (!Holds(r, 20)) return false;
        const DWORD start = U32(r, 12), count = U32(r, 16);
        if (count > (r.size() - 20) / 4) return false;
        std::vector<PALETTEENTRY> entries;
        for (DWORD i = 0; i < count; ++i) entries.push_back(entry(20 + static_cast<size_t>(i) * 4));
        // Entries beyond the palette's size are not there to set.
        if (!entries.empty()) SetPaletteEntries(palette, start, count, entries.data());
        return true;
    }

    // The object made at `index`, in place of the one there (deleted once it is not selected).
    bool Store(DWORD index, CObject object)
    {
        if (index == 0 || index >= m_handles) return false;
        if (!object.handle) {
            // What the DC could not make stands as its stock kind, so the page goes on.
            Note(0x10000 | kCreatePen, "an object the device context cannot make is drawn with a stock one");
            object.stock = true;
            switch (object.kind) {
            case CObject::EKind::Pen: object.handle = GetStockObject(BLACK_PEN); break;
            case CObject::EKind::Brush: object.handle = GetStockObject(BLACK_BRUSH); break;
            case CObject::EKind::Font: object.handle = GetStockObject(SYSTEM_FONT); break;
            case CObject::EKind::Palette: object.handle = GetStockObject(DEFAULT_PALETTE); break;
            }
        }
        // The old object must go before the map entry is overwritten, or its handle would be lost
        // and not deleted.
        Forget(index);
        m_objects[index] = object;
        return true;
    }

    // The object at `index` is no longer the metafile's; a selected one is deleted at the end.
    void Forget(DWORD index)
    {
        const auto found = m_objects.find(index);
        if (found == m_objects.end()) return;
        // DeleteObject fails for an object that is still selected into a DC. Such a handle is kept
        // in m_deleteLater until the destructor has restored the DC and so deselected it.
        if (!found->second.stock && !DeleteObject(found->second.handle)) m_deleteLater.push_back(found->second.handle);
        m_objects.erase(found);
    }

    // Selecting an index at which nothing was made, or a palette, makes the record malformed; a
    // stock number outside the accepted ranges is passed over and the page goes on.
    bool Select(DWORD index)
    {
        if (index & kStockObject) {
            // 0x80000005 gives 5, NULL_BRUSH. Numbers 0 to 8 are brushes and pens, and 10 to 17
            // are fonts apart from the palette at 15.
            const DWORD stock = index & ~kStockObject;
            // Stock pens, brushes and fonts; the stock palette is selected by SELECTPALETTE.
            if (stock <= NULL_PEN || (stock >= OEM_FIXED_FONT && stock <= DEFAULT_GUI_FONT && stock != DEFAULT_PALETTE))
                if (const HGDIOBJ object = GetStockObject(static_cast<int>(stock))) SelectObject(m_dc, object);
            return true;
        }
        if (index == 0 || index >= m_handles) return false;
        const auto found = m_objects.find(index);
        if (found == m_objects.end() || found->second.kind == CObject::EKind::Palette) return false;
        SelectObject(m_dc, found->second.handle);
        return true;
    }

    // A rectangle of a region (pixels of the reference device) in device pixels, held to what
    // a region reaches.
    RECT RegionRect(LONG l, LONG t, LONG r, LONG b) const
    {
        // The matrix has no rotation, so a rectangle stays a rectangle and m11 and m22 are enough.
        // The world transform and window mapping take no part, as region data is not in logical
        // units.
        const CMatrix m = ReferenceToDevice();
        auto pixel = [](double v) {
            // Edges are rounded, not widths, so two rectangles that share an edge still meet
            // without gap or overlap. The clamp comes before the cast because a double beyond the
            // range of LONG has no defined conversion.
            return static_cast<LONG>(std::clamp(std::floor(v + 0.5), -double(kPlvRegionReach), double(kPlvRegionReach)));
        };
        return RECT{pixel(l * m.m11 + m.dx), pixel(t * m.m22 + m.dy), pixel(r * m.m11 + m.dx), pixel(b * m.m22 + m.dy)};
    }

    // Rebuilds the region in device pixels and combines it with the clip. It runs even while
    // m_mapped is false, since the rectangles do not depend on the logical mapping.
    bool ClipRegionRecord(std::span<const BYTE> r)
    {
        if (!Holds(r, 16)) return false;
        const DWORD dataSize = U32(r, 8), mode = U32(r, 12);
        // A copy with no region data takes the page's clip away altogether. Other modes without
        // data fail the size check below.
        if (mode == RGN_COPY && dataSize == 0) {
            ExtSelectClipRgn(m_dc, nullptr, RGN_COPY);
            return true;
        }
        // The data starts with a region header of 32 bytes, then come 16 bytes per rectangle: a
        // dataSize of 64 has room for two.
        if (dataSize > r.size() - 16 || dataSize < 32) return false;
        const DWORD count = U32(r, 16 + 8);
        if (count > (dataSize - 32) / 16) return false;
        if (mode < RGN_AND || mode > RGN_COPY) {
            Note(0x10000 | kExtSelectClipRgn, "clip regions joined in an unknown way are not played: the clip stays as it was");
            return true;
        }
        // Region rectangles are in device units of the reference device.
        std::vector<BYTE> data(sizeof(RGNDATAHEADER) + size_t(count) * sizeof(RECT), 0);
        auto* region = reinterpret_cast<RGNDATA*>(data.data());
        region->rdh.dwSize = sizeof(RGNDATAHEADER);
        region->rdh.iType = RDH_RECTANGLES;
        DWORD kept = 0;
        RECT box{};
        for (DWORD i = 0; i < count; ++i) {
            const size_t at = 16 + 32 + size_t(i) * 16;
            const RECT device = RegionRect(S32(r, at), S32(r, at + 4), S32(r, at + 8), S32(r, at + 12));
            // Rectangles that are inverted or shrink to nothing at this resolution are left out.
            // `kept` counts the others and is also the place where the next one is written, so the
            // array has no gaps.
            if (device.right <= device.left || device.bottom <= device.top) continue;
            box = kept == 0 ? device
                            : RECT{std::min(box.left, device.left), std::min(box.top, device.top),
                                   std::max(box.right, device.right), std::max(box.bottom, device.bottom)};
            std::memcpy(data.data() + sizeof(RGNDATAHEADER) + size_t(kept) * sizeof(RECT), &device, sizeof(RECT));
            ++kept;
        }
        region->rdh.nCount = kept;
        region->rdh.nRgnSize = kept * static_cast<DWORD>(sizeof(RECT));
        region->rdh.rcBound = box;
        // Crossing regions can multiply their rectangles past what a region keeps: the clip
        // then takes the rectangle that bounds the region, which lets through a little more,
        // never less (a region to remove or to flip is not played then).
        const char* const kTooMany = "a clip of more rectangles than a clip keeps is clipped to the rectangle that bounds them";
        const bool boundable = mode == RGN_AND || mode == RGN_COPY || mode == RGN_OR;
        // With no rectangle left an empty region is made, so that an intersection or a copy clips
        // everything away, as the record asks, instead of being ignored.
        HRGN made = kept ? ExtCreateRegion(nullptr, static_cast<DWORD>(sizeof(RGNDATAHEADER) + kept * sizeof(RECT)), region)
                         : CreateRectRgn(0, 0, 0, 0);
        if (!made) {
            Note(0x10000 | kExtSelectClipRgn, kTooMany);
            if (!boundable) return true;
            made = CreateRectRgnIndirect(&box);
            if (!made) return true;
        }
        // The last error is cleared first because the test below tells a lack of room from other
        // failures by it, and an older value could be mistaken for this call's.
        SetLastError(0);
        if (ExtSelectClipRgn(m_dc, made, static_cast<int>(mode)) == ERROR_REGION &&
            GetLastError() == ERROR_NOT_ENOUGH_MEMORY) {
            Note(0x10000 | kExtSelectClipRgn, kTooMany);
            const HRGN bounds = boundable ? CreateRectRgnIndirect(&box) : nullptr;
            if (bounds) ExtSelectClipRgn(m_dc, bounds, static_cast<int>(mode));
            DeleteObject(bounds);
        }
        // ExtSelectClipRgn works on a copy of the region, so this handle is still the player's to
        // delete.
        DeleteObject(made);
        return true;
    }

    // ExtTextOutW as the record gives it, at its reference point or (TA_UPDATECP) the current
    // point, with its spacing, options and rectangle.
    bool TextOutRecord(std::span<const BYTE> r)
    {
        if (!Holds(r, 76)) return false;
        const LONG refX = S32(r, 36), refY = S32(r, 40);
        const DWORD chars = U32(r, 44), offString = U32(r, 48), options = U32(r, 52), offDx = U32(r, 72);
        const RECT box{S32(r, 56), S32(r, 60), S32(r, 64), S32(r, 68)};
        constexpr DWORD kPdy = 0x2000;
        if (chars == 0) return true;
        // Offsets count from the start of the record. Each is compared with the size before it is
        // subtracted, and the room is divided by the element size, so neither check can wrap or
        // overflow.
        if (offString > r.size() || chars > (r.size() - offString) / 2) return false;
        // With ETO_PDY the advances come in pairs of x and y, 8 bytes a character. Three
        // characters with offDx 100 are read at 100, 108 and 116, which picks the x of each pair.
        const size_t dxStep = (options & kPdy) ? 8 : 4;
        const bool haveDx = offDx != 0;
        if (haveDx && (offDx > r.size() || chars > (r.size() - offDx) / dxStep)) return false;
        if (!m_mapped) return true;
        std::u16string text;
        for (DWORD i = 0; i < chars; ++i)
            text.push_back(static_cast<char16_t>(r[offString + 2 * i] | (r[offString + 2 * i + 1] << 8)));
        // The advances along the line; those across it (ETO_PDY) are not drawn.
        std::vector<INT> dx;
        if (haveDx)
            for (DWORD i = 0; i < chars; ++i) dx.push_back(S32(r, offDx + i * dxStep));
        // An empty rectangle is passed as null, so clipping or filling options have nothing to
        // apply to.
        const bool hasBox = box.right > box.left && box.bottom > box.top;
        // The ETO_PDY flag is removed because `dx` now holds one number per character; with the
        // flag GDI would read two and run past the end. Without advances in the record, null lets
        // the font's own widths apply.
        Count(ExtTextOutW(m_dc, refX, refY, options & ~kPdy, hasBox ? &box : nullptr, text.c_str(), chars,
                          haveDx ? dx.data() : nullptr) != FALSE);
        return true;
    }

    // Bitmap records are left alone while the mapping is unusable, before they are even parsed.
    // The callee's error text is not passed on: a false result makes Play report the record's
    // position and kind.
    bool PlayBitmap(DWORD type, std::span<const BYTE> r)
    {
        if (!m_mapped) return true;
        CBitmapPlay play;
        std::string error;
        if (!PlayBitmapRecord(type, r, m_dc, &play, &error)) return false;
        if (!play.note.empty()) Note(0x20000 | type, play.note);
        if (play.called) Count(play.ok);
        return true;
    }

    // A path drawn, or made the clip: the DC answers FALSE when there is no path to take.
    void PathCall(BOOL ok)
    {
        // Callers clear the last error beforehand, so ERROR_CAN_NOT_COMPLETE here means this call
        // found no finished path. That is not counted at all, neither as played nor as failed.
        if (ok || GetLastError() != ERROR_CAN_NOT_COMPLETE) Count(ok != FALSE);
    }

    // Returns false when a record is too short or contradicts itself, which ends the page; a DC
    // call that fails does not. Fields begin at byte 8, after kind and size. Records that set
    // state are carried out even while m_mapped is false, so that the state is right once drawing
    // resumes.
    bool PlayRecord(DWORD type, std::span<const BYTE> r)
    {
        if (IsBitmapRecord(type)) return PlayBitmap(type, r);
        switch (type) {
        case kComment:
        case kSetIcmMode:
            return true;
        case kSetStretchBltMode:
            if (!Holds(r, 12)) return false;
            SetStretchBltMode(m_dc, static_cast<int>(U32(r, 8)));
            return true;
        case kSetBkMode:
        case kSetTextAlign:
        case kSetTextColor:
        case kSetBkColor: {
            if (!Holds(r, 12)) return false;
            const DWORD value = U32(r, 8);
            if (type == kSetBkMode) SetBkMode(m_dc, static_cast<int>(value));
            else if (type == kSetTextAlign) SetTextAlign(m_dc, value);
            else if (type == kSetTextColor) SetTextColor(m_dc, value & 0xFFFFFF);
            else SetBkColor(m_dc, value & 0xFFFFFF);
            return true;
        }
        case kExtTextOutW:
            return TextOutRecord(r);
        case kArc:
        case kArcTo:
        case kChord:
        case kPie:
            return ArcRecord(type, r);
        case kAngleArc: {
            if (!Holds(r, 28)) return false;
            // A sweep beyond a full turn is cut to one: 725 degrees becomes 360.
            if (m_mapped)
                Count(AngleArc(m_dc, S32(r, 8), S32(r, 12), U32(r, 16), F32(r, 20),
                               std::clamp(F32(r, 24), -360.0f, 360.0f)) != FALSE);
            return true;
        }
        case kRoundRect:
            if (!Holds(r, 32)) return false;
            if (m_mapped)
                Count(RoundRect(m_dc, S32(r, 8), S32(r, 12), S32(r, 16), S32(r, 20), S32(r, 24), S32(r, 28)) != FALSE);
            return true;
        case kSetArcDirection:
            if (!Holds(r, 12)) return false;
            SetArcDirection(m_dc, U32(r, 8) == AD_CLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
            return true;
        case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
        case kPolyBezier16: case kPolygon16: case kPolyline16: case kPolyBezierTo16: case kPolylineTo16:
            return PolyRecord(type, r);
        case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16:
            return PolyPolyRecord(type, r);
        case kSetWindowExt:
        case kSetWindowOrg:
        case kSetViewportExt:
        case kSetViewportOrg:
            if (!Holds(r, 16)) return false;
            if (type == kSetWindowExt) m_map.windowExt = SIZE{S32(r, 8), S32(r, 12)};
            else if (type == kSetWindowOrg) m_map.windowOrg = POINTL{S32(r, 8), S32(r, 12)};
            else if (type == kSetViewportExt) m_map.viewportExt = SIZE{S32(r, 8), S32(r, 12)};
            else m_map.viewportOrg = POINTL{S32(r, 8), S32(r, 12)};
            // The transform is renewed after each single change, because a metafile may draw
            // between two mapping records.
            ApplyMapping();
            return true;
        case kSetMapMode:
            if (!Holds(r, 12)) return false;
            m_map.mapMode = U32(r, 8);
            ApplyMapping();
            return true;
        case kSetPolyFillMode:
            if (!Holds(r, 12)) return false;
            SetPolyFillMode(m_dc, U32(r, 8) == WINDING ? WINDING : ALTERNATE);
            return true;
        case kSetRop2:
            if (!Holds(r, 12)) return false;
            SetROP2(m_dc, static_cast<int>(U32(r, 8) & 0xFF));
            return true;
        case kSetMiterLimit:
            if (!Holds(r, 12)) return false;
            SetMiterLimit(m_dc, static_cast<FLOAT>(U32(r, 8)), nullptr);
            return true;
        case kMoveTo:
            if (!Holds(r, 16)) return false;
            // The current point moves even under an unusable mapping; it draws nothing, so it is
            // not counted either.
            MoveToEx(m_dc, S32(r, 8), S32(r, 12), nullptr);
            return true;
        case kLineTo:
            if (!Holds(r, 16)) return false;
            if (m_mapped) Count(LineTo(m_dc, S32(r, 8), S32(r, 12)) != FALSE);
            return true;
        case kIntersectClipRect:
            if (!Holds(r, 24)) return false;
            if (m_mapped) IntersectClipRect(m_dc, S32(r, 8), S32(r, 12), S32(r, 16), S32(r, 20));
            return true;
        case kSaveDC:
            // The mapping is pushed only when the DC really saved, so both stacks keep the same
            // depth and a later restore takes matching levels from each.
            if (SaveDC(m_dc) > 0) m_mappings.push_back(m_map);
            return true;
        case kRestoreDC: {
            if (!Holds(r, 12)) return false;
            // Only levels that were saved are restored: a level below them (down to INT_MIN) is
            // refused before it is negated.
            const long long relative = S32(r, 8);
            // m_mappings does not hold the level that Play saved, so a page cannot restore past
            // its own start. Such a request, or a positive level, is passed over without ending
            // the page.
            if (relative >= 0 || -relative > static_cast<long long>(m_mappings.size())) return true;
            if (!RestoreDC(m_dc, static_cast<int>(relative))) return true;
            // With three levels saved and a restore of -2, keep is 1: the mapping of the second
            // save comes back, and it and the third are dropped.
            const size_t keep = m_mappings.size() - static_cast<size_t>(-relative);
            m_map = m_mappings[keep];
            m_mappings.resize(keep);
            // RestoreDC brings back the DC's own transform, but m_mapped still describes the
            // mapping just left, so it has to be worked out again.
            ApplyMapping();
            return true;
        }
        case kSetWorldTransform:
        case kModifyWorldTransform: {
            if (!Holds(r, type == kSetWorldTransform ? 32 : 36)) return false;
            const CMatrix x{F32(r, 8), F32(r, 12), F32(r, 16), F32(r, 20), F32(r, 24), F32(r, 28)};
            // A plain set is handled as mode 4 of the modify record; an unknown mode leaves the
            // world transform as it is.
            const DWORD mode = type == kSetWorldTransform ? 4 : U32(r, 32);
            if (mode == 1) m_map.world = CMatrix{};
            else if (mode == 2) m_map.world = x.Then(m_map.world);
            else if (mode == 3) m_map.world = m_map.world.Then(x);
            else if (mode == 4) m_map.world = x;
            ApplyMapping();
            return true;
        }
        case kSelectObject:
            if (!Holds(r, 12)) return false;
            return Select(U32(r, 8));
        case kSelectPalette:
        case kCreatePalette:
        case kSetPaletteEntries:
        case kResizePalette:
        case kRealizePalette:
            return PaletteRecord(type, r);
        case kCreatePen:
            return CreatePenRecord(r, false);
        case kExtCreatePen:
            return CreatePenRecord(r, true);
        case kCreateBrush:
            return CreateBrushRecord(r);
        case kCreateFont:
            return CreateFontRecord(r);
        case kDeleteObject: {
            if (!Holds(r, 12)) return false;
            const DWORD index = U32(r, 8);
            if (index == 0 || index >= m_handles) return false;
            Forget(index);
            return true;
        }
        case kEllipse:
        case kRectangle: {
            if (!Holds(r, 24)) return false;
            if (!m_mapped) return true;
            const int l = S32(r, 8), t = S32(r, 12), rt = S32(r, 16), b = S32(r, 20);
            Count((type == kEllipse ? Ellipse(m_dc, l, t, rt, b) : Rectangle(m_dc, l, t, rt, b)) != FALSE);
            return true;
        }
        case kBeginPath:
            BeginPath(m_dc);
            return true;
        case kEndPath:
            EndPath(m_dc);
            return true;
        case kAbortPath:
            AbortPath(m_dc);
            return true;
        case kCloseFigure:
            CloseFigure(m_dc);
            return true;
        case kFillPath:
        case kStrokePath:
        case kStrokeAndFillPath:
            if (!m_mapped) {
                // The path is dropped although it is not drawn, as a drawing call would have used
                // it up. Otherwise it would remain in the DC and could be filled by a later
                // record.
                AbortPath(m_dc);
                return true;
            }
            SetLastError(0);
            PathCall(type == kFillPath ? FillPath(m_dc) : type == kStrokePath ? StrokePath(m_dc) : StrokeAndFillPath(m_dc));
            return true;
        case kSelectClipPath: {
            if (!Holds(r, 12)) return false;
            const DWORD mode = U32(r, 8);
            SetLastError(0);
            // An unknown mode is played as an intersection. A missing path is passed over quietly;
            // another refusal is noted.
            if (SelectClipPath(m_dc, mode >= RGN_AND && mode <= RGN_COPY ? static_cast<int>(mode) : RGN_AND) == FALSE &&
                GetLastError() != ERROR_CAN_NOT_COMPLETE)
                Note(0x10000 | kSelectClipPath, "a clip path the device context refuses leaves the clip as it was");
            return true;
        }
        case kExtSelectClipRgn:
            return ClipRegionRecord(r);
        default:
            // An unknown kind is skipped and counted, not treated as malformed, so the rest of the
            // page is still drawn.
            Note(type, std::string(KindName(type)) + " (record kind " + std::to_string(type) + ") are not played");
            return true;
        }
    }

    HDC m_dc;
    LONG m_resolution;
    POINTL m_offset;
    // Keys already reported. The caller owns the set and can hand it to several pages, which is
    // what makes a message appear once for all of them.
    std::set<DWORD>* m_named;
    CEmfPlayback* m_playback;
    int m_saved = 0; // the DC's saved state of before the page
    DWORD m_handles = 0;
    double m_pixelToMm100X = 1, m_pixelToMm100Y = 1;
    CMapping m_map;
    bool m_mapped = true; // the DC holds the mapping in force
    // One mapping for each level the page has saved and not yet restored, oldest first.
    std::vector<CMapping> m_mappings;
    std::map<DWORD, CObject> m_objects;
    std::vector<HGDIOBJ> m_deleteLater;
};

} // namespace

bool PlayEmf(std::span<const BYTE> bytes, HDC dc, LONG resolution, POINTL offset, std::set<DWORD>* named,
             CEmfPlayback* playback, std::string* error)
{
    // 88 bytes reach to the end of the last header field that Play reads without a check of its
    // own, the height in millimetres at byte 84. `error` may be null; the other pointers may not.
    if (bytes.size() < 88 || !dc || !named || !playback) {
        if (error) *error = "no metafile";
        return false;
    }
    // The player lives for this one call, so the DC is restored and the page's objects are deleted
    // on return, whether playback succeeded or stopped at a bad record.
    CPlayer player(dc, resolution, offset, named, playback);
    return player.Play(bytes, error);
}

} // namespace plvhost
