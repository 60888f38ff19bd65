#pragma once

namespace quillet::devbackend {

class DevBackend;

// Registers every table, procedure, function and bucket that the application
// calls. Each feature adds its own registration function (next to this file,
// `<feature>_backend.{h,cpp}`) and one call here; the executable and the test
// fixture both start from this.
void registerProductFeatures(DevBackend& backend);

}  // namespace quillet::devbackend
