/*
 * Finds, reads, writes and seeds from the user's pack.json in a florvane folder under the config
 * home. Loading checks the file's size before and after reading, then its UTF-8, then hands the
 * text to escenario_from_pack_text, and it tells a missing file apart from a damaged one. The
 * optional-returning loaders drop that reason. Saving creates the folder, serializes params,
 * weights and concepts, refuses text above the same size cap the loader applies, and replaces the
 * file. Diagnostics go to standard error one line at a time through say.
 */
#include "florvane-app/scenario_file.hpp"

#include <florvane-core/worldgen.hpp>
#include <qelt-config/read_file.hpp>
#include <suite-base/replace_file.hpp>
#include <suite-base/user_dirs.hpp>
#include <suite-base/utf8.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <utility>

namespace florvane {
namespace {

constexpr std::string_view kPackName = "pack.json";
constexpr std::string_view kNoFolder =
    "la plataforma no ofrece carpetas por usuario: el escenario no se guardó";

// One diagnostic line on standard error, written whole.
void say(std::string line) {
    // The newline is appended first so the line and its end go out in one fwrite.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void say_too_big(const std::filesystem::path& path, std::uint64_t size) {
    say("florvane · pack demasiado grande: " + path.native() + " (" + std::to_string(size) + " bytes)");
}

// Whether a failed read means that no file is there: something other than a
// regular file, or a path through something that is not a folder.
bool means_no_file(const std::error_code& ec) {
    // Built once; any error in the category of a NotAFile code counts, not only the directory one.
    static const std::error_category& not_a_file =
        qelt::make_error_code(qelt::NotAFile::directory).category();
    return ec.category() == not_a_file || ec == std::errc::not_a_directory;
}

// The size of a regular file at `path`; none for anything else or when it
// cannot be asked.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path) {
    struct stat st {};
    // A failed stat or a non-regular file gives none, which skips the early size check and leaves
    // the read to decide.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

std::optional<std::filesystem::path> user_pack_folder() {
    return suite::config_home().transform(
        [](const std::filesystem::path& home) { return home / "florvane"; });
}

std::expected<Escenario, NoEscenario> load_user_escenario_or_reason(
    const std::optional<std::filesystem::path>& folder) {
    if (!folder) return std::unexpected(NoEscenario::no_file);
    const std::filesystem::path path = *folder / kPackName;
    // Refused before it is read; checked again on the text, should the file have grown meanwhile.
    if (auto size = regular_file_size(path); size && *size > kPackSizeCap) {
        say_too_big(path, *size);
        return std::unexpected(NoEscenario::damaged);
    }
    auto content = qelt::read_regular_file(path);
    // Errors meaning nothing is there give no_file; any other read error gives damaged.
    if (!content)
        return std::unexpected(means_no_file(content.error()) ? NoEscenario::no_file : NoEscenario::damaged);
    // The read succeeded but reported no file.
    if (!*content) return std::unexpected(NoEscenario::no_file);
    const std::string& text = **content;
    if (text.size() > kPackSizeCap) {
        say_too_big(path, text.size());
        return std::unexpected(NoEscenario::damaged);
    }
    // The JSON reader checks UTF-8 only inside strings.
    if (!suite::is_valid_utf8(text)) return std::unexpected(NoEscenario::damaged);
    PackText read = escenario_from_pack_text(text);
    // The reader's lines are printed whether or not it produced a scenario, so both range
    // adjustments and parse errors show.
    for (std::string& line : read.lines)
        say(std::move(line));
    if (!read.escenario) return std::unexpected(NoEscenario::damaged);
    say("florvane · escenario cargado desde " + path.native());
    return std::move(*read.escenario);
}

std::expected<Escenario, NoEscenario> load_user_escenario_or_reason() {
    return load_user_escenario_or_reason(user_pack_folder());
}

std::optional<Escenario> load_user_escenario(const std::optional<std::filesystem::path>& folder) {
    auto loaded = load_user_escenario_or_reason(folder);
    // The reason is dropped here; only success or absence remains.
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
}

std::optional<Escenario> load_user_escenario() {
    return load_user_escenario(user_pack_folder());
}

std::expected<std::filesystem::path, std::string> save_user_escenario(
    const std::optional<std::filesystem::path>& folder, const SimParams& params, const ZWeights& weights,
    const Conceptos& conceptos) {
    // Every failure is printed and returned with the same text.
    auto fail = [](std::string why) -> std::expected<std::filesystem::path, std::string> {
        say("florvane · " + why);
        return std::unexpected(std::move(why));
    };
    if (!folder) return fail(std::string(kNoFolder));
    if (auto made = suite::create_dirs(*folder, std::filesystem::perms::all); !made)
        return fail("no pude crear " + folder->native() + ": " + made.error().message());
    const std::string text =
        to_json_text(Escenario{.params = params, .weights = weights, .conceptos = conceptos});
    // A text the loader would refuse must not replace a file it reads.
    if (text.size() > kPackSizeCap)
        return fail("error serializando escenario: el texto ocupa " + std::to_string(text.size()) +
                    " bytes, más de los " + std::to_string(kPackSizeCap) + " que se leen");
    const std::filesystem::path path = *folder / kPackName;
    if (auto written = suite::replace_file(path, text, suite::ReplaceMode::keep_previous); !written)
        return fail("error escribiendo " + path.native() + ": " + written.error().message());
    say("florvane · escenario guardado en " + path.native());
    return path;
}

std::expected<std::filesystem::path, std::string> save_user_escenario(const SimParams& params,
                                                                      const ZWeights& weights,
                                                                      const Conceptos& conceptos) {
    return save_user_escenario(user_pack_folder(), params, weights, conceptos);
}

World seed_app_world(std::uint64_t seed) {
    // A missing or damaged pack falls back to the built-in default concepts. Only the concepts are
    // used here, not the params or weights.
    Conceptos conceptos = load_user_escenario()
                              .transform([](Escenario e) { return std::move(e.conceptos); })
                              .value_or(default_conceptos());
    return worldgen::seed(seed, kAppWorldSize, kAppWorldAgents, std::move(conceptos));
}

}  // namespace florvane
