#pragma once
// The check of a rendered job page against the picture it should show.
//
// A pixel differs when no pixel within 2 pixels of it in the other picture lies within 48 of it
// in every channel (looked at both ways), so that edges drawn a pixel apart and anti-aliased
// seams agree while a missing, added or moved shape does not. Flat interiors (pixels whose
// neighbourhood within 2 pixels is one colour in the expected picture) must agree exactly. A
// page passes when at most 5% of the pixels inked (not white) in either picture differ and no
// interior pixel does; a blank page, or one moved by a few millimetres, fails. When it fails the
// difference picture is written: differing pixels red, the rest the rendered page faded.

#include "render/testhelpers/png_image.h"

#include <string>

namespace plvrendertest {

struct CPageCheck
{
    bool ok = false;
    unsigned long inked = 0;       // pixels inked in either picture
    unsigned long differing = 0;   // of those, pixels that differ
    unsigned long interior = 0;    // interior pixels of another colour
    std::string differencePath;    // written when the check failed
    std::string Describe() const;
};

CPageCheck CheckPage(const CRgbImage& rendered, const CRgbImage& expected, const std::string& differencePath);

} // namespace plvrendertest
