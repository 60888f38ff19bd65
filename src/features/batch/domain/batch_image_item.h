#pragma once

#include "core/utils/field_change.h"
#include "features/batch/domain/linked_source.h"
#include "features/expense/domain/payment_source_type.h"
#include "models/parsed_expense_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

// Where a queue item stands; stored by name.
enum class BatchImageStatus { pending, analyzing, completed, failed };

QString batchImageStatusName(BatchImageStatus status);

// One item of the receipt batch queue: a captured image (or text) on its way
// through AI reading to an expense, with the captures merged into it. A value:
// changes make a new item with copyWith.
struct BatchImageItem {
    QString id;
    std::optional<QString> imagePath;
    QDateTime capturedAt;  // local time
    BatchImageStatus status = BatchImageStatus::pending;
    // Shared, never changed in place: items compare it by identity, since
    // the parsed record has no equality of its own.
    std::shared_ptr<const ParsedExpenseData> parsedData;
    std::optional<QString> ocrText;
    PaymentSourceType sourceType = PaymentSourceType::camera;
    std::optional<QString> notificationAppName;
    std::optional<QString> notificationPackageName;
    QList<LinkedSource> linkedSources;
    std::optional<QString> errorMessage;
    bool isRateLimited = false;
    bool isServerBusy = false;
    bool isUserEdited = false;
    std::optional<QString> aiCategoryId;
    std::optional<double> aiOriginalAmount;
    std::optional<QString> aiOriginalDate;
    std::optional<QString> aiOriginalTime;
    std::optional<QString> aiOriginalStore;

    // What a copy replaces. A field left out is kept; an optional field given
    // std::nullopt (parsedData: nullptr) is cleared.
    struct Changes {
        std::optional<QString> id;
        FieldChange<QString> imagePath;
        std::optional<QDateTime> capturedAt;
        std::optional<BatchImageStatus> status;
        std::optional<std::shared_ptr<const ParsedExpenseData>> parsedData;
        FieldChange<QString> ocrText;
        std::optional<PaymentSourceType> sourceType;
        FieldChange<QString> notificationAppName;
        FieldChange<QString> notificationPackageName;
        std::optional<QList<LinkedSource>> linkedSources;
        FieldChange<QString> errorMessage;
        std::optional<bool> isRateLimited;
        std::optional<bool> isServerBusy;
        std::optional<bool> isUserEdited;
        FieldChange<QString> aiCategoryId;
        FieldChange<double> aiOriginalAmount;
        FieldChange<QString> aiOriginalDate;
        FieldChange<QString> aiOriginalTime;
        FieldChange<QString> aiOriginalStore;
    };
    BatchImageItem copyWith(const Changes& changes) const;

    // "BatchImageItem(id: ..., aiOriginalStore: ...)", every field in order.
    QString toString() const;

    bool operator==(const BatchImageItem&) const = default;
};

size_t qHash(const BatchImageItem& item, size_t seed = 0);

}  // namespace quillet
