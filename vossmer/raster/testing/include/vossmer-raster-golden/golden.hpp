#pragma once
// Golden-image checks for any library's tests: a rendered picture against a
// small PNG committed beside the tests. testing/update-goldens.sh writes the
// PNGs anew: it runs a test binary with VOSSMER_UPDATE_GOLDENS=1, which the
// checks of a folder made with update_requested() take as "write, do not
// compare".

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster::golden {

// Where one test binary's golden pictures live and what its checks do.
struct GoldenFolder {
    std::filesystem::path path;  // holds <name>.png
    // Write every picture over its golden and pass, instead of comparing.
    bool update = false;
    // The command that writes the pictures anew, named when a golden is missing.
    std::string update_command;
};

// Whether the update script asked for the pictures to be written:
// VOSSMER_UPDATE_GOLDENS is "1".
bool update_requested();

// Compares `pixels` with <folder>/<name>.png: every channel (premultiplied)
// may differ by `tolerance`. Fails on a missing or unreadable golden (naming
// the update command), on another size, or naming how many channels differ,
// the worst difference and the first pixel. With `folder.update`, writes the
// picture instead and fails only if it cannot.
[[nodiscard]] ::testing::AssertionResult matches_golden(const GoldenFolder& folder, const std::string& name,
                                                        const PixelsView& pixels, int tolerance = 3);

}  // namespace vossmer::raster::golden
