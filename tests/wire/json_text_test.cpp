// JSON written as text must be the library's own text to the byte: strings of every kind of
// character, integers at their limits, and the success envelope around data.
#include "wire/json_text.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "wire/envelope.hpp"
#include "wire/json_fields.hpp"

namespace wire {
namespace {

using nlohmann::json;

TEST(WireJsonText, StringsAreWrittenAsTheLibraryWritesThem) {
  // The explicit length 12 keeps the text after the NUL, where a plain literal would end. The last
  // three cases are malformed UTF-8, on which the library's default dump throws, so dump_json has
  // to produce text for them as well.
  const std::vector<std::string> cases{
      "",
      "Anna",
      "NXC01",
      "A1B2C3D4E5F60718",
      "with space and ~!@#$%^&*()_+{}|:<>?",
      "quote \" inside",
      "back\\slash",
      "solidus / stays",
      "tab\tnew line\ncarriage\rbell\x07 form\f backspace\b",
      std::string("nul \0 inside", 12),
      "\x1f unit separator and \x7f delete",
      "Zo\xc3\xab, \xe6\x97\xa5\xe6\x9c\xac, \xf0\x9f\x8e\x89",
      "bad \xff byte",
      "cut \xe6\x97 short",
      "lone \x80 continuation",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    // Starting from a filled string shows that the function appends and leaves earlier content
    // alone.
    std::string out = "prefix:";
    append_json_string(out, text);
    EXPECT_EQ(out, "prefix:" + dump_json(json(text)));
  }
}

TEST(WireJsonText, IntegersAreWrittenAsTheLibraryWritesThem) {
  // The unsigned 32-bit maximum, 4294967295, needs the 64-bit path. The 64-bit minimum has no
  // positive counterpart, so code that negates before writing digits would overflow on it.
  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1}, std::int64_t{1234567890},
        std::int64_t{std::numeric_limits<std::int32_t>::min()},
        std::int64_t{std::numeric_limits<std::int32_t>::max()},
        std::int64_t{std::numeric_limits<std::uint32_t>::max()}, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    append_json_integer(out, value);
    EXPECT_EQ(out, dump_json(json(value)));
  }
}

TEST(WireJsonText, SuccessBodyInPlaceIsTheEnvelope) {
  for (const json& data : {json::object(), json{{"Leaderboard", json::array()}, {"Version", 0}},
                           json{{"DisplayName", "Anna \"A\""}}}) {
    std::string body;
    // The calls must come in this order, with exactly one JSON value appended between them. The
    // comparison is on raw text, so spacing and key order count here.
    begin_success_body(body);
    body += dump_json(data);
    end_success_body(body);
    EXPECT_EQ(body, success_body(data));
  }
}

}  // namespace
}  // namespace wire
