/*
 * Holds the fixed table of the package's files and turns a Windows version into the class code by
 * which the processor folder and print environment are chosen. A version first goes through
 * OsCodeFor; the resulting code then feeds the other class functions, which must agree on its
 * numbering. File lookups are separate: they index the table by EFile, with the kind choosing
 * between two names. Nothing here changes state, so the calls are independent of each other.
 */
#include "setup/driver/file_set.h"

namespace Setup {

namespace {

// Rows are found by position, so they must stay in EFile order. A row left out would still
// compile: later files would shift and the last entry would hold null names. The dependent numbers
// run from 1 to 17 without repeats but not in row order: the INI has 9 and the RES.DAT 6.
constexpr CFileRow kRows[FileCount] = {
    {u"RX7300LV_UNIDRV.DLL", u"RX7300LV_UNIDRV_NET.DLL", ESource::Processor, 10, ERole::DriverPath, 0},
    {u"RX7300LV_UNIDRVUI.DLL", u"RX7300LV_UNIDRVUI_NET.DLL", ESource::Processor, 12, ERole::ConfigFile, 0},
    {u"RX7300LV_UNIDRV.HLP", u"RX7300LV_UNIDRV_NET.HLP", ESource::Processor, 14, ERole::HelpFile, 0},
    {u"RX7300LV_UNIRES.DLL", u"RX7300LV_UNIRES_NET.DLL", ESource::UniresOfKind, 16, ERole::Dependent, 1},
    {u"RX7300LV_STDNAMES.GPD", u"RX7300LV_STDNAMES_NET.GPD", ESource::Print, 18, ERole::Dependent, 2},
    {u"RX7300LV_STDDTYPE.GDL", u"RX7300LV_STDDTYPE_NET.GDL", ESource::Print, 20, ERole::Dependent, 3},
    {u"RX7300LV_STDSCHEM.GDL", u"RX7300LV_STDSCHEM_NET.GDL", ESource::Print, 22, ERole::Dependent, 4},
    {u"RX7300LV_STDSCHMX.GDL", u"RX7300LV_STDSCHMX_NET.GDL", ESource::Print, 24, ERole::Dependent, 5},
    {u"RX7300LV_DRV.GPD", u"RX7300LV_DRV_NET.GPD", ESource::Print, 26, ERole::DataFile, 0},
    {u"RX7300LV_DRV.INI", u"RX7300LV_DRV_NET.INI", ESource::Print, 28, ERole::Dependent, 9},
    {u"RX7300LV_PUI.DLL", u"RX7300LV_PUI_NET.DLL", ESource::Processor, 30, ERole::Dependent, 8},
    {u"RX7300LV_DRV.DLL", u"RX7300LV_DRV_NET.DLL", ESource::Processor, 32, ERole::Dependent, 7},
    {u"RX7300LV_RES.DAT", u"RX7300LV_RES_NET.DAT", ESource::Print, 34, ERole::Dependent, 6},
    {u"RX7300LV_TTFSUB.GPD", u"RX7300LV_TTFSUB_NET.GPD", ESource::Print, 38, ERole::Dependent, 10},
    {u"RX7300LV_PCLXL.DLL", u"RX7300LV_PCLXL_NET.DLL", ESource::Processor, 40, ERole::Dependent, 11},
    {u"RX7300LV_PCLXL.GPD", u"RX7300LV_PCLXL_NET.GPD", ESource::Print, 42, ERole::Dependent, 12},
    {u"RX7300LV_P6FONT.GPD", u"RX7300LV_P6FONT_NET.GPD", ESource::Print, 44, ERole::Dependent, 13},
    {u"RX7300LV_PJL.GPD", u"RX7300LV_PJL_NET.GPD", ESource::Print, 46, ERole::Dependent, 14},
    {u"RX7300LV_P6DISP.GPD", u"RX7300LV_P6DISP_NET.GPD", ESource::Print, 48, ERole::Dependent, 15},
    {u"RX7300LV_PCL5ERES.DLL", u"RX7300LV_PCL5ERES_NET.DLL", ESource::Print, 50, ERole::Dependent, 16},
    {u"RX7300LV_PCL6RES.DLL", u"RX7300LV_PCL6RES_NET.DLL", ESource::Processor, 52, ERole::Dependent, 17},
    {u"RX7300LV_PLM.DLL", u"RX7300LV_PLM_NET.DLL", ESource::Processor, 58, ERole::None, 0},
    {u"RX7300LV_PSM.EXE", u"plvmon.EXE", ESource::Print, 0, ERole::None, 0},
    {u"RX7300LV_LOG.EXE", u"RX7300LV_LOG.EXE", ESource::Print, 0, ERole::None, 0},
    {u"RX7300LV_SMD.DAT", u"RX7300LV_SMD_NET.DAT", ESource::Print, 0, ERole::None, 0},
};

} // namespace

BYTE OsCodeFor(DWORD major, DWORD minor, WORD architecture, BYTE current)
{
    if (major == 4) {
        if (minor == 0) return 1;
        if (minor == 10) return 2;
        if (minor == 90) return 3;
        return 0;
    }
    // The codes do not rise with the minor version here: 5.1 gives 6 and 5.2 gives 5. Architecture
    // plays no part below major 6.
    if (major == 5) {
        if (minor == 0) return 4;
        if (minor == 1) return 6;
        if (minor == 2) return 5;
        return 0;
    }
    if (major != 6 && major != 10) return current;
    int column = -1;
    if (architecture == 0) column = 0;
    else if (architecture == 9) column = 1;
    else if (architecture == 6) column = 2;
    // Architecture is tested before the minor version, so 6.3 on an unlisted architecture keeps
    // `current`, while 6.3 on x64 reaches the final 0.
    if (column < 0) return current;
    // The column is an offset into a block of three codes: 6.0 on x64 gives 7 + 1 = 8, and 10.0 on
    // IA-64 gives 10 + 2 = 12.
    if (major == 6 && minor == 0) return static_cast<BYTE>(7 + column);
    if ((major == 6 && (minor == 1 || minor == 2)) || (major == 10 && minor == 0)) return static_cast<BYTE>(10 + column);
    return 0;
}

bool Is64BitOsCode(BYTE code)
{
    // Code 10 lies inside the range but is the x86 column of the second block.
    return code > 7 && code < 13 && code != 10;
}

std::u16string ProcessorFolderFor(BYTE code)
{
    // The 64-bit codes must be tested first, since 8 and 9 also fall in the 1 to 10 range below.
    if (code == 8 || code == 11) return u"print\\amd64";
    if (code == 9 || code == 12) return u"print\\ia64";
    if (code >= 1 && code <= 10) return u"print\\i386";
    return {};
}

std::u16string EnvironmentFor(BYTE code)
{
    if (code == 8 || code == 11) return u"Windows x64";
    if (code == 9 || code == 12) return u"Windows IA64";
    if (code >= 1 && code <= 10) return u"Windows NT x86";
    return {};
}

const CFileRow& FileRow(EFile file)
{
    // No range check: `file` must be below FileCount.
    return kRows[file];
}

const char16_t* FileName(EFile file, int kind)
{
    // Any kind other than KindUsb gets the network name.
    return kind == KindUsb ? kRows[file].usbName : kRows[file].networkName;
}

} // namespace Setup
