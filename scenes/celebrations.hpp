// The celebration effects a met score goal makes: the burst pictures of three sizes and the
// caption pair ("Big" and "Small" texts) over the table.
#pragma once

#include <string>

#include "platform/object.hpp"
#include "platform/scenes.hpp"

namespace scenes {

platform::Template effect_template(const std::string& name, const std::string& sprite, float size);
void text_effect_template(platform::Object& root);

}  // namespace scenes
