#include "core/database/database_factory.h"

#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "core/database/wal_checkpointer.h"
#include "base/log.h"
#include "platform/paths/app_paths.h"

#include <QFileInfo>

namespace quillet {

DatabaseFactory& DatabaseFactory::instance() {
    static DatabaseFactory factory;
    return factory;
}

QString DatabaseFactory::defaultDatabasePath() {
    return AppPaths::applicationSupportFolder() + QStringLiteral("/expense_database.db");
}

std::shared_ptr<Database> DatabaseFactory::open(const QString& path, const DatabaseOpenOptions& options) {
    const QString key = path == QStringLiteral(":memory:") ? path : QFileInfo(path).absoluteFilePath();
    if (auto found = _connections.find(key); found != _connections.end()) {
        if (found->second->isOpen()) return found->second;
        _connections.erase(found);
    }

    // The last holder's release takes the checkpointer (if one was
    // installed) off first, so the close is the file's last and runs the
    // last checkpoint.
    std::shared_ptr<Database> database(Database::open(path).release(), [](Database* connection) {
        WalCheckpointer::uninstall(*connection);
        delete connection;
    });
    // Any error below drops `database`, which closes the file again.
    if (options.configure) options.configure(*database);
    const int stored = database->userVersion();
    if (stored != options.version) {
        database->transaction(
            [&] {
                if (stored == 0) {
                    if (options.create) options.create(*database, options.version);
                } else if (stored < options.version) {
                    if (options.upgrade) options.upgrade(*database, stored, options.version);
                } else if (options.downgrade) {
                    options.downgrade(*database, stored, options.version);
                }
                database->setUserVersion(options.version);
            },
            Database::TransactionKind::Exclusive);
    }
    _connections[key] = database;
    return database;
}

bool DatabaseFactory::isOpen(const QString& path) const {
    const QString key = path == QStringLiteral(":memory:") ? path : QFileInfo(path).absoluteFilePath();
    const auto found = _connections.find(key);
    return found != _connections.end() && found->second->isOpen();
}

void DatabaseFactory::forgetAll() { _connections.clear(); }

void initDatabaseFactory() {
    // Opening one in-memory database proves the library is loaded and usable
    // before start-up goes further.
    Database::open(QStringLiteral(":memory:"));
    log::info(u"Desktop", QStringLiteral("SQLite database factory initialized"));
}

}  // namespace quillet
