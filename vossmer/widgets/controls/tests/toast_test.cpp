// Toasts: the constructors, the kinds' looks, the stack's place in windows
// of several sizes, and the card's tree, animation and dismiss message.

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vossmer-controls/toast.hpp"

namespace vossmer::controls {
namespace {

using namespace std::chrono_literals;
using testing::Dismissed;
using testing::Laid;
using testing::Msg;
using testing::Pressed;

// A fixed instant, so expiry times compare exactly: kNow + 3 s.
const Toast::Clock::time_point kNow{std::chrono::seconds(1000)};

// The stack view, with a dismiss callback that wraps the toast's id in Dismissed.
Laid stack(const std::vector<Toast>& toasts, float width, float height) {
    return Laid(toast_stack_view<Msg>(toasts, [](std::uint64_t id) { return Msg(Dismissed{id}); }), width,
                height);
}

// n info toasts with ids from 100 upward, each living 4 s from kNow.
std::vector<Toast> toasts(std::size_t n) {
    std::vector<Toast> list;
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(Toast::info(100 + i, "aviso " + std::to_string(i), 4s, kNow));
    return list;
}

// Each constructor sets its kind, an expiry at the given time plus the duration, and no actions.
TEST(ToastTest, ConstructorsSetKindAndExpiry) {
    struct Row {
        Toast toast;
        ToastKind kind;
    };
    const Row rows[] = {
        {Toast::info(1, "uno", 3s, kNow), ToastKind::Info},
        {Toast::success(2, "dos", 3s, kNow), ToastKind::Success},
        {Toast::error(3, "tres", 3s, kNow), ToastKind::Error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toast.message);
        EXPECT_EQ(row.toast.kind, row.kind);
        EXPECT_EQ(row.toast.expires_at, kNow + 3s);
        EXPECT_TRUE(row.toast.actions.empty());
    }
    // Without a time, the constructor reads the clock, so only a lower bound can be checked.
    const auto before = Toast::Clock::now();
    EXPECT_GE(Toast::info(9, "ahora", 2s).expires_at, before + 2s);
}

// Besides the colours, the rows pin the icon enum's numeric values, so renumbering icons::Icon
// fails here.
TEST(ToastTest, KindsHaveTheirColoursAndIcons) {
    struct Row {
        ToastKind kind;
        theme::Rgba card, accent;
        icons::Icon icon;
        int icon_number;
    };
    const Row rows[] = {
        {ToastKind::Info, theme::rgba8(28, 56, 88, 245), theme::rgba8(180, 220, 250, 255), icons::Icon::info,
         17},
        {ToastKind::Success, theme::rgba8(28, 72, 44, 245), theme::rgba8(180, 240, 200, 255),
         icons::Icon::check, 8},
        {ToastKind::Warning, theme::rgba8(88, 64, 20, 245), theme::rgba8(250, 220, 160, 255),
         icons::Icon::warning, 18},
        {ToastKind::Error, theme::rgba8(96, 32, 32, 245), theme::rgba8(250, 200, 200, 255),
         icons::Icon::error, 19},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        const ToastLook look = toast_look(row.kind);
        EXPECT_EQ(look.card, row.card);
        EXPECT_EQ(look.accent, row.accent);
        EXPECT_EQ(look.icon, row.icon);
        EXPECT_EQ(static_cast<int>(look.icon), row.icon_number);
    }
}

// The column is 320 wide and sits 16 px from the right and bottom edges: 1120 − 320 − 16 = 784.
// Cards are 44 tall with 8 px between them, so three take 148 and start at 720 − 16 − 148 = 556.
// Below 352 (320 plus two margins), x stays at 16. Six cards take 304, more than 200 − 32, so y
// stays at 16 and the column runs past the window's bottom.
TEST(ToastStackTest, ColumnSitsInTheLowerRightCorner) {
    struct Row {
        const char* what;
        std::size_t count;
        float width, height;
        compositor::Rect column;
    };
    const Row rows[] = {
        {"none: height 0", 0, 1120, 720, {784, 704, 320, 0}},
        {"one", 1, 1120, 720, {784, 660, 320, 44}},
        {"three", 3, 1120, 720, {784, 556, 320, 148}},
        {"narrower than 352: x 16", 2, 300, 720, {16, 608, 320, 96}},
        {"taller than the window: y 16", 6, 1120, 200, {784, 16, 320, 304}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Laid laid = stack(toasts(row.count), row.width, row.height);
        // The layer covers the window yet has no click and no background, so it neither answers
        // presses nor dims the window.
        EXPECT_EQ(laid.rect(1), (compositor::Rect{0, 0, row.width, row.height})) << "the layer";
        EXPECT_FALSE(laid.node(1).on_click.has_value());
        EXPECT_FALSE(laid.node(1).background.has_value());
        EXPECT_EQ(laid.rect(2), row.column) << "the column";
        std::size_t cards = 0;
        // Cards start at node 3, after the layer and the column; subtree_end skips each card's
        // children to reach the next card.
        for (std::size_t i = 3; i < laid.size(); i = laid.node(i).subtree_end) {
            EXPECT_EQ(laid.rect(i), (compositor::Rect{row.column.x, row.column.y + 52 * cards, 320, 44}));
            ++cards;
        }
        EXPECT_EQ(cards, row.count);
    }
}

// A card alone in a 320 by 44 window.
TEST(ToastCardTest, TreeAnimationAndDismiss) {
    const Toast toast = Toast::success(42, "Guardado", 3s, kNow);
    const Laid laid(single_toast_view<Msg>(toast, Dismissed{42}, {}), 320, 44);
    // card, stripe, icon box, icon, text box, message
    ASSERT_EQ(laid.size(), 7u);
    const auto& card = laid.node(1);
    const ToastLook look = toast_look(ToastKind::Success);
    EXPECT_EQ(card.background, to_raster(look.card));
    EXPECT_EQ(card.radius, 8.0);
    EXPECT_EQ(card.rare().shadow, toast_shadow());
    EXPECT_EQ(testing::role_of(card), compositor::Role::alert);
    EXPECT_EQ(testing::label_of(card), "Guardado");
    // The animation is keyed by the toast id, runs for 160 ms, and plays both on entry and on
    // exit.
    ASSERT_TRUE(card.rare().anim.has_value());
    EXPECT_EQ(card.rare().anim->key, 42u);
    EXPECT_EQ(card.rare().anim->duration, 160ms);
    EXPECT_TRUE(card.rare().anim->enter);
    EXPECT_TRUE(card.rare().anim->exit);

    EXPECT_EQ(laid.rect(2), (compositor::Rect{0, 0, 3, 44})) << "stripe";
    EXPECT_EQ(laid.node(2).background, to_raster(look.accent));
    // The icon box's x is the 3 px stripe plus 10; its y is (44 − 24) / 2 = 10.
    EXPECT_EQ(laid.rect(3), (compositor::Rect{13, 10, 24, 24})) << "icon box";
    EXPECT_EQ(laid.rect(4), laid.rect(3)) << "the icon fills its box";
    // The text box's x is 13 + 24 + 10 = 47; its width of 261 leaves 12 px at the card's right.
    EXPECT_EQ(laid.rect(5), (compositor::Rect{47, 0, 261, 44})) << "text box";
    EXPECT_FALSE(laid.node(5).text.has_value());
    // The message spans the box's width, as tall as its lines (the screen
    // goldens show them measured), centred vertically like the icon beside it.
    const compositor::Rect message = laid.rect(6);
    EXPECT_EQ(message.x, 47.0f);
    EXPECT_EQ(message.w, 261.0f);
    EXPECT_LT(message.h, 44.0f);
    EXPECT_FLOAT_EQ(message.y + message.h / 2, 22.0f);
    EXPECT_EQ(laid.node(6).text->text, "Guardado");
    EXPECT_EQ(laid.node(6).text->color, to_raster(look.accent));
    EXPECT_EQ(laid.node(6).text->size, 12.0f);
    EXPECT_EQ(laid.node(6).text->align, text::TextAlignment::Start);

    // One click on the card gives one dismiss message: no other node answers a press.
    std::vector<Msg> clicks;
    // Every node is checked: only the card answers a click, and no node carries slot bits outside
    // those of SlotSet{1u}.
    for (std::size_t i = 1; i < laid.size(); ++i) {
        if (laid.node(i).on_click) clicks.push_back(*laid.node(i).on_click);
        EXPECT_EQ(laid.node(i).slots.bits & ~compositor::SlotSet{1u}.bits, 0u) << "node " << i;
    }
    EXPECT_EQ(clicks, std::vector<Msg>{Dismissed{42}});
}

// Two actions add two button nodes, 7 and 8, after the seven of the plain card. Each sends its own
// message in the order given, and the card still sends the dismiss.
TEST(ToastCardTest, ActionButtonsSendTheirOwnMessages) {
    std::vector<std::pair<std::string, Msg>> actions;
    actions.emplace_back("Deshacer", Pressed{1});
    actions.emplace_back("Ver", Pressed{2});
    const Laid laid(
        single_toast_view<Msg>(Toast::info(7, "Borrado", 3s, kNow), Dismissed{7}, std::move(actions)), 400,
        44);
    ASSERT_EQ(laid.size(), 9u);
    EXPECT_EQ(laid.node(1).on_click, Msg(Dismissed{7}));
    for (std::size_t i : {7u, 8u}) {
        SCOPED_TRACE(i);
        // Node 7 gives Pressed{1} and node 8 gives Pressed{2}.
        EXPECT_EQ(laid.node(i).on_click, Msg(Pressed{static_cast<int>(i) - 6}));
        EXPECT_EQ(laid.node(i).radius, 6.0);
        EXPECT_EQ(laid.node(i).background, (raster::Color{1, 1, 1, 30.0f / 255.0f}));
        EXPECT_EQ(laid.node(i).text->size, 11.0f);
        EXPECT_EQ(laid.rect(i).h, 26.0f);
    }
}

// The kind is changed after construction, and the card follows the field. Through the stack, the
// card at node 3 and the stripe at node 4 take the Warning row's colours, while the dismiss
// message and animation key follow the id 3.
TEST(ToastCardTest, AWarningCardIsAmber) {
    Toast toast = Toast::info(3, "Cuidado", 3s, kNow);
    toast.kind = ToastKind::Warning;
    const Laid laid = stack({toast}, 800, 600);
    const auto& card = laid.node(3);
    EXPECT_EQ(card.background, to_raster(theme::rgba8(88, 64, 20, 245)));
    EXPECT_EQ(laid.node(4).background, to_raster(theme::rgba8(250, 220, 160, 255)));
    EXPECT_EQ(card.on_click, Msg(Dismissed{3}));
    EXPECT_EQ(card.rare().anim->key, 3u);
}

}  // namespace
}  // namespace vossmer::controls
