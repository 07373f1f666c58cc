#pragma once
// The failures of the scene renderer: making it, or rendering a scene.

#include <cstdint>
#include <string>

namespace vossmer::raster {

struct RasterError {
    enum class Kind : std::uint8_t { init, render };
    Kind kind = Kind::render;
    std::string message;  // the rasteriser's own text

    [[nodiscard]] static RasterError init(std::string message) { return {Kind::init, std::move(message)}; }
    [[nodiscard]] static RasterError render(std::string message) {
        return {Kind::render, std::move(message)};
    }
    friend bool operator==(const RasterError&, const RasterError&) = default;
};

// "vossmer-raster init: <message>" or "vossmer-raster render: <message>".
std::string to_string(const RasterError& error);
// The variant name with the message in parentheses: "Init(<message>)", "Render(<message>)".
std::string debug_string(const RasterError& error);

}  // namespace vossmer::raster
