#pragma once
// The layer stack of the configuration: the defaults, then "config.json" (user),
// "credenciales.json" (secrets split off the user layer) and "context.json"
// (context), each a sparse JSON file merged over the ones before it.

#include <cstdint>
#include <optional>

#include "qelt-config/json_value.hpp"

namespace qelt {

// The layers that may be read or written. `System` has no file in this build.
enum class ConfigLayer : std::uint8_t { System = 0, User = 1, Context = 2 };

// The value encoding of the defaults merged with the layer files that come
// before `target` in the merge order; absent target: all of them. A missing
// file is skipped silently; an unreadable or unparsable one is skipped with the
// warning "qelt-config: read failed" / "qelt-config: parse failed". Never fails.
JsonValue efectiva_hasta(std::optional<ConfigLayer> target);

// Deep merge in place: objects merge key by key (recursively), anything else
// (arrays included, and null) replaces the destination whole.
void merge_json(JsonValue& destination, JsonValue source);

// What of `full` differs from `base`: objects are compared key by key and keep
// only the differing members (keys only `base` has are not represented); any
// other pair gives a copy of `full` when unequal and an empty object when equal.
// A member whose difference is an empty object is left out.
JsonValue diff_sparse(const JsonValue& base, const JsonValue& full);

// Moves every member whose key is a credential key ("token", "secret",
// "api_key", "password", "passphrase") out of `value`, at any depth of nested
// objects, and returns them nested under the same keys. Objects left empty by
// the removal (or empty to begin with) are removed from `value` too. A value
// that is not an object gives an empty object and is left unchanged. Arrays are
// not looked into.
JsonValue extraer_secretos(JsonValue& value);

// True when `key` is one of the credential keys (exact bytes).
bool is_credential_key(std::string_view key);

}  // namespace qelt
