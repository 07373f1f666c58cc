/*
 * Checks a rendered premultiplied ARGB32 buffer against a PNG golden through cairo, or writes the
 * buffer as that PNG when the folder asks for an update. update_requested reads the environment
 * switch that callers copy into GoldenFolder::update. matches_golden wraps the caller's bytes in a
 * cairo image surface and saves it in update mode. Otherwise it loads the PNG, checks its size and
 * compares byte by byte, counting channels outside the tolerance.
 */
#include "vossmer-raster-golden/golden.hpp"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace vossmer::raster::golden {

bool update_requested() {
    const char* v = std::getenv("VOSSMER_UPDATE_GOLDENS");
    // Only the exact string "1" turns updates on; unset, empty or any other value such as "true"
    // means compare.
    return v && std::string(v) == "1";
}

::testing::AssertionResult matches_golden(const GoldenFolder& folder, const std::string& name,
                                          const PixelsView& pixels, int tolerance) {
    const std::string path = (folder.path / (name + ".png")).string();
    // The caller's bytes are taken as cairo ARGB32, so pixels.data must hold height rows of stride
    // bytes each in cairo's premultiplied byte order; the const_cast is needed because cairo's API
    // takes a non-const pointer.
    cairo_surface_t* actual =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels.data), CAIRO_FORMAT_ARGB32,
                                            int(pixels.width), int(pixels.height), pixels.stride);
    if (folder.update) {
        const cairo_status_t st = cairo_surface_write_to_png(actual, path.c_str());
        cairo_surface_destroy(actual);
        if (st != CAIRO_STATUS_SUCCESS)
            return ::testing::AssertionFailure()
                   << "cannot write " << path << ": " << cairo_status_to_string(st);
        return ::testing::AssertionSuccess();
    }
    cairo_surface_destroy(actual);
    if (!std::filesystem::exists(path))
        return ::testing::AssertionFailure() << path << " is missing: run " << folder.update_command;
    cairo_surface_t* expected = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(expected);
        return ::testing::AssertionFailure() << "cannot read " << path;
    }
    const int w = cairo_image_surface_get_width(expected), h = cairo_image_surface_get_height(expected);
    if (w != int(pixels.width) || h != int(pixels.height)) {
        cairo_surface_destroy(expected);
        return ::testing::AssertionFailure()
               << name << ": size " << pixels.width << "x" << pixels.height << ", golden " << w << "x" << h;
    }
    const unsigned char* e = cairo_image_surface_get_data(expected);
    const int es = cairo_image_surface_get_stride(expected);
    int bad = 0, worst = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y) {
        // Walks bytes, not pixels: x covers 4 channels per pixel, so x / 4 is the pixel column,
        // and any row padding past w * 4 in either stride is skipped. For example, byte 5 of row 0
        // is channel 1 of pixel 1, reported as first at 1,0.
        for (int x = 0; x < w * 4; ++x) {
            const int d = std::abs(int(e[y * es + x]) - int(pixels.data[y * pixels.stride + x]));
            if (d > tolerance) {
                // bad counts channels, not pixels; the post-increment records the first position
                // only once.
                if (bad++ == 0) {
                    first_x = x / 4;
                    first_y = y;
                }
                worst = std::max(worst, d);
            }
        }
    }
    cairo_surface_destroy(expected);
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << name << ": " << bad << " channels differ by more than " << tolerance << " (worst " << worst
           << ", first at " << first_x << "," << first_y << ")";
}

}  // namespace vossmer::raster::golden
