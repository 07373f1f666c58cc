/*
 * Defines Msg's copy, move and destructor out of line as defaults, and maps a message to a
 * printable name through its variant index.
 */
#include "florvane-app/msg.hpp"

#include <array>

namespace florvane {

// The defaulted moves below are declared noexcept, which is sound only if the variant's own moves
// cannot throw; this check fails the build otherwise.
static_assert(std::is_nothrow_move_constructible_v<MsgVariant> &&
                  std::is_nothrow_move_assignable_v<MsgVariant>,
              "a message's move is declared noexcept");

Msg::Msg(const Msg& other) = default;
Msg::Msg(Msg&& other) noexcept = default;
Msg& Msg::operator=(const Msg& other) = default;
Msg& Msg::operator=(Msg&& other) noexcept = default;
Msg::~Msg() = default;

namespace {

// name_of indexes this array by variant position, so the names must follow MsgVariant's
// alternatives one for one: PsiMetricsReady is alternative 0, PlanReady alternative 1. More names
// than kMsgCount would not compile.
constexpr std::array<std::string_view, kMsgCount> kNames{
    "PsiMetricsReady",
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
    "PhaseMatrixReady",
};

}  // namespace

std::string_view name_of(const Msg& message) {
    // The view points into static storage and stays valid for the program's whole run.
    return kNames[message.index()];
}

}  // namespace florvane
