#pragma once

// The program's JSON type by name only, for headers that pass values along:
// the full library stays in the .cpp files that build or read them.
#include <nlohmann/json_fwd.hpp>

namespace quillet {

using Json = nlohmann::ordered_json;

}  // namespace quillet
