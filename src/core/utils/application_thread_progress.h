#pragma once

#include <functional>

namespace quillet {

// A progress callback for work running on a worker thread: each new value
// (a percent, say) reaches `report` on the application's thread, queued, and
// a value repeated is not sent again. Reports after the application has gone
// are dropped.
std::function<void(int)> progressOnApplicationThread(std::function<void(int)> report);

}  // namespace quillet
