/*
 * Builds the SELECT, INSERT and UPDATE texts for one local table, with names passed through
 * quoted() and values left as ? marks. The two selects are fixed at construction; the other texts
 * are built on demand through memoised(), which keeps one text per kind. Values must be bound in
 * the order of the column list given, and updateById() takes the row's id after them.
 */
#include "features/sync/data/sync_merge_sql.h"

#include "core/database/database.h"
#include "core/database/database_error.h"

namespace quillet {

namespace {
QString columnList(const QStringList& columns) {
    QStringList names;
    names.reserve(columns.size());
    for (const QString& column : columns) names << SyncMergeSql::quoted(column);
    return names.join(QStringLiteral(", "));
}
}  // namespace

SyncMergeSql::SyncMergeSql(QString table)
    : _table(std::move(table)),
      _selectByCloudId(QStringLiteral("SELECT * FROM %1 WHERE cloud_id = ?").arg(quoted(_table))),
      _selectById(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(quoted(_table))) {}

QString SyncMergeSql::quoted(const QString& name) {
    Database::requireIdentifier(name);
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString SyncMergeSql::placeholders(qsizetype count) {
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

template <typename Build>
const QString& SyncMergeSql::memoised(Memo& memo, const QStringList& columns, Build build) {
    // The order of the columns counts too: (a, b) after (b, a) builds a new text, because the
    // marks follow the list. The new text replaces the old one in the same memo, so a reference
    // returned earlier then shows the new text.
    if (!memo.built || memo.columns != columns) {
        memo.sql = build();
        memo.columns = columns;
        memo.built = true;
    }
    return memo.sql;
}

const QString& SyncMergeSql::insert(const QStringList& columns) {
    return memoised(_insert, columns, [&] {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(_table), columnList(columns), placeholders(columns.size()));
    });
}

const QString& SyncMergeSql::updateById(const QStringList& columns) {
    return memoised(_update, columns, [&] {
        QStringList assignments;
        assignments.reserve(columns.size());
        for (const QString& column : columns) assignments << quoted(column) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(quoted(_table), assignments.join(QStringLiteral(", ")));
    });
}

std::optional<QString> SyncMergeSql::insertIfNewCloudId(Database& db, const QStringList& columns) {
    // An empty optional does not equal false, so a table not yet probed passes this test and a
    // known missing index returns here.
    if (_hasCloudIdIndex == false || !columns.contains(QStringLiteral("cloud_id"))) return std::nullopt;
    const QString& sql = memoised(_insertIfNew, columns, [&] {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (cloud_id) WHERE cloud_id IS NOT NULL DO NOTHING")
            .arg(quoted(_table), columnList(columns), placeholders(columns.size()));
    });
    if (!_hasCloudIdIndex) {
        // SQLite refuses the conflict target at compile time unless a unique
        // index on cloud_id decides it.
        try {
            // Compiling the statement is the probe. Its outcome is remembered, so later calls skip
            // it.
            db.cached(sql);
            _hasCloudIdIndex = true;
        } catch (const DatabaseError&) {
            _hasCloudIdIndex = false;
            return std::nullopt;
        }
    }
    return sql;
}

}  // namespace quillet
