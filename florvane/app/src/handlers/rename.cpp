#include "handlers/rename.hpp"

#include <florvane-app/jobs.hpp>
#include <florvane-app/panel_measures.hpp>
#include <florvane-app/selection.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-context-menu/edit_menu.hpp>

#include <algorithm>
#include <utility>

#include "handlers/menu.hpp"
#include "handlers/params.hpp"

namespace florvane {
namespace {

// The field's text into the concept the rename started on, while that concept
// is the valid selection.
void write_rename(Model& model) {
    if (Concepto* concepto = rename_concepto(model)) concepto->id = model.rename_field.text();
}

// Runs `body` with the model's clipboard, or one that holds nothing when the
// model has none.
template <class Body>
auto with_clipboard(Model& model, Body&& body) {
    if (model.clipboard) return body(*model.clipboard);
    vossmer::clipboard::NullClipboard none;
    return body(none);
}

// The panel's room below the bars in a window 500 high, the smallest the
// window is laid out for: a field within it is in view at any larger size.
constexpr float kRevealRoom = 400.0f;

// Brings the rename field into view wherever the rename was started from (the
// menu, a shortcut, the name's own button): the concepts tab, scrolled so that
// the field and the editor's caption above it lie within the room, moving the
// panel as little as it takes.
void reveal_rename_field(Model& model) {
    if (model.panel_tab != kTabConceptos) {
        model.panel_tab = kTabConceptos;
        model.panel_scroll = 0.0f;
    }
    const float field = rename_field_top(model.sim.world.conceptos.items.size());
    const float top = field - kCaptionHeight - kPanelGap;
    const float bottom = field + kButtonHeight + kPanelGap;
    float scroll = model.panel_scroll;
    if (top < scroll)
        scroll = top;
    else if (bottom > scroll + kRevealRoom)
        scroll = bottom - kRevealRoom;
    model.panel_scroll = std::clamp(scroll, 0.0f, panel_scroll_limit(model));
}

vossmer::context_menu::EditFlags edit_flags(const Model& model) {
    return vossmer::context_menu::EditFlags::from_editor(model.rename_field.editor,
                                                         model.rename_field.masked);
}

}  // namespace

Model on_msg(Model model, const msg::RenameConcepto&, const AppHandle&) {
    if (start_rename(model)) reveal_rename_field(model);
    return model;
}

Model on_msg(Model model, const msg::EndRename&, const AppHandle&) {
    model.renaming = false;
    return model;
}

Model on_msg(Model model, const msg::RenameKey& key, const AppHandle&) {
    if (!model.renaming) return model;
    const bool used = with_clipboard(model, [&](vossmer::clipboard::Clipboard& clipboard) {
        return model.rename_field.handle(vossmer::text_input::TextInputEvent{std::in_place_index<0>, key.key},
                                         clipboard);
    });
    if (used) write_rename(model);
    return model;
}

Model on_msg(Model model, const msg::RenameInput& input, const AppHandle&) {
    if (!model.renaming) return model;
    with_clipboard(model, [&](vossmer::clipboard::Clipboard& clipboard) {
        return model.rename_field.handle(input.event, clipboard);
    });
    return model;
}

Model on_msg(Model model, const msg::OpenEditMenu& open, const AppHandle& handle) {
    if (!model.renaming) return model;
    model.edit_menu_at = std::pair{open.x, open.y};
    model.edit_menu_hovered = -1;
    model.menubar_open.reset();
    model.edit_menu_fade = menu_fade_in();
    start_menu_fade_frames(handle);
    return model;
}

Model on_msg(Model model, const msg::EditMenuStep& step, const AppHandle&) {
    if (!model.renaming) return model;
    model.edit_menu_hovered =
        vossmer::context_menu::edit_menu_step(edit_flags(model), model.edit_menu_hovered, step.direction);
    return model;
}

Model on_msg(Model model, const msg::EditMenuActivate&, const AppHandle&) {
    if (!model.renaming) return model;
    const auto action =
        vossmer::context_menu::edit_menu_action_at(edit_flags(model), model.edit_menu_hovered);
    if (!action) return model;
    model.edit_menu_at.reset();
    apply_edit_menu_action(model, *action);
    return model;
}

Model on_msg(Model model, const msg::EditMenuAction& action, const AppHandle&) {
    model.edit_menu_at.reset();
    apply_edit_menu_action(model, action.action);
    return model;
}

void apply_edit_menu_action(Model& model, vossmer::context_menu::EditAction action) {
    if (!model.renaming) return;
    const auto outcome = with_clipboard(model, [&](vossmer::clipboard::Clipboard& clipboard) {
        return vossmer::context_menu::apply(model.rename_field.editor, action, clipboard);
    });
    if (outcome == vossmer::editor::KeyOutcome::Edited) write_rename(model);
}

}  // namespace florvane
