// The UI toolkit's hot paths, each beside the reference that bounds it, in the same run:
//   blending a frame-sized image         vs memcpy of the same bytes (what memory allows)
//   nine-grid scaling of a button face   vs copying a buffer of the target size
//   decoding the frames' PNG sizes       vs libpng's own simplified reader
//   drawing a label's text               vs FreeType rendering the same glyphs, nothing else
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <png.h>

#include "tests/ui/TestFiles.h"
#include "ui/image/DecodePng.h"
#include "ui/image/PutImage.h"
#include "ui/image/ScaleNineGrid.h"
#include "ui/text/DrawTextInto.h"
#include "ui/text/FontLibrary.h"
#include "ui/text/TextMetrics.h"

namespace {

constexpr int kFrameW = 540, kFrameH = 380;
constexpr int kFaceW = 172, kFaceH = 45, kStates = 4;

// A picture with smooth areas, edges and partly transparent pixels, like a skin's art.
std::vector<std::uint32_t> SkinLike(int w, int h) {
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            std::uint32_t a = (x < 8 || y < 8) ? (x + y) * 16 : 255;
            std::uint32_t r = (x * 255 / w) ^ ((noise >> 28) & 3);
            std::uint32_t g = (y * 255 / h);
            std::uint32_t b = ((x / 20 + y / 20) & 1) ? 0xC0 : 0x40;
            pixels[std::size_t(y) * w + x] = (std::min(a, 255u) << 24) | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

// Arg 0: skin-like art (opaque inside, soft edges); arg 1: every pixel half transparent, the
// worst case, where each one goes through the blend arithmetic.
void BM_BlendFrameImage(benchmark::State& state) {
    auto over = SkinLike(kFrameW, kFrameH);
    if (state.range(0) == 1)
        for (auto& p : over)
            p = (p & 0xFFFFFF) | 0x80000000u;
    state.SetLabel(state.range(0) == 0 ? "skin-like alpha" : "all alpha 128");
    std::vector<std::uint32_t> under(over.size(), 0xFFFFFFFFu);
    for (auto _ : state) {
        ui::PutImage(under.data(), 0, 0, kFrameW, kFrameH, over.data(), 0, 0, kFrameW, kFrameH,
                     true, false);
        benchmark::DoNotOptimize(under.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * over.size() * 4);
}
BENCHMARK(BM_BlendFrameImage)->Arg(0)->Arg(1);

void BM_MemcpyFrameImage(benchmark::State& state) {
    auto over = SkinLike(kFrameW, kFrameH);
    std::vector<std::uint32_t> under(over.size(), 0xFFFFFFFFu);
    for (auto _ : state) {
        std::memcpy(under.data(), over.data(), over.size() * 4);
        benchmark::DoNotOptimize(under.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * over.size() * 4);
}
BENCHMARK(BM_MemcpyFrameImage);

void BM_NineGridButtonFace(benchmark::State& state) {
    auto face = SkinLike(kFaceW, kFaceH);
    for (auto _ : state) {
        ui::Image scaled = ui::ScaleNineGrid(face.data(), kFaceW, kFaceH, 154, 47, nullptr, 0);
        benchmark::DoNotOptimize(scaled.pixels.data());
    }
}
BENCHMARK(BM_NineGridButtonFace);

void BM_CopyButtonSizedBuffer(benchmark::State& state) {
    auto face = SkinLike(kFaceW, kFaceH);
    for (auto _ : state) {
        std::vector<std::uint32_t> copy(face.begin(), face.begin() + 154 * 47);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyButtonSizedBuffer);

uitest::Bytes FramePng(int which) {
    return which == 0 ? uitest::EncodeArgbPng(kFrameW, kFrameH, SkinLike(kFrameW, kFrameH))
                      : uitest::EncodeArgbPng(kFaceW * kStates, kFaceH,
                                              SkinLike(kFaceW * kStates, kFaceH));
}

const char* PngName(int which) {
    return which == 0 ? "background 540x380" : "button strip 688x45";
}

void BM_DecodePng(benchmark::State& state) {
    uitest::Bytes png = FramePng(static_cast<int>(state.range(0)));
    state.SetLabel(PngName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        ui::Image image = ui::DecodePng(png);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_DecodePng)->Arg(0)->Arg(1);

void BM_LibpngSimplifiedReader(benchmark::State& state) {
    uitest::Bytes png = FramePng(static_cast<int>(state.range(0)));
    state.SetLabel(PngName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_BGRA; // 0xAARRGGBB words on this machine
        std::vector<std::uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngSimplifiedReader)->Arg(0)->Arg(1);

const std::u16string kLabel = u"正在检查设备，请勿拔出数据线。Step 1/5";

void BM_DrawLabelText(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(300 * 40, 0xFFF4F6F8u);
    ui::TextJob job;
    job.box = {0, 0, 300, 40};
    job.color = 0xFF505050;
    job.fontSize = 9;
    job.face = u"微软雅黑";
    job.text = kLabel;
    for (auto _ : state) {
        ui::DrawTextInto(pixels.data(), 300, 40, job, false);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DrawLabelText);

void BM_FreeTypeRenderLabelGlyphs(benchmark::State& state) {
    ui::FontLibrary& library = ui::FontLibrary::Instance();
    FT_Face face = library.Resolve(u"微软雅黑", 400).face;
    if (!face) {
        state.SkipWithError("no face");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(-ui::PointsToPixels(9)));
    for (auto _ : state) {
        for (char16_t c : kLabel) {
            FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LCD);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LCD);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
}
BENCHMARK(BM_FreeTypeRenderLabelGlyphs);

} // namespace

BENCHMARK_MAIN();
