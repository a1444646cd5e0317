// A text-only run of the deck: deals rounds with the real deck and broker and prints each deal,
// answer and outcome. The headless mode of the game until the full game scene plays.
#pragma once

#include <cstdint>
#include <optional>

namespace nextcard_app {

struct DemoOptions {
  int runs = 1;
  int rounds = 12;
  std::optional<std::uint32_t> seed;
};

int run_deck_demo(const DemoOptions& options);

}  // namespace nextcard_app
