#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace quillet {

// Dense positions of category ids in the order they were first met. The rows
// of one read share one string per category id, so a row's string is found
// by its characters' address without hashing it; another string of the same
// id is found by its text.
class CategoryIdPositions {
public:
    // The id's position; a new one (the size before) when first met.
    qsizetype positionOf(const QString& id);
    const QString& idAt(qsizetype position) const { return _ids.at(position); }
    qsizetype size() const { return _ids.size(); }

private:
    // Past this many ids the address search would cost more than a hash.
    static constexpr qsizetype kSearchedByAddress = 32;

    QList<QString> _ids;
    QHash<QString, qsizetype> _byText;
};

}  // namespace quillet
