/*
 * Keeps the notification settings in a single row with id 1. Each call first waits for the
 * database and then does its reading or writing without suspending again.
 */
#include "features/notification/data/notification_settings_data_source_impl.h"

#include "core/database/database.h"
#include "data/expense_database.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
const QString kNotificationSettingsTable = QStringLiteral("notification_settings");
}  // namespace

NotificationSettingsDataSourceImpl::NotificationSettingsDataSourceImpl(ExpenseDatabase& database) : _database(database) {}

QCoro::Task<std::shared_ptr<Database>> NotificationSettingsDataSourceImpl::db() { return _database.database(); }

QCoro::Task<NotificationSettings> NotificationSettingsDataSourceImpl::getSettings() {
    const std::shared_ptr<Database> database = co_await db();
    const std::optional<Row> row =
        database->queryFirst(QStringLiteral("SELECT * FROM notification_settings WHERE id = ?"), {1});
    // The first read stores the defaults as well as returning them, so that a later update has a
    // row to change.
    if (!row) {
        const NotificationSettings defaults;
        database->insert(kNotificationSettingsTable, defaults.toMap());
        co_return defaults;
    }
    co_return NotificationSettings::fromMap(*row);
}

// Creates no row: before one exists, the condition on the id matches nothing and the settings are
// not stored.
QCoro::Task<int> NotificationSettingsDataSourceImpl::updateSettings(NotificationSettings settings) {
    const std::shared_ptr<Database> database = co_await db();
    co_return database->update(kNotificationSettingsTable, settings.toMap(), QStringLiteral("id = ?"), {1});
}

}  // namespace quillet
