// The start-up fill of the name keys from the stored display names of one title.
#pragma once

#include <string_view>

#include "backend/names/name_keys.hpp"
#include "backend/store/store.hpp"

namespace backend::names {

// Reads every named account of the title from one snapshot of the store's file; before serving.
void load_name_keys(const store::Store& store, std::string_view title, NameKeys& keys);

}  // namespace backend::names
