/*
 * Builds one open-addressing table from a syntax spec's keyword, type and constant lists and
 * answers each lookup with a single linear probe. hash, probe and same_word all apply the same
 * ignora_caso_ rule, so a word stored under one spelling is found under any spelling that rule
 * treats as equal.
 */
#include "word_table.hpp"

#include <bit>
#include <cstdint>

#include "suite-base/fnv1a.hpp"

namespace vossmer::editor::sintaxis {

TablaPalabras::TablaPalabras(const EspecSintaxis& spec) : ignora_caso_(spec.ignora_caso) {
    const std::size_t entries = spec.palabras_clave.size() + spec.tipos.size() + spec.constantes.size();
    // The slot count is twice the entries plus two, rounded up to a power of two so that probe can
    // wrap with a mask. For example, 5 words give bit_ceil(12) = 16 slots, and an empty spec still
    // gets 2 empty slots. At least half the slots stay empty, so every probe reaches an empty
    // slot.
    slots_.resize(std::bit_ceil(2 * entries + 2));
    const struct {
        std::span<const std::string_view> lista;
        SpanKind kind;
    } lists[] = {
        {spec.palabras_clave, SpanKind::Keyword},
        {spec.tipos, SpanKind::Type},
        {spec.constantes, SpanKind::Constant},
    };
    for (const auto& [lista, kind] : lists)
        for (std::string_view word : lista) {
            Slot& slot = slots_[probe(word)];
            // A word already placed, from this list or an earlier one, keeps its slot and its
            // kind, so the first list that holds a word decides it.
            if (!slot.used) slot = {word, kind, true};
        }
}

std::optional<SpanKind> TablaPalabras::find(std::string_view word) const {
    const Slot& slot = slots_[probe(word)];
    if (!slot.used) return std::nullopt;
    return slot.kind;
}

std::size_t TablaPalabras::hash(std::string_view word) const {
    suite::Fnv1a fnv;
    for (char c : word)
        fnv.byte(static_cast<unsigned char>(ignora_caso_ ? ascii_lower(c) : c));
    const std::uint64_t h = fnv.value();
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::size_t TablaPalabras::probe(std::string_view word) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash(word) & mask;; k = (k + 1) & mask)
        if (!slots_[k].used || same_word(ignora_caso_, slots_[k].word, word)) return k;
}

}  // namespace vossmer::editor::sintaxis
