#pragma once

#include <QString>

#include "base/unhandled_error.h"

#include <qcoro/qcorotask.h>

#include <exception>

namespace quillet {

// Starts a task that nobody awaits. The coroutine keeps running after the
// Task handle is gone; whatever it throws is reported as an unhandled error
// (with the tag as its origin) instead of vanishing, and nothing crosses the
// event loop.

namespace detail {
inline QCoro::Task<> guarded(QCoro::Task<> task, QString tag) {
    try {
        co_await std::move(task);
    } catch (...) {
        logUnhandledError(describeException(std::current_exception()), tag);
    }
}
}  // namespace detail

inline void fireAndForget(QCoro::Task<> task, const QString& tag = QStringLiteral("Async")) {
    // Tasks start eagerly and outlive their handle, so dropping it is enough.
    [[maybe_unused]] auto running = detail::guarded(std::move(task), tag);
}

template <typename T>
void fireAndForget(QCoro::Task<T> task, const QString& tag = QStringLiteral("Async")) {
    fireAndForget([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)), tag);
}

}  // namespace quillet
