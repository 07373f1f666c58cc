// The gallery as a program: the gallery's functions handed to the runtime.
// Not part of the application; run it to look at the widgets.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <vossmer-ui/runtime.hpp>

#include "vossmer-gallery/gallery.hpp"

namespace {

namespace gallery = vossmer::gallery;

struct GalleryApp {
    using Model = gallery::Model;
    using Msg = gallery::Msg;

    static Model init(const vossmer::ui::Handle<Msg>&) { return gallery::initial_model(); }
    static Model update(Model model, Msg msg, const vossmer::ui::Handle<Msg>&) {
        return gallery::update(std::move(model), std::move(msg));
    }
    static vossmer::compositor::View<Msg> view(const Model& model) { return gallery::view(model); }
    static std::optional<vossmer::compositor::View<Msg>> view_overlay(const Model& model) {
        return gallery::view_overlay(model);
    }
    static std::optional<Msg> on_key(const Model& model, const vossmer::input::KeyEvent& key) {
        return gallery::on_key(model, key);
    }
    static std::string title() { return "vossmer: galería de widgets"; }
    static std::pair<double, double> window_size() { return {gallery::kWindowWidth, gallery::kWindowHeight}; }
};

static_assert(vossmer::ui::App<GalleryApp>);

}  // namespace

int main() {
    vossmer::ui::run<GalleryApp>();
    return 0;
}
