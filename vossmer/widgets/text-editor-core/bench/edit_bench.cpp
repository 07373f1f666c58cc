// The editor core's per-key costs on a 100 MB text (typing, Backspace, undo and
// redo of a typing run, a 10 MB paste), and the whole-text services on 10 MB of
// program source (every match of a word and of "a", the next and the previous
// one, replace all and its undo) and 1 MB (bracket matching).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vossmer-text-editor-core/bracket.hpp"
#include "vossmer-text-editor-core/find.hpp"
#include "vossmer-text-editor-core/ops.hpp"
#include "vossmer-text-editor-core/undo.hpp"

namespace {

using namespace vossmer::editor;

constexpr std::size_t kMB = std::size_t{1} << 20;

// Lines of program source with some accented words, about 40 bytes each.
// Every `every`-th line on average holds `needle` (in `spellings`), which no
// other line holds.
std::string source_text(std::size_t size, const std::vector<std::string>& spellings, unsigned every) {
    static const char* const kLines[] = {
        "    let señal = compute(value, índice);\n",
        "fn parse_número(input: &str) -> Option<u32> {\n",
        "    if (count > limit) { return año; }\n",
        "    // the caché keeps the last result\n",
        "    for item in items.iter() {\n",
        "        total += item.price * 2;\n",
        "    }\n",
        "}\n",
        "struct Posición { x: f32, y: f32 }\n",
        "    match token { Some(t) => t, None => 0 }\n",
        "\n",
        "    println!(\"über {}\", name);\n",
    };
    std::mt19937_64 rng(42);
    std::string text;
    text.reserve(size + 128);
    while (text.size() < size) {
        if (rng() % every == 0) {
            text += "    call(";
            text += spellings[rng() % spellings.size()];
            text += ", 1);\n";
        } else {
            text += kLines[rng() % std::size(kLines)];
        }
    }
    return text;
}

// The 100 MB text, built once.
const Buffer& big_buffer() {
    static const Buffer buffer = Buffer::from_str(source_text(100 * kMB, {"fooBar"}, 30));
    return buffer;
}

// Random carets drawn beforehand so the loop measures the edit.
std::vector<Cursor> random_carets(const Buffer& buffer, std::size_t count) {
    std::mt19937_64 rng(7);
    std::vector<Cursor> carets(count);
    for (Cursor& cursor : carets) {
        const Position at = buffer.offset_to_pos(rng() % buffer.len_chars());
        cursor = {std::nullopt, at.line, at.col, at.col};
    }
    return carets;
}

void BM_Edit_type(benchmark::State& state) {
    Buffer buffer = big_buffer();
    std::vector<Cursor> carets = random_carets(buffer, 4096);
    std::size_t i = 0;
    for (auto _ : state) {
        Cursor& cursor = carets[i++ % carets.size()];
        benchmark::DoNotOptimize(replace_selection(buffer, cursor, "x"));
    }
}
BENCHMARK(BM_Edit_type)->Name("BM_Edit/type");

void BM_Edit_backspace(benchmark::State& state) {
    Buffer buffer = big_buffer();
    std::vector<Cursor> carets = random_carets(buffer, 4096);
    std::size_t i = 0;
    for (auto _ : state) {
        Cursor& cursor = carets[i++ % carets.size()];
        benchmark::DoNotOptimize(delete_backward(buffer, cursor));
    }
}
BENCHMARK(BM_Edit_backspace)->Name("BM_Edit/backspace");

// One undo and one redo of a run of 100 typed characters merged into one entry.
void BM_Undo_run100(benchmark::State& state) {
    Buffer buffer = big_buffer();
    Cursor cursor = random_carets(buffer, 1).front();
    UndoStack stack;
    for (int i = 0; i < 100; ++i)
        stack.push_coalesce(replace_selection(buffer, cursor, "q"), Coalesce::yes);
    for (auto _ : state) {
        stack.undo(buffer, cursor);
        stack.redo(buffer, cursor);
    }
    state.counters["entries"] = static_cast<double>(stack.undo_len());
}
BENCHMARK(BM_Undo_run100)->Name("BM_Undo/run100");

// A 10 MB paste at a random caret of the 100 MB text and its undo, one of
// the two timed. Freeing the delta stays outside the timing.
void paste_10mb(benchmark::State& state, bool time_undo) {
    Buffer buffer = big_buffer();
    const std::string clip = source_text(10 * kMB, {"x"}, 1000);
    const Cursor at = random_carets(buffer, 1).front();
    std::optional<EditDelta> delta;
    for (auto _ : state) {
        state.PauseTiming();
        delta.reset();
        Cursor cursor = at;
        if (!time_undo) state.ResumeTiming();
        delta = replace_selection(buffer, cursor, clip);
        if (time_undo) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        benchmark::DoNotOptimize(delta->undo(buffer));
        if (!time_undo) state.ResumeTiming();
    }
}
void BM_Edit_paste10MB(benchmark::State& state) {
    paste_10mb(state, false);
}
void BM_Edit_paste10MB_undo(benchmark::State& state) {
    paste_10mb(state, true);
}
BENCHMARK(BM_Edit_paste10MB)->Name("BM_Edit/paste10MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_paste10MB_undo)->Name("BM_Edit/paste10MB/undo")->Unit(benchmark::kMillisecond);

// 10 MB of source where a 6-character needle has about 10,000 hits.
const Buffer& find_buffer() {
    static const Buffer buffer =
        Buffer::from_str(source_text(10 * kMB, {"widget", "widget", "widget", "WIDGET"}, 30));
    return buffer;
}

void BM_Find_all(benchmark::State& state) {
    const FindQuery query{"widget", state.range(0) == 1};
    std::size_t hits = 0;
    for (auto _ : state)
        hits = all_matches(find_buffer(), query).size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_Find_all)
    ->Name("BM_Find/all/10MB")
    ->ArgName("case_sensitive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// find_next from the middle of the 10 MB text, the next hit about 30 lines
// on (goal: at most 50 ms case-insensitive).
void BM_Find_next(benchmark::State& state) {
    const FindQuery query{state.range(0) == 1 ? "widget" : "Widget", state.range(0) == 1};
    const Buffer& buffer = find_buffer();
    const std::size_t line = buffer.len_lines() / 2;
    const Cursor caret{std::nullopt, line, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(find_next(buffer, query, caret));
}
BENCHMARK(BM_Find_next)
    ->Name("BM_Find/next/10MB")
    ->ArgName("case_sensitive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// Every "a" of the 10 MB text, about 600,000 of them.
void BM_Find_all_a(benchmark::State& state) {
    const FindQuery query{"a", state.range(0) == 1};
    std::size_t hits = 0;
    for (auto _ : state)
        hits = all_matches(find_buffer(), query).size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_Find_all_a)
    ->Name("BM_Find/all_a/10MB")
    ->ArgName("case_sensitive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// Every "a" of 10 MB of "a": ten million matches.
void BM_Find_all_a_only(benchmark::State& state) {
    static const Buffer buffer = Buffer::from_str(std::string(10 * kMB, 'a'));
    const FindQuery query{"a", state.range(0) == 1};
    std::size_t hits = 0;
    for (auto _ : state)
        hits = all_matches(buffer, query).size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_Find_all_a_only)
    ->Name("BM_Find/all_a/10MB_of_a")
    ->ArgName("case_sensitive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// find_prev from the middle of the 10 MB text, the previous hit about 30
// lines back (goal: as find_next).
void BM_Find_prev(benchmark::State& state) {
    const FindQuery query{state.range(0) == 1 ? "widget" : "Widget", state.range(0) == 1};
    const Buffer& buffer = find_buffer();
    const std::size_t line = buffer.len_lines() / 2;
    const Cursor caret{std::nullopt, line, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(find_prev(buffer, query, caret));
}
BENCHMARK(BM_Find_prev)
    ->Name("BM_Find/prev/10MB")
    ->ArgName("case_sensitive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// 10 MB where the needle has about 100,000 hits.
const Buffer& replace_buffer() {
    static const Buffer buffer = Buffer::from_str(source_text(10 * kMB, {"widget"}, 4));
    return buffer;
}

// replace_all on a fresh copy of the text and its undo, one of the two
// timed; copying and freeing stay outside the timing.
void replace_all_10mb(benchmark::State& state, bool time_undo) {
    const FindQuery query{"widget", true};
    std::size_t count = 0;
    Buffer buffer;
    std::optional<ReplaceAll> done;
    for (auto _ : state) {
        state.PauseTiming();
        done.reset();
        buffer = replace_buffer();  // shares the chunks: a pointer copy
        Cursor cursor;
        if (!time_undo) state.ResumeTiming();
        done = replace_all(buffer, query, cursor, "gadget!");
        if (time_undo) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        benchmark::DoNotOptimize(done->delta.undo(buffer));
        if (!time_undo) state.ResumeTiming();
        count = done->count;
    }
    state.counters["matches"] = static_cast<double>(count);
}
void BM_Find_replace_all(benchmark::State& state) {
    replace_all_10mb(state, false);
}
void BM_Find_replace_all_undo(benchmark::State& state) {
    replace_all_10mb(state, true);
}
BENCHMARK(BM_Find_replace_all)->Name("BM_Find/replace_all/10MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find_replace_all_undo)->Name("BM_Find/replace_all/10MB/undo")->Unit(benchmark::kMillisecond);

// An opening bracket whose partner is 1 MB away, past other kinds of brackets.
void BM_Bracket_1MB(benchmark::State& state) {
    std::string text = "(";
    while (text.size() < kMB)
        text += "let [a] = {b}; // año\n";
    text += ")";
    const Buffer buffer = Buffer::from_str(text);
    const Cursor cursor;
    for (auto _ : state)
        benchmark::DoNotOptimize(find_bracket_pair(buffer, cursor));
}
BENCHMARK(BM_Bracket_1MB)->Name("BM_Bracket/1MB")->Unit(benchmark::kMillisecond);

}  // namespace
