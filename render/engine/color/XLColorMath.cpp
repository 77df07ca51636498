/*
 * Builds colour transforms and applies them to rows of 8-bit pixels. A builder turns a colour
 * temperature or an ICC profile into three input curves plus either a fixed-point matrix or a
 * 17-point cube, and the pixel loop takes bytes through the curves, then the matrix or cube to
 * 12-bit linear values, then an sRGB table. The mode field is set last, so a failed build leaves a
 * transform that copies pixels unchanged. Brightness, saturation and contrast matrices and
 * dual-colour cubes are separate paths that work directly on code values. Three-channel pixels are
 * stored blue, green, red, while matrices and cubes are indexed red first.
 */
#include "render/engine/color/XLColorMath.h"

#include "render/engine/global_memory.h"
#include "render/engine/text_conversions.h"

#include "platform/fileapi.h"
#include "platform/handles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Matrix3 = std::array<double, 9>;

// XYZ (D65-relative) to linear sRGB.
constexpr Matrix3 kXyzToRgb = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};

// Linear RGB of the three colour temperatures to XYZ (rows X, Y, Z).
constexpr Matrix3 kRgbToXyz5000 = {0.4333, 0.3961, 0.1349, 0.2178, 0.7125, 0.0697, 0.0147, 0.0911, 0.7236};
// This is very nearly the inverse of kXyzToRgb, so at 6500 the combined matrix is close to
// identity and the result is shaped almost wholly by the gamma curve and the output encoding.
constexpr Matrix3 kRgbToXyz6500 = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
constexpr Matrix3 kRgbToXyz9300 = {0.3918, 0.3208, 0.2368, 0.2074, 0.7177, 0.0749, 0.0249, 0.1534, 1.2275};

// The white that every conversion here ends at.
constexpr double kRefX = 0.3127035830618893;
// kRefX and kRefY are chromaticities, so the third coordinate is 1 - x - y, about 0.3583. The kD50
// values below are instead X, Y, Z scaled to Y = 1, and the two forms cannot be exchanged.
constexpr double kRefY = 0.32902313032606195;
// The connection space's own white.
constexpr double kD50X = 0.9642, kD50Y = 1.0, kD50Z = 0.8249;

// Matrices are row-major and act on column vectors, so in Multiply(a, b) the step b is applied to
// a colour first and a second.
Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

// Uses the adjugate divided by the determinant. A determinant near zero returns false and leaves
// *out untouched.
bool Invert(const Matrix3& m, Matrix3* out)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (std::fabs(det) < 1e-12) return false;
    const double inv = 1.0 / det;
    *out = {(m[4] * m[8] - m[5] * m[7]) * inv, (m[2] * m[7] - m[1] * m[8]) * inv, (m[1] * m[5] - m[2] * m[4]) * inv,
            (m[5] * m[6] - m[3] * m[8]) * inv, (m[0] * m[8] - m[2] * m[6]) * inv, (m[2] * m[3] - m[0] * m[5]) * inv,
            (m[3] * m[7] - m[4] * m[6]) * inv, (m[1] * m[6] - m[0] * m[7]) * inv, (m[0] * m[4] - m[1] * m[3]) * inv};
    return true;
}

// The adaptation from a white (X, Y, Z) to the reference white, by scaling in a space of three
// primaries given as chromaticities. A white it cannot use leaves colours unadapted.
Matrix3 WhiteAdaptation(double X, double Y, double Z)
{
    const Matrix3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Each column holds one primary's x, y and z, with z written as 1 - x - y. Multiplying by p
    // therefore goes from primary amounts to XYZ, and its inverse q goes back.
    const Matrix3 p = {0.7465, -5.9428, 0.1748, 0.2535, 6.914, 0.0044, 1 - 0.7465 - 0.2535, 1 + 5.9428 - 6.914,
                       1 - 0.1748 - 0.0044};
    Matrix3 q{};
    const double sum = X + Y + Z;
    if (!Invert(p, &q) || !(std::fabs(sum) > 1e-12)) return identity;
    const double xw = X / sum, yw = Y / sum;
    for (int row = 0; row < 3; ++row) {
        const double q0 = q[row * 3], q1 = q[row * 3 + 1], q2 = q[row * 3 + 2];
        // This is row q applied to the white's chromaticity (xw, yw, 1 - xw - yw), regrouped so
        // that z need not be computed. It is divided by below, hence the test for zero.
        const double den = (q0 - q2) * xw + (q1 - q2) * yw + q2;
        if (std::fabs(den) < 1e-12) return identity;
        // The factor takes the source white, scaled to Y = 1, onto the reference white, also at Y
        // = 1. The yw / kRefY part cancels the different scales of the two chromaticities; without
        // it the adaptation would change brightness as well as hue.
        const double k = ((q1 - q2) * kRefY + (q0 - q2) * kRefX + q2) / den * yw / kRefY;
        for (int c = 0; c < 3; ++c) q[row * 3 + c] *= k;
    }
    // Read from right to left: q, whose rows are now scaled, turns XYZ into adjusted primary
    // amounts, and p turns those back into XYZ.
    return Multiply(p, q);
}

// Converts to 16.16 fixed point, so 1.0 becomes 65536 and -0.4986 becomes -32676. Out-of-range
// values saturate, and the negated comparison sends NaN to the minimum instead of into an
// undefined cast.
LONG Fixed(double v)
{
    const double scaled = v * 65536.0;
    if (!(scaled > -2147483648.0)) return LONG{-2147483647 - 1};
    if (!(scaled < 2147483647.0)) return 0x7FFFFFFF;
    return static_cast<LONG>(scaled); // truncated towards zero
}

void SetMatrix(XLColorTransform* t, const Matrix3& m)
{
    for (int i = 0; i < 9; ++i) t->matrix[i] = Fixed(m[i]);
}

// gamma10 is ten times the exponent, so 22 selects 2.2. The tables are built once, on the first
// call, and live until the program ends, so callers must not free the result. An unlisted value
// gives null, which the caller has to check.
const WORD* GammaCurve(LONG gamma10)
{
    static const auto curves = [] {
        std::array<std::array<WORD, 256>, 5> c{};
        const double gammas[5] = {1.0, 1.4, 1.8, 2.2, 2.6};
        for (int g = 0; g < 5; ++g)
            for (int i = 0; i < 256; ++i)
                c[g][i] = static_cast<WORD>(std::lround(65535.0 * std::pow(i / 255.0, gammas[g])));
        return c;
    }();
    switch (gamma10) {
    case 10: return curves[0].data();
    case 14: return curves[1].data();
    case 18: return curves[2].data();
    case 22: return curves[3].data();
    case 26: return curves[4].data();
    default: return nullptr;
    }
}

// 12-bit linear to 8-bit sRGB code values.
const BYTE* OutputEncoding()
{
    // The index is a 12-bit linear value and must stay within 0 to 4095. Entry 12 is still on the
    // straight segment: 12 / 4095 is 0.00293, times 12.92 and 255 gives 9.65, stored as 10.
    static const auto table = [] {
        std::array<BYTE, 4096> t{};
        for (int i = 0; i < 4096; ++i) {
            const double v = i / 4095.0;
            const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
            t[i] = static_cast<BYTE>(std::lround(255.0 * std::clamp(s, 0.0, 1.0)));
        }
        return t;
    }();
    return table.data();
}

// Tetrahedral interpolation in a cube whose corners `corner(dr, dg, db, k)` gives, with 12-bit
// fractions; the weighted sum (weights in 1/4096) shifted right by 16.
template <typename Corner> void Tetrahedral(LONG fr, LONG fg, LONG fb, const Corner& corner, LONGLONG* out)
{
    // The path runs from corner (0,0,0) to (1,1,1), stepping first along the axis with the largest
    // fraction, then the middle one, then the smallest. Corner a is the position after one step
    // and b after two.
    int a[3], b[3]; // the second and third corners of the tetrahedron
    LONG w0, w1, w2, w3;
    // The weights are the gaps between the sorted fractions, so none is negative and they add up
    // to 4096. For fr = 3000, fg = 1000, fb = 2000 the path is red, blue, green and the weights
    // are 1096, 1000, 1000, 1000. When two fractions tie, the corner on which the branches differ
    // has weight zero, so either branch gives the same result.
    if (fr >= fg) {
        if (fg >= fb) {
            a[0] = 1, a[1] = 0, a[2] = 0, b[0] = 1, b[1] = 1, b[2] = 0;
            w0 = 4096 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
        } else if (fr >= fb) {
            a[0] = 1, a[1] = 0, a[2] = 0, b[0] = 1, b[1] = 0, b[2] = 1;
            w0 = 4096 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
        } else {
            a[0] = 0, a[1] = 0, a[2] = 1, b[0] = 1, b[1] = 0, b[2] = 1;
            w0 = 4096 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
        }
    } else if (fb >= fg) {
        a[0] = 0, a[1] = 0, a[2] = 1, b[0] = 0, b[1] = 1, b[2] = 1;
        w0 = 4096 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
    } else if (fb >= fr) {
        a[0] = 0, a[1] = 1, a[2] = 0, b[0] = 0, b[1] = 1, b[2] = 1;
        w0 = 4096 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
    } else {
        a[0] = 0, a[1] = 1, a[2] = 0, b[0] = 1, b[1] = 1, b[2] = 0;
        w0 = 4096 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
    }
    // Twelve bits of the shift remove the weights and four more reduce 16-bit corners to 12 bits:
    // four corners of 65535 give 65535 * 4096 >> 16 = 4095. The products are 64-bit because corner
    // values may be negative or exceed 16 bits when they come from a matrix.
    for (int k = 0; k < 3; ++k)
        out[k] = (LONGLONG{w0} * corner(0, 0, 0, k) + LONGLONG{w1} * corner(a[0], a[1], a[2], k) +
                  LONGLONG{w2} * corner(b[0], b[1], b[2], k) + LONGLONG{w3} * corner(1, 1, 1, k)) >>
                 16;
}

// Blue varies fastest and red slowest, with three words per node. Node (1, 2, 3) starts at ((1 *
// 17 + 2) * 17 + 3) * 3 = 978. The code that fills the tables and the code that reads them both
// depend on this order.
size_t LutIndex(int r, int g, int b)
{
    return ((static_cast<size_t>(r) * kXLLutPoints + g) * kXLLutPoints + b) * 3;
}

// A 17^3 table at 16-bit inputs: 12-bit results.
void LookUp(const WORD* lut, unsigned r, unsigned g, unsigned b, LONGLONG* out)
{
    // The top four bits choose the cell and the low twelve the position in it. Inputs must not
    // exceed 0xFFFF: the cell is then at most 15, so the far corner is node 16, the last one in
    // the table. An input of 0xFFFF falls in cell 15 with fraction 4095.
    const int i = static_cast<int>(r >> 12), j = static_cast<int>(g >> 12), k = static_cast<int>(b >> 12);
    Tetrahedral(static_cast<LONG>(r & 0xFFF), static_cast<LONG>(g & 0xFFF), static_cast<LONG>(b & 0xFFF),
                [&](int dr, int dg, int db, int c) { return LONG{lut[LutIndex(i + dr, j + dg, k + db) + c]}; },
                out);
}

// Big-endian numbers of a profile.
DWORD U32(const BYTE* p)
{
    return (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | p[3];
}
WORD U16(const BYTE* p)
{
    return static_cast<WORD>((p[0] << 8) | p[1]);
}
// The cast to a signed type comes before the division, so 0x00010000 reads as 1.0 and 0xFFFF8000
// as -0.5.
double S15Fixed16(const BYTE* p)
{
    return static_cast<LONG>(U32(p)) / 65536.0;
}
bool Sig(const BYTE* p, const char* s)
{
    return std::memcmp(p, s, 4) == 0;
}

// One tag of the profile, its bytes checked to lie inside the profile.
struct CTag
{
    // Null means the profile has no such tag. The pointer borrows from the profile's buffer, so a
    // tag may be used only while that buffer exists.
    const BYTE* data = nullptr;
    size_t size = 0;
};

struct CXyz
{
    double X, Y, Z;
};

bool ReadXyz(const CTag& tag, CXyz* xyz)
{
    // The type signature takes four bytes and the next four are skipped, so three four-byte
    // numbers starting at offset 8 need 20 bytes in all.
    if (!tag.data || tag.size < 20 || !Sig(tag.data, "XYZ ")) return false;
    *xyz = {S15Fixed16(tag.data + 8), S15Fixed16(tag.data + 12), S15Fixed16(tag.data + 16)};
    return std::isfinite(xyz->X) && std::isfinite(xyz->Y) && std::isfinite(xyz->Z);
}

bool ReadCurve(const CTag& tag, WORD* curve)
{
    if (!tag.data || tag.size < 12 || !Sig(tag.data, "curv")) return false;
    const DWORD count = U32(tag.data + 8);
    // Dividing the room left in the tag, rather than multiplying count by 2, keeps a huge count
    // from wrapping around and passing the test. It also bounds the allocation below.
    if (count > (tag.size - 12) / 2) return false;
    std::vector<WORD> entries(count);
    for (DWORD i = 0; i < count; ++i) entries[i] = U16(tag.data + 12 + 2 * i);
    XLCurveFromTrc(entries.data(), count, curve);
    return true;
}

// The parts of a colour-table tag ("mft1" or "mft2") with three inputs and three outputs.
struct CLutTag
{
    bool wide = false;
    int grid = 0;
    DWORD inEntries = 0, outEntries = 0;
    const BYTE* inTables = nullptr;
    const BYTE* clut = nullptr;
    const BYTE* outTables = nullptr;
};

// Checks the header and the total size, then points into the three consecutive blocks: input
// tables, colour grid, output tables. Nothing is copied, so the result is valid only as long as
// the profile's bytes are.
bool ReadLutTag(const CTag& tag, CLutTag* lut)
{
    if (!tag.data || tag.size < 48) return false;
    const BYTE* d = tag.data;
    if (Sig(d, "mft2")) lut->wide = true;
    else if (!Sig(d, "mft1")) return false;
    if (d[8] != 3 || d[9] != 3) return false;
    lut->grid = d[10];
    // Interpolation needs two grid points per axis. XLInterpolateLut8 and XLInterpolateLut16
    // return without writing for a smaller grid, which would leave BuildLut reading unset values.
    if (lut->grid < 2) return false;
    size_t at = 48;
    if (lut->wide) {
        if (tag.size < 52) return false;
        // The wide form stores its table lengths after the 48 common header bytes, so its data
        // starts at 52. The byte form has no such fields, and its tables hold 256 entries each.
        lut->inEntries = U16(d + 48);
        lut->outEntries = U16(d + 50);
        if (lut->inEntries < 2 || lut->inEntries > 4096 || lut->outEntries < 2 || lut->outEntries > 4096) return false;
        at = 52;
    } else {
        lut->inEntries = lut->outEntries = 256;
    }
    const size_t unit = lut->wide ? 2 : 1;
    const ULONGLONG grid = static_cast<ULONGLONG>(lut->grid);
    const ULONGLONG inBytes = 3ull * lut->inEntries * unit, clutBytes = grid * grid * grid * 3 * unit,
                    outBytes = 3ull * lut->outEntries * unit;
    if (at + inBytes + clutBytes + outBytes > tag.size) return false;
    lut->inTables = d + at;
    lut->clut = lut->inTables + inBytes;
    lut->outTables = lut->clut + clutBytes;
    return true;
}

// Table entries of channel `c` as 16-bit values.
std::vector<WORD> Channel(const BYTE* tables, DWORD entries, int c, bool wide)
{
    // Bytes are scaled by 256, not 257, so 255 becomes 65280. BuildLut's Lab decoding relies on
    // this: 65280 / 652.8 is L = 100, and a byte of 128 gives 32768 / 256 - 128 = 0 for a or b.
    std::vector<WORD> v(entries);
    for (DWORD i = 0; i < entries; ++i)
        v[i] = wide ? U16(tables + (static_cast<size_t>(c) * entries + i) * 2)
                    : static_cast<WORD>(tables[static_cast<size_t>(c) * entries + i] * 256);
    return v;
}

void Clamp01(double* v)
{
    // Written as a negated test so that NaN also becomes 0.
    if (!(*v > 0.0)) *v = 0.0;
    if (*v > 1.0) *v = 1.0;
}

// Resamples the profile's grid into a 17-point cube of linear RGB, so that the Lab or XYZ
// arithmetic and the white adaptation run once per node instead of once per pixel. The input
// tables are not folded into the cube; they become the transform's curves and are applied to each
// pixel before the lookup. The caller must have released any earlier cube, because t->lut is
// overwritten here.
int BuildLut(XLColorTransform* t, const CLutTag& tag, const CXyz& white, bool lab)
{
    std::vector<WORD> out[3];
    for (int c = 0; c < 3; ++c) {
        const std::vector<WORD> in = Channel(tag.inTables, tag.inEntries, c, tag.wide);
        XLResampleTable(in.data(), tag.inEntries, t->curves[c], 256);
        const std::vector<WORD> o = Channel(tag.outTables, tag.outEntries, c, tag.wide);
        out[c].resize(4096);
        // Stretching the output tables to 4096 entries lets the node loop index them directly with
        // a 16-bit value divided by 16.
        XLResampleTable(o.data(), tag.outEntries, out[c].data(), 4096);
    }
    const Matrix3 v = Multiply(kXyzToRgb, WhiteAdaptation(white.X, white.Y, white.Z));
    auto* lut = static_cast<WORD*>(XLAllocZero(kXLLutEntries * 3 * sizeof(WORD)));
    if (!lut) return kXLIccNoMemory;
    for (int i = 0; i < kXLLutPoints; ++i)
        for (int j = 0; j < kXLLutPoints; ++j)
            for (int k = 0; k < kXLLutPoints; ++k) {
                const double at[3] = {i / 16.0, j / 16.0, k / 16.0};
                double pcs[3];
                if (tag.wide) XLInterpolateLut16(tag.clut, tag.grid, at, pcs);
                else XLInterpolateLut8(tag.clut, tag.grid, at, pcs);
                double o[3];
                for (int c = 0; c < 3; ++c) {
                    const int index = std::clamp(static_cast<int>(pcs[c] / 16.0), 0, 4095);
                    o[c] = out[c][index];
                }
                double X, Y, Z;
                if (lab) {
                    // Undoes the profile's Lab encoding: 32640 decodes to L = 50, for which h is
                    // 66 / 116 = 0.569 and Y is its cube, 0.184. Below L = 8 the cube gives way to
                    // a straight line, and h is recomputed to match, since X and Z are derived
                    // from it.
                    const double L = o[0] / 652.8, a = o[1] / 256.0 - 128.0, b = o[2] / 256.0 - 128.0;
                    double h = (L + 16.0) / 116.0;
                    if (L >= 8.0) {
                        Y = h * h * h;
                    } else {
                        Y = L / 903.29;
                        h = 7.787 * L / 903.29 + 16.0 / 116.0;
                    }
                    const double p = a / 500.0 + h, q = h - b / 200.0;
                    X = p > 0.206893 ? p * p * p : (p - 16.0 / 116.0) / 7.787;
                    Z = q > 0.206893 ? q * q * q : (q - 16.0 / 116.0) / 7.787;
                    X *= kD50X, Y *= kD50Y, Z *= kD50Z;
                } else {
                    // In the XYZ encoding 32768 stands for 1.0, so values just under 2 can be
                    // represented.
                    X = o[0] / 32768.0, Y = o[1] / 32768.0, Z = o[2] / 32768.0;
                }
                // The connection space is relative to its own white. This rescaling moves that
                // white onto the profile's white point, which is the white the adaptation in v
                // expects. Y needs no divisor because kD50Y is 1.
                X *= white.X / kD50X;
                Y *= white.Y;
                Z *= white.Z / kD50Z;
                WORD* entry = lut + LutIndex(i, j, k);
                for (int c = 0; c < 3; ++c) {
                    const double rgb = (v[c * 3] * X + v[c * 3 + 1] * Y + v[c * 3 + 2] * Z) * 65535.0;
                    // Anything below 1 is stored as 0, and the negated test catches negative
                    // values and NaN before the cast. Colours outside the sRGB range are therefore
                    // clipped at the nodes, before interpolation.
                    entry[c] = !(rgb >= 1.0) ? WORD{0} : rgb >= 65535.0 ? WORD{65535} : static_cast<WORD>(rgb);
                }
            }
    // The transform owns the cube from here on, and XLFreeColorTransform releases it.
    t->lut = lut;
    t->mode = kXLTransformLut;
    return 0;
}

// The floating-point counterpart of Tetrahedral for a profile's own grid of any size, with the
// first coordinate varying slowest. Table entries are read as 16-bit values and the result is
// rounded to a whole number.
template <bool Wide> void InterpolateLut(const BYTE* table, int grid, const double* at, double* out)
{
    auto entry = [&](int i, int j, int k, int c) -> double {
        const size_t index = ((static_cast<size_t>(i) * grid + j) * grid + k) * 3 + c;
        return Wide ? U16(table + index * 2) : table[index] * 256.0;
    };
    int cell[3], upper[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
        double t = at[a];
        Clamp01(&t);
        const double p = t * (grid - 1);
        // With a grid of 9 and a coordinate of 5/16, p is 2.5, so the cell is 2, the upper node 3
        // and the fraction 0.5. At a coordinate of 1 the cell is the last node itself, and the
        // upper node is held there so that nothing past the table is read.
        cell[a] = std::min(static_cast<int>(p), grid - 1);
        upper[a] = cell[a] >= grid - 1 ? cell[a] : cell[a] + 1;
        f[a] = p - cell[a];
    }
    auto corner = [&](int dr, int dg, int db, int c) {
        return entry(dr ? upper[0] : cell[0], dg ? upper[1] : cell[1], db ? upper[2] : cell[2], c);
    };
    // The tetrahedron holding the point, by the order of the fractions.
    const double fr = f[0], fg = f[1], fb = f[2];
    // The same six orderings as in Tetrahedral, with weights that sum to 1. Each weight is the gap
    // between neighbouring fractions in sorted order.
    for (int c = 0; c < 3; ++c) {
        double v;
        if (fr >= fg && fg >= fb)
            v = (1 - fr) * corner(0, 0, 0, c) + (fr - fg) * corner(1, 0, 0, c) + (fg - fb) * corner(1, 1, 0, c) +
                fb * corner(1, 1, 1, c);
        else if (fr >= fb && fb >= fg)
            v = (1 - fr) * corner(0, 0, 0, c) + (fr - fb) * corner(1, 0, 0, c) + (fb - fg) * corner(1, 0, 1, c) +
                fg * corner(1, 1, 1, c);
        else if (fb >= fr && fr >= fg)
            v = (1 - fb) * corner(0, 0, 0, c) + (fb - fr) * corner(0, 0, 1, c) + (fr - fg) * corner(1, 0, 1, c) +
                fg * corner(1, 1, 1, c);
        else if (fb >= fg && fg >= fr)
            v = (1 - fb) * corner(0, 0, 0, c) + (fb - fg) * corner(0, 0, 1, c) + (fg - fr) * corner(0, 1, 1, c) +
                fr * corner(1, 1, 1, c);
        else if (fg >= fb && fb >= fr)
            v = (1 - fg) * corner(0, 0, 0, c) + (fg - fb) * corner(0, 1, 0, c) + (fb - fr) * corner(0, 1, 1, c) +
                fr * corner(1, 1, 1, c);
        else
            v = (1 - fg) * corner(0, 0, 0, c) + (fg - fr) * corner(0, 1, 0, c) + (fr - fb) * corner(1, 1, 0, c) +
                fb * corner(1, 1, 1, c);
        out[c] = std::floor(v + 0.5);
    }
}

// The printing colours of the dual-colour tables (red, green, blue, cyan, magenta, yellow): the
// colour a fully saturated input becomes.
constexpr BYTE kDualColors[6][3] = {{255, 1, 11},   {48, 255, 22}, {5, 70, 253},
                                    {26, 127, 105}, {126, 10, 127}, {126, 127, 5}};
// The first colour of the second variant, whose shades follow the input's lightness.
constexpr BYTE kDualRedShade[3] = {255, 32, 77};

} // namespace

// Accepts 5000, 6500 and 9300 with the gammas known to GammaCurve; anything else returns -1. The
// mode is cleared first, so a refused request leaves t copying pixels unchanged rather than using
// its previous settings.
int XLBuildTemperatureMatrix(XLColorTransform* t, LONG kelvin, LONG gamma10)
{
    if (!t) return -1;
    t->mode = kXLTransformNone;
    t->nearWhite = 0;
    const Matrix3* m = kelvin == 5000 ? &kRgbToXyz5000 : kelvin == 6500 ? &kRgbToXyz6500
                                                     : kelvin == 9300 ? &kRgbToXyz9300
                                                                      : nullptr;
    const WORD* curve = GammaCurve(gamma10);
    if (!m || !curve) return -1;
    for (auto& c : t->curves) std::memcpy(c, curve, sizeof c);
    SetMatrix(t, Multiply(kXyzToRgb, *m));
    if (kelvin != 6500) {
        // Near white the matrix would tint paper white; the cube's corners hold white there.
        for (int corner = 0; corner < 8; ++corner) {
            // Bits 0, 1 and 2 of the corner number select the high end for red, green and blue,
            // the same numbering XLConvertPixels uses to read them. The shift by 14 keeps corners
            // at 16-bit scale, as Tetrahedral expects.
            const LONGLONG in[3] = {corner & 1 ? 0xFFFF : 0xEFFF, corner & 2 ? 0xFFFF : 0xEFFF,
                                    corner & 4 ? 0xFFFF : 0xEFFF};
            for (int k = 0; k < 3; ++k)
                t->corners[corner][k] = static_cast<LONG>(
                    ((t->matrix[k * 3] >> 2) * in[0] + (t->matrix[k * 3 + 1] >> 2) * in[1] +
                     (t->matrix[k * 3 + 2] >> 2) * in[2]) >>
                    14);
        }
        // Only the all-high corner is forced to white. Its weight is the smallest of the three
        // fractions, which is zero when any channel sits at 0xF000, so the correction starts from
        // nothing at the cube's lower faces and joins the plain matrix result without a visible
        // step.
        for (int k = 0; k < 3; ++k) t->corners[7][k] = 0xFFFF;
        t->nearWhite = 1;
    }
    t->mode = kXLTransformMatrix;
    return 0;
}

// The number of entries decides their meaning: none is a straight line (255 * 257 = 65535), one is
// a gamma exponent in 1/256 units (563 means about 2.2), and more are samples of the curve. The
// output must have room for 256 words.
void XLCurveFromTrc(const WORD* entries, DWORD count, WORD* curve)
{
    if (!curve) return;
    if (count == 0 || !entries) {
        for (int i = 0; i < 256; ++i) curve[i] = static_cast<WORD>(i * 257);
    } else if (count == 1) {
        const double gamma = entries[0] / 256.0;
        for (int i = 0; i < 256; ++i) {
            double v = std::pow(i / 255.0, gamma);
            Clamp01(&v);
            curve[i] = static_cast<WORD>(v * 65535.0);
        }
    } else if (count == 256) {
        std::memcpy(curve, entries, 256 * sizeof(WORD));
    } else {
        XLResampleTable(entries, count, curve, 256);
    }
}

// Linear resampling that copies both end points exactly. Going from 3 entries to 5, output 1 lies
// at 1 * 2 / 4 = 0.5, halfway between the first two inputs. The fraction is truncated, not
// rounded.
void XLResampleTable(const WORD* in, DWORD n, WORD* out, DWORD m)
{
    if (!in || !out || n < 1 || m < 1) return;
    if (n == 1 || m == 1) {
        for (DWORD i = 0; i < m; ++i) out[i] = in[0];
        return;
    }
    out[0] = in[0];
    out[m - 1] = in[n - 1];
    for (DWORD i = 1; i + 1 < m; ++i) {
        const double p = static_cast<double>(i) * (n - 1) / (m - 1);
        // The cap at n - 2 keeps in[k + 1] inside the table even if rounding pushes the position
        // up to the last entry.
        const DWORD k = std::min<DWORD>(static_cast<DWORD>(p), n - 2);
        const double f = p - k;
        out[i] = static_cast<WORD>(in[k] + (static_cast<double>(in[k + 1]) - in[k]) * f);
    }
}

// Takes one of two routes: a scanner profile with a colour table and a white point becomes a cube,
// and the rest need three curves, three colorants and a white point, which become a matrix. t must
// be initialised beforehand, because its old cube is released first; after that, every error
// return leaves t in pass-through mode. Nothing in t points into data afterwards.
int XLParseIccProfile(XLColorTransform* t, const BYTE* data, size_t size)
{
    if (!t) return kXLIccReadError;
    XLFreeColorTransform(t);
    // 132 bytes cover the 128-byte header and the tag count that follows it.
    if (!data || size < 132) return kXLIccReadError;
    if (!Sig(data + 36, "acsp") && !Sig(data + 36, "nicc")) return kXLIccNotProfile;
    if (!Sig(data + 16, "RGB ")) return kXLIccWrongSpace;
    const bool xyz = Sig(data + 20, "XYZ "), lab = Sig(data + 20, "Lab ");
    if (!xyz && !lab) return kXLIccMissingTags;
    const bool monitor = Sig(data + 12, "mntr"), scanner = Sig(data + 12, "scnr");
    // Monitor profiles are accepted only with XYZ as their connection space, scanner profiles with
    // either XYZ or Lab.
    if (!(monitor && xyz) && !scanner) return kXLIccWrongSpace;
    const DWORD count = U32(data + 128);
    if (count > (size - 132) / 12) return kXLIccReadError;
    CTag a2b0, trc[3], colorant[3], white;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* entry = data + 132 + static_cast<size_t>(i) * 12;
        // The offset is compared with size before it is subtracted, since size - offset would wrap
        // around for an offset beyond the end.
        const DWORD offset = U32(entry + 4), length = U32(entry + 8);
        CTag* tag = Sig(entry, "A2B0") ? &a2b0 : Sig(entry, "rTRC") ? &trc[0] : Sig(entry, "gTRC") ? &trc[1]
                  : Sig(entry, "bTRC") ? &trc[2] : Sig(entry, "rXYZ") ? &colorant[0]
                  : Sig(entry, "gXYZ") ? &colorant[1] : Sig(entry, "bXYZ") ? &colorant[2]
                  : Sig(entry, "wtpt") ? &white : nullptr;
        // Tags not used here are skipped before their position is checked, so a bad entry among
        // them does not reject the profile. If a used tag appears twice, the later one wins.
        if (!tag) continue;
        // A tag that lies outside the profile cannot be read.
        if (offset > size || length > size - offset) return kXLIccReadError;
        *tag = CTag{data + offset, length};
    }
    CXyz wp{};
    if (scanner && a2b0.data && white.data) {
        CLutTag lut;
        if (!ReadXyz(white, &wp) || !ReadLutTag(a2b0, &lut)) return kXLIccReadError;
        return BuildLut(t, lut, wp, lab);
    }
    for (const CTag* tag : {&trc[0], &trc[1], &trc[2], &colorant[0], &colorant[1], &colorant[2], &white})
        if (!tag->data) return kXLIccMissingTags;
    // A scanner profile without a usable table can reach this point with Lab as its space, but the
    // colorant matrix below works in XYZ only.
    if (!xyz) return kXLIccMissingTags;
    CXyz c[3];
    if (!ReadXyz(white, &wp) || !ReadXyz(colorant[0], &c[0]) || !ReadXyz(colorant[1], &c[1]) ||
        !ReadXyz(colorant[2], &c[2]))
        return kXLIccReadError;
    // The curves are read into a local array so that t is not modified until all tags have proved
    // readable.
    WORD curves[3][256];
    for (int k = 0; k < 3; ++k)
        if (!ReadCurve(trc[k], curves[k])) return kXLIccReadError;
    Matrix3 u = {c[0].X, c[1].X, c[2].X, c[0].Y, c[1].Y, c[2].Y, c[0].Z, c[1].Z, c[2].Z};
    const double whites[3] = {wp.X, wp.Y, wp.Z};
    // Scales each row so that full red, green and blue together give exactly the profile's white.
    // If the X colorants add up to 0.9642 and the white's X is 0.9505, that row is multiplied by
    // 0.9858. A row summing to nearly zero cannot be scaled and is refused.
    for (int row = 0; row < 3; ++row) {
        const double sum = u[row * 3] + u[row * 3 + 1] + u[row * 3 + 2];
        if (std::fabs(sum) < 1e-12) return kXLIccReadError;
        for (int col = 0; col < 3; ++col) u[row * 3 + col] *= whites[row] / sum;
    }
    // From right to left: linear device RGB to XYZ, the profile's white to the reference white,
    // then XYZ to linear sRGB.
    SetMatrix(t, Multiply(Multiply(kXyzToRgb, WhiteAdaptation(wp.X, wp.Y, wp.Z)), u));
    std::memcpy(t->curves, curves, sizeof curves);
    t->mode = kXLTransformMatrix;
    return 0;
}

// Reads the whole file into memory and hands it to XLParseIccProfile. The old transform is dropped
// before the file is opened, so a failed load does not keep the previous profile.
int XLLoadIccProfile(XLColorTransform* t, const char* name)
{
    if (!t) return kXLIccCannotOpen;
    XLFreeColorTransform(t);
    if (!name || !name[0]) return kXLIccCannotOpen;
    CXLBufferPtr<WCHAR> wide(XLAnsiToWideDup(0, name, nullptr));
    if (!wide) return kXLIccCannotOpen;
    HANDLE file = CreateFileW(wide.get(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return kXLIccCannotOpen;
    int result = 0;
    LARGE_INTEGER size{};
    std::vector<BYTE> bytes;
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        result = kXLIccReadError;
    } else if (size.QuadPart > kXLIccMaxFileSize) {
        result = kXLIccNotProfile;
    } else {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!bytes.empty() && (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                               read != bytes.size()))
            result = kXLIccReadError;
    }
    // An empty file also gets here and is refused by the parser's size test. The parser copies
    // what it keeps, so the buffer can go when this function returns.
    if (result == 0) result = XLParseIccProfile(t, bytes.data(), bytes.size());
    // The handle is closed on every result. A failed close discards a transform that was built
    // successfully, but it does not replace an earlier error code.
    if (!CloseHandle(file) && result == 0) {
        XLFreeColorTransform(t);
        result = kXLIccCannotClose;
    }
    return result;
}

// The curves and matrix keep their old contents, which no longer matter because kXLTransformNone
// makes XLConvertPixels copy its input.
void XLFreeColorTransform(XLColorTransform* t)
{
    if (!t) return;
    XLFreeBuffer(t->lut);
    t->lut = nullptr;
    t->mode = kXLTransformNone;
    t->nearWhite = 0;
}

// Works on tightly packed three-byte pixels, so row padding is the caller's concern. Source and
// destination may be the same buffer, since each pixel is read in full before it is written.
void XLConvertPixels(const XLColorTransform* t, const BYTE* source, BYTE* destination, size_t pixels)
{
    if (!source || !destination) return;
    if (!t || t->mode == kXLTransformNone || (t->mode == kXLTransformLut && !t->lut)) {
        if (source != destination) std::memmove(destination, source, pixels * 3);
        return;
    }
    const BYTE* encode = OutputEncoding();
    for (size_t n = 0; n < pixels; ++n) {
        const BYTE* p = source + n * 3;
        const LONGLONG r = t->curves[0][p[2]], g = t->curves[1][p[1]], b = t->curves[2][p[0]];
        LONGLONG out[3];
        // All three branches leave 12-bit linear values in out, in red, green, blue order, ready
        // for the encoding table.
        if (t->mode == kXLTransformLut) {
            LookUp(t->lut, static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b), out);
        } else if (t->nearWhite && r > 0xEFFF && g > 0xEFFF && b > 0xEFFF) {
            // Each channel is at least 0xF000 here, so its low 12 bits are its position within the
            // topmost cell, whose corners XLBuildTemperatureMatrix prepared.
            Tetrahedral(static_cast<LONG>(r & 0xFFF), static_cast<LONG>(g & 0xFFF), static_cast<LONG>(b & 0xFFF),
                        [&](int dr, int dg, int db, int c) { return t->corners[dr + 2 * dg + 4 * db][c]; }, out);
        } else {
            // A coefficient shifted by 2 has 14 fractional bits; the shift by 18 removes those and
            // four more to go from 16 to 12 bits. For a coefficient of 1.0, 16384 * 65535 >> 18 =
            // 4095.
            for (int k = 0; k < 3; ++k)
                out[k] = ((t->matrix[k * 3] >> 2) * r + (t->matrix[k * 3 + 1] >> 2) * g +
                          (t->matrix[k * 3 + 2] >> 2) * b) >>
                         18;
        }
        BYTE* o = destination + n * 3;
        // The matrix can produce values below 0 or above 4095, so the clamp is what keeps the
        // table index in range.
        o[2] = encode[std::clamp<LONGLONG>(out[0], 0, 4095)];
        o[1] = encode[std::clamp<LONGLONG>(out[1], 0, 4095)];
        o[0] = encode[std::clamp<LONGLONG>(out[2], 0, 4095)];
    }
}

// Settings are limited to -100 to 100. Each output is C times the luma plus S times the channel's
// distance from the luma, so contrast acts on lightness and saturation on colour difference.
int XLBuildBcsMatrix(XLBcsMatrix* matrix, LONG brightness, LONG saturation, LONG contrast)
{
    if (!matrix) return -1;
    const double b = std::clamp<LONG>(brightness, -100, 100), s = std::clamp<LONG>(saturation, -100, 100),
                 c = std::clamp<LONG>(contrast, -100, 100);
    // Saturation runs from 0.5 at -100 to 2 at 100, with a different slope on each side of zero;
    // contrast runs from 0.7 to 1.3.
    const double S = s < 0 ? 1 + s * 0.005 : 1 + s * 0.01;
    const double C = 1 + c * 0.003;
    // The second term holds white in place as contrast changes: at contrast 100, 1.3 * 255 - 76.5
    // = 255, while dark values are pushed below zero and clipped. Brightness adds up to 50 levels
    // either way.
    const double offset = b * 0.5 + (1 - C) * 255;
    const double l[3] = {0.3, 0.59, 0.11};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            matrix->m[row * 3 + col] = Fixed(C * l[col] + S * ((row == col ? 1.0 : 0.0) - l[col]));
    // Every row sums to C, so gray stays gray; truncating each coefficient on its own would let
    // the rows differ by a unit and tint some grays. The diagonal takes up the difference, in
    // the units the coefficients are applied in (after the shift by 2).
    const LONG sum = Fixed(C) >> 2;
    for (int row = 0; row < 3; ++row) {
        LONG others = 0;
        for (int col = 0; col < 3; ++col)
            if (col != row) others += matrix->m[row * 3 + col] >> 2;
        // Multiplying by 4 leaves the two low bits empty, so the later shift by 2 gives back
        // exactly this value.
        matrix->m[row * 3 + row] = (sum - others) * 4;
    }
    for (LONG& o : matrix->offset) o = Fixed(offset);
    return 0;
}

// Must use the same C and offset formulas as XLBuildBcsMatrix. As each matrix row is adjusted to
// sum to the same factor, a gray pixel then comes out the same from XLApplyBcs and XLApplyBcsGray.
int XLBuildBcsGray(XLBcsGray* gray, LONG brightness, LONG contrast)
{
    if (!gray) return -1;
    const double b = std::clamp<LONG>(brightness, -100, 100), c = std::clamp<LONG>(contrast, -100, 100);
    const double C = 1 + c * 0.003;
    gray->factor = Fixed(C);
    gray->offset = Fixed(b * 0.5 + (1 - C) * 255);
    return 0;
}

void XLApplyBcs(const XLBcsMatrix* matrix, const BYTE* source, BYTE* destination, size_t pixels)
{
    if (!source || !destination) return;
    if (!matrix) {
        if (source != destination) std::memmove(destination, source, pixels * 3);
        return;
    }
    for (size_t n = 0; n < pixels; ++n) {
        const BYTE* p = source + n * 3;
        const LONGLONG v[3] = {p[2] * 257LL, p[1] * 257LL, p[0] * 257LL};
        LONG out[3];
        for (int k = 0; k < 3; ++k) {
            // Bytes are widened by 257 to 16 bits, and the shift by 22 removes 14 fractional bits
            // and 8 more to return to byte scale. At contrast 100 white gives 21299 * 65535 >> 22
            // = 332, the offset -76.5 shifts down to -77, and the sum is 255.
            const LONGLONG sum =
                (matrix->m[k * 3] >> 2) * v[0] + (matrix->m[k * 3 + 1] >> 2) * v[1] + (matrix->m[k * 3 + 2] >> 2) * v[2];
            out[k] = static_cast<LONG>(std::clamp<LONGLONG>((matrix->offset[k] >> 16) + (sum >> 22), 0, 255));
        }
        BYTE* o = destination + n * 3;
        o[2] = static_cast<BYTE>(out[0]);
        o[1] = static_cast<BYTE>(out[1]);
        o[0] = static_cast<BYTE>(out[2]);
    }
}

void XLApplyBcsGray(const XLBcsGray* gray, const BYTE* source, BYTE* destination, size_t pixels)
{
    if (!source || !destination) return;
    if (!gray) {
        if (source != destination) std::memmove(destination, source, pixels);
        return;
    }
    // Here a pixel is a single byte, so the count is also the number of bytes.
    for (size_t n = 0; n < pixels; ++n) {
        const LONGLONG v = source[n] * 257LL * (gray->factor >> 2);
        destination[n] = static_cast<BYTE>(std::clamp<LONGLONG>((gray->offset >> 16) + (v >> 22), 0, 255));
    }
}

// Computes one node of the dual-colour cube and writes red, green, blue. The input's chroma mixes
// between its own gray and the printing colour: a gray input stays gray, and a fully saturated one
// becomes the printing colour or one of its shades.
void XLDualColorEntry(int table, bool saturation, int r, int g, int b, BYTE* out)
{
    if (!out) return;
    table = std::clamp(table, 0, 5);
    // Nodes are 16 levels apart; node 16 would be 256 and is held at 255, so the last node means
    // full intensity.
    auto level = [](int i) { return std::min(255, 16 * std::clamp(i, 0, kXLLutPoints - 1)) / 255.0; };
    const double x[3] = {level(r), level(g), level(b)};
    const double mx = std::max({x[0], x[1], x[2]}), mn = std::min({x[0], x[1], x[2]});
    const double chroma = mx - mn;
    const double y = 0.3 * x[0] + 0.59 * x[1] + 0.11 * x[2];
    const BYTE* color = !saturation && table == 0 ? kDualRedShade : kDualColors[table];
    for (int c = 0; c < 3; ++c) {
        const double p = color[c] / 255.0;
        double hue = p;
        if (!saturation) {
            // The printing colour's shades by lightness: black, a dark shade, the colour itself,
            // a light tint, white.
            const double ys[5] = {0.0, 0.11, 0.30, 0.59, 1.0};
            const double vs[5] = {0.0, 0.3686 * p, p, p + (1.0 - p) * 0.414, 1.0};
            int k = 0;
            while (k < 3 && y > ys[k + 1]) ++k;
            const double f = (y - ys[k]) / (ys[k + 1] - ys[k]);
            hue = vs[k] + (vs[k + 1] - vs[k]) * std::clamp(f, 0.0, 1.0);
        }
        const double v = (1.0 - chroma) * y + chroma * hue;
        out[c] = static_cast<BYTE>(std::clamp(std::lround(255.0 * v), 0L, 255L));
    }
}

int XLBuildDualColorLut(XLDualColorLut* lut, LONG setting, bool saturation)
{
    if (!lut) return -1;
    XLFreeDualColorLut(lut);
    // Settings 2 and 3 map to tables 2 and 1, crosswise, and unlisted settings fall back to table
    // 0. lut->color later records this table number, not the setting.
    const LONG table = setting == 2 ? 2 : setting == 3 ? 1 : setting == 4 ? 3 : setting == 5 ? 4 : setting == 6 ? 5 : 0;
    auto* entries = static_cast<WORD*>(XLAllocZero(kXLLutEntries * 3 * sizeof(WORD)));
    if (!entries) return kXLIccNoMemory;
    for (int i = 0; i < kXLLutPoints; ++i)
        for (int j = 0; j < kXLLutPoints; ++j)
            for (int k = 0; k < kXLLutPoints; ++k) {
                BYTE rgb[3];
                XLDualColorEntry(static_cast<int>(table), saturation, i, j, k, rgb);
                WORD* e = entries + LutIndex(i, j, k);
                for (int c = 0; c < 3; ++c) e[c] = static_cast<WORD>(rgb[c] * 257);
            }
    lut->color = table;
    lut->variant = saturation ? 1 : 0;
    lut->lut = entries;
    return 0;
}

// Clearing the pointer makes XLConvertPixelsRGB copy pixels unchanged until a new cube is built.
void XLFreeDualColorLut(XLDualColorLut* lut)
{
    if (!lut) return;
    XLFreeBuffer(lut->lut);
    lut->lut = nullptr;
}

void XLConvertPixelsRGB(const XLDualColorLut* lut, const BYTE* source, BYTE* destination, size_t pixels)
{
    if (!source || !destination) return;
    if (!lut || !lut->lut) {
        if (source != destination) std::memmove(destination, source, pixels * 3);
        return;
    }
    for (size_t n = 0; n < pixels; ++n) {
        const BYTE* p = source + n * 3;
        LONGLONG out[3];
        // The cube holds finished code values, not linear light, so the bytes go in without a
        // curve and the result skips the sRGB encoding.
        LookUp(lut->lut, p[2] * 257u, p[1] * 257u, p[0] * 257u, out);
        BYTE* o = destination + n * 3;
        for (int c = 0; c < 3; ++c) {
            const LONGLONG v = std::clamp<LONGLONG>(out[c], 0, 4095);
            // Rounds 12 bits to 8; 4095 would give 4103 / 16 = 256, hence the cap at 255.
            o[2 - c] = static_cast<BYTE>(std::min<LONGLONG>((v + 8) / 16, 255));
        }
    }
}

// The weights add up to 256, so white stays 255 without a clamp. Pure red gives 77 * 255 / 256 =
// 76.
BYTE XLImageGray(const BYTE* p)
{
    return static_cast<BYTE>((77 * p[2] + 151 * p[1] + 28 * p[0]) / 256);
}

// Weighs the channels almost equally, so its results differ from XLImageGray for coloured input:
// pure red gives 85 * 255 / 256 = 84.
BYTE XLBrushGray(const BYTE* p)
{
    if (p[0] == p[1] && p[1] == p[2]) return p[0];
    return static_cast<BYTE>(((p[2] + p[0]) * 85 + p[1] * 86) / 256);
}

// The table holds big-endian words. With a null pointer or a grid below 2 it returns without
// writing to out, so the caller must check these beforehand.
void XLInterpolateLut16(const BYTE* table, int grid, const double* at, double* out)
{
    if (!table || !at || !out || grid < 2) return;
    InterpolateLut<true>(table, grid, at, out);
}

// Bytes are scaled by 256 to share the 16-bit range, so the largest result is 65280.
void XLInterpolateLut8(const BYTE* table, int grid, const double* at, double* out)
{
    if (!table || !at || !out || grid < 2) return;
    InterpolateLut<false>(table, grid, at, out);
}
