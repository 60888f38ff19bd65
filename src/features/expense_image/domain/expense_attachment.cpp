/*
 * Converts a photo memo to and from a database row. Reading accepts more columns than writing
 * produces, so a memo passed through toMap and back does not keep all its fields.
 */
#include "features/expense_image/domain/expense_attachment.h"

#include "models/row_values.h"

namespace quillet {

// The group id and the upload and purge times are left out, so a caller that needs them in the row
// has to add them. An absent file name is written as null.
Row ExpenseAttachment::toMap() const {
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("expense_cloud_id"), expenseCloudId},
               {QStringLiteral("type"), type},
               {QStringLiteral("file_name"), nullable(fileName)},
               {QStringLiteral("created_at"), RowValues::timeValue(createdAt)},
               {QStringLiteral("updated_at"), RowValues::timeValue(updatedAt)}};
}

ExpenseAttachment ExpenseAttachment::fromMap(const Row& row) {
    ExpenseAttachment attachment;
    std::optional<QString> id = RowValues::optionalText(row, QStringLiteral("id"));
    // Rows that carry their key as "cloud_id" are accepted too; "id" wins when both are present.
    if (!id) id = RowValues::optionalText(row, QStringLiteral("cloud_id"));
    if (!id) throw RecordFormatError(QStringLiteral("expense attachment without id"));
    attachment.id = *id;
    // Just the id is mandatory: a row without an expense id gives an empty string here, not an
    // error.
    attachment.expenseCloudId = RowValues::optionalText(row, QStringLiteral("expense_cloud_id")).value_or(QString());
    attachment.type = RowValues::optionalText(row, QStringLiteral("type")).value_or(QStringLiteral("memo"));
    attachment.fileName = RowValues::optionalText(row, QStringLiteral("file_name"));
    attachment.groupId = RowValues::optionalText(row, QStringLiteral("group_id"));
    attachment.imageUploadedAt = RowValues::optionalTime(row, QStringLiteral("image_uploaded_at"));
    attachment.imagePurgedAt = RowValues::optionalTime(row, QStringLiteral("image_purged_at"));
    attachment.createdAt = RowValues::optionalTime(row, QStringLiteral("created_at"));
    attachment.updatedAt = RowValues::optionalTime(row, QStringLiteral("updated_at"));
    return attachment;
}

}  // namespace quillet
