// The UI toolkit's hot paths, each beside the reference that bounds it, in the same run:
//   blending a frame-sized image         vs memcpy of the same bytes (what memory allows)
//   the row blend on each of its paths   vs memcpy of the same bytes
//   recomposing a frame of 25 controls   vs memcpy of the frame's bytes
//   redrawing one hovered button         vs memcpy of the button's bytes
//   nine-grid scaling of a button face   vs copying a buffer of the target size
//   decoding the frames' PNG sizes       vs libpng's own simplified reader
//   drawing a label's text               vs FreeType rendering the same glyphs, nothing else
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <png.h>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/ui/TestFiles.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/host/SkinFrame.h"
#include "ui/image/BlendRow.h"
#include "ui/image/DecodePng.h"
#include "ui/image/PutImage.h"
#include "ui/image/ScaleNineGrid.h"
#include "ui/skin/SkinArchive.h"
#include "ui/text/DrawTextInto.h"
#include "ui/text/FontLibrary.h"
#include "ui/text/TextMetrics.h"

namespace {

// The frame's size, and a button face of 172 x 45 whose strip holds four states side by side, 688
// pixels wide.
constexpr int kFrameW = 540, kFrameH = 380;
constexpr int kFaceW = 172, kFaceH = 45, kStates = 4;

// A picture with smooth areas, edges and partly transparent pixels, like a skin's art.
std::vector<std::uint32_t> SkinLike(int w, int h) {
    // The noise is a linear congruential step; only its top two bits are used, to jitter the low
    // bits of red.
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Alpha is soft only near the top-left corner: (0, 0) gives 0 and (5, 10) gives 240,
            // while (7, 20) gives 432, clamped to 255 below.
            std::uint32_t a = (x < 8 || y < 8) ? (x + y) * 16 : 255;
            // The gradient stays at most 254, so flipping its two low bits keeps red within a
            // byte.
            std::uint32_t r = (x * 255 / w) ^ ((noise >> 28) & 3);
            std::uint32_t g = (y * 255 / h);
            // A checkerboard of 20-pixel squares gives the hard edges.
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
        // DoNotOptimize with ClobberMemory keeps the compiler from dropping writes nothing reads.
        benchmark::DoNotOptimize(under.data());
        benchmark::ClobberMemory();
    }
    // 540 * 380 * 4 = 820,800 bytes per iteration, the same count as the memcpy reference, so
    // their rates compare directly.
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

// Arg: 0 plain C++, 1 SSE2, 2 AVX2 (skipped where the processor lacks it).
void BM_BlendRowPath(benchmark::State& state) {
    const ui::BlendRowPaths paths = ui::AvailableBlendRowPaths();
    // Indexed by the registered arg 0 to 2; an entry is null when the processor lacks that path,
    // and the benchmark then skips.
    const ui::BlendRowFn fns[] = {paths.scalar, paths.sse2, paths.avx2};
    const char* names[] = {"scalar", "sse2", "avx2"};
    const ui::BlendRowFn blend = fns[state.range(0)];
    state.SetLabel(names[state.range(0)]);
    if (!blend) {
        state.SkipWithError("path not available");
        return;
    }
    auto over = SkinLike(kFrameW, kFrameH);
    std::vector<std::uint32_t> under(over.size(), 0xFFFFFFFFu);
    for (auto _ : state) {
        // Rows lie back to back at y * kFrameW, so the row function is called once per row, 380
        // times per iteration.
        for (int y = 0; y < kFrameH; ++y)
            blend(under.data() + std::size_t(y) * kFrameW, over.data() + std::size_t(y) * kFrameW,
                  kFrameW);
        benchmark::DoNotOptimize(under.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * over.size() * 4);
}
BENCHMARK(BM_BlendRowPath)->Arg(0)->Arg(1)->Arg(2);

// A 540 x 380 frame on the headless display holding 25 controls of mixed kinds: eight four-state
// image buttons, six partly transparent pictures, six labels, three text buttons and two progress
// bars. Built once and kept for every benchmark that needs it.
struct BenchFrame {
    platform::HWND window = 0;
    ui::SkinFrame* frame = nullptr;
    ui::SkinButton* hovered = nullptr;
    std::unique_ptr<ui::SkinArchive> archive;

    // A function-local static, so the frame is built once and the recompose and hover benchmarks
    // all work on the same frame and state.
    static BenchFrame& Get() {
        static BenchFrame instance; // built on first use on the benchmark's one thread
        return instance;
    }

private:
    BenchFrame() {
        platform::DisplayOptions display;
        // A headless display, so no server is needed to build and draw the frame.
        display.forceHeadless = true;
        platform::OpenDisplay(display);
        // Layout sections use CRLF line ends; ids run 100 to 107 image buttons, 200 to 205
        // pictures, 300 to 305 labels, 400 to 402 text buttons and 500 to 501 progress bars.
        std::string layout = "[Frame]\r\nWidth=540\r\nHeight=380\r\nimage=b/back.png\r\n";
        auto section = [&](int id, const std::string& keys) {
            layout += "[" + std::to_string(id) + "]\r\n" + keys + "\r\n";
        };
        for (int i = 0; i < 8; ++i)
            section(100 + i, "x=" + std::to_string(20 + 60 * i) +
                                 "\r\ny=20\r\nstate_cnt=4\r\nimage=b/strip.png");
        for (int i = 0; i < 6; ++i)
            section(200 + i, "x=" + std::to_string(30 + 80 * i) + "\r\ny=80\r\nimage=b/pic.png");
        for (int i = 0; i < 6; ++i)
            section(300 + i, "x=" + std::to_string(20 + 85 * i) +
                                 "\r\ny=150\r\nw=80\r\nh=24\r\nFontSize=9\r\n"
                                 "FontColor=0xFF505050\r\ntext=正在检查设备 " +
                                 std::to_string(i));
        for (int i = 0; i < 3; ++i)
            section(400 + i, "x=" + std::to_string(30 + 170 * i) +
                                 "\r\ny=300\r\nw=150\r\nh=40\r\nstate_cnt=4\r\n"
                                 "image=b/face.png\r\nFontSize=10\r\nFontColor=0xFFFFFFFF\r\n"
                                 "text=安装");
        for (int i = 0; i < 2; ++i)
            section(500 + i, "x=20\r\ny=" + std::to_string(200 + 40 * i) +
                                 "\r\nbackimage=b/track.png\r\noverimage=b/track.png");
        // The layout goes into the archive as UTF-16LE text, converted from the UTF-8 string built
        // above.
        std::vector<uitest::ZipEntry> entries = {
            {"b/frame.dat", uitest::Utf16Le(platform::Utf8ToUtf16(layout)), true},
            {"b/back.png", uitest::EncodeArgbPng(kFrameW, kFrameH, SkinLike(kFrameW, kFrameH)),
             false},
            {"b/strip.png", uitest::EncodeArgbPng(4 * 40, 30, SkinLike(4 * 40, 30)), false},
            {"b/pic.png", uitest::EncodeArgbPng(48, 48, SkinLike(48, 48)), false},
            {"b/face.png", uitest::EncodeArgbPng(4 * kFaceW, kFaceH, SkinLike(4 * kFaceW, kFaceH)),
             false},
            {"b/track.png", uitest::EncodeArgbPng(500, 12, SkinLike(500, 12)), false},
        };
        // Held in the static instance for the program's life and made current, so the builders
        // below read the layout and images from it.
        archive = std::make_unique<ui::SkinArchive>(uitest::MakeZip(entries));
        ui::SetCurrentSkinArchive(archive.get());
        const std::u16string path = u"b/frame.dat";
        // The builders' ids match the layout sections; 8 + 6 + 6 + 3 + 2 = 25 children, the count
        // BM_RecomposeFrame25Controls checks. The two bars are set to 40 and 70.
        window = ui::CreateFrameWindow(
            0, path, &platform::DefWindowProc,
            [&](ui::SkinFrame* f) {
                for (int i = 0; i < 8; ++i)
                    ui::CreateImageButton(f, path, 100 + i);
                for (int i = 0; i < 6; ++i)
                    ui::CreateImageControl(f, path, 200 + i, -1, -1);
                for (int i = 0; i < 6; ++i)
                    ui::CreateLabel(f, path, 300 + i);
                for (int i = 0; i < 3; ++i)
                    ui::CreateTextButton(f, path, 400 + i);
                for (int i = 0; i < 2; ++i)
                    if (auto* bar = ui::CreateProgressBar(f, path, 500 + i))
                        bar->SetPosition(40 + 30 * i);
            },
            -1, -1, 0, 0);
        frame = ui::FrameOf(window);
        // Either lookup can fail; hovered then stays null and the benchmarks that need it skip.
        if (frame)
            hovered = static_cast<ui::SkinButton*>(frame->FindChild(401));
        if (hovered)
            hovered->HandleMessage(platform::WM_MOUSEHOVER, 0, platform::MAKELPARAM(200, 310));
        // Runs the messages left by building and hovering, so their work is not counted in the
        // first timed iteration.
        platform::DispatchPending();
    }
};

void BM_RecomposeFrame25Controls(benchmark::State& state) {
    BenchFrame& bench = BenchFrame::Get();
    // A frame with fewer or more children means a builder failed or changed, so it skips rather
    // than measure a different frame.
    if (!bench.frame || bench.frame->children().size() != 25) {
        state.SkipWithError("frame not built");
        return;
    }
    for (auto _ : state) {
        bench.frame->Recompose();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameW * kFrameH * 4);
}
BENCHMARK(BM_RecomposeFrame25Controls);

void BM_RedrawHoveredButton(benchmark::State& state) {
    BenchFrame& bench = BenchFrame::Get();
    if (!bench.hovered) {
        state.SkipWithError("frame not built");
        return;
    }
    for (auto _ : state) {
        bench.hovered->Update();
        benchmark::ClobberMemory();
    }
    // With the layout's 150 x 40 this is 24,000 bytes, the same as the memcpy reference's 150 * 40
    // words.
    state.SetBytesProcessed(state.iterations() * bench.hovered->width() * bench.hovered->height() *
                            4);
}
BENCHMARK(BM_RedrawHoveredButton);

void BM_MemcpyButtonBytes(benchmark::State& state) {
    std::vector<std::uint32_t> from(150 * 40, 0xFF102030u), to(150 * 40);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * from.size() * 4);
}
BENCHMARK(BM_MemcpyButtonBytes);

void BM_NineGridButtonFace(benchmark::State& state) {
    auto face = SkinLike(kFaceW, kFaceH);
    for (auto _ : state) {
        // Scales the 172 x 45 face to 154 x 47, producing a new image every iteration.
        ui::Image scaled = ui::ScaleNineGrid(face.data(), kFaceW, kFaceH, 154, 47, nullptr, 0);
        benchmark::DoNotOptimize(scaled.pixels.data());
    }
}
BENCHMARK(BM_NineGridButtonFace);

void BM_CopyButtonSizedBuffer(benchmark::State& state) {
    auto face = SkinLike(kFaceW, kFaceH);
    for (auto _ : state) {
        // 154 * 47 = 7,238 words, within the face's 172 * 45 = 7,740, so the copy is of the
        // target's size and also allocates on each iteration.
        std::vector<std::uint32_t> copy(face.begin(), face.begin() + 154 * 47);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyButtonSizedBuffer);

// 0 gives the 540 x 380 background, anything else the 688 x 45 button strip; encoded once, outside
// the timed loop, so only decoding is measured.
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
        // PNG_IMAGE_SIZE depends on the format, so it is read after format is set; four bytes a
        // pixel gives 540 * 380 = 205,200 words for the background.
        std::vector<std::uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
        // A row stride of 0 asks libpng for rows packed at the image's own width.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngSimplifiedReader)->Arg(0)->Arg(1);

// Mixed CJK and Latin text, drawn by both text benchmarks so their glyphs are the same.
const std::u16string kLabel = u"正在检查设备，请勿拔出数据线。Step 1/5";

void BM_DrawLabelText(benchmark::State& state) {
    // A 300 x 40 box on an opaque light background, with the labels' font size and colour.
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
        // Loads and renders each UTF-16 unit of the label with no layout or blending, so the gap
        // to BM_DrawLabelText is the work beyond rasterising glyphs.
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
