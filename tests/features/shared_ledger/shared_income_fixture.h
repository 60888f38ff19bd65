/*
 * Provides two signed-in people sharing a group, one through the desktop repositories and one
 * through a phone simulator, both on the same in-process backend. Set-up creates the group and has
 * the partner join by invite code. Tests can then write as the partner, read as me, and inspect
 * the backend rows or the request log. For tests above the repositories, the helpers build a
 * provider container around the same client, so its calls reach the same group.
 */
#pragma once

#include "base/json.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/presentation/widgets/shared_income_list_item.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"

#include <QDateTime>

#include <memory>

namespace quillet::test {

// Me on the desktop owning a group that a partner joined from the phone, and,
// where a test needs it, a second group the partner owns and I only joined.
class SharedIncomeFixture : public DevBackendFixture {
protected:
    // Each step uses the result of the one before: client, group, invite code, joining. A failed
    // ASSERT leaves this function at once, so the values of a failed result are never read.
    void SetUp() override {
        DevBackendFixture::SetUp();
        me = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("me@example.com")));
        myId = userIdOf(*me);
        groups = std::make_unique<SharedLedgerRepository>(me, local);
        partner = std::make_unique<PhoneSimulator>(signedInClient(QStringLiteral("partner@example.com")));
        const auto created = await(groups->createGroup(QStringLiteral("Home")));
        ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
        group = created.value().id;
        const auto invite = await(groups->createInvite(group));
        ASSERT_TRUE(invite.isSuccess()) << invite.message().toStdString();
        await(partner->acceptSharedInvite(invite.value().inviteCode));
    }
    // A group the partner owns, which I joined as a plain member.
    QString partnersGroup() {
        const QString id = await(partner->createSharedGroup(QStringLiteral("Partner's")));
        const QString code = await(partner->createSharedInvite(id));
        // EXPECT is used because ASSERT needs a function that returns void. A failed join is
        // recorded, and the id is still returned.
        EXPECT_TRUE(await(groups->acceptInvite(code)).isSuccess());
        return id;
    }
    // What start-up installs for me signed in, the shared-ledger data and its
    // income rows included, with the preferences in `prefsFile`; a test adds its locale.
    std::vector<Override> signedInAppOverrides(const QString& prefsFile) {
        std::vector<Override> overrides{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(prefsFile)),
            backendClientProvider.overrideWithValue(me),
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = me.get();
                return std::make_shared<AuthRepository>(auth);
            }),
        };
        for (Override& shared : sharedLedgerDataOverrides()) overrides.push_back(shared);
        overrides.push_back(sharedIncomeRowFactoryOverride());
        return overrides;
    }
    // A container as start-up builds it, signed in as me: `extra` first.
    std::unique_ptr<ProviderContainer> signedInContainer(const QString& preferencesFile, std::vector<Override> extra = {}) {
        // The start-up overrides are appended after those in extra, so the caller's entries keep
        // their place at the front of the list.
        for (Override& app : signedInAppOverrides(preferencesFile)) extra.push_back(app);
        return std::make_unique<ProviderContainer>(std::move(extra));
    }
    Database& db() { return *awaitTask(ExpenseDatabase::instance().database()); }
    int requestsTo(const QString& table, const QByteArray& method = {}) {
        return backend().requestLog().count(method, QStringLiteral("/rest/v1/") + table);
    }
    // Builds the time in the machine's local zone, by default at noon, and returns it in
    // milliseconds since the epoch.
    static qint64 at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
    }
    // An income the partner records from the phone.
    QString partnerIncome(qint64 date, const QString& source = QStringLiteral("Work"), double amount = 1000.0,
                          const QString& inGroup = {}) {
        // The row carries neither group nor cloud id. The group is passed separately, and the
        // cloud id is read from the written row and returned, so that a test can find the income
        // again.
        Json row = Json::object();
        row["amount"] = amount;
        row["date"] = date;
        row["source"] = toStd(source);
        row["is_fixed_income"] = 0;
        const Json written = await(partner->writeSharedRow(QStringLiteral("sync_shared_incomes"), inGroup.isEmpty() ? group : inGroup, row));
        return jsonString(written["cloud_id"]);
    }
    // The backend holds the rows of all groups together, so they are filtered by group here.
    // Nothing is filtered by deletion time, so a softly deleted row is still counted.
    std::vector<Json> backendRows(const QString& table, const QString& inGroup) {
        std::vector<Json> found;
        for (const Json& row : backend().rows(table))
            if (jsonString(row.value("group_id", Json())) == inGroup) found.push_back(row);
        return found;
    }

    // Declared first, so it is ready before the local data source below is initialized and is
    // destroyed only after the other members declared here.
    DatabaseTestEnv env;
    std::shared_ptr<SharedLedgerLocalDataSource> local = std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::shared_ptr<BackendClient> me;
    QString myId;
    std::unique_ptr<SharedLedgerRepository> groups;
    std::unique_ptr<PhoneSimulator> partner;
    QString group;
};

}  // namespace quillet::test
