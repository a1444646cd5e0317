// `nextcard --headless` as a user runs it: a fresh data folder, the embedded backend, two runs
// played to their end. The printed play is read back and checked against the rules of the game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/online/temp_dir.hpp"

namespace {

// Starts the game program as a child process, parses the text it prints into runs, and checks that
// text against a second model of the rules kept here. RunGame hands back the exit code and both
// output streams; ReadPlay walks the printed lines as a small state machine, asks Judge about each
// outcome and fills PlayedRun records; CheckRun then holds each record's counts against its own
// "run over" line. The top-three table links the runs: the table one run prints is the starting
// table of the next, even across two starts on one data folder, so runs must be checked in play
// order.
struct Card {
  int rank = 0;
  std::string suit;
};

// "Seven of Hearts" -> rank 7, suit "Hearts".
Card ParseCard(const std::string& name) {
  // Ace is low: ranks go from 1 to 13, so no card is below an Ace or above a King. Judge's
  // comparisons rest on this order.
  static const std::map<std::string, int> ranks = {
      {"Ace", 1},   {"Two", 2},  {"Three", 3}, {"Four", 4},  {"Five", 5},   {"Six", 6},  {"Seven", 7},
      {"Eight", 8}, {"Nine", 9}, {"Ten", 10},  {"Jack", 11}, {"Queen", 12}, {"King", 13}};
  static const std::regex form("(\\w+) of (Clubs|Diamonds|Hearts|Spades)");
  std::smatch match;
  // The whole string has to match, so trailing text is refused too. The rank lookup keeps at()
  // below from throwing on a well-formed name with an unknown rank. A bad name fails the test but
  // returns rank 0 with an empty suit, so the remaining lines are still read.
  if (!std::regex_match(name, match, form) || !ranks.contains(match[1])) {
    ADD_FAILURE() << "not a card: '" << name << "'";
    return {};
  }
  return {ranks.at(match[1]), match[2]};
}

// Complete for ranks 1 to 13; an Ace counts as 1 and is therefore not prime.
bool IsPrime(int rank) {
  return rank == 2 || rank == 3 || rank == 5 || rank == 7 || rank == 11 || rank == 13;
}

// Whether `button` pressed in `mode` is right about `next` after `face_up`; nullopt for a button
// that does not belong to the mode.
std::optional<bool> Judge(const std::string& mode, const std::string& button, const Card& face_up,
                          const Card& next) {
  const bool red = next.suit == "Hearts" || next.suit == "Diamonds";
  // Built anew on each call because the values are computed from the two cards. With a Seven face
  // up and a Queen next, Higher is 12 > 7, true, and Lower is false. Equal ranks would make both
  // false. Only "higherlower" looks at the face-up card.
  const std::map<std::string, std::map<std::string, bool>> rules = {
      {"higherlower", {{"Higher", next.rank > face_up.rank}, {"Lower", next.rank < face_up.rank}}},
      {"redblack", {{"Red", red}, {"Black", !red}}},
      {"prime", {{"Prime", IsPrime(next.rank)}, {"NotPrime", !IsPrime(next.rank)}}},
      {"evenodd", {{"Even", next.rank % 2 == 0}, {"Odd", next.rank % 2 == 1}}},
      {"clubs", {{"Clubs", next.suit == "Clubs"}, {"NotClubs", next.suit != "Clubs"}}},
      {"spades", {{"Spades", next.suit == "Spades"}, {"NotSpades", next.suit != "Spades"}}},
      {"hearts", {{"Hearts", next.suit == "Hearts"}, {"NotHearts", next.suit != "Hearts"}}},
      {"diamonds", {{"Diamonds", next.suit == "Diamonds"}, {"NotDiamonds", next.suit != "Diamonds"}}},
  };
  const auto set = rules.find(mode);
  // An unknown mode also gives nullopt, so ReadPlay reports it instead of judging by the wrong
  // rules.
  if (set == rules.end()) return std::nullopt;
  const auto found = set->second.find(button);
  if (found == set->second.end()) return std::nullopt;
  return found->second;
}

// The first group is tallied by ReadPlay as the lines pass; the last three fields are the
// program's own totals. Keeping them apart lets CheckRun compare the two. A score still at -1
// means no "run over" line was read.
struct PlayedRun {
  int number = 0;
  int rights = 0;
  int wrongs = 0;
  int offers = 0;
  int last_score = 0;  // from the last "score" line
  bool last_was_wrong = false;
  std::vector<std::string> chosen;
  std::vector<std::string> dealt_jokers;
  // From the "run over" line.
  int score = -1;
  std::array<int, 3> table{-1, -1, -1};
  int best = -1;
};

struct Program {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The variable is set for the child alone, so a test's temporary folder holds all it saves. Flags
// go in unquoted so that the shell splits them into arguments. Both output files sit in the same
// folder and a later start there overwrites them, so they are read back before returning.
Program RunGame(const std::filesystem::path& data_home, const std::string& flags) {
  const std::filesystem::path out = data_home / "stdout.txt";
  const std::filesystem::path err = data_home / "stderr.txt";
  const std::string command = "env XDG_DATA_HOME='" + data_home.string() + "' '" NEXTCARD_GAME_PROGRAM "' " +
                              flags + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  Program program;
  // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after a
  // normal exit.
  program.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  program.out = ReadFile(out);
  program.err = ReadFile(err);
  return program;
}

// Reads the printed play, checking on the way that every answer got one deal and one outcome
// that agrees with the rules for the cards printed.
std::vector<PlayedRun> ReadPlay(const std::string& text) {
  // These patterns must match a full line, so the leading spaces are part of the format being
  // checked.
  static const std::regex opening("run (\\d+): opening card (.+)");
  static const std::regex answer("    answer (\\w+)");
  static const std::regex deal("  deal (\\d+): (.+)");
  static const std::regex score("    score (\\d+), shields (\\d+)");
  static const std::regex mode_line("  mode: (\\w+)");
  static const std::regex dealt("  jokers dealt: (.+)");
  static const std::regex chosen("  joker chosen: (.+)");
  static const std::regex over("run over: score (\\d+); top three (\\d+) (\\d+) (\\d+), best total (\\d+)");

  std::vector<PlayedRun> runs;
  std::istringstream lines(text);
  std::string line;
  std::string mode = "higherlower";
  Card face_up;
  Card next;
  std::string pressed;
  int expected_deal = 0;
  // One answer moves through Answer, Deal, Outcome and back to Answer. A line out of turn is
  // reported, then sets the state as if it had come in turn, so one slip does not fail every later
  // line.
  enum class Awaits { Answer, Deal, Outcome } awaits = Awaits::Answer;
  std::smatch m;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    static const std::regex board_row("  (you: )?\\d+\\. .*");
    // Taken before the runs.empty() test, since these lines are printed ahead of the first run and
    // would fail there.
    if (line.starts_with("loading: ")) {
      // The road through the loading scene; read by ReadRoad.
    } else if (line.starts_with("board ") || std::regex_match(line, board_row)) {
      // The boards read in the menu after the runs; checked by the test itself.
    } else if (std::regex_match(line, m, opening)) {
      runs.emplace_back().number = std::stoi(m[1]);
      face_up = ParseCard(m[2]);
      // A mode changed by a joker ends with its run; each opening starts again from higher or
      // lower.
      mode = "higherlower";
      // The opening card counts as the first deal, so the first "deal" line must carry number 2.
      expected_deal = 2;
      awaits = Awaits::Answer;
    } else if (runs.empty()) {
      ADD_FAILURE() << "printed before the first run";
    } else if (std::regex_match(line, m, answer)) {
      EXPECT_EQ(awaits, Awaits::Answer);
      pressed = m[1];
      awaits = Awaits::Deal;
    } else if (std::regex_match(line, m, deal)) {
      EXPECT_EQ(awaits, Awaits::Deal);
      EXPECT_EQ(std::stoi(m[1]), expected_deal++);
      next = ParseCard(m[2]);
      EXPECT_NE(next.rank, face_up.rank) << "a deal never repeats the rank it is compared with";
      awaits = Awaits::Outcome;
    } else if (line == "    right" || line == "    wrong") {
      EXPECT_EQ(awaits, Awaits::Outcome);
      const bool right = line == "    right";
      const auto judged = Judge(mode, pressed, face_up, next);
      EXPECT_TRUE(judged.has_value()) << pressed << " is not a button of " << mode;
      if (judged) {
        EXPECT_EQ(*judged, right) << pressed << " in " << mode;
      }
      (right ? runs.back().rights : runs.back().wrongs) += 1;
      runs.back().last_was_wrong = !right;
      // Moved on only after Judge has compared the two cards, and after a wrong answer too,
      // because a shield may let the run continue.
      face_up = next;
      awaits = Awaits::Answer;
    } else if (std::regex_match(line, m, score)) {
      runs.back().last_score = std::stoi(m[1]);
    } else if (std::regex_match(line, m, mode_line)) {
      mode = m[1];
    } else if (line == "  joker offer") {
      runs.back().offers += 1;
    } else if (std::regex_match(line, m, dealt)) {
      runs.back().dealt_jokers.push_back(m[1]);
    } else if (std::regex_match(line, m, chosen)) {
      runs.back().chosen.push_back(m[1]);
    } else if (std::regex_match(line, m, over)) {
      PlayedRun& run = runs.back();
      run.score = std::stoi(m[1]);
      run.table = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
      run.best = std::stoi(m[5]);
    } else {
      ADD_FAILURE() << "unexpected line";
    }
  }
  return runs;
}

// The table a run of `score` leaves: the three largest of the old entries and the score, ascending.
std::array<int, 3> TableAfter(std::array<int, 3> table, int score) {
  // Four entries are sorted and the smallest dropped: {0, 3, 7} with a score of 5 gives {3, 5, 7}.
  // A score of 2 then leaves {3, 5, 7} as it was.
  std::vector<int> all(table.begin(), table.end());
  all.push_back(score);
  std::sort(all.begin(), all.end());
  return {all[1], all[2], all[3]};
}

void CheckRun(const PlayedRun& run, const std::array<int, 3>& table_before) {
  SCOPED_TRACE("run " + std::to_string(run.number));
  // Stops this function alone; the sums below would mean nothing without a final score.
  ASSERT_GE(run.score, 0) << "the run never ended";
  EXPECT_TRUE(run.last_was_wrong) << "a run ends on a wrong answer";
  // Every wrong answer but the last was taken by a shield and counted as a point.
  EXPECT_EQ(run.score, run.rights + run.wrongs - 1);
  EXPECT_EQ(run.score, run.last_score);
  // Integer division: a score of 12 passes 5 and 10, so two offers are expected.
  EXPECT_EQ(run.offers, run.score / 5) << "one offer at every fifth point";
  EXPECT_EQ(run.dealt_jokers.size(), static_cast<std::size_t>(run.offers));
  EXPECT_EQ(run.chosen.size(), static_cast<std::size_t>(run.offers));
  for (const std::string& caption : run.chosen) {
    EXPECT_TRUE(std::regex_match(caption, std::regex("CHANGE MODE To \\w+|Shield  [123] X"))) << caption;
  }
  const std::array<int, 3> table = TableAfter(table_before, run.score);
  EXPECT_EQ(run.table, table);
  // The best total is the sum of the three entries, not the highest score: {3, 5, 7} gives 15.
  EXPECT_EQ(run.best, table[0] + table[1] + table[2]);
}

// The line the loading scene's road ends with: "loading: first run, name ..., scores: ...".
std::string ReadRoad(const std::string& text) {
  // ", name" must follow the kind directly, which passes over the earlier "first run, choosing the
  // name" line.
  static const std::regex road("loading: (first run|returning player), name .*");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, road)) return line;
  }
  return "<no road line>";
}

// Name and country are fixed here, so a later start given another name must still print Tester to
// match.
std::string Road(const std::string& kind, const std::array<int, 3>& table) {
  return "loading: " + kind + ", name Tester, country United States, scores: best total " +
         std::to_string(table[0] + table[1] + table[2]) + ", top three " + std::to_string(table[0]) + " " +
         std::to_string(table[1]) + " " + std::to_string(table[2]);
}

TEST(HeadlessRun, PlaysBothRunsToTheirEndAndPrintsThePlay) {
  online_test::TempDir home;
  // Seed 2 reaches a joker offer in each run.
  const Program program = RunGame(home.path(), "--headless --runs 2 --seed 2 --name Tester");
  ASSERT_EQ(program.exit_code, 0) << program.err << program.out;
  EXPECT_NE(program.out.find("loading: first run, choosing the name Tester\n"), std::string::npos)
      << program.out;
  EXPECT_EQ(ReadRoad(program.out), Road("first run", {0, 0, 0}));
  const std::vector<PlayedRun> runs = ReadPlay(program.out);
  ASSERT_EQ(runs.size(), 2u) << program.out;
  EXPECT_EQ(runs[0].number, 1);
  EXPECT_EQ(runs[1].number, 2);
  CheckRun(runs[0], {0, 0, 0});
  CheckRun(runs[1], runs[0].table);
  EXPECT_GE(runs[0].offers + runs[1].offers, 2) << program.out;
  EXPECT_TRUE(std::filesystem::exists(home.path() / "nextcard")) << "the data folder follows XDG_DATA_HOME";
  // After the runs the boards are read in the menu: the only player stands first on both.
  const std::string own_row = "  you: 1. Tester " + std::to_string(runs[1].best) + " (United States)\n";
  EXPECT_NE(program.out.find("board of your country: 1 rows\n" + own_row), std::string::npos) << program.out;
  EXPECT_NE(program.out.find("board of the world: 1 rows\n" + own_row), std::string::npos) << program.out;

  // Another start on the same folder carries the table on, and the same seed plays the same.
  const Program again = RunGame(home.path(), "--headless --runs 1 --seed 9 --name Other");
  ASSERT_EQ(again.exit_code, 0) << again.err << again.out;
  EXPECT_EQ(again.out.find("choosing the name"), std::string::npos) << "a returning player is not asked";
  EXPECT_EQ(ReadRoad(again.out), Road("returning player", runs[1].table));
  const std::vector<PlayedRun> later = ReadPlay(again.out);
  ASSERT_EQ(later.size(), 1u);
  CheckRun(later[0], runs[1].table);

  // The replay needs a fresh folder, as the used one would greet a returning player with a filled
  // table. The outputs are compared in full, so nothing printed may vary between two equal plays.
  online_test::TempDir other;
  const Program replay = RunGame(other.path(), "--headless --runs 2 --seed 2 --name Tester");
  EXPECT_EQ(replay.out, program.out);
}

TEST(HeadlessRun, AFirstRunWithoutANameChoosesOneThatPassesTheRules) {
  online_test::TempDir home;
  const Program program = RunGame(home.path(), "--headless --runs 1 --seed 2");
  ASSERT_EQ(program.exit_code, 0) << program.err << program.out;
  std::smatch chosen;
  const std::regex line("loading: first run, choosing the name (Player\\d{4})\n");
  ASSERT_TRUE(std::regex_search(program.out, chosen, line)) << program.out;
  // The comma after the name makes sure the road line shows exactly the chosen name.
  EXPECT_NE(ReadRoad(program.out).find("name " + chosen[1].str() + ","), std::string::npos) << program.out;
}

TEST(HeadlessRun, ANameTheRulesRefuseEndsThePlayWithTheReason) {
  online_test::TempDir home;
  const Program program = RunGame(home.path(), "--headless --runs 1 --seed 2 --name Ann");
  // A refused name exits with 1, unlike bad flags, which exit with 2, and no card may be dealt.
  EXPECT_EQ(program.exit_code, 1) << program.out;
  EXPECT_NE(program.out.find("loading: the name Ann was refused: Username is invalid"), std::string::npos)
      << program.out;
  EXPECT_EQ(program.out.find("opening card"), std::string::npos) << program.out;
}

TEST(HeadlessRun, RefusesBadFlags) {
  online_test::TempDir home;
  // Each set must be turned down before anything reaches standard output, with the reason on
  // standard error. The last has no --headless, so scene names are checked outside that mode as
  // well.
  for (const std::string flags :
       {"--headless --runs 0", "--headless --seed -4", "--headless --bogus", "--headless --name",
        "--headless --scene account", "--scene bogus"}) {
    const Program program = RunGame(home.path(), flags);
    EXPECT_EQ(program.exit_code, 2) << flags;
    EXPECT_NE(program.err.find("nextcard: "), std::string::npos) << flags << ": " << program.err;
    EXPECT_EQ(program.out, "") << flags;
  }
}

}  // namespace
