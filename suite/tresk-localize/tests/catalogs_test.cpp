/*
 * Checks the embedded catalogs. There must be exactly es-PE, qu-PE and en-US, in that order. Each
 * must parse cleanly with unique kebab-case ids, define the florvane- ids of program_ids in that
 * order plus 38 other ids, and list the same ids in the same order as the others. The last test
 * compares, message by message, the multiset of expression values of each translation with the
 * Spanish one.
 */
#include "tresk-localize/catalogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tresk-localize/fluent.hpp"

namespace tresk {
namespace {

// This program's ids, in catalog order.
const std::vector<std::string> program_ids = {
    "florvane-add-hack",
    "florvane-back-to-present",
    "florvane-baseline-note",
    "florvane-click-to-create",
    "florvane-create-concept",
    "florvane-cycle-render",
    "florvane-damage",
    "florvane-delete-concept",
    "florvane-duration",
    "florvane-layer-diff",
    "florvane-layer-mean",
    "florvane-layer-sigma",
    "florvane-load-pack",
    "florvane-map-drag-hint",
    "florvane-map-hint",
    "florvane-n-now",
    "florvane-pack-corrupt",
    "florvane-pack-loaded",
    "florvane-pack-none",
    "florvane-pack-save-failed",
    "florvane-pack-saved",
    "florvane-policy-fixed",
    "florvane-policy-psi",
    "florvane-remove-hack",
    "florvane-run-hint-1",
    "florvane-run-hint-2",
    "florvane-save-pack",
    "florvane-select-all",
    "florvane-show-guide",
    "florvane-sigma",
    "florvane-sigma-note",
    "florvane-simulation",
    "florvane-status-running",
    "florvane-status-paused",
    "florvane-status-line",
    "florvane-btn-pause",
    "florvane-btn-resume",
    "florvane-btn-reseed",
    "florvane-btn-create-concept",
    "florvane-btn-seed-pack",
    "florvane-btn-clear",
    "florvane-btn-save",
    "florvane-btn-load-saved",
    "florvane-btn-load-named",
    "florvane-header-sim",
    "florvane-header-conceptos",
    "florvane-header-metricas",
    "florvane-header-editar",
    "florvane-active-count",
    "florvane-stat-population",
    "florvane-stat-materia",
    "florvane-stat-oro",
    "florvane-stat-energia",
    "florvane-stat-epoca",
    "florvane-stat-gini-energia",
    "florvane-stat-edad-media",
    "florvane-stat-var-psi-orden",
    "florvane-stat-var-psi-miedo",
    "florvane-stat-var-psi-curiosidad",
    "florvane-stat-var-psi-corruptib",
    "florvane-action-mover",
    "florvane-action-extraer",
    "florvane-action-sincronizar",
    "florvane-action-intercambiar",
    "florvane-action-replicar",
    "florvane-action-degradar",
    "florvane-slider-nombre",
    "florvane-slider-radius",
    "florvane-slider-materia",
    "florvane-slider-psique",
    "florvane-slider-poder",
    "florvane-slider-oro",
    "florvane-label-hack",
    "florvane-sweep-note",
    "florvane-sync-off",
    "florvane-sync-on",
    "florvane-sync-relief",
    "florvane-view-2d-iso",
};

// Ids in the order the resource lists its messages, which the order-sensitive comparisons below
// depend on.
std::vector<std::string> ids_of(const fluent::Resource& resource) {
    std::vector<std::string> ids;
    for (const fluent::Message& m : resource.messages)
        ids.push_back(m.id);
    return ids;
}

// Accepts lowercase ASCII letters, digits and "-" only, and rejects the empty id. Hyphen placement
// is not checked, so "-a-" passes.
bool is_kebab_case(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

TEST(Catalogs, AreTheThreeLocalesInOrder) {
    const auto catalogs = embedded_catalogs();
    ASSERT_EQ(catalogs.size(), 3u);
    EXPECT_EQ(catalogs[0].tag, "es-PE");
    EXPECT_EQ(catalogs[1].tag, "qu-PE");
    EXPECT_EQ(catalogs[2].tag, "en-US");
}

TEST(Catalogs, ParseAndDefineTheSameIds) {
    std::vector<std::string> reference;
    for (const Catalog& catalog : embedded_catalogs()) {
        SCOPED_TRACE(catalog.tag);
        EXPECT_TRUE(catalog.text.starts_with("# ")) << "a catalog starts by describing itself";
        EXPECT_FALSE(catalog.text.ends_with("\n"));

        const fluent::ParseResult parsed = fluent::parse(catalog.text);
        EXPECT_TRUE(parsed.errors.empty()) << fluent::to_debug(parsed.errors);
        const std::vector<std::string> ids = ids_of(parsed.resource);
        // A set drops duplicates, so equal sizes mean that every id is unique.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "no repeated ids";
        for (const std::string& id : ids)
            EXPECT_TRUE(is_kebab_case(id)) << id;

        std::vector<std::string> program;
        std::copy_if(ids.begin(), ids.end(), std::back_inserter(program),
                     [](const std::string& id) { return id.starts_with("florvane-"); });
        EXPECT_EQ(program, program_ids);
        // Example: 78 florvane- ids require 116 ids in total; a catalog with 117 fails.
        EXPECT_EQ(ids.size() - program.size(), 38u) << "generic ids";

        // The first catalog, es-PE, becomes the reference, so its own comparison is equal by
        // construction, and the later catalogs must match its exact order.
        if (reference.empty()) reference = ids;
        EXPECT_EQ(ids, reference);
    }
}

TEST(Catalogs, KeepThePlaceablesOfEachMessageAcrossLocales) {
    // A translation may move a placeable but never drop or rename one.
    auto variables = [](const fluent::Pattern& p) {
        // A multiset keeps repeats, so a placeable used twice must appear twice in the
        // translation; non-expression elements are ignored.
        std::multiset<std::string> names;
        for (const auto& element : p.elements)
            if (const auto* e = std::get_if<fluent::Expression>(&element)) names.insert(e->value);
        return names;
    };
    const auto catalogs = embedded_catalogs();
    // Parse errors are not checked here; ParseAndDefineTheSameIds covers them.
    const fluent::Resource spanish = fluent::parse(catalogs[0].text).resource;
    for (const Catalog& catalog : catalogs.subspan(1)) {
        const fluent::Resource other = fluent::parse(catalog.text).resource;
        // Messages are paired by index, which relies on the identical id order checked by
        // ParseAndDefineTheSameIds.
        ASSERT_EQ(other.messages.size(), spanish.messages.size());
        for (std::size_t i = 0; i < spanish.messages.size(); ++i) {
            SCOPED_TRACE(std::string(catalog.tag) + " " + spanish.messages[i].id);
            EXPECT_EQ(variables(other.messages[i].value), variables(spanish.messages[i].value));
        }
    }
}

}  // namespace
}  // namespace tresk
