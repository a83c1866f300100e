#pragma once
// The blend of one row of pixels: BlendPixel over a run, with SIMD where the processor has it.
#include <cstddef>
#include <cstdint>

namespace ui {

// dst[i] = BlendPixel(dst[i], src[i], alpha of src[i]) for alpha above 0; alpha 0 leaves dst[i]
// alone. Bit-exact with BlendPixel (truncating division by 255) on every path.
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, std::size_t count);

// The paths behind BlendRow, for tests and benchmarks: plain C++, SSE2 (always there on x86-64)
// and AVX2 (chosen at run time when the processor has it). A path the build or the processor
// lacks is null.
using BlendRowFn = void (*)(std::uint32_t*, const std::uint32_t*, std::size_t);
struct BlendRowPaths {
    BlendRowFn scalar = nullptr;
    BlendRowFn sse2 = nullptr;
    BlendRowFn avx2 = nullptr;
};
BlendRowPaths AvailableBlendRowPaths();

} // namespace ui
