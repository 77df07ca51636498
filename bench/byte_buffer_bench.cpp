// The overlays' PostScript text is built in a byte buffer by many small appends (a number, an
// operator, a space). Appending n bytes must take time linear in n: the buffer grows by doubling,
// so the bytes already written are moved a few times in all, not once every 1024 bytes.
// Run it in a build without the sanitizers for figures to compare.
#include "framework/ddm/byte_buffer.h"

#include <benchmark/benchmark.h>

namespace {

// n appends of `piece` bytes each into a new buffer.
void AppendPieces(benchmark::State& state, UINT32 piece)
{
    const auto n = static_cast<UINT32>(state.range(0));
    const char bytes[16] = "0.5 0.5 lineto ";
    for (auto _ : state) {
        Zqpf::CByteBuffer* buffer = nullptr;
        Zqpf::BufferCreate(&buffer);
        for (UINT32 i = 0; i < n; ++i) Zqpf::BufferAppend(&buffer, bytes, piece);
        benchmark::DoNotOptimize(buffer->used);
        Zqpf::FreeByteBuffer(buffer);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * piece);
}

void BM_AppendOneByte(benchmark::State& state)
{
    AppendPieces(state, 1);
}
void BM_AppendFifteenBytes(benchmark::State& state)
{
    AppendPieces(state, 15);
}

BENCHMARK(BM_AppendOneByte)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity(benchmark::oN);
BENCHMARK(BM_AppendFifteenBytes)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
