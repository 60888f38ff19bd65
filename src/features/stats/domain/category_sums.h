#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace quillet {

struct CategorySum {
    QString categoryId;
    qint64 amount = 0;
};

// Whole-unit sums per category, kept in the order the categories were first
// met, so that equal sums list in that order.
class CategorySums {
public:
    void add(const QString& categoryId, qint64 amount);

    qint64 total() const { return _total; }
    qint64 amountOf(const QString& categoryId) const;
    // Whether the category was met at all, a sum of 0 included.
    bool contains(const QString& categoryId) const { return _indexById.contains(categoryId); }
    bool isEmpty() const { return _sums.isEmpty(); }
    // Largest first; equal sums keep the order first met.
    QList<CategorySum> largestFirst() const;

private:
    QList<CategorySum> _sums;
    QHash<QString, qsizetype> _indexById;
    qint64 _total = 0;
};

}  // namespace quillet
