// The default images of the parameter blocks: the settings of a fresh A4 job at 600 dpi on the
// sample printer, one colour and one monochrome variant (blocks 0 and 2), one of block 1.
#include "render/engine/params/param_engine.h"

#include "platform/devmode.h"
#include "platform/gdi.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

struct CNumber
{
    WORD id;
    DWORD colour;
    DWORD monochrome;
};

struct CText
{
    WORD id;
    std::u16string_view text;
};

constexpr std::u16string_view kModelName = u"PLV Aurora C4530 MFP";
// The structure and driver version of the driver's records (6.2.4.0 packed as the settings
// interface reports it).
constexpr DWORD kStructVersion = 25152;
// The private part's header as the driver keeps it.
constexpr DWORD kPrivateSignature = 0x5A515046;
constexpr DWORD kPrivateVersion = (6u << 28) | (9u << 24) | (0u << 16) | 4u;
constexpr DWORD kModelId = 0x0C40;

// dmFields of the default: orientation, paper size, scale, copies, default source, print quality,
// colour, duplex, Y resolution, TrueType option, collate, form name.
constexpr DWORD kFields =
    0x1 | 0x2 | 0x10 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000;

// Numbers of block 0 (fields not named are 0 in both images).
constexpr CNumber kBlock0[] = {
    {2, 0x401, 0x401},                                                               // dmSpecVersion
    {3, 0x600, 0x600},                                                               // dmDriverVersion
    {4, 220, 220},                                                                   // dmSize
    {5, kXLBlock0Size - kXLPrivatePartOffset, kXLBlock0Size - kXLPrivatePartOffset}, // dmDriverExtra
    {6, kFields, kFields},
    {7, 1, 1}, // portrait
    {8, 9, 9}, // A4
    {9, 2970, 2970},
    {10, 2100, 2100},
    {11, 100, 100},
    {12, 1, 1},
    {13, 7, 7},     // automatic source
    {20, 600, 600}, // print quality (and so the low half of 14)
    {15, 2, 1},     // dmColor: colour or monochrome
    {16, 1, 1},     // simplex
    {21, 600, 600},
    {17, 2, 2}, // TrueType fonts downloaded
    {18, 1, 1}, // collated
    {22, 1, 1}, // no ICM
    {23, 1, 1},
    {24, 1, 1}, // plain paper
    {257, kStructVersion, kStructVersion},
    {258, kStructVersion, kStructVersion},
    {262, 267, 267}, // output paper: the input paper
    {264, 1, 1},     // N-up type: one page a sheet
    {265, 3, 3},
    {266, 1, 1}, // media type: plain paper
    {270, 0, 1}, // output colour: automatic, or black and white
    {287, 2, 2}, // colour temperature: normal
    {288, 2, 2}, // gamma: normal
    {293, 2, 0}, // ICM mode: the driver's matching, or none
    {295, 1, 1}, // pages a sheet
    {330, 1, 1}, // image compression: run-length and delta row
    {346, 1, 1},
    {348, 600, 600}, // pattern resolution
    {350, 300, 300}, // downscaling target
    {384, 1, 1},     // default device font: identifier 1
    {385, 100, 100}, // default font size, tenths of a point
    {454, 0, 7},     // gray handling of objects
    {455, 7, 0},     // colour handling of objects
    {464, 1, 0},     // a colour device reports true colour
    {467, 1, 1},     // dash lengths in device pixels
};
constexpr CText kBlock0Texts[] = {{1, kModelName}, {19, u"A4"}, {259, kModelName}};

constexpr CNumber kBlock1[] = {{1793, kStructVersion, kStructVersion}, {1856, 100, 100}};
constexpr CNumber kBlock2[] = {
    {8204, kStructVersion, kStructVersion},
    {5137, kModelId, kModelId | 0x8}, // model identifier: the colour or the mono variant
    {4355, 1, 1},                     // memory: standard
    {4357, 1, 1},                     // tray modules: none
    {8205, 0x2000000, 0x2000000},     // stream protocol 2.0
};

void PutNumber(BYTE* image, const XLParamEntry& info, DWORD value)
{
    const WORD stored = info.storageType == kXLTypeByte                                         ? 1
                        : info.storageType == kXLTypeShort || info.storageType == kXLTypeUShort ? 2
                                                                                                : 4;
    std::memcpy(image + info.location, &value, stored);
}

void PutText(BYTE* image, const XLParamEntry& info, std::u16string_view text)
{
    // Texts always fit with their terminator (the image is zero-filled).
    const size_t n = text.size() < info.capacity / 2u ? text.size() : info.capacity / 2u - 1;
    std::memcpy(image + info.location, text.data(), n * sizeof(WCHAR));
}

void PutFont(BYTE* image, const XLParamEntry& info, LONG height, std::u16string_view face)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = 0;
    font.lfPitchAndFamily = 0x22;
    std::memcpy(font.lfFaceName, face.data(), face.size() * sizeof(WCHAR));
    std::memcpy(image + info.location, &font, sizeof font);
}

template <size_t N> void Fill(BYTE* image, const CNumber (&numbers)[N], bool monochrome)
{
    for (const CNumber& n : numbers) {
        WORD block = 0;
        if (const XLParamEntry* e = XLFindParamEntry(n.id, &block))
            PutNumber(image, *e, monochrome ? n.monochrome : n.colour);
    }
}

struct CImages
{
    alignas(8) std::array<BYTE, kXLBlock0Size> block0[2] = {};
    alignas(8) std::array<BYTE, kXLBlock1Size> block1 = {};
    alignas(8) std::array<BYTE, kXLBlock2Size> block2[2] = {};

    CImages()
    {
        for (int mono = 0; mono < 2; ++mono) {
            BYTE* image = block0[mono].data();
            Fill(image, kBlock0, mono != 0);
            for (const CText& t : kBlock0Texts) {
                WORD block = 0;
                if (const XLParamEntry* e = XLFindParamEntry(t.id, &block)) PutText(image, *e, t.text);
            }
            const DWORD header[7] = {kXLBlock0Size - kXLPrivatePartOffset,
                                     kPrivateSignature,
                                     kPrivateVersion,
                                     kXLBlock0Size - kXLPrivatePartOffset,
                                     kPrivateSignature,
                                     kPrivateVersion,
                                     kModelId};
            std::memcpy(image + kXLPrivatePartOffset, header, sizeof header);
            WORD block = 0;
            if (const XLParamEntry* e = XLFindParamEntry(304, &block)) PutFont(image, *e, 100, u"Helvetica");
            if (const XLParamEntry* e = XLFindParamEntry(357, &block)) PutFont(image, *e, 80, u"Helvetica");

            BYTE* config = block2[mono].data();
            const WORD size = static_cast<WORD>(kXLBlock2Size);
            std::memcpy(config, &size, sizeof size);
            Fill(config, kBlock2, mono != 0);
        }
        Fill(block1.data(), kBlock1, false);
    }
};

static_assert(sizeof(DEVMODEW) == kXLPrivatePartOffset);

const CImages& Images()
{
    static const CImages images;
    return images;
}

} // namespace

const BYTE* XLDefaultImage(WORD block, bool monochrome)
{
    const CImages& images = Images();
    switch (block) {
    case 0:
        return images.block0[monochrome ? 1 : 0].data();
    case 1:
        return images.block1.data();
    case 2:
        return images.block2[monochrome ? 1 : 0].data();
    default:
        return nullptr;
    }
}
