/*
 * Each of the 78 small structs in `msg` is one kind of message and holds only its payload, and
 * `MsgVariant` lists them in tag order. `Msg` derives from that variant and declares its copy,
 * move and destruction here so that their bodies live in one source. Its specialisations of
 * `std::variant_size` and `std::variant_alternative` let variant traits accept `Msg` directly.
 * `tag_of` computes an alternative's index at compile time, and the assertions below fix every
 * index. `name_of` turns a message into text without touching its payload.
 */
#pragma once
// The application's one message type: every change of the model is a `Msg`
// applied by `update` on the UI thread. Views and key handling return them,
// menu commands map to them, and jobs, timers and the configuration watcher
// post them through the runtime's handle. The alternative's index is the
// message's tag, fixed from 0 to 77 (the runtime numbers its own events after
// them). Payload-free messages copy without allocating; the three large
// payloads travel boxed and the render plan is shared.

#include <florvane-app/box.hpp>
#include <florvane-app/ensemble_sample.hpp>
#include <florvane-app/param_slot.hpp>
#include <florvane-render-plan/plan.hpp>
#include <florvane-sim/phase_matrix.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <vossmer-context-menu/edit_menu.hpp>
#include <vossmer-input/key_event.hpp>
#include <vossmer-text-input/events.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace qelt {
// Only the name is needed here, because `ConfigChanged` holds the configuration through `Box`
// rather than by value.
struct QeltConfig;
}

namespace florvane {

// The alternatives, in tag order. They live apart because some of their names
// (`EnsembleSample`, `Reseed`, `PhaseProgress`) name other things in `florvane`.
// Bump messages carry a change, which the receiver adds and clamps.
namespace msg {
// `generation` is the number of the psi request this reply answers. It can be compared with the
// model's `psi_generation`, the number of the last request, so that a reply to an older request
// can be told apart.
struct PsiMetricsReady {  // 0
    std::uint64_t generation = 0;
    PsiMetrics metrics;
    bool operator==(const PsiMetricsReady&) const = default;
};
// `fingerprint` identifies the plan request this reply answers, to be matched against the model's
// `plan_fingerprint`. The plan is shared as a pointer to const, so passing the message on does not
// copy the plan.
struct PlanReady {  // 1
    std::uint64_t fingerprint = 0;
    std::shared_ptr<const RenderPlan> plan;
    bool operator==(const PlanReady&) const = default;
};
struct Tick {  // 2
    bool operator==(const Tick&) const = default;
};
struct TogglePlay {  // 3
    bool operator==(const TogglePlay&) const = default;
};
struct Reseed {  // 4
    bool operator==(const Reseed&) const = default;
};
struct ToggleStability {  // 5
    bool operator==(const ToggleStability&) const = default;
};
struct BumpStabilityTarget {  // 6
    float change = 0;
    bool operator==(const BumpStabilityTarget&) const = default;
};
struct LimpiarConceptos {  // 7
    bool operator==(const LimpiarConceptos&) const = default;
};
struct SembrarConceptos {  // 8
    bool operator==(const SembrarConceptos&) const = default;
};
// `index` indexes the live world's concepts, the same kind of value the model keeps in `selected`.
struct SelectConcepto {  // 9
    std::uint64_t index = 0;
    bool operator==(const SelectConcepto&) const = default;
};
struct DeselectConcepto {  // 10
    bool operator==(const DeselectConcepto&) const = default;
};
// `slot` picks which modifier of the selected concept `change` is added to.
struct BumpConceptoMod {  // 11
    std::uint8_t slot = 0;
    float change = 0;
    bool operator==(const BumpConceptoMod&) const = default;
};
struct BumpConceptoRadius {  // 12
    float change = 0;
    bool operator==(const BumpConceptoRadius&) const = default;
};
struct DeleteConcepto {  // 13
    bool operator==(const DeleteConcepto&) const = default;
};
// A default-constructed bump names `ClimbCost` with a zero change.
struct BumpParam {  // 14
    ParamSlot slot = ParamSlot::ClimbCost;
    float change = 0;
    bool operator==(const BumpParam&) const = default;
};
// `index` picks one of the relief weights; `change` is added to it.
struct BumpZWeight {  // 15
    std::uint8_t index = 0;
    float change = 0;
    bool operator==(const BumpZWeight&) const = default;
};
struct SavePack {  // 16
    bool operator==(const SavePack&) const = default;
};
struct LoadPack {  // 17
    bool operator==(const LoadPack&) const = default;
};
struct CrearConcepto {  // 18
    bool operator==(const CrearConcepto&) const = default;
};
struct CanvasClick {  // 19
    float x = 0;
    float y = 0;
    bool operator==(const CanvasClick&) const = default;
};
struct ToggleSyncRelieve {  // 20
    bool operator==(const ToggleSyncRelieve&) const = default;
};
struct ToggleAndina {  // 21
    bool operator==(const ToggleAndina&) const = default;
};
struct ToggleHack {  // 22
    bool operator==(const ToggleHack&) const = default;
};
struct CycleHackTrigger {  // 23
    bool operator==(const CycleHackTrigger&) const = default;
};
struct CycleForcedAction {  // 24
    bool operator==(const CycleForcedAction&) const = default;
};
struct BumpTriggerValue {  // 25
    float change = 0;
    bool operator==(const BumpTriggerValue&) const = default;
};
struct BumpHackDuration {  // 26
    float change = 0;
    bool operator==(const BumpHackDuration&) const = default;
};
struct CycleSprite {  // 27
    bool operator==(const CycleSprite&) const = default;
};
struct DragConcepto {  // 28
    float dx = 0;
    float dy = 0;
    bool operator==(const DragConcepto&) const = default;
};
struct PanCamera {  // 29
    float dx = 0;
    float dy = 0;
    bool operator==(const PanCamera&) const = default;
};
struct ZoomCamera {  // 30
    float steps = 0;
    bool operator==(const ZoomCamera&) const = default;
};
struct ResetCamera {  // 31
    bool operator==(const ResetCamera&) const = default;
};
struct RenameConcepto {  // 32
    bool operator==(const RenameConcepto&) const = default;
};
struct EndRename {  // 33
    bool operator==(const EndRename&) const = default;
};
// Carries the whole key event, releases included. `on_key` sends releases here only while
// renaming, along with every key other than Enter and Escape.
struct RenameKey {  // 34
    vossmer::input::KeyEvent key;
    bool operator==(const RenameKey&) const = default;
};
struct RenameInput {  // 35
    vossmer::text_input::TextInputEvent event;
    bool operator==(const RenameInput&) const = default;
};
struct CycleScenario {  // 36
    bool operator==(const CycleScenario&) const = default;
};
struct LoadScenario {  // 37
    bool operator==(const LoadScenario&) const = default;
};
struct CycleRenderMode {  // 38
    bool operator==(const CycleRenderMode&) const = default;
};
struct ToggleTrails {  // 39
    bool operator==(const ToggleTrails&) const = default;
};
struct ToggleTexture {  // 40
    bool operator==(const ToggleTexture&) const = default;
};
struct BumpRewind {  // 41
    float change = 0;
    bool operator==(const BumpRewind&) const = default;
};
struct RewindHome {  // 42
    bool operator==(const RewindHome&) const = default;
};
// The whole configuration, boxed because it is one of the large payloads. `name_of` never prints
// it, since it carries credentials.
struct ConfigChanged {  // 43
    Box<qelt::QeltConfig> config;
    bool operator==(const ConfigChanged&) const = default;
};
struct ToggleBigFive {  // 44
    bool operator==(const ToggleBigFive&) const = default;
};
struct TogglePsiPolicy {  // 45
    bool operator==(const TogglePsiPolicy&) const = default;
};
// `tab` follows the model's `panel_tab` numbering, 0 to 4. `panel_tab_label` shows "Mundo" for any
// index past the last.
struct SelectPanelTab {  // 46
    std::uint8_t tab = 0;
    bool operator==(const SelectPanelTab&) const = default;
};
struct ScrollPanel {  // 47
    float change = 0;
    bool operator==(const ScrollPanel&) const = default;
};
struct ToggleMode3d {  // 48
    bool operator==(const ToggleMode3d&) const = default;
};
struct Orbit3d {  // 49
    float dx = 0;
    float dy = 0;
    bool operator==(const Orbit3d&) const = default;
};
struct Zoom3d {  // 50
    float change = 0;
    bool operator==(const Zoom3d&) const = default;
};
struct DismissOnboarding {  // 51
    bool operator==(const DismissOnboarding&) const = default;
};
// An index opens that menu of the bar; none closes the bar. `menubar_spec` sends this when a title
// is clicked.
struct MenubarOpen {  // 52
    std::optional<std::size_t> menu;
    bool operator==(const MenubarOpen&) const = default;
};
// A copy of the chosen row's command. It is the one payload here held in a `std::string`, so
// copying this message can allocate.
struct MenuCommand {  // 53
    std::string command;
    bool operator==(const MenuCommand&) const = default;
};
// `direction` steps through the bar's menus; on left and right the step wraps past either end.
struct MenubarNav {  // 54
    std::int32_t direction = 0;
    bool operator==(const MenubarNav&) const = default;
};
struct MenubarActivate {  // 55
    bool operator==(const MenubarActivate&) const = default;
};
struct AnimFrame {  // 56
    bool operator==(const AnimFrame&) const = default;
};
struct EditMenuStep {  // 57
    std::int32_t direction = 0;
    bool operator==(const EditMenuStep&) const = default;
};
struct EditMenuActivate {  // 58
    bool operator==(const EditMenuActivate&) const = default;
};
// A window position; the model keeps it in `edit_menu_at` while the edit menu is open.
struct OpenEditMenu {  // 59
    float x = 0;
    float y = 0;
    bool operator==(const OpenEditMenu&) const = default;
};
struct EditMenuAction {  // 60
    vossmer::context_menu::EditAction action = vossmer::context_menu::EditAction::Undo;
    bool operator==(const EditMenuAction&) const = default;
};
struct CloseMenus {  // 61
    bool operator==(const CloseMenus&) const = default;
};
// `id` names the toast to remove. Ids come from the model's `next_toast_id`, which is taken and
// then incremented, so each toast gets a different one.
struct DismissToast {  // 62
    std::uint64_t id = 0;
    bool operator==(const DismissToast&) const = default;
};
struct CyclePhaseX {  // 63
    bool operator==(const CyclePhaseX&) const = default;
};
struct CyclePhaseY {  // 64
    bool operator==(const CyclePhaseY&) const = default;
};
struct CyclePhaseOrder {  // 65
    bool operator==(const CyclePhaseOrder&) const = default;
};
struct BumpPhaseSteps {  // 66
    std::int32_t change = 0;
    bool operator==(const BumpPhaseSteps&) const = default;
};
struct BumpPhaseTicks {  // 67
    std::int32_t change = 0;
    bool operator==(const BumpPhaseTicks&) const = default;
};
struct BumpPhaseReps {  // 68
    std::int32_t change = 0;
    bool operator==(const BumpPhaseReps&) const = default;
};
struct TogglePhaseView {  // 69
    bool operator==(const TogglePhaseView&) const = default;
};
struct TogglePhaseConceptos {  // 70
    bool operator==(const TogglePhaseConceptos&) const = default;
};
struct FreezeBaseline {  // 71
    bool operator==(const FreezeBaseline&) const = default;
};
struct ClearBaseline {  // 72
    bool operator==(const ClearBaseline&) const = default;
};
struct ToggleEnsemble {  // 73
    bool operator==(const ToggleEnsemble&) const = default;
};
// The payload type is written with `florvane::`. Inside this struct, a plain `EnsembleSample`
// would name the struct itself.
struct EnsembleSample {  // 74
    Box<florvane::EnsembleSample> sample;
    bool operator==(const EnsembleSample&) const = default;
};
struct RunPhaseSweep {  // 75
    bool operator==(const RunPhaseSweep&) const = default;
};
// `done` of `total` steps of the phase sweep have finished.
struct PhaseProgress {  // 76
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool operator==(const PhaseProgress&) const = default;
};
// The finished phase matrix, boxed like the other large payloads.
struct PhaseMatrixReady {  // 77
    Box<PhaseMatrix> matrix;
    bool operator==(const PhaseMatrixReady&) const = default;
};
}  // namespace msg

using MsgVariant = std::variant<
    msg::PsiMetricsReady, msg::PlanReady, msg::Tick, msg::TogglePlay, msg::Reseed, msg::ToggleStability,
    msg::BumpStabilityTarget, msg::LimpiarConceptos, msg::SembrarConceptos, msg::SelectConcepto,
    msg::DeselectConcepto, msg::BumpConceptoMod, msg::BumpConceptoRadius, msg::DeleteConcepto, msg::BumpParam,
    msg::BumpZWeight, msg::SavePack, msg::LoadPack, msg::CrearConcepto, msg::CanvasClick,
    msg::ToggleSyncRelieve, msg::ToggleAndina, msg::ToggleHack, msg::CycleHackTrigger, msg::CycleForcedAction,
    msg::BumpTriggerValue, msg::BumpHackDuration, msg::CycleSprite, msg::DragConcepto, msg::PanCamera,
    msg::ZoomCamera, msg::ResetCamera, msg::RenameConcepto, msg::EndRename, msg::RenameKey, msg::RenameInput,
    msg::CycleScenario, msg::LoadScenario, msg::CycleRenderMode, msg::ToggleTrails, msg::ToggleTexture,
    msg::BumpRewind, msg::RewindHome, msg::ConfigChanged, msg::ToggleBigFive, msg::TogglePsiPolicy,
    msg::SelectPanelTab, msg::ScrollPanel, msg::ToggleMode3d, msg::Orbit3d, msg::Zoom3d,
    msg::DismissOnboarding, msg::MenubarOpen, msg::MenuCommand, msg::MenubarNav, msg::MenubarActivate,
    msg::AnimFrame, msg::EditMenuStep, msg::EditMenuActivate, msg::OpenEditMenu, msg::EditMenuAction,
    msg::CloseMenus, msg::DismissToast, msg::CyclePhaseX, msg::CyclePhaseY, msg::CyclePhaseOrder,
    msg::BumpPhaseSteps, msg::BumpPhaseTicks, msg::BumpPhaseReps, msg::TogglePhaseView,
    msg::TogglePhaseConceptos, msg::FreezeBaseline, msg::ClearBaseline, msg::ToggleEnsemble,
    msg::EnsembleSample, msg::RunPhaseSweep, msg::PhaseProgress, msg::PhaseMatrixReady>;

// The message: its variant under a name of its own, so that the 78
// alternatives are not spelled out in every name that carries a message
// (`View<Msg>`, `Handle<Msg>`, the runtime's state), and with its copy, move
// and destruction compiled once, in msg.cpp, instead of in every source that
// passes a message along. `std::visit`, `std::get` and `index()` take it as
// its variant.
struct Msg : MsgVariant {
    using MsgVariant::MsgVariant;

    // Declaring the copy and move members stops the compiler from defining them inline. The
    // inherited constructors still build a `Msg` from any alternative.
    Msg(const Msg& other);
    // `noexcept` lets containers such as `std::vector<Msg>` move messages, rather than copy them,
    // when they grow. Dropping it would make each reallocation copy every payload.
    Msg(Msg&& other) noexcept;
    Msg& operator=(const Msg& other);
    Msg& operator=(Msg&& other) noexcept;
    // The destructor is also defined in msg.cpp, so each source that drops a message calls it
    // instead of compiling the variant's destruction anew.
    ~Msg();
};

}  // namespace florvane

// Without these two specialisations the traits would not accept `Msg`, since it is a class derived
// from the variant and not the variant itself. `tag_of` and the size assertion below rely on them.
template <>
struct std::variant_size<florvane::Msg> : std::variant_size<florvane::MsgVariant> {};
template <std::size_t I>
struct std::variant_alternative<I, florvane::Msg> : std::variant_alternative<I, florvane::MsgVariant> {};

namespace florvane {

// This count must equal the number of alternatives. Adding one to `MsgVariant` without raising the
// count stops the build at the assertion below.
inline constexpr std::size_t kMsgCount = 78;
static_assert(std::variant_size_v<Msg> == kMsgCount);

// The tag of an alternative: its index in `Msg`.
template <class M>
constexpr std::size_t tag_of = [] {
    // Folds over every index. The conditional assigns `tag` wherever the alternative at that index
    // is `M`; its `: 0` arm does nothing and only completes the expression. For `msg::Tick`, only
    // I = 2 matches, giving 2. A type that is not an alternative leaves `kMsgCount`, one past the
    // last tag. A type listed twice would keep its last index.
    constexpr auto find = []<std::size_t... I>(std::index_sequence<I...>) {
        std::size_t tag = kMsgCount;
        ((std::is_same_v<M, std::variant_alternative_t<I, Msg>> ? (tag = I) : 0), ...);
        return tag;
    };
    return find(std::make_index_sequence<kMsgCount>{});
}();

// One assertion per alternative pins its tag. Inserting, removing or reordering an entry in
// `MsgVariant` stops the build at the first tag that moves. A type missing from the variant would
// get `kMsgCount` here and fail as well.
static_assert(tag_of<msg::PsiMetricsReady> == 0);
static_assert(tag_of<msg::PlanReady> == 1);
static_assert(tag_of<msg::Tick> == 2);
static_assert(tag_of<msg::TogglePlay> == 3);
static_assert(tag_of<msg::Reseed> == 4);
static_assert(tag_of<msg::ToggleStability> == 5);
static_assert(tag_of<msg::BumpStabilityTarget> == 6);
static_assert(tag_of<msg::LimpiarConceptos> == 7);
static_assert(tag_of<msg::SembrarConceptos> == 8);
static_assert(tag_of<msg::SelectConcepto> == 9);
static_assert(tag_of<msg::DeselectConcepto> == 10);
static_assert(tag_of<msg::BumpConceptoMod> == 11);
static_assert(tag_of<msg::BumpConceptoRadius> == 12);
static_assert(tag_of<msg::DeleteConcepto> == 13);
static_assert(tag_of<msg::BumpParam> == 14);
static_assert(tag_of<msg::BumpZWeight> == 15);
static_assert(tag_of<msg::SavePack> == 16);
static_assert(tag_of<msg::LoadPack> == 17);
static_assert(tag_of<msg::CrearConcepto> == 18);
static_assert(tag_of<msg::CanvasClick> == 19);
static_assert(tag_of<msg::ToggleSyncRelieve> == 20);
static_assert(tag_of<msg::ToggleAndina> == 21);
static_assert(tag_of<msg::ToggleHack> == 22);
static_assert(tag_of<msg::CycleHackTrigger> == 23);
static_assert(tag_of<msg::CycleForcedAction> == 24);
static_assert(tag_of<msg::BumpTriggerValue> == 25);
static_assert(tag_of<msg::BumpHackDuration> == 26);
static_assert(tag_of<msg::CycleSprite> == 27);
static_assert(tag_of<msg::DragConcepto> == 28);
static_assert(tag_of<msg::PanCamera> == 29);
static_assert(tag_of<msg::ZoomCamera> == 30);
static_assert(tag_of<msg::ResetCamera> == 31);
static_assert(tag_of<msg::RenameConcepto> == 32);
static_assert(tag_of<msg::EndRename> == 33);
static_assert(tag_of<msg::RenameKey> == 34);
static_assert(tag_of<msg::RenameInput> == 35);
static_assert(tag_of<msg::CycleScenario> == 36);
static_assert(tag_of<msg::LoadScenario> == 37);
static_assert(tag_of<msg::CycleRenderMode> == 38);
static_assert(tag_of<msg::ToggleTrails> == 39);
static_assert(tag_of<msg::ToggleTexture> == 40);
static_assert(tag_of<msg::BumpRewind> == 41);
static_assert(tag_of<msg::RewindHome> == 42);
static_assert(tag_of<msg::ConfigChanged> == 43);
static_assert(tag_of<msg::ToggleBigFive> == 44);
static_assert(tag_of<msg::TogglePsiPolicy> == 45);
static_assert(tag_of<msg::SelectPanelTab> == 46);
static_assert(tag_of<msg::ScrollPanel> == 47);
static_assert(tag_of<msg::ToggleMode3d> == 48);
static_assert(tag_of<msg::Orbit3d> == 49);
static_assert(tag_of<msg::Zoom3d> == 50);
static_assert(tag_of<msg::DismissOnboarding> == 51);
static_assert(tag_of<msg::MenubarOpen> == 52);
static_assert(tag_of<msg::MenuCommand> == 53);
static_assert(tag_of<msg::MenubarNav> == 54);
static_assert(tag_of<msg::MenubarActivate> == 55);
static_assert(tag_of<msg::AnimFrame> == 56);
static_assert(tag_of<msg::EditMenuStep> == 57);
static_assert(tag_of<msg::EditMenuActivate> == 58);
static_assert(tag_of<msg::OpenEditMenu> == 59);
static_assert(tag_of<msg::EditMenuAction> == 60);
static_assert(tag_of<msg::CloseMenus> == 61);
static_assert(tag_of<msg::DismissToast> == 62);
static_assert(tag_of<msg::CyclePhaseX> == 63);
static_assert(tag_of<msg::CyclePhaseY> == 64);
static_assert(tag_of<msg::CyclePhaseOrder> == 65);
static_assert(tag_of<msg::BumpPhaseSteps> == 66);
static_assert(tag_of<msg::BumpPhaseTicks> == 67);
static_assert(tag_of<msg::BumpPhaseReps> == 68);
static_assert(tag_of<msg::TogglePhaseView> == 69);
static_assert(tag_of<msg::TogglePhaseConceptos> == 70);
static_assert(tag_of<msg::FreezeBaseline> == 71);
static_assert(tag_of<msg::ClearBaseline> == 72);
static_assert(tag_of<msg::ToggleEnsemble> == 73);
static_assert(tag_of<msg::EnsembleSample> == 74);
static_assert(tag_of<msg::RunPhaseSweep> == 75);
static_assert(tag_of<msg::PhaseProgress> == 76);
// The highest tag is 77, one less than `kMsgCount`. Any new alternative takes tag 78 and needs its
// own assertion and a larger count.
static_assert(tag_of<msg::PhaseMatrixReady> == 77);

// The alternative's name ("Tick", "PlanReady", ...), for test output and
// diagnostics: a message's payload is never printed (`ConfigChanged` carries
// the whole configuration, credentials included).
std::string_view name_of(const Msg& message);

}  // namespace florvane
