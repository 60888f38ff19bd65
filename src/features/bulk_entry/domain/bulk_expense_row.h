#pragma once

#include <QString>

#include <optional>

namespace quillet {

enum class BulkEntryType { expense, income };

// One line of the bulk-entry grid: what the user typed, pasted or imported.
struct BulkExpenseRow {
    BulkEntryType type = BulkEntryType::expense;
    QString dateText;
    QString amountText;
    QString categoryText;
    QString storeText;
    QString memoText;
    std::optional<QString> categoryId;  // a category of the row's type

    // Nothing in the date, amount and store (the category and memo do not count).
    bool isEmpty() const { return dateText.isEmpty() && amountText.isEmpty() && storeText.isEmpty(); }
    // An amount above 0 and a date that reads.
    bool isValid() const;

    bool operator==(const BulkExpenseRow&) const = default;
};

}  // namespace quillet
