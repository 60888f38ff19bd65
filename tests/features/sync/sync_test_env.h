#pragma once

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/domain/sync_telemetry.h"
#include "features/sync/domain/sync_telemetry_sink.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quillet {
class Preferences;
class SyncPushService;
}

namespace quillet::test {

class DatabaseTestEnv;

// Telemetry events as the batching client would receive them.
class RecordingTelemetrySink : public SyncTelemetrySink {
public:
    struct Event {
        QString name;
        Json properties;
    };
    void capture(const QString& event, const Json& properties) override { events.push_back({event, properties}); }
    int count(const QString& name, const QString& errorType = {}) const {
        int n = 0;
        for (const Event& event : events) {
            if (event.name != name) continue;
            if (!errorType.isEmpty() && jsonString(event.properties.value("error_type", Json())) != errorType) continue;
            ++n;
        }
        return n;
    }
    std::vector<Event> events;
};

// A signed-in user with an open local database, a desktop session of this
// device on the development backend and every success event sampled.
class SyncTestBase : public DevBackendFixture {
protected:
    static inline const QString kDeviceId = QStringLiteral("desktop-device-1");
    static inline const QString kEmail = QStringLiteral("sync-user@example.com");
    static inline const QString kPassword = QStringLiteral("password123");

    SyncTestBase();
    ~SyncTestBase() override;

    void SetUp() override {
        DevBackendFixture::SetUp();
        openLocalDatabase();
        client = signedInClient(kEmail, kPassword);
        userId = userIdOf(*client);
        SyncTelemetry::instance().setSink(&telemetry);
        SyncTelemetry::instance().setSampler([] { return 0.0; });
    }
    void TearDown() override {
        SyncTelemetry::instance().setSink(nullptr);
        SyncTelemetry::instance().setSampler({});
        closeLocalDatabase();
    }

    // What the phone's approval of this desktop leaves on the backend.
    Json writeDesktopSession(qint64 secondsLeft = 1800, bool active = true) {
        return backend().writeRow(QStringLiteral("desktop_sessions"),
                                  Json{{"user_id", toStd(userId)}, {"device_id", toStd(kDeviceId)}, {"is_active", active},
                                       {"expires_at", toStd(SyncCloudDataSource::nowUtcText(secondsLeft))}});
    }
    void endDesktopSessions() {
        for (Json row : backend().rows(QStringLiteral("desktop_sessions"))) {
            row["is_active"] = false;
            backend().writeRow(QStringLiteral("desktop_sessions"), row);
        }
    }

    // One more client signed in as the same user (default settings unless given).
    std::unique_ptr<BackendClient> sameUserClient(std::optional<BackendConfig> settings = std::nullopt);
    // The user's phone, signed in on a client of its own.
    std::unique_ptr<PhoneSimulator> phoneOfTheUser() { return std::make_unique<PhoneSimulator>(sameUserClient()); }

    // A push service of this user with its session on, installed as the
    // stores' push target; the stop waits for its pushes and uninstalls it.
    std::unique_ptr<SyncPushService> startPushService(std::shared_ptr<Preferences> preferences = nullptr);
    static void stopPushService(std::unique_ptr<SyncPushService>& service);

    std::vector<Json> cloudRows(const QString& table) { return backend().rows(table); }
    int requests(const QByteArray& method, const QString& path) { return backend().requestLog().count(method, path); }

    std::shared_ptr<Database> db;
    std::unique_ptr<BackendClient> client;
    QString userId;
    RecordingTelemetrySink telemetry;

private:
    // A fresh database file per test (kept apart from the backend fixture's
    // helpers, whose task waiter has a namesake there).
    void openLocalDatabase();
    void closeLocalDatabase();

    std::unique_ptr<DatabaseTestEnv> _env;
};

}  // namespace quillet::test
