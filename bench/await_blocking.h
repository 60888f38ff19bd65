#pragma once
// Runs a task to its end on this thread's event loop, for bench mains that
// have no loop of their own running.

#include <QCoreApplication>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <optional>
#include <type_traits>

namespace quillet::bench {

template <typename T>
T awaitBlocking(QCoro::Task<T> task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    [](QCoro::Task<T> inner, auto& out) -> QCoro::Task<void> {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(inner);
            out = true;
        } else {
            out = co_await std::move(inner);
        }
    }(std::move(task), result);
    while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace quillet::bench
