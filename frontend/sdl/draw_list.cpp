/*
 * Records drawing as a flat list of commands that can be compared with another list and played on
 * an SDL renderer. The recording calls append in drawing order, and play runs through them in that
 * order, so a later command covers an earlier one and a clip lasts until the next clip command.
 * The vertices and indices of all geometry share two arrays, in which each command keeps its range
 * as offsets, because pointers would break when the arrays grow. Textures are held by pointer only
 * and have to exist until the list has been played.
 */
#include "frontend/sdl/draw_list.hpp"

#include <algorithm>

namespace frontend {
namespace {

bool same(const SDL_Color& a, const SDL_Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
// Floats are compared exactly, so even a shift of a fraction of a pixel makes two lists differ.
bool same(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool same(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && same(a.color, b.color) &&
         a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

// Drops the fraction. For clips and whole-pixel copies there is none, since their boxes were
// recorded from integers.
SDL_Rect whole(const SDL_FRect& box) {
  return {static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w), static_cast<int>(box.h)};
}

}  // namespace

bool operator==(const DrawList::Command& a, const DrawList::Command& b) {
  // The source counts only when both commands have one. Textures are compared by address, so new
  // pixels in the same texture do not make a difference here.
  return a.kind == b.kind && a.has_source == b.has_source && a.blend == b.blend && same(a.color, b.color) &&
         a.texture == b.texture && (!a.has_source || same(a.source, b.source)) && same(a.box, b.box) &&
         a.first_vertex == b.first_vertex && a.vertex_count == b.vertex_count &&
         a.first_index == b.first_index && a.index_count == b.index_count;
}

bool operator==(const DrawList& a, const DrawList& b) {
  // Offsets are compared along with the shared arrays, so equal lists hold the same geometry in
  // the same places. The four-iterator form of std::equal also covers arrays of different length.
  return a.commands_ == b.commands_ && a.indices_ == b.indices_ &&
         std::equal(a.vertices_.begin(), a.vertices_.end(), b.vertices_.begin(), b.vertices_.end(),
                    [](const SDL_Vertex& x, const SDL_Vertex& y) { return same(x, y); });
}

// Clearing keeps the vectors' capacity, so a list reused for the next frame seldom has to
// allocate.
void DrawList::reset() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
}

void DrawList::clear_screen(SDL_Color color) {
  Command command;
  command.kind = Kind::Clear;
  command.color = color;
  commands_.push_back(command);
}

// The rectangle is copied, so the caller's need not outlive the call. Null lifts the clip.
void DrawList::clip(const SDL_Rect* rect) {
  Command command;
  command.kind = rect != nullptr ? Kind::Clip : Kind::NoClip;
  if (rect != nullptr) {
    command.box = {static_cast<float>(rect->x), static_cast<float>(rect->y), static_cast<float>(rect->w),
                   static_cast<float>(rect->h)};
  }
  commands_.push_back(command);
}

void DrawList::fill(const SDL_FRect& box, SDL_Color color) {
  Command command;
  command.kind = Kind::Fill;
  command.box = box;
  command.color = color;
  commands_.push_back(command);
}

void DrawList::copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& box, SDL_Color tint,
                    SDL_BlendMode blend) {
  copy(texture, source,
       SDL_FRect{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
                 static_cast<float>(box.h)},
       tint, blend);
  // The call above has just appended a CopyF command. Changing its kind makes play use SDL's
  // integer copy, on whole pixels; nothing may be recorded between the two steps.
  commands_.back().kind = Kind::Copy;
}

void DrawList::copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& box, SDL_Color tint,
                    SDL_BlendMode blend) {
  Command command;
  command.kind = Kind::CopyF;
  command.texture = texture;
  command.has_source = source != nullptr;
  if (source != nullptr) command.source = *source;
  command.box = box;
  command.color = tint;
  command.blend = blend;
  commands_.push_back(command);
}

// Indices count from the command's own first vertex, not from the start of the shared array. A
// second triangle with indices 0, 1, 2 is stored with first_vertex 3, and play moves the vertex
// pointer by 3 instead of changing the indices.
void DrawList::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertex_count,
                        const int* indices, int index_count) {
  Command command;
  command.kind = Kind::Geometry;
  command.texture = texture;
  command.first_vertex = static_cast<std::uint32_t>(vertices_.size());
  command.vertex_count = static_cast<std::uint32_t>(vertex_count);
  command.first_index = static_cast<std::uint32_t>(indices_.size());
  command.index_count = static_cast<std::uint32_t>(index_count);
  vertices_.insert(vertices_.end(), vertices, vertices + vertex_count);
  indices_.insert(indices_.end(), indices, indices + index_count);
  commands_.push_back(command);
}

void DrawList::play(SDL_Renderer* renderer) const {
  // The renderer keeps its blend mode and clip from earlier drawing, so both are set to a known
  // state before the first command.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(renderer, nullptr);
  // SDL stores blend mode, colour and alpha on the texture itself. They are set before each use,
  // or the tint of one copy would carry over to the next one with the same texture.
  const auto tint = [](SDL_Texture* texture, SDL_Color color, SDL_BlendMode blend) {
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
  };
  for (const Command& command : commands_) {
    const SDL_Rect* source = command.has_source ? &command.source : nullptr;
    switch (command.kind) {
      case Kind::Clear:
        SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b, command.color.a);
        // SDL clears the whole target here, whatever clip is in force.
        SDL_RenderClear(renderer);
        break;
      case Kind::Clip: {
        const SDL_Rect rect = whole(command.box);
        SDL_RenderSetClipRect(renderer, &rect);
        break;
      }
      case Kind::NoClip:
        SDL_RenderSetClipRect(renderer, nullptr);
        break;
      case Kind::Fill:
        SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b, command.color.a);
        SDL_RenderFillRectF(renderer, &command.box);
        break;
      case Kind::Copy: {
        const SDL_Rect box = whole(command.box);
        tint(command.texture, command.color, command.blend);
        SDL_RenderCopy(renderer, command.texture, source, &box);
        break;
      }
      case Kind::CopyF:
        tint(command.texture, command.color, command.blend);
        SDL_RenderCopyF(renderer, command.texture, source, &command.box);
        break;
      case Kind::Geometry:
        // Geometry has its colours in the vertices, so the texture is put back to plain white and
        // full alpha in case a copy left a tint on it. A null texture draws the vertex colours
        // alone.
        if (command.texture != nullptr) tint(command.texture, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, command.texture, vertices_.data() + command.first_vertex,
                           static_cast<int>(command.vertex_count), indices_.data() + command.first_index,
                           static_cast<int>(command.index_count));
        break;
    }
  }
  // Leaves no clip behind for whatever is drawn with the renderer afterwards.
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace frontend
