/*
 * Checks the bookkeeping of the Msg variant. name_of must give the listed tag for every
 * alternative, and the parameter slot table must agree with SimParams. Copies of messages must
 * share or deep-copy their payloads as each kind needs, and some handlers must leave the model
 * unchanged. message_at builds one message of any alternative, giving the three boxed kinds a
 * default payload, so that fold expressions over kMsgCount can visit every alternative. Tests that
 * call update first set plan_fingerprint to the current render fingerprint, so update finds
 * nothing new to plan.
 */
#include <florvane-app/msg.hpp>
#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <qelt-config/config.hpp>
#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app_testing.hpp"
#include "handlers/menu.hpp"

namespace florvane {
namespace {

// The tag table: tag i names alternative i.
constexpr std::array<std::string_view, kMsgCount> kTagTable{"PsiMetricsReady",
                                                            "PlanReady",
                                                            "Tick",
                                                            "TogglePlay",
                                                            "Reseed",
                                                            "ToggleStability",
                                                            "BumpStabilityTarget",
                                                            "LimpiarConceptos",
                                                            "SembrarConceptos",
                                                            "SelectConcepto",
                                                            "DeselectConcepto",
                                                            "BumpConceptoMod",
                                                            "BumpConceptoRadius",
                                                            "DeleteConcepto",
                                                            "BumpParam",
                                                            "BumpZWeight",
                                                            "SavePack",
                                                            "LoadPack",
                                                            "CrearConcepto",
                                                            "CanvasClick",
                                                            "ToggleSyncRelieve",
                                                            "ToggleAndina",
                                                            "ToggleHack",
                                                            "CycleHackTrigger",
                                                            "CycleForcedAction",
                                                            "BumpTriggerValue",
                                                            "BumpHackDuration",
                                                            "CycleSprite",
                                                            "DragConcepto",
                                                            "PanCamera",
                                                            "ZoomCamera",
                                                            "ResetCamera",
                                                            "RenameConcepto",
                                                            "EndRename",
                                                            "RenameKey",
                                                            "RenameInput",
                                                            "CycleScenario",
                                                            "LoadScenario",
                                                            "CycleRenderMode",
                                                            "ToggleTrails",
                                                            "ToggleTexture",
                                                            "BumpRewind",
                                                            "RewindHome",
                                                            "ConfigChanged",
                                                            "ToggleBigFive",
                                                            "TogglePsiPolicy",
                                                            "SelectPanelTab",
                                                            "ScrollPanel",
                                                            "ToggleMode3d",
                                                            "Orbit3d",
                                                            "Zoom3d",
                                                            "DismissOnboarding",
                                                            "MenubarOpen",
                                                            "MenuCommand",
                                                            "MenubarNav",
                                                            "MenubarActivate",
                                                            "AnimFrame",
                                                            "EditMenuStep",
                                                            "EditMenuActivate",
                                                            "OpenEditMenu",
                                                            "EditMenuAction",
                                                            "CloseMenus",
                                                            "DismissToast",
                                                            "CyclePhaseX",
                                                            "CyclePhaseY",
                                                            "CyclePhaseOrder",
                                                            "BumpPhaseSteps",
                                                            "BumpPhaseTicks",
                                                            "BumpPhaseReps",
                                                            "TogglePhaseView",
                                                            "TogglePhaseConceptos",
                                                            "FreezeBaseline",
                                                            "ClearBaseline",
                                                            "ToggleEnsemble",
                                                            "EnsembleSample",
                                                            "RunPhaseSweep",
                                                            "PhaseProgress",
                                                            "PhaseMatrixReady"};

// One message of alternative I (boxed payloads hold a default value).
template <std::size_t I>
Msg message_at() {
    using M = std::variant_alternative_t<I, Msg>;
    // Boxed alternatives are given a default payload inside a Box. Every other alternative is
    // built in place by index, so each must be default constructible.
    if constexpr (std::is_same_v<M, msg::ConfigChanged>) {
        return msg::ConfigChanged{Box(qelt::QeltConfig{})};
    } else if constexpr (std::is_same_v<M, msg::EnsembleSample>) {
        return msg::EnsembleSample{Box(EnsembleSample{})};
    } else if constexpr (std::is_same_v<M, msg::PhaseMatrixReady>) {
        return msg::PhaseMatrixReady{Box(PhaseMatrix{})};
    } else {
        return Msg(std::in_place_index<I>);
    }
}

TEST(Msg, TagTable) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                const Msg message = message_at<I>();
                SCOPED_TRACE(I);
                // Confirms that message_at built the I-th alternative and not another one of the
                // same type.
                EXPECT_EQ(message.index(), I);
                EXPECT_EQ(name_of(message), kTagTable[I]);
            }(),
            ...);
    }
    (std::make_index_sequence<kMsgCount>{});
}

TEST(Msg, ParamSlotTable) {
    // Each row's slot equals its position, so a slot can index the table directly. Exactly one of
    // the real and whole pointers is set, and every range is above zero.
    for (std::size_t i = 0; i < kParamSlotCount; ++i) {
        SCOPED_TRACE(i);
        const ParamSlotInfo& row = kParamSlots[i];
        EXPECT_EQ(static_cast<std::size_t>(row.slot), i);
        EXPECT_NE(row.real == nullptr, row.whole == nullptr);
        EXPECT_GT(range(row.slot), 0.0f);
    }
    // The two whole-number slots and a few maxima of the table.
    EXPECT_TRUE(info(ParamSlot::SeasonPeriod).integer());
    EXPECT_TRUE(info(ParamSlot::MaxEdad).integer());
    EXPECT_FALSE(info(ParamSlot::ClimbCost).integer());
    EXPECT_EQ(range(ParamSlot::MaxEdad), 20000.0f);
    EXPECT_EQ(range(ParamSlot::EntropyRate), 0.05f);
    EXPECT_EQ(info(ParamSlot::DesperationThreshold).field, "desperation_threshold");
    SimParams params;
    // real and whole are pointers to members of SimParams, so writing through them sets the named
    // field.
    params.*info(ParamSlot::PsiEffectModulation).real = 0.75f;
    EXPECT_EQ(params.psi_effect_modulation, 0.75f);
    params.*info(ParamSlot::SeasonPeriod).whole = 40;
    EXPECT_EQ(params.season_period, 40u);
}

TEST(Msg, CopyOfPlanReadySharesThePlan) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    // The plan is filled through the non-const pointer, which is then reset so that shared is the
    // only owner outside the message.
    auto plan = std::make_shared<RenderPlan>();
    plan->glyphs.resize(3);
    const std::shared_ptr<const RenderPlan> shared = plan;
    plan.reset();
    // No plan request after the message: the model's state was asked for already.
    model.plan_fingerprint = render_fingerprint(model.sim, model.plan_view);

    // The message lives on the heap so it can be destroyed after update, to show that the model
    // keeps the plan alive by itself.
    auto copy = std::make_unique<Msg>(msg::PlanReady{7, shared});
    const long before = shared.use_count();
    const Msg message = *copy;
    // Copying the message adds one owner, which shows the plan is shared, not duplicated.
    EXPECT_EQ(shared.use_count(), before + 1);
    EXPECT_EQ(std::get<msg::PlanReady>(message).plan, shared);

    // The fingerprint already matches, so update stores the plan and leaves plan_pending false.
    model = update(std::move(model), message, AppHandle::detached());
    copy.reset();

    ASSERT_EQ(model.plan, shared);
    EXPECT_EQ(model.plan->glyphs.size(), 3u);
    EXPECT_FALSE(model.plan_pending);
}

TEST(Msg, CopiesOfBoxedPayloadsAreDeep) {
    qelt::QeltConfig config;
    config.lang = "de-DE";
    const Msg changed = msg::ConfigChanged{Box(config)};
    Msg changed_copy = changed;
    // Changing the copy's payload leaves the original's untouched, and the two payloads live at
    // different addresses.
    std::get<msg::ConfigChanged>(changed_copy).config->lang = "fr-FR";
    EXPECT_EQ(std::get<msg::ConfigChanged>(changed).config->lang, "de-DE");
    EXPECT_NE(&*std::get<msg::ConfigChanged>(changed).config,
              &*std::get<msg::ConfigChanged>(changed_copy).config);

    EnsembleSample sample;
    sample.alive = 5;
    sample.moran_sd[2] = 0.5f;
    const Msg ensemble = msg::EnsembleSample{Box(sample)};
    Msg ensemble_copy = ensemble;
    // Messages compare by their boxed contents, so a fresh copy equals its source.
    EXPECT_EQ(ensemble_copy, ensemble);
    std::get<msg::EnsembleSample>(ensemble_copy).sample->alive = 6;
    EXPECT_EQ(std::get<msg::EnsembleSample>(ensemble).sample->alive, 5u);

    PhaseMatrix matrix;
    // One row of two values. Only the copy's second value is changed below.
    matrix.values = {{1.0f, 2.0f}};
    matrix.order_label = "N";
    const Msg ready = msg::PhaseMatrixReady{Box(matrix)};
    Msg ready_copy = ready;
    std::get<msg::PhaseMatrixReady>(ready_copy).matrix->values[0][1] = 9.0f;
    EXPECT_EQ(std::get<msg::PhaseMatrixReady>(ready).matrix->values[0][1], 2.0f);
    // The original still equals the matrix it was built from after the copy was changed.
    EXPECT_EQ(*std::get<msg::PhaseMatrixReady>(ready).matrix, matrix);
}

// Handlers that leave the model as it was: a frame of an animation (its
// redraw is its effect) and an activation with no menu open. The first is
// called directly too: it compiles only with a handler of its own.
TEST(Msg, HandlersThatLeaveTheModel) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    // Set so that none of the three messages starts a plan request.
    model.plan_fingerprint = render_fingerprint(model.sim, model.plan_view);
    // The world is copied and the plan pointer kept, so both can be compared after the messages.
    const World world = model.sim.world;
    const auto plan = model.plan;

    // AnimFrame goes straight to its handler and then through update. MenubarActivate arrives with
    // no menu open.
    model = on_msg(std::move(model), msg::AnimFrame{}, AppHandle::detached());
    model = update(std::move(model), msg::AnimFrame{}, AppHandle::detached());
    model = update(std::move(model), msg::MenubarActivate{}, AppHandle::detached());

    EXPECT_EQ(model.sim.world, world);
    EXPECT_TRUE(model.sim.running);
    EXPECT_EQ(model.sim.ticks, 0u);
    EXPECT_EQ(model.plan, plan);
    EXPECT_FALSE(model.plan_pending);
    EXPECT_FALSE(model.psi_pending);
    EXPECT_EQ(model.psi_generation, 0u);
    // menubar_open is an optional, and this checks it is still empty.
    EXPECT_FALSE(model.menubar_open);
    EXPECT_TRUE(model.toasts.empty());
}

}  // namespace
}  // namespace florvane
