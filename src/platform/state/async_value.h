#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quillet {

// The state of an asynchronous value. While it reloads, and after a reload
// failed, it keeps the last value it had, so a screen can keep showing it.
template <typename T>
struct AsyncValue {
    std::optional<T> value;
    std::exception_ptr error;
    bool isLoading = true;

    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return error != nullptr; }
    // Loading for the first time: nothing to show yet.
    bool isFirstLoad() const { return isLoading && !value && !error; }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
    T valueOr(T fallback) const { return value ? *value : std::move(fallback); }

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T v) { return {std::move(v), nullptr, false}; }
    static AsyncValue failed(std::exception_ptr e) { return {std::nullopt, std::move(e), false}; }
};

}  // namespace quillet
