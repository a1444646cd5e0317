// nextcard: the game. Flags: --headless [--runs N] [--rounds N] [--seed S].
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "deck_demo.hpp"

int main(int argc, char** argv) {
  nextcard_app::DemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    const bool has_value = i + 1 < argc;
    if (flag == "--headless") continue;
    if (flag == "--runs" && has_value) {
      options.runs = std::atoi(argv[++i]);
    } else if (flag == "--rounds" && has_value) {
      options.rounds = std::atoi(argv[++i]);
    } else if (flag == "--seed" && has_value) {
      options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (flag == "--help") {
      std::printf("usage: nextcard [--headless] [--runs N] [--rounds N] [--seed S]\n");
      return 0;
    } else {
      std::fprintf(stderr, "nextcard: unknown or incomplete option '%s' (try --help)\n", argv[i]);
      return 2;
    }
  }
  return nextcard_app::run_deck_demo(options);
}
