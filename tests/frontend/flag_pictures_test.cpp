// Country flags: every code of the country table shows its own picture from the installed
// flag-icons set, the default flag stands in for what the set lacks, and a missing or broken
// file costs one warning, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "countries/country_table.hpp"
#include "frontend/art/flag_book.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/art/picture_book.hpp"
#include "frontend/png_file.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using frontend::Canvas;
using frontend::FlagBook;
using frontend::Picture;

// Codes of the country table the set has no flag for, which show the default flag.
// CS: Serbia and Montenegro split in 2006; the set has only today's RS and ME.
const std::set<std::string_view> kCodesWithoutFlag{"CS"};

// Keeps messages in memory with their level, in the order written. Each text is copied into a
// std::string, because the view handed to write need not outlive the call. The list is public so
// that a test can clear it between cases and count afresh.
class CapturingLog final : public platform::Log {
 public:
  void write(platform::LogLevel level, std::string_view text) override { lines.emplace_back(level, text); }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& [level, text] : lines) {
      // Other levels are left out, so an info line added elsewhere does not upset the tests that
      // count warnings.
      if (level == platform::LogLevel::Warning) out.push_back(text);
    }
    return out;
  }
  std::vector<std::pair<platform::LogLevel, std::string>> lines;
};

// Built on the first call and then shared by the tests of this process, rather than made anew for
// each picture.
frontend::Fonts& fonts() {
  static frontend::Fonts shared;
  return shared;
}

// Each test's warnings land in its own log.
class FlagTest : public ::testing::Test {
 protected:
  // Copies the installed services and swaps only the log, so the rest of the services stay as they
  // were. The installed set now points into this fixture.
  void SetUp() override {
    saved_ = platform::services();
    platform::Services mine = saved_;
    mine.log = &log_;
    platform::install(mine);
  }
  // Must put the old services back before log_ is destroyed with the fixture, or later code would
  // write through a dangling pointer.
  void TearDown() override { platform::install(saved_); }

  CapturingLog log_;
  platform::Services saved_;
};

class InstalledFlags : public FlagTest {
 protected:
  // A failed assertion here makes gtest skip the test body but still run TearDown, so the saved
  // services return even when the set is not installed.
  void SetUp() override {
    FlagTest::SetUp();
    ASSERT_TRUE(fs::exists(frontend::flag_dir() / "xx.png"))
        << "no flag pictures in " << frontend::flag_dir() << ": run bash scripts/setup.sh";
  }
};

// Reads a code's file directly, using a throwaway book only to learn the path. This goes round the
// book's fallback: an empty result means the code has no readable picture, where the book would
// have answered with the default flag.
std::optional<Canvas> installed(std::string_view code) {
  return frontend::read_png(FlagBook(frontend::flag_dir()).file_of(code));
}

TEST_F(InstalledFlags, EveryTableCodeShowsItsOwnPictureButThoseTheSetLacks) {
  const std::optional<Canvas> fallback = frontend::read_png(frontend::flag_dir() / "xx.png");
  ASSERT_TRUE(fallback);
  for (const countries::CountryRow& row : countries::kCountryTable) {
    const Picture shown = frontend::make_picture(fonts(), row.code);
    ASSERT_TRUE(frontend::is_known_picture(row.code)) << row.code;
    // The list is checked in both directions: a code on it must have no file and show the default,
    // and a code off it must have a file. A set that gains a flag therefore fails here until the
    // list is updated.
    if (kCodesWithoutFlag.contains(row.code)) {
      EXPECT_FALSE(installed(row.code)) << row.code << " has a picture now: take it off kCodesWithoutFlag";
      EXPECT_EQ(shown.canvas.pixels(), fallback->pixels()) << row.code;
      continue;
    }
    const std::optional<Canvas> own = installed(row.code);
    ASSERT_TRUE(own) << "no picture for " << row.code << " (" << row.name << ")";
    EXPECT_EQ(shown.canvas.pixels(), own->pixels()) << row.code;
    // Needed beside the check above: a file that is merely a copy of the default flag would match
    // its own pixels and pass.
    EXPECT_NE(shown.canvas.pixels(), fallback->pixels()) << row.code << " is the default flag";
  }
}

TEST_F(InstalledFlags, OnlyTheCodesTheSetLacksWarn) {
  // A book of the test's own: the picture book's warns once per process, whichever test asked.
  FlagBook book(frontend::flag_dir());
  // The pictures are dropped; the calls are made only for the warnings they leave in the log.
  for (const countries::CountryRow& row : countries::kCountryTable) book.flag(fonts(), row.code);
  const std::vector<std::string> warnings = log_.warnings();
  // The count catches warnings for codes that do have a flag; the loop below then checks that the
  // listed codes are the ones named.
  ASSERT_EQ(warnings.size(), kCodesWithoutFlag.size());
  for (const std::string_view code : kCodesWithoutFlag) {
    EXPECT_TRUE(std::ranges::any_of(warnings, [&](const std::string& line) {
      // The quotes belong to the match, so that the letters CS inside a path or another word do
      // not count.
      return line.find(std::string("'").append(code).append("'")) != std::string::npos;
    })) << code;
  }
}

TEST_F(InstalledFlags, PicturesAreFourByThreeAndNotBlank) {
  // "ffg" names the default flag, which is not in the country table and so is added by hand.
  std::vector<std::string> names{"ffg"};
  for (const countries::CountryRow& row : countries::kCountryTable) names.emplace_back(row.code);
  for (const std::string& name : names) {
    const Picture picture = frontend::make_picture(fonts(), name);
    const Canvas& canvas = picture.canvas;
    ASSERT_FALSE(canvas.empty()) << name;
    // Cross-multiplied to avoid rounding: 640 x 480 gives 1920 on both sides, while 641 x 480
    // gives 1923 and fails.
    EXPECT_EQ(canvas.width() * 3, canvas.height() * 4) << name;
    EXPECT_FLOAT_EQ(picture.logical_width * 3.0F, picture.logical_height * 4.0F) << name;
    // Shapes' edges may be partly see-through (and Nepal's flag is no rectangle), but most of
    // the picture is drawn, and in more than one colour.
    std::map<std::uint32_t, int> counts;
    int drawn = 0;
    const std::vector<std::uint8_t>& px = canvas.pixels();
    // Four bytes to a pixel, with alpha last.
    for (std::size_t i = 0; i < px.size(); i += 4) {
      if (px[i + 3] < 128) continue;
      ++drawn;
      // Packs the colour as 0xRRGGBB and leaves alpha out, so a half-clear edge counts with the
      // solid pixels of its colour.
      ++counts[(std::uint32_t{px[i]} << 16U) | (std::uint32_t{px[i + 1]} << 8U) | px[i + 2]];
    }
    const int area = canvas.width() * canvas.height();
    // Also guards the next step: past this line at least one pixel was counted, so max_element has
    // an entry to return.
    ASSERT_GT(drawn, area / 4) << name << " is mostly see-through";
    const int most =
        std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->second;
    // Morocco's thin green star on red is the closest to one colour, at about 97%.
    EXPECT_LT(most, drawn * 99 / 100) << name << " is nearly one colour";
  }
}

TEST_F(InstalledFlags, NamesOfFlagsAndNamesThatAreNot) {
  const std::optional<Canvas> germany = installed("DE");
  const std::optional<Canvas> fallback = frontend::read_png(frontend::flag_dir() / "xx.png");
  // The cases below hold pointers into both canvases, so both must be present before the table is
  // built.
  ASSERT_TRUE(germany && fallback);
  struct Case {
    std::string_view name;
    const Canvas* shows;  // nothing: not a flag, the grey placeholder
  };
  // Codes match in capitals only, bare or after "flag/"; "ffg" matches in small letters only.
  for (const Case& c : std::vector<Case>{{"DE", &*germany},
                                         {"flag/DE", &*germany},
                                         {"ffg", &*fallback},
                                         {"De", nullptr},
                                         {"DEU", nullptr},
                                         {"flag/de", nullptr},
                                         {"FFG", nullptr}}) {
    const Picture picture = frontend::make_picture(fonts(), c.name);
    EXPECT_EQ(frontend::is_known_picture(c.name), c.shows != nullptr) << c.name;
    if (c.shows != nullptr) {
      EXPECT_EQ(picture.canvas.pixels(), c.shows->pixels()) << c.name;
    } else {
      // The placeholder is recognised by what it is not: neither of the two real pictures.
      EXPECT_NE(picture.canvas.pixels(), germany->pixels()) << c.name;
      EXPECT_NE(picture.canvas.pixels(), fallback->pixels()) << c.name;
    }
  }
  // Asking for an unknown name is no missing flag, so it must leave no warning.
  EXPECT_TRUE(log_.warnings().empty());
}

// A book over a folder the test fills itself, so the fallbacks are seen apart from the set.
class FlagFallbacks : public FlagTest {
 protected:
  void SetUp() override {
    FlagTest::SetUp();
    // Process id and test name keep tests that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("nextcard_flags_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left files behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FlagTest::TearDown();
  }

  // One flat colour, 4:3 like a real flag, so comparing pixels tells which file was shown.
  static Canvas plain(std::uint32_t rgb) {
    Canvas canvas(8, 6);
    canvas.clear(frontend::Rgba::hex(rgb));
    return canvas;
  }
  void put(std::string_view file, const Canvas& canvas) {
    std::string error;
    // A failed assertion returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(frontend::write_png(dir_ / file, canvas, &error)) << error;
  }

  fs::path dir_;
};

TEST_F(FlagFallbacks, MissingOrBrokenPicturesShowTheDefaultWithOneWarningEach) {
  const Canvas germany = plain(0xCC0000);
  const Canvas fallback = plain(0x0000CC);
  enum class File { None, Png, Bytes };
  // Own is de.png, Default is xx.png, and StandIn is a picture that matches neither.
  enum class Shows { Own, Default, StandIn };
  struct Case {
    std::string_view what;
    bool with_default;
    File germany_file;
    std::string_view bytes;  // for File::Bytes
    std::vector<std::string_view> asked;
    Shows shows;
    std::size_t warnings;
  };
  // The cut-off picture needs its sv suffix: a view made from a plain literal ends at the first
  // zero byte and would keep 8 of the 16 bytes. In the last case two different codes are missing,
  // yet one warning is expected, since the whole set is absent.
  const std::vector<Case> cases{
      {"own picture", true, File::Png, "", {"DE", "DE"}, Shows::Own, 0},
      {"no file, asked for again and again", true, File::None, "", {"DE", "DE", "DE"}, Shows::Default, 1},
      {"file that is no picture", true, File::Bytes, "not a png", {"DE", "DE"}, Shows::Default, 1},
      {"empty file", true, File::Bytes, "", {"DE"}, Shows::Default, 1},
      {"cut-off picture", true, File::Bytes, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, {"DE"}, Shows::Default, 1},
      {"set not installed: one line for the book",
       false,
       File::None,
       "",
       {"DE", "DE", "ZZ"},
       Shows::StandIn,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    // Folder, log and book all start afresh for each case, as files or remembered warnings from
    // the case before would change the count.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_.lines.clear();
    if (c.with_default) put("xx.png", fallback);
    if (c.germany_file == File::Png) put("de.png", germany);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the book looks. Binary mode keeps line-end bytes unchanged.
    if (c.germany_file == File::Bytes) std::ofstream(dir_ / "de.png", std::ios::binary) << c.bytes;

    FlagBook book(dir_);
    for (const std::string_view code : c.asked) {
      const Picture picture = book.flag(fonts(), code);
      ASSERT_FALSE(picture.canvas.empty()) << code;
      EXPECT_GT(picture.logical_width, 0.0F);
      EXPECT_GT(picture.logical_height, 0.0F);
      switch (c.shows) {
        case Shows::Own:
          EXPECT_EQ(picture.canvas.pixels(), germany.pixels());
          break;
        case Shows::Default:
          EXPECT_EQ(picture.canvas.pixels(), fallback.pixels());
          break;
        case Shows::StandIn:
          EXPECT_NE(picture.canvas.pixels(), germany.pixels());
          EXPECT_NE(picture.canvas.pixels(), fallback.pixels());
          break;
      }
    }
    EXPECT_EQ(log_.warnings().size(), c.warnings);
    if (c.shows == Shows::Default && !log_.warnings().empty()) {
      EXPECT_NE(log_.warnings().front().find("'DE'"), std::string::npos) << log_.warnings().front();
    }
  }
}

TEST_F(FlagFallbacks, EachMissingCodeWarnsOnceAndTheDefaultItselfNever) {
  put("xx.png", plain(0x0000CC));
  FlagBook book(dir_);
  // Nine requests for missing codes and three for the default flag must add up to three warnings.
  for (int round = 0; round < 3; ++round) {
    for (const std::string_view code : {"ZZ", "QQ", "CS"}) book.flag(fonts(), code);
    book.default_flag(fonts());
  }
  const std::vector<std::string> warnings = log_.warnings();
  ASSERT_EQ(warnings.size(), 3U);
  for (const std::string_view code : {"ZZ", "QQ", "CS"}) {
    // With three lines in total and one for each code, none is left over for the default flag.
    EXPECT_EQ(std::ranges::count_if(warnings,
                                    [&](const std::string& line) {
                                      return line.find(std::string("'").append(code).append("'")) !=
                                             std::string::npos;
                                    }),
              1)
        << code;
  }
}

}  // namespace
