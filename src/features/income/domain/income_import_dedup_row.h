#pragma once

#include <QString>

#include <optional>

namespace quillet {

// A stored income as the import's duplicate check compares it: amount, day
// and source, deleted or not.
struct IncomeImportDedupRow {
    double amount = 0.0;
    qint64 date = 0;  // ms since the epoch
    bool deleted = false;
    QString id;
    std::optional<QString> source;

    bool operator==(const IncomeImportDedupRow&) const = default;
};

}  // namespace quillet
