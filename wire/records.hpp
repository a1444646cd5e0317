// The request and result records of the seven backend operations, with their JSON form under
// the wire names. The game's client encodes requests and decodes results; the server does the
// reverse. decode<T> never throws: a wrong field comes back as a FieldError naming it.
// Code that needs only the records (the game, through platform/backend.hpp) includes
// wire/record_types.hpp, which keeps the JSON library out.
#pragma once

#include "wire/operations.hpp"
#include "wire/record_json.hpp"
#include "wire/record_types.hpp"
