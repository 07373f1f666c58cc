#pragma once
// Word-list lookups of the tokenizer.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <vossmer-text-editor-core/sintaxis.hpp>

namespace vossmer::editor::sintaxis {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte for byte, or with `ignora_caso` once the ASCII letters of both are
// lower-cased. Word-list entries are short: a byte loop beats a call to memcmp.
inline bool same_word(bool ignora_caso, std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (ignora_caso ? ascii_lower(a[k]) != ascii_lower(b[k]) : a[k] != b[k]) return false;
    return true;
}

// A record's three word lists gathered into one open-addressing hash table for
// one tokenizer call, so that a word costs one probe sequence instead of a pass
// over every list. Agrees with `clasificar` taken list by list: a word held by
// several lists gets the kind of the first (keywords, then types, then
// constants).
class TablaPalabras {
  public:
    explicit TablaPalabras(const EspecSintaxis& spec);

    // Keyword, Type or Constant, or none when no list holds the word.
    std::optional<SpanKind> find(std::string_view word) const;

  private:
    struct Slot {
        std::string_view word;
        SpanKind kind = SpanKind::Plain;
        bool used = false;
    };

    std::size_t hash(std::string_view word) const;
    // The index of the slot holding `word`, or of the empty slot where it would go.
    std::size_t probe(std::string_view word) const;

    bool ignora_caso_;
    std::vector<Slot> slots_;  // a power of two, at most half full
};

}  // namespace vossmer::editor::sintaxis
