#pragma once

#include "core/database/row.h"

#include <QString>

#include <optional>

namespace quillet {

// An expense category. `emoji` holds the icon name (the column kept its
// older name). Two categories are the same category when their ids match.
struct Category {
    QString id;
    QString name;
    QString emoji;
    int sortOrder = 0;  // "other" sorts last with 999
    bool isDefault = false;
    std::optional<qint64> budgetAmount;
    // As stored (text, compared as written): the phone's newer-wins merge
    // reads it, and a push is marked clean only while it still matches.
    std::optional<QString> updatedAt;

    // Throws RecordFormatError for a missing or wrongly typed id, name or emoji.
    static Category fromMap(const Row& row);
    Row toMap() const;

    struct Changes {
        std::optional<qint64> budgetAmount;
        std::optional<QString> emoji;
        std::optional<QString> name;
        bool clearBudgetAmount = false;  // wins over budgetAmount
    };
    Category copyWith(const Changes& changes) const;

    bool operator==(const Category& other) const { return id == other.id; }
};

}  // namespace quillet
