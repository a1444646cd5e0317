// The country maps shared by the whole program: code to English name (fixed), name to code and
// code to flag (rebuilt by each Country object of a scene). The loading scene, the main menu and
// the leaderboards read them directly.
#pragma once

#include <string>
#include <vector>

#include "countries/ordered_map.hpp"
#include "platform/component.hpp"
#include "platform/sprite.hpp"

class Country : public platform::Component {
 public:
  // Code to name, every row of the country table in table order; never changed.
  static const countries::OrderedMap<std::string> countryCodesMapping;
  // Name to code; empty until a Country object is created.
  static countries::OrderedMap<std::string> countryCodesMappingReverse;
  // Code to flag; empty until a Country object is created.
  static countries::OrderedMap<platform::Sprite> flags;

  // This object's flag pictures, each named by its country code.
  std::vector<platform::Sprite> flagss;

  // Rebuilds the name and flag maps afresh, so they always match the latest scene's object.
  void on_created() override;
};
