#pragma once
// Path data in the SVG 1.1 syntax ("M 10 10 h 20 a 5 5 0 0 1 5 5 z"), read
// into a Bézier path: every command, absolute and relative, implicit
// repeats, smooth curves reflected, elliptical arcs turned into cubics.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <vossmer-raster/geometry.hpp>

namespace vossmer::compositor {

// Why path data could not be read, with the byte where reading stopped.
struct PathDataError {
    enum class Kind : std::uint8_t {
        missing_move_to,  // the data do not start with a move-to
        unknown_command,  // a letter that is no path command
        bad_number,       // a number or an arc flag was expected
    };
    Kind kind = Kind::bad_number;
    std::size_t offset = 0;

    // The message in Spanish, with the byte offset.
    std::string display() const;
    friend bool operator==(const PathDataError&, const PathDataError&) = default;
};

// The path the data describe. Empty or all-blank data give an empty path.
// Arcs with a zero radius become lines; arcs ending where they start are
// dropped. Anything after an error is not read: the whole data are refused.
[[nodiscard]] std::expected<raster::BezPath, PathDataError> parse_svg_path(std::string_view data);

}  // namespace vossmer::compositor
