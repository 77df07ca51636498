#pragma once
// CBitmapCtrl_ImageSettingsPreview: the image-settings sample whose colours follow the
// lightness, contrast and saturation settings, for the whole page or separately for its image,
// text and graphics parts (colour-table entries 2 to 97, 98 to 113 and 114 to 127). Only an
// 8-bit sample of 256 colours is adjusted; a sample of another kind is shown as it is, and a
// damaged one not at all.
//
// CBitmapCtrl_Lightness: a scale bar stretched to the control's whole width.

#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/featurectrls/graphics/image_settings_palette.h"

namespace Zqpf {

class IDataMgr;

// The adjusted colour table for the current settings.
void AdjustSampleColours(IDataMgr* data, std::array<RGBQUAD, kPaletteColours>& colours);

class CBitmapCtrl_ImageSettingsPreview : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;

    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    // The sample with its colour table adjusted; null for a damaged resource.
    HBITMAP LoadBitmapImage(HMODULE module, INT id) override;
};

class CBitmapCtrl_Lightness : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;

    // The client width, whatever the value.
    int ScaleX(int value) override;
};

} // namespace Zqpf
