#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The answer of the same-day duplicate check: no duplicate, or a duplicate
// with a one-line reason naming the earlier expense.
struct DuplicateCheckResult {
    bool isDuplicate = false;
    std::optional<QString> reason;

    static DuplicateCheckResult duplicate(QString reason) { return {true, std::move(reason)}; }
    static DuplicateCheckResult noDuplicate() { return {}; }

    bool operator==(const DuplicateCheckResult&) const = default;
};

}  // namespace quillet
