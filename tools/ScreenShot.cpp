// Saves the whole screen of an X display as a PNG (the demo's screenshots):
//
//   vigil-screenshot OUT.png [--display NAME] [--window X,Y,W,H]
//
// Without --display the DISPLAY variable names the server. --window saves only that rectangle of
// the screen (clipped to it).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Prints the usage line to stderr and returns 2, the exit status for bad arguments; --help prints
// the same line but exits with 0.
int Usage() {
    std::fprintf(stderr, "usage: vigil-screenshot OUT.png [--display NAME] [--window X,Y,W,H]\n");
    return 2;
}

// Channel value of a pixel through the visual's mask.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    // A channel the visual lacks reads as 0, and returning here also keeps the shift loop below
    // from running past the mask's bits.
    if (!mask)
        return 0;
    int shift = 0;
    // Counts the mask's trailing zero bits, so that shift moves the channel down to bit 0.
    while (!((mask >> shift) & 1))
        ++shift;
    // Scales the channel to 0..255 against its own full value; for a 16-bit visual with red mask
    // 0xF800, shift is 11 and max 31, so red bits 31 give 255 and 16 give 16 * 255 / 31 = 131.
    unsigned long max = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached when either libpng struct cannot be created, or later when libpng long-jumps back
    // after a write error; both paths release the structs and close the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Success also depends on fclose, because buffered data is flushed only at close.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, displayName;
    // A width of -1 means no --window was given.
    int x = 0, y = 0, w = -1, h = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A --display or --window without a following value fails this test. Because it starts
        // with '-', it is then rejected by the dash branch below.
        if (arg == "--display" && i + 1 < argc) {
            displayName = argv[++i];
        } else if (arg == "--window" && i + 1 < argc) {
            // All four comma-separated integers must parse, otherwise the run stops with the usage
            // status.
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
                return Usage();
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage();
        }
    }
    if (out.empty())
        return Usage();
    // An empty name passes null, so Xlib takes the server from DISPLAY.
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        std::fprintf(stderr, "vigil-screenshot: cannot open display %s\n", displayName.c_str());
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int sw = DisplayWidth(display, screen), sh = DisplayHeight(display, screen);
    // A negative width, whether absent or given through --window, captures the whole screen.
    if (w < 0) {
        x = 0;
        y = 0;
        w = sw;
        h = sh;
    }
    // Clipped to the screen.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > sw)
        w = sw - x;
    if (y + h > sh)
        h = sh - y;
    // A rectangle wholly outside the screen ends up with zero or negative size after clipping.
    if (w <= 0 || h <= 0) {
        std::fprintf(stderr, "vigil-screenshot: the rectangle is off the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    // ZPixmap with AllPlanes makes XGetPixel return whole pixel values, which the visual's masks
    // then split into channels.
    XImage* image = XGetImage(display, RootWindow(display, screen), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "vigil-screenshot: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    // Rows are packed tightly at 3 bytes per pixel, the layout WritePng reads.
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            unsigned long p = XGetPixel(image, col, row);
            unsigned char* d = &rgb[(static_cast<size_t>(row) * w + col) * 3];
            d[0] = static_cast<unsigned char>(Channel(p, image->red_mask));
            d[1] = static_cast<unsigned char>(Channel(p, image->green_mask));
            d[2] = static_cast<unsigned char>(Channel(p, image->blue_mask));
        }
    // The image and display are released before writing, so a write failure only has to report.
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!WritePng(out, w, h, rgb)) {
        std::fprintf(stderr, "vigil-screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
