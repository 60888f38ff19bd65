#pragma once

#include <optional>
#include <utility>

namespace quillet {

// One optional field of a copy-with: not given (the copy keeps the field),
// given as absent (the copy clears it), or given a value. In a struct of
// changes with designated initialisers, `.errorMessage = std::nullopt`
// clears while leaving the field out keeps it.
template <typename T>
class FieldChange {
public:
    FieldChange() = default;
    FieldChange(T value) : _given(true), _value(std::move(value)) {}
    FieldChange(std::optional<T> value) : _given(true), _value(std::move(value)) {}
    FieldChange(std::nullopt_t) : _given(true) {}

    bool isGiven() const { return _given; }
    std::optional<T> applyTo(const std::optional<T>& current) const { return _given ? _value : current; }

private:
    bool _given = false;
    std::optional<T> _value;
};

}  // namespace quillet
