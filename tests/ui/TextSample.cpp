// Draws a sample of the interface's text, Chinese and Latin, into a PNG for a person to look at:
// the faces, sizes, bold, both layout modes and a transparent area.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/TestFiles.h"
#include "ui/text/DrawTextInto.h"

int main(int argc, char** argv) {
    // Any argument starting with '-' counts as an option, so an output name cannot begin with one;
    // help exits 0, misuse exits 2.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        bool help =
            argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        // The temporary std::string behind c_str() lives until the end of this full expression, so
        // the pointer stays valid through the call.
        std::fprintf(help ? stdout : stderr,
                     "%s"
                     "usage: ui_text_sample [OUT.png]\n"
                     "Draws a sample of the interface's text into OUT.png (default "
                     "text-sample.png).\n",
                     help ? ""
                          : (std::string("ui_text_sample: unexpected argument ") +
                             argv[argc > 2 ? 2 : 1] + "\n")
                                .c_str());
        return help ? 0 : 2;
    }
    const char* out = argc > 1 ? argv[1] : "text-sample.png";
    const int w = 360, h = 200;
    // The opaque light background fills everything except the corner from x 180 and y 150 onwards,
    // which becomes fully transparent.
    std::vector<std::uint32_t> pixels(w * h, 0xFFF4F6F8u);
    for (int y = 150; y < h; ++y)
        for (int x = 180; x < w; ++x)
            pixels[y * w + x] = 0x00000000u; // transparent corner: text there stays invisible

    // Each entry becomes one TextJob. A zero background leaves transparent pixels transparent,
    // while a non-zero one fills the box opaque, as for the centred button line.
    struct Line {
        std::u16string face;
        int points;
        int style;
        std::uint32_t color;
        ui::Rect box;
        bool centred;
        std::u16string text;
        std::uint32_t background;
    };
    // clang-format off
    const Line lines[] = {
        {u"微软雅黑", 12, 2, 0xFF1A1A1A, {10, 6, 350, 30}, false,
         u"安装助手 Setup Assistant", 0},
        {u"微软雅黑", 9, 0, 0xFF505050, {10, 34, 350, 52}, false,
         u"正在检查设备，请勿拔出数据线。Checking the device (1/5)", 0},
        {u"Tahoma", 9, 0, 0xFF505050, {10, 56, 350, 74}, false,
         u"Tahoma 9pt: Downloading support files 42%", 0},
        {u"Tahoma", 9, 2, 0xFF0060C0, {10, 76, 350, 94}, false,
         u"Tahoma bold: Retry  Finish", 0},
        {u"微软雅黑", 9, 0, 0xFF303030, {10, 98, 170, 146}, false,
         u"流动文字在框宽处换行，也在换行符处换行。\nSecond paragraph", 0},
        {u"微软雅黑", 10, 0, 0xFFFFFFFF, {190, 104, 340, 136}, true,
         u"立即安装 Install", 0xFF2D8CF0},
        {u"微软雅黑", 10, 0, 0xFF000000, {10, 160, 350, 184}, false,
         u"左边可见，右边透明区域里看不见 invisible on the right", 0},
    };
    // clang-format on
    for (const Line& l : lines) {
        ui::TextJob job;
        job.box = l.box;
        job.color = l.color;
        job.fontSize = l.points;
        job.style = l.style;
        job.face = l.face;
        job.text = l.text;
        job.background = l.background;
        // Extra pixels between wrapped rows of flowing text, shared by every line.
        job.rowSpacing = 2;
        // The last argument selects centred single-line drawing instead of flowing text.
        ui::DrawTextInto(pixels.data(), w, h, job, l.centred);
    }
    // An empty result is the encoder's only sign of failure.
    uitest::Bytes png = uitest::EncodeArgbPng(w, h, pixels);
    if (png.empty()) {
        std::fprintf(stderr, "ui_text_sample: the PNG could not be encoded\n");
        return 1;
    }
    // Written with the system's own result checked at every step: only a file that is complete
    // on disk is reported.
    FILE* file = std::fopen(out, "wb");
    bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // errno is captured straight after fopen or fwrite, so a failed open reports the open's error.
    int err = errno;
    // A close failure only replaces the error when the write itself had succeeded, so the first
    // failure is the one reported.
    if (file && std::fclose(file) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        std::fprintf(stderr, "ui_text_sample: cannot write %s: %s\n", out, std::strerror(err));
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", out, w, h);
    return 0;
}
