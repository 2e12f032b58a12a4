// Checks a screenshot of the fire picture, as ImageMagick's text dump on
// standard input: the two bottom rows are black, the fire is lit, and every
// pixel above is a colour of the palette of the given depth (16, 24 or 32).
// Usage: convert shot.png -crop 100x100+0+0 txt:- | picture_check DEPTH
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "palette/palette.h"

namespace {

struct Rgb {
    int r, g, b;
};

std::vector<Rgb> PaletteColours(int depth) {
    std::vector<Rgb> colours;
    if (depth == 16) {
        palette::Tables16 t;
        palette::SetColorArrays(t);
        for (int h = 0; h < 256; ++h) {
            const int word = t.HighTable[h] << 8 | t.LowTable[h];
            colours.push_back({(word >> 11) * 255 / 31, ((word >> 5) & 63) * 255 / 63, (word & 31) * 255 / 31});
        }
    } else {
        palette::Tables24 t;
        palette::SetColorArrays(t);
        for (int h = 0; h < 256; ++h) colours.push_back({t.RedTable[h], t.GreenTable[h], t.BlueTable[h]});
    }
    return colours;
}

// The last whole number of an ImageMagick text dump's header, 0 without one.
int ChannelMaximum(const std::string& header) {
    const std::string prefix = "# ImageMagick pixel enumeration: ";
    if (header.compare(0, prefix.size(), prefix) != 0) return 0;
    int last = 0;
    size_t at = prefix.size();
    while (at < header.size()) {
        const size_t end = std::min(header.find(',', at), header.size());
        const std::string field = header.substr(at, end - at);
        if (!field.empty() && field.find_first_not_of("0123456789") == std::string::npos) last = std::atoi(field.c_str());
        at = end + 1;
    }
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_check 16|24|32 < dump.txt\n");
        return 2;
    }
    const int depth = std::atoi(argv[1]);
    const std::vector<Rgb> colours = PaletteColours(depth);
    // Screenshots widen 5- and 6-bit channels in their own way: allow for it.
    const int tolerance = depth == 16 ? 9 : 1;
    char line[512];
    double scale = 1;
    if (std::fgets(line, sizeof line, stdin)) {
        // The channel maximum is the header's last number before the colour
        // space: ImageMagick 6 writes "100,100,255,srgb", 7 "100,100,0,65535,srgb".
        const int max = ChannelMaximum(line);
        if (max > 0) scale = 255.0 / max;
    }
    int pixels = 0, lit = 0, strays = 0, litBottom = 0;
    while (std::fgets(line, sizeof line, stdin)) {
        int x, y;
        double r, g, b;
        if (std::sscanf(line, "%d,%d: (%lf,%lf,%lf", &x, &y, &r, &g, &b) != 5) continue;
        const Rgb c{static_cast<int>(r * scale + 0.5), static_cast<int>(g * scale + 0.5),
                    static_cast<int>(b * scale + 0.5)};
        ++pixels;
        const bool black = c.r == 0 && c.g == 0 && c.b == 0;
        if (y >= 98) {
            litBottom += !black;
            continue;
        }
        lit += !black;
        bool known = false;
        for (const Rgb& p : colours)
            known = known || (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                              std::abs(p.b - c.b) <= tolerance);
        if (!known && strays++ < 5) std::fprintf(stderr, "not a palette colour at %d,%d: %d %d %d\n", x, y, c.r, c.g, c.b);
    }
    std::printf("%d pixels, %d lit, %d lit in the bottom rows, %d off the palette\n", pixels, lit, litBottom, strays);
    const bool ok = pixels == 10000 && lit > 2000 && litBottom == 0 && strays == 0;
    return ok ? 0 : 1;
}
