// Reading the layer stack: the merge, the effective value and loading.

#include "qelt-config/layers.hpp"

#include <array>
#include <vector>

#include <suite-base/check.hpp>

#include "log.hpp"
#include "qelt-config/config.hpp"
#include "qelt-config/paths.hpp"
#include "qelt-config/read_file.hpp"

namespace qelt {
namespace {

// The bytes of one layer file: nothing for a missing file (silently) or for one
// that cannot be read as a file, a named pipe or a directory for instance (with
// a warning).
std::optional<std::string> read_layer_bytes(const std::filesystem::path& path) {
    // Any error that read_regular_file reports is logged with the path and the error's message.
    // The caller only sees an empty optional, and the layer then drops out of the merge.
    auto bytes = read_regular_file(path);
    if (!bytes) {
        detail::warn("qelt-config: read failed", path, bytes.error().message());
        return std::nullopt;
    }
    return std::move(*bytes);
}

// One file of the merge, parsed; nothing for a missing, unreadable or broken file.
std::optional<JsonValue> read_layer_value(const std::filesystem::path& path) {
    auto bytes = read_layer_bytes(path);
    if (!bytes) return std::nullopt;
    // A file that reads but fails to parse is logged and skipped, so one broken layer does not
    // stop the others from loading.
    auto value = JsonValue::parse(*bytes);
    if (!value) {
        detail::warn("qelt-config: parse failed", path, to_string(value.error()));
        return std::nullopt;
    }
    return std::move(*value);
}

// Keeps each parsed layer's path next to its value, so that load() can name the file to blame when
// decoding fails.
struct LayerFile {
    std::filesystem::path path;
    JsonValue value;
};

// The parsed files of the merge that come before `target`, in merge order.
std::vector<LayerFile> read_layers(std::optional<ConfigLayer> target) {
    std::vector<LayerFile> layers;
    // Nothing sits below the System or User layer except the defaults, so their effective base is
    // the defaults alone. For Context the base is config.json plus the credentials; for nullopt (a
    // full load) it is all three files.
    if (target == ConfigLayer::System || target == ConfigLayer::User) return layers;
    // Skips a path that is absent (no config folder) and a file that could not be read or parsed.
    // Only layers that parse successfully are kept, in the order they are added.
    auto add = [&](const std::optional<std::filesystem::path>& path) {
        if (!path) return;
        if (auto value = read_layer_value(*path)) layers.push_back({*path, std::move(*value)});
    };
    // Order is precedence: merge_json lets later layers win. So the credentials override
    // config.json, and context.json overrides both.
    add(user_config_path());
    add(credentials_path());
    // Past the early return, the target is either Context or nullopt. So context.json is read only
    // for a full load.
    if (target != ConfigLayer::Context) add(context_config_path());
    return layers;
}

// The defaults as a JSON tree, serialised from a default-constructed QeltConfig. The check
// guarantees an object, so merging a layer over it goes key by key instead of replacing it whole.
JsonValue defaults_value() {
    JsonValue value = QeltConfig{}.to_json_value();
    suite::check(value.is_object(), "QeltConfig::default siempre serializa");
    return value;
}

}  // namespace

// Exact, case-sensitive match against five names. extraer_secretos uses it to split secrets out of
// a layer, and the printer uses it to hide values.
bool is_credential_key(std::string_view key) {
    static constexpr std::array<std::string_view, 5> keys{"token", "secret", "api_key", "password",
                                                          "passphrase"};
    for (auto k : keys)
        if (k == key) return true;
    return false;
}

// Merges source into destination recursively, consuming source. Two objects merge key by key, and
// any other pairing replaces destination outright, so arrays are replaced, never joined. Example:
// {"a":{"x":1,"y":2}} merged with {"a":{"y":3},"b":true} gives {"a":{"x":1,"y":3},"b":true}.
void merge_json(JsonValue& destination, JsonValue source) {
    if (!destination.is_object() || !source.is_object()) {
        destination = std::move(source);
        return;
    }
    auto& into = destination.as_object();
    auto& from = source.as_object();
    while (!from.empty()) {
        // extract moves each member out of source without copying. A key that is new to
        // destination is reinserted as the same node.
        auto node = from.extract(from.begin());
        auto it = into.find(node.key());
        if (it == into.end())
            into.insert(std::move(node));
        else
            merge_json(it->second, std::move(node.mapped()));
    }
}

// The effective value seen from one layer: the defaults with every layer below target merged over
// them. This is the base that saving a layer diffs against.
JsonValue efectiva_hasta(std::optional<ConfigLayer> target) {
    JsonValue value = defaults_value();
    for (auto& layer : read_layers(target))
        merge_json(value, std::move(layer.value));
    return value;
}

// Keeps only what full changes relative to base. Keys present only in base are dropped, not
// recorded as removals. For two non-objects, the result is an empty object when they are equal and
// full otherwise. Example: base {"lang":"es-PE","accent":"karvon"} against full
// {"lang":"en","accent":"karvon"} gives {"lang":"en"}.
JsonValue diff_sparse(const JsonValue& base, const JsonValue& full) {
    if (!base.is_object() || !full.is_object()) return base == full ? JsonValue::object() : full;
    JsonValue::Object result;
    const auto& b = base.as_object();
    for (const auto& [key, value] : full.as_object()) {
        auto it = b.find(key);
        if (it == b.end()) {
            result.emplace_hint(result.end(), key, value);
            continue;
        }
        JsonValue d = diff_sparse(it->second, value);
        // An empty object here means "no change below this key", so the key is omitted rather than
        // written as {}.
        if (!d.is_empty_object()) result.emplace_hint(result.end(), key, std::move(d));
    }
    return result;
}

// Moves every credential-keyed member, at any depth of nested objects, out of value into a tree of
// the same shape. Arrays are not looked into. Example:
// {"ai":{"llm":{"backend":"x","api_key":"k"}}} returns {"ai":{"llm":{"api_key":"k"}}} and leaves
// {"ai":{"llm":{"backend":"x"}}}.
JsonValue extraer_secretos(JsonValue& value) {
    JsonValue secrets = JsonValue::object();
    if (!value.is_object()) return secrets;
    auto& members = value.as_object();
    auto& out = secrets.as_object();
    for (auto it = members.begin(); it != members.end();) {
        if (is_credential_key(it->first)) {
            out.emplace(it->first, std::move(it->second));
            it = members.erase(it);
            continue;
        }
        JsonValue nested = extraer_secretos(it->second);
        if (!nested.is_empty_object()) out.emplace(it->first, std::move(nested));
        // Prunes a member that is an empty object once its secrets are gone, and also one that was
        // empty to begin with. This stops a section that held only secrets from leaving an empty
        // shell behind.
        if (it->second.is_empty_object())
            it = members.erase(it);
        else
            ++it;
    }
    return secrets;
}

std::optional<std::filesystem::path> QeltConfig::path() {
    return user_config_path();
}

// System has no file, so load_layer(System) returns nothing. The return after the switch covers a
// value outside the three enumerators.
std::optional<std::filesystem::path> QeltConfig::path_for(ConfigLayer layer) {
    switch (layer) {
        case ConfigLayer::System:
            return std::nullopt;
        case ConfigLayer::User:
            return user_config_path();
        case ConfigLayer::Context:
            return context_config_path();
    }
    return std::nullopt;
}

// Merges every layer file over the defaults and decodes the result. It never fails: on a decode
// error it logs and returns a default QeltConfig.
QeltConfig QeltConfig::load() {
    auto layers = read_layers(std::nullopt);
    JsonValue merged = defaults_value();
    // Copies each value instead of moving it, so the diagnosis loop below still has every parsed
    // layer.
    for (const auto& layer : layers)
        merge_json(merged, layer.value);
    auto config = from_json_value(std::move(merged));
    if (config) return std::move(*config);
    // Name the first file that fails on its own over the defaults; when only the
    // combination fails, name the folder.
    std::optional<std::filesystem::path> culprit = config_dir();
    // Retries each layer alone over the defaults and stops at the first one that fails on its own.
    // If every layer decodes alone, the config folder stays as the culprit.
    for (auto& layer : layers) {
        JsonValue alone = defaults_value();
        merge_json(alone, std::move(layer.value));
        if (!from_json_value(std::move(alone))) {
            culprit = layer.path;
            break;
        }
    }
    detail::warn("qelt-config: decode failed, using the defaults", culprit, config.error().message);
    return QeltConfig{};
}

// Reads one layer's file and decodes only its text with from_json_text, with no defaults or lower
// layers merged in. A missing path, a read failure or a decode failure all give nullopt.
std::optional<QeltConfig> QeltConfig::load_layer(ConfigLayer layer) {
    auto path = path_for(layer);
    if (!path) return std::nullopt;
    auto bytes = read_layer_bytes(*path);
    if (!bytes) return std::nullopt;
    auto config = from_json_text(*bytes);
    if (!config) {
        detail::warn("qelt-config: parse failed", path, to_string(config.error()));
        return std::nullopt;
    }
    return std::move(*config);
}

}  // namespace qelt
