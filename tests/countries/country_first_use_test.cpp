#include <gtest/gtest.h>

#include "countries/country.hpp"

namespace {

// The code-to-name map is there from the first use; the other two wait for a Country object.
TEST(CountryFirstUse, OnlyTheCodeMapIsFilledBeforeAnyCountryObject) {
  EXPECT_EQ(Country::countryCodesMapping.size(), 210u);
  ASSERT_NE(Country::countryCodesMapping.find("AF"), nullptr);
  EXPECT_EQ(*Country::countryCodesMapping.find("AF"), "Afghanistan");
  EXPECT_TRUE(Country::countryCodesMappingReverse.empty());
  EXPECT_EQ(Country::countryCodesMappingReverse.find("Afghanistan"), nullptr);
  EXPECT_TRUE(Country::flags.empty());

  Country country;
  country.flagss = {{"AF"}};
  country.on_created();

  EXPECT_EQ(Country::countryCodesMappingReverse.size(), 210u);
  ASSERT_NE(Country::countryCodesMappingReverse.find("Afghanistan"), nullptr);
  EXPECT_EQ(*Country::countryCodesMappingReverse.find("Afghanistan"), "AF");
  EXPECT_EQ(Country::flags.size(), 1u);
}

}  // namespace
