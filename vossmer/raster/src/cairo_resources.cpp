// The caches of CairoRaster and the canvas it draws on: converted images,
// blurred rounded-rectangle masks and font options.

#include <algorithm>
#include <cmath>
#include <utility>

#include <cairo.h>
#include <suite-base/saturate.hpp>

#include "cairo_raster.hpp"
#include "cairo_util.hpp"
#include "font_faces.hpp"
#include "pixel_ops.hpp"

namespace vossmer::raster::detail {

namespace {

// Images and blur masks unused for this many frames are let go.
constexpr std::uint64_t cache_frames = 120;

}  // namespace

// Packs width and height into one 64-bit word and multiplies it by a constant, then mixes in
// radius and sigma packed the same way together with shifted copies of the first result.
std::size_t CairoRaster::BlurKeyHash::operator()(const BlurKey& k) const {
    std::uint64_t h = (std::uint64_t{k.w} << 32 | k.h) * 0x9e3779b97f4a7c15ull;
    h ^= (std::uint64_t{k.r} << 32 | k.s) + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    return std::size_t(h);
}

// The two option sets differ only in hint style. Both have metric hinting off and grey
// antialiasing, and copying unhinted_ keeps those shared settings in step.
CairoRaster::CairoRaster() : fonts_(std::make_unique<FontFaces>()) {
    unhinted_ = cairo_font_options_create();
    cairo_font_options_set_hint_style(unhinted_, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(unhinted_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(unhinted_, CAIRO_ANTIALIAS_GRAY);
    hinted_ = cairo_font_options_copy(unhinted_);
    cairo_font_options_set_hint_style(hinted_, CAIRO_HINT_STYLE_SLIGHT);
}

CairoRaster::~CairoRaster() {
    for (auto& [id, entry] : images_)
        cairo_surface_destroy(entry.surface);
    for (auto& [key, entry] : blurs_)
        cairo_surface_destroy(entry.mask);
    cairo_font_options_destroy(unhinted_);
    cairo_font_options_destroy(hinted_);
}

Canvas::~Canvas() {
    if (surface_) cairo_surface_destroy(surface_);
}

// The moved-from canvas is left with no surface and zero size, so its destructor frees nothing.
Canvas::Canvas(Canvas&& o) noexcept
    : surface_(std::exchange(o.surface_, nullptr)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)) {}

// Swapping hands this canvas's old surface to the source, which frees it when it is destroyed.
Canvas& Canvas::operator=(Canvas&& o) noexcept {
    std::swap(surface_, o.surface_);
    std::swap(width_, o.width_);
    std::swap(height_, o.height_);
    return *this;
}

// Null before the first render has made a surface; stride() likewise gives 0.
const std::uint8_t* Canvas::pixels() const {
    return surface_ ? cairo_image_surface_get_data(surface_) : nullptr;
}

int Canvas::stride() const {
    return surface_ ? cairo_image_surface_get_stride(surface_) : 0;
}

// An unknown id is ignored. The next image_surface call for this id converts the bytes again.
void CairoRaster::mark_image_stale(std::uint64_t image_id) {
    if (auto it = images_.find(image_id); it != images_.end()) {
        cairo_surface_destroy(it->second.surface);
        images_.erase(it);
    }
}

// Converts an image once per data id into a cached ARGB32 surface. It returns null, caching
// nothing so the next call tries again, when there is no data, a side is 0 or above 32767, there
// are too few bytes, or the surface cannot be made.
cairo_surface_t* CairoRaster::image_surface(const Image& image) {
    if (!image.data || image.width == 0 || image.height == 0 || image.width > 32767 || image.height > 32767)
        return nullptr;
    const std::uint64_t id = image.data->id();
    // A hit only refreshes last_used, which keeps the entry from eviction.
    if (auto it = images_.find(id); it != images_.end()) {
        it->second.last_used = frame_;
        return it->second.surface;
    }
    const auto bytes = image.data->bytes();
    // Tightly packed RGBA is required: a 3×2 image needs 24 bytes.
    if (bytes.size() < std::size_t(image.width) * image.height * 4) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image.width), int(image.height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    const PixelRect px = pixels_of(s);
    const bool straight = image.alpha_type == AlphaType::straight;
    // Input rows are width × 4 bytes apart, while output rows follow Cairo's stride.
    for (int y = 0; y < px.height; ++y) {
        const std::uint8_t* in = bytes.data() + std::size_t(y) * image.width * 4;
        auto* out = reinterpret_cast<std::uint32_t*>(px.data + std::ptrdiff_t(y) * px.stride);
        for (int x = 0; x < px.width; ++x, in += 4) {
            std::uint32_t r = in[0], g = in[1], b = in[2];
            const std::uint32_t a = in[3];
            if (straight) {
                // Straight alpha is premultiplied with rounding: r = 200 and a = 128 give (25600 +
                // 127) / 255 = 100.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            } else {
                // Premultiplied input is clamped so no channel exceeds alpha.
                r = std::min(r, a);
                g = std::min(g, a);
                b = std::min(b, a);
            }
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo must be told that its memory was written directly.
    cairo_surface_mark_dirty(s);
    images_.emplace(id, ImageEntry{s, frame_});
    return s;
}

// Returns a blurred rounded-rectangle mask from the cache, keyed on size, radius and sigma rounded
// to 1/16 pixel. The mask extends pad pixels beyond the rectangle on every side.
const CairoRaster::BlurEntry& CairoRaster::blur_mask(double w, double h, double radius, double sigma) {
    const auto q = [](double v) {
        return suite::saturate_cast<std::uint32_t>(std::round(std::clamp(v, 0.0, 1e6) * 16.0));
    };
    const BlurKey key{q(w), q(h), q(radius), q(sigma)};
    if (auto it = blurs_.find(key); it != blurs_.end()) {
        it->second.last_used = frame_;
        return it->second;
    }
    // Drawn at the quantised size so that every rectangle sharing the key gets
    // the same picture.
    w = key.w / 16.0;
    h = key.h / 16.0;
    radius = key.r / 16.0;
    sigma = key.s / 16.0;
    // The pad leaves room for the blur's tail. For sigma 2.5, pad = ceil(7.5) + 1 = 9, so a 10×10
    // rectangle gets a 28×28 mask.
    const double pad = std::ceil(3.0 * sigma) + 1.0;
    const int mw = suite::saturate_cast<int>(std::ceil(w + 2 * pad));
    const int mh = suite::saturate_cast<int>(std::ceil(h + 2 * pad));
    BlurEntry entry;
    entry.pad = pad;
    entry.last_used = frame_;
    entry.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    // A failed surface is still cached with a null mask until evicted, so callers must check mask.
    if (cairo_surface_status(entry.mask) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(entry.mask);
        add_rounded_rect(cr, {pad, pad, pad + w, pad + h}, radius);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Pending drawing is flushed before the pixels are blurred in place, and the surface is
        // marked dirty afterwards.
        cairo_surface_flush(entry.mask);
        gaussian_blur_a8(pixels_of(entry.mask), sigma);
        cairo_surface_mark_dirty(entry.mask);
    } else {
        cairo_surface_destroy(entry.mask);
        entry.mask = nullptr;
    }
    return blurs_.emplace(key, entry).first->second;
}

// Drops entries whose last use is more than 120 frames old: at frame 130, an entry last used at 10
// stays and one last used at 9 goes.
void CairoRaster::evict() {
    std::erase_if(images_, [&](auto& kv) {
        if (frame_ - kv.second.last_used <= cache_frames) return false;
        cairo_surface_destroy(kv.second.surface);
        return true;
    });
    std::erase_if(blurs_, [&](auto& kv) {
        if (frame_ - kv.second.last_used <= cache_frames) return false;
        if (kv.second.mask) cairo_surface_destroy(kv.second.mask);
        return true;
    });
}

}  // namespace vossmer::raster::detail
