// The display-name rule over the wire: look-alikes of a taken name answer NameNotAvailable,
// names with nothing visible or with control characters are refused as invalid, names are
// stored in NFC and trimmed, stored look-alikes from before the rule keep working, and racing
// claimants of look-alikes get one winner.
#include <thread>

#include "backend/store/sqlite.hpp"
#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Start of the report text for a refused name; each case appends its own detail.
const char* const kInvalidName =
    "/Client/UpdateUserTitleDisplayName: Invalid input parameters\nDisplayName: ";

std::string shown_name(const HttpResult& info) {
  const json& name = info.json["data"]["AccountInfo"]["TitleInfo"]["DisplayName"];
  // A value that is not a string becomes "(none)", so a comparison fails with readable text
  // instead of an exception from get().
  return name.is_string() ? name.get<std::string>() : std::string("(none)");
}

class DisplayNameRule : public ContractFixture {
 protected:
  // "Champion" and "Chámpion" (precomposed) taken by two players; a third, named "Before",
  // makes the claims.
  void seed_champions() {
    start();
    Login champion = login("device-champion");
    Login accented = login("device-accented");
    claimant_ = login("device-claimant");
    ASSERT_EQ(rename(champion.ticket, "Champion").status, 200);
    // Both names are accepted side by side, so an accent makes a different name, unlike the
    // look-alikes below.
    ASSERT_EQ(rename(accented.ticket, "Ch\xC3\xA1mpion").status, 200);
    ASSERT_EQ(rename(claimant_.ticket, "Before").status, 200);
  }

  // Filled by seed_champions(); tests that skip that call must log in their own players.
  Login claimant_;
};

struct LookAlike {
  const char* case_name;
  std::string display_name;
};

void PrintTo(const LookAlike& c, std::ostream* out) { *out << c.case_name; }

class DisplayNameLookAlike : public DisplayNameRule, public ::testing::WithParamInterface<LookAlike> {};

TEST_P(DisplayNameLookAlike, IsNotAvailableBesideTheTakenName) {
  seed_champions();
  expect_error(rename(claimant_.ticket, GetParam().display_name), "UpdateUserTitleDisplayName",
               {400, "NameNotAvailable", 1058, "/Client/UpdateUserTitleDisplayName: Name not available"});
  // Reading the name back shows that the refused claim changed nothing.
  EXPECT_EQ(shown_name(account_info(claimant_.ticket, std::nullopt)), "Before");
}

// Each spelling must count as equal to a taken name: by case, outer blanks, invisible characters,
// letters from another script, or "rn" standing for "m". The override case splits its literal
// because C is a hexadecimal digit and would otherwise be read as part of the escape before it.
INSTANTIATE_TEST_SUITE_P(Champion, DisplayNameLookAlike,
                         ::testing::Values(LookAlike{"LowerCase", "champion"},
                                           LookAlike{"UpperCase", "CHAMPION"},
                                           LookAlike{"LeadingBlank", " Champion"},
                                           LookAlike{"TrailingBlanks", "Champion \t\n"},
                                           LookAlike{"ZeroWidthSpace", "Cham\xE2\x80\x8Bpion"},
                                           LookAlike{"CyrillicEs", "\xD0\xA1hampion"},
                                           LookAlike{"FullwidthC", "\xEF\xBC\xA3hampion"},
                                           LookAlike{"SoftHyphen", "Cham\xC2\xADpion"},
                                           LookAlike{"RightToLeftOverride",
                                                     "\xE2\x80\xAE"
                                                     "Champion"},
                                           LookAlike{"RnForM", "Charnpion"},
                                           // The decomposed spelling of the taken "Chámpion".
                                           LookAlike{"DecomposedAccent", "Cha\xCC\x81mpion"}),
                         [](const auto& test) { return std::string(test.param.case_name); });

// The detail is the last part of the report text, after the fixed start in kInvalidName.
struct Refused {
  const char* case_name;
  std::string display_name;
  std::string detail;
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.case_name; }

class DisplayNameRefused : public DisplayNameRule, public ::testing::WithParamInterface<Refused> {};

TEST_P(DisplayNameRefused, IsInvalidAndTheOldNameKept) {
  const Refused& c = GetParam();
  seed_champions();
  expect_error(rename(claimant_.ticket, c.display_name), "UpdateUserTitleDisplayName",
               {400, "InvalidParams", 1000, kInvalidName + c.detail});
  EXPECT_EQ(shown_name(account_info(claimant_.ticket, std::nullopt)), "Before");
}

// The length counts what is left once blanks and invisible characters are gone, so names made up
// of nothing else get this message and not one of the two below.
const std::string kLength = "DisplayName must be 3 to 25 characters long";
const std::string kControl = "DisplayName must not contain control characters";
// Reported when the rest of the name is free. The same zero width space inside "Champion" is
// answered with NameNotAvailable instead.
const std::string kInvisible = "DisplayName must not contain invisible characters";

// Three ideographic spaces are 9 bytes but count as no characters, and "  Ab  " counts as 2, below
// the minimum of 3. Names with a NUL pass their size explicitly, since a plain literal would end
// at the first one. Literals are split before "a" because it is a hexadecimal digit and would
// extend the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameRefused,
    ::testing::Values(Refused{"Blanks", "     ", kLength},
                      Refused{"IdeographicSpaces", "\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80", kLength},
                      Refused{"Nuls", std::string("\0\0\0\0", 4), kLength},
                      Refused{"Controls", "\x01\x02\x1B\x7F", kLength},
                      Refused{"ZeroWidthOnly", "\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0", kLength},
                      Refused{"HangulFillers", "\xE3\x85\xA4\xE3\x85\xA4\xE3\x85\xA4", kLength},
                      Refused{"BidiControlsOnly", "\xE2\x80\xAE\xE2\x80\xAD\xE2\x80\xAC", kLength},
                      // Two visible letters padded with blanks are two characters.
                      Refused{"PaddedToLength", "  Ab  ", kLength},
                      Refused{"NulInside", std::string("Ann\0a", 5), kControl},
                      Refused{"TabInside", "Ann\ta", kControl},
                      Refused{"LineSeparatorInside",
                              "Ann\xE2\x80\xA8"
                              "a",
                              kControl},
                      Refused{"C1ControlInside",
                              "Ann\xC2\x85"
                              "a",
                              kControl},
                      // Free names, so no look-alike of a taken one: the invisible part refuses them.
                      Refused{"ZeroWidthInFreeName", "Zed\xE2\x80\x8Bko", kInvisible},
                      Refused{"OverrideInFreeName",
                              "\xE2\x80\xAE"
                              "Zedko",
                              kInvisible}),
    [](const auto& test) { return std::string(test.param.case_name); });

TEST_F(DisplayNameRule, DecomposedNameIsStoredComposedAndTrimmed) {
  start();
  Login player = login("device-1");
  // Puts the player on the board, so the name can be checked there as well.
  post_statistics(player.ticket, {{"HighScore", 3}});
  const std::string composed = "Zo\xC3\xAB M\xC3\xBCller";  // "Zoë Müller"
  // Here e and u are each followed by the combining diaeresis U+0308, with two blanks in front and
  // one behind. The stored form has the single characters U+00EB and U+00FC and no outer blanks.
  HttpResult result = rename(player.ticket, "  Zoe\xCC\x88 Mu\xCC\x88ller ");
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(result.json["data"]["DisplayName"], composed);
  EXPECT_EQ(shown_name(account_info(player.ticket, std::nullopt)), composed);
  EXPECT_EQ(leaderboard(player.ticket, "HighScore", 0, 1).json["data"]["Leaderboard"][0]["DisplayName"],
            composed);
  // After the restart the name has to come from the database, which shows that the composed form
  // was saved and not just returned.
  stop();
  start();
  EXPECT_EQ(shown_name(account_info(login("device-1").ticket, std::nullopt)), composed);
}

TEST_F(DisplayNameRule, OwnNameMayChangeCaseAndStaysTaken) {
  seed_champions();
  Login champion = login("device-champion");
  // The new spelling has the same key as the player's current name, so a player's own key must not
  // block the change.
  HttpResult result = rename(champion.ticket, "CHAMPION");
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(result.json["data"]["DisplayName"], "CHAMPION");
  EXPECT_EQ(error_of(rename(claimant_.ticket, "Champion")), "NameNotAvailable");
  // Renamed away, the key is free for a look-alike.
  ASSERT_EQ(rename(champion.ticket, "Victor").status, 200);
  // The Cyrillic spelling now holds the key, so the former owner is refused in the next line like
  // anyone else.
  EXPECT_EQ(rename(claimant_.ticket, "\xD0\xA1hampion").status, 200);
  EXPECT_EQ(error_of(rename(champion.ticket, "champion")), "NameNotAvailable");
}

TEST_F(DisplayNameRule, AnEmojiStyleSelectorIsKeptButNotCompared) {
  start();
  Login first = login("device-first");
  Login second = login("device-second");
  // The heart is followed by U+FE0F, which selects the emoji style. Unlike the invisible
  // characters refused above, it stays in the stored name.
  const std::string red_heart = "Love \xE2\x9D\xA4\xEF\xB8\x8F";
  HttpResult result = rename(first.ticket, red_heart);
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(result.json["data"]["DisplayName"], red_heart);
  // This claim drops the selector and lowers the L, and still meets the taken key.
  EXPECT_EQ(error_of(rename(second.ticket, "love \xE2\x9D\xA4")), "NameNotAvailable");
}

TEST_F(DisplayNameRule, KeysAreRebuiltAtStart) {
  seed_champions();
  // The restart drops what the server held in memory, so the refusal below depends on keys made
  // again from the stored names.
  stop();
  start();
  EXPECT_EQ(error_of(rename(login("device-claimant").ticket, "CHAMPION")), "NameNotAvailable");
}

TEST_F(DisplayNameRule, StoredLookAlikesFromAnOlderDatabaseBothKeepTheirNames) {
  start();
  Login first = login("device-first");
  Login second = login("device-second");
  Login third = login("device-third");
  ASSERT_EQ(rename(first.ticket, "Champion").status, 200);
  // Gives the second account a name that the UPDATE below can find.
  ASSERT_EQ(rename(second.ticket, "Placeholder").status, 200);
  stop();
  // As a server that compared bytes left it: a Cyrillic look-alike beside "Champion".
  {
    // Opened while the server is stopped and closed at the end of this scope, before it starts
    // again. Writing straight to the table goes round the rename check, which would refuse this
    // name.
    store::Database db(settings_.data_dir / "nextcard.db", store::Database::Mode::ReadWrite);
    db.exec("UPDATE accounts SET display_name = '\xD0\xA1hampion' WHERE display_name = 'Placeholder'");
  }
  start();
  first = login("device-first");
  second = login("device-second");
  third = login("device-third");
  EXPECT_EQ(shown_name(account_info(first.ticket, std::nullopt)), "Champion");
  EXPECT_EQ(shown_name(account_info(second.ticket, std::nullopt)), "\xD0\xA1hampion");
  // Each may still answer to its own name; nobody else may take the key.
  EXPECT_EQ(rename(first.ticket, "Champion").status, 200);
  // Two accounts now share one key, and a third player must be refused by either of them.
  EXPECT_EQ(error_of(rename(third.ticket, "champion")), "NameNotAvailable");
  // One leaves the key; the other still holds it.
  ASSERT_EQ(rename(first.ticket, "Victor").status, 200);
  EXPECT_EQ(shown_name(account_info(second.ticket, std::nullopt)), "\xD0\xA1hampion");
  // One holder has left but the other remains, so the key is still taken. It becomes free when the
  // second one is renamed too: two holders, then one, then none.
  EXPECT_EQ(error_of(rename(third.ticket, "Champion")), "NameNotAvailable");
  ASSERT_EQ(rename(second.ticket, "Walter").status, 200);
  EXPECT_EQ(rename(third.ticket, "Champion").status, 200);
}

TEST_F(DisplayNameRule, RacingLookAlikesHaveOneWinner) {
  // All eight spellings share one key, though no two are the same bytes, so a comparison of bytes
  // would let every one of them win.
  const std::vector<std::string> variants = {
      "Champion",  "champion",  "CHAMPION", "\xD0\xA1hampion", "\xEF\xBC\xA3hampion",
      "Charnpion", " Champion", "ChAmPiOn"};
  start();
  std::vector<Login> players;
  // Logging in one after another first leaves the renames as the sole thing that races.
  for (std::size_t i = 0; i < variants.size(); ++i) players.push_back(login("device-" + std::to_string(i)));
  std::vector<HttpResult> results(variants.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // The index is captured by value, and each thread writes its own element of results, so the
    // threads need no lock.
    threads.emplace_back([&, i] {
      TestClient client(base_url());
      results[i] = client.post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", variants[i]}},
                               players[i].ticket);
    });
  }
  for (std::thread& thread : threads) thread.join();
  int won = 0;
  for (const HttpResult& result : results) {
    if (result.status == 200) {
      ++won;
    } else {
      // A loser must get the ordinary refusal, not a server error from the collision.
      EXPECT_EQ(error_of(result), "NameNotAvailable") << result.body;
    }
  }
  // None would mean that the claimants blocked each other; more than one, that the check and the
  // claim are not a single step.
  EXPECT_EQ(won, 1);
}

}  // namespace
}  // namespace backend::testing
