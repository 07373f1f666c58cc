#pragma once
// The first model, built without starting any thread: what `Florvane::init`
// returns once its threads run, and what tests and benchmarks start from.

#include <florvane-app/model.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <cstdint>
#include <future>
#include <memory>

namespace florvane {

inline constexpr std::uint64_t kFirstSeed = 0xd0313107;
inline constexpr std::uint64_t kHistoryCap = 200;
inline constexpr std::uint64_t kTrailCap = 24;
inline constexpr std::uint64_t kClusterEvery = 30;

// Loads the suite configuration (theme and locale; it is not kept), takes the
// start parameters and the user scenario's parameters and weights, reads the
// scenario again for the first world's concepts (the built-in "default" ones
// without a file) and makes the running driver over that world. Never fails:
// missing or broken files leave the start values. `clipboard` becomes the
// rename field's clipboard.
Model first_model(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard);

// Cooks the model's plan here and now, and notes its fingerprint as the last
// plan request, so that no job is asked for the same plan again.
void cook_plan_now(Model& model);

// The first model and its first plan, made on a thread of their own from the
// moment this is made: made before the window opens, both are ready about when
// the window and the GPU are, and the first frame already shows the map.
class FirstModelAhead {
  public:
    FirstModelAhead();
    FirstModelAhead(const FirstModelAhead&) = delete;
    FirstModelAhead& operator=(const FirstModelAhead&) = delete;

    // Waits for the model and gives it `clipboard` as the rename field's. Once
    // only.
    [[nodiscard]] Model take(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard);

  private:
    std::future<Model> model_;
};

}  // namespace florvane
