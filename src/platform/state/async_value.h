#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quillet {

// The state of an asynchronous value. While it reloads, and after a reload
// failed, it keeps the last value it had, so a screen can keep showing it.
// A reload is one of two kinds: the value itself was invalidated (a retry, a
// refresh: what is shown stays until the new value arrives), or something it
// watches changed (`isReloading`: the old value may describe another account
// or group, so a screen may show progress instead).
template <typename T>
struct AsyncValue {
    std::optional<T> value;
    std::exception_ptr error;
    bool isLoading = true;
    bool isReloading = false;

    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return error != nullptr; }
    // Loading for the first time: nothing to show yet.
    bool isFirstLoad() const { return isLoading && !value && !error; }
    // Loading again after its own invalidation, with the previous value or error kept.
    bool isRefreshing() const { return isLoading && !isReloading && (value || error); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
    T valueOr(T fallback) const { return value ? *value : std::move(fallback); }

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T v) { return {std::move(v), nullptr, false}; }
    static AsyncValue failed(std::exception_ptr e) { return {std::nullopt, std::move(e), false}; }
};

}  // namespace quillet
