// Feeds bytes to the reader of BMP files that watermark bitmaps come from, as a user's file
// reaches it: the header check first, then, for bytes it accepts, the whole load through the
// platform's file loader and the 24-bit conversion. Nothing may be read outside the bytes, and a
// picture that loads has the header's size.

#include "fuzz/fuzz_support.h"

#include "ui/graphics/gdi/MiniGdi.h"

#include "platform/gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zqpf::CBitmapFileInfo info;
    if (!Zqpf::ReadBitmapFileInfo(std::span<const BYTE>(data, size), &info)) return 0;
    plvfuzz::Check(info.width > 0 && info.height > 0 && info.palette.size() <= 1024 && info.pelsX != 0);
    static const std::string path = "/tmp/plv_bitmap_fuzz_" + std::to_string(getpid()) + ".bmp";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    (void)std::fwrite(data, 1, size, file);
    std::fclose(file);
    const HDC memory = CreateCompatibleDC(nullptr);
    {
        Zqpf::CPaintDC dc(memory, nullptr);
        Zqpf::CGraphics graphics(dc);
        Zqpf::CBitmap bitmap(std::u16string(path.begin(), path.end()));
        if (bitmap.Load() && bitmap.IsLoaded()) {
            plvfuzz::Check(bitmap.Width() == info.width && bitmap.Height() == info.height);
            plvfuzz::Check(bitmap.Header()->biBitCount == 24);
            (void)bitmap.Lighten(50);
            (void)bitmap.ToGrey();
            (void)bitmap.Resample(0.5);
        }
    }
    DeleteDC(memory);
    return 0;
}
