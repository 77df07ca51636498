/*
 * Opens scalable font files through FreeType and answers metrics, glyph indexes, advances, glyph
 * images and outlines. Open keeps one object per path in a process-wide table that is not emptied,
 * so an opened font stays loaded. Two locks divide the work: the library's lock covers creating
 * and destroying faces, and each file's m_lock covers the use of its face and its lazily filled
 * caches. A face carries state (pixel size, transform, the glyph last loaded), so setting it up,
 * loading and copying the result must happen under one hold of m_lock.
 */
#include "platform/gdi/font_file.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include <map>

// Owns one FreeType face. It must be destroyed with the library's lock held, since the destructor
// calls into FreeType without taking it.
struct CFontFile::CFace
{
    FT_Face face = nullptr;
    ~CFace()
    {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// One library for the process; FreeType's own state is guarded by this lock, which every face
// creation and destruction takes.
struct CFreeType
{
    std::mutex lock;
    FT_Library library = nullptr;
    std::map<std::string, std::shared_ptr<CFontFile>> files;
};

CFreeType& FreeType()
{
    // Never destroyed: faces may be asked about from static destructors at exit.
    static CFreeType* ft = [] {
        auto* state = new CFreeType;
        // A failed start is remembered as a null library, which Open reports as
        // ERROR_NOT_ENOUGH_MEMORY.
        if (FT_Init_FreeType(&state->library) != 0) state->library = nullptr;
        return state;
    }();
    return *ft;
}

// The rendered glyph slot as coverage (one-bit pixels become 0 or 255).
void CopyGlyphImage(FT_GlyphSlot slot, CGlyphImage* image)
{
    const FT_Bitmap& b = slot->bitmap;
    image->left = slot->bitmap_left;
    image->top = slot->bitmap_top;
    image->width = static_cast<int>(b.width);
    image->rows = static_cast<int>(b.rows);
    image->coverage.assign(static_cast<size_t>(b.width) * b.rows, 0);
    for (unsigned y = 0; y < b.rows; ++y) {
        // FreeType's rows are b.pitch bytes apart and may be padded, while `coverage` is packed at
        // exactly `width` bytes a row.
        const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        for (unsigned x = 0; x < b.width; ++x) {
            BYTE v;
            // One-bit rows start at the highest bit: x = 9 is bit 6 of byte 1.
            if (b.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            else v = row[x];
            image->coverage[static_cast<size_t>(y) * b.width + x] = v;
        }
    }
}

// A name of the naming table in the Windows platform's Unicode encoding, US English preferred.
std::u16string SfntName(FT_Face face, FT_UShort nameId)
{
    std::u16string best;
    bool bestIsEnglish = false;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
        if (name.platform_id != TT_PLATFORM_MICROSOFT || name.name_id != nameId) continue;
        if (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_UCS_4) continue;
        std::u16string text;
        // The strings are big-endian UTF-16; an odd byte at the end is dropped.
        for (FT_UInt b = 0; b + 1 < name.string_len; b += 2)
            text.push_back(static_cast<char16_t>((name.string[b] << 8) | name.string[b + 1]));
        const bool english = name.language_id == 0x409;
        // The first usable name stands until a US English one replaces it, and a later name does
        // not displace that.
        if (best.empty() || (english && !bestIsEnglish)) {
            best = std::move(text);
            bestIsEnglish = english;
        }
    }
    return best;
}

} // namespace

CFontFile::CFontFile(std::string path, std::unique_ptr<CFace> face, CFontFileMetrics metrics, UINT glyphCount)
    : m_path(std::move(path)), m_face(std::move(face)), m_metrics(std::move(metrics)), m_glyphCount(glyphCount)
{
}

CFontFile::~CFontFile()
{
    CFreeType& ft = FreeType();
    std::lock_guard guard(ft.lock);
    // Released here explicitly: left to the member's own destruction, the face would go after the
    // guard had already given up the lock.
    m_face.reset();
    if (m_bytes) ::munmap(const_cast<BYTE*>(m_bytes), m_byteCount);
}

std::shared_ptr<CFontFile> CFontFile::Open(const std::string& hostPath, DWORD* error)
{
    CFreeType& ft = FreeType();
    // Held for the whole opening, so two threads asking for the same path get the same object.
    std::lock_guard guard(ft.lock);
    // A hit does not look at the disk again, so a file replaced later under the same path goes
    // unnoticed. Failures are not stored and are tried afresh.
    if (const auto it = ft.files.find(hostPath); it != ft.files.end()) return it->second;
    const auto fail = [&](DWORD code) -> std::shared_ptr<CFontFile> {
        if (error) *error = code;
        return nullptr;
    };
    struct stat st{};
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(ERROR_FILE_NOT_FOUND);
    if (!ft.library) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // Declared after the guard and so destroyed before it: on an early return the face is released
    // while the lock is still held.
    auto face = std::make_unique<CFace>();
    if (FT_New_Face(ft.library, hostPath.c_str(), 0, &face->face) != 0) {
        face->face = nullptr;
        return fail(ERROR_INVALID_DATA);
    }
    FT_Face f = face->face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Selecting the Unicode character map
    // here is what lets GlyphIndex pass code points straight to the face.
    if (!FT_IS_SFNT(f) || !FT_IS_SCALABLE(f) || !os2 || os2->version == 0xFFFF || !hhea || f->units_per_EM == 0 ||
        FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0)
        return fail(ERROR_INVALID_DATA);

    CFontFileMetrics m;
    m.unitsPerEm = f->units_per_EM;
    m.ascender = f->ascender;
    m.descender = f->descender;
    m.lineGap = hhea->Line_Gap;
    m.maxAdvance = hhea->advance_Width_Max;
    m.winAscent = os2->usWinAscent;
    m.winDescent = os2->usWinDescent;
    m.avgCharWidth = os2->xAvgCharWidth;
    m.weightClass = os2->usWeightClass;
    m.italic = (os2->fsSelection & 0x1) != 0 || (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    m.fixedPitch = FT_IS_FIXED_WIDTH(f);
    // The class is the high byte and the subclass the low one: 0x0805 gives 8.
    m.familyClass = (os2->sFamilyClass >> 8) & 0xFF;
    m.underlinePosition = f->underline_position;
    m.underlineThickness = f->underline_thickness;
    m.family = SfntName(f, TT_NAME_ID_FONT_FAMILY);
    m.subfamily = SfntName(f, TT_NAME_ID_FONT_SUBFAMILY);
    m.fullName = SfntName(f, TT_NAME_ID_FULL_NAME);
    // FreeType's own names fill in where the naming table has no usable entry.
    if (m.family.empty() && f->family_name) m.family = PlvUtf8ToUtf16(f->family_name);
    if (m.subfamily.empty() && f->style_name) m.subfamily = PlvUtf8ToUtf16(f->style_name);
    if (m.fullName.empty()) m.fullName = m.family;
    if (m.winAscent + m.winDescent == 0) return fail(ERROR_INVALID_DATA);

    std::shared_ptr<CFontFile> file(
        new CFontFile(hostPath, std::move(face), std::move(m), static_cast<UINT>(f->num_glyphs)));
    ft.files.emplace(hostPath, file);
    return file;
}

// Maps the file on first use and keeps the mapping until the destructor, so the returned span must
// not outlive this object.
std::span<const BYTE> CFontFile::FileBytes() const
{
    std::lock_guard guard(m_lock);
    if (m_bytesRead) return {m_bytes, m_byteCount};
    // Set before the attempt, so a failure is remembered too: later calls answer an empty span
    // without trying again.
    m_bytesRead = true;
    const int in = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {};
    struct stat st{};
    if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<size_t>(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
        if (mapped != MAP_FAILED) {
            m_bytes = static_cast<const BYTE*>(mapped);
            m_byteCount = size;
        }
    }
    ::close(in);
    return {m_bytes, m_byteCount};
}

UINT CFontFile::GlyphIndex(char32_t codePoint) const
{
    std::lock_guard guard(m_lock);
    // FreeType answers 0, the missing-glyph index, for a character the font does not have.
    return FT_Get_Char_Index(m_face->face, codePoint);
}

UINT CFontFile::AdvanceUnits(UINT glyph) const
{
    if (glyph >= m_glyphCount) return 0;
    std::lock_guard guard(m_lock);
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE makes the advance come in font units, independent of the pixel size last
    // set on the face.
    if (FT_Get_Advance(m_face->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    return static_cast<UINT>(advance);
}

std::shared_ptr<const CGlyphImage> CFontFile::Render(UINT glyph, int emPixels, bool smooth) const
{
    // The glyph fills the upper 32 bits, the size bits 1 to 31 and smoothing bit 0: glyph 3 at 16
    // pixels, smooth, is (3 << 32) | 33.
    const UINT64 key = (static_cast<UINT64>(glyph) << 32) | (static_cast<UINT64>(emPixels & 0x7FFFFFFF) << 1) |
                       (smooth ? 1u : 0u);
    std::lock_guard guard(m_lock);
    if (const auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    auto image = std::make_shared<CGlyphImage>();
    FT_Face f = m_face->face;
    const FT_Int32 load = FT_LOAD_RENDER | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (emPixels > 0 && emPixels <= 4096 && glyph < m_glyphCount &&
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(emPixels)) == 0 && FT_Load_Glyph(f, glyph, load) == 0) {
        CopyGlyphImage(f->glyph, image.get());
    }
    // An empty image is stored as well, so a glyph that cannot be rendered is tried once per key.
    // Callers get an image without coverage rather than null.
    m_glyphs.emplace(key, image);
    return image;
}

CGlyphImage CFontFile::RenderTransformed(UINT glyph, const double (&matrix)[4], bool smooth) const
{
    CGlyphImage image;
    const double em = m_metrics.unitsPerEm;
    // Bounds the bitmap that rendering may need: at 2048 units an em, no factor may exceed 2 in
    // size. Infinite and NaN values give an empty image.
    for (double v : matrix)
        if (!std::isfinite(v) || std::fabs(v) * em > 4096) return image;
    if (glyph >= m_glyphCount) return image;
    std::lock_guard guard(m_lock);
    FT_Face f = m_face->face;
    // One font unit a pixel, then the matrix; FreeType's y points up, so both y axes turn over.
    FT_Matrix m;
    // FreeType's matrix is 16.16 fixed point, so 0.5 becomes 32768. Turning over y on both input
    // and output negates the two mixed terms and leaves xx and yy alone.
    m.xx = static_cast<FT_Fixed>(std::lround(matrix[0] * 65536));
    m.xy = static_cast<FT_Fixed>(std::lround(-matrix[2] * 65536));
    m.yx = static_cast<FT_Fixed>(std::lround(-matrix[1] * 65536));
    m.yy = static_cast<FT_Fixed>(std::lround(matrix[3] * 65536));
    const FT_Int32 load = FT_LOAD_RENDER | FT_LOAD_NO_HINTING | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO) |
                          (smooth ? 0 : FT_LOAD_MONOCHROME);
    if (FT_Set_Pixel_Sizes(f, 0, m_metrics.unitsPerEm) == 0) {
        FT_Set_Transform(f, &m, nullptr);
        if (FT_Load_Glyph(f, glyph, load) == 0) {
            CopyGlyphImage(f->glyph, &image);
        }
        // The transform stays on the face until changed, so without this reset the next Render
        // would draw with it.
        FT_Set_Transform(f, nullptr, nullptr);
    }
    return image;
}

namespace {

// FreeType's outline walk into GDI's point kinds.
struct COutlineWalk
{
    std::vector<CGlyphOutlinePoint>* points;
    // The end of the last segment, which OutlineConic needs as its start point because FreeType
    // passes only the control and end points.
    double lastX = 0, lastY = 0;
    bool open = false;

    void Close()
    {
        // The close flag is added to the type of the contour's last point, so a final line of 0x02
        // becomes 0x03.
        if (open && !points->empty()) points->back().type |= 0x01;
        open = false;
    }
    void Add(double x, double y, BYTE type)
    {
        points->push_back(CGlyphOutlinePoint{x, y, type});
        lastX = x;
        lastY = y;
    }
};

int OutlineMove(const FT_Vector* to, void* user)
{
    auto* walk = static_cast<COutlineWalk*>(user);
    // FreeType does not announce the end of a contour, so each new one closes the one before;
    // Outline closes the last.
    walk->Close();
    walk->Add(to->x, to->y, 0x06);
    walk->open = true;
    return 0;
}

int OutlineLine(const FT_Vector* to, void* user)
{
    static_cast<COutlineWalk*>(user)->Add(to->x, to->y, 0x02);
    return 0;
}

int OutlineConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* walk = static_cast<COutlineWalk*>(user);
    const double x0 = walk->lastX, y0 = walk->lastY;
    const double cx = control->x, cy = control->y;
    const double x3 = to->x, y3 = to->y;
    // Raises the quadratic curve to a cubic one of the same shape: each control point lies two
    // thirds of the way from an end towards the conic's. Along one axis, start 0, control 30 and
    // end 60 give 20 and 40.
    walk->Add(x0 + (cx - x0) * 2 / 3, y0 + (cy - y0) * 2 / 3, 0x04);
    walk->Add(x3 + (cx - x3) * 2 / 3, y3 + (cy - y3) * 2 / 3, 0x04);
    walk->Add(x3, y3, 0x04);
    return 0;
}

int OutlineCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* walk = static_cast<COutlineWalk*>(user);
    walk->Add(c1->x, c1->y, 0x04);
    walk->Add(c2->x, c2->y, 0x04);
    walk->Add(to->x, to->y, 0x04);
    return 0;
}

} // namespace

std::vector<CGlyphOutlinePoint> CFontFile::Outline(UINT glyph) const
{
    std::vector<CGlyphOutlinePoint> points;
    if (glyph >= m_glyphCount) return points;
    std::lock_guard guard(m_lock);
    FT_Face f = m_face->face;
    // Without scaling, the points are in font units with y pointing up.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return points;
    // Zeroed shift and delta make FreeType pass the coordinates on unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = OutlineMove;
    funcs.line_to = OutlineLine;
    funcs.conic_to = OutlineConic;
    funcs.cubic_to = OutlineCubic;
    COutlineWalk walk{&points};
    if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &walk) != 0) {
        // A walk that stops midway would leave a partial shape, so the answer is empty instead.
        points.clear();
        return points;
    }
    walk.Close();
    return points;
}
