#pragma once
// The user scenario file ("pack.json" in the per-user configuration folder), the
// four built-in concept sets and the application's world factory.
//
// Every read and write reports on standard error in lines that begin
// "florvane · "; nothing here is kept between calls, so each load reads the file
// again. The file is outside input: only a regular file of at most
// `kPackSizeCap` bytes of UTF-8 is read, and opening it never waits.
// A save never loses the previous file: the text goes to a new file in the same
// folder, which then takes the name "pack.json" in one step. A symbolic link
// named "pack.json" is therefore replaced by the file, not written through.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <florvane-core/params.hpp>
#include <florvane-core/scenario_json.hpp>
#include <florvane-core/world.hpp>
#include <florvane-iso/iso.hpp>
#include <florvane-scenario/escenario.hpp>

namespace florvane {

// The largest "pack.json" that is read; a bigger one counts as damaged.
inline constexpr std::uint64_t kPackSizeCap = 4 * 1024 * 1024;

// The side of the grid and the agent count of every world the application makes.
inline constexpr std::uint64_t kAppWorldSize = 240;
inline constexpr std::uint64_t kAppWorldAgents = 2500;
// The last cell of the map on either axis: its cells are 0 to this.
inline constexpr float kMapLastCell = static_cast<float>(kAppWorldSize - 1);

// The ranges the concept and relief editors keep; a scenario that was read is
// brought into them.
namespace edit_range {
inline constexpr float kPosMin = 0.0f, kPosMax = kMapLastCell;
inline constexpr float kRadiusMin = 0.5f, kRadiusMax = 20.0f;
inline constexpr float kModMin = -1.0f, kModMax = 1.0f;
inline constexpr float kEnergiaBajoMin = 0.0f, kEnergiaBajoMax = 100.0f;
inline constexpr std::uint32_t kEdadSobreMax = 1000;
inline constexpr std::uint32_t kDurationMin = 1, kDurationMax = 500;
inline constexpr std::uint8_t kForcedActionMax = 5;  // Degradar, the last Action
inline constexpr float kZWeightMin = -2.0f, kZWeightMax = 2.0f;
}  // namespace edit_range

// The folder that holds "pack.json": "florvane" in the user's configuration
// folder (an absolute XDG_CONFIG_HOME, else the home folder's ".config"); none
// when there is no home. The environment is read at every call.
[[nodiscard]] std::optional<std::filesystem::path> user_pack_folder();

// Why there is no user scenario.
enum class NoEscenario : std::uint8_t {
    no_file,  // no folder, nothing at the path, or no regular file there
    damaged,  // unreadable, over the size cap, not UTF-8, or read in neither form
};

// What a pack text reads as, and the diagnostic lines the reading gives (whole
// lines without their line break, in order): the envelope's and the older
// form's errors and the count of values brought into range.
struct PackText {
    std::optional<Escenario> escenario;  // none when neither form reads
    std::vector<std::string> lines;
};

// The reading rule of a pack text, for the loader, its fuzz target and its
// benchmark: one leading UTF-8 byte-order mark is skipped; then a text holding
// the quoted key "conceptos" is read as an `Escenario`; when that fails or the
// key is absent, as a bare concepts object (no parameters, no weights). Then
// concept fields and relief weights outside the ranges the editors keep are
// brought into them; parameters stay as stored.
[[nodiscard]] PackText escenario_from_pack_text(std::string_view text);

// The user scenario, or why there is none, from "pack.json" in `folder` (none:
// no folder, silently). A file that is missing or not a regular file is
// `no_file`, silently; one that cannot be read or is not UTF-8 is `damaged`,
// silently; one over the size cap is `damaged` with its line; a text read in
// neither form is `damaged` with the reader's lines. A scenario that was read
// writes "florvane · escenario cargado desde <path>".
[[nodiscard]] std::expected<Escenario, NoEscenario> load_user_escenario_or_reason(
    const std::optional<std::filesystem::path>& folder);
// The same from `user_pack_folder()`.
[[nodiscard]] std::expected<Escenario, NoEscenario> load_user_escenario_or_reason();

// The user scenario, or none when there is no readable, well-formed file.
[[nodiscard]] std::optional<Escenario> load_user_escenario();
[[nodiscard]] std::optional<Escenario> load_user_escenario(
    const std::optional<std::filesystem::path>& folder);

// Writes the scenario of these parameters, weights and concepts into
// "pack.json" in `folder`, creating the folder and its missing ancestors, and
// keeping the old file's permission bits. Gives the path written, or the text of
// the failure line (without its "florvane · " prefix): no folder, a folder that
// cannot be made, a text too big to be read back, or a failed write, which
// leaves the previous file untouched. Each outcome writes its one line.
[[nodiscard]] std::expected<std::filesystem::path, std::string> save_user_escenario(
    const std::optional<std::filesystem::path>& folder, const SimParams& params, const ZWeights& weights,
    const Conceptos& conceptos);
// The same into `user_pack_folder()`.
[[nodiscard]] std::expected<std::filesystem::path, std::string> save_user_escenario(
    const SimParams& params, const ZWeights& weights, const Conceptos& conceptos);

// A built-in scenario: its name and its text, a bare concepts object.
struct BuiltinEscenario {
    std::string_view name;
    std::string_view text;
};

// The four built-in scenarios in their fixed order: 0 "default", 1 "andes",
// 2 "mesopotamia", 3 "capitalismo".
[[nodiscard]] std::array<BuiltinEscenario, 4> builtin_escenarios();

// A bare concepts object {"items": [...]}, or the reader's error.
[[nodiscard]] JsonResult<Conceptos> conceptos_from_text(std::string_view text);

// The "default" built-in scenario's concepts; an empty list when its text does
// not parse.
[[nodiscard]] Conceptos default_conceptos();

// The application's world factory (a `WorldFactory`): the user scenario's
// concepts when there is one, else `default_conceptos`, on a 240 × 240 grid
// with 2500 agents. Parameters and weights of the file are not applied here.
[[nodiscard]] World seed_app_world(std::uint64_t seed);

}  // namespace florvane
