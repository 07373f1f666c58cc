// What typing into the field and pointing at it cost: a keystroke with the
// next frame's measuring (goal: at most 1 ms for 200 characters), a 10 MB
// paste and its undo, the column
// search under a pointer with warm and cold shaping caches, and the soft wrap
// of a paragraph, which the area redoes on every key.

#include <string>

#include <benchmark/benchmark.h>

#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-text-input/area.hpp>
#include <vossmer-text-input/state.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::text_input {
namespace {

// `n` characters of words and spaces.
std::string prose(std::size_t n) {
    static constexpr std::string_view words =
        "la sociedad crece junto al rio y comercia oro con sus vecinos ";
    std::string out;
    while (out.size() < n)
        out += words[out.size() % words.size()];
    return out;
}

input::KeyEvent typed(std::string text) {
    input::KeyEvent e;
    e.key = input::Key::character(text);
    e.text = std::move(text);
    return e;
}

// A character typed at the end of a field of range(0) − 1 characters, then
// what the next frame measures: the scroll and the caret's prefix. Every round
// starts from a text the shaping caches have not seen, as a real keystroke
// makes one.
void BM_TextFieldKeystroke(benchmark::State& bench) {
    const std::string base = prose(static_cast<std::size_t>(bench.range(0)) - 1);
    TextInputState field;
    field.ancho_caja->store(240.0f);
    text::Typesetter window_ts;
    vossmer::clipboard::NullClipboard clip;
    const input::KeyEvent key = typed("x");
    std::size_t round = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        std::string text = base;
        text.replace(0, 8, std::to_string(10'000'000 + round++));
        field.set_text(text);
        bench.ResumeTiming();
        field.apply_key_with_clipboard(key, clip);
        const std::string display = field.display_text();
        benchmark::DoNotOptimize(field.scroll_x(display));
        benchmark::DoNotOptimize(measure_prefix(window_ts, display, field.editor.cursor.col, Metricas{}));
    }
}
BENCHMARK(BM_TextFieldKeystroke)->Arg(200)->Unit(benchmark::kMicrosecond);

// A character typed in the middle of a field holding range(0) characters,
// then what the next frame measures when it shows the whole display text.
// The character is taken out again outside the timing.
void BM_TextFieldKeystrokeWhole(benchmark::State& bench) {
    TextInputState field;
    field.set_text(prose(static_cast<std::size_t>(bench.range(0))));
    field.ancho_caja->store(240.0f);
    field.editor.set_caret_at(0, static_cast<std::size_t>(bench.range(0)) / 2);
    text::Typesetter window_ts;
    vossmer::clipboard::NullClipboard clip;
    const input::KeyEvent key = typed("x");
    input::KeyEvent backspace;
    backspace.key = input::Key::named(input::NamedKey::Backspace);
    for (auto _ : bench) {
        field.apply_key_with_clipboard(key, clip);
        const std::string display = field.display_text();
        benchmark::DoNotOptimize(field.scroll_x(display));
        benchmark::DoNotOptimize(measure_prefix(window_ts, display, field.editor.cursor.col, Metricas{}));
        bench.PauseTiming();
        field.apply_key_with_clipboard(backspace, clip);
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_TextFieldKeystrokeWhole)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// A character typed in the middle of a field holding range(0) characters,
// then what the next frame measures of what it shows (goal: at most 16 ms
// for 10 MB).
void BM_TextFieldKeystrokeShown(benchmark::State& bench) {
    TextInputState field;
    field.set_text(prose(static_cast<std::size_t>(bench.range(0))));
    field.ancho_caja->store(240.0f);
    field.editor.set_caret_at(0, static_cast<std::size_t>(bench.range(0)) / 2);
    text::Typesetter window_ts;
    vossmer::clipboard::NullClipboard clip;
    // A different character each round: the shown text is new to the
    // shaping caches every time, as a real keystroke makes it.
    std::size_t round = 0;
    for (auto _ : bench) {
        field.apply_key_with_clipboard(typed(std::string(1, static_cast<char>('a' + round++ % 26))), clip);
        const TextInputState::Shown shown = field.shown_text();
        benchmark::DoNotOptimize(field.scroll_x(shown));
        benchmark::DoNotOptimize(
            measure_prefix(window_ts, shown.text, field.editor.cursor.col - shown.start, Metricas{}));
    }
}
BENCHMARK(BM_TextFieldKeystrokeShown)->Arg(200)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

input::KeyEvent command(std::string character) {
    input::KeyEvent e;
    e.key = input::Key::character(std::move(character));
    e.ctrl = true;
    return e;
}

// What the next frame measures after a key: the shown text's scroll and the
// caret's prefix.
void measure_next_frame(const TextInputState& field, text::Typesetter& window_ts) {
    const TextInputState::Shown shown = field.shown_text();
    benchmark::DoNotOptimize(field.scroll_x(shown));
    benchmark::DoNotOptimize(
        measure_prefix(window_ts, shown.text, field.editor.cursor.col - shown.start, Metricas{}));
}

// 10 MB of prose with a line break every 80 characters or so, which the
// single-line field turns into spaces.
std::string clip_10mb() {
    std::string text = prose(10'000'000);
    for (std::size_t at = 79; at < text.size(); at += 80)
        text[at] = '\n';
    return text;
}

// Ctrl+V of 10 MB into a field holding 200 characters, with the next frame's
// measuring, or (undo) the Ctrl+Z that takes it out again (goal: a key at most
// 16 ms). The other key of the pair runs outside the timing.
void BM_TextFieldPaste(benchmark::State& bench, bool time_undo) {
    TextInputState field;
    field.set_text(prose(200));
    field.ancho_caja->store(240.0f);
    text::Typesetter window_ts;
    vossmer::clipboard::MemClipboard clip;
    clip.set(clip_10mb());
    const input::KeyEvent paste = command("v");
    const input::KeyEvent undo = command("z");
    for (auto _ : bench) {
        if (time_undo) bench.PauseTiming();
        field.apply_key_with_clipboard(paste, clip);
        measure_next_frame(field, window_ts);
        if (time_undo) {
            bench.ResumeTiming();
        } else {
            bench.PauseTiming();
        }
        field.apply_key_with_clipboard(undo, clip);
        measure_next_frame(field, window_ts);
        if (!time_undo) bench.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_TextFieldPaste, paste, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextFieldPaste, undo, true)->Unit(benchmark::kMillisecond);

// The column under a pointer in the middle of a scrolled 200-character field.
// Warm: the same text every time. Cold: a text the shaping cache has not seen.
void BM_ColAtX(benchmark::State& bench, bool cold) {
    const std::size_t n = static_cast<std::size_t>(bench.range(0));
    TextInputState field;
    field.set_text(prose(n));
    field.ancho_caja->store(240.0f);
    std::size_t round = 0;
    for (auto _ : bench) {
        if (cold) {
            bench.PauseTiming();
            std::string text = prose(n);
            text.replace(0, 8, std::to_string(10'000'000 + round++));
            field.set_text(text);
            bench.ResumeTiming();
        }
        benchmark::DoNotOptimize(field.col_at_x(120.0f));
    }
}
BENCHMARK_CAPTURE(BM_ColAtX, warm, false)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ColAtX, cold, true)->Arg(200)->Unit(benchmark::kMicrosecond);

// A paragraph of range(0) characters wrapped at 300 px. Warm: the same text
// every time. Cold: a new text, as after a key.
void BM_VisualLayout(benchmark::State& bench, bool cold) {
    const std::string base = prose(static_cast<std::size_t>(bench.range(0)));
    std::string text = base;
    const Metricas metricas;
    std::size_t round = 0;
    for (auto _ : bench) {
        if (cold) {
            bench.PauseTiming();
            text = base;
            text.replace(0, 8, std::to_string(10'000'000 + round++));
            bench.ResumeTiming();
        }
        benchmark::DoNotOptimize(visual_layout(text, 300.0f, metricas));
    }
}
BENCHMARK_CAPTURE(BM_VisualLayout, warm, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisualLayout, cold, true)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vossmer::text_input
