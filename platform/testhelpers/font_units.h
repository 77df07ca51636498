#pragma once
// For the font tests: a length in a face's font units as pixels of a font whose em is `em`
// pixels, rounded as the measuring rounds it (half a pixel up), for faces of 2048 units per em.

namespace plvtest {

inline int FontUnitsToPixels(int units, int em)
{
    return (2 * units * em + 2048) / 4096;
}

} // namespace plvtest
