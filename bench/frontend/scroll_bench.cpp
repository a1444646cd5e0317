// The draw of a scrolling list against how many rows it holds: eight rows of a leaderboard
// showing in the box, with 8, 100 or 1000 rows in the content; and a drop-down of 8 or 209
// options, closed and open. The software renderer into a plain surface, at a small and a full
// phone resolution.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "engine/scene_tree.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/layout.hpp"
#include "frontend/sdl/painter.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

namespace {

struct Screen {
  engine::Engine engine{[] {
    engine::EngineOptions options;
    options.seed = 1;
    return options;
  }()};
  frontend::Fonts fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<frontend::Painter> painter;
  frontend::Layout layout;
  frontend::Interaction interaction;
  std::vector<platform::Object*> roots;

  Screen(int width, int height) : layout(width, height) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    painter = std::make_unique<frontend::Painter>(renderer, fonts);
  }
  ~Screen() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void collect_roots() {
    roots.clear();
    for (engine::Node* root : engine.objects().roots()) roots.push_back(root);
  }
  // Drawn whether or not the frame changed: the cost of the draw, not of a still screen.
  void paint() {
    painter->invalidate();
    painter->paint(roots, layout, interaction);
    SDL_RenderFlush(renderer);
  }
};

// A board of `rows` rows like the leaderboard's: a panel, place, name and score.
void make_board(Screen& screen, int rows) {
  platform::Object* content = nullptr;
  screen.engine.objects().instantiate_in_place(
      [&](platform::Object& root) {
        root.set_name("Board");
        auto& area = root.add<platform::RectArea>();
        area.width = 1000.0F;
        area.height = 8.0F * 110.0F - 10.0F;
        content = &root.add_child("Content");
        auto& scroll = root.add<platform::ScrollRect>();
        scroll.content = content;
        scroll.spacing = 10.0F;
      },
      nullptr);
  for (int i = 0; i < rows; ++i) {
    screen.engine.objects().instantiate_in_place(
        [i](platform::Object& row) {
          row.set_name("Row");
          auto& area = row.add<platform::RectArea>();
          area.width = 1000.0F;
          area.height = 100.0F;
          row.add<platform::Image>().sprite = platform::Sprite{"ui/panel"};
          row.add<platform::Button>();
          const auto text = [&row](const char* name, float x, std::string value) {
            platform::Object& label = row.add_child(name);
            label.set_local_position({x, 0.0F, 0.0F});
            label.add<platform::RectArea>().width = 300.0F;
            label.add<platform::Label>().text = std::move(value);
          };
          text("Place", -400.0F, std::to_string(i + 1));
          text("Name", -100.0F, "Player" + std::to_string(1000 + i));
          text("Score", 350.0F, std::to_string(10'000 - i * 7));
        },
        content);
  }
  screen.collect_roots();
}

void BM_ScrollList(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  make_board(screen, static_cast<int>(state.range(2)));
  auto* scroll = screen.roots.front()->get<platform::ScrollRect>();
  // Scrolled part way, as a player reading the board leaves it; a row cut at each edge.
  scroll->scroll_to(scroll->max_offset() * 0.5F + 55.0F);
  for (int i = 0; i < 3; ++i) screen.paint();  // copies of the pictures at their size made
  for (auto _ : state) screen.paint();
}
BENCHMARK(BM_ScrollList)
    ->Args({432, 936, 8})
    ->Args({432, 936, 100})
    ->Args({432, 936, 1000})
    ->Args({1080, 2340, 8})
    ->Args({1080, 2340, 100})
    ->Args({1080, 2340, 1000})
    ->Unit(benchmark::kMillisecond);

// Options in the list, and whether it is open.
void BM_CountryList(benchmark::State& state) {
  Screen screen(1080, 2340);
  const int options = static_cast<int>(state.range(0));
  platform::Dropdown* dropdown = nullptr;
  screen.engine.objects().instantiate_in_place(
      [&](platform::Object& root) {
        root.set_name("Country");
        root.set_local_position({0.0F, 600.0F, 0.0F});
        auto& area = root.add<platform::RectArea>();
        area.width = 700.0F;
        area.height = 110.0F;
        dropdown = &root.add<platform::Dropdown>();
        for (int i = 0; i < options; ++i) dropdown->options.push_back("Country " + std::to_string(i));
        dropdown->set_value_without_notify(options / 2);
      },
      nullptr);
  screen.collect_roots();
  if (state.range(1) != 0) screen.interaction.open_dropdown = dropdown;
  screen.interaction.reveal_chosen = true;
  for (int i = 0; i < 3; ++i) screen.paint();
  for (auto _ : state) screen.paint();
}
BENCHMARK(BM_CountryList)->Args({209, 0})->Args({8, 1})->Args({209, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
