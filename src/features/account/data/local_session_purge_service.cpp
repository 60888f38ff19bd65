#include "features/account/data/local_session_purge_service.h"

#include "base/error.h"
#include "base/log.h"
#include "base/result.h"
#include "data/expense_database.h"
#include "features/gifticon/data/gifticon_path_helper.h"
#include "features/receipt/data/image_storage_service.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/backend/file_token_store.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"
#include "services/usage/app_config_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr QStringView kLocalSessionPurgeServiceTag = u"LocalSessionPurge";

std::shared_ptr<Preferences>& preferencesSlot() {
    static std::shared_ptr<Preferences> preferences;
    return preferences;
}

QString currentError() { return describeException(std::current_exception()); }

}  // namespace

void LocalSessionPurgeService::setPreferences(std::shared_ptr<Preferences> preferences) {
    preferencesSlot() = std::move(preferences);
}

namespace {

// Everything of the account but its sign-in: a login that claims the rows
// of another account keeps its own freshly stored session.
QCoro::Task<void> purgeAccountData() {
    try {
        SyncPushService::instance().setSessionActive(false);
    } catch (...) {
        log::warning(kLocalSessionPurgeServiceTag, QStringLiteral("SyncPushService setSessionActive failed: ") + currentError());
    }
    bool tablesCleared = false;
    try {
        co_await ExpenseDatabase::instance().clearUserData();
        tablesCleared = true;
    } catch (...) {
        log::warning(kLocalSessionPurgeServiceTag, QStringLiteral("clearUserData failed: ") + currentError());
    }
    try {
        // A failure it reports as a result is its own to log.
        [[maybe_unused]] const Result<int> deleted = co_await ImageStorageService::deleteAllImages();
    } catch (...) {
        log::warning(kLocalSessionPurgeServiceTag, QStringLiteral("deleteAllImages (receipt) failed: ") + currentError());
    }
    try {
        co_await GifticonPathHelper::clearAllImages();
    } catch (...) {
        log::warning(kLocalSessionPurgeServiceTag, QStringLiteral("clearAllImages (gifticon) failed: ") + currentError());
    }
    // Nothing of the previous account may stay in memory either.
    CategoryService::clearCache();
    AppConfigService::instance().clearCachedUsage();
    // The rows are nobody's once they are gone. When the tables could not be
    // emptied the old owner stays recorded, so that the rows are still kept
    // from another account's pushes.
    if (tablesCleared) {
        if (const auto& preferences = preferencesSlot()) LocalDataOwner::clear(*preferences, ExpenseDatabase::instance().openDatabase().get());
    }
}

}  // namespace

QCoro::Task<void> LocalSessionPurgeService::purge() {
    co_await purgeAccountData();
    try {
        FileTokenStore::removeDefault();
    } catch (...) {
        log::warning(kLocalSessionPurgeServiceTag, QStringLiteral("Removing the session file failed: ") + currentError());
    }
    log::info(kLocalSessionPurgeServiceTag, QStringLiteral("Local session data purged"));
}

QCoro::Task<bool> LocalSessionPurgeService::claimLocalDataFor(QString userId) {
    const std::shared_ptr<Preferences> preferences = preferencesSlot();
    if (!preferences) {
        log::warning(kLocalSessionPurgeServiceTag, QStringLiteral("No preferences: the local data owner is not checked"));
        co_return false;
    }
    const std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
    const std::optional<QString> owner = LocalDataOwner::read(*preferences, database.get());
    bool purged = false;
    if (owner && *owner != userId) {
        log::info(kLocalSessionPurgeServiceTag, QStringLiteral("Local data belongs to another account — purging before this login"));
        co_await purgeAccountData();
        log::info(kLocalSessionPurgeServiceTag, QStringLiteral("Local session data purged"));
        purged = true;
        // A purge that could not empty the tables keeps the old owner: this
        // login must not go on and take those rows for its own.
        if (LocalDataOwner::read(*preferences, database.get())) {
            throw Error(QStringLiteral("the local data of another account could not be removed"));
        }
    }
    LocalDataOwner::record(*preferences, database.get(), userId);
    co_return purged;
}

}  // namespace quillet
