#pragma once
// Replays a recorded scene onto a Cairo image surface. Keeps what is costly to
// rebuild between frames: converted images (until told they are stale), font
// faces and blurred rounded-rectangle masks.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "vossmer-raster/scene.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace vossmer::raster::detail {

class FontFaces;

// An integer rectangle of surface pixels.
struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// A CPU picture: a Cairo ARGB32 image surface, premultiplied BGRA in memory.
class Canvas {
  public:
    Canvas() = default;
    ~Canvas();
    Canvas(Canvas&& o) noexcept;
    Canvas& operator=(Canvas&& o) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    const std::uint8_t* pixels() const;
    int stride() const;
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

  private:
    friend class CairoRaster;
    cairo_surface_t* surface_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0;
};

class CairoRaster {
  public:
    CairoRaster();
    ~CairoRaster();
    CairoRaster(const CairoRaster&) = delete;
    CairoRaster& operator=(const CairoRaster&) = delete;

    // Clears `areas` of the canvas (all of it when empty) to `base` and replays
    // the scene clipped to them. The canvas is (re)made at width × height; a
    // new size redraws everything. Returns Cairo's error text on failure.
    [[nodiscard]] std::optional<std::string> render(Canvas& canvas, const Encoding& scene,
                                                    std::uint32_t width, std::uint32_t height, Color base,
                                                    std::span<const IntRect> areas = {});

    // Drops the converted copy of an image so that its pixels are read again.
    void mark_image_stale(std::uint64_t image_id);

  private:
    struct ImageEntry {
        cairo_surface_t* surface = nullptr;
        std::uint64_t last_used = 0;
    };
    struct BlurKey {
        std::uint32_t w, h, r, s;  // 1/16 pixel units
        bool operator==(const BlurKey&) const = default;
    };
    struct BlurKeyHash {
        std::size_t operator()(const BlurKey& k) const;
    };
    struct BlurEntry {
        cairo_surface_t* mask = nullptr;
        double pad = 0.0;
        std::uint64_t last_used = 0;
    };
    class Replay;

    cairo_surface_t* image_surface(const Image& image);
    const BlurEntry& blur_mask(double w, double h, double radius, double sigma);
    void evict();

    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, ImageEntry> images_;
    std::unordered_map<BlurKey, BlurEntry, BlurKeyHash> blurs_;
    std::unique_ptr<FontFaces> fonts_;
    cairo_font_options_t* unhinted_ = nullptr;
    cairo_font_options_t* hinted_ = nullptr;
};

}  // namespace vossmer::raster::detail
