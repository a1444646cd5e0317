#include "scenes/network_popup.hpp"

#include <string>

#include "engine/scene_loader.hpp"
#include "online/network_messager.hpp"
#include "platform/services.hpp"
#include "scenes/layout.hpp"

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kShade{0.0F, 0.0F, 0.0F, 0.7F};

void popup_template(platform::Object& root) {
  root.set_name(std::string(kPopupObject));
  const auto close = [&root] { platform::objects().destroy(root); };
  // The shade takes every tap the popup does not, so nothing beneath is pressed by accident.
  platform::Object& shade = place(root, "Shade", 0.0F, 0.0F);
  image(shade, "", kScreenWidth, kScreenHeight, kShade);
  shade.add<platform::Button>().on_click.push_back(close);
  platform::Object& card = place(root, "Card", 0.0F, 0.0F);
  image(card, "ui/panel", 940.0F, 760.0F);
  // The first label of the popup: the messager writes the message here.
  platform::Label& message = label(card, "Message", 0.0F, 70.0F, "", 40.0F);
  // Backend reports carry long call names: wide enough that one fits on a line unbroken.
  narrow(message, 880.0F);
  label(card, "Title", 0.0F, 280.0F, "Something went wrong", 56.0F, kGold);
  button(card, std::string(kPopupCloseObject), 0.0F, -250.0F, 420.0F, 170.0F, "OK", close, "ui/button/green");
}

}  // namespace

void add_network_messager(engine::SceneBuilder& scene) {
  platform::Object& object = scene.add_object(std::string(kNetworkMessagerObject));
  object.add<NetworkMessager>().netProblem = popup_template;
}

}  // namespace scenes
