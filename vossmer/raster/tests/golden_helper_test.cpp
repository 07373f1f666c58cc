// The shared golden-image check: a folder and an update switch given by the
// caller, a missing golden that names the update command, a tolerance per
// channel.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <suite-testing/temp_env.hpp>

#include "vossmer-raster-golden/golden.hpp"

namespace vossmer::raster::golden {
namespace {

// A 3 × 2 picture with every byte 0x80 and rows packed at 12 bytes, so the view's stride always
// equals width * 4.
struct Picture {
    std::uint32_t width = 3, height = 2;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(3 * 2 * 4, 0x80);
    PixelsView view() const { return {bytes.data(), int(width * 4), width, height}; }
};

TEST(GoldenHelper, WritesOnUpdateThenComparesWithinTheTolerance) {
    const suite::testing::TempDir dir;
    const GoldenFolder compare{dir.path(), false, "the update command"};
    const Picture original;

    const auto missing = matches_golden(compare, "pic", original.view());
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("is missing: run the update command"), std::string::npos);

    // Update run with an empty command: it writes pic.png and passes, and every row below is
    // compared against this file.
    EXPECT_TRUE(matches_golden({dir.path(), true, ""}, "pic", original.view()));
    EXPECT_TRUE(std::filesystem::exists(dir.file("pic.png")));

    struct Row {
        const char* what;
        int change;  // added to one channel of the second pixel
        std::uint32_t width;
        bool matches;
        const char* message;
    };
    const Row rows[] = {
        {"the same picture", 0, 3, true, ""},
        {"a channel off by the tolerance", 3, 3, true, ""},
        {"a channel off by more", 4, 3, false, "1 channels differ by more than 3 (worst 4, first at 1,0)"},
        {"another size", 0, 2, false, "size 2x2, golden 3x2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Picture p;
        // Byte 5 is channel 1 of pixel 1 in row 0, hence "first at 1,0". 0x80 + 4 does not wrap,
        // and with tolerance 3 it gives exactly one bad channel with worst 4.
        p.bytes[4 + 1] = std::uint8_t(p.bytes[4 + 1] + row.change);
        p.width = row.width;
        // For the width-2 row, the bytes shrink to 2 * 2 * 4 = 16 to match the new stride, and the
        // size check fails before any byte is compared.
        p.bytes.resize(std::size_t(row.width) * p.height * 4);
        const auto result = matches_golden(compare, "pic", p.view());
        EXPECT_EQ(bool(result), row.matches);
        // An empty expected message is found at position 0, so the passing rows check only the
        // verdict.
        EXPECT_NE(std::string(result.message()).find(row.message), std::string::npos) << result.message();
    }
}

}  // namespace
}  // namespace vossmer::raster::golden
