// The main window's accessibility tree: the tree built from a laid-out
// mounted tree, the click targets, and the requests of an in-process client
// through the headless runtime (the fake back end and the test GPU stack).
// Linked with the counting allocator, which shows that a push without a
// client builds nothing.

#include "input_app.hpp"

#include <vossmer-ui/a11y/a11y_tree.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <suite-base/alloc_counter.hpp>
#include <vossmer-access/adapter.hpp>
#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-layout/tree.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {
namespace {

using access::Action;
using access::Bounds;
using access::NodeId;
using access::TreeUpdate;
using compositor::Role;
using input_test::box;
using input_test::InputApp;
using input_test::InputMsg;
using input_test::InputView;
using input_test::root;
using R = AccessibilityRequest;
using State = RuntimeState<InputApp>;

// The window id that every runtime request in these tests carries and that the harness pushes its
// events to.
constexpr WindowId kWindow{1};

// Sets the compositor role through semantics_mut, which also gives the view a semantics spec.
InputView with_role(InputView view, Role role) {
    view.attrs.semantics_mut().role = role;
    return view;
}

// Gives the view a 12-point black start-aligned text, which the tree uses as a label when no aria
// label is set.
InputView with_text(InputView view, std::string text) {
    view.attrs.text = compositor::text_aligned_spec(std::move(text), 12.0f, raster::Color{0, 0, 0, 1},
                                                    text::TextAlignment::Start);
    return view;
}

// Attaches a fixed click message, which makes the node its own click target.
InputView clicking(InputView view, std::string what) {
    return std::move(view).on_click(InputMsg{std::move(what)});
}

// A focus id makes the node offer the Focus action and lets build_tree pick it as the focused
// node.
InputView focusable(InputView view, std::uint64_t id) {
    view.rare_mut().focus_id = id;
    return view;
}

// A view mounted and laid out at 320 × 240 without text measurement.
struct Laid {
    // Members initialise in declaration order: `tree`, then `mounted` (which fills `tree`), then
    // `layout`, which reads both; reordering the fields would mount into or lay out an unbuilt
    // tree.
    explicit Laid(InputView view)
        : mounted(compositor::mount(tree, std::move(view))),
          layout(compositor::compute(tree, mounted.root, 320.0f, 240.0f)) {}
    layout::LayoutTree tree;
    compositor::Mounted<InputMsg> mounted;
    compositor::ComputedLayout layout;

    // With no focus id, or one that no node carries, the update's focus is the window node 1.
    TreeUpdate build(std::optional<std::uint64_t> focus = std::nullopt) const {
        return a11y::build_tree(mounted.nodes, layout, focus);
    }
    // `index` is a mount index (node id minus 1000); the result is the mount index of the node
    // whose click runs, if any.
    std::optional<std::size_t> target(std::size_t index) const {
        return a11y::click_target(mounted.nodes, index);
    }
};

const access::Node& node(const TreeUpdate& update, NodeId id) {
    for (const auto& [node_id, node] : update.nodes)
        if (node_id == id) return node;
    // A missing id records a failure but returns a static default node, so the caller's checks
    // still have a node to read instead of a dangling reference.
    ADD_FAILURE() << "no node " << id;
    static const access::Node none;
    return none;
}

bool offers(const access::Node& node, Action action) {
    return std::ranges::find(node.actions, action) != node.actions.end();
}

// ---------------------------------------------------------------- the tree

TEST(A11yTree, SmallViewGivesRootIdsBoundsAndDirectChildren) {
    // root(0) ─ a(1) ─ a1(2)
    //         └ b(3)
    InputView a = box(10, 20, 100, 50);
    a.child_views.push_back(box(5, 5, 10, 10));
    const Laid laid(root(std::move(a), box(0, 100, 30, 40)));
    const TreeUpdate update = laid.build();

    // Five nodes: the window node and the four mounted views.
    ASSERT_EQ(update.nodes.size(), 5u);
    std::vector<NodeId> ids;
    for (const auto& entry : update.nodes)
        ids.push_back(entry.first);
    // The window node is 1 and each mounted node is 1000 + its mount index, in pre-order: root
    // 1000, a 1001, a1 1002, b 1003.
    EXPECT_EQ(ids, (std::vector<NodeId>{1, 1000, 1001, 1002, 1003}));
    EXPECT_EQ(update.tree, access::TreeInfo{1});
    EXPECT_EQ(update.focus, 1u);

    const access::Node& window = node(update, 1);
    EXPECT_EQ(window.role, access::Role::Window);
    EXPECT_EQ(window.label, "Vossmer");
    EXPECT_EQ(window.children, (std::vector<NodeId>{1000}));
    // The window node carries no bounds; mounted nodes get absolute rectangles.
    EXPECT_EQ(window.bounds, std::nullopt);

    EXPECT_EQ(node(update, 1000).children, (std::vector<NodeId>{1001, 1003}));
    EXPECT_EQ(node(update, 1001).children, (std::vector<NodeId>{1002}));
    EXPECT_TRUE(node(update, 1002).children.empty());
    // Bounds are corner pairs (x0, y0, x1, y1) and child positions are relative to the parent: a
    // at (10, 20) with size 100 × 50 gives (10, 20, 110, 70), and a1 at (5, 5) inside it gives
    // (15, 25, 25, 35).
    EXPECT_EQ(node(update, 1000).bounds, (Bounds{0, 0, 320, 240}));
    EXPECT_EQ(node(update, 1001).bounds, (Bounds{10, 20, 110, 70}));
    EXPECT_EQ(node(update, 1002).bounds, (Bounds{15, 25, 25, 35}));
    EXPECT_EQ(node(update, 1003).bounds, (Bounds{0, 100, 30, 140}));
    // A view without semantics maps to GenericContainer and offers no action.
    EXPECT_EQ(node(update, 1003).role, access::Role::GenericContainer);
    EXPECT_TRUE(node(update, 1003).actions.empty());
}

TEST(A11yTree, OneNodeAndNoNode) {
    const Laid one(box(0, 0, 8, 8));
    // Focus id 7 matches no node, so focus stays on the window node.
    const TreeUpdate update = one.build(7);
    ASSERT_EQ(update.nodes.size(), 2u);
    EXPECT_EQ(node(update, 1).children, (std::vector<NodeId>{1000}));
    EXPECT_TRUE(node(update, 1000).children.empty());
    EXPECT_EQ(update.focus, 1u);

    // With no mounted nodes the update still holds the window node, childless and focused.
    const std::vector<compositor::MountedNode<InputMsg>> empty;
    const TreeUpdate none = a11y::build_tree(empty, compositor::ComputedLayout{}, 7);
    ASSERT_EQ(none.nodes.size(), 1u);
    EXPECT_TRUE(node(none, 1).children.empty());
    EXPECT_EQ(none.focus, 1u);
}

TEST(A11yTree, EveryRoleOfTheTable) {
    const access::Role expected[] = {
        access::Role::Button,   access::Role::TextInput,    access::Role::Heading,
        access::Role::CheckBox, access::Role::Label,        access::Role::Link,
        access::Role::MenuItem, access::Role::Tab,          access::Role::Image,
        access::Role::Slider,   access::Role::Group,        access::Role::TabList,
        access::Role::Toolbar,  access::Role::MenuBar,      access::Role::Menu,
        access::Role::List,     access::Role::ListItem,     access::Role::Tree,
        access::Role::TreeItem, access::Role::Table,        access::Role::Row,
        access::Role::Cell,     access::Role::ColumnHeader, access::Role::ProgressIndicator,
        access::Role::Alert,    access::Role::Status,       access::Role::Tooltip,
        access::Role::Switch,   access::Role::Dialog,       access::Role::MultilineTextInput,
        access::Role::Terminal, access::Role::Splitter,     access::Role::GenericContainer,
    };
    // The table must cover compositor role values 0 to 32, the range the two loops walk.
    static_assert(std::size(expected) == 33);
    InputView view = root();
    // Child k of the root has mount index k + 1, so the view with role value id becomes node 1001
    // + id.
    for (std::uint8_t id = 0; id <= 32; ++id)
        view.child_views.push_back(with_role(box(0, 0, 1, 1), static_cast<Role>(id)));
    const Laid laid(std::move(view));
    const TreeUpdate update = laid.build();
    for (std::uint8_t id = 0; id <= 32; ++id) {
        SCOPED_TRACE(static_cast<int>(id));
        EXPECT_EQ(node(update, 1001 + id).role, expected[id]);
    }
    // The root has no role set and comes out as GenericContainer.
    EXPECT_EQ(node(update, 1000).role, access::Role::GenericContainer);
}

// Label order: aria label, then the view's text, then alt text; alt text counts only when the view
// has semantics, while text counts without it.
TEST(A11yTree, LabelFallbacks) {
    struct Row {
        const char* name;
        bool semantics;
        std::optional<std::string> label;
        std::optional<std::string> text;
        std::optional<std::string> alt;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {"label wins", true, "etiqueta", "texto", "alt", "etiqueta"},
        {"text after label", true, std::nullopt, "texto", "alt", "texto"},
        {"alt text last", true, std::nullopt, std::nullopt, "alt", "alt"},
        {"nothing", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"text without semantics", false, std::nullopt, "texto", "alt", "texto"},
        {"alt text needs semantics", false, std::nullopt, std::nullopt, "alt", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InputView view = box(0, 0, 10, 10);
        // Called only to create an empty semantics spec; no field is set here.
        if (row.semantics) view.attrs.semantics_mut();
        if (row.label) view = std::move(view).aria_label(*row.label);
        if (row.text) view = with_text(std::move(view), *row.text);
        if (row.alt) view.rare_mut().alt_text = *row.alt;
        const Laid laid(std::move(view));
        // Node 1000 is the single mounted view.
        EXPECT_EQ(node(laid.build(), 1000).label, row.expected);
    }
}

TEST(A11yTree, SemanticStatesAndFlags) {
    struct Row {
        std::optional<bool> checked;
        std::optional<bool> pressed;
        std::optional<bool> toggled;
    };
    // Expected `toggled` is checked when set, else pressed, else unset; with checked true and
    // pressed false the node is toggled.
    const Row rows[] = {
        {true, false, true},        {false, true, false},         {std::nullopt, false, false},
        {std::nullopt, true, true}, {false, std::nullopt, false}, {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        // Unset values print as -1 in the trace.
        SCOPED_TRACE(fmt::format("checked {} pressed {}", row.checked.has_value() ? int(*row.checked) : -1,
                                 row.pressed.has_value() ? int(*row.pressed) : -1));
        access::Node built;
        compositor::SemanticsSpec spec;
        spec.checked = row.checked;
        spec.pressed = row.pressed;
        a11y::apply_semantics(built, spec);
        EXPECT_EQ(built.toggled, row.toggled);
    }

    compositor::SemanticsSpec spec;
    spec.description = std::make_shared<const std::string>("descripción");
    spec.value = std::make_shared<const std::string>("42");
    spec.expanded = false;
    spec.disabled = true;
    spec.readonly = true;
    spec.required = false;
    access::Node built;
    a11y::apply_semantics(built, spec);
    // The spec sets no label, so the node keeps none even though a description is present.
    EXPECT_EQ(built.label, std::nullopt);
    EXPECT_EQ(built.description, "descripción");
    EXPECT_EQ(built.value, "42");
    EXPECT_EQ(built.expanded, false);
    EXPECT_TRUE(built.disabled);
    EXPECT_TRUE(built.read_only);
    EXPECT_FALSE(built.required);

    // An empty spec leaves expanded unset and all three flags false.
    access::Node plain;
    a11y::apply_semantics(plain, compositor::SemanticsSpec{});
    EXPECT_EQ(plain.expanded, std::nullopt);
    EXPECT_FALSE(plain.disabled || plain.read_only || plain.required);
}

TEST(A11yTree, FocusIsTheFirstNodeWithTheKeyboardFocusId) {
    // Mount indexes: plain box 1, two boxes with id 5 at 2 and 3, one with id 6 at 4; id 5 focuses
    // node 1002, the first match, and id 6 node 1004.
    const Laid laid(root(box(0, 0, 1, 1), focusable(box(0, 0, 1, 1), 5), focusable(box(0, 0, 1, 1), 5),
                         focusable(box(0, 0, 1, 1), 6)));
    EXPECT_EQ(laid.build(5).focus, 1002u);
    EXPECT_EQ(laid.build(6).focus, 1004u);
    EXPECT_EQ(laid.build(9).focus, 1u);
    EXPECT_EQ(laid.build().focus, 1u);
    const TreeUpdate update = laid.build();
    // Focus is offered by the node with a focus id; node 1001 has none and offers nothing.
    EXPECT_EQ(node(update, 1002).actions, (std::vector<Action>{Action::Focus}));
    EXPECT_TRUE(node(update, 1001).actions.empty());
}

// ----------------------------------------------------------- click targets

TEST(A11yTree, ClickTargets) {
    // Gives the view a positional click handler that returns the same message wherever it is
    // called.
    const auto positional = [](InputView view) {
        return std::move(view).on_click_at(
            [](float, float, float, float) -> std::optional<InputMsg> { return InputMsg{"at"}; });
    };
    struct Row {
        const char* name;
        std::function<InputView()> view;
        std::size_t index;
        std::optional<std::size_t> expected;
    };
    // Index 1 is the root's first child. A node with its own message or handler is its own target;
    // a node with a role other than none passes its click to the single clickable descendant
    // without a role of its own in its subtree. In the button row: root 0, button 1, text 2,
    // clickable 3, so the target is 3.
    const Row rows[] = {
        {"own click message", [] { return root(clicking(box(0, 0, 1, 1), "a")); }, 1, 1},
        {"own positional handler", [&] { return root(positional(box(0, 0, 1, 1))); }, 1, 1},
        {"button around a text and one clickable child",
         [] {
             return root(with_role(root(with_text(box(0, 0, 1, 1), "OK"), clicking(box(0, 0, 1, 1), "c")),
                                   Role::button));
         },
         1, 3},
        {"positional child", [&] { return root(with_role(root(positional(box(0, 0, 1, 1))), Role::button)); },
         1, 2},
        {"grandchild counts",
         [] { return root(with_role(root(root(clicking(box(0, 0, 1, 1), "g"))), Role::button)); }, 1, 3},
        {"child with role none counts",
         [] {
             return root(
                 with_role(root(with_role(clicking(box(0, 0, 1, 1), "n"), Role::none)), Role::button));
         },
         1, 2},
        {"two clickable children",
         [] {
             return root(with_role(root(clicking(box(0, 0, 1, 1), "c"), clicking(box(0, 0, 1, 1), "d")),
                                   Role::button));
         },
         1, std::nullopt},
        {"clickable child with its own role",
         [] {
             return root(
                 with_role(root(with_role(clicking(box(0, 0, 1, 1), "c"), Role::link)), Role::button));
         },
         1, std::nullopt},
        {"a role child and a plain one",
         [] {
             // The link child has its own role and is skipped, leaving the plain clickable at
             // index 3 as the only candidate.
             return root(with_role(
                 root(with_role(clicking(box(0, 0, 1, 1), "c"), Role::link), clicking(box(0, 0, 1, 1), "d")),
                 Role::button));
         },
         1, 3},
        {"no semantics", [] { return root(root(clicking(box(0, 0, 1, 1), "c"))); }, 1, std::nullopt},
        {"role none", [] { return root(with_role(root(clicking(box(0, 0, 1, 1), "c")), Role::none)); }, 1,
         std::nullopt},
        {"subtree ends before a later clickable sibling",
         [] { return root(with_role(box(0, 0, 1, 1), Role::button), clicking(box(0, 0, 1, 1), "s")); }, 1,
         std::nullopt},
        {"index past the end", [] { return root(clicking(box(0, 0, 1, 1), "c")); }, 2, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Laid laid(row.view());
        EXPECT_EQ(laid.target(row.index), row.expected);
        // Indexes past the end have no node; for the rest the tree offers Click exactly when a
        // target exists.
        if (row.index < laid.mounted.nodes.size()) {
            EXPECT_EQ(offers(node(laid.build(), 1000 + row.index), Action::Click), row.expected.has_value());
        }
    }
}

TEST(A11yTree, ClickTargetNeverReadsPastTheLastNode) {
    // Mount indexes: root 0, the button 1, the clickable sibling 2.
    Laid laid(root(with_role(box(0, 0, 1, 1), Role::button), clicking(box(0, 0, 1, 1), "s")));
    // A subtree end beyond the array, as a broken tree would have.
    laid.mounted.nodes[1].subtree_end = 50;
    // With the subtree end pushed past the array, the scan stops at the array's end, so the
    // sibling at 2 counts as the button's only candidate.
    EXPECT_EQ(laid.target(1), 2u);
    laid.mounted.nodes.pop_back();
    // With the sibling removed, the scan finds nothing and reads no node beyond index 1.
    EXPECT_EQ(laid.target(1), std::nullopt);
}

TEST(A11yTree, ClickMessageAtTheCentreOrNoneWithoutARectangle) {
    // The handler receives the point relative to the node and the node's size: a 40 × 20 box gives
    // (20, 10, 40, 20), its centre.
    InputView view = root(box(10, 10, 40, 20).on_click_at([](float x, float y, float w, float h) {
        return std::optional<InputMsg>(InputMsg{fmt::format("{} {} {} {}", x, y, w, h)});
    }),
                          clicking(box(0, 0, 5, 5), "plain"));
    Laid laid(std::move(view));
    // The cache takes the mounted tree and its layout; the two leading fields stay empty.
    RenderCache<InputMsg> cache{std::nullopt, std::nullopt, std::move(laid.mounted), std::move(laid.layout)};
    EXPECT_EQ(detail::a11y_click_message(cache, 1), InputMsg{"20 10 40 20"});
    EXPECT_EQ(detail::a11y_click_message(cache, 2), InputMsg{"plain"});
    // Index 0, the root, has no click target, so no message.
    EXPECT_EQ(detail::a11y_click_message(cache, 0), std::nullopt);
    // An empty layout gives no rectangle, so the positional handler is not called, while the fixed
    // message at index 2 needs no geometry.
    cache.layout = compositor::ComputedLayout{};
    EXPECT_EQ(detail::a11y_click_message(cache, 1), std::nullopt);
    EXPECT_EQ(detail::a11y_click_message(cache, 2), InputMsg{"plain"});
}

// --------------------------------------------------- through the runtime

// The input application on a fake back end and the test GPU stack, with an
// in-process client attached as soon as the state exists (unless told
// otherwise). Each scripted pass delivers one event to the main window,
// before which the pass's action runs on the state; the loop then serves the
// redraws asked for. The first frame is drawn before the first pass.
// `redraws` counts frames of the main window.
struct A11yHarness {
    // Whether the harness attaches a client when the runtime stores its state.
    enum class Client : bool { detached, attached };

    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    // `owned` is declared before `fake` and `loop`, so `fake` binds to the back end before `loop`
    // takes ownership of it, and the reference stays valid while the loop lives.
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    int redraws = 0;
    // Actions run one per scripted event, in order; next_action counts those already run.
    std::vector<std::function<void(State&)>> actions;
    std::size_t next_action = 0;
    EventLoop<InputMsg> loop{std::move(owned)};
    std::unique_ptr<Runtime<InputApp>> runtime;
    std::optional<access::Client> client;

    explicit A11yHarness(std::function<InputView(const InputApp::Model&)> view,
                         Client start = Client::attached) {
        // InputApp's view and updates are static, so they are reset here and in the destructor to
        // keep one test's data out of the next.
        InputApp::reset();
        InputApp::main_view = std::move(view);
        RuntimeProbe probe;
        // On "stored" the client is attached at once, so the first frame already finds it and
        // pushes a tree; on "redraw" the frame count goes up.
        probe.step = [this, start](std::string_view step) {
            if (step == "redraw") ++redraws;
            if (step == "stored" && start == Client::attached) attach(*runtime->state());
        };
        probe.primary_event = [this](const WindowEvent& event) {
            // Only an OtherWindowEvent starts an action, and once the actions are used up further
            // events do nothing.
            if (!std::holds_alternative<OtherWindowEvent>(event)) return;
            if (next_action < actions.size()) actions[next_action++](*runtime->state());
        };
        runtime = std::make_unique<Runtime<InputApp>>(loop.create_proxy(), gpu, std::move(probe));
    }
    ~A11yHarness() {
        // The client goes first, while the state whose adapter gave its endpoint still exists,
        // then the runtime, then the static application data.
        client.reset();
        runtime.reset();
        InputApp::reset();
    }

    // One pass per action, and a last one for what the last action posted.
    void run(std::vector<std::function<void(State&)>> passes = {}) {
        actions = std::move(passes);
        // Pushes actions.size() + 1 events, each in its own pass: with two actions, pass 0 runs
        // the first, pass 1 the second, and pass 2 runs nothing but lets the loop serve what the
        // second posted.
        for (std::size_t i = 0; i <= actions.size(); ++i) {
            if (i > 0) fake.next_pass();
            fake.push(kWindow, OtherWindowEvent{});
        }
        // The runtime is the handler for every queued event and redraw, and the loop must report
        // success.
        ASSERT_TRUE(loop.run(*runtime));
    }
    void attach(State& state) { client.emplace(state.adapter.endpoint()); }
    State& state() { return *runtime->state(); }
    const Handle<InputMsg>& handle() { return runtime->handle(); }
};

// A button container holding a text and a clickable child, a positional
// node, a focusable node and a node without a focus id.
InputView panel(const InputApp::Model& model) {
    // The label counts the messages seen, so a frame drawn after one click shows "pulsado 1"
    // instead of "pulsado 0".
    return root(with_role(root(with_text(box(0, 0, 60, 20), fmt::format("pulsado {}", model.seen.size())),
                               clicking(box(0, 20, 60, 20), "child")),
                          Role::button),
                box(100, 0, 40, 30).on_click_at([](float x, float y, float, float) {
                    // For this 40 × 30 box, a click request gives "at 20 15", the centre in node
                    // coordinates.
                    return std::optional<InputMsg>(InputMsg{fmt::format("at {} {}", x, y)});
                }),
                focusable(box(0, 100, 10, 10), 42), box(0, 200, 10, 10));
}
// Node indexes of `panel`.
constexpr NodeId kButton = 1001;
// Mount order of panel: root 0, button 1, its text 2, its clickable child 3, positional 4,
// focusable 5, plain 6; ids add 1000, so 1007 is past the end.
constexpr NodeId kButtonText = 1002;
constexpr NodeId kPositional = 1004;
constexpr NodeId kFocusable = 1005;
constexpr NodeId kPlain = 1006;

// Builds an action request for the main window with no value attached.
R request_action(NodeId target, access::Action action) {
    return R{kWindow, R::ActionRequested{target, action, std::nullopt}};
}

TEST(A11yRuntime, EveryFrameWithAClientPushesTheTree) {
    A11yHarness h(panel);
    h.run({[](State&) {}});
    ASSERT_TRUE(h.client);
    const std::vector<TreeUpdate> updates = h.client->take_updates();
    // One frame was drawn: the first; nothing changed after it.
    ASSERT_EQ(h.redraws, 1);
    ASSERT_EQ(updates.size(), 1u);
    const TreeUpdate& tree = updates.front();
    EXPECT_EQ(node(tree, kButton).role, access::Role::Button);
    // The button container has no aria label or text of its own, so it gets no label; the text
    // belongs to its child.
    EXPECT_EQ(node(tree, kButton).label, std::nullopt);
    EXPECT_EQ(node(tree, kButtonText).label, "pulsado 0");
    // The button offers Click because its one clickable child is its target; the text child offers
    // none.
    EXPECT_TRUE(offers(node(tree, kButton), Action::Click));
    EXPECT_FALSE(offers(node(tree, kButtonText), Action::Click));
    EXPECT_TRUE(offers(node(tree, kFocusable), Action::Focus));
}

TEST(A11yRuntime, ClientRequestsThroughTheLoop) {
    A11yHarness h(panel);
    h.run({
        [&](State&) { h.client->request_action(kButton, Action::Click); },
        [&](State&) { h.client->request_action(kFocusable, Action::Focus); },
        [&](State&) { h.client->request_initial_tree(); },
    });
    // The click on the button runs its child's message, and the Focus request sets the state's
    // focus to that node's id, 42.
    EXPECT_EQ(InputApp::updates, (std::vector<std::string>{"child@0"}));
    EXPECT_EQ(h.state().focus, 42u);
    const std::vector<TreeUpdate> updates = h.client->take_updates();
    // The first frame, the frame after the click, the frame after the focus,
    // and the initial tree pushed from the cache without a frame.
    EXPECT_EQ(h.redraws, 3);
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(node(updates[1], kButtonText).label, "pulsado 1");
    // The click frame keeps focus on the window node; the focus moves to kFocusable only after the
    // Focus request.
    EXPECT_EQ(updates[1].focus, 1u);
    EXPECT_EQ(updates[2].focus, kFocusable);
    // The initial tree comes from the focus frame's cache, so it equals that frame's update.
    EXPECT_EQ(updates[3], updates[2]);
}

TEST(A11yRuntime, InitialTreeWithoutACacheDrawsAFrameThatPushesIt) {
    A11yHarness h(panel);
    h.run({
        [&](State& state) {
            // Dropping the cache first means the request cannot be answered from it, so a second
            // frame is drawn and its push is the second update.
            state.invalidar_render();
            h.client->request_initial_tree();
        },
    });
    EXPECT_EQ(h.redraws, 2);
    EXPECT_EQ(h.client->take_updates().size(), 2u);
}

TEST(A11yRuntime, ActionsApplyOnlyToNodesOfTheCurrentFrame) {
    A11yHarness h(panel);
    h.run();
    State& state = h.state();
    ASSERT_TRUE(state.render_cache);

    struct Row {
        const char* name;
        NodeId target;
        access::Action action;
    };
    // Each row must change nothing: the window node 1, ids outside 1000 to 1006, a node with no
    // click target, and the other actions on these nodes.
    const Row ignored[] = {
        {"root", 1, access::Action::Click},
        {"999", 999, access::Action::Click},
        {"past the end", 1007, access::Action::Click},
        {"far past the end", ~NodeId{0}, access::Action::Focus},
        {"no click target", kPlain, access::Action::Click},
        {"blur", kFocusable, access::Action::Blur},
        {"expand", kButton, access::Action::Expand},
        {"set value", kButton, access::Action::SetValue},
        {"collapse", kButton, access::Action::Collapse},
        {"scroll", kButton, access::Action::ScrollIntoView},
    };
    for (const Row& row : ignored) {
        SCOPED_TRACE(row.name);
        handle_a11y_event(state, h.handle(), request_action(row.target, row.action));
        EXPECT_TRUE(InputApp::updates.empty());
        EXPECT_TRUE(state.render_cache.has_value());
        EXPECT_EQ(state.focus, std::nullopt);
    }
    // Deactivation also leaves the cache in place.
    handle_a11y_event(state, h.handle(), R{kWindow, R::Deactivated{}});
    EXPECT_TRUE(state.render_cache.has_value());

    handle_a11y_event(state, h.handle(), request_action(kPositional, access::Action::Click));
    // The message reaches the model, and handling it drops the render cache until the next frame.
    EXPECT_EQ(state.model->seen, (std::vector<std::string>{"at 20 15"}));
    EXPECT_FALSE(state.render_cache);
    // After a message and before the next frame: no cache, nothing happens.
    handle_a11y_event(state, h.handle(), request_action(kButton, access::Action::Click));
    handle_a11y_event(state, h.handle(), request_action(kFocusable, access::Action::Focus));
    EXPECT_EQ(state.model->seen.size(), 1u);
    EXPECT_EQ(state.focus, std::nullopt);
}

TEST(A11yRuntime, FocusOnANodeWithoutFocusIdClearsTheFocus) {
    A11yHarness h(panel);
    h.run();
    State& state = h.state();
    // A Focus request sets the state's focus to the node's id and drops the cache, as a message
    // does.
    handle_a11y_event(state, h.handle(), request_action(kFocusable, access::Action::Focus));
    EXPECT_EQ(state.focus, 42u);
    EXPECT_FALSE(state.render_cache);
    // Rebuild the cache as a press would, then focus a node without an id.
    ensure_hit_cache(state);
    ASSERT_TRUE(state.render_cache);
    // kPlain has no focus id, so focusing it clears the focus instead of leaving 42.
    handle_a11y_event(state, h.handle(), request_action(kPlain, access::Action::Focus));
    EXPECT_EQ(state.focus, std::nullopt);
}

TEST(A11yRuntime, WithoutAClientAPushBuildsNothing) {
    // No client is attached, so the frames draw with no one to receive a tree.
    A11yHarness h(panel, A11yHarness::Client::detached);
    h.run();
    State& state = h.state();
    ASSERT_TRUE(state.render_cache);

    // The counts are per thread, so only allocations made on this thread during the push are
    // measured.
    const suite::testing::AllocationCounts before = suite::testing::thread_counts();
    push_a11y_tree(state);
    EXPECT_EQ((suite::testing::thread_counts() - before).allocations, 0u);

    h.attach(state);
    const suite::testing::AllocationCounts attached = suite::testing::thread_counts();
    // With a client, the same push builds the tree, so it allocates, and the client receives that
    // one update.
    push_a11y_tree(state);
    EXPECT_GT((suite::testing::thread_counts() - attached).allocations, 0u);
    EXPECT_EQ(h.client->take_updates().size(), 1u);

    state.invalidar_render();
    // Without a render cache there is nothing to push, even with a client attached.
    push_a11y_tree(state);
    EXPECT_TRUE(h.client->take_updates().empty());
}

}  // namespace
}  // namespace vossmer::ui
