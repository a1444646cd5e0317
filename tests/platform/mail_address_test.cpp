// Mailbox reading by RFC 5322's grammar: the forms it accepts with the address and display name
// they give, the texts it refuses, views that end inside a larger buffer, and long inputs.
#include "platform/mail_address.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// Parses a copy of text in a heap block of exactly its size, so that under AddressSanitizer a
// read past the view's end is a finding rather than a look at the caller's next bytes.
std::optional<platform::MailAddress> parse_exact(std::string_view text) {
  // An empty text still gets a block here: a new array of length zero has a non-null pointer, so
  // the view below is well formed with size 0.
  const auto block = std::make_unique<char[]>(text.size());
  // A default-made view may have a null data pointer, and memcpy must not be given one even for
  // zero bytes, hence the check.
  if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
  // The block is freed when this function returns, so the tests can read the result only if
  // MailAddress holds its own strings. A version holding views into the input would leave them
  // dangling here.
  return platform::parse_mailbox(std::string_view(block.get(), text.size()));
}

// One text that must parse, with what it must give. The name ends up in the gtest test name, so it
// has to be unique in its table and made of letters, digits and underscores.
struct AcceptCase {
  const char* name;
  std::string text;
  // The address in its reduced form: comments, outer blanks and fold line ends are gone, while
  // quotes, brackets and backslashes stay. The test also feeds it back in as input, so it must
  // itself be a valid mailbox.
  std::string address;
  // Empty both when the text has no name and when the name is an empty quoted string; the result
  // does not tell the two apart.
  std::string display_name;
};

// gtest finds this overload by the argument's namespace, so it must stay beside the struct.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class MailboxAccepted : public ::testing::TestWithParam<AcceptCase> {};

// Parses three times: the text as given, then the expected address bare and in angle brackets. The
// second and third show that the reduced form is stable. For FoldInsideQuotes the input holds CRLF
// and a space inside the quotes, the address keeps just the space, and parsing that address gives
// it back unchanged with an empty name.
TEST_P(MailboxAccepted, GivesTheAddressWithoutCfwsAndTheFoldedName) {
  const AcceptCase& c = GetParam();
  const auto parsed = parse_exact(c.text);
  // Has to be an ASSERT: it leaves the test on failure, where an EXPECT would go on to dereference
  // an empty optional.
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->address, c.address);
  EXPECT_EQ(parsed->display_name, c.display_name);
  // The address alone is an bare-address again, bare and between angle brackets.
  EXPECT_EQ(parse_exact(c.address), (platform::MailAddress{c.address, ""}));
  EXPECT_EQ(parse_exact("<" + c.address + ">"), (platform::MailAddress{c.address, ""}));
}

// Names and addresses treat the same characters differently. A quoted local part keeps its quotes
// and backslashes, but a quoted display name loses them: the words "Doe, \"Jane\"" in quotes give
// Doe, "Jane". Between words a run of blanks, comments and folds becomes one space, so Jane(x)Doe
// gives Jane Doe, while Jane"Q"Doe has nothing between its words and gives JaneQDoe. Blanks inside
// quotes are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, MailboxAccepted,
    ::testing::Values(
        // Bare bare addresses with dot-atoms on both sides.
        AcceptCase{"Plain", "jane@example.com", "jane@example.com", ""},
        AcceptCase{"DotsInside", "john.q.public@mail.example.com", "john.q.public@mail.example.com", ""},
        AcceptCase{"EveryAtextSymbol", "!#$%&'*+-/=?^_`{|}~@example.com", "!#$%&'*+-/=?^_`{|}~@example.com",
                   ""},
        AcceptCase{"SingleLabelDomain", "postmaster@localhost", "postmaster@localhost", ""},
        AcceptCase{"LeadingAndTrailingBlanks", "  \tjane@example.com \t ", "jane@example.com", ""},
        AcceptCase{"BlanksAroundTheAt", "jane \t@\t example.com", "jane@example.com", ""},
        // Quoted local parts keep their quotes and quoted-pairs as written.
        AcceptCase{"QuotedWithSpace", R"("john doe"@example.com)", R"("john doe"@example.com)", ""},
        AcceptCase{"QuotedPairs", R"("john\"doe\\"@example.com)", R"("john\"doe\\"@example.com)", ""},
        AcceptCase{"QuotedPairOfBlank", "\"a\\ b\\\tc\"@example.com", "\"a\\ b\\\tc\"@example.com", ""},
        AcceptCase{"QuotedDelimiters", R"("a@b<c>(d),;:[].."@example.com)",
                   R"("a@b<c>(d),;:[].."@example.com)", ""},
        AcceptCase{"EmptyQuoted", R"(""@example.com)", R"(""@example.com)", ""},
        AcceptCase{"QuotedWithBlanksAround", R"(  " john "  @example.com)", R"(" john "@example.com)", ""},
        AcceptCase{"FoldInsideQuotes", "\"john\r\n doe\"@example.com", "\"john doe\"@example.com", ""},
        // Domain literals keep their brackets and dtext as written.
        AcceptCase{"LiteralIPv4", "jane@[192.168.0.1]", "jane@[192.168.0.1]", ""},
        AcceptCase{"LiteralIPv6", "jane@[IPv6:2001:db8::1]", "jane@[IPv6:2001:db8::1]", ""},
        AcceptCase{"EmptyLiteral", "jane@[]", "jane@[]", ""},
        AcceptCase{"LiteralWithBlanks", "jane@[ 1.2.3.4 ]", "jane@[ 1.2.3.4 ]", ""},
        AcceptCase{"FoldInsideLiteral", "jane@[1.2.3.4\r\n ]", "jane@[1.2.3.4 ]", ""},
        AcceptCase{"QuotedAtLiteral", R"("j d"@[1.2.3.4])", R"("j d"@[1.2.3.4])", ""},
        // Comments wherever CFWS may stand, dropped from the address.
        AcceptCase{"CommentsEverywhere", "(a) jane (b) @ (c) example.com (d)", "jane@example.com", ""},
        AcceptCase{"CommentsTouchingTokens", "(a)jane(b)@(c)example.com(d)", "jane@example.com", ""},
        AcceptCase{"CommentsBackToBack", "(a)(b) (c)jane@example.com", "jane@example.com", ""},
        AcceptCase{"NestedComments", "jane@example.com (one (two (three)) four)", "jane@example.com", ""},
        AcceptCase{"QuotedPairsInComment", R"(jane(\(\)\\)@example.com)", "jane@example.com", ""},
        AcceptCase{"DelimitersInComment", "jane@example.com (\"<@>\" [x], y; z:)", "jane@example.com", ""},
        AcceptCase{"EmptyComment", "jane@example.com ()", "jane@example.com", ""},
        // Folding: CRLF followed by WSP, one per FWS.
        AcceptCase{"FoldBefore", "\r\n jane@example.com", "jane@example.com", ""},
        AcceptCase{"FoldAfter", "jane@example.com\r\n\t(note)", "jane@example.com", ""},
        AcceptCase{"FoldInsideComment", "jane@example.com (a\r\n b)", "jane@example.com", ""},
        AcceptCase{"FoldsBetweenComments", "jane@example.com (a)\r\n (b) \r\n (c)\r\n ", "jane@example.com",
                   ""},
        AcceptCase{"FoldsAroundTheAt", "jane\r\n @\r\n example.com", "jane@example.com", ""},
        // Name-addrs: the display name's words with each CFWS run folded into one space.
        AcceptCase{"QuotedName", R"("Jane Doe" <jane@example.com>)", "jane@example.com", "Jane Doe"},
        AcceptCase{"AtomName", "Jane <jane@example.com>", "jane@example.com", "Jane"},
        AcceptCase{"AtomsName", "Jane Q Doe<jane@example.com>", "jane@example.com", "Jane Q Doe"},
        AcceptCase{"NameBlanksFolded", "  Jane \t (middle) Q\r\n  Doe  <jane@example.com>  ",
                   "jane@example.com", "Jane Q Doe"},
        AcceptCase{"CommentSeparatesWords", "Jane(x)Doe <jane@example.com>", "jane@example.com", "Jane Doe"},
        AcceptCase{"WordsTouching", R"(Jane"Q"Doe <jane@example.com>)", "jane@example.com", "JaneQDoe"},
        AcceptCase{"QuotedNameUnescaped", R"("Doe, \"Jane\"" <jane@example.com>)", "jane@example.com",
                   R"(Doe, "Jane")"},
        AcceptCase{"QuotedNameKeepsInnerBlanks", R"("  Jane  " <jane@example.com>)", "jane@example.com",
                   "  Jane  "},
        AcceptCase{"QuotedNameUnfolded", "\"Jane\r\n Doe\" <jane@example.com>", "jane@example.com",
                   "Jane Doe"},
        AcceptCase{"EmptyQuotedName", R"("" <jane@example.com>)", "jane@example.com", ""},
        AcceptCase{"AngleOnly", "<jane@example.com>", "jane@example.com", ""},
        AcceptCase{"AngleWithBlanksAround", "  <jane@example.com>  ", "jane@example.com", ""},
        AcceptCase{"CfwsInsideAngle", "< (c) jane @ example.com (d) >", "jane@example.com", ""},
        AcceptCase{"QuotedAndLiteralInAngle", R"(Jane <"j d"@[IPv6:::1]>)", R"("j d"@[IPv6:::1])", "Jane"},
        // Two [CFWS] meet between words and before "<": one run there may hold two folds.
        AcceptCase{"TwoFoldsBetweenWords", "Jane \r\n \r\n Doe <jane@example.com>", "jane@example.com",
                   "Jane Doe"},
        AcceptCase{"TwoFoldsBeforeAngle", "Jane \r\n \r\n <jane@example.com>", "jane@example.com", "Jane"}),
    [](const ::testing::TestParamInfo<AcceptCase>& param_info) {
      // Ends each test's name with the case name, as in Plain, where gtest would otherwise put the
      // case's index. A filter on a name then keeps working when cases are added or moved.
      return std::string(param_info.param.name);
    });

// One text that must give no result. There is no expected reason, because a refusal is a plain
// nullopt.
struct RefuseCase {
  const char* name;
  std::string text;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

// A fixture of its own because a gtest parameter suite has one parameter type and this one takes
// RefuseCase.
class MailboxRefused : public ::testing::TestWithParam<RefuseCase> {};

// Comparing the whole optional with nullopt means that a refused text must not leave a partial
// address behind, and a wrong acceptance shows up as a failure.
TEST_P(MailboxRefused, GivesNothing) { EXPECT_EQ(parse_exact(GetParam().text), std::nullopt); }

// Several texts differ from an accepted one by a single step. Two folds between words pass, as one
// belongs to the blanks after the first word and one to those before the second; a third fold has
// no place left. With (c) between two double folds, only one of the doubles can lie on that
// border, so the other is refused. In Utf8InDomain the literal is split because the c of cher is a
// hex digit and would be read as part of the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Table, MailboxRefused,
    ::testing::Values(
        // Nothing, or pieces missing.
        RefuseCase{"Empty", ""}, RefuseCase{"OnlyBlanks", "  \t "},
        RefuseCase{"OnlyComment", "(jane@example.com)"}, RefuseCase{"NoAt", "jane.example.com"},
        RefuseCase{"NoLocalPart", "@example.com"}, RefuseCase{"NoDomain", "jane@"}, RefuseCase{"OnlyAt", "@"},
        RefuseCase{"TwoAts", "jane@doe@example.com"}, RefuseCase{"DoubleAt", "jane@@example.com"},
        RefuseCase{"EmptyAngle", "<>"}, RefuseCase{"NameWithEmptyAngle", "Jane <>"},
        RefuseCase{"NameWithoutAngle", "Jane jane@example.com"}, RefuseCase{"NameOnly", "Jane Doe"},
        RefuseCase{"AngleWithoutDomain", "<jane@>"},
        // Dots at the edges or doubled.
        RefuseCase{"LocalLeadingDot", ".jane@example.com"},
        RefuseCase{"LocalTrailingDot", "jane.@example.com"},
        RefuseCase{"LocalDoubleDot", "ja..ne@example.com"}, RefuseCase{"LocalOnlyDot", ".@example.com"},
        RefuseCase{"DomainLeadingDot", "jane@.example.com"},
        RefuseCase{"DomainTrailingDot", "jane@example.com."},
        RefuseCase{"DomainDoubleDot", "jane@example..com"}, RefuseCase{"DomainOnlyDot", "jane@."},
        RefuseCase{"DotInAngleLocal", "<jane.@example.com>"},
        // The obsolete forms of section 4.
        RefuseCase{"ObsLocalPartBlanks", "jane . doe@example.com"},
        RefuseCase{"ObsLocalPartComment", "jane.(c)doe@example.com"},
        RefuseCase{"ObsLocalPartWords", R"(jane."doe"@example.com)"},
        RefuseCase{"ObsDomainBlanks", "jane@example . com"},
        RefuseCase{"ObsPhraseDot", "J. Doe <jane@example.com>"},
        RefuseCase{"ObsRoute", "<@relay.example:jane@example.com>"},
        RefuseCase{"ObsRouteList", "Jane <@a,@b:jane@example.com>"},
        RefuseCase{"ObsDtextQuotedPair", R"(jane@[1.2\.3.4])"},
        RefuseCase{"ObsQuotedPairOfControl", "\"ja\\\x01ne\"@example.com"},
        RefuseCase{"ObsFwsInComment", "jane@example.com (a\r\n \r\n b)"},
        RefuseCase{"ObsFwsInQuotes", "\"a\r\n \r\n b\"@example.com"},
        RefuseCase{"ObsFwsBeforeAddress", "\r\n \r\n jane@example.com"},
        RefuseCase{"ObsFwsBeforeAt", "jane\r\n \r\n @example.com"},
        RefuseCase{"ObsFwsAfterAddress", "jane@example.com\r\n \r\n "},
        RefuseCase{"ObsFwsInAngle", "<\r\n \r\n jane@example.com>"},
        RefuseCase{"ThreeFoldsBetweenWords", "Jane \r\n \r\n \r\n Doe <jane@example.com>"},
        RefuseCase{"TwoRunsOfTwoFoldsBetweenWords", "Jane \r\n \r\n (c) \r\n \r\n Doe <jane@example.com>"},
        // A local part is one dot-atom or one quoted string; no bare delimiters or blanks.
        RefuseCase{"BlankInLocalPart", "jane doe@example.com"},
        RefuseCase{"BlankInDomain", "jane@exam ple.com"},
        RefuseCase{"QuotedThenAtom", R"("jane"doe@example.com)"},
        RefuseCase{"AtomThenQuoted", R"(jane"doe"@example.com)"},
        RefuseCase{"CommaInLocal", "ja,ne@example.com"},
        RefuseCase{"BackslashOutsideQuotes", R"(ja\ne@example.com)"},
        RefuseCase{"ColonInDomain", "jane@example.com:25"},
        RefuseCase{"QuotedDomain", R"(jane@"example.com")"},
        RefuseCase{"LiteralLocalPart", "[jane]@example.com"},
        // Lists and groups: one mailbox only.
        RefuseCase{"AddressList", "jane@example.com, joe@example.com"},
        RefuseCase{"Group", "Team: jane@example.com;"},
        RefuseCase{"TwoAngleAddrs", "<jane@example.com> <joe@example.com>"},
        RefuseCase{"WordsAfterAngle", "<jane@example.com> Jane"},
        // Unbalanced quotes, brackets and parentheses.
        RefuseCase{"QuoteNotClosed", R"("jane@example.com)"},
        RefuseCase{"QuoteNotOpened", R"(jane"@example.com)"}, RefuseCase{"QuoteEndsInBackslash", R"("jane\)"},
        RefuseCase{"QuoteEscapedClose", R"("jane\"@example.com)"},
        RefuseCase{"NameQuoteNotClosed", R"("Jane <jane@example.com>)"},
        RefuseCase{"LiteralNotClosed", "jane@[1.2.3.4"}, RefuseCase{"LiteralNotOpened", "jane@1.2.3.4]"},
        RefuseCase{"LiteralNested", "jane@[[1.2.3.4]]"},
        RefuseCase{"AngleNotClosed", "Jane <jane@example.com"},
        RefuseCase{"AngleNotOpened", "Jane jane@example.com>"},
        RefuseCase{"AngleDoubled", "<<jane@example.com>>"},
        RefuseCase{"CommentNotClosed", "jane@example.com (note"},
        RefuseCase{"CommentNestedNotClosed", "jane@example.com ((a)"},
        RefuseCase{"CommentNotOpened", "jane@example.com note)"},
        RefuseCase{"CommentCloseOnly", "jane@example.com )"},
        RefuseCase{"CommentEndsInBackslash", R"(jane@example.com (\)"},
        RefuseCase{"CommentInsideAtom", "ja(c)ne@example.com"},
        // Line ends that are not folds.
        RefuseCase{"TrailingCrlf", "jane@example.com\r\n"}, RefuseCase{"TrailingLf", "jane@example.com\n"},
        RefuseCase{"BareLfAsBlank", "jane@example.com\n (c)"}, RefuseCase{"BareCr", "jane\r@example.com"},
        RefuseCase{"CrlfWithoutBlank", "jane\r\n@example.com"},
        RefuseCase{"LfCr", "jane@example.com \n\r (c)"},
        RefuseCase{"CrlfInQuotesWithoutBlank", "\"a\r\nb\"@x.com"},
        RefuseCase{"LfInComment", "jane@example.com (a\nb)"}, RefuseCase{"CrInLiteral", "jane@[1.2.3.4\r]"},
        // Characters outside the grammar.
        RefuseCase{"ControlInAtom", "ja\x01ne@example.com"},
        RefuseCase{"DeleteInQuotes", "\"ja\x7Fne\"@example.com"},
        RefuseCase{"ControlInComment", "jane@example.com (\x1B)"},
        RefuseCase{"ControlInLiteral", "jane@[1.2.3.\x02]"},
        RefuseCase{"EscapeInName", "J\x1B <jane@example.com>"},
        RefuseCase{"NulInsideLocal", "ja\0ne@example.com"s}, RefuseCase{"NulAtTheEnd", "jane@example.com\0"s},
        RefuseCase{"NulInQuotes", "\"ja\0ne\"@example.com"s},
        RefuseCase{"NulInComment", "jane@example.com (\0)"s},
        RefuseCase{"Utf8InLocal", "j\xC3\xB6rg@example.com"},
        RefuseCase{"Utf8InDomain",
                   "jane@b\xC3\xBC"
                   "cher.example"},
        RefuseCase{"Utf8InQuotes", "\"j\xC3\xB6rg\"@example.com"},
        RefuseCase{"Utf8InName", "J\xC3\xB6rg <j@example.com>"},
        RefuseCase{"Utf8InQuotedName", "\"J\xC3\xB6rg\" <j@example.com>"},
        RefuseCase{"Utf8InComment", "jane@example.com (\xC3\xB6)"},
        RefuseCase{"HighByteQuotedPair", "\"\\\xFF\"@example.com"},
        RefuseCase{"Latin1Byte", "j\xF6rg@example.com"}),
    [](const ::testing::TestParamInfo<RefuseCase>& param_info) {
      // The same case name may appear in another suite, but a duplicate within this table makes
      // gtest stop the program.
      return std::string(param_info.param.name);
    });

// A view that stops inside a larger buffer is read to its own end only: what follows it would
// change the answer if it were looked at.
struct ViewCase {
  const char* name;
  std::string buffer;
  // How many bytes of the buffer the parser is given, counted from its start. It should not exceed
  // the buffer's size, as substr would quietly shorten it and nothing would lie beyond the view.
  std::size_t length;
  // nullopt when the cut text must be refused. The display name is not part of these cases.
  std::optional<std::string> address;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class MailboxView : public ::testing::TestWithParam<ViewCase> {};

// Unlike parse_exact, this leaves readable bytes directly after the view. Reading too far is no
// memory error here, but it gives a different answer, so the mistake is caught in builds without
// AddressSanitizer too.
TEST_P(MailboxView, StopsAtTheViewsEnd) {
  const ViewCase& c = GetParam();
  // The view is made before substr is called. Calling substr on the std::string would copy just
  // the wanted bytes and lose the ones behind the end that the case depends on.
  const auto parsed = platform::parse_mailbox(std::string_view(c.buffer).substr(0, c.length));
  EXPECT_EQ(parsed.has_value(), c.address.has_value());
  // The EXPECT above does not stop the test, so both sides are checked again before either is
  // dereferenced.
  if (parsed && c.address) {
    EXPECT_EQ(parsed->address, *c.address);
  }
}

// In the first five cases the full buffer, or its next bytes, would supply what the view lacks.
// CrAtTheViewsEnd cuts after 17 bytes, leaving the 16 of the address and a lone CR, though the
// whole buffer ends in a proper fold. The last two work the other way round: the first 16 bytes
// are a complete address and what follows would spoil or lengthen it.
INSTANTIATE_TEST_SUITE_P(
    Table, MailboxView,
    ::testing::Values(ViewCase{"QuoteClosedAfterTheView", R"("jane"@example.com)", 5, std::nullopt},
                      ViewCase{"BackslashAtTheViewsEnd", R"("jane\""@example.com)", 6, std::nullopt},
                      ViewCase{"CommentClosedAfterTheView", "jane@example.com (a)", 19, std::nullopt},
                      ViewCase{"AngleClosedAfterTheView", "<jane@example.com>", 17, std::nullopt},
                      ViewCase{"CrAtTheViewsEnd", "jane@example.com\r\n ", 17, std::nullopt},
                      ViewCase{"GarbageAfterTheView", "jane@example.com\x01\xFF)", 16, "jane@example.com"},
                      ViewCase{"DomainGoesOnAfterTheView", "jane@example.com.org", 16, "jane@example.com"}),
    [](const ::testing::TestParamInfo<ViewCase>& param_info) { return std::string(param_info.param.name); });

// A megabyte of one pattern, answered in one pass (the test's time-out is the only clock): deep
// nesting and long runs neither overflow a stack nor take quadratic time.
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Adds whole pieces until at least the asked number of bytes is reached, so the result can be
// longer by up to one byte less than a piece. "Jane " for a megabyte gives 209716 pieces, or
// 1048580 bytes. The piece must not be empty, or the loop would never end.
std::string repeat(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// The counts decide several of these. A megabyte of quotes is an even number, so one more is added
// to leave the last quoted string open. The backslashes after a quote pair up and no closing quote
// follows. The parentheses have one closer too few. In the last text nothing shows that an angle
// bracket is missing until the whole run of words has been read.
TEST(MailboxLongInput, RefusesUnfinishedRuns) {
  // Every element must have the type std::string for the list to be deduced, which append on a
  // std::string satisfies. All the texts, about 11 megabytes, exist together until the loop ends.
  for (const std::string& text :
       {repeat("(", kMegabyte), repeat("a.", kMegabyte), repeat("\"", kMegabyte) + "\"",
        repeat("[", kMegabyte), repeat("<", kMegabyte), repeat(" \r\n", kMegabyte),
        std::string("\"").append(repeat("\\", kMegabyte)), repeat("a@", kMegabyte),
        std::string("jane@example.com ").append(repeat("(", kMegabyte)).append(repeat(")", kMegabyte - 1)),
        repeat("Jane ", kMegabyte).append("jane@example.com")}) {
    // Adds the first 16 bytes to tell which pattern failed, without writing a megabyte to the log.
    EXPECT_EQ(platform::parse_mailbox(text), std::nullopt) << text.substr(0, 16);
  }
}

TEST(MailboxLongInput, AcceptsLongWellFormedText) {
  // Comments nested 1048576 deep and fully closed, placed on both sides of the address. A parser
  // that called itself for each level would run out of stack.
  const std::string nested = repeat("(", kMegabyte) + repeat(")", kMegabyte);
  EXPECT_EQ(platform::parse_mailbox(nested + "jane@example.com" + nested),
            (platform::MailAddress{"jane@example.com", ""}));

  // The final a is needed because a dot at the end is refused. That makes 524289 atoms on each
  // side, and the address is expected back whole, so the parser must not enforce a limit on
  // length.
  const std::string dotted = repeat("a.", kMegabyte) + "a";
  EXPECT_EQ(platform::parse_mailbox(dotted + "@" + dotted),
            (platform::MailAddress{dotted + "@" + dotted, ""}));

  // Holds 524288 escaped quotes, none of which closes the string. The address must equal the
  // input, backslashes included.
  const std::string quoted = std::string("\"").append(repeat("\\\"", kMegabyte)).append("\"@example.com");
  EXPECT_EQ(platform::parse_mailbox(quoted), (platform::MailAddress{quoted, ""}));

  const std::string words = repeat("Jane ", kMegabyte);
  const auto named = platform::parse_mailbox(words + "<jane@example.com>");
  ASSERT_TRUE(named.has_value());
  // The last space stands before the angle bracket, not between two words, so it is dropped from
  // the name: 1048580 bytes of words give a name of 1048579.
  EXPECT_EQ(named->display_name, words.substr(0, words.size() - 1));
  EXPECT_EQ(named->address, "jane@example.com");

  // Each fold is followed by a comment or by the address, or ends the text, so no two folds share
  // one run of blanks. That is why this many folds are accepted where two in a row before an
  // address are not.
  const std::string folded = repeat("(a)\r\n ", kMegabyte);
  EXPECT_EQ(platform::parse_mailbox(folded + "jane@example.com" + folded),
            (platform::MailAddress{"jane@example.com", ""}));
}

}  // namespace
