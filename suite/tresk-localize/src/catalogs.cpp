/*
 * Builds the locale-tag table of the catalogs linked into the program, viewing each embedded byte
 * array as UTF-8 text.
 */
#include "tresk-localize/catalogs.hpp"

#include <array>

#include <embed/tresk_catalog_en_us.hpp>
#include <embed/tresk_catalog_es_pe.hpp>
#include <embed/tresk_catalog_qu_pe.hpp>

namespace tresk {

namespace {

std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::span<const Catalog> embedded_catalogs() {
    // A function-local static, built once on first call; the returned span points into it.
    static const std::array<Catalog, 3> table{{
        {"es-PE", as_text(tresk_catalog_es_pe())},
        {"qu-PE", as_text(tresk_catalog_qu_pe())},
        {"en-US", as_text(tresk_catalog_en_us())},
    }};
    return table;
}

}  // namespace tresk
