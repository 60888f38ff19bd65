#pragma once

#include "core/time/stored_time_reader.h"
#include "models/income.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quillet {

class Statement;

// Builds Incomes straight from a statement that selects `selectList()`:
// columns are read by position and type, with no Row in between, and the
// answer is exactly what Income::fromMap gives for the same row (a required
// column of the wrong type throws the same RecordFormatError). One reader
// per query.
class IncomeRowReader {
public:
    // "id, amount, ..." in the order read() expects.
    static const QString& selectList();

    Income read(const Statement& statement);
    // "amount, category_id, date": what sums and charts read of an income.
    static const QString& sumsSelectList();
    // Fills a default income with those columns alone (no id, texts or
    // times), with the same checks; filled in place, since a span's incomes
    // are many and each is large to move. Equal category ids share one
    // string: a span holds a few categories over many rows.
    void readSums(const Statement& statement, Income& income);

private:
    StoredTimeReader _times;
    QList<QPair<QByteArray, QString>> _categoryIds;
};

}  // namespace quillet
