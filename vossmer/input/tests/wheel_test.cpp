/*
 * Tests that the wheel policy starts with both flags false and then reads back the last store, and
 * that identifier parsing accepts only exact bytes.
 */
#include <vossmer-input/wheel.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace vossmer::input;

// Taken during static initialisation, before any test can store a policy.
const PoliticaRueda policy_at_start = politica_rueda();

TEST(PoliticaRueda, FalseBeforeAnyStoreThenAsLastStored) {
    // Once a store has happened the live value can no longer show the start state, hence the
    // snapshot.
    EXPECT_EQ(policy_at_start, (PoliticaRueda{false, false}));
    fijar_politica_rueda(true, false);
    EXPECT_EQ(politica_rueda(), (PoliticaRueda{true, false}));
    fijar_politica_rueda(false, true);
    EXPECT_EQ(politica_rueda(), (PoliticaRueda{false, true}));
    // Puts both flags back to false so the process-wide state is at its start for later tests.
    fijar_politica_rueda(false, false);
}

TEST(SentidoRueda, DesdeIdIsByteExact) {
    struct Case {
        const char* id;
        std::optional<SentidoRueda> expected;
    };
    // Every accepted identifier comes first, then near misses in case, surrounding spaces,
    // separator, accent encoding and the empty string, all of which must yield none.
    const Case cases[] = {
        {"natural", SentidoRueda::Natural},
        {"reverso", SentidoRueda::Natural},
        {"invertido", SentidoRueda::Natural},
        {"invertida", SentidoRueda::Natural},
        {"clasico", SentidoRueda::Clasico},
        {"cl\xC3\xA1sico", SentidoRueda::Clasico},  // with the accent, NFC
        {"directo", SentidoRueda::Clasico},
        {"no-reverso", SentidoRueda::Clasico},
        {"no_reverso", SentidoRueda::Clasico},
        {"Natural", std::nullopt},
        {"natural ", std::nullopt},
        {" natural", std::nullopt},
        {"cla\xCC\x81sico", std::nullopt},  // decomposed accent: other bytes
        {"CLASICO", std::nullopt},
        {"", std::nullopt},
        {"no reverso", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(sentido_rueda_desde_id(c.id), c.expected);
    }
}

}  // namespace
