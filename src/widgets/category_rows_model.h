#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace quillet {

// The rows of a category management list: section bands, category tiles,
// a hint for an empty section and blank space. Tiles carry the category's
// id, name and icon name; the painting is the tile delegate's.
class CategoryRowsModel : public QAbstractListModel {
public:
    enum class Kind { band, tile, hint, space };
    enum Role { KindRole = Qt::UserRole + 1, IdRole, IconRole, ReorderableRole, HeightRole };

    struct Entry {
        Kind kind = Kind::tile;
        QString id;
        QString text;  // the band's or hint's text, the tile's name
        QString icon;
        bool reorderable = false;
        int height = 0;  // for blank space
    };

    explicit CategoryRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setEntries(QList<Entry> entries);
    const QList<Entry>& entries() const { return _entries; }
    // The row of the tile with that id, -1 when none.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_entries.size()); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Entry> _entries;
};

}  // namespace quillet
