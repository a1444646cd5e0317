// nextcard: the game. Without --headless it opens the window; see --help.
#include <cstdio>
#include <string>
#include <string_view>

#include "game_app.hpp"
#if NEXTCARD_HAS_WINDOW
#include "game_window.hpp"
#endif

int main(int argc, char** argv) {
  // Help is looked for before parsing, so it works even beside options that the parser would
  // refuse.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(nextcard_app::game_usage(), stdout);
      return 0;
    }
  }
  std::string error;
  const auto options = nextcard_app::parse_game_options(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "nextcard: %s (try --help)\n", error.c_str());
    return 2;
  }
#if NEXTCARD_HAS_WINDOW
  if (!options->headless) return nextcard_app::run_window_game(*options);
#else
  // The note goes to stderr, which keeps stdout for the lines of the game; play then goes on below
  // as if --headless had been given.
  if (!options->headless) std::fprintf(stderr, "nextcard: built without a window; playing headless\n");
#endif
  return nextcard_app::run_headless_game(*options, stdout);
}
