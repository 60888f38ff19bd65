#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillet {

// The empty value of a result that carries none.
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <typename T = void>
struct Success {
    T value;
};

template <>
struct Success<void> {};

// A failure carries no value, so it converts to a result of any type.
struct Failure {
    QString message;
    std::exception_ptr exception;  // empty when the failure came from no caught exception

    explicit Failure(QString message, std::exception_ptr exception = nullptr)
        : message(std::move(message)), exception(std::move(exception)) {}

    // Equal when both the message and the very same exception object match.
    bool operator==(const Failure& other) const {
        return message == other.message && exception == other.exception;
    }
};

Success(const char*) -> Success<QString>;

// What a caught exception says, for messages and logs; a failure built from the
// exception being handled ("Failed to save: " + what it says); and the text forms
// "Success(value)" / "Failure(message, exception)" with "null" for no exception.

inline QString describeException(const std::exception_ptr& exception) {
    if (!exception) return QStringLiteral("null");
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

inline QString messageOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

inline Failure failureFromCurrent(const QString& prefix) {
    const auto current = std::current_exception();
    return Failure(prefix + describeException(current), current);
}

inline QString resultText(const QString& valueText) {
    return QStringLiteral("Success(") + valueText + QLatin1Char(')');
}

inline QString failureText(const Failure& failure) {
    return QStringLiteral("Failure(") + failure.message + QStringLiteral(", ") + describeException(failure.exception) +
           QLatin1Char(')');
}




// The outcome of a repository or service call: a Success with a value, or a
// Failure with a message and an optional cause. Repositories return it in
// place of throwing.
template <typename T = void>
class [[nodiscard]] Result {
public:
    using Value = std::conditional_t<std::is_void_v<T>, Unit, T>;

    Result(Success<T> success) : _state(std::in_place_index<0>, takeValue(std::move(success))) {}
    Result(Failure failure) : _state(std::in_place_index<1>, std::move(failure)) {}

    bool isSuccess() const { return _state.index() == 0; }
    bool isFailure() const { return _state.index() == 1; }
    explicit operator bool() const { return isSuccess(); }

    // Only on a success.
    const Value& value() const& { return std::get<0>(_state); }
    Value&& value() && { return std::get<0>(std::move(_state)); }
    Value valueOr(Value fallback) const { return isSuccess() ? value() : std::move(fallback); }

    // Only on a failure.
    const Failure& failure() const { return std::get<1>(_state); }
    const QString& message() const {
        static const QString empty;
        return isFailure() ? failure().message : empty;
    }
    const std::exception_ptr& exception() const { return failure().exception; }

    // Transforms the value of a success; a failure passes through unchanged,
    // re-typed, and the transform is never called.
    template <typename F>
    auto map(F&& transform) const -> Result<std::invoke_result_t<F, const Value&>> {
        using R = std::invoke_result_t<F, const Value&>;
        if (isFailure()) return failure();
        if constexpr (std::is_void_v<R>) {
            std::invoke(std::forward<F>(transform), value());
            return Success<void>{};
        } else {
            return Success<R>{std::invoke(std::forward<F>(transform), value())};
        }
    }

    // Calls exactly one of the two and returns what it returned. A void
    // result hands `success` the empty Unit.
    template <typename OnFailure, typename OnSuccess>
    auto when(OnFailure&& onFailure, OnSuccess&& onSuccess) const {
        if (isSuccess()) return std::invoke(std::forward<OnSuccess>(onSuccess), value());
        return std::invoke(std::forward<OnFailure>(onFailure), failure().message, failure().exception);
    }

    bool operator==(const Result& other) const { return _state == other._state; }

private:
    static Value takeValue(Success<T>&& success) {
        if constexpr (std::is_void_v<T>) {
            return Unit{};
        } else {
            return std::move(success.value);
        }
    }

    std::variant<Value, Failure> _state;
};

using VoidResult = Result<void>;

// The one shared success of an operation without a value.
inline Success<void> ok() { return {}; }


template <typename T>
QString toString(const Result<T>& result, const std::function<QString(const typename Result<T>::Value&)>& valueText) {
    if (result.isFailure()) return failureText(result.failure());
    return resultText(valueText(result.value()));
}

}  // namespace quillet
