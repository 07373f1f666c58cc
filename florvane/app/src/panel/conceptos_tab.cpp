// The concepts tab: the live world's concepts, the list commands and, for a
// selected concept, its editor (name, radius, icon, modifiers and hack).
#include <florvane-app/panel.hpp>
#include <florvane-app/selection.hpp>

#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-controls/one_line.hpp>
#include <vossmer-controls/slider.hpp>
#include <vossmer-text-input/view.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <array>
#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

namespace florvane {

namespace {

using vossmer::controls::button_view;
using vossmer::controls::slider_view;
using vossmer::layout::Dimension;

// Looked up by a concept's sprite_id through name_in, so an id of 9 or more shows "?".
constexpr std::array<std::string_view, 9> kSpriteNames{"—",   "iglesia", "banco",    "casa",   "laboratorio",
                                                       "sol", "luna",    "estrella", "chacana"};
// Looked up by the hack's forced_action through name_in.
constexpr std::array<std::string_view, 6> kActionNames{"Mover",        "Extraer",  "Sincronizar",
                                                       "Intercambiar", "Replicar", "Degradar"};
// Message ids in the same order as the mods array built in append_editor; the same index i is also
// sent in BumpConceptoMod.
constexpr std::array<std::string_view, 4> kModIds{"florvane-slider-materia", "florvane-slider-psique",
                                                  "florvane-slider-poder", "florvane-slider-oro"};
constexpr std::chrono::milliseconds kRowEnter{160};
// Shared by concept_row and rename_field_top, so the computed field position stays in step with
// the actual row height.
constexpr float kConceptRowHeight = 20.0f;
// Must equal the number of buttons append_conceptos_tab pushes between the list and the editor,
// because rename_field_top counts them.
constexpr std::size_t kListButtons = 5;  // create, seed, clear, save, load

template <std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, std::uint64_t index) {
    // Any index past the table gives "?" instead of reading out of bounds.
    return index < names.size() ? names[index] : "?";
}

// An EnergiaBajo value is shown with no decimals and an EdadSobre value as an integer. Any other
// trigger reads "Always".
std::string trigger_text(const Trigger& trigger) {
    if (const auto* low = std::get_if<trigger::EnergiaBajo>(&trigger))
        return "EnergíaBajo(" + fixed(low->value, 0) + ")";
    if (const auto* old = std::get_if<trigger::EdadSobre>(&trigger))
        return "EdadSobre(" + std::to_string(old->value) + ")";
    return "Always";
}

// A click sends SelectConcepto with the row's list index. key, taken from concept_keys, identifies
// the row for its enter animation. A selected row gets the selection background and
// accent-coloured text.
PanelView concept_row(const Concepto& concepto, std::uint64_t index, bool selected, std::uint64_t key,
                      const vossmer::theme::Theme& theme) {
    PanelView row;
    row.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(kConceptRowHeight)};
    row.attrs.style.padding = {Dimension::length(0.0f), Dimension::length(6.0f), Dimension::length(0.0f),
                               Dimension::length(8.0f)};
    row.attrs.style.align_items = vossmer::layout::AlignItems::center;
    row.attrs.radius = 3.0;
    row.attrs.background = vossmer::to_raster(selected ? theme.selection : theme.panel);
    row.attrs.hover_background = vossmer::to_raster(theme.raised);
    // A long name stays on its row, cut at the panel's edge with an ellipsis.
    row.attrs.clip = true;
    return vossmer::controls::one_line(
               std::move(row).text_aligned("·  " + concepto.id, 12.0f,
                                           vossmer::to_raster(selected ? theme.accent_alt : theme.text),
                                           vossmer::text::TextAlignment::Start))
        .on_click(Msg(msg::SelectConcepto{index}))
        .animated_enter(key, kRowEnter);
}

// The rename field's pointer events go to the field, but a right click opens
// the edit menu at the pointer, as anywhere else in the window, and leaves the
// field's caret and selection as they were.
Msg rename_field_message(vossmer::text_input::TextInputEvent event) {
    if (const auto* click = std::get_if<vossmer::text_input::SecondaryClick>(&event))
        return msg::OpenEditMenu{click->x, click->y};
    // Every other event, caret and text changes included, is forwarded unchanged.
    return msg::RenameInput{std::move(event)};
}

// The value slider appears only for triggers that carry a value: 0–100 for EnergiaBajo and 0–1000
// for EdadSobre. Both sliders send the same BumpTriggerValue message, which does not name the
// trigger, so it is up to whatever handles the message to apply the change to the current trigger.
void append_hack(PanelRows& rows, const BehaviorHack& hack, const PanelPalettes& palettes) {
    rows.push_back(
        button_view("trigger: " + trigger_text(hack.trigger), palettes.button, Msg(msg::CycleHackTrigger{})));
    const auto bump = [](float change) { return Msg(msg::BumpTriggerValue{change}); };
    if (const auto* low = std::get_if<trigger::EnergiaBajo>(&hack.trigger))
        rows.push_back(slider_view<Msg>("umbral", low->value, 0.0f, 100.0f, palettes.slider, bump));
    else if (const auto* old = std::get_if<trigger::EdadSobre>(&hack.trigger))
        rows.push_back(
            slider_view<Msg>("edad", static_cast<float>(old->value), 0.0f, 1000.0f, palettes.slider, bump));
    rows.push_back(button_view("acción: " + std::to_string(hack.forced_action) + " (" +
                                   std::string(name_in(kActionNames, hack.forced_action)) + ")",
                               palettes.button, Msg(msg::CycleForcedAction{})));
    rows.push_back(slider_view<Msg>(tresk::t("florvane-duration"), static_cast<float>(hack.duration), 1.0f,
                                    500.0f, palettes.slider,
                                    [](float change) { return Msg(msg::BumpHackDuration{change}); }));
    // Here ToggleHack removes the hack; append_editor sends the same message to add one when there
    // is none.
    rows.push_back(button_view(tresk::t("florvane-remove-hack"), palettes.button, Msg(msg::ToggleHack{})));
}

// Appends the editor below the list buttons, and rename_field_top counts on the divider and
// caption coming right before the name row. While renaming, the name row is a text field;
// otherwise it is a button that sends RenameConcepto.
void append_editor(PanelRows& rows, const Model& model, const Concepto& concepto,
                   const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    rows.push_back(divider(theme));
    rows.push_back(label_view(tresk::t("florvane-header-editar"), 11.0f, theme.text_secondary));
    if (model.renaming)
        rows.push_back(vossmer::text_input::text_input_view_full<Msg>(
            model.rename_field, tresk::t("florvane-slider-nombre"), true,
            vossmer::text_input::TextInputPalette::from_theme(theme),
            [](vossmer::text_input::TextInputEvent event) {
                return rename_field_message(std::move(event));
            }));
    else
        rows.push_back(
            button_view("• " + concepto.id + "  (✎ renombrar)", palettes.button, Msg(msg::RenameConcepto{})));
    rows.push_back(slider_view<Msg>(tresk::t("florvane-slider-radius"), concepto.radius, 0.5f, 20.0f,
                                    palettes.slider,
                                    [](float change) { return Msg(msg::BumpConceptoRadius{change}); }));
    rows.push_back(button_view("sprite: " + std::to_string(concepto.sprite_id) + " (" +
                                   std::string(name_in(kSpriteNames, concepto.sprite_id)) + ")",
                               palettes.button, Msg(msg::CycleSprite{})));
    // Copied in the fixed order materia, psique, poder, oro to line up with kModIds.
    const std::array<float, 4> mods{concepto.mods.materia, concepto.mods.psique, concepto.mods.poder,
                                    concepto.mods.oro};
    for (std::uint8_t i = 0; i < mods.size(); ++i)
        rows.push_back(
            slider_view<Msg>(tresk::t(kModIds[i]), mods[i], -1.0f, 1.0f, palettes.slider, [i](float change) {
                return Msg(msg::BumpConceptoMod{i, change});
            }));
    rows.push_back(label_view(tresk::t("florvane-label-hack"), 11.0f, theme.text_secondary));
    if (concepto.hack)
        append_hack(rows, *concepto.hack, palettes);
    else
        rows.push_back(button_view(tresk::t("florvane-add-hack"), palettes.button, Msg(msg::ToggleHack{})));
    rows.push_back(button_view("🗑  Borrar", palettes.button, Msg(msg::DeleteConcepto{})));
    rows.push_back(button_view("◌  Deseleccionar", palettes.button, Msg(msg::DeselectConcepto{})));
}

}  // namespace

// Gives each concept a key from its id, adding the occurrence count to repeated ids. For ids a, b,
// a, the third key hashes "a", a NUL and "1". The NUL separator keeps that distinct from an id
// literally spelled "a1". A list with no repeats keys on the bare ids.
std::vector<std::uint64_t> concept_keys(const Conceptos& conceptos) {
    std::vector<std::uint64_t> keys;
    keys.reserve(conceptos.items.size());
    // The string_view keys point into the items' ids, which are not modified while this map
    // exists.
    std::unordered_map<std::string_view, std::uint64_t> seen;
    for (const Concepto& concepto : conceptos.items) {
        // Returns the count before incrementing, so the first occurrence of an id sees 0.
        const std::uint64_t repeat = seen[concepto.id]++;
        if (repeat == 0) {
            keys.push_back(key_of(concepto.id));
            continue;
        }
        std::string text = concepto.id;
        text.push_back('\0');
        text += std::to_string(repeat);
        keys.push_back(key_of(text));
    }
    return keys;
}

// Gives the rename field's top by adding up the same fixed heights the tab lays out. With 3
// concepts, the list contributes 3·(20 + kPanelGap). With no concepts nothing can be selected, so
// no field is shown.
float rename_field_top(std::size_t count) {
    // The two captions, the rows, the list's buttons, then the editor's divider
    // and caption, each followed by a gap.
    const float list = static_cast<float>(count) * (kConceptRowHeight + kPanelGap);
    return panel_content_top() + 2.0f * (kCaptionHeight + kPanelGap) + list +
           static_cast<float>(kListButtons) * (kButtonHeight + kPanelGap) + kDividerHeight + kPanelGap +
           kCaptionHeight + kPanelGap;
}

// The order of rows here is caption, count, then the list or a hint, then five buttons, then the
// editor. rename_field_top depends on that order.
void append_conceptos_tab(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                          const PanelPalettes& palettes) {
    const std::vector<Concepto>& items = model.sim.world.conceptos.items;
    // A stale index (at or past the end) selects nothing.
    const Concepto* selected = selected_concepto(model);

    rows.push_back(label_view(tresk::t("florvane-header-conceptos"), 11.0f, theme.text_secondary));
    const std::string count = std::to_string(items.size());
    rows.push_back(label_view(tresk::t_args("florvane-active-count", {{"count", count}}), 12.0f, theme.text));
    if (items.empty()) {
        rows.push_back(label_view(tresk::t("florvane-click-to-create"), 11.0f, theme.text_secondary));
    } else {
        // Computed on every rebuild and indexed in step with items.
        const std::vector<std::uint64_t> keys = concept_keys(model.sim.world.conceptos);
        for (std::uint64_t i = 0; i < items.size(); ++i)
            rows.push_back(concept_row(items[i], i, &items[i] == selected, keys[i], theme));
    }
    rows.push_back(
        button_view(tresk::t("florvane-btn-create-concept"), palettes.button, Msg(msg::CrearConcepto{})));
    rows.push_back(
        button_view(tresk::t("florvane-btn-seed-pack"), palettes.button, Msg(msg::SembrarConceptos{})));
    rows.push_back(
        button_view(tresk::t("florvane-btn-clear"), palettes.button, Msg(msg::LimpiarConceptos{})));
    rows.push_back(button_view(tresk::t("florvane-btn-save"), palettes.button, Msg(msg::SavePack{})));
    rows.push_back(button_view(tresk::t("florvane-btn-load-saved"), palettes.button, Msg(msg::LoadPack{})));
    if (selected) append_editor(rows, model, *selected, theme, palettes);
}

}  // namespace florvane
