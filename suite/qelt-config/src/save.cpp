// Writing one layer back: the sparse difference from the layers below it, with
// the credentials of the user layer split into a file of their own.

#include "qelt-config/config.hpp"

#include "file_io.hpp"
#include "qelt-config/paths.hpp"

#include <suite-base/replace_file.hpp>

namespace qelt {
namespace {

// The configuration's folders are the user's alone, as its files are (0600).
constexpr auto kPrivateDir = std::filesystem::perms::owner_all;

[[nodiscard]] ConfigError io_error(const std::error_code& ec) {
    return ConfigError{ConfigErrorKind::Io, ec.message()};
}

// The provider list holds an `api_key` per element, and arrays are neither
// looked into by the extraction nor merged element by element: when any element
// carries a key, the whole list moves to the credentials so that no key stays
// in "config.json". The merge order still yields the same effective list.
void move_keyed_providers(JsonValue& diff, JsonValue& secrets) {
    JsonValue* ai = diff.find("ai");
    JsonValue* ias = ai ? ai->find("ias") : nullptr;
    if (ias == nullptr || !ias->is_array()) return;
    bool keyed = false;
    for (const auto& element : ias->as_array()) {
        const JsonValue* key = element.find("api_key");
        keyed = keyed || (key && !(key->is_string() && key->as_string().empty()));
    }
    if (!keyed) return;
    auto& secret_ai = secrets.as_object().try_emplace("ai", JsonValue::object()).first->second;
    secret_ai.as_object().insert_or_assign("ias", std::move(*ias));
    ai->as_object().erase("ias");
    if (ai->is_empty_object()) diff.as_object().erase("ai");
}

}  // namespace

std::expected<std::filesystem::path, ConfigError> QeltConfig::save_to(ConfigLayer layer) const {
    auto path = path_for(layer);
    if (!path) return std::unexpected(ConfigError{ConfigErrorKind::NoConfigDir, {}});
    if (auto r = suite::create_dirs(path->parent_path(), kPrivateDir); !r)
        return std::unexpected(io_error(r.error()));
    JsonValue full = to_json_value();
    JsonValue diff = diff_sparse(efectiva_hasta(layer), full);

    if (layer == ConfigLayer::User) {
        JsonValue secrets = extraer_secretos(diff);
        move_keyed_providers(diff, secrets);
        if (auto credentials = credentials_path()) {
            if (!secrets.is_empty_object()) {
                if (auto r = suite::create_dirs(credentials->parent_path(), kPrivateDir); !r)
                    return std::unexpected(io_error(r.error()));
                if (auto r = suite::replace_file(*credentials, secrets.to_pretty_text()); !r)
                    return std::unexpected(io_error(r.error()));
            } else if (auto r = detail::remove_if_present(*credentials); !r) {
                return std::unexpected(io_error(r.error()));
            }
        }
    }
    if (auto r = suite::replace_file(*path, diff.to_pretty_text()); !r)
        return std::unexpected(io_error(r.error()));
    return *path;
}

}  // namespace qelt
