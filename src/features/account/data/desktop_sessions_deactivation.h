#pragma once

#include "platform/state/provider.h"

namespace quillet {

// Lets the cloud-sync settings end every desktop session of the signed-in
// user through the authentication repository; a failure is raised with its
// cause, as the settings expect.
Override deactivateAllDesktopSessionsThroughAuthRepository();

}  // namespace quillet
