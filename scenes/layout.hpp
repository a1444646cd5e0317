// Small builders for scene objects in the logical layout the front end draws: 1080 x 2340 units,
// origin at the screen's centre, x to the right and y up (top edge +1170, bottom edge -1170).
// Positions are relative to the parent object.
#pragma once

#include <functional>
#include <string>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/renderers.hpp"
#include "platform/widgets.hpp"

namespace scenes {

inline constexpr float kScreenWidth = 1080.0F;
inline constexpr float kScreenHeight = 2340.0F;

platform::Object& place(platform::Object& parent, std::string name, float x, float y);
platform::RectArea& area(platform::Object& object, float width, float height);
platform::Image& image(platform::Object& object, const std::string& sprite, float width, float height,
                       platform::Color tint = {});
platform::Label& label(platform::Object& parent, std::string name, float x, float y, std::string text,
                       float font_size, platform::Color color = {1.0F, 1.0F, 1.0F, 1.0F});
// The label's box narrowed to `width` (a label's box is most of the screen wide by default): long
// text wraps or is set smaller within it. Returns the label.
platform::Label& narrow(platform::Label& text, float width);
// A button object with its picture, caption and press binding.
platform::Button& button(platform::Object& parent, std::string name, float x, float y, float width,
                         float height, const std::string& caption, std::function<void()> on_press,
                         const std::string& sprite = "ui/button");
// A display-name field: the field picture, a text input limited as the server limits names, and
// Enter running `on_confirm` as the confirm control does.
platform::TextInput& name_field(platform::Object& parent, std::string name, float x, float y,
                                std::function<void()> on_confirm);
// A card or joker mesh whose second material shows `face` ("_BaseMap" and "_EmissionMap").
platform::MeshRenderer& card_mesh(platform::Object& object, const std::string& mesh, const std::string& face);
// A full-screen panel (inactive when `shown` is false).
platform::Object& panel(platform::Object& parent, std::string name, const std::string& sprite, bool shown,
                        platform::Color tint = {1.0F, 1.0F, 1.0F, 1.0F});

}  // namespace scenes
