// The "over" composition checked exhaustively, natively: every source and
// destination alpha with channels 0, 1, 127, 128, 254 and 255 on both sides,
// and every destination colour with alpha 255 (opaque). No channel over 255,
// each within 0.5 of the exact quotient, the alpha within 0.5 of its exact
// value, and over an opaque destination the canvas's blend exactly.
#include "Pictures.h"

#include <cmath>
#include <cstdio>

using namespace graph::detail;

namespace {

int failures = 0;

void Check(std::uint32_t as, std::uint32_t ad, std::uint32_t cs, std::uint32_t cd) {
    const GraphColor source = (255 - as) << 24 | cs << 16 | cd << 8 | cs;
    const GraphColor destination = (255 - ad) << 24 | cd << 16 | cs << 8 | cd;
    const GraphColor over = OverPixel(source, destination);
    const double d = as * 255.0 + ad * (255.0 - as);
    if (d == 0) {
        if (over != GraphNoColor && failures++ < 10)
            std::printf("nothing over nothing: %08x\n", over);
        return;
    }
    const double alpha = as + ad * (255.0 - as) / 255.0;
    bool good = std::fabs((255 - (over >> 24)) - alpha) <= 0.5;
    for (int shift = 0; shift < 24; shift += 8) {
        const double exact = ((source >> shift & 0xFF) * as * 255.0 +
                              (destination >> shift & 0xFF) * ad * (255.0 - as)) /
                             d;
        const std::uint32_t channel = over >> shift & 0xFF;
        good = good && channel <= 255 && std::fabs(channel - exact) <= 0.5;
    }
    if (ad == 255)
        good = good && over == BlendPixel(source, destination);
    if (!good && failures++ < 10)
        std::printf("a_s %u a_d %u: %08x over %08x gives %08x\n", as, ad, source, destination,
                    over);
}

} // namespace

int main() {
    const std::uint32_t channels[] = {0, 1, 127, 128, 254, 255};
    for (std::uint32_t as = 0; as < 256; ++as) {
        for (std::uint32_t ad = 0; ad < 256; ++ad) {
            for (const std::uint32_t cs : channels) {
                for (const std::uint32_t cd : channels)
                    Check(as, ad, cs, cd);
            }
        }
        for (std::uint32_t cs = 0; cs < 256; ++cs) {
            for (std::uint32_t cd = 0; cd < 256; ++cd)
                Check(as, 255, cs, cd);
        }
    }
    std::printf("over: %d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
