/*
 * Turns each row of a brief query into an ExpenseBrief without building a whole record. The select
 * list and the enum agree by position, so read() fetches values by index and checks each stored
 * type itself. Store, category and payment method pass through caches that last as long as the
 * reader, and the needle test relies on the store cache: rows with equal store bytes share one
 * string, whose address serves as the key of the answer. Optional columns of another type stay
 * unset, while a bad store, amount or date ends the read with an error.
 */
#include "features/expense/data/expense_brief_reader.h"

#include "core/database/statement.h"
#include "features/expense/domain/expense_text_match.h"
#include "models/expense_input_source.h"
#include "models/row_values.h"

#include <QStringList>

namespace quillet {

namespace {

// Positions in the select list of briefColumnNames(), in the same order. A column added, removed
// or moved in one must change in the other too, or read() takes its values from the wrong column.
enum BriefColumn {
    kBriefId, kBriefStore, kBriefAmount, kBriefCategoryId, kBriefDate, kBriefMemo, kBriefPaymentMethodId,
    kBriefIsFixedExpense, kBriefIsInstallment, kBriefIsExcludedFromBudget, kBriefCloudId, kBriefCreatedAt,
    kBriefUpdatedAt, kBriefInputSource, kBriefRestIsEmpty, kBriefColumnCount
};

const QStringList& briefColumnNames() {
    static const QStringList names{QStringLiteral("id"),
                                   QStringLiteral("store"),
                                   QStringLiteral("amount"),
                                   QStringLiteral("categoryId"),
                                   QStringLiteral("date"),
                                   QStringLiteral("memo"),
                                   QStringLiteral("payment_method_id"),
                                   QStringLiteral("is_fixed_expense"),
                                   QStringLiteral("is_installment"),
                                   QStringLiteral("is_excluded_from_budget"),
                                   QStringLiteral("cloud_id"),
                                   QStringLiteral("created_at"),
                                   QStringLiteral("updated_at"),
                                   QStringLiteral("input_source"),
                                   // Whether ExpenseRowReader leaves every other field at its
                                   // default: only NULL counts as empty (and the empty item
                                   // list), stricter than the reader, so no record is taken
                                   // for complete that is not. One COALESCE stops at the first
                                   // value, and only this one number reaches the sort.
                                   QStringLiteral("(COALESCE(originalText, imagePath, fixed_expense_id, installment_months, "
                                                  "installment_current, installment_group_id, ai_suggested_category_id, "
                                                  "image_uploaded_at, image_purged_at) IS NULL AND is_early_payoff IS NOT 1 "
                                                  "AND (items IS NULL OR items = '[]'))")};
    // Pins the size of the enum, not of the list above: a new enumerator stops the build here,
    // where the matching name has to be added.
    static_assert(kBriefColumnCount == 15);
    return names;
}

using Type = Statement::ColumnType;

// ExpenseRowReader's tolerance: a text is present only as a non-null TEXT.
std::optional<QString> briefText(const Statement& statement, int column) {
    // The type is checked before the text is fetched, because SQLite would convert a number to
    // text on request: a stored 12 gives none here, not "12".
    if (statement.columnType(column) != Type::Text) return std::nullopt;
    QString text = statement.columnText(column);
    if (text.isNull()) return std::nullopt;
    return text;
}

// True for the integer 1 alone: NULL, 0, 2 and the text "1" all read as false, and none of them is
// an error.
bool briefFlag(const Statement& statement, int column) {
    return statement.columnType(column) == Type::Integer && statement.columnInt64(column) == 1;
}

// expenseInputSourceFromName on the stored bytes: the names are ASCII and
// compared exactly, so no text is made for each row.
std::optional<ExpenseInputSource> inputSourceOf(QByteArrayView utf8) {
    static const QByteArray manual = expenseInputSourceName(ExpenseInputSource::manual).toLatin1();
    static const QByteArray scan = expenseInputSourceName(ExpenseInputSource::scan).toLatin1();
    if (utf8 == manual) return ExpenseInputSource::manual;
    if (utf8 == scan) return ExpenseInputSource::scan;
    return std::nullopt;
}

}  // namespace

// Looks the bytes up as a view, so a repeated text costs no allocation. The key is copied on first
// sight, since SQLite's bytes do not outlive the step. The returned QString shares its characters
// with the cached one, which holdsNeedle() depends on.
QString ExpenseBriefReader::RepeatedTexts::of(const Statement& statement, int column) {
    const QByteArrayView utf8 = statement.columnUtf8(column);
    const std::string_view key(utf8.data(), size_t(utf8.size()));
    const auto found = _texts.find(key);
    if (found != _texts.end()) return found->second;
    return _texts.emplace(std::string(key), statement.columnText(column)).first->second;
}

bool ExpenseBriefReader::holdsNeedle(const ExpenseBrief& brief, const QString& needle) {
    // The cached answers belong to one needle, so a different needle drops them all before any is
    // looked up.
    if (needle != _testedNeedle) {
        _storeHoldsNeedle.clear();
        _testedNeedle = needle;
    }
    // The key is the address of the characters, not the text: 300 rows of one store cost one
    // search. A brief from elsewhere must not be passed, as its freed address could later be
    // reused by another store and meet the old answer.
    const auto [known, fresh] = _storeHoldsNeedle.try_emplace(brief.store.constData(), false);
    if (fresh) known->second = textHoldsNeedle(brief.store, needle);
    // Memos are not shared between rows, so each is searched afresh, and only when the store does
    // not hold the needle.
    return known->second || (brief.memo && textHoldsNeedle(*brief.memo, needle));
}

const QString& ExpenseBriefReader::selectList() {
    static const QString list = briefColumnNames().join(QStringLiteral(", "));
    return list;
}

ExpenseBrief ExpenseBriefReader::read(const Statement& statement) {
    ExpenseBrief brief;
    // An id of another type is no error; the field keeps its default.
    if (statement.columnType(kBriefId) == Type::Integer) brief.id = statement.columnInt64(kBriefId);
    if (statement.columnType(kBriefStore) != Type::Text) RowValues::typeError(briefColumnNames()[kBriefStore], "text");
    brief.store = _stores.of(statement, kBriefStore);
    if (brief.store.isNull()) RowValues::typeError(briefColumnNames()[kBriefStore], "text");
    // SQLite types each value rather than the column, so an amount may arrive as Integer or Real;
    // both are read as a double. NULL or text is refused instead of being converted to 0.
    const Type amountType = statement.columnType(kBriefAmount);
    if (amountType != Type::Integer && amountType != Type::Real) RowValues::typeError(briefColumnNames()[kBriefAmount], "a number");
    brief.amount = statement.columnDouble(kBriefAmount);
    if (statement.columnType(kBriefCategoryId) == Type::Text) {
        const QString category = _categories.of(statement, kBriefCategoryId);
        if (!category.isNull()) brief.categoryId = category;
    }
    if (statement.columnType(kBriefDate) != Type::Integer) RowValues::typeError(briefColumnNames()[kBriefDate], "an integer");
    brief.date = statement.columnInt64(kBriefDate);
    brief.memo = briefText(statement, kBriefMemo);
    if (statement.columnType(kBriefPaymentMethodId) == Type::Text) {
        const QString method = _paymentMethods.of(statement, kBriefPaymentMethodId);
        if (!method.isNull()) brief.paymentMethodId = method;
    }
    brief.isFixedExpense = briefFlag(statement, kBriefIsFixedExpense);
    brief.isInstallment = briefFlag(statement, kBriefIsInstallment);
    brief.isExcludedFromBudget = briefFlag(statement, kBriefIsExcludedFromBudget);
    brief.cloudId = briefText(statement, kBriefCloudId);
    if (statement.columnType(kBriefCreatedAt) == Type::Text) brief.createdAt = _times.read(statement.columnUtf8(kBriefCreatedAt));
    if (statement.columnType(kBriefUpdatedAt) == Type::Text) brief.updatedAt = _times.read(statement.columnUtf8(kBriefUpdatedAt));
    if (statement.columnType(kBriefInputSource) == Type::Text)
        brief.inputSource = inputSourceOf(statement.columnUtf8(kBriefInputSource));
    // Without a mark the last column is not looked at. The mark predates the read, so a write made
    // in the meantime leaves the brief with an outdated mark rather than one that vouches for old
    // values.
    if (_readAt && statement.columnInt64(kBriefRestIsEmpty) == 1) brief.completeAt = _readAt;
    return brief;
}

}  // namespace quillet
