// The laboratory tab: the population homeostasis loop, the phase-diagram
// section, the live ensemble's switch and, once the running world has been
// sampled, the histories of population, polarisation, segregation, tribes and
// Betti numbers, the polarisation and segregation rows with the ensemble's ±σ
// band while it holds samples.
#include <florvane-app/panel.hpp>

#include <florvane-app/charts.hpp>
#include <florvane-app/ensemble.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace florvane {

namespace {

namespace raster = vossmer::raster;
using vossmer::controls::button_view;

// Tops a scale 10% above its highest value, so a peak of 0.5 gives a top of 0.55.
constexpr float kHeadroom = 1.1f;
constexpr float kBettiHeadroom = 1.15f;
// Keeps the polarisation scale at least 0.022 high, so near-zero histories are not stretched to
// the full chart height.
constexpr float kPolarFloor = 0.02f;
// Lower bound for count scales: population, tribes and Betti numbers.
constexpr float kCountFloor = 1.0f;

// Index k into kTraits matches index k into the polar and moran arrays of each sample and their
// ensemble counterparts.
struct TraitRow {
    std::string_view label;
    raster::Color colour;
};
constexpr std::array<TraitRow, 4> kTraits{{{"ORDEN", raster::Color::rgba8(120, 210, 130)},
                                           {"MIEDO", raster::Color::rgba8(230, 120, 110)},
                                           {"CURIO", raster::Color::rgba8(120, 200, 230)},
                                           {"CORR", raster::Color::rgba8(230, 200, 110)}}};
// (0.96, 0.30, 0.72), (0.30, 0.90, 0.90) and (0.96, 0.92, 0.30), each channel
// of the 32-bit float rounded to 8 bits.
constexpr std::array<raster::Color, 3> kTribeColours{raster::Color::rgba8(245, 77, 184),
                                                     raster::Color::rgba8(77, 229, 229),
                                                     raster::Color::rgba8(245, 235, 77)};
constexpr raster::Color kBetti0Colour = raster::Color::rgba8(150, 200, 255);
constexpr raster::Color kBetti1Colour = raster::Color::rgba8(230, 160, 220);

void caption(PanelRows& rows, std::string text, const vossmer::theme::Theme& theme) {
    rows.push_back(label_view(std::move(text), 11.0f, theme.text_secondary));
}

// A section is a divider followed by a caption.
void section(PanelRows& rows, std::string text, const vossmer::theme::Theme& theme) {
    rows.push_back(divider(theme));
    caption(rows, std::move(text), theme);
}

// Shows the same loop toggle and target slider as the world tab's stability section; the label
// follows whether model.stability is set.
void append_homeostasis(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                        const PanelPalettes& palettes) {
    caption(rows, "[ HOMEOSTASIS ]", theme);
    rows.push_back(button_view(model.stability ? "✓  Lazo: ON (sostiene N)" : "○  Lazo: OFF (manual)",
                               palettes.button, Msg(msg::ToggleStability{})));
    rows.push_back(target_slider(model, palettes));
    rows.push_back(divider(theme));
}

// While the ensemble is on, the button text includes the replica count.
void append_ensemble(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                     const PanelPalettes& palettes) {
    caption(rows, "[ ENSEMBLE EN VIVO ]", theme);
    rows.push_back(button_view(model.ensemble
                                   ? "✓  Banda σ: ON  (ensemble ×" + std::to_string(kEnsembleReplicas) + ")"
                                   : std::string("○  Banda σ: OFF"),
                               palettes.button, Msg(msg::ToggleEnsemble{})));
    rows.push_back(label_view(tresk::t("florvane-sigma-note"), 10.0f, theme.text_secondary));
}

// The histories, read from `lab` (at least one sample) and `band`.
class Histories {
  public:
    // Binds newest_ to the last lab sample, so lab must be non-empty, which append_lab_tab checks.
    // Every member is a reference, so a Histories object must not outlive the model or the rows it
    // appends to.
    Histories(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme)
        : rows_(rows), model_(model), theme_(theme), newest_(model.lab[model.lab.size() - 1]) {}

    // The scale's top is the largest of the samples, 1 and the target, times 1.1, so a closed
    // loop's target line always fits. With target 200 and a peak of 150, the top is 220. An open
    // loop uses target 0 and draws no line.
    void population(std::uint64_t now) {
        section(rows_, "[ POBLACIÓN N(t) ]", theme_);
        std::vector<float> series = model_.lab.series([](const LabSample& s) { return s.population; });
        const bool closed = model_.stability.has_value();
        const float target = closed ? model_.stability_target : 0.0f;
        const float max = series_max(series, std::max(kCountFloor, target)) * kHeadroom;
        rows_.push_back(n_sparkline_view(std::move(series), max, closed ? Reference::yes : Reference::no,
                                         target, theme_));
        rows_.push_back(stat_row(tresk::t("florvane-n-now"), std::to_string(now), theme_));
    }

    // All four traits share one top so their rows can be compared, which is why every series is
    // gathered before any row is built. Peaks of 0.1 and 0.3 give a scale from 0 to 0.33.
    void polarisation() {
        section(rows_, "[ POLARIZACIÓN Esteban-Ray ]", theme_);
        std::array<std::vector<float>, 4> series;
        float top = kPolarFloor;
        for (std::size_t k = 0; k < series.size(); ++k) {
            series[k] = model_.lab.series([k](const LabSample& s) { return s.polar[k]; });
            top = series_max(series[k], top);
        }
        for (std::size_t k = 0; k < series.size(); ++k) {
            rows_.push_back(sparkline_row(kTraits[k].label, std::move(series[k]), 0.0f, kHeadroom * top,
                                          Reference::no, kTraits[k].colour, fixed(newest_.polar[k], 3),
                                          theme_,
                                          band([k](const EnsembleSample& s) { return s.polar_mean[k]; },
                                               [k](const EnsembleSample& s) { return s.polar_sd[k]; })));
        }
    }

    // Uses a fixed −1 to 1 scale with a reference line at 0, and shows the newest value signed to
    // 2 decimals.
    void segregation() {
        section(rows_, "[ SEGREGACIÓN Moran's I ]", theme_);
        for (std::size_t k = 0; k < kTraits.size(); ++k) {
            rows_.push_back(sparkline_row(
                kTraits[k].label, model_.lab.series([k](const LabSample& s) { return s.moran[k]; }), -1.0f,
                1.0f, Reference::yes, kTraits[k].colour, fixed_signed(newest_.moran[k], 2), theme_,
                band([k](const EnsembleSample& s) { return s.moran_mean[k]; },
                     [k](const EnsembleSample& s) { return s.moran_sd[k]; })));
        }
    }

    // The three tribe rows share one top, as the traits do, and have no ensemble band.
    void tribes() {
        section(rows_, "[ TRIBUS ψ (k-means) ]", theme_);
        std::array<std::vector<float>, 3> series;
        float top = kCountFloor;
        for (std::size_t k = 0; k < series.size(); ++k) {
            series[k] = model_.lab.series([k](const LabSample& s) { return s.tribes[k]; });
            top = series_max(series[k], top);
        }
        for (std::size_t k = 0; k < series.size(); ++k)
            rows_.push_back(sparkline_row("tribu " + std::to_string(k), std::move(series[k]), 0.0f,
                                          kHeadroom * top, Reference::no, kTribeColours[k],
                                          std::to_string(newest_.tribes[k]), theme_));
    }

    // Each Betti row is scaled by its own maximum.
    void betti() {
        section(rows_, "[ TOPOLOGÍA ψ (Betti) ]", theme_);
        betti_row("β₀ islas", model_.lab.series([](const LabSample& s) { return s.betti0; }), kBetti0Colour,
                  newest_.betti0);
        betti_row("β₁ anillos", model_.lab.series([](const LabSample& s) { return s.betti1; }), kBetti1Colour,
                  newest_.betti1);
    }

  private:
    // Returns nothing while the ensemble holds no samples, so the row draws only its line.
    template <class Mean, class Spread>
    std::optional<ChartBand> band(Mean&& mean, Spread&& spread) const {
        if (model_.band.empty()) return std::nullopt;
        auto [means, spreads] = model_.band.series_meansd(mean, spread);
        return ChartBand{std::move(means), std::move(spreads)};
    }

    void betti_row(std::string_view label, std::vector<float> series, raster::Color colour,
                   std::uint32_t newest) {
        const float top = series_max(series, kCountFloor);
        rows_.push_back(sparkline_row(label, std::move(series), 0.0f, kBettiHeadroom * top, Reference::no,
                                      colour, std::to_string(newest), theme_));
    }

    PanelRows& rows_;
    const Model& model_;
    const vossmer::theme::Theme& theme_;
    const LabSample& newest_;
};

}  // namespace

// The controls are always shown, but the histories only once lab holds a sample; until then two
// hints are shown. The population figure comes from stats, not from the newest sample.
void append_lab_tab(PanelRows& rows, const Model& model, const WorldStats& stats,
                    const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    append_homeostasis(rows, model, theme, palettes);
    append_phase_section(rows, model, theme, palettes);
    append_ensemble(rows, model, theme, palettes);
    if (model.lab.empty()) {
        rows.push_back(divider(theme));
        caption(rows, tresk::t("florvane-run-hint-1"), theme);
        caption(rows, tresk::t("florvane-run-hint-2"), theme);
        return;
    }
    Histories histories(rows, model, theme);
    histories.population(stats.population);
    histories.polarisation();
    histories.segregation();
    histories.tribes();
    histories.betti();
}

}  // namespace florvane
