#pragma once
// The metafile pages the print roads' tests hand the main job: EMF records built byte by byte,
// on A4 with a reference device of 2100 x 2970 pixels on 210 x 297 mm.

#include <cstdint>
#include <string>
#include <vector>

namespace plvhosttest {

inline void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

inline std::string Record(uint32_t type, const std::vector<uint32_t>& values)
{
    std::string record(8 + 4 * values.size(), '\0');
    Put32(record, 0, type);
    Put32(record, 4, static_cast<uint32_t>(record.size()));
    for (size_t i = 0; i < values.size(); ++i) Put32(record, 8 + 4 * i, values[i]);
    return record;
}

// A metafile of one A4 page: the header, the `records` records of `body`, EMR_EOF.
inline std::string A4Metafile(const std::string& body, uint32_t records)
{
    const std::string end = Record(14, {0, 0, 20}); // EMR_EOF
    std::string header(88, '\0');
    Put32(header, 0, 1);
    Put32(header, 4, 88);
    Put32(header, 16, 2100); // bounds in the reference device's pixels
    Put32(header, 20, 2970);
    Put32(header, 32, 21000); // frame in hundredths of a millimetre
    Put32(header, 36, 29700);
    Put32(header, 40, 0x464D4520);
    Put32(header, 44, 0x10000);
    Put32(header, 48, static_cast<uint32_t>(88 + body.size() + end.size()));
    Put32(header, 52, records + 2);
    header[56] = 1;          // one handle
    Put32(header, 72, 2100); // the reference device: 2100 x 2970 pixels on 210 x 297 mm
    Put32(header, 76, 2970);
    Put32(header, 80, 210);
    Put32(header, 84, 297);
    return header + body + end;
}

// A metafile of one A4 page that fills a black square of 2 x 2 cm, 2 cm from the top left
// corner, in hundredths of a millimetre (MM_HIMETRIC, y upwards turned down by a negative
// extent is avoided: MM_ANISOTROPIC with a window of 21000 x 29700 over the page's viewport).
inline std::string SquarePage()
{
    std::string body;
    body += Record(17, {8});                      // EMR_SETMAPMODE MM_ANISOTROPIC
    body += Record(9, {21000, 29700});            // EMR_SETWINDOWEXTEX
    body += Record(11, {2100, 2970});             // EMR_SETVIEWPORTEXTEX (0.1 mm pixels below)
    body += Record(37, {0x80000004});             // EMR_SELECTOBJECT BLACK_BRUSH
    body += Record(37, {0x80000008});             // EMR_SELECTOBJECT NULL_PEN
    body += Record(43, {2000, 2000, 4000, 4000}); // EMR_RECTANGLE
    return A4Metafile(body, 6);
}

// A metafile of one empty A4 page.
inline std::string EmptyPage()
{
    return A4Metafile("", 0);
}

} // namespace plvhosttest
