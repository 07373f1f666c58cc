/*
 * Builds the fixed edit menu from an EditFlags value and answers questions about it. The menu has
 * undo, redo, cut, copy, paste, delete and select all, with two separators. entries walks kRows
 * once, turning each spec into a ContextMenuItem whose enabled bit comes from allowed, and records
 * one action per row in a parallel vector. The other functions rebuild that menu from the flags on
 * every call, so callers keep only flags and a row index, never the rows themselves. ctrl_char and
 * delete_key build key events for the menu's shortcuts.
 */
#include "vossmer-context-menu/edit_menu.hpp"

#include <array>
#include <string>

namespace vossmer::context_menu {
namespace {

// Which flag enables a row.
enum class Needs : std::uint8_t { never, undo, redo, copyable, paste, selection, text };

// One menu row. A null label marks a separator. glyph and shortcut must be non-null on any
// labelled row, because entries turns them into std::string.
struct RowSpec {
    const char* label;
    const char* glyph;
    const char* shortcut;
    Needs needs;
    EditAction action;
    bool danger;
};

// The menu in row order; a row without a label is a separator.
constexpr std::array<RowSpec, 9> kRows{{
    {"Deshacer", "↩", "Ctrl+Z", Needs::undo, EditAction::Undo, false},
    {"Rehacer", "↪", "Ctrl+Y", Needs::redo, EditAction::Redo, false},
    {nullptr, nullptr, nullptr, Needs::never, EditAction::SelectAll, false},
    {"Cortar", "✂", "Ctrl+X", Needs::copyable, EditAction::Cut, false},
    {"Copiar", "⧉", "Ctrl+C", Needs::copyable, EditAction::Copy, false},
    {"Pegar", "⎘", "Ctrl+V", Needs::paste, EditAction::Paste, false},
    {"Eliminar", "✗", "Supr", Needs::selection, EditAction::Delete, true},
    {nullptr, nullptr, nullptr, Needs::never, EditAction::SelectAll, false},
    {"Seleccionar todo", "❐", "Ctrl+A", Needs::text, EditAction::SelectAll, false},
}};

bool allowed(Needs needs, const EditFlags& flags) {
    switch (needs) {
        case Needs::never:
            return false;
        case Needs::undo:
            return flags.can_undo;
        case Needs::redo:
            return flags.can_redo;
        case Needs::copyable:
            // Cut and copy also need the field to be unmasked, while Delete needs only a
            // selection, so a masked field with a selection still offers Delete.
            return flags.has_selection && !flags.masked;
        case Needs::paste:
            return flags.can_paste;
        case Needs::selection:
            return flags.has_selection;
        case Needs::text:
            return flags.has_text;
    }
    // Reached only for a value outside the enum's named cases.
    return false;
}

}  // namespace

EditEntries entries(const EditFlags& flags) {
    EditEntries out;
    out.rows.reserve(kRows.size());
    out.actions.reserve(kRows.size());
    for (const RowSpec& spec : kRows) {
        // Pushed before the separator check, so actions has one entry per row and index i of rows
        // and actions describes the same row.
        out.actions.push_back(spec.action);
        if (spec.label == nullptr) {
            out.rows.push_back(ContextMenuItem::separator_row());
            continue;
        }
        ContextMenuItem row;
        row.label = spec.label;
        row.icon = std::string(spec.glyph);
        row.shortcut = std::string(spec.shortcut);
        row.enabled = allowed(spec.needs, flags);
        row.danger = spec.danger;
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::vector<ContextMenuItem> edit_menu_items(const EditFlags& flags) {
    return entries(flags).rows;
}

std::int64_t edit_menu_step(const EditFlags& flags, std::int64_t highlighted, std::int32_t direction) {
    return step_highlight(edit_menu_items(flags), highlighted, direction);
}

// Example: with only has_text set, row 8 alone is enabled. Row 8 gives SelectAll, while row 0
// (disabled Undo), row 2 (separator) and row 9 (out of range) give nullopt.
std::optional<EditAction> edit_menu_action_at(const EditFlags& flags, std::int64_t row) {
    const EditEntries menu = entries(flags);
    if (row < 0 || row >= static_cast<std::int64_t>(menu.rows.size())) return std::nullopt;
    const auto index = static_cast<std::size_t>(row);
    if (menu.rows[index].separator || !menu.rows[index].enabled) return std::nullopt;
    return menu.actions[index];
}

input::KeyEvent ctrl_char(std::string_view letter) {
    input::KeyEvent key;
    key.key = input::Key::character(std::string(letter));
    key.text = std::string(letter);
    key.ctrl = true;
    return key;
}

input::KeyEvent delete_key() {
    input::KeyEvent key;
    key.key = input::NamedKey::Delete;
    return key;
}

}  // namespace vossmer::context_menu
