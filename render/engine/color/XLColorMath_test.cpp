#include "render/engine/color/XLColorMath.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace colormathtest {

// Little CMS is the independent reference: it makes the profiles and converts the same pixels.
struct CProfileClose
{
    void operator()(void* p) const { cmsCloseProfile(static_cast<cmsHPROFILE>(p)); }
};
using CProfile = std::unique_ptr<void, CProfileClose>;
struct CTransformDelete
{
    void operator()(void* t) const { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(t)); }
};
using CTransform = std::unique_ptr<void, CTransformDelete>;

std::vector<BYTE> Save(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<BYTE> bytes(size);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    return bytes;
}

// Pixels (red, green, blue) spread over the cube, away from the extremes that both sides clip.
std::vector<std::array<BYTE, 3>> Samples()
{
    std::vector<std::array<BYTE, 3>> samples;
    const BYTE levels[] = {0, 40, 90, 128, 170, 215, 240};
    for (BYTE r : levels)
        for (BYTE g : levels)
            for (BYTE b : levels) samples.push_back({r, g, b});
    return samples;
}

// Ours over one pixel, red, green, blue in and out.
std::array<BYTE, 3> Ours(const XLColorTransform& t, std::array<BYTE, 3> rgb)
{
    const BYTE in[3] = {rgb[2], rgb[1], rgb[0]};
    BYTE out[3];
    XLConvertPixels(&t, in, out, 1);
    return {out[2], out[1], out[0]};
}

// The step from the connection space's D50 XYZ to sRGB that every profile shares: the white
// adaptation to D65 by scaling in the space of three primaries the renderer uses, the XYZ to
// linear sRGB matrix, and the sRGB encoding.
using CMat = std::array<double, 9>;
CMat Mul(const CMat& a, const CMat& b)
{
    CMat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}
CMat Inverse(const CMat& m)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

std::array<BYTE, 3> XyzToSrgb(const double* xyz)
{
    const CMat p = {0.7465, -5.9428, 0.1748, 0.2535, 6.914, 0.0044, 1 - 0.7465 - 0.2535, 1 + 5.9428 - 6.914,
                    1 - 0.1748 - 0.0044};
    CMat q = Inverse(p);
    const double X = 0.9642, Y = 1.0, Z = 0.8249, xw = X / (X + Y + Z), yw = Y / (X + Y + Z);
    const double xr = 0.3127035830618893, yr = 0.32902313032606195;
    for (int row = 0; row < 3; ++row) {
        const double q0 = q[row * 3], q1 = q[row * 3 + 1], q2 = q[row * 3 + 2];
        const double k = ((q1 - q2) * yr + (q0 - q2) * xr + q2) / ((q0 - q2) * xw + (q1 - q2) * yw + q2) * yw / yr;
        for (int c = 0; c < 3; ++c) q[row * 3 + c] *= k;
    }
    const CMat a = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};
    const CMat v = Mul(a, Mul(p, q));
    std::array<BYTE, 3> out{};
    for (int k = 0; k < 3; ++k) {
        double lin = v[k * 3] * xyz[0] + v[k * 3 + 1] * xyz[1] + v[k * 3 + 2] * xyz[2];
        lin = std::clamp(lin, 0.0, 1.0);
        const double e = lin <= 0.0031308 ? 12.92 * lin : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
        out[k] = static_cast<BYTE>(std::lround(e * 255));
    }
    return out;
}

// The largest channel difference between ours and Little CMS's evaluation of the profile into
// its connection space (XYZ, D50), taken on to sRGB by the shared step.
int LargestDifference(const XLColorTransform& t, cmsHPROFILE profile, std::string* worst)
{
    CProfile xyzProfile(cmsCreateXYZProfile());
    CTransform transform(cmsCreateTransform(profile, TYPE_RGB_8, xyzProfile.get(), TYPE_XYZ_DBL,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
    EXPECT_TRUE(transform);
    if (!transform) return 255;
    int largest = 0;
    for (const auto& s : Samples()) {
        double xyz[3];
        cmsDoTransform(transform.get(), s.data(), xyz, 1);
        const auto reference = XyzToSrgb(xyz);
        const auto ours = Ours(t, s);
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(ours[c]) - int(reference[c]));
            if (d > largest) {
                largest = d;
                *worst = std::to_string(s[0]) + "," + std::to_string(s[1]) + "," + std::to_string(s[2]) + " -> ours " +
                         std::to_string(ours[0]) + "," + std::to_string(ours[1]) + "," + std::to_string(ours[2]) +
                         ", reference " + std::to_string(reference[0]) + "," + std::to_string(reference[1]) + "," +
                         std::to_string(reference[2]);
            }
        }
    }
    return largest;
}

// A monitor profile of matrix and curves (XYZ connection), as a version 2 profile so that its
// curves are "curv" tags: wide primaries on a D65 white, gamma 1.8.
CProfile MonitorProfile()
{
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    CProfile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    cmsSetProfileVersion(profile.get(), 2.1);
    return profile;
}

// A scanner profile with an "A2B0" colour table (grid of `grid` points; 8-bit tables when
// `eightBit`) into Lab or XYZ: the table holds what an RGB space of its own (gamma 2.2 undone by
// the input curves) gives in the connection space.
CProfile ScannerProfile(bool lab, bool eightBit, int grid)
{
    CProfile profile(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(profile.get(), 2.1);
    cmsSetDeviceClass(profile.get(), cmsSigInputClass);
    cmsSetColorSpace(profile.get(), cmsSigRgbData);
    cmsSetPCS(profile.get(), lab ? cmsSigLabData : cmsSigXYZData);
    // The device's linear RGB in the connection space.
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    // Primaries inside sRGB's: a colour table is resampled on the sRGB side, where colours beyond
    // sRGB are clipped at the grid points before they are interpolated.
    cmsCIExyYTRIPLE primaries{{0.60, 0.34, 1.0}, {0.31, 0.57, 1.0}, {0.16, 0.09, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* lin3[3] = {linear, linear, linear};
    CProfile device(cmsCreateRGBProfile(&white, &primaries, lin3));
    CProfile pcs(lab ? cmsCreateLab2Profile(nullptr) : cmsCreateXYZProfile());
    CTransform toPcs(cmsCreateTransform(device.get(), TYPE_RGB_DBL, pcs.get(), lab ? TYPE_Lab_DBL : TYPE_XYZ_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    // Tabulated curves of 256 entries, which both table forms can hold.
    std::vector<cmsUInt16Number> samples(256), identity(256);
    for (int i = 0; i < 256; ++i) {
        samples[i] = static_cast<cmsUInt16Number>(std::lround(65535.0 * std::pow(i / 255.0, 2.2)));
        identity[i] = static_cast<cmsUInt16Number>(i * 257);
    }
    cmsToneCurve* in = cmsBuildTabulatedToneCurve16(nullptr, 256, samples.data());
    cmsToneCurve* inCurves[3] = {in, in, in};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, inCurves));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(grid), 3, 3, nullptr);
    struct CCargo
    {
        cmsHTRANSFORM transform;
        bool lab;
    } cargo{toPcs.get(), lab};
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in16[], cmsUInt16Number out16[], void* data) -> cmsInt32Number {
            const auto* c = static_cast<const CCargo*>(data);
            const double rgb[3] = {in16[0] / 65535.0, in16[1] / 65535.0, in16[2] / 65535.0};
            double v[3];
            cmsDoTransform(c->transform, rgb, v, 1);
            for (int k = 0; k < 3; ++k) {
                // The version 2 encodings: L 0..100 to 0..0xFF00, a and b + 128 times 256; XYZ
                // times 32768.
                const double e = c->lab ? (k == 0 ? v[0] * 652.8 : (v[k] + 128.0) * 256.0) : v[k] * 32768.0;
                out16[k] = static_cast<cmsUInt16Number>(std::clamp(std::lround(e), 0L, 65535L));
            }
            return TRUE;
        },
        &cargo, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsToneCurve* out = cmsBuildTabulatedToneCurve16(nullptr, 256, identity.data());
    cmsToneCurve* outCurves[3] = {out, out, out};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, outCurves));
    if (eightBit) cmsPipelineSetSaveAs8bitsFlag(lut, TRUE);
    EXPECT_TRUE(cmsWriteTag(profile.get(), cmsSigAToB0Tag, lut));
    EXPECT_TRUE(cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ()));
    cmsPipelineFree(lut);
    cmsFreeToneCurve(in);
    cmsFreeToneCurve(out);
    cmsFreeToneCurve(linear);
    return profile;
}

struct CTransformRecord
{
    XLColorTransform t{};
    CTransformRecord() { t.mode = kXLTransformNone; }
    ~CTransformRecord() { XLFreeColorTransform(&t); }
};

// Matrix-and-curves and table profiles convert as Little CMS evaluates them: Little CMS takes
// the pixels into the connection space (XYZ, D50) and the test takes them on to sRGB by the
// step every profile shares (the white adaptation the renderer uses, which differs from Little
// CMS's own Bradford adaptation by up to 50 levels in the dark channel of saturated colours).
// What remains is the 17-point resampling of a profile's table and the 12-bit linear steps:
// within 6 levels of 255; 8-bit tables within 8 (Lab) and 20 (XYZ: its entries step by 1/128 of
// white, which the sRGB encoding's dark end magnifies).
TEST(XLColorMathTest, ProfilesConvertAsLittleCmsConverts)
{
    struct Row
    {
        const char* name;
        CProfile profile;
        LONG mode;
        int tolerance;
        // 8-bit tables: Little CMS writes L 100 as 254, read here as 254 x 256 (L 99.6).
        int white;
    };
    std::vector<Row> rows;
    rows.push_back({"monitor, matrix and curves", MonitorProfile(), kXLTransformMatrix, 6, 255});
    rows.push_back({"scanner, 16-bit table, Lab", ScannerProfile(true, false, 9), kXLTransformLut, 6, 255});
    rows.push_back({"scanner, 16-bit table, XYZ", ScannerProfile(false, false, 17), kXLTransformLut, 6, 255});
    rows.push_back({"scanner, 8-bit table, Lab", ScannerProfile(true, true, 9), kXLTransformLut, 8, 251});
    rows.push_back({"scanner, 8-bit table, XYZ", ScannerProfile(false, true, 9), kXLTransformLut, 20, 252});
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<BYTE> bytes = Save(row.profile.get());
        CTransformRecord record;
        ASSERT_EQ(XLParseIccProfile(&record.t, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(record.t.mode, row.mode);
        std::string worst;
        EXPECT_LE(LargestDifference(record.t, row.profile.get(), &worst), row.tolerance) << worst;
        // White and black of a profile stay white and black.
        const auto white = Ours(record.t, {255, 255, 255});
        EXPECT_GE(std::min({white[0], white[1], white[2]}), row.white);
        const auto black = Ours(record.t, {0, 0, 0});
        EXPECT_LE(std::max({black[0], black[1], black[2]}), 2);
    }
}

// Writes a big-endian 32-bit number.
void Put32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    b[at] = BYTE(v >> 24), b[at + 1] = BYTE(v >> 16), b[at + 2] = BYTE(v >> 8), b[at + 3] = BYTE(v);
}
DWORD Get32(const std::vector<BYTE>& b, size_t at)
{
    return (DWORD(b[at]) << 24) | (DWORD(b[at + 1]) << 16) | (DWORD(b[at + 2]) << 8) | b[at + 3];
}
// The tag table entry of `sig`, or the end of the table.
size_t TagEntry(const std::vector<BYTE>& b, const char* sig)
{
    const DWORD count = Get32(b, 128);
    for (DWORD i = 0; i < count; ++i)
        if (std::memcmp(&b[132 + i * 12], sig, 4) == 0) return 132 + i * 12;
    return 0;
}

// Profiles the reader refuses, each with its code, and never a read past the bytes.
TEST(XLColorMathTest, DamagedAndUnfitProfilesAreRefused)
{
    const std::vector<BYTE> monitor = Save(MonitorProfile().get());
    const std::vector<BYTE> scanner = Save(ScannerProfile(true, false, 9).get());
    ASSERT_NE(TagEntry(monitor, "bTRC"), 0u);
    ASSERT_NE(TagEntry(scanner, "A2B0"), 0u);
    struct Row
    {
        const char* name;
        std::vector<BYTE> bytes;
        int expected;
    };
    std::vector<Row> rows;
    auto edit = [](std::vector<BYTE> b, auto change) {
        change(b);
        return b;
    };
    rows.push_back({"short of a header", std::vector<BYTE>(monitor.begin(), monitor.begin() + 100), kXLIccReadError});
    rows.push_back({"no signature", edit(monitor, [](auto& b) { std::memcpy(&b[36], "abcd", 4); }), kXLIccNotProfile});
    rows.push_back({"gray data", edit(monitor, [](auto& b) { std::memcpy(&b[16], "GRAY", 4); }), kXLIccWrongSpace});
    rows.push_back({"monitor with Lab", edit(monitor, [](auto& b) { std::memcpy(&b[20], "Lab ", 4); }), kXLIccWrongSpace});
    rows.push_back({"printer class", edit(monitor, [](auto& b) { std::memcpy(&b[12], "prtr", 4); }), kXLIccWrongSpace});
    rows.push_back({"connection space neither", edit(monitor, [](auto& b) { std::memcpy(&b[20], "Luv ", 4); }),
                    kXLIccMissingTags});
    rows.push_back({"a curve missing", edit(monitor, [](auto& b) { std::memcpy(&b[TagEntry(b, "bTRC")], "xTRC", 4); }),
                    kXLIccMissingTags});
    rows.push_back({"tag count past the end", edit(monitor, [](auto& b) { Put32(b, 128, 0x10000000); }),
                    kXLIccReadError});
    rows.push_back({"tag offset past the end",
                    edit(monitor, [](auto& b) { Put32(b, TagEntry(b, "rXYZ") + 4, DWORD(b.size()) - 4); }),
                    kXLIccReadError});
    rows.push_back({"tag size past the end",
                    edit(monitor, [](auto& b) { Put32(b, TagEntry(b, "gTRC") + 8, 0xFFFFFFF0u); }), kXLIccReadError});
    rows.push_back({"curve count past its tag",
                    edit(monitor, [](auto& b) { Put32(b, Get32(b, TagEntry(b, "rTRC") + 4) + 8, 0x7FFFFFFF); }),
                    kXLIccReadError});
    rows.push_back({"table grid past its tag",
                    edit(scanner, [](auto& b) { b[Get32(b, TagEntry(b, "A2B0") + 4) + 10] = 255; }), kXLIccReadError});
    rows.push_back({"table of one grid point",
                    edit(scanner, [](auto& b) { b[Get32(b, TagEntry(b, "A2B0") + 4) + 10] = 1; }), kXLIccReadError});
    rows.push_back({"table entries past its tag",
                    edit(scanner, [](auto& b) {
                        const size_t at = Get32(b, TagEntry(b, "A2B0") + 4);
                        b[at + 48] = 0x10, b[at + 49] = 0x00;
                    }),
                    kXLIccReadError});
    rows.push_back({"table of four outputs",
                    edit(scanner, [](auto& b) { b[Get32(b, TagEntry(b, "A2B0") + 4) + 9] = 4; }), kXLIccReadError});
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Exactly the profile's bytes, so that the sanitizer sees any read past them.
        std::unique_ptr<BYTE[]> exact(new BYTE[row.bytes.size()]);
        std::memcpy(exact.get(), row.bytes.data(), row.bytes.size());
        CTransformRecord record;
        EXPECT_EQ(XLParseIccProfile(&record.t, exact.get(), row.bytes.size()), row.expected);
        EXPECT_EQ(record.t.mode, kXLTransformNone);
        EXPECT_EQ(record.t.lut, nullptr);
    }
    CTransformRecord record;
    EXPECT_EQ(XLLoadIccProfile(&record.t, "/no/such/profile.icc"), kXLIccCannotOpen);
}

// Curves of a TRC tag by its count: 0 the identity, 1 a gamma (0x01CD is 1.80078), 256 the
// entries as they stand, another count resampled between its entries.
TEST(XLColorMathTest, CurvesFollowTheirTagCounts)
{
    WORD curve[256];
    XLCurveFromTrc(nullptr, 0, curve);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(curve[i], i * 257);
    const WORD gamma = 0x01CD;
    XLCurveFromTrc(&gamma, 1, curve);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(curve[i], static_cast<WORD>(std::pow(i / 255.0, 461.0 / 256.0) * 65535.0)) << i;
    std::vector<WORD> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<WORD>((255 - i) * 100);
    XLCurveFromTrc(table.data(), 256, curve);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), curve));
    // Three entries: 0, 1000 and 65535 spread over the 256.
    const WORD three[3] = {0, 1000, 65535};
    XLCurveFromTrc(three, 3, curve);
    EXPECT_EQ(curve[0], 0);
    EXPECT_EQ(curve[255], 65535);
    EXPECT_EQ(curve[51], static_cast<WORD>(1000.0 * (51 * 2.0 / 255)));
    // Position 128 lies past the middle entry: 1000 + (65535 - 1000) x (256 / 255 - 1).
    EXPECT_EQ(curve[128], static_cast<WORD>(1000 + 64535.0 * (128 * 2.0 / 255 - 1)));
}

// Little CMS's evaluation of the temperature pipeline: gamma curves, the matrix A x M, and the
// sRGB encoding.
std::array<BYTE, 3> ReferenceTemperature(const double* m, double gamma, std::array<BYTE, 3> rgb)
{
    cmsPipeline* p = cmsPipelineAlloc(nullptr, 3, 3);
    cmsToneCurve* g = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* gs[3] = {g, g, g};
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, gs));
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, m, nullptr));
    const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* decode = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* encode = cmsReverseToneCurve(decode);
    cmsToneCurve* es[3] = {encode, encode, encode};
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, es));
    const float in[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
    float out[3];
    cmsPipelineEvalFloat(in, out, p);
    cmsPipelineFree(p);
    cmsFreeToneCurve(g);
    cmsFreeToneCurve(decode);
    cmsFreeToneCurve(encode);
    return {static_cast<BYTE>(std::lround(std::clamp(out[0], 0.0f, 1.0f) * 255)),
            static_cast<BYTE>(std::lround(std::clamp(out[1], 0.0f, 1.0f) * 255)),
            static_cast<BYTE>(std::lround(std::clamp(out[2], 0.0f, 1.0f) * 255))};
}

// The temperature matrices with gamma 2.2 convert as Little CMS converts the same curves and
// matrices (within 2 levels, ours in 12-bit linear steps); white stays white, at 6500 K by the
// matrix itself and at 5000 K and 9300 K through the near-white cube; other temperatures and
// gammas are refused and copy.
TEST(XLColorMathTest, TemperatureMatricesAgreeWithLittleCms)
{
    const double a[9] = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};
    struct Row
    {
        LONG kelvin;
        double m[9];
        bool cube;
    } rows[] = {
        {5000, {0.4333, 0.3961, 0.1349, 0.2178, 0.7125, 0.0697, 0.0147, 0.0911, 0.7236}, true},
        {6500, {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505}, false},
        {9300, {0.3918, 0.3208, 0.2368, 0.2074, 0.7177, 0.0749, 0.0249, 0.1534, 1.2275}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kelvin);
        double am[9] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) am[i * 3 + j] += a[i * 3 + k] * row.m[k * 3 + j];
        CTransformRecord record;
        ASSERT_EQ(XLBuildTemperatureMatrix(&record.t, row.kelvin, 22), 0);
        EXPECT_EQ(record.t.nearWhite != 0, row.cube);
        int largest = 0;
        for (const auto& s : Samples()) {
            // Near white the cube takes over from the matrix.
            if (row.cube && s[0] >= 240 && s[1] >= 240 && s[2] >= 240) continue;
            const auto ours = Ours(record.t, s), reference = ReferenceTemperature(am, 2.2, s);
            for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(ours[c]) - int(reference[c])));
        }
        EXPECT_LE(largest, 2);
        EXPECT_EQ(Ours(record.t, {255, 255, 255}), (std::array<BYTE, 3>{255, 255, 255}));
    }
    CTransformRecord refused;
    EXPECT_EQ(XLBuildTemperatureMatrix(&refused.t, 0, 22), -1);
    EXPECT_EQ(XLBuildTemperatureMatrix(&refused.t, 6500, 0), -1);
    EXPECT_EQ(refused.t.mode, kXLTransformNone);
    EXPECT_EQ(Ours(refused.t, {12, 200, 99}), (std::array<BYTE, 3>{12, 200, 99}));
}

std::array<BYTE, 3> Bcs(LONG brightness, LONG saturation, LONG contrast, std::array<BYTE, 3> rgb)
{
    XLBcsMatrix m{};
    EXPECT_EQ(XLBuildBcsMatrix(&m, brightness, saturation, contrast), 0);
    const BYTE in[3] = {rgb[2], rgb[1], rgb[0]};
    BYTE out[3];
    XLApplyBcs(&m, in, out, 1);
    return {out[2], out[1], out[0]};
}

// Brightness, saturation and contrast at their edges; gray stays gray under any of them.
TEST(XLColorMathTest, BrightnessContrastAndSaturation)
{
    // Brightness 100 adds 50, held at 255.
    EXPECT_EQ(Bcs(100, 0, 0, {10, 100, 230}), (std::array<BYTE, 3>{60, 150, 255}));
    EXPECT_EQ(Bcs(-100, 0, 0, {10, 100, 230}), (std::array<BYTE, 3>{0, 50, 180}));
    // Saturation -100 halves the distance from the luminance, +100 doubles it (held to 0..255).
    const double y = 0.3 * 150 + 0.59 * 100 + 0.11 * 50; // 109.5
    const auto half = Bcs(0, -100, 0, {150, 100, 50}), twice = Bcs(0, 100, 0, {150, 100, 50});
    EXPECT_NEAR(half[0], y + (150 - y) * 0.5, 1.0);
    EXPECT_NEAR(half[2], y + (50 - y) * 0.5, 1.0);
    EXPECT_NEAR(twice[0], y + (150 - y) * 2.0, 1.0);
    EXPECT_EQ(twice[2], 0);
    // Contrast -100 gives 0.7 around the middle: 0.7 v + 76.5.
    EXPECT_EQ(Bcs(0, 0, -100, {0, 0, 0}), (std::array<BYTE, 3>{76, 76, 76}));
    EXPECT_EQ(Bcs(0, 0, -100, {200, 200, 200}), (std::array<BYTE, 3>{216, 216, 216}));
    // Values beyond -100..100 are held there.
    EXPECT_EQ(Bcs(500, 0, 0, {10, 20, 30}), Bcs(100, 0, 0, {10, 20, 30}));
    for (LONG b : {-100, -37, 0, 64, 100})
        for (LONG s : {-100, -50, 0, 50, 100})
            for (LONG c : {-100, -20, 0, 45, 100})
                for (int v : {0, 1, 77, 128, 200, 254, 255}) {
                    const auto g = Bcs(b, s, c, {BYTE(v), BYTE(v), BYTE(v)});
                    EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]) << b << " " << s << " " << c << " " << v;
                }
    // The gray record: the same brightness and contrast for gray bytes.
    XLBcsGray gray{};
    ASSERT_EQ(XLBuildBcsGray(&gray, 100, 0), 0);
    BYTE level = 230;
    XLApplyBcsGray(&gray, &level, &level, 1);
    EXPECT_EQ(level, 255);
    ASSERT_EQ(XLBuildBcsGray(&gray, 0, -100), 0);
    level = 0;
    XLApplyBcsGray(&gray, &level, &level, 1);
    EXPECT_EQ(level, 76);
    EXPECT_EQ(XLBuildBcsMatrix(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(XLBuildBcsGray(nullptr, 0, 0), -1);
}

// The gray conversions of images and of brushes.
TEST(XLColorMathTest, GrayConversions)
{
    struct Row
    {
        BYTE r, g, b;
        BYTE image, brush;
    } rows[] = {
        {255, 255, 255, 255, 255},
        {0, 0, 0, 0, 0},
        {100, 100, 100, 100, 100},
        {255, 0, 0, 76, 84},
        {0, 255, 0, 150, 85},
        {0, 0, 255, 27, 84},
        {10, 200, 30, 124, 80},
    };
    for (const Row& row : rows) {
        const BYTE p[3] = {row.b, row.g, row.r};
        EXPECT_EQ(XLImageGray(p), row.image) << int(row.r) << "," << int(row.g) << "," << int(row.b);
        EXPECT_EQ(XLBrushGray(p), row.brush) << int(row.r) << "," << int(row.g) << "," << int(row.b);
    }
}

// The dual-colour tables: black, white and the middle gray stay, the neutral axis stays
// neutral, and the pure primaries become the printing colour (the second variant's red by the
// primary's lightness); conversion through the table lands on the same values.
TEST(XLColorMathTest, DualColorTablesTellingEntries)
{
    struct Row
    {
        int table;
        bool saturation;
        std::array<BYTE, 3> red, green, blue;
    } rows[] = {
        {0, true, {255, 1, 11}, {255, 1, 11}, {255, 1, 11}},
        {1, true, {48, 255, 22}, {48, 255, 22}, {48, 255, 22}},
        {2, true, {5, 70, 253}, {5, 70, 253}, {5, 70, 253}},
        {3, true, {26, 127, 105}, {26, 127, 105}, {26, 127, 105}},
        {4, true, {126, 10, 127}, {126, 10, 127}, {126, 10, 127}},
        {5, true, {126, 127, 5}, {126, 127, 5}, {126, 127, 5}},
        {0, false, {255, 32, 77}, {255, 124, 151}, {94, 12, 28}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.table) + (row.saturation ? " saturation" : " second"));
        BYTE e[3];
        XLDualColorEntry(row.table, row.saturation, 16, 0, 0, e);
        EXPECT_EQ((std::array<BYTE, 3>{e[0], e[1], e[2]}), row.red);
        XLDualColorEntry(row.table, row.saturation, 0, 16, 0, e);
        EXPECT_EQ((std::array<BYTE, 3>{e[0], e[1], e[2]}), row.green);
        XLDualColorEntry(row.table, row.saturation, 0, 0, 16, e);
        EXPECT_EQ((std::array<BYTE, 3>{e[0], e[1], e[2]}), row.blue);
        for (int i = 0; i <= 16; ++i) {
            XLDualColorEntry(row.table, row.saturation, i, i, i, e);
            const BYTE v = static_cast<BYTE>(std::min(255, 16 * i));
            EXPECT_TRUE(e[0] == v && e[1] == v && e[2] == v) << i;
        }
    }
    // Setting values to tables: 1 red 0, 2 blue 2, 3 green 1, 4 cyan 3, 5 magenta 4, 6 yellow 5.
    const std::pair<LONG, std::array<BYTE, 3>> settings[] = {
        {1, {255, 1, 11}}, {2, {5, 70, 253}}, {3, {48, 255, 22}}, {4, {26, 127, 105}},
        {5, {126, 10, 127}}, {6, {126, 127, 5}}, {0, {255, 1, 11}}};
    for (const auto& [setting, color] : settings) {
        XLDualColorLut lut{};
        ASSERT_EQ(XLBuildDualColorLut(&lut, setting, true), 0);
        const BYTE in[4][3] = {{0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {128, 128, 128}}; // B, G, R
        BYTE out[4][3];
        XLConvertPixelsRGB(&lut, &in[0][0], &out[0][0], 4);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[0][2 - c], color[c], 1) << setting;
        EXPECT_EQ(out[1][0] + out[1][1] + out[1][2], 0);
        EXPECT_TRUE(out[2][0] == 255 && out[2][1] == 255 && out[2][2] == 255);
        EXPECT_TRUE(std::abs(out[3][0] - 128) <= 1 && out[3][0] == out[3][1] && out[3][1] == out[3][2]);
        XLFreeDualColorLut(&lut);
    }
}

// Missing transforms and buffers copy or do nothing.
TEST(XLColorMathTest, MissingTransformsCopy)
{
    const BYTE in[6] = {1, 2, 3, 250, 128, 7};
    BYTE out[6] = {};
    XLConvertPixels(nullptr, in, out, 2);
    EXPECT_EQ(std::memcmp(in, out, 6), 0);
    std::memset(out, 0, 6);
    XLConvertPixelsRGB(nullptr, in, out, 2);
    EXPECT_EQ(std::memcmp(in, out, 6), 0);
    std::memset(out, 0, 6);
    XLApplyBcs(nullptr, in, out, 2);
    EXPECT_EQ(std::memcmp(in, out, 6), 0);
    XLConvertPixels(nullptr, nullptr, out, 2);
    XLApplyBcs(nullptr, in, nullptr, 2);
}

} // namespace colormathtest
