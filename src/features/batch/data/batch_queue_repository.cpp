/*
 * Mirrors the in-memory receipt queue into its table. The SQL texts are generated from columns(),
 * and rowValues() supplies the values in the same order, so the two lists together define the row
 * and are matched by position alone. Each writing method first awaits the shared database and then
 * runs its statements without suspending again; the methods for several items wrap them in one
 * transaction.
 */
#include "features/batch/data/batch_queue_repository.h"

#include "base/log.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {

const auto kBatchQueueRepositoryTag = QStringLiteral("BatchQueueRepo");

// An absent value becomes an invalid QVariant, which keeps "not known" apart from an empty text or
// a zero amount.
QVariant textOrNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }
QVariant realOrNull(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

// A count of 3 gives "?, ?, ?"; there is no trailing comma, which SQL would reject.
QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Built on first use and kept. Calling columns() here, rather than reading a global list, avoids
// depending on the order in which globals are initialised.
const QString& insertSql() {
    static const QString sql = QStringLiteral("INSERT INTO batch_receipt_queue (") +
                               BatchQueueRepository::columns().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               placeholders(BatchQueueRepository::columns().size()) + QLatin1Char(')');
    return sql;
}

// Assigns every column, `id` included, and then needs the id once more for the WHERE clause: 29 +
// 1 = 30 values to bind.
const QString& updateSql() {
    static const QString sql = []() -> QString {
        QStringList assignments;
        for (const QString& column : BatchQueueRepository::columns()) assignments << column + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE batch_receipt_queue SET ") + assignments.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE id = ?");
    }();
    return sql;
}

const auto kDeleteSql = QStringLiteral("DELETE FROM batch_receipt_queue WHERE id = ?");

// Serves only the log line of update(), where "null" marks an item without parsed data.
QString amountText(const BatchImageItem& item) {
    return item.parsedData ? realText(item.parsedData->amount) : QStringLiteral("null");
}

}  // namespace

BatchQueueRepository::BatchQueueRepository(ExpenseDatabase& database) : _database(database) {}

// A new column needs its value at the same position in rowValues(). SQLite's flexible typing may
// accept shifted values without an error, so a mismatch can go unnoticed.
const QStringList& BatchQueueRepository::columns() {
    static const QStringList names{
        QStringLiteral("id"),
        QStringLiteral("image_path"),
        QStringLiteral("captured_at"),
        QStringLiteral("status"),
        QStringLiteral("parsed_store"),
        QStringLiteral("parsed_amount"),
        QStringLiteral("parsed_date"),
        QStringLiteral("parsed_time"),
        QStringLiteral("parsed_category_id"),
        QStringLiteral("parsed_category_scope"),
        QStringLiteral("parsed_category_ref_id"),
        QStringLiteral("parsed_shared_group_id"),
        QStringLiteral("ocr_text"),
        QStringLiteral("created_at"),
        QStringLiteral("source_type"),
        QStringLiteral("notification_app_name"),
        QStringLiteral("notification_package_name"),
        QStringLiteral("ai_original_amount"),
        QStringLiteral("ai_original_date"),
        QStringLiteral("ai_original_time"),
        QStringLiteral("ai_original_store"),
        QStringLiteral("linked_sources"),
        QStringLiteral("parsed_is_excluded_from_budget"),
        QStringLiteral("parsed_memo"),
        QStringLiteral("parsed_payment_method_id"),
        QStringLiteral("parsed_items"),
        QStringLiteral("parsed_date_from_captured_at_fallback"),
        QStringLiteral("is_user_edited"),
        QStringLiteral("ai_category_id"),
    };
    return names;
}

// Depends only on its arguments, not on the database or the clock. An item without parsed data
// still gives a full row: most parsed columns are null, but the scope is "personal" and the
// capture-date flag is 0.
QVariantList BatchQueueRepository::rowValues(const BatchImageItem& item, qint64 writtenAtMs) {
    const ParsedExpenseData* parsed = item.parsedData.get();
    // `field` is a pointer to a member. This helper reads members that always hold a value, the
    // next one those that are optional; both give null when there is no parsed data.
    const auto parsedText = [parsed](auto field) -> QVariant { return parsed ? QVariant(parsed->*field) : QVariant(); };
    const auto parsedOptional = [parsed](auto field) -> QVariant { return parsed ? textOrNull(parsed->*field) : QVariant(); };
    // Stays null for a missing list and for an empty one, so the two cannot be told apart in the
    // row.
    QVariant items;
    if (parsed && parsed->purchaseItems && !parsed->purchaseItems->isEmpty())
        items = PurchaseItemList::toJson(parsed->purchaseItems);
    // The scope is never null or empty: a missing or blank ledger kind is stored as "personal".
    QString scope = QStringLiteral("personal");
    if (parsed && !parsed->ledgerKind.isEmpty()) scope = parsed->ledgerKind;

    // A missing image path is stored as an empty text, not null. The budget exclusion is 1 or null
    // and never 0, while the two flags near the end are 1 or 0, so a query must not test all three
    // alike.
    return {
        item.id,
        item.imagePath.value_or(QStringLiteral("")),
        item.capturedAt.toMSecsSinceEpoch(),
        batchImageStatusName(item.status),
        parsedText(&ParsedExpenseData::store),
        parsed ? QVariant(parsed->amount) : QVariant(),
        parsedText(&ParsedExpenseData::date),
        parsedOptional(&ParsedExpenseData::time),
        parsedText(&ParsedExpenseData::category),
        scope,
        parsedOptional(&ParsedExpenseData::categoryId),
        parsedOptional(&ParsedExpenseData::sharedLedgerId),
        textOrNull(item.ocrText),
        writtenAtMs,
        paymentSourceTypeName(item.sourceType),
        textOrNull(item.notificationAppName),
        textOrNull(item.notificationPackageName),
        realOrNull(item.aiOriginalAmount),
        textOrNull(item.aiOriginalDate),
        textOrNull(item.aiOriginalTime),
        textOrNull(item.aiOriginalStore),
        LinkedSource::listToJson(item.linkedSources),
        parsed && parsed->isExcludedFromBudget ? QVariant(1) : QVariant(),
        parsedOptional(&ParsedExpenseData::memo),
        parsedOptional(&ParsedExpenseData::paymentMethodId),
        items,
        parsed && parsed->dateFromCapture ? 1 : 0,
        item.isUserEdited ? 1 : 0,
        textOrNull(item.aiCategoryId),
    };
}

// The list is taken by value because the coroutine can suspend before using it; a reference could
// by then point to a list that is gone.
QCoro::Task<void> BatchQueueRepository::insertAll(QList<BatchImageItem> items) {
    const std::shared_ptr<Database> db = co_await _database.database();
    // Read once for the whole batch, so all its rows carry the same `created_at`.
    const qint64 now = Clock::current().nowMillisecondsSinceEpoch();
    // The callback contains no co_await, so no other coroutine of this thread gets in between the
    // inserts.
    db->transaction([&] {
        // One prepared statement serves all items; only the bound values change from row to row.
        CachedStatement insert = db->cached(insertSql());
        for (const BatchImageItem& item : items) {
            log::info(kBatchQueueRepositoryTag, QStringLiteral("insertAll: id=") + item.id + QStringLiteral(", status=") +
                                batchImageStatusName(item.status) + QStringLiteral(", sourceType=") +
                                paymentSourceTypeName(item.sourceType));
            insert->bindAll(rowValues(item, now));
            insert->execute();
            // SQLite refuses new bindings on a statement that has run and has not been reset, so
            // the next item depends on this.
            insert->reset();
        }
    });
    // Reached only when the transaction has returned without raising, so a failed batch leaves the
    // lines per item but not this one.
    log::info(kBatchQueueRepositoryTag, QStringLiteral("insertAll: committed ") + QString::number(items.size()) + QStringLiteral(" items"));
}

QCoro::Task<void> BatchQueueRepository::update(BatchImageItem item) {
    const std::shared_ptr<Database> db = co_await _database.database();
    log::info(kBatchQueueRepositoryTag, QStringLiteral("update: id=") + item.id + QStringLiteral(", status=") + batchImageStatusName(item.status) +
                        QStringLiteral(", parsedAmount=") + amountText(item));
    QVariantList values = rowValues(item, Clock::current().nowMillisecondsSinceEpoch());
    // The thirtieth value, for the WHERE clause; it must come after the 29 column values.
    values << item.id;
    const int changed = db->execute(updateSql(), values);
    // A count of 0 means that the id had no row. It is only logged, so the caller is not told.
    log::info(kBatchQueueRepositoryTag, QStringLiteral("update: rowsAffected=") + QString::number(changed));
}

// An id without a row deletes nothing and raises nothing.
QCoro::Task<void> BatchQueueRepository::deleteItem(QString id) {
    const std::shared_ptr<Database> db = co_await _database.database();
    db->execute(kDeleteSql, {id});
}

QCoro::Task<void> BatchQueueRepository::deleteAll(QStringList ids) {
    // Returns before the database is even requested, so an empty list cannot fail on opening it.
    if (ids.isEmpty()) co_return;
    const std::shared_ptr<Database> db = co_await _database.database();
    db->transaction([&] {
        CachedStatement remove = db->cached(kDeleteSql);
        for (const QString& id : ids) {
            remove->bindAll({id});
            remove->execute();
            remove->reset();
        }
    });
}

const Provider<BatchQueueRepository> batchQueueRepositoryProvider{
    [](Ref&) { return std::make_shared<BatchQueueRepository>(ExpenseDatabase::instance()); },
    QStringLiteral("batchQueueRepositoryProvider")};

}  // namespace quillet
