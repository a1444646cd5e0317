// A frame as the renderer calls that draw it, kept so that the next frame can be compared with
// it: the painter walks the scene tree every frame (hits, scroll areas and the look of running
// clips stay current) into a list, and only a list that differs from the one on screen is
// played to the renderer and presented. Textures are compared by identity; the painter never
// changes a texture's pixels once made, and sets a texture's tint and blend mode anew for each
// copy, so the same list always draws the same pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace frontend {

class DrawList {
 public:
  void reset();
  bool empty() const { return commands_.empty(); }
  std::size_t size() const { return commands_.size(); }

  void clear_screen(SDL_Color color);
  // nullptr switches clipping off.
  void clip(const SDL_Rect* rect);
  void fill(const SDL_FRect& box, SDL_Color color);
  // A texture (its part `source`, or all of it) into a box, tinted, by the given blend mode.
  void copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& box, SDL_Color tint,
            SDL_BlendMode blend);
  void copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& box, SDL_Color tint,
            SDL_BlendMode blend);
  // Triangles, their texture (or none) untinted and blended.
  void geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                int index_count);

  void play(SDL_Renderer* renderer) const;

  friend bool operator==(const DrawList& a, const DrawList& b);

 private:
  enum class Kind : std::uint8_t { Clear, Clip, NoClip, Fill, Copy, CopyF, Geometry };
  struct Command {
    Kind kind = Kind::Clear;
    bool has_source = false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color color{0, 0, 0, 0};
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    SDL_FRect box{};
    std::uint32_t first_vertex = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
  };
  friend bool operator==(const Command& a, const Command& b);

  std::vector<Command> commands_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace frontend
