#pragma once

#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "features/announcement/domain/announcement_providers.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "announcement_backend.h"
#include "support/dev_backend_fixture.h"
#include "support/recorded_analytics.h"
#include "support/temp_dir.h"
#include "widgets/url_launcher.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillet::test {

// A page stack that only notes what was pushed on it, extra value included.
class RecordingPageStack final : public QWidget, public Navigator {
public:
    // Location and extra are kept together, so a test can check which value went with which page.
    struct Push {
        QString location;
        QVariant extra;
    };
    std::vector<Push> pushes;
    // Follows the latest push. The pop methods below leave it alone, so it does not return to an
    // earlier page.
    QString location = QStringLiteral("/");

    // Recorded as a push, so `pushes` does not tell a replaced page from a stacked one.
    void go(const QString& to, const QVariant& extra) override { push(to, extra); }
    void push(const QString& to, const QVariant& extra) override {
        pushes.push_back({to, extra});
        location = to;
    }
    // Finishes without waiting for a page to close: the caller gets an invalid QVariant, as if the
    // page had returned nothing.
    QCoro::Task<QVariant> pushForResult(const QString& to, const QVariant& extra) override {
        push(to, extra);
        co_return QVariant();
    }
    // The screen widget is neither shown nor kept; just its location is recorded, with an empty
    // extra.
    QCoro::Task<QVariant> pushScreenForResult(QWidget*, const QString& to, PageKind) override {
        push(to, {});
        co_return QVariant();
    }
    // Popping is refused here and does nothing below, so `pushes` keeps the full path a test has
    // taken.
    bool maybePop(const QVariant&) override { return false; }
    void pop(const QVariant&) override {}
    void popToRoot() override {}
    bool canPop() const override { return false; }
    void setPopGuard(QWidget*, std::function<bool()>) override {}
    QWidget* topScreen() const override { return nullptr; }
    QString currentLocation() const override { return location; }
    QWidget* widget() override { return this; }
};

// What would have opened in the browser; `opens` says whether it did.
struct RecordingLauncher : UrlLauncher {
    QList<QUrl> asked;
    // Set to false to play a browser that fails to open; the address is still noted in `asked`.
    bool opens = true;
    bool launch(const QUrl& url) override {
        asked << url;
        return opens;
    }
};

// The announcement screens over the development backend: posts are
// published as an editor would, the clock is fake and the badge baseline
// lies an hour back, so a post published since shows the new dot.
class AnnouncementScreenFixture : public DevBackendFixture {
protected:
    static constexpr const char* kContentProcedure = "/rest/v1/rpc/get_app_content_v1";
    static constexpr const char* kDetailProcedure = "/rest/v1/rpc/get_app_content_detail_v1";
    static constexpr const char* kViewProcedure = "/rest/v1/rpc/increment_app_content_view_v1";

    void SetUp() override {
        DevBackendFixture::SetUp();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")));
        // Written before the container exists, so no provider can read the preferences without it.
        // publish() dates posts one minute back, which is 59 minutes after this baseline.
        preferences->setInt(AnnouncementSeenStore::badgeBaselineKey, clock.nowMillisecondsSinceEpoch() - 3600 * 1000);
        client = std::shared_ptr<BackendClient>(newClient());
        launcher = std::make_shared<RecordingLauncher>();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences), backendClientProvider.overrideWithValue(client),
            appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
            announcementAppVersionProvider.overrideWithValue(QStringLiteral("1.4.0")),
            urlLauncherProvider.overrideWithValue(std::static_pointer_cast<UrlLauncher>(launcher))});
    }
    void TearDown() override {
        // Events still queued run while the providers they may use exist; the container goes
        // afterwards.
        QApplication::processEvents();
        container.reset();
    }

    // A moment relative to the fake now, in UTC with milliseconds: at(-60000) is one minute ago,
    // at(60000) one minute ahead.
    std::string at(qint64 offsetMs) const {
        return toStd(QDateTime::fromMSecsSinceEpoch(clock.nowMillisecondsSinceEpoch() + offsetMs, Qt::UTC).toString(Qt::ISODateWithMs));
    }
    // A post on the board published a minute ago (so new), with English texts.
    Json publish(const std::string& slug, Json fields = Json::object(), Json texts = Json::object()) {
        // The default title comes first, so a "title" in `texts` replaces it and other keys are
        // added beside it.
        Json english{{"title", "Title of " + slug}};
        for (auto it = texts.begin(); it != texts.end(); ++it) english[it.key()] = it.value();
        Json row{{"id", "id-" + slug}, {"slug", slug}, {"published_at", at(-60000)}, {"texts", Json{{"en", english}}}};
        // Merged last and at the top level: a "texts" key in `fields` replaces the whole object,
        // English title included.
        for (auto it = fields.begin(); it != fields.end(); ++it) row[it.key()] = it.value();
        return devbackend::publishAppContentPost(backend(), row);
    }
    // The last event of that name, without the properties every event carries.
    Json lastEvent(const char* name) const {
        const std::vector<Json> events = analytics.named(QLatin1String(name));
        // A null value when no such event was recorded, so a comparison with an expected object
        // fails without a crash.
        if (events.empty()) return Json();
        Json properties = events.back();
        // What is left can be compared as a whole object, which also catches a property that
        // should not be there.
        properties.erase("platform");
        properties.erase("screen");
        properties.erase("$lib");
        properties.erase("$lib_version");
        return properties;
    }
    int requests(const char* path) const {
        // The cast is needed because backend() is not const; counting leaves the log as it was.
        // Requests other than POST do not count.
        return const_cast<AnnouncementScreenFixture*>(this)->backend().requestLog().count("POST", QLatin1String(path));
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    TempDir folder;
    RecordedAnalytics analytics;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<RecordingLauncher> launcher;
    // Declared last, so it is destroyed before the preferences, client and launcher its overrides
    // refer to.
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace quillet::test
