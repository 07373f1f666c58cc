/*
 * Checks the fixed key ids and their round trip, that key events copy as independent values, and
 * that IME events compare by all their fields.
 */
#include <vossmer-input/key_event.hpp>

#include <gtest/gtest.h>

namespace {

using namespace vossmer::input;

TEST(NamedKey, IdsAreStableAndOutOfRangeIsOther) {
    // Samples both ends of the range, 0 and 32, plus ids in between.
    const std::pair<NamedKey, int> table[] = {
        {NamedKey::Enter, 0},      {NamedKey::Escape, 1},     {NamedKey::Delete, 5},
        {NamedKey::Home, 7},       {NamedKey::End, 8},        {NamedKey::ArrowUp, 11},
        {NamedKey::ArrowDown, 12}, {NamedKey::ArrowLeft, 13}, {NamedKey::ArrowRight, 14},
        {NamedKey::CapsLock, 19},  {NamedKey::F1, 20},        {NamedKey::F12, 31},
        {NamedKey::Other, 32},
    };
    for (const auto& [key, expected] : table) {
        SCOPED_TRACE(to_string(key));
        EXPECT_EQ(id(key), expected);
        EXPECT_EQ(named_key_from_id(static_cast<std::uint8_t>(expected)), key);
    }
    // 33 is the first id past Other and 255 is the largest uint8_t; both must fall back to Other.
    EXPECT_EQ(named_key_from_id(33), NamedKey::Other);
    EXPECT_EQ(named_key_from_id(255), NamedKey::Other);
    EXPECT_EQ(to_string(NamedKey::F12), "F12");
    EXPECT_EQ(to_string(NamedKey::PageDown), "PageDown");
}

TEST(KeyEvent, CopiesOwnTheirTexts) {
    KeyEvent original{.key = Key::character("ñ"), .text = "ñ", .shift = true};
    KeyEvent copy = original;
    ASSERT_NE(copy.key.character(), nullptr);
    // Different addresses show that the copy holds its own strings rather than sharing the
    // original's.
    EXPECT_NE(copy.key.character(), original.key.character());
    EXPECT_NE(copy.text->data(), original.text->data());
    // Changing the original afterwards must leave the copy's key and text as they were.
    original.text->assign("x");
    original.key = Key::named(NamedKey::Enter);
    EXPECT_EQ(*copy.key.character(), "ñ");
    EXPECT_EQ(copy.text, "ñ");
    EXPECT_TRUE(copy.shift);
    EXPECT_FALSE(copy.ctrl || copy.alt || copy.meta || copy.released || copy.repeat);

    EXPECT_TRUE(original.key.is(NamedKey::Enter));
    EXPECT_EQ(original.key.character(), nullptr);
    EXPECT_FALSE(copy.key.named().has_value());
    EXPECT_TRUE(copy.key.is_character("ñ"));
    // A default-built Key is the named key Other.
    EXPECT_TRUE(Key().is(NamedKey::Other));
}

TEST(ImeEvent, PreeditCarriesAnOptionalByteRange) {
    const ImeEvent with = ImePreedit{"かな", std::pair<std::size_t, std::size_t>{0, 3}};
    const ImeEvent without = ImePreedit{"かな", std::nullopt};
    // Equality includes the optional cursor, so the same text with and without a range differs.
    EXPECT_NE(with, without);
    EXPECT_EQ(std::get<ImePreedit>(with).cursor->second, 3u);
    EXPECT_EQ(ImeEvent(ImeCommit{"a"}), ImeEvent(ImeCommit{"a"}));
}

}  // namespace
