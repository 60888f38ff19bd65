#pragma once

#include <QString>

#include <optional>

namespace quillet {

class ProviderContainer;

// The signed-in account's user id; none when nobody is signed in or the
// account cannot be read. Bound in data/account_providers.cpp.
std::optional<QString> signedInAccountUserId(ProviderContainer& container);

}  // namespace quillet
