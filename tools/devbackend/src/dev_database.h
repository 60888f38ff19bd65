#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

struct sqlite3;

namespace quillet::devbackend {

// The development backend's SQLite file (or memory): prepared statements with
// bound parameters only.
class DevDatabase {
public:
    explicit DevDatabase(const QString& path);  // empty: in memory
    ~DevDatabase();
    DevDatabase(const DevDatabase&) = delete;
    DevDatabase& operator=(const DevDatabase&) = delete;

    void exec(const char* sql, const QVariantList& params = {});
    // Rows of a query, each a list of column values (text, integer, blob, null).
    std::vector<QVariantList> query(const char* sql, const QVariantList& params = {});
    int changes() const;

private:
    sqlite3* _db = nullptr;
};

}  // namespace quillet::devbackend
