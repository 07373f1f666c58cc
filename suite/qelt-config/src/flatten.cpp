/*
 * Takes the LlmSettings keys out of a captured member list for the flattened NamedLlm form,
 * requiring each of them to be a string that appears at most once.
 */
#include "flatten.hpp"

#include <bitset>

#include "record_traits.hpp"

namespace qelt::detail {

Result<LlmSettings> read_flattened_llm_settings(CaptureList& captured) {
    using Traits = RecordTraits<LlmSettings>;
    LlmSettings settings;
    // A vector can hold a key twice; the bit for each field index marks a repeat as a
    // duplicate-field error.
    std::bitset<Traits::keys.size()> seen;
    for (auto it = captured.begin(); it != captured.end();) {
        std::size_t i = recognise(Traits::keys, it->first);
        // Unrecognised entries stay in the list for the caller and are stepped over here.
        if (i == skip) {
            ++it;
            continue;
        }
        if (seen[i])
            return std::unexpected(DecodeError{DecodeErrorKind::duplicate_field,
                                               "duplicate field `" + std::string(Traits::keys[i]) + "`",
                                               {}});
        if (!it->second.is_string())
            return std::unexpected(DecodeError{DecodeErrorKind::invalid_type,
                                               invalid_type_message(to_string(it->second.kind()), "a string"),
                                               {}});
        with_field(settings, i, [&](std::string& field) { field = std::move(it->second.as_string()); });
        seen.set(i);
        // erase returns the next entry, so the iterator is not advanced on this path.
        it = captured.erase(it);
    }
    return settings;
}

}  // namespace qelt::detail
