// The preference store: values of every shape survive a restart, damaged files are moved
// aside without a crash, a torn write leaves the previous file in force.
#include "engine/file_preferences.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/atomic_file.hpp"
#include "engine/memory_log.hpp"
#include "tests/engine/recorder.hpp"

namespace engine_test {
namespace {

using platform::LogLevel;

// A file that cannot be opened reads as empty text, so a caller that must tell missing from empty
// has to check for existence itself.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// The stream is a temporary, so the file is flushed and closed before the function returns and a
// store opened next sees the full text. A failed write goes unreported.
void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Finds set-aside files by the mark in their names. Kinds are not filtered, so a moved FIFO,
// folder or symlink is found as well. The order of a directory listing is unspecified, which is
// why callers first require exactly one hit.
std::vector<std::filesystem::path> corrupt_copies(const TempDir& dir) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
      found.push_back(entry.path());
  }
  return found;
}

class FilePreferencesTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_ / "preferences"; }
  // Each call stands for a restart: a new store on the same path. It is returned without a copy,
  // so the save in the destructor happens once, at the end of the caller's scope. The log is
  // shared, so messages from several stores add up.
  engine::FilePreferences open() { return engine::FilePreferences(path(), log_); }

  TempDir dir_;
  engine::MemoryLog log_;
};

std::string every_byte() {
  std::string bytes;
  // The counter is an int because a char could not reach 256 and the loop would not end. The
  // result includes the zero byte, newline, space and backslash.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

struct TextCase {
  const char* name;
  std::string key;
  std::string value;
};

class TextRoundTripTest : public FilePreferencesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextRoundTripTest, SurvivesARestart) {
  const TextCase& c = GetParam();
  {
    // Leaving the inner scope ends this store before the next one opens, so the values checked
    // below can only come from the file.
    auto preferences = open();
    preferences.set_string(c.key, c.value);
    preferences.set_int("after", 5);  // an entry after the tricky one must still parse
    preferences.save();
  }
  auto preferences = open();
  EXPECT_TRUE(preferences.has_key(c.key));
  EXPECT_EQ(preferences.get_string(c.key), c.value);
  EXPECT_EQ(preferences.get_int("after"), 5);
  EXPECT_EQ(log_.count(LogLevel::Warning), 0U);
}

// The texts go for the characters the file format itself uses: a space separates the fields, a
// newline ends an entry and a backslash starts an escape. A value that looks like an escape, such
// as \x41, must come back as those four characters and not as "A".
INSTANTIATE_TEST_SUITE_P(Texts, TextRoundTripTest,
                         ::testing::Values(TextCase{"Empty", "PlayerName", ""},
                                           TextCase{"Spaces", "Player Name", "  two  spaces "},
                                           TextCase{"Newlines", "multi\nline", "line one\nline two\r\n"},
                                           TextCase{"Backslashes", "back\\slash", "\\x41 is not A"},
                                           TextCase{"Utf8", "Land", "Côte d’Ivoire — 日本"},
                                           TextCase{"EveryByte", every_byte(), every_byte()},
                                           TextCase{"EmptyKey", "", "value of the empty key"},
                                           TextCase{"Long", "long", std::string(100000, 'x')}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(FilePreferencesTest, IntegersSurviveARestartAndTypesStayApart) {
  {
    auto preferences = open();
    preferences.set_int("min", INT_MIN);
    preferences.set_int("max", INT_MAX);
    preferences.set_int("zero", 0);
    preferences.set_int("minus", -1);
    preferences.set_string("text", "42");
  }  // the destructor saves
  auto preferences = open();
  EXPECT_EQ(preferences.get_int("min"), INT_MIN);
  EXPECT_EQ(preferences.get_int("max"), INT_MAX);
  EXPECT_TRUE(preferences.has_key("zero"));
  // The fallback of 7 differs from the stored 0, so a zero that was lost on the way would show.
  EXPECT_EQ(preferences.get_int("zero", 7), 0);
  EXPECT_EQ(preferences.get_int("minus"), -1);
  // No conversion takes place between the types: the text "42" is not read as a number, nor the
  // largest integer as text.
  EXPECT_EQ(preferences.get_int("text", -9), -9) << "a text key reads the integer fallback";
  EXPECT_EQ(preferences.get_string("max", "none"), "none");
  EXPECT_EQ(preferences.get_int("absent"), 0);
  EXPECT_EQ(preferences.get_string("absent"), "");
  EXPECT_FALSE(preferences.has_key("absent"));
}

TEST_F(FilePreferencesTest, OnlyChangesMakeItDirty) {
  auto preferences = open();
  preferences.set_int("a", 1);
  EXPECT_TRUE(preferences.dirty());
  preferences.save();
  EXPECT_FALSE(preferences.dirty());
  // Writing the value already stored is no change, so the store would still be clean without the
  // new key on the next line.
  preferences.set_int("a", 1);
  preferences.set_string("b", "");
  preferences.save();
  preferences.set_string("b", "");
  EXPECT_FALSE(preferences.dirty());
  // A key holds one value of one type, so putting a text where the integer 1 stood counts as a
  // change.
  preferences.set_string("a", "now text");
  EXPECT_TRUE(preferences.dirty());
}

TEST_F(FilePreferencesTest, DeleteAllPersists) {
  {
    auto preferences = open();
    preferences.set_int("HighScore", 12);
    preferences.set_string("AccountId", "ABC");
    preferences.save();
    // The earlier save has put both values on disk, so the destructor must write the emptied
    // store. Otherwise the old file would bring them back on the next start.
    preferences.delete_all();
    EXPECT_FALSE(preferences.has_key("HighScore"));
  }
  auto preferences = open();
  EXPECT_FALSE(preferences.has_key("HighScore"));
  EXPECT_FALSE(preferences.has_key("AccountId"));
}

// Goes through the real encoder, so the damaged variants differ from a good file only by their
// damage. HighScore is in it so that tests can see whether anything from a damaged file got
// through.
std::string valid_file() {
  engine::FilePreferences::Values values;
  values.emplace("HighScore", 12);
  values.emplace("PlayerName", std::string("Ada Lovelace"));
  return engine::FilePreferences::encode(values);
}

struct CorruptCase {
  const char* name;
  std::string text;
  const char* reason;
};

std::string flip_last_body_byte(std::string text) {
  // The last byte is the newline that ends the final entry, so the one before it is changed.
  // Flipping the lowest bit turns a '2' into a '3', for example; the length stays right and only
  // the checksum can notice.
  text[text.size() - 2] ^= 0x01;
  return text;
}

std::string with_version(std::string text, char version) {
  // The version is the single character after the first space, so "nextcard-preferences 1" becomes
  // "nextcard-preferences 7". The checksum covers the body alone and still matches.
  text[text.find(' ') + 1] = version;
  return text;
}

class CorruptFileTest : public FilePreferencesTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
  const CorruptCase& c = GetParam();
  write(path(), c.text);
  {
    auto preferences = open();
    EXPECT_FALSE(preferences.has_key("HighScore"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "is unusable")) << c.name;
    EXPECT_TRUE(log_.contains(LogLevel::Warning, c.reason)) << log_.entries().back().text;
    // Opening the store is enough to move the file. Nothing stands at the original path until the
    // store is saved again, which the destructor does with the new key.
    const auto copies = corrupt_copies(dir_);
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(read(copies.front()), c.text) << "the damaged file is kept for a person to look at";
    EXPECT_FALSE(std::filesystem::exists(path()));
    preferences.set_int("fresh", 1);
  }
  EXPECT_EQ(open().get_int("fresh"), 1) << "the store works normally afterwards";
}

// Each case goes wrong at a different check. The garbage has an explicit length of 21 because it
// contains a zero byte, where a plain literal would end. The truncated file lacks its last 5
// bytes, so the size in the header no longer fits, and the header-only file is cut before the
// newline that would complete its header.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptFileTest,
    ::testing::Values(
        CorruptCase{"Empty", "", "no header line"},
        CorruptCase{"Garbage",
                    std::string("\x7f"
                                "ELF\x02\x01 binary junk\n\x00\x01",
                                21),
                    "bad header line"},
        CorruptCase{"Truncated", valid_file().substr(0, valid_file().size() - 5), "header says"},
        CorruptCase{"BadChecksum", flip_last_body_byte(valid_file()), "checksum mismatch"},
        CorruptCase{"FutureVersion", with_version(valid_file(), '7'), "unknown version 7"},
        CorruptCase{"HeaderOnly", valid_file().substr(0, valid_file().find('\n')), "no header line"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A file with a correct header around `body`, so only the body can be wrong.
std::string framed(const std::string& body) {
  // Eight hexadecimal digits and the terminating zero. The format pads with zeros, so a small
  // checksum also fills all eight places.
  char checksum[9];
  std::snprintf(checksum, sizeof checksum, "%08x", engine::FilePreferences::checksum(body));
  // The header holds the version, the checksum and the length of the body in bytes: for "i a 1\n"
  // the length is 6.
  return "nextcard-preferences 1 " + std::string(checksum) + " " + std::to_string(body.size()) + "\n" + body;
}

TEST(FilePreferencesDecodeTest, RejectsBadBodiesEvenWithAGoodChecksum) {
  // Each body is paired with a part of the expected reason. Among them, 99999999999 does not fit
  // an int, \x4 has one hexadecimal digit where two are needed, a repeated key is refused instead
  // of letting the later value win, and the last body lacks its final newline.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x key 1\n", "bad entry"},          {"i key 1 extra\n", "bad entry"},
      {"i key one\n", "bad integer"},      {"i key 99999999999\n", "bad integer"},
      {"s key \\x4\n", "bad escape"},      {"s key \\q41\n", "bad escape"},
      {"i a 1\ni a 2\n", "duplicate key"}, {"i key 1", "not terminated"},
  };
  for (const auto& [body, reason] : cases) {
    std::string why;
    EXPECT_FALSE(engine::FilePreferences::decode(framed(body), why).has_value()) << body;
    EXPECT_NE(why.find(reason), std::string::npos) << body << ": " << why;
  }
  std::string why;
  // The counterpart to the cases above: with a good body the same frame is accepted, so their
  // refusals come from the bodies and not from the header.
  const auto values = engine::FilePreferences::decode(framed("i a 1\ns b \\x41\n"), why);
  ASSERT_TRUE(values.has_value()) << why;
  EXPECT_EQ(std::get<std::string>(values->at("b")), "A");
}

TEST_F(FilePreferencesTest, TornWriteLeavesThePreviousFileInForce) {
  {
    auto preferences = open();
    // Saved by the destructor at the end of the scope, so a complete file is in place before the
    // torn one is written beside it.
    preferences.set_int("HighScore", 30);
  }
  // A save that died after writing part of its temporary file and before the rename.
  write(engine::temp_path_for(path()), "nextcard-preferences 1 0000");
  // Opening reads the main file only and clears the leftover away. A torn temporary file is not
  // damage to the preferences, so nothing is set aside.
  auto preferences = open();
  EXPECT_EQ(preferences.get_int("HighScore"), 30);
  EXPECT_FALSE(std::filesystem::exists(engine::temp_path_for(path())));
  EXPECT_TRUE(corrupt_copies(dir_).empty());
}

TEST_F(FilePreferencesTest, TornFirstWriteStartsEmpty) {
  // With no main file, the leftover is not taken for one. It also causes no warning, since an
  // unfinished first save lost nothing that had been in force.
  write(engine::temp_path_for(path()), "half a fi");
  auto preferences = open();
  EXPECT_FALSE(preferences.has_key("HighScore"));
  EXPECT_EQ(log_.count(LogLevel::Warning), 0U);
}

TEST_F(FilePreferencesTest, SaveLeavesNoTemporaryFileAndAnIntactHeader) {
  auto preferences = open();
  preferences.set_string("PlayerName", "Ada");
  preferences.save();
  EXPECT_FALSE(std::filesystem::exists(engine::temp_path_for(path())));
  std::string why;
  // Decodes the bytes on disk directly instead of opening another store, so a fault in the header
  // gives its reason in the failure message.
  const auto values = engine::FilePreferences::decode(read(path()), why);
  ASSERT_TRUE(values.has_value()) << why;
  EXPECT_EQ(values->size(), 1U);
}

TEST_F(FilePreferencesTest, UnwritableFolderIsLoggedOnceAndTheChangeKept) {
  // A regular file where the folder should be: every write fails, even for root.
  write(dir_ / "blocker", "x");
  // The folder of this path is a regular file, so the constructor finds nothing to read and each
  // save fails.
  engine::FilePreferences preferences(dir_ / "blocker" / "preferences", log_);
  preferences.set_int("HighScore", 3);
  preferences.save();
  // The second save fails like the first but adds no further error. The store stays dirty, so the
  // change is not taken for saved and a later save can try again.
  preferences.save();
  EXPECT_TRUE(preferences.dirty());
  EXPECT_EQ(preferences.get_int("HighScore"), 3);
  EXPECT_EQ(log_.count(LogLevel::Error), 1U);
  EXPECT_TRUE(log_.contains(LogLevel::Error, "cannot save preferences"));
}

// What may stand where the preferences file should be. Each is set aside as it is, unread
// beyond the bound: opening a FIFO or reading /dev/zero would never return, and a huge file
// would be read into memory whole.
struct StrangeFileCase {
  const char* name;
  // Puts the strange file at the path it is given, before the store opens.
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;
  // Gets the path of the moved copy and tells whether it is still what make created, in kind as
  // well as in content or size.
  std::function<bool(const std::filesystem::path&)> set_aside_as_made;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it,
// failures would show the raw bytes of the struct.
void PrintTo(const StrangeFileCase& c, std::ostream* out) { *out << c.name; }

std::string file_of_size(std::size_t size) {
  // A valid header that claims the whole body, so only the size can be wrong.
  std::string text = framed(std::string(size, 'x'));
  // The header counts towards the size, so the text is brought back to exactly the size asked for.
  text.resize(size, 'x');
  return text;
}

class StrangeFileTest : public FilePreferencesTest, public ::testing::WithParamInterface<StrangeFileCase> {};

TEST_P(StrangeFileTest, IsSetAsideAndTheStoreStartsEmpty) {
  const StrangeFileCase& c = GetParam();
  c.make(path());
  {
    auto preferences = open();
    EXPECT_FALSE(preferences.has_key("HighScore"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "is unusable")) << c.name;
    EXPECT_TRUE(log_.contains(LogLevel::Warning, c.reason)) << log_.entries().back().text;
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "starting empty"));
    const auto copies = corrupt_copies(dir_);
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_TRUE(c.set_aside_as_made(copies.front())) << "kept as it was for a person to look at";
    // symlink_status looks at the link itself. A plain exists would follow it, and a broken link
    // left at the path would pass for nothing there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path())));
    preferences.set_int("fresh", 1);
  }
  EXPECT_EQ(open().get_int("fresh"), 1) << "the store works normally afterwards";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StrangeFileTest,
    ::testing::Values(
        StrangeFileCase{"Fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                        "a FIFO, not a regular file",
                        [](const auto& p) { return std::filesystem::is_fifo(p); }},
        StrangeFileCase{"Directory",
                        [](const auto& p) {
                          std::filesystem::create_directory(p);
                          // The file inside shows that the folder was moved whole and not replaced
                          // by an empty one.
                          write(p / "inside", "x");
                        },
                        "a directory, not a regular file",
                        [](const auto& p) { return std::filesystem::exists(p / "inside"); }},
        StrangeFileCase{
            "SymlinkToDevZero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
            "a character device, not a regular file",
            [](const auto& p) {
              // The link has to be moved as a link: its target is compared as text, and /dev/zero
              // is never read.
              return std::filesystem::is_symlink(p) && std::filesystem::read_symlink(p) == "/dev/zero";
            }},
        StrangeFileCase{
            "OneByteOverTheBound", [](const auto& p) { write(p, file_of_size(engine::kStateFileLimit + 1)); },
            "larger than the bound of 1048576 bytes",
            [](const auto& p) { return std::filesystem::file_size(p) == engine::kStateFileLimit + 1; }},
        StrangeFileCase{
            "SparseEightGiB",
            [](const auto& p) {
              write(p, "");
              // Growing an empty file this way sets its size without writing data, so 8 GiB take
              // up hardly any disk where the file system supports sparse files. The wide type is
              // needed because 8 shifted by 30 bits does not fit 32 bits.
              std::filesystem::resize_file(p, std::uintmax_t{8} << 30);
            },
            "larger than the bound",
            [](const auto& p) { return std::filesystem::file_size(p) == std::uintmax_t{8} << 30; }},
        StrangeFileCase{"Corrupt", [](const auto& p) { write(p, "nextcard-preferences 1 zz\n"); },
                        "bad header line",
                        [](const auto& p) { return read(p) == "nextcard-preferences 1 zz\n"; }}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(FilePreferencesTest, AFileAtTheBoundIsRead) {
  // The largest file allowed: one text filling the body up to the bound.
  const auto file_with_text_of = [](std::size_t length) {
    engine::FilePreferences::Values values;
    values.emplace("big", std::string(length, 'x'));
    return engine::FilePreferences::encode(values);
  };
  // A first estimate: the bound less everything that is not text. It comes out too long, because
  // the header states the body's length in decimal and a long body needs more digits there than an
  // empty one.
  std::size_t length = engine::kStateFileLimit - file_with_text_of(0).size();
  // Takes off the excess caused by those digits, so the file ends exactly at the bound. The
  // assertion below guards this sum should the format change.
  length -= file_with_text_of(length).size() - engine::kStateFileLimit;
  const std::string text = file_with_text_of(length);
  ASSERT_EQ(text.size(), engine::kStateFileLimit);
  write(path(), text);
  // A file of exactly the bound is accepted, while the case of one byte more above is refused, so
  // the two tests fix the limit from both sides.
  EXPECT_EQ(open().get_string("big").size(), length);
  EXPECT_EQ(log_.count(LogLevel::Warning), 0U);
}

TEST(FilePreferencesPipeTest, AFifoThatCannotBeMovedIsRefusedAndTheStoreStartsEmpty) {
  // A pipe reached through /proc: it opens (a writer is there), no data ever comes, and
  // /proc refuses the rename, so it can only be refused.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // With a read end numbered 5 this gives /proc/self/fd/5, a path that leads back to the open
  // pipe. Both ends have to stay open while the store uses it.
  const std::filesystem::path through_proc = "/proc/self/fd/" + std::to_string(ends[0]);
  engine::MemoryLog log;
  {
    // The scope ends the store before the descriptors are closed. No value is set, so the
    // destructor has no change to write to the pipe.
    engine::FilePreferences preferences(through_proc, log);
    EXPECT_FALSE(preferences.has_key("HighScore"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "a FIFO, not a regular file"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot move"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "starting empty"));
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(FilePreferencesMemoryTest, WithoutAPathNothingTouchesTheDisk) {
  engine::MemoryLog log;
  // An empty path selects memory only. Saving still clears the dirty flag, so callers need not
  // know whether a file stands behind the store.
  engine::FilePreferences preferences({}, log);
  preferences.set_int("a", 1);
  preferences.save();
  EXPECT_FALSE(preferences.dirty());
  EXPECT_EQ(preferences.get_int("a"), 1);
}

}  // namespace
}  // namespace engine_test
