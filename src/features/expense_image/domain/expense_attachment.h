#pragma once

#include "core/database/row.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillet {

// A photo memo of an expense: an image in the receipts folder and the row
// that names it and its expense (by the expense's cloud id).
struct ExpenseAttachment {
    QString id;  // equal to its cloud id
    QString expenseCloudId;
    QString type = QStringLiteral("memo");
    std::optional<QString> fileName;  // bare name in the receipts folder
    std::optional<QString> groupId;   // shared ledgers only
    std::optional<Instant> imageUploadedAt;
    std::optional<Instant> imagePurgedAt;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;

    // "id", "expense_cloud_id", "type", "file_name", "created_at", "updated_at".
    Row toMap() const;
    // The id from "id", else "cloud_id"; throws RecordFormatError with neither.
    // A time that is not ISO-8601 text reads as absent.
    static ExpenseAttachment fromMap(const Row& row);

    bool operator==(const ExpenseAttachment&) const = default;
};

}  // namespace quillet
