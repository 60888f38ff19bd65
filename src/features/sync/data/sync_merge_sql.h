#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

class Database;

// The SQL texts with which pulled rows are merged into one local table. Each
// is built once per column set and reused for the following rows (a page's
// rows share their columns), so the connection's statement cache compiles it
// once. Names are checked plain identifiers, quoted so that one named like a
// keyword still reads as a name.
class SyncMergeSql {
public:
    explicit SyncMergeSql(QString table);

    static QString quoted(const QString& name);  // throws unless a plain identifier
    static QString placeholders(qsizetype count);

    const QString& selectByCloudId() const { return _selectByCloudId; }
    const QString& selectById() const { return _selectById; }
    const QString& insert(const QStringList& columns);
    const QString& updateById(const QStringList& columns);
    // An insert that does nothing when a row already holds the cloud_id; none
    // when the table has no unique index on cloud_id to decide it.
    std::optional<QString> insertIfNewCloudId(Database& db, const QStringList& columns);

private:
    struct Memo {
        QStringList columns;
        QString sql;
        bool built = false;
    };
    template <typename Build>
    const QString& memoised(Memo& memo, const QStringList& columns, Build build);

    QString _table;
    QString _selectByCloudId;
    QString _selectById;
    Memo _insert;
    Memo _update;
    Memo _insertIfNew;
    std::optional<bool> _hasCloudIdIndex;
};

}  // namespace quillet
