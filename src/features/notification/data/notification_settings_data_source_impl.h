/*
 * Gives asynchronous access to the stored notification settings through a database it borrows.
 */
#pragma once

#include "features/notification/domain/notification_settings_data_source.h"

#include <memory>

namespace quillet {

class Database;
class ExpenseDatabase;

// The settings row in the local database.
class NotificationSettingsDataSourceImpl final : public NotificationSettingsDataSource {
public:
    explicit NotificationSettingsDataSourceImpl(ExpenseDatabase& database);

    QCoro::Task<NotificationSettings> getSettings() override;
    QCoro::Task<int> updateSettings(NotificationSettings settings) override;

private:
    QCoro::Task<std::shared_ptr<Database>> db();

    // Not owned: the database must outlive this object and also the tasks it has handed out.
    ExpenseDatabase& _database;
};

}  // namespace quillet
