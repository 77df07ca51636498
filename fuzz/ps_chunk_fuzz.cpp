// The PostScript core stand-in's reader of the chunk escape over arbitrary bytes. The first byte
// chooses the input's form: an odd one pads the rest with zeros to a chunk's size (65548 bytes),
// as the escape always carries, so that the fields and the text are reached; an even one hands
// the rest over as it is. A chunk read must be of the format and its text inside its bytes, at
// most 65535 of them and without a zero byte.

#include "fuzz/fuzz_support.h"
#include "host/postscript_core.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    if (data[0] & 1) bytes.resize(std::max(bytes.size(), plvhost::kPostScriptChunkSize), 0);
    plvhost::CPostScriptChunk chunk;
    if (!plvhost::ParsePostScriptChunk(bytes, &chunk)) return 0;
    plvfuzz::Check(bytes.size() == plvhost::kPostScriptChunkSize);
    plvfuzz::Check(chunk.continuation == 0 || chunk.continuation == 1);
    plvfuzz::Check(chunk.point == plvhost::kInjectDocumentSetup || chunk.point == plvhost::kInjectPageSetup ||
                   chunk.point == plvhost::kInjectBeforeShowpage);
    const auto* text = reinterpret_cast<const BYTE*>(chunk.text.data());
    plvfuzz::Check(text == bytes.data() + 12 && chunk.text.size() <= plvhost::kPostScriptChunkText);
    plvfuzz::Check(std::memchr(chunk.text.data(), 0, chunk.text.size()) == nullptr);
    plvfuzz::Check(chunk.text.size() == plvhost::kPostScriptChunkText || bytes[12 + chunk.text.size()] == 0);
    return 0;
}
