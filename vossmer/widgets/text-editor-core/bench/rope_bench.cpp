// The rope's costs at 1, 10 and 100 MB of text in lines of about 60
// characters, some of them multi-byte: building, one-character edits, the
// conversions the editor calls on every key, copying a line out, copying the
// whole buffer; and the memory the built rope takes.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vossmer-text-editor-core/buffer.hpp"

namespace {

using vossmer::editor::Buffer;
using vossmer::editor::Position;

// Text of `mb` megabytes, made once per size.
const std::string& text_of(std::int64_t mb) {
    static std::map<std::int64_t, std::string> made;
    std::string& text = made[mb];
    if (!text.empty()) return text;
    static const char* const kWords[] = {"the",  "rope",  "año", "señal", "über", "line",   "café", "x",
                                         "node", "chunk", "—",   "€20",   "fold", "cursor", "δ",    "editor"};
    std::mt19937_64 rng(42);
    const std::size_t size = static_cast<std::size_t>(mb) << 20;
    text.reserve(size + 128);
    std::size_t line = 0;
    while (text.size() < size) {
        const std::size_t word = rng() % std::size(kWords);
        text += kWords[word];
        line += 5;
        if (line >= 60) {
            text += '\n';
            line = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

// A buffer of each size, built once and only read.
const Buffer& buffer_of(std::int64_t mb) {
    static std::map<std::int64_t, Buffer> made;
    const auto [it, fresh] = made.try_emplace(mb);
    if (fresh) it->second = Buffer::from_str(text_of(mb));
    return it->second;
}

// Random values below a bound, drawn beforehand so the loop measures the rope.
class Draws {
  public:
    explicit Draws(std::size_t bound) : values_(4096) {
        std::mt19937_64 rng(7);
        for (auto& v : values_)
            v = bound == 0 ? 0 : rng() % bound;
    }
    std::size_t next() { return values_[i_++ & (values_.size() - 1)]; }

  private:
    std::vector<std::size_t> values_;
    std::size_t i_ = 0;
};

std::size_t heap_in_use() {
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

void BM_RopeBuild(benchmark::State& state) {
    const std::string& text = text_of(state.range(0));
    // One build beforehand leaves the heap holding the memory the timed ones
    // reuse (see bench_allocator.cpp), so they measure the work and not the
    // page faults of fresh memory.
    Buffer::from_str(text);
    double rope_bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        Buffer buffer = Buffer::from_str(text);
        rope_bytes = static_cast<double>(heap_in_use() - before);
        benchmark::DoNotOptimize(buffer);
        state.PauseTiming();
        buffer = Buffer();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["rope_bytes"] = rope_bytes;
    state.counters["rope_per_text_byte"] = rope_bytes / static_cast<double>(text.size());
}
BENCHMARK(BM_RopeBuild)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The edit benchmarks edit a buffer of their own, a fixed number of times:
// at most a tenth of the smallest text goes or comes.
constexpr benchmark::IterationCount kEdits = 100'000;

void BM_RopeInsert(benchmark::State& state) {
    Buffer buffer = Buffer::from_str(text_of(state.range(0)));
    Draws at(buffer.len_chars());
    for (auto _ : state)
        buffer.insert(at.next(), "x");
}
BENCHMARK(BM_RopeInsert)->Arg(1)->Arg(10)->Arg(100)->Iterations(kEdits);

void BM_RopeDelete(benchmark::State& state) {
    Buffer buffer = Buffer::from_str(text_of(state.range(0)));
    Draws at(buffer.len_chars() - kEdits);
    for (auto _ : state) {
        const std::size_t o = at.next();
        buffer.delete_range(o, o + 1);
    }
}
BENCHMARK(BM_RopeDelete)->Arg(1)->Arg(10)->Arg(100)->Iterations(kEdits);

void BM_RopeLookup_pos_to_offset(benchmark::State& state) {
    const Buffer& buffer = buffer_of(state.range(0));
    Draws line(buffer.len_lines()), col(64);
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.pos_to_offset(line.next(), col.next()));
}
void BM_RopeLookup_offset_to_pos(benchmark::State& state) {
    const Buffer& buffer = buffer_of(state.range(0));
    Draws at(buffer.len_chars());
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.offset_to_pos(at.next()));
}
void BM_RopeLookup_char_to_byte(benchmark::State& state) {
    const Buffer& buffer = buffer_of(state.range(0));
    Draws at(buffer.len_chars());
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.char_to_byte(at.next()));
}
void BM_RopeLookup_line_to_char(benchmark::State& state) {
    const Buffer& buffer = buffer_of(state.range(0));
    Draws line(buffer.len_lines());
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.line_to_char(line.next()));
}
BENCHMARK(BM_RopeLookup_pos_to_offset)->Name("BM_RopeLookup/pos_to_offset")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_RopeLookup_offset_to_pos)->Name("BM_RopeLookup/offset_to_pos")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_RopeLookup_char_to_byte)->Name("BM_RopeLookup/char_to_byte")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_RopeLookup_line_to_char)->Name("BM_RopeLookup/line_to_char")->Arg(1)->Arg(10)->Arg(100);

void BM_RopeLine(benchmark::State& state) {
    const Buffer& buffer = buffer_of(state.range(0));
    Draws line(buffer.len_lines());
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.line(line.next()));
}
BENCHMARK(BM_RopeLine)->Arg(1)->Arg(10)->Arg(100);

void BM_RopeCopy(benchmark::State& state) {
    const Buffer& buffer = buffer_of(state.range(0));
    for (auto _ : state) {
        Buffer copy = buffer;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RopeCopy)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
