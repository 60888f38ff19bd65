/*
 * Adds amounts up per category in a list, with a hash from id to list position so that adding
 * needs no search through it.
 */
#include "features/stats/domain/category_sums.h"

#include <algorithm>

namespace quillet {

void CategorySums::add(const QString& categoryId, qint64 amount) {
    const auto found = _indexById.constFind(categoryId);
    if (found == _indexById.constEnd()) {
        // The size before the append is the new entry's position, so the insert has to come first.
        _indexById.insert(categoryId, _sums.size());
        _sums.append({categoryId, amount});
    } else {
        _sums[*found].amount += amount;
    }
    _total += amount;
}

qint64 CategorySums::amountOf(const QString& categoryId) const {
    const auto found = _indexById.constFind(categoryId);
    return found == _indexById.constEnd() ? 0 : _sums[*found].amount;
}

QList<CategorySum> CategorySums::largestFirst() const {
    QList<CategorySum> sorted = _sums;
    std::stable_sort(sorted.begin(), sorted.end(), [](const CategorySum& a, const CategorySum& b) { return a.amount > b.amount; });
    return sorted;
}

}  // namespace quillet
