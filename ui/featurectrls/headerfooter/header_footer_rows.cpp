/*
 * Ties the control names of the font-setup and header/footer dialogs to functions that make the
 * matching classes, in one group per dialog, and registers both groups so that a control can be
 * created from its name. The bold and italic boxes share one class.
 */
#include "ui/featurectrls/headerfooter/header_footer_rows.h"

#include "ui/featurectrls/fonts/font_size_controls.h"
#include "ui/featurectrls/headerfooter/header_footer_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"

namespace Zqpf {

namespace {

using namespace NamedMakers;

constexpr CNamedControlRow kFontSetupRows[] = {
    {"CMB_D054_FontSetupNotAppFontSize", &Make<CEditComboBox_FontSize>},
};
constexpr CNamedControlRow kHeaderFooterRows[] = {
    {"CHK_D056_HFFontBold", &Make<CCheckBox_HFFontBoldItalic>},
    {"CHK_D056_HFFontItalic", &Make<CCheckBox_HFFontBoldItalic>},
    {"CMB_D056_HFFont", &Make<CComboBox_HFFont>},
    {"CMB_D056_HFFontColor", &Make<CComboBox_HFFontColor>},
    {"CMB_D056_HFFontSize", &Make<CEditComboBox_HFFontSize>},
    {"LST_D056_HFPrintedItems", &Make<CListBox_HFPrintedItems>},
    {"RBN_D056_HFPosition", &Make<CRadioButtons_HFPosition>},
};

const CNamedControlGroup kFontSetupGroup{NamedGroupOfDialog(54), kFontSetupRows};
const CNamedControlGroup kHeaderFooterGroup{NamedGroupOfDialog(56), kHeaderFooterRows};

} // namespace

void RegisterFontAndHeaderFooterControls()
{
    // The table is given the groups' addresses; the groups and their rows have static storage, so
    // the pointers stay valid after this call.
    RegisterNamedControls(&kFontSetupGroup);
    RegisterNamedControls(&kHeaderFooterGroup);
}

} // namespace Zqpf
