// The four tabs on fixture models and statistics: their rows in order, the
// number formats, and the message of every control.
#include <florvane-app/panel.hpp>

#include <florvane-app/param_slot.hpp>
#include <vossmer-controls/slider_values.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panel_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;
using vossmer::controls::format_value;

// Fixture whose tests share one Model for the whole suite. Each test mutates that Model, and
// TearDown puts back the concept list and params, together with a fixed set of view fields, so the
// tests do not depend on their order.
class PanelTabs : public ::testing::Test {
  protected:
    // Built once from panel_model() and deleted in TearDownTestSuite. Between tests it keeps
    // whatever TearDown and the tests themselves leave in it.
    static void SetUpTestSuite() { model_ = new Model(panel_model()); }
    static void TearDownTestSuite() {
        delete model_;
        model_ = nullptr;
    }
    void SetUp() override {
        // Every expected string in this file is Spanish. Tests that switch to en-US leave that
        // locale behind, and this call sets es-PE again before the next test.
        EXPECT_TRUE(tresk::set_locale("es-PE").has_value());
        // The concept list and params are saved for TearDown. The other fields reset there go back
        // to fixed values rather than saved ones.
        saved_ = model().sim.world.conceptos;
        params_ = model().sim.params;
    }
    // Fields outside this list, such as stability_target, scenario_index, sim.history and
    // sim.clusters, are put back at the end of the tests that change them.
    void TearDown() override {
        model().sim.world.conceptos = saved_;
        model().sim.params = params_;
        model().selected.reset();
        model().renaming = false;
        model().stability.reset();
        model().plan_view = PlanView{};
        model().sim.rewind = 0;
        model().mode_3d = false;
        model().sync_relieve = false;
    }
    static Model& model() { return *model_; }
    const PanelPalettes& palettes() const {
        // Built on the first call from the theme at that moment and cached in a function static. A
        // later change to model().theme would not reach the palettes.
        static const PanelPalettes p = PanelPalettes::from_theme(model().theme);
        return p;
    }
    // Each tab helper appends one tab's rows to a fresh PanelRows and lays them out. The tests
    // then query the returned tree by text and by label.
    std::unique_ptr<Laid> mundo(const WorldStats& stats) const {
        PanelRows rows;
        append_mundo_tab(rows, model(), stats, model().theme, palettes());
        return lay_rows(std::move(rows));
    }
    std::unique_ptr<Laid> vista() const {
        PanelRows rows;
        append_vista_tab(rows, model(), model().theme, palettes());
        return lay_rows(std::move(rows));
    }
    std::unique_ptr<Laid> conceptos() const {
        PanelRows rows;
        append_conceptos_tab(rows, model(), model().theme, palettes());
        return lay_rows(std::move(rows));
    }
    std::unique_ptr<Laid> psi(const WorldStats& stats, const PsiMetrics& metrics) const {
        PanelRows rows;
        append_psi_tab(rows, model(), stats, metrics, model().theme, palettes());
        return lay_rows(std::move(rows));
    }
    // The slider's message for a drag across its whole track (90 px): the
    // change is the range.
    static std::optional<Msg> full_drag(const Laid& laid, std::string_view label) {
        // find_label locates the slider by its accessible label. A 90 px drag spans the track, so
        // the change carried by the message equals the slider's range.
        return drag(laid, find_label(laid, label), 90.0f);
    }
    static std::string value_of(const Laid& laid, std::string_view label) {
        const auto& semantics = laid.node(find_label(laid, label)).semantics;
        // The slider's shown value comes from its semantics. The result is empty when the node has
        // no semantics or no value.
        return semantics && semantics->value ? *semantics->value : std::string();
    }

  private:
    // One Model shared by every test in the suite. It is null outside the suite's setup and
    // teardown.
    static inline Model* model_ = nullptr;
    Conceptos saved_;
    SimParams params_;
};

// The values make the rounding of each metric visible: 61234.5 shows as "61234", 812.49 as "812",
// 0.4567 as "0.457" and 123.45 as "123.4".
WorldStats fixture_stats() {
    WorldStats s;
    s.population = 1234;
    s.total_materia = 61234.5f;
    s.total_oro = 812.49f;
    s.energia_total = 20000.5f;
    s.gini_energia = 0.4567f;
    s.edad_media = 123.45f;
    // One count for each action row, in the order mover, extraer, sincronizar, intercambiar,
    // replicar, degradar.
    s.action_counts = {1, 2, 3, 4, 5, 6};
    // One variance per ψ axis (orden, miedo, curiosidad, corruptib.), each shown with three
    // decimals, so 0.0125 reads "0.013".
    s.psi_var = {0.0125f, 0.25f, 1.0f, 0.0f};
    return s;
}

// Per-capita figures: e = energy / N and m = matter / N.
WorldStats era_stats(std::uint64_t n, float e, float m, float gini) {
    WorldStats s;
    s.population = n;
    // Totals are per-capita figures times n, so dividing by N gives e and m back. For example,
    // era_stats(10, 8, 10, 0.4f) gives energy 80 and matter 100.
    s.energia_total = e * static_cast<float>(n);
    s.total_materia = m * static_cast<float>(n);
    s.gini_energia = gini;
    return s;
}

// Each "exactly" case sits on a threshold and still yields equilibrio, so a rule fires only when
// its inequality holds strictly. m = 81 crosses one and gives auge. Population 4 collapses while 5
// is classified. With the same m and gini, e = 7 yields hambruna and e = 9 yields imperio, showing
// that famine is checked before empire.
TEST(PanelEra, FirstRuleThatHoldsStrictly) {
    struct Case {
        const char* name;
        WorldStats stats;
        const char* era;
    };
    const std::vector<Case> cases{
        {"four agents collapse", era_stats(4, 50, 100, 0.1f), "colapso"},
        {"five are classified", era_stats(5, 50, 100, 0.1f), "edad-de-oro"},
        {"e exactly 8", era_stats(10, 8, 10, 0.4f), "equilibrio"},
        {"m exactly 30", era_stats(10, 5, 30, 0.4f), "equilibrio"},
        {"gini exactly 0.55", era_stats(10, 20, 50, 0.55f), "equilibrio"},
        {"e exactly 25", era_stats(10, 25, 70, 0.2f), "equilibrio"},
        {"m exactly 60", era_stats(10, 30, 60, 0.2f), "equilibrio"},
        {"gini exactly 0.35", era_stats(10, 30, 70, 0.35f), "equilibrio"},
        {"m exactly 80", era_stats(10, 20, 80, 0.4f), "equilibrio"},
        {"m above 80", era_stats(10, 20, 81, 0.4f), "auge"},
        {"famine before empire", era_stats(10, 7, 29, 0.9f), "hambruna"},
        {"empire", era_stats(10, 9, 29, 0.9f), "imperio"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output, because all cases share one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(era_label(c.stats), c.era);
    }
}

TEST_F(PanelTabs, MundoRowsInOrderWithTheirFormats) {
    // Zero amplitude keeps the season multiplier at 1, so its row reads "1.00" whatever the
    // simulation step is.
    model().sim.params.season_amplitude = 0.0f;
    const auto laid = mundo(fixture_stats());
    const std::vector<std::string> all = texts(*laid);
    // The first 33 texts cover the metrics, the action counts and the stability header, up to the
    // target slider's label. The rows after it are checked in the other tests.
    const std::vector<std::string> head(all.begin(), all.begin() + 33);
    const std::vector<std::string> expected{"[ MÉTRICAS ]",
                                            "Población",
                                            "1234",
                                            "Época",
                                            "equilibrio",
                                            "Materia",
                                            "61234",
                                            "Oro",
                                            "812",
                                            "Energía",
                                            "20000",
                                            "Gini energía",
                                            "0.457",
                                            "Edad media",
                                            "123.4",
                                            "season×",
                                            "1.00",
                                            "[ ACCIONES ACTUALES ]",
                                            "→ mover",
                                            "1",
                                            "→ extraer",
                                            "2",
                                            "→ sincronizar",
                                            "3",
                                            "→ intercambiar",
                                            "4",
                                            "→ replicar",
                                            "5",
                                            "→ degradar",
                                            "6",
                                            "[ ESTABILIDAD ]",
                                            "○  Lazo: OFF (manual)",
                                            "objetivo N"};
    EXPECT_EQ(head, expected);
    // The grid size row closes the Mundo tab.
    EXPECT_EQ(all.back(), "grilla 240×240");
    EXPECT_EQ(press(*laid, find_text(*laid, "○  Lazo: OFF (manual)")), Msg(msg::ToggleStability{}));
    // The stability target slider spans 4000.
    EXPECT_EQ(full_drag(*laid, "objetivo N"), Msg(msg::BumpStabilityTarget{4000.0f}));
}

TEST_F(PanelTabs, StabilityBlockOpenAndClosed) {
    // No controller is set here, because TearDown reset stability. The open block shows the target
    // truncated: 1500.9 reads "1500".
    model().stability_target = 1500.9f;
    const auto open = texts(*mundo(fixture_stats()));
    // Two steps past the slider's label skips it and the text that follows it, landing on the
    // first row of the stability block.
    const auto after_slider = std::find(open.begin(), open.end(), "objetivo N") + 2;
    EXPECT_EQ(std::vector<std::string>(after_slider, after_slider + 3),
              (std::vector<std::string>{"objetivo", "1500", "[ MOTOR ]"}));

    StabilityController loop;
    loop.lo = 0.01f;
    loop.hi = 0.2f;
    loop.actuator = 0.0f;
    model().stability = loop;
    // With a controller present, a negative target is shown as 0 ("1234 → 0"). The regrowth row
    // reads "0.0100", which is lo's value, while actuator is 0.
    model().stability_target = -3.0f;
    const auto closed = texts(*mundo(fixture_stats()));
    const auto rows = std::find(closed.begin(), closed.end(), "objetivo N") + 2;
    EXPECT_EQ(
        std::vector<std::string>(rows, rows + 5),
        (std::vector<std::string>{"N → objetivo", "1234 → 0", "regrowth (auto)", "0.0100", "[ MOTOR ]"}));
    EXPECT_NE(std::find(closed.begin(), closed.end(), "✓  Lazo: ON (sostiene N)"), closed.end());
    // Put back by hand, because TearDown does not restore stability_target.
    model().stability_target = 1200.0f;
}

// Every Mundo slider except the stability target must appear in this order. Each one must show its
// parameter through format_value, and a full drag must send BumpParam for its slot with the range
// as the change.
TEST_F(PanelTabs, MundoParameterSliders) {
    SimParams& p = model().sim.params;
    p.regrowth_rate = 0.6f;  // set by the loop beyond the slider's range
    // 300 lies inside the season period slider's range of 500.
    p.season_period = 300;
    struct Case {
        const char* label;
        ParamSlot slot;
        float max;
    };
    const std::vector<Case> cases{
        {"climb", ParamSlot::ClimbCost, 0.5f},
        {"move", ParamSlot::MoveCost, 0.5f},
        {"diffuse", ParamSlot::DiffusionRate, 0.5f},
        {"entropy", ParamSlot::EntropyRate, 0.05f},
        {"season T", ParamSlot::SeasonPeriod, 500},
        {"season A", ParamSlot::SeasonAmplitude, 1},
        {"extraer", ParamSlot::ExtractRate, 6},
        {"trueque", ParamSlot::TradeAmount, 5},
        {"regrowth", ParamSlot::RegrowthRate, 0.1f},
        {"carga", ParamSlot::CarryingCapacity, 100},
        {"metabol", ParamSlot::MetabolicCost, 0.5f},
        {"replica", ParamSlot::ReplicateThreshold, 100},
        {"abundan", ParamSlot::AbundanceThreshold, 150},
        {"velocid", ParamSlot::MoveSpeed, 4},
        {"sync", ParamSlot::SyncRate, 1},
        {"cicatriz", ParamSlot::DegrPerExtract, 0.2f},
        {"herencia", ParamSlot::ChildEnergyFrac, 1},
        {"daño", ParamSlot::FightDamage, 20},
        {"absorbe", ParamSlot::AbsorbFrac, 1},
        {"desespe", ParamSlot::DesperationThreshold, 30},
        {"edad max", ParamSlot::MaxEdad, 20000},
    };
    const auto laid = mundo(fixture_stats());
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < laid->size(); ++i) {
        const auto& s = laid->node(i).semantics;
        // Only sliders are collected, in layout order. The test dereferences label, so each slider
        // here is expected to carry one.
        if (s && s->role == vossmer::compositor::Role::slider && *s->label != "objetivo N")
            labels.push_back(*s->label);
    }
    // Checked with ASSERT so that the indexed comparison below cannot read past labels.
    ASSERT_EQ(labels.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(labels[i], c.label);
        const ParamSlotInfo& slot = info(c.slot);
        // An integer slot is read through its whole member pointer and widened to float. A real
        // slot is read through real. Either way, format_value formats the expected text from a
        // float.
        const float value = slot.integer() ? static_cast<float>(p.*slot.whole) : p.*slot.real;
        EXPECT_EQ(value_of(*laid, c.label), format_value(value));
        const auto sent = full_drag(*laid, c.label);
        ASSERT_TRUE(sent && std::holds_alternative<msg::BumpParam>(*sent));
        EXPECT_EQ(std::get<msg::BumpParam>(*sent).slot, c.slot);
        EXPECT_FLOAT_EQ(std::get<msg::BumpParam>(*sent).change, c.max);
    }
    // 0.6 is six times the regrowth slider's range of 0.1, yet the value reads "+0.60", so the
    // shown value is not clamped to the range.
    EXPECT_EQ(value_of(*laid, "regrowth"), "+0.60");
    // "psi mod" belongs to the ψ tab and must not appear in Mundo.
    for (std::size_t i = 0; i < laid->size(); ++i)
        ASSERT_FALSE(laid->node(i).semantics && laid->node(i).semantics->label &&
                     *laid->node(i).semantics->label == "psi mod");

    // The same slider is labelled "damage" in en-US. SetUp sets Spanish again for the next test.
    ASSERT_TRUE(tresk::set_locale("en-US").has_value());
    EXPECT_EQ(value_of(*mundo(fixture_stats()), "damage"), format_value(p.fight_damage));
}

TEST_F(PanelTabs, ScenarioButtonsNameTheSameScenario) {
    // Index 2 names mesopotamia on both scenario buttons. The index is set back to 0 at the end
    // because TearDown leaves it alone.
    model().scenario_index = 2;
    const auto laid = mundo(fixture_stats());
    EXPECT_EQ(press(*laid, find_text(*laid, "pack: mesopotamia (▸ ciclar)")), Msg(msg::CycleScenario{}));
    EXPECT_EQ(press(*laid, find_text(*laid, "✓ Cargar «mesopotamia»")), Msg(msg::LoadScenario{}));
    model().scenario_index = 0;
}

TEST_F(PanelTabs, VistaRowsAndMessages) {
    // The first 11 texts run through the relief section title. The "Sync físico" toggle comes
    // after them, so it is only checked by pressing it.
    const auto laid = vista();
    const std::vector<std::string> expected{"[ DIMENSIÓN ]",
                                            "○  Vista: 2D isométrica",
                                            "[ CÁMARA ]",
                                            "Recentrar (R)  ·  zoom 3.0×",
                                            "Arrastra el mapa para mover · rueda = zoom",
                                            "[ MODO RENDER ]",
                                            "Render: compuesto",
                                            "○  Trayectorias: OFF",
                                            "○  Textura: OFF",
                                            "○  Estampa andina: OFF",
                                            "[ RELIEVE VISUAL ]"};
    const auto all = texts(*laid);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 11), expected);
    const std::vector<std::pair<const char*, Msg>> buttons{
        {"○  Vista: 2D isométrica", msg::ToggleMode3d{}}, {"Recentrar (R)  ·  zoom 3.0×", msg::ResetCamera{}},
        {"Render: compuesto", msg::CycleRenderMode{}},    {"○  Trayectorias: OFF", msg::ToggleTrails{}},
        {"○  Textura: OFF", msg::ToggleTexture{}},        {"○  Estampa andina: OFF", msg::ToggleAndina{}},
        {"○  Sync físico: OFF", msg::ToggleSyncRelieve{}}};
    for (const auto& [text, message] : buttons) {
        SCOPED_TRACE(text);
        EXPECT_EQ(press(*laid, find_text(*laid, text)), message);
    }
    const std::vector<const char*> relief{"materia", "psique", "poder", "oro", "degrad."};
    // The index in BumpZWeight is the slider's position in this list, from materia 0 to degrad. 4.
    // Each relief slider spans 4.
    for (std::uint8_t i = 0; i < relief.size(); ++i) {
        SCOPED_TRACE(relief[i]);
        EXPECT_EQ(full_drag(*laid, relief[i]), Msg(msg::BumpZWeight{i, 4.0f}));
    }
    // The last relief slider shows the degradacion weight.
    EXPECT_EQ(value_of(*laid, "degrad."), format_value(model().plan_view.weights.degradacion));
}

TEST_F(PanelTabs, VistaTogglesZoomAndModes) {
    // Setting each flag turns its toggle to the ✓ … ON form. Estampa andina is expected ON while
    // terrace_levels is 4.
    model().mode_3d = true;
    model().plan_view.show_trails = true;
    model().plan_view.plan_config.texture = true;
    model().plan_view.plan_config.terrace_levels = 4;
    model().sync_relieve = true;
    for (const char* on : {"✓  Vista: 3D voxel (drag orbita)", "✓  Trayectorias: ON", "✓  Textura: ON",
                           "✓  Estampa andina: ON", "✓  Sync físico: ON"}) {
        SCOPED_TRACE(on);
        EXPECT_TRUE(shows(*vista(), on));
    }
    // Zoom is shown with one decimal whatever its size: 0.4 reads "0.4×" and 16 reads "16.0×".
    for (const auto& [zoom, text] : std::vector<std::pair<float, const char*>>{
             {0.4f, "Recentrar (R)  ·  zoom 0.4×"}, {16.0f, "Recentrar (R)  ·  zoom 16.0×"}}) {
        model().plan_view.proj.scale = zoom;
        EXPECT_TRUE(shows(*vista(), text)) << text;
    }
    using render_mode::Heatmap;
    const std::vector<std::pair<RenderMode, const char*>> modes{
        {render_mode::Compuesto{}, "Render: compuesto"},
        {Heatmap{RenderLayer::Materia}, "Render: heatmap materia"},
        {Heatmap{RenderLayer::Psique}, "Render: heatmap psique"},
        {Heatmap{RenderLayer::Poder}, "Render: heatmap poder"},
        {Heatmap{RenderLayer::Oro}, "Render: heatmap oro"},
        {Heatmap{RenderLayer::Degradacion}, "Render: heatmap degrad."},
        {render_mode::Tribus{}, "Render: tribus ψ (k-means)"},
    };
    // Each render mode has its own label. Each heatmap layer adds its layer name, and Tribus names
    // k-means.
    for (const auto& [mode, text] : modes) {
        model().plan_view.plan_config.mode = mode;
        EXPECT_TRUE(shows(*vista(), text)) << text;
    }
    ASSERT_TRUE(tresk::set_locale("en-US").has_value());
    const auto english = vista();
    for (const char* label : {"matter", "psyche", "power", "gold", "degrad."})
        EXPECT_NE(find_label(*english, label), 0u) << label;
}

TEST_F(PanelTabs, RewindRangeAndWayBack) {
    Sim& sim = model().sim;
    // Returns the change sent by a full drag of the rewind slider, which is its range. -1 marks a
    // drag that sent no message.
    const auto range_of = [&] {
        const auto sent = full_drag(*vista(), "rewind");
        return sent ? std::get<msg::BumpRewind>(*sent).change : -1.0f;
    };
    sim.history.clear();
    // The range is history size minus one but at least 1. Empty and single-entry histories both
    // give 1, and 200 entries give 199.
    EXPECT_FLOAT_EQ(range_of(), 1.0f);
    sim.history.push_back(sim.world);
    EXPECT_FLOAT_EQ(range_of(), 1.0f);
    // At rewind 0 the "back to live" button is absent.
    EXPECT_FALSE(shows(*vista(), "▶  Vivo (estabas 0 atrás)"));
    while (sim.history.size() < 200)
        sim.history.push_back(World{});
    EXPECT_FLOAT_EQ(range_of(), 199.0f);
    sim.rewind = 5;
    const auto laid = vista();
    // The rewind slider shows how many steps back the view is.
    EXPECT_EQ(value_of(*laid, "rewind"), format_value(5.0f));
    // The live button names the current rewind depth. Pressing it sends RewindHome.
    EXPECT_EQ(press(*laid, find_text(*laid, "▶  Vivo (estabas 5 atrás)")), Msg(msg::RewindHome{}));
    // Cleared here because TearDown resets rewind but not the history.
    sim.history.clear();
}

Concepto concepto(std::string id, std::uint32_t sprite = 0) {
    Concepto c;
    c.id = std::move(id);
    c.sprite_id = sprite;
    // A radius of 4 makes the editor's radius row read "+4.00".
    c.radius = 4.0f;
    return c;
}

// The list's action buttons, which come last in this order whether or not any concept exists.
const std::vector<std::string> kListButtons{"✦  Crear concepto", "✚  Sembrar pack", "✖  Limpiar",
                                            "💾  Guardar", "📂  Cargar guardado"};

TEST_F(PanelTabs, ConceptosWithoutConceptsOrWithAStaleSelection) {
    model().sim.world.conceptos.items.clear();
    // A selection past the end of an empty list shows no editor. The tab reduces to the count, the
    // hint and the list buttons.
    model().selected = 3;
    const auto none = texts(*conceptos());
    std::vector<std::string> expected{"[ CONCEPTOS ]", "0 activos", "Click sobre el mapa para crear"};
    expected.insert(expected.end(), kListButtons.begin(), kListButtons.end());
    EXPECT_EQ(none, expected);

    model().sim.world.conceptos.items = {concepto("a"), concepto("b")};
    // Index 2 is past the two items. The editor stays hidden and no row gets the selection
    // background.
    model().selected = 2;
    const auto laid = conceptos();
    EXPECT_FALSE(shows(*laid, "[ EDITAR ]"));
    for (const char* id : {"·  a", "·  b"})
        EXPECT_EQ(laid->node(find_text(*laid, id)).background, vossmer::to_raster(model().theme.panel)) << id;
    const std::vector<std::pair<std::string, Msg>> buttons{{kListButtons[0], msg::CrearConcepto{}},
                                                           {kListButtons[1], msg::SembrarConceptos{}},
                                                           {kListButtons[2], msg::LimpiarConceptos{}},
                                                           {kListButtons[3], msg::SavePack{}},
                                                           {kListButtons[4], msg::LoadPack{}}};
    for (const auto& [text, message] : buttons)
        EXPECT_EQ(press(*laid, find_text(*laid, text)), message) << text;
}

TEST_F(PanelTabs, ConceptRowsHighlightSelectAndKeyApart) {
    // Three concepts share the id "nuevo-1", yet each row must still get its own animation key.
    model().sim.world.conceptos.items = {concepto("nuevo-1"), concepto("sol"), concepto("nuevo-1"),
                                         concepto("nuevo-1")};
    model().selected = 1;
    const auto laid = conceptos();
    EXPECT_TRUE(shows(*laid, "4 activos"));
    const vossmer::theme::Theme& theme = model().theme;
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < laid->size(); ++i)
        if (laid->node(i).text && laid->node(i).text->text.starts_with("·  ")) rows.push_back(i);
    ASSERT_EQ(rows.size(), 4u);
    // The first occurrence is keyed by the bare id. Later duplicates add a NUL and their
    // occurrence count. Each string is built with an explicit length of 9 (7 characters of
    // "nuevo-1", the NUL and the digit) so that the embedded NUL is kept.
    const std::vector<std::uint64_t> keys{key_of("nuevo-1"), key_of("sol"),
                                          key_of(std::string("nuevo-1\0"
                                                             "1",
                                                             9)),
                                          key_of(std::string("nuevo-1\0"
                                                             "2",
                                                             9))};
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& node = laid->node(rows[i]);
        const bool selected = i == 1;
        // Only the selected row (index 1, "sol") uses the selection background and the accent_alt
        // text colour. Every row uses raised on hover.
        EXPECT_EQ(node.background, vossmer::to_raster(selected ? theme.selection : theme.panel));
        EXPECT_EQ(node.hover_background, vossmer::to_raster(theme.raised));
        EXPECT_EQ(node.text->color, vossmer::to_raster(selected ? theme.accent_alt : theme.text));
        EXPECT_EQ(node.text->size, 12.0f);
        EXPECT_EQ(node.radius, 3.0);
        EXPECT_EQ(laid->rect(rows[i]).h, 20.0f);
        // Pressing row i selects concept i by position, so the duplicates stay distinct.
        EXPECT_EQ(press(*laid, rows[i]), Msg(msg::SelectConcepto{i}));
        ASSERT_TRUE(node.rare().anim.has_value());
        EXPECT_EQ(node.rare().anim->key, keys[i]);
        EXPECT_EQ(node.rare().anim->duration, std::chrono::milliseconds(160));
    }
    EXPECT_EQ(laid->node(rows[1]).text->text, "·  sol");
}

TEST_F(PanelTabs, ConceptEditorRowsAndMessages) {
    Concepto c = concepto("iglesia-1", 12);
    c.mods = {0.5f, -0.25f, 0.0f, 1.0f};
    model().sim.world.conceptos.items = {c};
    model().selected = 0;

    // The editor opens under [ EDITAR ] with the name button and the radius slider. With no hack,
    // the tab ends with the hack label, the add button, delete and deselect.
    const auto without = texts(*conceptos());
    const auto start = std::find(without.begin(), without.end(), "[ EDITAR ]");
    ASSERT_NE(start, without.end());
    EXPECT_EQ(std::vector<std::string>(start, start + 4),
              (std::vector<std::string>{"[ EDITAR ]", "• iglesia-1  (✎ renombrar)", "radius", "+4.00"}));
    EXPECT_EQ(std::vector<std::string>(without.end() - 4, without.end()),
              (std::vector<std::string>{"hack:", "+ Agregar hack", "🗑  Borrar", "◌  Deseleccionar"}));

    auto laid = conceptos();
    const std::vector<std::pair<std::string, Msg>> buttons{
        {"• iglesia-1  (✎ renombrar)", msg::RenameConcepto{}},
        {"sprite: 12 (?)", msg::CycleSprite{}},
        {"+ Agregar hack", msg::ToggleHack{}},
        {"🗑  Borrar", msg::DeleteConcepto{}},
        {"◌  Deseleccionar", msg::DeselectConcepto{}}};
    for (const auto& [text, message] : buttons)
        EXPECT_EQ(press(*laid, find_text(*laid, text)), message) << text;
    // The radius slider spans 19.5, and each of the four mod sliders spans 2.
    EXPECT_EQ(full_drag(*laid, "radius"), Msg(msg::BumpConceptoRadius{19.5f}));
    const std::vector<const char*> mods{"materia", "psique", "poder", "oro"};
    for (std::uint8_t i = 0; i < mods.size(); ++i)
        EXPECT_EQ(full_drag(*laid, mods[i]), Msg(msg::BumpConceptoMod{i, 2.0f})) << mods[i];
    // Mods are shown signed with two decimals, so -0.25 reads "-0.25".
    EXPECT_EQ(value_of(*laid, "psique"), "-0.25");

    struct HackCase {
        const char* name;
        Trigger trigger;
        const char* text;
        // An existing comment; no comment added here.
        const char* slider;  // none for Always
        const char* shown;
        float range;
    };
    const std::vector<HackCase> hacks{
        {"always", trigger::Always{}, "trigger: Always", nullptr, nullptr, 0},
        {"low energy", trigger::EnergiaBajo{15.6f}, "trigger: EnergíaBajo(16)", "umbral", "15.6", 100},
        {"old age", trigger::EdadSobre{300}, "trigger: EdadSobre(300)", "edad", "300.0", 1000},
    };
    for (const HackCase& h : hacks) {
        SCOPED_TRACE(h.name);
        // The hack forces action 7 for a duration of 120, which appear as "acción: 7 (?)" and
        // "120.0".
        model().sim.world.conceptos.items[0].hack = BehaviorHack{h.trigger, 7, 120};
        laid = conceptos();
        const auto all = texts(*laid);
        const auto hack = std::find(all.begin(), all.end(), "hack:");
        std::vector<std::string> expected{"hack:", h.text};
        // Only triggers that carry a threshold add a slider row between the trigger button and the
        // action row.
        if (h.slider) expected.insert(expected.end(), {h.slider, h.shown});
        expected.insert(expected.end(),
                        {"acción: 7 (?)", "duración", "120.0", "− Quitar hack", "🗑  Borrar"});
        // The slice is taken from "hack:" onwards. The cast is needed because iterator arithmetic
        // takes a signed difference.
        EXPECT_EQ(std::vector<std::string>(hack, hack + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
        EXPECT_EQ(press(*laid, find_text(*laid, h.text)), Msg(msg::CycleHackTrigger{}));
        EXPECT_EQ(press(*laid, find_text(*laid, "acción: 7 (?)")), Msg(msg::CycleForcedAction{}));
        EXPECT_EQ(press(*laid, find_text(*laid, "− Quitar hack")), Msg(msg::ToggleHack{}));
        // The duration slider spans 499 for every trigger.
        EXPECT_EQ(full_drag(*laid, "duración"), Msg(msg::BumpHackDuration{499.0f}));
        if (h.slider) {
            EXPECT_EQ(full_drag(*laid, h.slider), Msg(msg::BumpTriggerValue{h.range}));
        }
    }
    model().sim.world.conceptos.items[0].hack = BehaviorHack{trigger::Always{}, 3, 1};
    // An action index that has a name shows it in parentheses, where index 7 showed "(?)".
    EXPECT_TRUE(shows(*conceptos(), "acción: 3 (Intercambiar)"));
}

TEST_F(PanelTabs, RenamingShowsTheFieldInPlaceOfTheNameButton) {
    model().sim.world.conceptos.items = {concepto("luna", 6)};
    model().selected = 0;
    model().renaming = true;
    // With empty text, the field shows its placeholder "nombre" where the name button was.
    model().rename_field.set_text("");
    const auto laid = conceptos();
    EXPECT_FALSE(shows(*laid, "• luna  (✎ renombrar)"));
    const std::size_t placeholder = find_text(*laid, "nombre");
    const auto all = texts(*laid);
    const auto editar = std::find(all.begin(), all.end(), "[ EDITAR ]");
    EXPECT_EQ(*(editar + 1), "nombre");
    EXPECT_EQ(*(editar + 2), "radius");
    EXPECT_TRUE(shows(*laid, "sprite: 6 (luna)"));
    EXPECT_TRUE(shows(*laid, "◌  Deseleccionar"));
    // A press on the field reaches the application as a rename event.
    const auto r = laid->rect(placeholder);
    // A press 4 px inside the field's left edge, at its vertical middle, must land on a node that
    // handles presses.
    const auto hit = vossmer::compositor::hit::hit_test_pred(laid->mounted().nodes, laid->layout(),
                                                             HitQuery::any_press, r.x + 4, r.y + r.h / 2);
    ASSERT_TRUE(hit.has_value());
    const auto& input = laid->node(*hit).input;
    ASSERT_TRUE(input.on_click_at != nullptr);
    // on_click_at receives the press position inside the node and the node's size. Its result must
    // be a RenameInput message.
    const auto sent = (*input.on_click_at)(4.0f, 5.0f, r.w, r.h);
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(std::holds_alternative<msg::RenameInput>(*sent));
}

TEST_F(PanelTabs, PsiRowsBeforeTheFirstMetrics) {
    // Default metrics stand for the state before any measurement. Every polar row reads "0.0000"
    // (four decimals), and every Moran row reads "+0.000" (signed, three decimals).
    const auto laid = psi(fixture_stats(), PsiMetrics{});
    const std::vector<std::string> expected{"[ DIVERSIDAD ψ ]",
                                            "Var ψ orden",
                                            "0.013",
                                            "Var ψ miedo",
                                            "0.250",
                                            "Var ψ curiosidad",
                                            "1.000",
                                            "Var ψ corruptib.",
                                            "0.000",
                                            "[ CONTAGIO SOCIAL ]"};
    const auto all = texts(*laid);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 10), expected);
    const std::vector<std::string> tail{"○  Big Five: OFF (4D)",
                                        "○  Política: Fixed",
                                        "[ POLARIZACIÓN Esteban-Ray ]",
                                        "polar ORDEN",
                                        "0.0000",
                                        "polar MIEDO",
                                        "0.0000",
                                        "polar CURIO",
                                        "0.0000",
                                        "polar CORR",
                                        "0.0000",
                                        "[ Moran's I (autocorr.) ]",
                                        "Moran ORDEN",
                                        "+0.000",
                                        "Moran MIEDO",
                                        "+0.000",
                                        "Moran CURIO",
                                        "+0.000",
                                        "Moran CORR",
                                        "+0.000"};
    // The last 20 texts run from the Big Five toggle to the final Moran row. The psi_var rows at
    // the top use three decimals, so 0.0125 reads "0.013".
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(tail.size()), all.end()),
              tail);
    struct Slider {
        const char* label;
        ParamSlot slot;
        float max;
    };
    // Each ψ slider sends BumpParam for its slot, with the slider's range as the change.
    for (const Slider& s : {Slider{"psi mod", ParamSlot::PsiEffectModulation, 1},
                            Slider{"radio soc", ParamSlot::SocialRadius, 30},
                            Slider{"contagio", ParamSlot::ContagionRate, 0.5f},
                            Slider{"homofilia", ParamSlot::HomophilyThreshold, 2}}) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(full_drag(*laid, s.label), Msg(msg::BumpParam{s.slot, s.max}));
    }
    EXPECT_EQ(press(*laid, find_text(*laid, "○  Big Five: OFF (4D)")), Msg(msg::ToggleBigFive{}));
    EXPECT_EQ(press(*laid, find_text(*laid, "○  Política: Fixed")), Msg(msg::TogglePsiPolicy{}));
}

TEST_F(PanelTabs, PsiBigFivePolicyAndTribes) {
    SimParams& p = model().sim.params;
    // Big Five adds an EXTRA row to the polarisation and Moran sections after CORR. The PsiArgmax
    // policy label shows its re-evaluation period as T=20.
    p.big_five = true;
    p.action_policy = ActionPolicy::PsiArgmax;
    p.policy_reeval_period = 20;
    PsiMetrics metrics;
    metrics.polar = {0.125f, 0.0f, 0.0f, 0.0f};
    metrics.moran = {0.125f, -0.04f, 0.0f, 0.0f};
    metrics.polar_psi5 = 0.5f;
    metrics.moran_psi5 = -0.5f;
    auto all = texts(*psi(fixture_stats(), metrics));
    const std::vector<std::string> extra{"Moran CORR", "+0.000",      "polar EXTRA",
                                         "0.5000",     "Moran EXTRA", "-0.500"};
    EXPECT_EQ(std::vector<std::string>(all.end() - 6, all.end()), extra);
    EXPECT_NE(std::find(all.begin(), all.end(), "✓  Big Five: ON (5D)"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "✓  Política: PsiArgmax (T=20)"), all.end());
    // 0.125 appears as "+0.125" under Moran and as "0.1250" under polar, and -0.04 appears as
    // "-0.040", so each section keeps its own format.
    EXPECT_NE(std::find(all.begin(), all.end(), "+0.125"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "-0.040"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "0.1250"), all.end());

    model().plan_view.plan_config.mode = render_mode::Tribus{};
    const std::vector<std::uint8_t> saved = model().sim.clusters;
    // The tribes section counts agents per cluster label. Here {0,2,2,1,2,0,2} gives 2 for cluster
    // 0, 1 for cluster 1 and 4 for cluster 2.
    model().sim.clusters = {0, 2, 2, 1, 2, 0, 2};
    all = texts(*psi(fixture_stats(), metrics));
    const std::vector<std::string> tribes{"[ TRIBUS k-means ]",
                                          "cluster 0  (magenta)",
                                          "2",
                                          "cluster 1  (cian)",
                                          "1",
                                          "cluster 2  (amarillo)",
                                          "4"};
    EXPECT_EQ(std::vector<std::string>(all.end() - 7, all.end()), tribes);
    model().sim.clusters.clear();
    // With no cluster labels, all three counts read "0". Their values sit at every second text
    // from the end.
    all = texts(*psi(fixture_stats(), metrics));
    EXPECT_EQ(all.back(), "0");
    EXPECT_EQ(*(all.end() - 3), "0");
    EXPECT_EQ(*(all.end() - 5), "0");
    // The clusters are restored by hand because TearDown does not touch them. A heatmap mode then
    // hides the tribes section.
    model().sim.clusters = saved;
    model().plan_view.plan_config.mode = render_mode::Heatmap{};
    EXPECT_FALSE(shows(*psi(fixture_stats(), metrics), "[ TRIBUS k-means ]"));
}

}  // namespace
}  // namespace florvane
