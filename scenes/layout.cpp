/*
 * Assembles the scenes' basic widgets by stacking small steps: place makes a positioned child,
 * area gives it a size, and image, label, button and panel add the visible or pressable parts on
 * top. Each builder returns the part its caller is likely to adjust or link. Sizes and positions
 * are written once at creation, so nothing here follows later changes.
 */
#include "scenes/layout.hpp"

#include "online/display_name_rule.hpp"

namespace scenes {

platform::Object& place(platform::Object& parent, std::string name, float x, float y) {
  platform::Object& object = parent.add_child(std::move(name));
  object.set_local_position({x, y, 0.0F});
  return object;
}

// image and label already call this, so objects made through them need no area of their own.
platform::RectArea& area(platform::Object& object, float width, float height) {
  auto& rect = object.add<platform::RectArea>();
  rect.width = width;
  rect.height = height;
  return rect;
}

platform::Image& image(platform::Object& object, const std::string& sprite, float width, float height,
                       platform::Color tint) {
  area(object, width, height);
  auto& picture = object.add<platform::Image>();
  picture.sprite.name = sprite;
  picture.color = tint;
  return picture;
}

platform::Label& label(platform::Object& parent, std::string name, float x, float y, std::string text,
                       float font_size, platform::Color color) {
  platform::Object& object = place(parent, std::move(name), x, y);
  // By default 972 wide and 1.6 times the font size high, so a size of 120 gives a height of 192.
  area(object, kScreenWidth * 0.9F, font_size * 1.6F);
  auto& text_label = object.add<platform::Label>();
  text_label.text = std::move(text);
  text_label.font_size = font_size;
  text_label.color = color;
  return text_label;
}

platform::Label& narrow(platform::Label& text, float width) {
  // Needs a label that already has its area, as label() makes it. The height stays as it was.
  text.object().get<platform::RectArea>()->width = width;
  return text;
}

platform::Button& button(platform::Object& parent, std::string name, float x, float y, float width,
                         float height, const std::string& caption, std::function<void()> on_press,
                         const std::string& sprite) {
  platform::Object& object = place(parent, std::move(name), x, y);
  image(object, sprite, width, height);
  auto& press = object.add<platform::Button>();
  press.on_click.push_back(std::move(on_press));
  // The caption's box is the button's face, so a long caption is drawn smaller, not over the edge.
  if (!caption.empty()) {
    // A 460 by 260 button gets a font size of 83.2 and a caption box 395.6 wide.
    narrow(label(object, "Caption", 0.0F, 0.0F, caption, height * 0.32F), width * 0.86F);
  }
  return press;
}

platform::TextInput& name_field(platform::Object& parent, std::string name, float x, float y,
                                std::function<void()> on_confirm) {
  platform::Object& field = place(parent, std::move(name), x, y);
  image(field, "ui/field", 820.0F, 160.0F);
  auto& input = field.add<platform::TextInput>();
  input.placeholder = "Your name";
  input.character_limit = online::kMaxDisplayNameUnits;
  // The submitted text is dropped, so on_confirm has to read the field itself.
  input.on_submit.push_back([on_confirm = std::move(on_confirm)](const std::string&) { on_confirm(); });
  return input;
}

platform::MeshRenderer& card_mesh(platform::Object& object, const std::string& mesh,
                                  const std::string& face) {
  auto& renderer = object.add<platform::MeshRenderer>();
  renderer.mesh = mesh;
  // Slot 0 is the body and slot 1 the face. Code that changes the face later must set both of its
  // maps, or they would show different pictures.
  renderer.materials.resize(2);
  renderer.materials[0].name = mesh + " body";
  renderer.materials[1].name = mesh + " face";
  renderer.materials[1].set_texture("_BaseMap", {face});
  renderer.materials[1].set_texture("_EmissionMap", {face});
  return renderer;
}

platform::Object& panel(platform::Object& parent, std::string name, const std::string& sprite, bool shown,
                        platform::Color tint) {
  platform::Object& object = place(parent, std::move(name), 0.0F, 0.0F);
  image(object, sprite, kScreenWidth, kScreenHeight, tint);
  // The panel is built in full even when hidden, so showing it later only takes activating it.
  object.set_active(shown);
  return object;
}

}  // namespace scenes
