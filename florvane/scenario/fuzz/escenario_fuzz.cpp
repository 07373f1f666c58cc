// Fuzz target of the scenario reader: any bytes must give a record or an error,
// never a crash, and a record that was read must survive writing and reading
// back unchanged (the text written twice is the same).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <florvane-scenario/escenario.hpp>

namespace {

template <class T>
void check_round_trip(std::string_view text) {
    auto first = florvane::from_json_text<T>(text);
    if (!first) {
        (void)florvane::to_string(first.error());
        return;
    }
    const std::string written = florvane::to_json_text(*first);
    auto second = florvane::from_json_text<T>(written);
    if (!second || !(*second == *first) || florvane::to_json_text(*second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip<florvane::Escenario>(text);
    check_round_trip<florvane::Conceptos>(text);
    check_round_trip<florvane::SimParams>(text);
    return 0;
}
