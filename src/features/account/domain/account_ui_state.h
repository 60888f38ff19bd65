#pragma once

#include "features/account/domain/account_entity.h"

#include <variant>

namespace quillet {

// The account page's view: loading, no account, or the signed-in account.
struct AccountLoading {
    bool operator==(const AccountLoading&) const = default;
};
struct AccountNotLinked {
    bool operator==(const AccountNotLinked&) const = default;
};
struct AccountLinked {
    AccountEntity account;
    bool operator==(const AccountLinked&) const = default;
};

using AccountUiState = std::variant<AccountLoading, AccountNotLinked, AccountLinked>;

// "AccountUiState.loading()", "AccountUiState.notLinked()" or
// "AccountUiState.linked(account: " + the account + ")".
QString accountUiStateText(const AccountUiState& state);

}  // namespace quillet
