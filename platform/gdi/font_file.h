#pragma once
// A TrueType font file read with FreeType: the one place of the project that includes
// FreeType's headers (font_file.cpp). Platform code only.
//
// GDI's text functions, the dialog manager's base units and later the print road's glyph
// download all measure through this class, so every metric of a face comes from one reading of
// its file. A file is opened once per process and kept (faces are few and small); every call is
// thread-safe (one lock per file, since a FreeType face serves one thread at a time).
//
// The file is outside input: FreeType checks its tables, and a file it refuses, or one without a
// Unicode character map or the "OS/2" and "hhea" tables that GDI's metrics need, does not open.

#include "platform/types.h"

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// The face-wide values of a font file, in font units.
struct CFontFileMetrics
{
    UINT unitsPerEm = 0;
    // "hhea": what FreeType reports as the face's ascender and descender (descender negative).
    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    int maxAdvance = 0;
    // "OS/2": the values GDI builds its text metrics from.
    UINT winAscent = 0;
    UINT winDescent = 0;
    int avgCharWidth = 0;
    UINT weightClass = 400;
    bool italic = false;
    bool fixedPitch = false;
    // The naming table (platform 3, Unicode): family (id 1), subfamily (id 2), full name (id 4);
    // FreeType's family and style names when the table lacks them.
    std::u16string family;
    std::u16string subfamily;
    std::u16string fullName;
    // The family class of the "OS/2" table's high byte (1..7 serif kinds, 8 sans serif, ...), 0
    // when it names none.
    int familyClass = 0;
    // "post": where an underline lies below the baseline (negative downwards) and how thick.
    int underlinePosition = 0;
    int underlineThickness = 0;
};

// A glyph rendered at one size: coverage 0..255 per pixel, rows top-down; `left` and `top` place
// its top-left pixel relative to the pen position on the baseline (top upwards).
struct CGlyphImage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<BYTE> coverage;
};

// One point of a glyph's outline in font units, y upwards: move, line and cubic Bezier points
// with the PT_ types of GDI's paths (print_core.h), the last point of a contour closing it.
struct CGlyphOutlinePoint
{
    double x = 0;
    double y = 0;
    BYTE type = 0;
};

class CFontFile
{
public:
    // The file at `hostPath`, opened at the first call and shared afterwards; null when it does
    // not exist or is no usable TrueType file (`*error`, when given: ERROR_FILE_NOT_FOUND or
    // ERROR_INVALID_DATA).
    static std::shared_ptr<CFontFile> Open(const std::string& hostPath, DWORD* error = nullptr);

    ~CFontFile();
    CFontFile(const CFontFile&) = delete;
    CFontFile& operator=(const CFontFile&) = delete;

    const std::string& HostPath() const { return m_path; }
    const CFontFileMetrics& Metrics() const { return m_metrics; }

    // The glyph of a code point; 0 (the missing glyph) when the face has none.
    UINT GlyphIndex(char32_t codePoint) const;
    // A glyph's advance width in font units ("hmtx"), unhinted; 0 for an index past the glyphs.
    UINT AdvanceUnits(UINT glyph) const;
    UINT GlyphCount() const { return m_glyphCount; }
    // The file's bytes, mapped read-only at the first call (as FreeType maps the file it reads)
    // and kept for every later one (every font made over the file shares them); empty when the
    // file cannot be read.
    std::span<const BYTE> FileBytes() const;
    // A glyph rendered at an em height of `emPixels`, smoothed or (`smooth` false) in one bit;
    // kept for later calls. An empty image for a glyph that cannot be rendered.
    std::shared_ptr<const CGlyphImage> Render(UINT glyph, int emPixels, bool smooth) const;
    // A glyph's outline mapped by `matrix` (device pixels per font unit, y pointing down in both:
    // a font-unit vector (x, y) lands at (x m[0] + y m[2], x m[1] + y m[3])) and rendered without
    // hinting, smoothed or in one bit; not kept. An empty image for a glyph that cannot be
    // rendered or a matrix beyond 4096 pixels an em.
    CGlyphImage RenderTransformed(UINT glyph, const double (&matrix)[4], bool smooth) const;
    // A glyph's unhinted outline in font units, quadratic curves raised to cubic ones; empty for
    // a glyph without contours (a blank) or one that cannot be loaded.
    std::vector<CGlyphOutlinePoint> Outline(UINT glyph) const;

private:
    struct CFace;
    CFontFile(std::string path, std::unique_ptr<CFace> face, CFontFileMetrics metrics, UINT glyphCount);

    std::string m_path;
    std::unique_ptr<CFace> m_face;
    CFontFileMetrics m_metrics;
    UINT m_glyphCount;
    mutable std::mutex m_lock;
    mutable std::map<UINT64, std::shared_ptr<const CGlyphImage>> m_glyphs;
    // Only the pages a reader touches are read in: a font file is most of a megabyte, and a job
    // reads its tables and the glyphs it prints.
    mutable const BYTE* m_bytes = nullptr;
    mutable size_t m_byteCount = 0;
    mutable bool m_bytesRead = false;
};
