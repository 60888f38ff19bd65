#pragma once

#include "core/database/row.h"

#include <QString>

namespace quillet {

// An income category; the same category when the ids match.
struct IncomeCategory {
    QString id;
    QString name;
    QString iconName = QStringLiteral("payments");
    int sortOrder = 0;
    bool isSeed = false;  // one of the four seeded rows

    // Throws RecordFormatError for a missing or wrongly typed id or name.
    static IncomeCategory fromMap(const Row& row);
    Row toMap() const;
    IncomeCategory copyWith(const QString& newName) const;

    bool operator==(const IncomeCategory& other) const { return id == other.id; }
};

}  // namespace quillet
