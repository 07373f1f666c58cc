// Random inserts and removals, checked against the naive model after every
// step: the backbone of the rope's tests. Fixed seeds and step counts keep the
// runs identical and short.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model.hpp"
#include "vossmer-text-editor-core/nucleo.hpp"

namespace vossmer::editor {
namespace {

using testing::expect_iteration;
using testing::expect_matches;
using testing::Model;
using testing::utf8;

// Random text rich in what the rope counts: every break kind, CR LF pairs,
// characters of two, three and four bytes, now and then an invalid byte.
class Writer {
  public:
    explicit Writer(std::uint64_t seed) : rng_(seed) {}

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(std::size_t percent) { return below(100) < percent; }

    // Up to `max_chars` characters appended to `raw`, now and then an invalid byte.
    void text(std::size_t max_chars, std::string& raw) {
        static const char32_t kPool[] = {U'a',  U'b',  U'z',  U' ',  U'_',    U'7',     U'\n',
                                         U'\n', U'\r', U'\v', U'\f', 0x85,    0x2028,   0x2029,
                                         U'é',  U'ñ',  U'€',  U'ß',  0x1F600, 0x10FFFF, U'\u0130'};
        const std::size_t n = below(max_chars) + 1;
        for (std::size_t i = 0; i < n; ++i) {
            if (chance(2)) {  // a stray continuation byte or a lone lead byte
                raw.push_back(chance(50) ? '\x80' : '\xE2');
            } else if (chance(8)) {
                raw += "\r\n";
            } else {
                suite::append_utf8(raw, kPool[below(std::size(kPool))]);
            }
        }
    }

  private:
    std::mt19937_64 rng_;
};

struct Snapshot {
    Nucleo rope;
    std::u32string text;
};

// One random edit of both the rope and the model. Large edits, now and then,
// split and merge branches as well as leaves.
void random_edit(Writer& w, Nucleo& rope, Model& model, std::size_t small, std::size_t large,
                 std::size_t target) {
    const std::size_t n = model.text.size();
    const std::size_t size = w.chance(3) ? large : small;
    const bool grow = n < target ? w.chance(60) : w.chance(40);
    if (grow || n == 0) {
        const std::size_t at = w.below(n + 1);
        std::string raw;
        w.text(size, raw);
        rope.insert(at, raw);
        model.text.insert(at, suite::decode_utf8(raw));
        return;
    }
    const std::size_t start = w.below(n);
    const std::size_t end = std::min(n, start + w.below(size) + 1);
    rope.remove(start, end);
    model.text.erase(start, end - start);
}

// Small texts, around a few chunks: every question after every step.
TEST(NucleoModel, RandomEditsOfSmallTexts) {
    Writer w(0x5eed0001);
    Nucleo rope;
    Model model;
    std::vector<Snapshot> snapshots;
    for (int step = 0; step < 250; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        random_edit(w, rope, model, 12, 1500, 2500);
        if (step % 50 == 0) snapshots.push_back({rope, model.text});
        expect_matches(rope, model, 7, static_cast<std::size_t>(step));
        if (step % 20 == 0) expect_iteration(rope, model, w.below(model.text.size() + 1));
        if (HasFatalFailure()) return;
    }
    for (const Snapshot& s : snapshots)
        EXPECT_EQ(s.rope.text(), utf8(s.text));
}

// A text of a few hundred kilobytes, three levels of branches deep, edited in
// small and large steps: its length and characters at random offsets after
// every step, every question at a stride that moves every twentieth step.
TEST(NucleoModel, RandomEditsOfALargeText) {
    Writer w(0x5eed0002);
    std::string raw;
    Model model;
    while (raw.size() < 270'000)
        w.text(80, raw);
    model.text = suite::decode_utf8(raw);
    Nucleo rope = Nucleo::from_str(raw);
    expect_matches(rope, model, 101);
    std::vector<Snapshot> snapshots;
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        random_edit(w, rope, model, 40, step % 30 == 0 ? 60'000 : 4000, 270'000);
        if (step % 40 == 0) snapshots.push_back({rope, model.text});
        ASSERT_EQ(rope.len_chars(), model.text.size());
        for (int probe = 0; probe < 8 && !model.text.empty(); ++probe) {
            const std::size_t at = w.below(model.text.size());
            ASSERT_EQ(rope.char_at(at), model.text[at]) << at;
        }
        if (step % 20 == 19) expect_matches(rope, model, 997, static_cast<std::size_t>(step) * 31);
        if (HasFatalFailure()) return;
    }
    expect_iteration(rope, model, model.text.size() / 2);
    for (const Snapshot& s : snapshots)
        EXPECT_EQ(s.rope.text(), utf8(s.text));
}

// Removing most of a large text, then all of it, leaves a working rope.
TEST(NucleoModel, ShrinkingToNothing) {
    Writer w(0x5eed0003);
    std::string raw;
    Model model;
    while (raw.size() < 100'000)
        w.text(80, raw);
    model.text = suite::decode_utf8(raw);
    Nucleo rope = Nucleo::from_str(raw);
    while (model.text.size() > 50) {
        const std::size_t start = w.below(model.text.size() / 2);
        const std::size_t end = start + model.text.size() / 3;
        rope.remove(start, end);
        model.text.erase(start, end - start);
        expect_matches(rope, model, 53);
        if (HasFatalFailure()) return;
    }
    rope.remove(0, rope.len_chars());
    model.text.clear();
    expect_matches(rope, model);
    rope.insert(0, "a\r\nb");
    model.text = U"a\r\nb";
    expect_matches(rope, model);
}

}  // namespace
}  // namespace vossmer::editor
