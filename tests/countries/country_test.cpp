/*
 * Checks the three static maps of Country: code to name, name to code, and code to flag sprite.
 * The first is fixed and can be read at once, while the other two are rebuilt each time a Country
 * object is created, so tests that read them create one first. Because the maps are static, their
 * contents outlive the object and carry over from one test to the next in the same process.
 * Looking up a flag by country name therefore takes two steps, name to code and then code to
 * sprite. The flag tests also install a log that records what creation reports.
 */
#include "countries/country.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "countries/country_table.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

namespace {

using platform::Sprite;

// Stores each line as its own string, because the view passed to write need not outlive the call.
class CapturingLog final : public platform::Log {
 public:
  void write(platform::LogLevel level, std::string_view text) override { lines.emplace_back(level, text); }
  std::vector<std::pair<platform::LogLevel, std::string>> lines;
};

// Builds a Country object the way the engine does at scene start: fields set, then created.
void create_country(std::vector<Sprite> flags) {
  // The object is local and gone on return; callers look at the static maps it filled. The flag
  // list has to be set before on_created, which is the call that reads it.
  Country country;
  country.flagss = std::move(flags);
  country.on_created();
  country.on_enabled();
  country.on_started();
}

// Takes the names from the sprites and not from the keys, in map order, so one comparison covers
// both content and order.
std::vector<std::string> names_of(const countries::OrderedMap<Sprite>& map) {
  std::vector<std::string> names;
  for (const auto& [code, sprite] : map) names.push_back(sprite.name);
  return names;
}

// --- The fixed code-to-name map ---------------------------------------------------------------

TEST(CountryCodesMapping, HoldsEveryRowOfTheTableInTableOrder) {
  ASSERT_EQ(Country::countryCodesMapping.size(), 210u);
  std::size_t i = 0;
  for (const auto& [code, name] : Country::countryCodesMapping) {
    // Stops before the table is indexed past its end, should iteration yield more rows than size()
    // reported.
    ASSERT_LT(i, countries::kCountryTable.size());
    EXPECT_EQ(code, countries::kCountryTable[i].code) << "row " << i;
    EXPECT_EQ(name, countries::kCountryTable[i].name) << "row " << i;
    ++i;
  }
}

TEST(CountryCodesMapping, NamesEnumerateInTableOrderNotAlphabetically) {
  std::vector<std::string> names;
  for (const auto& entry : Country::countryCodesMapping) names.push_back(entry.second);
  ASSERT_EQ(names.size(), 210u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"Afghanistan", "Albania", "Antigua and Barbuda", "Argentina"}));
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"Yemen", "Zambia", "Zimbabwe"}));
  // Rows that an alphabetical order would move: Chad before Central African Republic, U.A.E. last of U.
  auto position = [&](std::string_view name) {
    // Distance from the front; a name that is not in the list gets 210, one past the last index.
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_LT(position("Chad"), position("Central African Republic"));
  EXPECT_LT(position("United States"), position("U.A.E."));
  // Alphabetical order would put this name between Afghanistan and Albania, but the table has it
  // in the twelfth row.
  EXPECT_EQ(names[11], "Aland Islands");
}

TEST(CountryCodesMapping, CodesAreTwoCapitalsAndUnique) {
  std::vector<std::string> seen;
  for (const auto& [code, name] : Country::countryCodesMapping) {
    // Must be an assertion that stops the test, since the next check reads code[0] and code[1].
    ASSERT_EQ(code.size(), 2u) << code;
    EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z') << code;
    // The search runs before the code is added to `seen`, otherwise each code would find itself.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), code), seen.end()) << "repeated code " << code;
    seen.push_back(code);
    EXPECT_FALSE(name.empty()) << code;
  }
}

// The reverse map is keyed by name, so two rows sharing a name could not both be found through it.
TEST(CountryCodesMapping, NamesAreUnique) {
  std::vector<std::string> seen;
  for (const auto& [code, name] : Country::countryCodesMapping) {
    EXPECT_EQ(std::find(seen.begin(), seen.end(), name), seen.end()) << "repeated name " << name;
    seen.push_back(name);
  }
}

TEST(CountryCodesMapping, AccentedNamesAreUtf8BytesAsWritten) {
  // Spelled with byte escapes so a table saved in another encoding cannot match by accident.
  EXPECT_EQ(*Country::countryCodesMapping.find("CI"), "C\xC3\xB4te d'Ivoire");
  // A \x escape takes in every hex digit that follows it. These literals work because the next
  // character is never one, as with the u here; a name with a to f in that place would need its
  // literal split in two.
  EXPECT_EQ(*Country::countryCodesMapping.find("RE"), "R\xC3\xA9union");
  EXPECT_EQ(*Country::countryCodesMapping.find("ST"), "S\xC3\xA3o Tom\xC3\xA9 and Pr\xC3\xADncipe");
}

TEST(CountryCodesMapping, CodesTheTableLacksHaveNoName) {
  // Exact keys: small letters, blanks and three-letter codes are other keys.
  for (std::string_view code : {"AD", "SO", "de", "De", " DE", "DE ", "DEU", "", "XX"}) {
    // find reports an unknown key as a null pointer, so callers must test the result before using
    // it.
    EXPECT_EQ(Country::countryCodesMapping.find(code), nullptr) << "'" << code << "'";
  }
}

// --- Maps built by a Country object -------------------------------------------------------------

struct Row {
  const char* code;
  const char* name;
};

// Rows whose spelling a careless copy would change, and rows that look alike.
constexpr Row kExactRows[] = {
    {"DK", "Denmark"},
    {"CS", "Serbia and Montenegro"},
    {"RS", "Serbia"},
    {"ME", "Montenegro"},
    {"CI", "Côte d'Ivoire"},
    {"RE", "Réunion"},
    {"ST", "São Tomé and Príncipe"},
    {"LA", "Lao P.D.R."},
    {"MO", "Macao S.A.R."},
    {"AE", "U.A.E."},
    {"AX", "Aland Islands"},
    {"MC", "Principality of Monaco"},
    {"SZ", "Eswatini"},
    {"GW", "Guinea-Bissau"},
    {"VC", "Saint Vincent and the Grenadines"},
    {"CD", "Democratic Republic of the Congo"},
    {"CG", "Republic of the Congo"},
    {"US", "United States"},
    {"ZW", "Zimbabwe"},
};

// Runs each row in both directions, which keeps near twins apart: "Serbia" must give RS and
// "Serbia and Montenegro" CS.
class CountryRowLookup : public testing::TestWithParam<Row> {
 protected:
  // The reverse map needs a Country object to fill it; the flag list can be empty because these
  // lookups never read flags.
  void SetUp() override { create_country({}); }
};

TEST_P(CountryRowLookup, CodeGivesNameAndNameGivesCode) {
  const Row& row = GetParam();
  const std::string* name = Country::countryCodesMapping.find(row.code);
  // Stops here on a missing row, as the next line dereferences the pointer.
  ASSERT_NE(name, nullptr) << row.code;
  EXPECT_EQ(*name, row.name);
  const std::string* code = Country::countryCodesMappingReverse.find(row.name);
  ASSERT_NE(code, nullptr) << row.name;
  EXPECT_EQ(*code, row.code);
}

// Cases are named by code because GoogleTest allows only letters, digits and underscores in a
// name, which rules out "Côte d'Ivoire".
INSTANTIATE_TEST_SUITE_P(ExactRows, CountryRowLookup, testing::ValuesIn(kExactRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.code); });

TEST(CountryCodesMappingReverse, AfterCreationHoldsEveryNameInTableOrder) {
  create_country({});
  // Equal sizes are required first, so that `row`, advanced in step with the reverse map, cannot
  // run past the end.
  ASSERT_EQ(Country::countryCodesMappingReverse.size(), Country::countryCodesMapping.size());
  auto row = Country::countryCodesMapping.begin();
  for (const auto& [name, code] : Country::countryCodesMappingReverse) {
    EXPECT_EQ(name, row->second);
    EXPECT_EQ(code, row->first);
    ++row;
  }
}

// Keys match byte for byte: a missing accent, a curly apostrophe, other capitals or a stray blank
// each make a different key. "Monaco" fails because the row reads "Principality of Monaco", and
// "DK" because it is a code, not a name.
TEST(CountryCodesMappingReverse, NamesWrittenAnyOtherWayHaveNoCode) {
  create_country({});
  for (std::string_view name :
       {"Cote d'Ivoire", "Côte d’Ivoire", "Reunion", "Sao Tome and Principe", "denmark", "DENMARK",
        "Denmark ", " Denmark", "Åland Islands", "UAE", "Lao PDR", "Monaco", "DK", ""}) {
    EXPECT_EQ(Country::countryCodesMappingReverse.find(name), nullptr) << "'" << name << "'";
  }
}

TEST(CountryCodesMappingReverse, EachCreationReplacesTheMapRatherThanMerging) {
  create_country({});
  // Plants a row the table does not have, making 211. A merge would keep it, while a rebuild
  // brings the map back to 210.
  Country::countryCodesMappingReverse.add("Atlantis", "AT");
  ASSERT_TRUE(Country::countryCodesMappingReverse.contains("Atlantis"));

  create_country({});
  EXPECT_FALSE(Country::countryCodesMappingReverse.contains("Atlantis"));
  EXPECT_EQ(Country::countryCodesMappingReverse.size(), 210u);
}

// Each test gets a new fixture and so an empty log, which lets tests count lines from zero.
class CountryFlags : public testing::Test {
 protected:
  void SetUp() override { platform::install({.log = &log_}); }
  // The installed services hold a pointer to log_, so it must be withdrawn before the fixture is
  // destroyed.
  void TearDown() override { platform::install({}); }

  CapturingLog log_;
};

TEST_F(CountryFlags, FlagMapIsKeyedBySpriteNameInListOrder) {
  // FR comes before DE on purpose, so a map sorted by key would fail the order check.
  create_country({{"FR"}, {"DE"}, {"DK"}});

  EXPECT_EQ(names_of(Country::flags), (std::vector<std::string>{"FR", "DE", "DK"}));
  for (const auto& [code, sprite] : Country::flags) EXPECT_EQ(code, sprite.name);
  EXPECT_EQ(Country::flags.find("US"), nullptr);
  EXPECT_EQ(Country::flags.find("de"), nullptr);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(CountryFlags, NameToFlagGoesThroughTheCode) {
  // Only two flags are supplied, so Denmark below still resolves to DK in the reverse map but
  // finds no sprite.
  create_country({{"DE"}, {"CI"}});

  const std::string* code = Country::countryCodesMappingReverse.find("Côte d'Ivoire");
  ASSERT_NE(code, nullptr);
  const Sprite* flag = Country::flags.find(*code);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->name, "CI");

  // A known country whose picture the scene lacks has a code but no flag.
  const std::string* denmark = Country::countryCodesMappingReverse.find("Denmark");
  ASSERT_NE(denmark, nullptr);
  EXPECT_EQ(Country::flags.find(*denmark), nullptr);
}

TEST_F(CountryFlags, LaterObjectReplacesTheFlagsOfAnEarlierOne) {
  create_country({{"DE"}, {"DK"}});
  create_country({{"FR"}});
  // Merging would have given DE, DK and FR here.
  EXPECT_EQ(names_of(Country::flags), (std::vector<std::string>{"FR"}));
}

TEST_F(CountryFlags, SecondObjectWithoutFlagsLeavesTheFlagMapEmpty) {
  create_country({{"DE"}, {"DK"}});
  // Confirms there was something to clear, so the empty map at the end is the second object's
  // doing.
  ASSERT_EQ(Country::flags.size(), 2u);
  create_country({});
  EXPECT_TRUE(Country::flags.empty());
}

TEST_F(CountryFlags, RepeatedSpriteNameKeepsTheFirstAndWarns) {
  // The second DE is dropped and the first keeps its place ahead of DK. It yields exactly one
  // warning, which has to contain the repeated name.
  create_country({{"DE"}, {"DK"}, {"DE"}});

  EXPECT_EQ(names_of(Country::flags), (std::vector<std::string>{"DE", "DK"}));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0].first, platform::LogLevel::Warning);
  EXPECT_NE(log_.lines[0].second.find("DE"), std::string::npos) << log_.lines[0].second;
}

TEST_F(CountryFlags, MapsStayWhenTheObjectGoesAway) {
  {
    // Takes the object through disabling and destruction, with its scope ending before the checks,
    // to show that no step of its removal clears the static maps.
    Country country;
    country.flagss = {{"DE"}};
    country.on_created();
    country.on_enabled();
    country.on_disabled();
    country.on_destroyed();
  }
  EXPECT_NE(Country::flags.find("DE"), nullptr);
  EXPECT_EQ(Country::countryCodesMappingReverse.size(), 210u);
  EXPECT_EQ(Country::countryCodesMapping.size(), 210u);
}

}  // namespace
