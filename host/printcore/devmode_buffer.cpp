/*
 * Builds a DEVMODE in one zeroed allocation: the public part is filled as a local structure and
 * copied to the front, and the two private parts behind it stay zero.
 */
#include "host/printcore/devmode_buffer.h"

#include <algorithm>
#include <cstring>

namespace plvcore {

std::vector<BYTE> MakeDevmodeBuffer(std::u16string_view deviceName, WORD coreSize, WORD plugInSize)
{
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + coreSize + plugInSize, 0);
    DEVMODEW dm{};
    // At most 31 characters are copied into the zeroed array of 32, so even a cut name keeps its
    // terminating zero.
    const size_t nameLength = std::min<size_t>(deviceName.size(), CCHDEVICENAME - 1);
    std::copy_n(deviceName.begin(), nameLength, dm.dmDeviceName);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = static_cast<WORD>(coreSize + plugInSize);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                  DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE | DM_FORMNAME |
                  DM_ICMMETHOD | DM_ICMINTENT | DM_MEDIATYPE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = DMBIN_AUTO;
    dm.dmPrintQuality = 600;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmYResolution = 600;
    dm.dmTTOption = DMTT_SUBDEV;
    dm.dmCollate = DMCOLLATE_TRUE;
    std::copy_n(u"A4", 2, dm.dmFormName);
    dm.dmICMMethod = DMICMMETHOD_NONE;
    dm.dmICMIntent = DMICM_CONTRAST;
    dm.dmMediaType = DMMEDIA_STANDARD;
    // The buffer is plain bytes, so the finished structure is copied in instead of being written
    // through a cast pointer.
    std::memcpy(buffer.data(), &dm, sizeof(dm));
    return buffer;
}

} // namespace plvcore
