/*
 * Turns statement rows into Incomes by column position, either whole through read() or as amount,
 * category and date alone through readSums(). Each select list fixes the positions its reader
 * relies on, so a list and its reader must change together. Required columns of the wrong type end
 * in a type error, while optional ones simply stay absent. The time reader and the known category
 * ids belong to the IncomeRowReader and carry over from row to row.
 */
#include "features/income/data/income_row_reader.h"

#include "core/database/statement.h"
#include "models/row_values.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// Positions in the result row and, at the same time, indexes into incomeColumnNames(), so both
// must keep one order: kIncomeDate is 3 and names "date".
enum IncomeColumn {
    kIncomeId, kIncomeAmount, kIncomeCategoryId, kIncomeDate, kIncomeSource, kIncomeMemo, kIncomeIsFixed,
    kIncomeFixedId, kIncomeCreatedAt, kIncomeUpdatedAt, kIncomeColumnCount
};

const QStringList& incomeColumnNames() {
    static const QStringList names{
        QStringLiteral("id"), QStringLiteral("amount"), QStringLiteral("category_id"), QStringLiteral("date"),
        QStringLiteral("source"), QStringLiteral("memo"), QStringLiteral("is_fixed_income"),
        QStringLiteral("fixed_income_id"), QStringLiteral("created_at"), QStringLiteral("updated_at")};
    // Counts the enum alone; the length and order of the list above have to be kept in step by
    // hand.
    static_assert(kIncomeColumnCount == 10);
    return names;
}

using IncomeColumnType = Statement::ColumnType;

// Past this many distinct category ids a span's ids are read each on its own.
constexpr qsizetype kSharedCategoryIds = 16;

// As RowValues reads a Row: a text is present only as a non-null TEXT.
std::optional<QString> incomeText(const Statement& statement, int column) {
    if (statement.columnType(column) != IncomeColumnType::Text) return std::nullopt;
    QString text = statement.columnText(column);
    if (text.isNull()) return std::nullopt;
    return text;
}

}  // namespace

const QString& IncomeRowReader::selectList() {
    static const QString list = incomeColumnNames().join(QStringLiteral(", "));
    return list;
}

namespace {

// The amount, category and date of an income from three columns, with the
// checks of a whole read.
void readIncomeSums(const Statement& statement, int amountColumn, int categoryColumn, int dateColumn, Income& income) {
    const IncomeColumnType amountType = statement.columnType(amountColumn);
    if (amountType != IncomeColumnType::Integer && amountType != IncomeColumnType::Real)
        RowValues::typeError(incomeColumnNames()[kIncomeAmount], "a number");
    income.amount = statement.columnDouble(amountColumn);
    income.categoryId = incomeText(statement, categoryColumn);
    if (statement.columnType(dateColumn) != IncomeColumnType::Integer)
        RowValues::typeError(incomeColumnNames()[kIncomeDate], "an integer");
    income.date = statement.columnInt64(dateColumn);
}

}  // namespace

// readSums() reads these as columns 0, 1 and 2, not by the IncomeColumn positions.
const QString& IncomeRowReader::sumsSelectList() {
    static const QString list = QStringLiteral("amount, category_id, date");
    return list;
}

// Looks a category's raw bytes up among those already seen and decodes only on a miss. A category
// that is not text leaves categoryId untouched, which is why the income has to arrive as a default
// one.
void IncomeRowReader::readSums(const Statement& statement, Income& income) {
    const IncomeColumnType amountType = statement.columnType(0);
    if (amountType != IncomeColumnType::Integer && amountType != IncomeColumnType::Real)
        RowValues::typeError(incomeColumnNames()[kIncomeAmount], "a number");
    income.amount = statement.columnDouble(0);
    if (statement.columnType(1) == IncomeColumnType::Text) {
        const QByteArrayView bytes = statement.columnUtf8(1);
        // Sizes first and plain bytes then: most ids differ in length, and
        // QByteArray's ordered comparison costs a call per known id.
        const auto known = std::find_if(_categoryIds.cbegin(), _categoryIds.cend(), [&](const auto& id) {
            // An empty id matches on size alone, as memcmp must not be handed a null pointer.
            return id.first.size() == bytes.size() &&
                   (bytes.isEmpty() || std::memcmp(id.first.constData(), bytes.data(), size_t(bytes.size())) == 0);
        });
        if (known != _categoryIds.cend()) {
            income.categoryId = known->second;
        } else {
            // The column is known to be text: a null pointer is the only way to no text.
            QString text = bytes.data() ? QString::fromUtf8(bytes) : QString();
            if (!text.isNull()) {
                // The view does not own its bytes, so the cached key is a copy. With 16 ids known,
                // a 17th is decoded anew on each of its rows.
                if (_categoryIds.size() < kSharedCategoryIds) _categoryIds.append({bytes.toByteArray(), text});
                income.categoryId = std::move(text);
            }
        }
    }
    if (statement.columnType(2) != IncomeColumnType::Integer) RowValues::typeError(incomeColumnNames()[kIncomeDate], "an integer");
    income.date = statement.columnInt64(2);
}

Income IncomeRowReader::read(const Statement& statement) {
    auto time = [&](int column) -> std::optional<Instant> {
        if (statement.columnType(column) != IncomeColumnType::Text) return std::nullopt;
        return _times.read(statement.columnUtf8(column));
    };
    Income income;
    std::optional<QString> id = incomeText(statement, kIncomeId);
    // Throws before the dereference below, so a row without an id never becomes an Income.
    if (!id) RowValues::typeError(incomeColumnNames()[kIncomeId], "text");
    income.id = std::move(*id);
    readIncomeSums(statement, kIncomeAmount, kIncomeCategoryId, kIncomeDate, income);
    income.source = incomeText(statement, kIncomeSource);
    income.memo = incomeText(statement, kIncomeMemo);
    // Only an integer 1 counts as fixed; 0, 2, null or the text "1" all give false without an
    // error.
    income.isFixedIncome =
        statement.columnType(kIncomeIsFixed) == IncomeColumnType::Integer && statement.columnInt64(kIncomeIsFixed) == 1;
    income.fixedIncomeId = incomeText(statement, kIncomeFixedId);
    income.createdAt = time(kIncomeCreatedAt);
    income.updatedAt = time(kIncomeUpdatedAt);
    return income;
}

}  // namespace quillet
