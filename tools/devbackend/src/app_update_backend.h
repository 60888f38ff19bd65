#pragma once

#include "base/json.h"

namespace quillet::devbackend {

class DevBackend;

// The update configuration table `app_update_config`: anyone may read it,
// signed in or not; no client writes it. `/dev/app-update` sets the rows a
// person needs to see each prompt.
void registerAppUpdate(DevBackend& backend);

// Adds one configuration row as the product team would (missing keys take
// the table's defaults; "updated_at" is now unless given).
void addAppUpdateConfig(DevBackend& backend, Json row);

}  // namespace quillet::devbackend
