#pragma once
// The partner of a bracket next to the caret.

#include <optional>

#include "vossmer-text-editor-core/buffer.hpp"
#include "vossmer-text-editor-core/cursor.hpp"

namespace vossmer::editor {

struct BracketPair {
    Position bracket;
    Position partner;
    bool operator==(const BracketPair&) const = default;
};

// The bracket at the caret, else the one just before it, with its partner:
// ( ), [ ] and { }, counting only the bracket's own kind (other kinds,
// strings and comments do not matter), scanning to the text's start or end.
// None when neither bracket has a partner.
std::optional<BracketPair> find_bracket_pair(const Buffer& buffer, const Cursor& cursor);

}  // namespace vossmer::editor
