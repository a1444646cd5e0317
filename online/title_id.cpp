/*
 * Stores the build's title setting; the header's extern declaration gives the constant external
 * linkage.
 */
#include "online/title_id.hpp"

#ifndef NEXTCARD_TITLE_ID
#error "NEXTCARD_TITLE_ID must be set by the build"
#endif

namespace online {

const char kTitleId[] = NEXTCARD_TITLE_ID;

}  // namespace online
