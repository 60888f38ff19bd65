#pragma once

#include "base/result.h"

#include <QString>

namespace quillet::expense_repository {

// A fixed message with the caught exception attached.
template <typename F>
auto withExceptionStyle(const QString& message, F&& call) -> Result<decltype(call())> {
    try {
        return Success<decltype(call())>{call()};
    } catch (...) {
        return Failure(message, std::current_exception());
    }
}

// A fixed prefix followed by what is being thrown, nothing attached; for a catch block.
inline Failure textStyleFailure(const QString& prefix) { return Failure(prefix + describeException(std::current_exception())); }

// The text style around a call.
template <typename F>
auto withTextStyle(const QString& prefix, F&& call) -> Result<decltype(call())> {
    try {
        return Success<decltype(call())>{call()};
    } catch (...) {
        return textStyleFailure(prefix);
    }
}

}  // namespace quillet::expense_repository
