#pragma once
// The flattened reading of a named provider: its five settings keys stand in
// the same JSON object as `nombre`, so the other members are captured first and
// the settings are taken from the capture list afterwards.

#include <string>
#include <utility>
#include <vector>

#include "json_text.hpp"
#include "qelt-config/config.hpp"

namespace qelt::detail {

using CaptureList = std::vector<std::pair<std::string, JsonValue>>;

// Takes the settings keys out of `captured` (moving their strings); a settings
// key met twice or holding anything but a string is an error without position.
// Other entries are left alone.
[[nodiscard]] Result<LlmSettings> read_flattened_llm_settings(CaptureList& captured);

}  // namespace qelt::detail
