#pragma once
// The mixed-size dialog's single-bitmap previews of how a mixed-size job comes out.
//
// CBitmapCtrl_MixBitmap shows, while the dialog's mixed-size check box is checked, the bitmap of
// a preview code made of the punch, Z-fold, orientation, rotation, staple and size settings (one
// of 768 ids, 55800 to 56567), else the plain sheet (56568 portrait, 56569 otherwise). The eight
// settings it reads are kept for the whole process: one that cannot be read keeps the value of
// the last call, of any dialog and any printer (it only chooses a picture). Its window keeps the
// template's size and shows what the dialog painted behind it where the bitmap is magenta.
//
// CBitmapCtrl_MixBitmap_Second is the picture of the second mixed-size pattern: one of 96 ids
// (27200 to 27263) by the size class of the paper, the two orientations, the rotation and how
// the pages are fitted; the plain sheet 27264 (portrait) or 27265 otherwise. Its window grows to
// its bitmap, as every picture's does.
//
// Both are drawn again at every synchronisation of the dialog. One UI thread.

#include "ui/controls/pictures/CBitmapCtrl.h"

#include <map>
#include <string>

namespace Zqpf {

class CBitmapCtrl_MixBitmap : public CBitmapCtrl
{
public:
    CBitmapCtrl_MixBitmap(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CBitmapCtrl_MixBitmap() override;

    // By the dialog's check box "CHK_D010_EnableMixSizePrint", not the stored setting.
    INT GetBitmapId() override;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    // The window's own pixels, as the dialog painted them, stretched to the picture's size.
    bool PrepareBackground(HDC dc, int cx, int cy) override;
    // The window keeps the size of the dialog's template.
    void MoveTo(const RECT& rect) override;

    // The bitmap of the current mixed-size settings; the plain sheet for a code of no bitmap,
    // 56568 for a paper size outside the mixed-size pairs.
    virtual INT GetMixedPreviewId();
    // The code map, filled once from the 768 codes.
    virtual void InitBitmapTable();
    // 56568 for "Orientation" "Portrait", else 56569.
    INT GetPlainBitmapId();

    const std::map<UINT32, INT32>& Codes() const { return m_codes; }

protected:
    std::map<UINT32, INT32> m_codes;
    HDC m_backgroundDC = nullptr;
    HBITMAP m_backgroundBitmap = nullptr;
    HGDIOBJ m_backgroundPrevious = nullptr;
};

// The preview code of the mixed-size settings: bit 0 punched, bit 2 Z-fold, bit 3 right bind,
// bit 4 paired pages landscape, bit 5 landscape, bits 6-7 rotation, bits 8-9 staples, bit 10 a
// small size, bit 11 a large one. Its bitmap id; 0 for a code the 768 do not hold.
INT32 MixPreviewIdOfCode(UINT32 code);

class CBitmapCtrl_MixBitmap_Second : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;

    INT GetBitmapId() override;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    // The code of the second pattern's table: the size digit (1 small, 2 large), then
    // orientation, paired orientation, rotation and fitting digits; 0 when a setting cannot be
    // read or the paper is of neither size.
    virtual UINT32 ComputeCode();
};

// The second pattern's bitmap of a code; 0 for a code the 96 do not hold.
INT32 MixSecondPatternIdOfCode(UINT32 code);

} // namespace Zqpf
