// The backend title identifier, a setting of the build (cmake NEXTCARD_TITLE_ID), sent with
// every login. Defined in one source file so that changing it rebuilds only that file.
#pragma once

namespace online {

extern const char kTitleId[];

}  // namespace online
