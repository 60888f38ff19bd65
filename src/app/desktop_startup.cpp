/*
 * Start-up runs as thirteen numbered steps, and this object owns what they make: preferences,
 * backend client, provider container and window. The first two steps can only log a failure; an
 * exception from the later ones puts a failure screen in the window's place. Each step relies on
 * earlier ones: the push target precedes category writes, preferences precede the device
 * identifier and analytics, and the last step joins everything in the container before building
 * the window. Process-wide services receive plain pointers to these objects, so teardown order
 * matters as much as start order.
 */
#include "app/desktop_startup.h"

#include "features/account/data/auth_repository.h"
#include "features/account/data/desktop_sessions_deactivation.h"
#include "features/account/data/local_session_purge_service.h"
#include "features/payment_method/data/ai_payment_method_source.h"
#include "features/sync/data/sync_push_service.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"
#include "features/shared_ledger/presentation/widgets/shared_income_list_item.h"
#include "features/sync/presentation/sync_shell_control_adapter.h"
#include "platform/webauth/redirect_following_authenticator.h"
#include "platform/webauth/system_browser_authenticator.h"

#include "app/analytics_hooks.h"
#include "app/navigator/desktop_navigator.h"
#include "app/category_budget_history_migration.h"
#include "app/desktop_analytics_startup.h"
#include "app/first_run_keys.h"
#include "app/main_window.h"
#include "app/startup_failure_screen.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "core/database/local_database_file.h"
#include "base/fire_and_forget.h"
#include "base/json.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "base/stack_trace.h"
#include "core/theme/theme_mode_provider.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "base/unhandled_error.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/data/posthog_sync_telemetry_sink.h"
#include "features/sync/domain/sync_telemetry.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "native/tesseract_text_recognizer.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/backend/keychain_token_store.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "platform/webauth/callback_handoff.h"
#include "services/ai_service_adapters.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/analytics_shell_adapter.h"
#include "services/analytics/posthog_client.h"
#include "services/category_service.h"
#include "services/crash/crash_reporting_service.h"
#include "services/device/device_id_service.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"
#include "services/usage/app_config_service.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
constexpr auto kDesktopStartupTag = u"Desktop";
}  // namespace

// The position in this list is the step number: beginStep(6) reads index 5, "categories and
// category budget history". A step added or moved here needs the same change in the numbers passed
// to beginStep.
const QStringList& DesktopStartup::stepNames() {
    static const QStringList names{
        QStringLiteral("user interface"),           QStringLiteral("database factory"),
        QStringLiteral("backend client"),           QStringLiteral("date formatting"),
        QStringLiteral("receipt folder"),           QStringLiteral("categories and category budget history"),
        QStringLiteral("required database columns"), QStringLiteral("device identifier"),
        QStringLiteral("preferences"),              QStringLiteral("analytics"),
        QStringLiteral("remote configuration"),     QStringLiteral("first run"),
        QStringLiteral("root application")};
    return names;
}

DesktopStartup::DesktopStartup(Settings settings) : _settings(std::move(settings)) {}

DesktopStartup::~DesktopStartup() {
    // The process-wide services keep plain pointers to what this start-up
    // made; none may outlive it.
    _databaseCheck.waitForFinished();
    AppConfigService::instance().setBackendClient(nullptr);
    ExpenseDatabase::instance().setRowPushTarget(nullptr);
    // The window was built on a reference to the container, so it goes first. The container
    // follows while the backend client and the sign-in hand-off, to which its objects hold plain
    // pointers, still exist.
    _window.reset();
    _container.reset();
    // Resets the push service only while it still uses this object's client. If another start-up
    // has configured it since, that newer configuration stays.
    if (_backend && SyncPushService::instance().dependencies().client == _backend.get()) SyncPushService::instance().configure({});
}

// Null before the window exists, and also when the failure screen occupies the same member,
// because the cast then fails.
MainWindow* DesktopStartup::mainWindow() const { return qobject_cast<MainWindow*>(_window.get()); }

// Steps count from 1. The hook runs after the log line and inside the caller's try block, so an
// exception from it counts as a failure of that step.
void DesktopStartup::beginStep(int step) {
    log::info(kDesktopStartupTag, QStringLiteral("Start-up step %1: %2").arg(step).arg(stepNames().at(step - 1)));
    if (_settings.beforeStep) _settings.beforeStep(step);
}

// Later steps hand the shared pointer itself to the services, so this has to run before them;
// otherwise they would be given a null store.
Preferences& DesktopStartup::openPreferences() {
    // One store for the whole run: the device identifier (step 8) opens it
    // first, step 9 finds it open.
    if (!_preferences) {
        const QString path =
            _settings.preferencesPath.isEmpty() ? Preferences::defaultFilePath() : _settings.preferencesPath;
        _preferences = std::make_shared<Preferences>(path);
    }
    return *_preferences;
}

// On both the early-failure path and the normal one, finished is emitted after the outcome is
// settled. A handler may not contain co_await, so the failure handling has to stay synchronous.
QCoro::Task<void> DesktopStartup::run() {
    try {
        beginStep(1);
        // The cast yields null both when no application object exists and when it is a plain
        // QCoreApplication, which cannot show widgets.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::logic_error("the application object must exist before start-up");
        beginStep(2);
        initDatabaseFactory();
    } catch (...) {
        // Without the toolkit or SQLite no window can be shown at all.
        logUnhandledError(describeException(std::current_exception()));
        Q_EMIT finished();
        co_return;
    }
    try {
        // An exception from any awaited step is rethrown here. Steps already completed are not
        // undone; what they made stays until showFailure or the destructor releases it.
        co_await runProtectedSteps();
    } catch (...) {
        const QString error = describeException(std::current_exception());
        log::error(kDesktopStartupTag, QStringLiteral("Fatal error during initialization: ") + error);
        log::error(kDesktopStartupTag, QStringLiteral("Stack: ") + currentStackTrace());
        showFailure(error);
    }
    Q_EMIT finished();
}

QCoro::Task<void> DesktopStartup::runProtectedSteps() {
    beginStep(3);
    // The sign-in flow is PKCE in the system browser; the callback comes back
    // through the application's own scheme, never in a launch address.
    std::unique_ptr<TokenStore> tokenStore =
        _settings.tokenStore ? _settings.tokenStore() : std::make_unique<KeychainTokenStore>();
    _backend = std::make_shared<BackendClient>(_settings.backend, std::move(tokenStore));
    co_await _backend->auth().restoreSession();
    if (_settings.integrateWithDesktop) {
        // The existence of this object later selects sign-in through the system browser in
        // runRootObject. Failing to listen only logs a warning, and start-up goes on.
        _callbackHandoff = std::make_unique<CallbackHandoff>();
        if (!_callbackHandoff->listen()) log::warning(kDesktopStartupTag, QStringLiteral("Sign-in hand-off not listening"));
        registerUrlScheme(QStringLiteral("tallibo"), QCoreApplication::applicationFilePath());
    }

    beginStep(4);
    // Qt carries the date data of every locale itself; installing the
    // platform's language makes the formats current for the steps below.
    // The root installs the user's choice once the preferences are open.
    installAppLocale(resolveAppLocale(platformPrimaryLocale()));

    beginStep(5);
    ExpenseImagePathHelper::init();
    // The native side of the text-recognition channel; without its language
    // data the channel stays unanswered and recognition reports a failure.
    TesseractTextRecognizer::install();

    beginStep(6);
    // Category writes, the history repair below included, go through the
    // push service: dirty until pushed, pushed while the session is active.
    ExpenseDatabase::instance().setRowPushTarget(&SyncPushService::instance());
    // The push target above must be set before this call, since loading the categories and the
    // migration come next. The migration handles its own standard exceptions, whereas an error
    // from getInstance ends start-up.
    CategoryService* categories = co_await CategoryService::getInstance();
    co_await migrateCategoryBudgetHistory(*categories);

    beginStep(7);
    co_await DatabaseHelper::instance().ensureRequiredColumns();

    beginStep(8);
    openPreferences();
    // The service needs its store before it is first asked for the identifier. The copy in
    // _deviceId serves analytics in step 10; the closures made in step 13 ask the service again.
    DeviceIdService::instance().setPreferences(_preferences);
    _deviceId = DeviceIdService::instance().getDeviceId();

    beginStep(9);
    openPreferences();

    beginStep(10);
    PostHogClient::instance().setPreferences(_preferences);
    // Must come before step 12. The first-open test reads the onboarding flag that
    // storeFirstRunFlags sets, so with the order swapped a new installation would never send its
    // first-open event.
    initializeDesktopAnalytics(_deviceId, *_preferences);
    CrashReportingService::instance().installBusyOutcomeReporter();
    // Static because the telemetry object is given a plain pointer that the destructor does not
    // take back; the sink therefore has to outlive this start-up.
    static PostHogSyncTelemetrySink syncTelemetrySink;
    SyncTelemetry::instance().setSink(&syncTelemetrySink);

    beginStep(11);
    AppConfigService& config = AppConfigService::instance();
    config.setPreferences(_preferences);
    config.setBackendClient(_backend.get());
    config.setDeviceIdService(&DeviceIdService::instance());
    config.initFromCache();
    // Not awaited, so the window does not wait for the backend's answer. The service is passed as
    // a parameter instead of being captured: the closure is a temporary that is gone after this
    // statement, while parameters live in the coroutine's own frame.
    fireAndForget(
        [](AppConfigService& service) -> QCoro::Task<> { co_await service.fetchCurrentUsage(); }(config),
        QStringLiteral("AppConfig"));

    beginStep(12);
    storeFirstRunFlags();

    beginStep(13);
    runRootObject();
}

// Works once per preferences store. On the second start the onboarding flag is set and the early
// return leaves the stored currency alone, so a currency chosen by the user in the meantime is not
// replaced by the detected one.
void DesktopStartup::storeFirstRunFlags() {
    Preferences& preferences = *_preferences;
    if (preferences.boolValue(FirstRunKeys::onboardingCompleted)) return;
    preferences.setBool(FirstRunKeys::newInstallFirstRun, true);
    preferences.setBool(FirstRunKeys::onboardingCompleted, true);
    preferences.setString(FirstRunKeys::onboardingCompletedDate, Instant::fromDateTime(Clock::current().now()).toIso8601());
    const QString currency = detectCurrencyFromDevice()->code();
    log::info(kDesktopStartupTag, QStringLiteral("First launch currency detected: ") + currency);
    preferences.setString(QString::fromLatin1(kSelectedCurrencyKey), currency);
}

// Needs the backend client and the open preferences from the earlier steps. Services outside the
// container are configured first, then the overrides are collected, and the theme and language are
// applied before the window is built so that it starts out with both.
void DesktopStartup::runRootObject() {
    // Captures nothing, so copies of it can be kept by the push service and the repository without
    // depending on the lifetime of this object.
    const auto deviceId = [] { return DeviceIdService::instance().getDeviceId(); };
    SyncPushService::instance().configure({_backend.get(), deviceId, _preferences});
    LocalSessionPurgeService::setPreferences(_preferences);
    // Sign-in returns through the application's own scheme when the desktop
    // hands callbacks over; without it (tests) the redirects are followed
    // in-process, which only the development backend completes.
    std::shared_ptr<WebAuthenticator> authenticator;
    // A factory from the settings wins over the hand-off, and following redirects is the last
    // choice. The browser variant holds a plain pointer to the hand-off, which this object keeps
    // until after the container is gone.
    if (_settings.authenticator) authenticator = _settings.authenticator();
    else if (_callbackHandoff) authenticator = std::make_shared<SystemBrowserAuthenticator>(_callbackHandoff.get());
    else authenticator = std::make_shared<RedirectFollowingAuthenticator>();

    // The caller's entries come first: the first entry for a provider wins.
    std::vector<Override> overrides = _settings.overrides;
    // A caller's entry changes only what is read through the container. The services configured
    // directly, such as the push service above, keep using _backend and _preferences.
    overrides.insert(overrides.end(), {
        syncShellControlOverride(),
        deactivateAllDesktopSessionsThroughAuthRepository(),
        authRepositoryProvider.overrideWith([backend = _backend, authenticator, deviceId](Ref&) {
            // The repository gets a plain pointer. The enclosing lambda holds the shared one,
            // which keeps the client alive as long as the override exists.
            return std::make_shared<AuthRepository>(AuthRepository::Dependencies{backend.get(), authenticator, deviceId, {}});
        }),
        sharedPreferencesProvider.overrideWithValue(_preferences),
        backendClientProvider.overrideWithValue(_backend),
        analyticsShellOverride(AnalyticsService::instance()),
        aiAnalyticsToAnalyticsService(),
        aiUsageToAppConfigService(),
        geminiServicePortsProvider.overrideWith([backend = _backend](Ref&) {
            // The client is again a plain pointer backed by the lambda's shared one. The device
            // identifier is available at once, but this port expects a task, hence the small
            // coroutine around it.
            auto ports = std::make_shared<GeminiServicePorts>();
            ports->backend = backend.get();
            ports->deviceId = []() -> QCoro::Task<QString> { co_return DeviceIdService::instance().getDeviceId(); };
            ports->activePaymentMethods = loadActivePaymentMethodsForAi;
            return ports;
        }),
    });
    // Kept in a local because both iterators must come from the same vector; two calls in the
    // insert would give a begin and an end of different lists.
    const std::vector<Override> sharedLedgerSeams = sharedLedgerDataOverrides();
    overrides.insert(overrides.end(), sharedLedgerSeams.begin(), sharedLedgerSeams.end());
    // The ledger choosers' "Add ledger" opens the add sheet over the root state.
    overrides.push_back(addSharedLedgerFlowOverride());
    // A shared month's income rows open the group's editor and delete on the backend.
    overrides.push_back(sharedIncomeRowFactoryOverride());
    // The list is moved away here, so every override has to be added before this point.
    _container = std::make_unique<ProviderContainer>(std::move(overrides));

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    auto themeMode = _container->read(themeModeProvider);
    // Applied once by hand, because the connection below only hears of changes made after it.
    AppTheme::apply(*app, AppTheme::isDark(themeMode->mode()));
    QObject::connect(themeMode.get(), &ThemeModeNotifier::modeChanged, this,
                     [app](ThemeMode mode) { AppTheme::apply(*app, AppTheme::isDark(mode)); });
    // Replaces the platform language installed in step 4.
    installAppLocale(_container->read(appLocaleProvider));

    auto window = std::make_unique<MainWindow>(*_container);
    AnalyticsService& analytics = AnalyticsService::instance();
    // A session that is already signed in gets its navigator inside the window's constructor,
    // before any signal can be connected, so that one is attached directly. At the login gate this
    // is null, and the connection below catches the navigator made after sign-in. No navigator is
    // attached twice.
    if (DesktopNavigator* navigator = window->navigator()) attachAnalyticsToNavigator(*navigator, analytics);
    QObject::connect(window.get(), &MainWindow::navigatorCreated, window.get(),
                     [&analytics](DesktopNavigator* navigator) { attachAnalyticsToNavigator(*navigator, analytics); });
    // Connected before the window is shown. The tracking starts out as foreground, so becoming
    // visible logs nothing here; step 10 has already sent the foreground event.
    attachAnalyticsLifecycle(*window, analytics);
    window->show();
    // Ownership moves before the notice is made, because the message box takes _window as its
    // parent.
    _window = std::move(window);
    tellAboutDatabaseSetAside();
    checkDatabaseInBackground();
}

// The path is copied into the worker, which therefore touches no member of this object. The result
// is a description of the damage, or empty when none was reported or the check threw.
void DesktopStartup::checkDatabaseInBackground() {
    const QString path = DatabaseFactory::defaultDatabasePath();
    // The worker only reads and writes files; what it found is logged here,
    // on the main thread.
    _databaseCheck = QtConcurrent::run([path]() -> std::optional<QString> {
        // An exception leaving the worker would be kept in the future and thrown again by result()
        // on the main thread, so it is turned into an empty result here.
        try {
            return LocalDatabaseFile::checkWholeFile(path);
        } catch (...) {
            return std::nullopt;  // busy or unreadable: the next run checks again
        }
    });
    // A child of this object, so it disappears with it if the check ends during destruction, and
    // its handler then no longer runs.
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [watcher] {
        if (const std::optional<QString> damage = watcher->result())
            log::error(kDesktopStartupTag, QStringLiteral("The database file failed its check (%1); it is kept aside at the next start").arg(*damage));
        watcher->deleteLater();
    });
    // Set after the connection, so that a check which has already finished still reaches the
    // handler.
    watcher->setFuture(_databaseCheck);
}

// On an ordinary start there is no file name to take, and no notice appears.
void DesktopStartup::tellAboutDatabaseSetAside() {
    const std::optional<QString> aside = LocalDatabaseFile::takeSetAsideFile();
    if (!aside) return;
    const QString name = QFileInfo(*aside).fileName();
    // The file name is filled in after tr3 has returned one text, so each language's text must
    // keep its %1.
    _databaseNotice = tr3(QStringLiteral("가계부 파일이 손상되어 %1 이름으로 따로 보관했습니다. 새 파일로 시작합니다. "
                                         "동기화된 데이터는 서버에서 다시 받아옵니다."),
                          QStringLiteral("家計簿ファイルが破損していたため、%1 として別に保管しました。新しいファイルで起動します。"
                                         "同期済みのデータはサーバーから再び取得されます。"),
                          QStringLiteral("The ledger file was damaged and has been kept aside as %1. Quillet started with a new "
                                         "file; data that was synced comes back from the backend."))
                          .arg(name);
    // Not modal: the window works while the notice stands.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillet"), _databaseNotice, QMessageBox::Ok, _window.get());
    // No pointer to the box is kept: it deletes itself when closed, or goes with its parent
    // window. Because open() returns at once, the rest of start-up is not held up until the user
    // answers.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Can run before step 13, when both pointers are still null, or after the window was made. The
// window is released before its container, as in the destructor. The failure screen takes only the
// text, so it works however few steps succeeded.
void DesktopStartup::showFailure(const QString& error) {
    _failure = error;
    _window.reset();
    _container.reset();
    _window = std::make_unique<StartupFailureScreen>(error);
    _window->show();
}

}  // namespace quillet
