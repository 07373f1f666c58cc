// The parsed road on a 10,000-line Rust or Python file (about 300 KB): a
// highlight from scratch, one typed character followed by the editor state's
// highlight (the keystroke), the runtime's incremental reparse alone, and a
// highlight from scratch of one line holding an 80,000-element array.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "vossmer-text-editor/state.hpp"

namespace {

using namespace vossmer::editor;

constexpr int kLines = 10'000;

// A file of `lines` lines of about 30 bytes: items, statements, strings,
// comments, numbers and calls.
std::string rust_source(int lines) {
    static constexpr std::string_view kBlock[] = {
        "/// Sums the cells of a row, doubling the bright ones.",
        "fn count_cells(row: &Row) -> u32 {",
        "    let mut total = 0u32;",
        "    for cell in row.cells.iter() {",
        "        if cell.value > 0.5 && cell.id != row.id {",
        "            total += 2; // doubled",
        "        } else {",
        "            println!(\"cell {} of row {}\", total, row.id);",
        "        }",
        "    }",
        "    let name: String = \"Grid\".into();",
        "    let v = Vec::<u8>::with_capacity(4);",
        "    /* keep 'a lifetimes */",
        "    total + v.len() as u32",
        "}",
        "",
        "pub struct Row { pub cells: Vec<Cell>, pub id: u64 }",
        "impl<'a> Row { fn id(&self) -> u64 { 1 } }",
        "const LIMIT: usize = 0x400;",
        "",
    };
    std::string text;
    for (int k = 0; k < lines; ++k) {
        text += kBlock[static_cast<std::size_t>(k) % std::size(kBlock)];
        text += '\n';
    }
    return text;
}

std::string python_source(int lines) {
    static constexpr std::string_view kBlock[] = {
        "@dataclass",
        "class Row:",
        "    \"\"\"Cells of one row.\"\"\"",
        "    cells: list[float]",
        "",
        "def count_cells(row: Row) -> int:",
        "    total = 0",
        "    for cell in row.cells:",
        "        if cell > 0.5:",
        "            total += 2  # doubled",
        "        else:",
        "            print(f\"cell {total!r}\")",
        "    name = 'Grid'.lower()",
        "    values = [1, 2.5, None, True]",
        "    return total + len(values)",
        "",
        "LIMIT = 0x400",
        "ROWS = {\"a\": 1, \"b\": 2}",
        "",
        "",
    };
    std::string text;
    for (int k = 0; k < lines; ++k) {
        text += kBlock[static_cast<std::size_t>(k) % std::size(kBlock)];
        text += '\n';
    }
    return text;
}

// One line: an array literal of 80,000 numbers, about 550 KB.
std::string one_line(Language language) {
    std::string text = language == Language::Rust ? "let a = [" : "a = [";
    for (int k = 0; k < 80'000; ++k)
        text += std::to_string(10'000 + k % 90'000) + ", ";
    text += language == Language::Rust ? "0];\n" : "0]\n";
    return text;
}

std::string source(Language language) {
    return language == Language::Rust ? rust_source(kLines) : python_source(kLines);
}

void report_size(benchmark::State& state, std::size_t bytes) {
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Full(benchmark::State& state, Language language) {
    const std::string text = source(language);
    const Highlighter highlighter{language};
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter.highlight(text));
    report_size(state, text.size());
}

void BM_OneLine(benchmark::State& state, Language language) {
    const std::string text = one_line(language);
    const Highlighter highlighter{language};
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter.highlight(text));
    report_size(state, text.size());
}

vossmer::input::KeyEvent typed(std::string character) {
    vossmer::input::KeyEvent key;
    key.key = vossmer::input::Key::character(character);
    key.text = character;
    return key;
}

// A letter typed inside a name halfway through the file, then the state's
// highlight: the reparse, the comparison of the trees and the walk of the
// changed rows.
void BM_Keystroke(benchmark::State& state, Language language) {
    EditorState editor;
    editor.set_text(source(language));
    // Inside "total" of "    let mut total = 0u32;" or "    total = 0".
    if (language == Language::Rust)
        editor.set_caret_at(kLines / 2 + 2, 14);
    else
        editor.set_caret_at(kLines / 2 + 6, 6);
    benchmark::DoNotOptimize(editor.highlighted_spans(language));
    for (auto _ : state) {
        editor.apply_key(typed("q"));
        benchmark::DoNotOptimize(editor.highlighted_spans(language));
    }
    report_size(state, editor.buffer.char_to_byte(editor.buffer.len_chars()));
}

// The runtime's part of a keystroke: one edit record and the incremental
// parse.
void BM_Reparse(benchmark::State& state, Language language) {
    std::string text = source(language);
    const std::optional<TsParser> parser = make_ts_parser(language);
    TsTree tree(
        ts_parser_parse_string(parser->get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
    const std::size_t at = text.find("total");
    const std::size_t row =
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    const std::size_t column = at - text.rfind('\n', at) - 1;
    for (auto _ : state) {
        text.insert(at, 1, 'q');
        TSInputEdit edit{};
        edit.start_byte = static_cast<std::uint32_t>(at);
        edit.old_end_byte = edit.start_byte;
        edit.new_end_byte = edit.start_byte + 1;
        edit.start_point = {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
        edit.old_end_point = edit.start_point;
        edit.new_end_point = {edit.start_point.row, edit.start_point.column + 1};
        ts_tree_edit(tree.get(), &edit);
        tree = TsTree(ts_parser_parse_string(parser->get(), tree.get(), text.data(),
                                             static_cast<std::uint32_t>(text.size())));
        benchmark::DoNotOptimize(tree.get());
    }
    report_size(state, text.size());
}

// Named by hand: the capture macro would space out a "/" in its case name.
BENCHMARK_CAPTURE(BM_Full, rust, Language::Rust)
    ->Name("BM_TreeSitter/rust10k/full")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, rust, Language::Rust)
    ->Name("BM_TreeSitter/rust10k/keystroke")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reparse, rust, Language::Rust)
    ->Name("BM_TreeSitter/rust10k/reparse")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneLine, rust, Language::Rust)
    ->Name("BM_TreeSitter/rust_one_line")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Full, python, Language::Python)
    ->Name("BM_TreeSitter/python10k/full")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, python, Language::Python)
    ->Name("BM_TreeSitter/python10k/keystroke")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reparse, python, Language::Python)
    ->Name("BM_TreeSitter/python10k/reparse")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneLine, python, Language::Python)
    ->Name("BM_TreeSitter/python_one_line")
    ->Unit(benchmark::kMillisecond);

}  // namespace
