/*
 * Turns one object's components into quads. draw_visuals() looks up each component and draws those
 * present in a fixed order: card, sprite, image, field, label, sign, then records the hit area.
 * Text goes through draw_text(), which gets its texture from the cache and places it, and cards
 * through draw_card(). Sizes are in layout units about the object's centre, with y upwards, and
 * widget colours pass through shaded() so that they follow the state's fade, shade and grey.
 */
#include "frontend/sdl/painter.hpp"

// How each kind of widget is drawn: images, sprites, cards, text inputs and drop-down fields,
// labels, glows and the signs a clip's look names.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "frontend/art/card_art.hpp"
#include "frontend/looks/clip_looks.hpp"
#include "frontend/sdl/painter_internals.hpp"
#include "platform/animation.hpp"
#include "platform/object.hpp"
#include "platform/renderers.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

// The share of a button's width its caption may take: the picture's rounded ends stay clear.
constexpr float kCaptionWidth = 0.86F;

// Counts the bytes that start a UTF-8 character; continuation bytes have the form 10xxxxxx and are
// skipped. The five bytes of "café" give 4.
std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

// One bullet for each character, not each byte, so an accented letter in a password shows as a
// single bullet.
std::string bullets(std::string_view text) {
  std::string out;
  for (std::size_t i = code_points(text); i > 0; --i) out += "\xE2\x80\xA2";
  return out;
}

}  // namespace

void Painter::draw_glow(const State& state, float w, float h, const SDL_Color& color) {
  Texture& glow = picture("fx/glow");
  // A square on the longer side, so 200 by 80 gets a glow of 290 by 290. Equal sides are also what
  // quad() needs to draw a round picture unturned.
  const float size = std::max(w, h) * 1.45F;
  quad(&glow, state.map, -size * 0.5F, -size * 0.5F, size * 0.5F, size * 0.5F, 0.0F, 0.0F, 1.0F, 1.0F, color);
}

// An object without a RectArea is drawn as 100 by 100, except a card, which has its own default
// size.
void Painter::draw_visuals(platform::Object& object, const State& state) {
  const auto* rect = object.get<platform::RectArea>();
  const float w = rect != nullptr ? rect->width : 100.0F;
  const float h = rect != nullptr ? rect->height : 100.0F;
  const auto colour = [&](const platform::Color& c) {
    return shaded(c, state.alpha, state.shade, state.grey);
  };

  const auto* image_model = object.get<platform::Image>();
  const auto* input = object.get<platform::TextInput>();
  const auto* dropdown = object.get<platform::Dropdown>();
  // Images and fields take hits by themselves, a card only along with a Button. Sprites, labels
  // and signs add none.
  bool hit = image_model != nullptr || input != nullptr || dropdown != nullptr;

  if (object.get<platform::MeshRenderer>() != nullptr) {
    draw_card(object, state, rect != nullptr ? w : kCardWidth, rect != nullptr ? h : kCardHeight);
    hit = hit || object.get<platform::Button>() != nullptr;
  }
  if (const auto* sprite = object.get<platform::SpriteRenderer>();
      sprite != nullptr && !sprite->sprite.empty()) {
    // Drawn whole inside its area, keeping the picture's proportions.
    Texture& texture = picture(sprite->sprite.name);
    if (texture.width > 0 && texture.height > 0) {
      const float aspect = static_cast<float>(texture.width) / static_cast<float>(texture.height);
      // A picture of 200 by 100 in an area of 100 by 100 has aspect 2: the width is min(100, 200)
      // = 100 and the height 50.
      const float fit_w = std::min(w, h * aspect);
      const float fit_h = fit_w / aspect;
      quad(&texture, state.map, -fit_w * 0.5F, -fit_h * 0.5F, fit_w * 0.5F, fit_h * 0.5F, 0.0F, 0.0F, 1.0F,
           1.0F, colour(sprite->color));
    }
  }
  // The background image is not painted here, but its hit is still recorded below.
  if (image_model != nullptr && image_model != background_) {
    if (image_model->sprite.empty()) {
      quad(nullptr, state.map, -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F, 0.0F, 0.0F, 1.0F, 1.0F,
           colour(image_model->color));
    } else {
      image(picture(image_model->sprite.name), state.map, w, h, colour(image_model->color),
            image_model->fill_amount, static_cast<int>(image_model->fill));
    }
  }
  if (input != nullptr || dropdown != nullptr) {
    const bool enabled = input != nullptr ? input->interactable : dropdown->interactable;
    // A disabled field is at least three quarters grey, or greyer if its parent state already is.
    const float grey = enabled ? state.grey : std::max(state.grey, 0.75F);
    const auto tint = [&](const platform::Color& c) { return shaded(c, state.alpha, state.shade, grey); };
    if (image_model == nullptr) image(picture("ui/field"), state.map, w, h, tint({}), 1.0F, 0);
    const float font = std::min(h * 0.42F, 64.0F);
    const platform::Color ink{0.12F, 0.1F, 0.08F, 1.0F};
    if (input != nullptr) {
      const bool focused = interaction_.focused == input;
      const bool empty = input->text.empty();
      // The placeholder is shown in plain letters even in a password field; only typed text
      // becomes bullets.
      const std::string shown = empty             ? input->placeholder
                                : input->password ? bullets(input->text)
                                                  : input->text;
      State inner = state;
      // Left-aligned text starts at the map's origin, so the origin moves to 0.3 h inside the left
      // edge. At 400 by 100 the text runs from -170 and has 340 to fill, which leaves the same
      // margin on the right.
      inner.map = state.map.then(Affine::translate(-w * 0.5F + h * 0.3F, 0.0F));
      platform::Color text_ink = empty ? platform::Color{0.4F, 0.38F, 0.35F, 0.8F} : ink;
      draw_text(shown, inner, w - h * 0.6F, h, font, tint(text_ink), -1);
      // The caret shows for the first 0.55 of each second.
      if (focused && std::fmod(interaction_.seconds, 1.0) < 0.55) {
        float caret_x = 0.0F;
        if (!empty) {
          // The same rounding, face and lack of wrapping as draw_text() uses for left-aligned
          // text, so this finds the texture just drawn instead of making a second one.
          const int px = std::max(1, static_cast<int>(std::lround(font * layout_->scale())));
          if (Texture* t = text(shown, Face::Bold, px, 0))
            caret_x = static_cast<float>(t->text_width) / layout_->scale();
        }
        const float x = caret_x + 4.0F;
        quad(nullptr, inner.map, x, -font * 0.55F, x + 5.0F, font * 0.55F, 0.0F, 0.0F, 1.0F, 1.0F, tint(ink));
      }
    } else {
      const int value = dropdown->value();
      // A value outside the options gives an empty string, for which draw_text() draws nothing.
      const std::string shown = value >= 0 && value < static_cast<int>(dropdown->options.size())
                                    ? dropdown->options[static_cast<std::size_t>(value)]
                                    : std::string();
      State inner = state;
      inner.map = state.map.then(Affine::translate(-w * 0.5F + h * 0.3F, 0.0F));
      // The text stops 0.8 h short of the right edge, which leaves room for the arrow centred 0.45
      // h from it.
      draw_text(shown, inner, w - h * 1.1F, h, font, tint(ink), -1);
      State arrow = state;
      arrow.map = state.map.then(Affine::translate(w * 0.5F - h * 0.45F, 0.0F));
      draw_text(interaction_.open_dropdown == dropdown ? "\xE2\x96\xB2" : "\xE2\x96\xBC", arrow, h, h,
                font * 0.8F, tint(ink), 0);
    }
  }
  if (const auto* label = object.get<platform::Label>(); label != nullptr && !label->text.empty()) {
    // Text fits the label's own box, unless it is the caption of a button (on the button's
    // centre) and its box is wider than the button (a label's box is most of the screen
    // wide): then it is one line inside the button. Lines elsewhere on a button keep theirs.
    float room = w;
    bool one_line = false;
    if (const platform::Object* owner = object.parent();
        owner != nullptr && owner->get<platform::Button>() != nullptr && object.local_position().x == 0.0F &&
        object.local_position().y == 0.0F) {
      if (const auto* box = owner->get<platform::RectArea>();
          box != nullptr && box->width * kCaptionWidth < w) {
        // On a button 200 wide, a wider label gets 172 and is fitted to that on one line.
        room = box->width * kCaptionWidth;
        one_line = true;
      }
    }
    // A soft drop shadow keeps light text readable on the felt and on pictures alike.
    State shadow = state;
    const float drop = std::max(2.0F, label->font_size * 0.05F);
    // The offset is applied outside the label's own map, unlike the field text's inset, so the
    // shadow falls down and to the right even when the label is turned.
    shadow.map = Affine::translate(drop * 0.6F, -drop).then(state.map);
    draw_text(label->text, shadow, room, h, label->font_size,
              colour({0.0F, 0.0F, 0.0F, 0.45F * label->color.a}), 0, one_line);
    // Same line, room and size as the shadow, hence the same cached texture; only the tint and
    // place differ.
    draw_text(label->text, state, room, h, label->font_size, colour(label->color), 0, one_line);
  }
  // A sign with no picture of its own shows the text its clip's look names.
  if (const auto* player = object.get<platform::AnimationPlayer>();
      player != nullptr && player->is_playing() && image_model == nullptr &&
      object.get<platform::Label>() == nullptr) {
    if (const ClipLook* look = find_clip_look(player->clip()->name);
        look != nullptr && !look->sign.text.empty()) {
      draw_text(std::string(look->sign.text), state, w, h, h * look->sign.height, colour(look->sign.color),
                0);
    }
  }
  if (hit) record_hit(object, state, w, h);
}

// The object must have a MeshRenderer, which is dereferenced unchecked; draw_visuals() tests for
// it first.
void Painter::draw_card(platform::Object& object, const State& state, float w, float h) {
  const auto& renderer = *object.get<platform::MeshRenderer>();
  std::string_view face = "card/back";
  // Searched from the last material back: the last one with a non-empty base picture gives the
  // face, and "card/back" stands in if there is none.
  for (auto it = renderer.materials.rbegin(); it != renderer.materials.rend(); ++it) {
    if (const platform::Sprite* base = it->texture("_BaseMap"); base != nullptr && !base->empty()) {
      face = base->name;
      break;
    }
  }
  // Half a turn about the card's upright axis: past the middle the back shows.
  const float angle = (1.0F - std::clamp(state.turn, 0.0F, 1.0F)) * kPi;
  // A turn of 1 shows the full face, 0 the full back. At 0.25 the angle is 135 degrees, so the
  // back shows at about 0.71 of its width. The absolute value keeps the back from being mirrored,
  // and the floor of 0.02 keeps a card seen edge-on from vanishing.
  const float squeeze = std::max(std::abs(std::cos(angle)), 0.02F);
  const std::string_view shown = angle <= kPi * 0.5F        ? face
                                 : renderer.mesh == "joker" ? "joker/back"
                                                            : "card/back";
  const SDL_Color shadow_colour{0, 0, 0, to_byte(0.55F * state.alpha)};
  const Affine flat = state.map.then(Affine::scale(squeeze, 1.0F));
  Texture& shadow = picture("fx/card_shadow");
  const float lift = std::max(w, h) * 0.02F;
  // Drawn before the card, which covers all but the rim. For 200 by 300 the shadow is 224 by 324
  // when unsqueezed, moved 6 right and 8.4 down whatever the card's turn.
  quad(&shadow, Affine::translate(lift, -lift * 1.4F).then(flat), -w * 0.56F, -h * 0.54F, w * 0.56F,
       h * 0.54F, 0.0F, 0.0F, 1.0F, 1.0F, shadow_colour);
  image(picture(shown), flat, w, h, shaded({}, state.alpha, state.shade, state.grey), 1.0F, 0);
}

// Centres the line on the map's origin for align 0, or starts it there for a negative align; it is
// centred vertically in both cases.
void Painter::draw_text(const std::string& line, const State& state, float w, float h, float font_size,
                        SDL_Color color, int align, bool one_line) {
  (void)h;
  const float scale = layout_->scale();
  const int wanted = std::max(1, static_cast<int>(std::lround(font_size * scale)));
  // Cut down rather than rounded, so that the fitted text does not exceed the room. At least 1,
  // because fitted_pixel_size() takes 0 as no limit.
  const int box = std::max(1, static_cast<int>(w * scale));
  const int wrap = align == 0 && !one_line ? box : 0;
  // Centred text is set small enough to fit its box; left-aligned field text is shrunk below.
  const int px = align == 0 ? fitted_size(line, wanted, box, wrap) : wanted;
  Texture* t = text(line, Face::Bold, px, wrap);
  if (t == nullptr) return;
  float tw = static_cast<float>(t->text_width) / scale;
  float th = static_cast<float>(t->text_height) / scale;
  // Text wider than its box is drawn smaller rather than spilling over.
  if (tw > w && w > 0.0F) {
    // Both sides shrink by one ratio to keep the letters' shape: 300 by 60 in a width of 200
    // becomes 200 by 40.
    th *= w / tw;
    tw = w;
  }
  const float x0 = align < 0 ? 0.0F : -tw * 0.5F;
  // Layout units for each pixel of the full setting, after any shrinking. With 400 pixels shown
  // 200 wide this is 0.5, so ink starting at pixel 30 begins at -100 + 15 = -85 when centred.
  const float per_x = tw / static_cast<float>(t->text_width);
  const float per_y = th / static_cast<float>(t->text_height);
  const float left = x0 + static_cast<float>(t->ink.x) * per_x;
  // The ink's offset counts down from the top of the setting while y grows upwards, hence the
  // subtraction.
  const float top = th * 0.5F - static_cast<float>(t->ink.y) * per_y;
  quad(t, state.map, left, top - static_cast<float>(t->ink.h) * per_y,
       left + static_cast<float>(t->ink.w) * per_x, top, 0.0F, 0.0F, 1.0F, 1.0F, color);
}

}  // namespace frontend
