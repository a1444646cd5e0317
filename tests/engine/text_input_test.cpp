// The text field model: its limit counted in 16-bit text units without splitting a character,
// control characters dropped from typed or pasted text, and confirming apart from leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets.hpp"

namespace {

// The limit is in 16-bit units, with 0 meaning none, while typed and kept are UTF-8 bytes; byte
// lengths and limits therefore differ as soon as a row leaves ASCII.
struct LimitCase {
  const char* name;
  std::size_t limit;
  const char* typed;
  const char* kept;
};

class TextInputLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TextInputLimit, KeepsWholeCharactersUpToTheLimit) {
  platform::TextInput input;
  // Set before the text, so that it is in force when set_text cuts its input.
  input.character_limit = GetParam().limit;
  input.set_text(GetParam().typed);
  EXPECT_EQ(input.text, GetParam().kept);
}

// In AnAstralCharacterIsNotSplit, "ab" takes 2 units and the next character needs 2 more; 4 is
// over the limit of 3, so the character is dropped whole and one unit stays unused. The literal
// holding \x7F is broken before "d" because a hex escape takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, TextInputLimit,
    ::testing::Values(LimitCase{"NoLimit", 0, "abcdefgh", "abcdefgh"},
                      LimitCase{"Letters", 4, "abcdef", "abcd"},
                      LimitCase{"TwoByteLettersCountOne", 3, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                                "\xC3\xA9\xC3\xA9\xC3\xA9"},
                      LimitCase{"AstralCharactersCountTwo", 4,
                                "\xF0\x9F\x83\x8F\xF0\x9F\x83\x8F\xF0\x9F\x83\x8F",
                                "\xF0\x9F\x83\x8F\xF0\x9F\x83\x8F"},
                      LimitCase{"AnAstralCharacterIsNotSplit", 3, "ab\xF0\x9F\x83\x8F", "ab"},
                      LimitCase{"ControlCharactersDropped", 0,
                                "a\nb\tc\r\x7F"
                                "d",
                                "abcd"}),
    [](const ::testing::TestParamInfo<LimitCase>& param_info) { return std::string(param_info.param.name); });

TEST(TextInput, Utf16LengthCountsUnits) {
  EXPECT_EQ(platform::utf16_length(""), 0U);
  EXPECT_EQ(platform::utf16_length("abc"), 3U);
  // A two-byte and a three-byte sequence, each one unit: 5 bytes give 2.
  EXPECT_EQ(platform::utf16_length("\xC3\xA9\xE2\x82\xAC"), 2U);
  // The four-byte sequence counts 2 and the letter 1. The literal is split because "a" would
  // otherwise be read as part of the escape.
  EXPECT_EQ(platform::utf16_length("\xF0\x9F\x83\x8F"
                                   "a"),
            3U);
}

// Each listener list has its own record, so a notice sent to the wrong list, or sent twice, shows
// up as a wrong vector at the end.
TEST(TextInput, ConfirmingAndLeavingNotifyTheirOwnListeners) {
  platform::TextInput input;
  std::vector<std::string> changed;
  std::vector<std::string> left;
  std::vector<std::string> confirmed;
  input.on_value_changed.push_back([&](const std::string& text) { changed.push_back(text); });
  input.on_end_edit.push_back([&](const std::string& text) { left.push_back(text); });
  input.on_submit.push_back([&](const std::string& text) { confirmed.push_back(text); });
  input.set_text("Abcd");
  input.set_text("Abcd");  // unchanged: no notice
  input.submit();
  input.end_edit();
  // One entry for two set_text calls: the second brought the same text.
  EXPECT_EQ(changed, std::vector<std::string>{"Abcd"});
  EXPECT_EQ(confirmed, std::vector<std::string>{"Abcd"});
  EXPECT_EQ(left, std::vector<std::string>{"Abcd"});
}

}  // namespace
