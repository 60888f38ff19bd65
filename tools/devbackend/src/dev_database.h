#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace quillet::devbackend {

// A data file that cannot be used (damaged, not a database, a folder); it
// is left exactly as found.
struct DataFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The development backend's SQLite file (or memory): prepared statements with
// bound parameters only.
class DevDatabase {
public:
    explicit DevDatabase(const QString& path);  // empty: in memory; throws DataFileError
    ~DevDatabase();
    DevDatabase(const DevDatabase&) = delete;
    DevDatabase& operator=(const DevDatabase&) = delete;

    void exec(const char* sql, const QVariantList& params = {});
    // Rows of a query, each a list of column values (text, integer, blob, null).
    std::vector<QVariantList> query(const char* sql, const QVariantList& params = {});
    int changes() const;
    // Runs `work` in one transaction: all of its writes land, or none (it
    // rethrows what `work` threw).
    void transaction(const std::function<void()>& work);

private:
    sqlite3* _db = nullptr;
};

}  // namespace quillet::devbackend
