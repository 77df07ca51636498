// Feeds bytes to the resource library loader as the loader sees a file: the image parser, then
// the string blocks and version trees of every resource it accepts, and the search for the
// resource section of an ELF file. Whatever the bytes say, nothing may be read outside them.

#include "fuzz/fuzz_support.h"

#include "platform/resource_image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

volatile BYTE g_sink;

void Touch(std::span<const BYTE> bytes)
{
    BYTE x = 0;
    for (BYTE b : bytes) x ^= b;
    g_sink = x;
}

void CheckStringBlock(std::span<const BYTE> block)
{
    for (UINT i = 0; i < 16; ++i) {
        const auto s = PlvFindStringInBlock(block, i);
        if (!s) continue;
        const auto* at = reinterpret_cast<const BYTE*>(s->text);
        if (at < block.data() || s->length * 2 > static_cast<size_t>(block.data() + block.size() - at))
            __builtin_trap();
        Touch({at, s->length * 2});
    }
}

void CheckVersion(std::span<const BYTE> block)
{
    static const char16_t* const kPaths[] = {
        u"\\",
        u"\\VarFileInfo\\Translation",
        u"\\StringFileInfo\\040904b0\\ProductVersion",
        u"\\StringFileInfo\\000004b0\\LegalCopyRight",
        u"\\a\\b\\c\\d\\e\\f\\g",
    };
    for (const char16_t* path : kPaths) {
        const auto v = PlvFindVersionValue(block, path);
        if (!v) continue;
        const size_t bytes = v->isText ? size_t{v->length} * 2 : v->length;
        if (v->offset > block.size() || bytes > block.size() - v->offset) __builtin_trap();
        Touch(block.subspan(v->offset, bytes));
    }
}

void CheckImage(std::span<const BYTE> image)
{
    CResourceDirectory directory;
    if (!PlvParseResourceImage(image, directory)) return;
    for (const auto& e : directory.entries) {
        if (!e.type.IsId() && e.type.name >= directory.names.size()) __builtin_trap();
        if (!e.name.IsId() && e.name.name >= directory.names.size()) __builtin_trap();
        if (e.offset > image.size() || e.size > image.size() - e.offset) __builtin_trap();
        const auto data = image.subspan(e.offset, e.size);
        Touch(data);
        if (e.type.IsId() && e.type.id == 6) CheckStringBlock(data);
        if (e.type.IsId() && e.type.id == 16) CheckVersion(data);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    plvfuzz::UseMaxLen(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input, so that any read past it is caught.
    std::vector<BYTE> copy(data, data + size);
    const std::span<const BYTE> bytes(copy);
    CheckImage(bytes);
    if (const auto section = PlvFindElfSectionInBytes(bytes, kResourceElfSection))
        CheckImage(bytes.subspan(section->offset, section->size));
    CheckStringBlock(bytes);
    CheckVersion(bytes);
    return 0;
}
