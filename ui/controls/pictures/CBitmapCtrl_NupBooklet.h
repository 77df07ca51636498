#pragma once
// CBitmapCtrl_NupBooklet: the picture of the page layout (pages per sheet and their order,
// booklet folding and binding, posters, outlines, rotation, colour) as one ready-made bitmap of
// the layout library. The bitmap is found by a short letter code built from the current settings
// and looked up in one of two maps that the constructor fills, or, for a booklet with several
// pages per side, by indexing a fixed table. A code that no map holds gives 0: no bitmap.
//
// The maps and the table are exposed as free functions so that their numbering can be checked
// on its own.

#include "ui/controls/pictures/CBitmapCtrl.h"

#include <array>
#include <map>
#include <string>

namespace Zqpf {

using CPictureCodeMap = std::map<std::string, INT>;

// The 256 booklet codes (ids 40028 to 40283) and the 424 N-up codes (40300 to 40723).
CPictureCodeMap MakeLayoutPictureCodes();
// The 80 poster codes (ids 21000 to 21079).
CPictureCodeMap MakePosterPictureCodes();

inline constexpr INT kBookletFoldPictureId = 40284;
inline constexpr INT kBookletFoldAndStaplePictureId = 40285;

// The ids of a booklet with 2, 4, 6 or 8 pages per side, indexed
// 48 x pages + 12 x order + 6 x orientation + 2 x finishing + outlines.
using CBookletNupIds = std::array<INT, 192>;
const CBookletNupIds& BookletNupPictureIds();

class CBitmapCtrl_NupBooklet : public CBitmapCtrl
{
public:
    CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CBitmapCtrl_NupBooklet() override;

    // Every synchronisation redraws.
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    // By "PageLayout": "None" the N-up picture, "Booklet" the booklet picture, anything else
    // (also an unreadable layout) the poster picture; 0 when the code is not in the maps.
    INT GetBitmapId() override;

    INT GetNupPreviewId();
    INT GetBookletPreviewId();
    INT GetPosterPreviewId();
    INT GetBookletNupPreviewId();

private:
    bool Is(const char* feature, const char* option);
    // "R" when "ImageRotation" is "All" or reads the same as "Orientation", else "N".
    char RotationLetter();
    static INT Find(const CPictureCodeMap& codes, const std::string& code);

    CPictureCodeMap m_layoutCodes;
    CPictureCodeMap m_posterCodes;
};

} // namespace Zqpf
