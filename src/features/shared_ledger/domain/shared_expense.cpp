/*
 * Converts shared expenses between three forms: the record in memory, rows of the local table and
 * JSON rows of the backend. Reading goes through one template, readSharedExpense, which is given a
 * column reader for a stored Row, a running Statement or a Json object, so the field rules are
 * written once. Writing goes through coreValues, whose list both map builders pair with column
 * names by position. The enum below ties these paths together, since it indexes the field contract
 * and the value list alike.
 */
#include "features/shared_ledger/domain/shared_expense.h"

#include "base/json.h"
#include "core/database/statement.h"
#include "data/expense_core_field_contract.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"
#include "models/expense_image_path_helper.h"
#include "models/row_values.h"

#include <QHash>

#include <cmath>

namespace quillet {

namespace {

// Positions in expenseCoreFields(); the list fixes the column names of both tables.
enum SharedExpenseCore {
    kCoreStore,
    kCoreAmount,
    kCoreDate,
    kCoreOriginalText,
    kCoreImagePath,
    kCoreItems,
    kCoreMemo,
    kCoreIsFixedExpense,
    kCoreFixedExpenseId,
    kCoreIsInstallment,
    kCoreInstallmentMonths,
    kCoreInstallmentCurrent,
    kCoreInstallmentGroupId,
    kCoreIsEarlyPayoff,
    kCoreIsExcludedFromBudget,
    kCoreCreatedAt,
    kCoreUpdatedAt,
    kCoreInputSource,
    kCoreAiSuggestedCategoryId,
    kCorePaymentMethodId,
    // Equals the number of entries above; it sizes the list in coreValues and bounds the loops of
    // both writers. A new field goes before it, at the same position as in the contract, and needs
    // a line in readSharedExpense and in coreValues.
    kCoreCount
};

// One index names the same field in both tables, and the flag picks which column name is used. The
// index is not checked, so it must stay below kCoreCount.
const QString& coreName(int index, bool remote) {
    const ExpenseCoreField& field = expenseCoreFields()[index];
    return remote ? field.remoteColumn : field.localColumn;
}

// An absent time becomes a null variant, not an empty text. The conversion to UTC happens only for
// the backend; the local text keeps the instant as the record holds it.
QVariant timeText(const std::optional<Instant>& time, bool utc) {
    if (!time) return {};
    return (utc ? time->toUtc() : *time).toIso8601();
}

// The stored type decides the JSON type, so an amount of 12 held as a double stays a
// floating-point number, while a date stays an integer.
Json jsonOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return nullptr;
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        // A null QString still has the string type, so it needs its own test to become JSON null;
        // an empty but non-null text is sent as an empty string.
        return value.toString().isNull() ? Json(nullptr) : Json(toStd(value.toString()));
    default:
        return RowValues::isInteger(value) ? Json(value.toLongLong()) : Json(toStd(value.toString()));
    }
}

// One reader over both row kinds, so both tables are read by the same rules.
struct LocalColumns {
    // Borrowed, so the reader must not outlive its row; fromLocalMap creates one for a single
    // call.
    const Row& row;
    QVariant value(const QString& column) const { return row.value(column); }
    bool has(const QString& column) const { return row.contains(column); }
    QString requiredText(const QString& column) const { return RowValues::requiredText(row, column); }
    double requiredNumber(const QString& column) const { return RowValues::requiredNumber(row, column); }
    qint64 requiredInteger(const QString& column) const { return RowValues::requiredInteger(row, column); }
    std::optional<QString> text(const QString& column) const { return RowValues::optionalText(row, column); }
    std::optional<qint64> integer(const QString& column) const { return RowValues::optionalInteger(row, column); }
    bool flag(const QString& column) const { return SharedExpense::_intFlag(row.value(column)); }
    std::optional<Instant> time(const QString& column) const {
        const std::optional<QString> stored = text(column);
        // Empty text counts as no time and never reaches the parser.
        if (!stored || stored->isEmpty()) return std::nullopt;
        return Instant::parse(*stored);
    }
};

// The current row of a statement, read by type as a stored Row would be
// (Statement::column gives the same values), so a month of mirror rows
// builds no Row and no QVariant per value.
struct StatementColumns {
    // Borrowed as well: each accessor reads whatever row the statement stands on at that moment,
    // so values must be taken before the next step().
    const Statement& statement;
    QHash<QString, int> positions;
    // Every row asks for its columns in the same order: the k-th question
    // of a row is answered from the k-th of the first row when the name
    // matches, without hashing it again.
    mutable QList<std::pair<QString, int>> asked;
    // Mutable, like the list above, because readSharedExpense takes its reader as const while each
    // question advances the counter.
    mutable qsizetype nextQuestion = 0;

    explicit StatementColumns(const Statement& s) : statement(s) {
        for (int i = 0; i < statement.columnCount(); ++i) positions.insert(statement.columnName(i), i);
    }
    // Has to run before each row is read. Without it the counter would run on past the remembered
    // questions, so no later row would hit them and the list would grow with every row.
    void startRow() const { nextQuestion = 0; }
    // On the first row, group_id is question 0 and shared_category_id question 1, and both
    // positions are remembered. On the second row question 0 compares equal to group_id and
    // returns its position at once. A different name at that place falls back to the hash and
    // replaces the entry, so a changed order costs time but does not give a wrong column.
    int at(const QString& column) const {
        const qsizetype k = nextQuestion++;
        if (k < asked.size() && asked[k].first == column) return asked[k].second;
        // A column the query did not select gets -1, which type() reports as Null. Optional reads
        // then give none, and required reads end in a type error.
        const int index = positions.value(column, -1);
        if (k < asked.size()) asked[k] = {column, index};
        else asked.append({column, index});
        return index;
    }
    Statement::ColumnType type(int index) const { return index < 0 ? Statement::ColumnType::Null : statement.columnType(index); }
    std::optional<QString> text(const QString& column) const {
        // Each accessor calls at() exactly once and then works with the index, because a second
        // call would count as another question and shift the sequence.
        const int index = at(column);
        if (type(index) != Statement::ColumnType::Text) return std::nullopt;
        QString value = statement.columnText(index);
        if (value.isNull()) return std::nullopt;
        return value;
    }
    std::optional<qint64> integer(const QString& column) const {
        const int index = at(column);
        if (type(index) != Statement::ColumnType::Integer) return std::nullopt;
        return statement.columnInt64(index);
    }
    QString requiredText(const QString& column) const {
        std::optional<QString> value = text(column);
        // The next line relies on typeError not returning when the value is absent.
        if (!value) RowValues::typeError(column, "text");
        return *value;
    }
    double requiredNumber(const QString& column) const {
        const int index = at(column);
        const Statement::ColumnType kind = type(index);
        // A whole amount may be stored as an integer: 1200 is read as 1200.0. Text is refused even
        // if it looks like a number.
        if (kind == Statement::ColumnType::Integer) return double(statement.columnInt64(index));
        if (kind != Statement::ColumnType::Real) RowValues::typeError(column, "a number");
        return statement.columnDouble(index);
    }
    qint64 requiredInteger(const QString& column) const {
        const std::optional<qint64> value = integer(column);
        if (!value) RowValues::typeError(column, "an integer");
        return *value;
    }
    bool flag(const QString& column) const {
        const int index = at(column);
        const Statement::ColumnType kind = type(index);
        // Follows the same rule as _intFlag: the integer 1 is true and 2 is false, a real 1.9
        // truncates to 1 and is true, and 0.5 is false. Text and null are false.
        if (kind == Statement::ColumnType::Integer) return statement.columnInt64(index) == 1;
        return kind == Statement::ColumnType::Real && std::trunc(statement.columnDouble(index)) == 1.0;
    }
    std::optional<Instant> time(const QString& column) const {
        const std::optional<QString> stored = text(column);
        if (!stored || stored->isEmpty()) return std::nullopt;
        return Instant::parse(*stored);
    }
};

// Reads one backend row by JSON type. A key that is missing and a key holding null come out the
// same, because null fails each type test just as a missing key fails the pointer test.
struct RemoteColumns {
    const Json& row;
    // The pointer leads into the row itself, so it is valid only while the row is alive and
    // unchanged.
    const Json* find(const QString& column) const {
        const auto it = row.find(toStd(column));
        return it == row.end() ? nullptr : &*it;
    }
    // Marked as not returning, so the callers may dereference their pointer right after the check.
    [[noreturn]] static void missing(const QString& column, const char* kind) { RowValues::typeError(column, kind); }
    QString requiredText(const QString& column) const {
        const Json* value = find(column);
        if (!value || !value->is_string()) missing(column, "text");
        return jsonString(*value);
    }
    double requiredNumber(const QString& column) const {
        const Json* value = find(column);
        if (!value || !value->is_number()) missing(column, "a number");
        return value->get<double>();
    }
    qint64 requiredInteger(const QString& column) const {
        const Json* value = find(column);
        // Stricter than requiredNumber: a date sent as 5.0 is a floating-point value and is
        // refused, although it is whole.
        if (!value || !value->is_number_integer()) missing(column, "an integer");
        return value->get<qint64>();
    }
    std::optional<QString> text(const QString& column) const {
        const Json* value = find(column);
        if (!value || !value->is_string()) return std::nullopt;
        return jsonString(*value);
    }
    std::optional<qint64> integer(const QString& column) const {
        const Json* value = find(column);
        if (!value || !value->is_number_integer()) return std::nullopt;
        return value->get<qint64>();
    }
    bool flag(const QString& column) const {
        const Json* value = find(column);
        return value && SharedExpense::_intFlag(*value);
    }
    std::optional<Instant> time(const QString& column) const {
        const Json* value = find(column);
        // The raw value is passed on, including a JSON null; only a missing key is answered here.
        return value ? SharedLedgerGroup::parseDateTime(*value) : std::nullopt;
    }
};

// Works with any reader that offers these calls. A required column that is missing or of the wrong
// type aborts the whole record, while an optional one is just left empty. The local id is left to
// the callers, since the backend columns have none. Reads are unconditional and in fixed order,
// which lets StatementColumns reuse its remembered positions from row to row.
template <typename Columns>
SharedExpense readSharedExpense(const Columns& columns, bool remote) {
    const auto name = [remote](int index) -> const QString& { return coreName(index, remote); };
    SharedExpense expense;
    expense.groupId = columns.requiredText(QStringLiteral("group_id"));
    expense.sharedCategoryId = columns.requiredText(QStringLiteral("shared_category_id"));
    expense.createdByUserId = columns.requiredText(QStringLiteral("created_by_user_id"));
    expense.store = columns.requiredText(name(kCoreStore));
    expense.amount = columns.requiredNumber(name(kCoreAmount));
    expense.date = columns.requiredInteger(name(kCoreDate));
    expense.originalText = columns.text(name(kCoreOriginalText));
    // A path outside the receipts folder has no file here; the record keeps
    // it as stored, so that a save does not drop it.
    const std::optional<QString> storedImage = columns.text(name(kCoreImagePath));
    expense.imagePath = ExpenseImagePathHelper::resolve(storedImage);
    if (!expense.imagePath) expense.imagePath = storedImage;
    QList<PurchaseItem> items = PurchaseItemList::fromJson(columns.text(name(kCoreItems)));
    // An empty list leaves the field unset, so a record without items and one with an empty list
    // look the same after reading.
    if (!items.isEmpty()) expense.items = std::move(items);
    expense.memo = columns.text(name(kCoreMemo));
    expense.isFixedExpense = columns.flag(name(kCoreIsFixedExpense));
    expense.fixedExpenseId = columns.text(name(kCoreFixedExpenseId));
    expense.isInstallment = columns.flag(name(kCoreIsInstallment));
    expense.installmentMonths = columns.integer(name(kCoreInstallmentMonths));
    expense.installmentCurrent = columns.integer(name(kCoreInstallmentCurrent));
    expense.installmentGroupId = columns.text(name(kCoreInstallmentGroupId));
    expense.isEarlyPayoff = columns.flag(name(kCoreIsEarlyPayoff));
    expense.isExcludedFromBudget = columns.flag(name(kCoreIsExcludedFromBudget));
    expense.createdAt = columns.time(name(kCoreCreatedAt));
    expense.updatedAt = columns.time(name(kCoreUpdatedAt));
    expense.inputSource = SharedExpense::_parseInputSource(columns.text(name(kCoreInputSource)));
    expense.aiSuggestedCategoryId = columns.text(name(kCoreAiSuggestedCategoryId));
    expense.paymentMethodId = columns.text(name(kCorePaymentMethodId));
    expense.cloudId = columns.text(QStringLiteral("cloud_id"));
    expense.deletedAt = columns.time(QStringLiteral("deleted_at"));
    expense.imageUploadedAt = columns.time(QStringLiteral("image_uploaded_at"));
    expense.imagePurgedAt = columns.time(QStringLiteral("image_purged_at"));
    return expense;
}

// The core values in column order; times in UTC for the backend.
QVariantList coreValues(const SharedExpense& expense, bool utc) {
    // Starts with kCoreCount null variants and is filled by enum position, so the order of the
    // assignments is free but a field without one would be written as null.
    QVariantList values(kCoreCount);
    values[kCoreStore] = expense.store;
    values[kCoreAmount] = expense.amount;
    values[kCoreDate] = expense.date;
    values[kCoreOriginalText] = nullable(expense.originalText);
    // The path passes through toRelative on its way out, as it passed through resolve on its way
    // in.
    values[kCoreImagePath] = nullable(ExpenseImagePathHelper::toRelative(expense.imagePath));
    values[kCoreItems] = PurchaseItemList::toJson(expense.items);
    values[kCoreMemo] = nullable(expense.memo);
    values[kCoreIsFixedExpense] = RowValues::flagValue(expense.isFixedExpense);
    values[kCoreFixedExpenseId] = nullable(expense.fixedExpenseId);
    values[kCoreIsInstallment] = RowValues::flagValue(expense.isInstallment);
    values[kCoreInstallmentMonths] = nullable(expense.installmentMonths);
    values[kCoreInstallmentCurrent] = nullable(expense.installmentCurrent);
    values[kCoreInstallmentGroupId] = nullable(expense.installmentGroupId);
    values[kCoreIsEarlyPayoff] = RowValues::flagValue(expense.isEarlyPayoff);
    values[kCoreIsExcludedFromBudget] = RowValues::flagValue(expense.isExcludedFromBudget);
    values[kCoreCreatedAt] = timeText(expense.createdAt, utc);
    values[kCoreUpdatedAt] = timeText(expense.updatedAt, utc);
    // Without a source the column becomes null, not an empty name.
    values[kCoreInputSource] = expense.inputSource ? QVariant(expenseInputSourceName(*expense.inputSource)) : QVariant();
    values[kCoreAiSuggestedCategoryId] = nullable(expense.aiSuggestedCategoryId);
    values[kCorePaymentMethodId] = nullable(expense.paymentMethodId);
    return values;
}

}  // namespace

// Must name each backend column that readSharedExpense asks for: leaving out a required one makes
// every row fail, and leaving out an optional one silently empties that field. The columns
// source_device and updated_by_user_id are written by toRemoteMap but not read back.
const QString& SharedExpense::remoteReadColumns() {
    static const QString columns = QStringLiteral(
        "cloud_id, group_id, shared_category_id, created_by_user_id, store, amount, date, original_text, image_path, "
        "items, memo, is_fixed_expense, fixed_expense_id, is_installment, installment_months, installment_current, "
        "installment_group_id, is_early_payoff, is_excluded_from_budget, input_source, ai_suggested_category_id, "
        "deleted_at, created_at, updated_at, payment_method_id, image_uploaded_at, image_purged_at");
    return columns;
}

SharedExpense SharedExpense::fromLocalMap(const Row& row) {
    SharedExpense expense = readSharedExpense(LocalColumns{row}, false);
    expense.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    return expense;
}

// Expects a statement that is ready to run and steps it to its end. A row that breaks a required
// column's rule ends the whole read, so no partial list is returned.
QList<SharedExpense> SharedExpense::readLocalRows(Statement& statement) {
    QList<SharedExpense> expenses;
    // One reader serves all rows, which is what lets the positions learned on the first row be
    // used for the rest.
    const StatementColumns columns(statement);
    while (statement.step()) {
        columns.startRow();
        SharedExpense expense = readSharedExpense(columns, false);
        // Asked after the shared fields on each row, so it too keeps its place in the question
        // sequence.
        expense.id = columns.integer(QStringLiteral("id"));
        expenses.append(std::move(expense));
    }
    return expenses;
}

SharedExpense SharedExpense::fromRemoteMap(const Json& row) {
    // Checked first, since the reader looks columns up by key. The id of the result stays unset.
    if (!row.is_object()) throw RecordFormatError(QStringLiteral("Shared expense row is not an object"));
    return readSharedExpense(RemoteColumns{row}, true);
}

Row SharedExpense::toLocalMap() const {
    Row row;
    row.reserve(kCoreCount + 11);
    // Without an id the column is left out of the row instead of being written as null.
    if (id) row.append(QStringLiteral("id"), *id);
    row.append(QStringLiteral("group_id"), groupId);
    row.append(QStringLiteral("shared_category_id"), sharedCategoryId);
    row.append(QStringLiteral("created_by_user_id"), createdByUserId);
    const QVariantList core = coreValues(*this, false);
    // Names and values are paired by position alone, so both have to follow the enum.
    for (int i = 0; i < kCoreCount; ++i) row.append(coreName(i, false), core[i]);
    row.append(QStringLiteral("cloud_id"), nullable(cloudId));
    // The row is always marked as not dirty, whatever the record went through before; a caller
    // that needs the mark has to set it afterwards.
    row.append(QStringLiteral("is_dirty"), 0);
    row.append(QStringLiteral("deleted_at"), timeText(deletedAt, false));
    row.append(QStringLiteral("source_device"), QStringLiteral("desktop"));
    row.append(QStringLiteral("image_uploaded_at"), timeText(imageUploadedAt, false));
    row.append(QStringLiteral("image_purged_at"), timeText(imagePurgedAt, false));
    return row;
}

// Builds the backend row with its times in UTC. The two image times are left out although
// fromRemoteMap reads them, so sending this map does not carry a change to them.
Json SharedExpense::toRemoteMap(const std::optional<QString>& updatedByUserId) const {
    Json row = Json::object();
    row["cloud_id"] = cloudId ? Json(toStd(*cloudId)) : Json(nullptr);
    row["group_id"] = toStd(groupId);
    row["shared_category_id"] = toStd(sharedCategoryId);
    row["created_by_user_id"] = toStd(createdByUserId);
    const QVariantList core = coreValues(*this, true);
    for (int i = 0; i < kCoreCount; ++i) row[toStd(coreName(i, true))] = jsonOf(core[i]);
    row["deleted_at"] = jsonOf(timeText(deletedAt, true));
    row["source_device"] = "desktop";
    if (updatedByUserId) row["updated_by_user_id"] = toStd(*updatedByUserId);
    // A null would be sent as an explicit value, so an unset creation or update time is removed
    // from the map. The other empty fields, deleted_at among them, stay in as null.
    for (const char* key : {"created_at", "updated_at"})
        if (row[key].is_null()) row.erase(key);
    return row;
}

// An unset change keeps the current value, so an optional field such as cloudId can be replaced
// here but not emptied. The image is the exception and has its own flag.
SharedExpense SharedExpense::copyWith(const Changes& changes) const {
    SharedExpense copy = *this;
    if (changes.id) copy.id = changes.id;
    if (changes.groupId) copy.groupId = *changes.groupId;
    if (changes.sharedCategoryId) copy.sharedCategoryId = *changes.sharedCategoryId;
    if (changes.createdByUserId) copy.createdByUserId = *changes.createdByUserId;
    if (changes.store) copy.store = *changes.store;
    if (changes.createdAt) copy.createdAt = changes.createdAt;
    if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
    if (changes.cloudId) copy.cloudId = changes.cloudId;
    // The path and both image times are cleared together, so the copy keeps no upload or purge
    // time for an image it no longer has.
    if (changes.clearImagePath) {
        copy.imagePath.reset();
        copy.imageUploadedAt.reset();
        copy.imagePurgedAt.reset();
    }
    return copy;
}

// Fills a personal Expense with the fields copied below. The shared category id goes into
// categoryId, and neither the local id nor the group is carried over, so the result does not
// identify the mirror row.
Expense SharedExpense::toImageDisplayExpense() const {
    Expense display;
    display.store = store;
    display.amount = amount;
    display.categoryId = sharedCategoryId;
    display.date = date;
    display.originalText = originalText;
    display.imagePath = imagePath;
    // The personal record gets an empty list where the shared one has no items.
    display.items = items.value_or(QList<PurchaseItem>());
    display.memo = memo;
    display.cloudId = cloudId;
    display.imageUploadedAt = imageUploadedAt;
    display.imagePurgedAt = imagePurgedAt;
    return display;
}

// Only a true boolean, the integer 1 or a number that truncates to 1 is true: 1.9 counts, while 2,
// 0.5 and the text 1 do not.
bool SharedExpense::_intFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<qint64>() == 1;
    if (value.is_number_float()) return std::trunc(value.get<double>()) == 1.0;
    return false;
}

// The same rule for database values; integers are tested first, so truncation applies only to the
// remaining numbers.
bool SharedExpense::_intFlag(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (RowValues::isInteger(value)) return value.toLongLong() == 1;
    if (RowValues::isNumber(value)) return std::trunc(value.toDouble()) == 1.0;
    return false;
}

std::optional<ExpenseInputSource> SharedExpense::_parseInputSource(const std::optional<QString>& text) {
    // Absent text is answered here and does not reach the name lookup.
    if (!text) return std::nullopt;
    return expenseInputSourceFromName(*text);
}

}  // namespace quillet
