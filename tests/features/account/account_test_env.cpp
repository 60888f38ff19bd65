#include "account_test_env.h"

#include "auth_service.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/data/local_session_purge_service.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/backend/auth_client.h"
#include "platform/webauth/redirect_following_authenticator.h"
#include "services/category_service.h"
#include "services/device/device_id_service.h"
#include "support/phone_pairing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace quillet::test {

// The order of the checks decides the outcome: a pending cancel wins over a fixed callback, which
// wins over the walk through the backend. The cancel flag clears itself before throwing, so it
// affects one sign-in, whereas fixedCallback stays until a test resets it. The unopened-page
// branch does not return; it falls through to the walk.
QCoro::Task<QUrl> TestBrowser::authenticate(QUrl url, QString callbackScheme) {
    ++opened;
    if (cancelNext) {
        cancelNext = false;
        throw WebAuthCancelledError();
    }
    if (fixedCallback) co_return *fixedCallback;
    if (noBrowser) {
        reportPageNotOpened(url);
        if (whileUnopened) whileUnopened();
    }
    RedirectFollowingAuthenticator walk({{devbackend::AuthService::autoSignInHeader(), email.toUtf8()}});
    co_return co_await walk.authenticate(url, callbackScheme);
}

QCoro::Task<bool> CountingSyncViewModel::startDesktopSync(QString userId) {
    startedFor << userId;
    co_return true;
}

QCoro::Task<bool> CountingOrchestrator::trigger(QString userId) {
    triggeredFor << userId;
    co_return true;
}

QCoro::Task<void> CountingCloudSyncSettings::setEnabled(bool enabled) {
    changes << enabled;
    co_return;
}

void AccountTestBase::SetUp() {
    clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    DevBackendFixture::SetUp();
    backend().setDevelopmentSignIn(true);  // the test browser signs in through it
    env = std::make_unique<DatabaseTestEnv>();
    auto opened = startTask(ExpenseDatabase::instance().database());
    settle([&] { return opened->done; }, "the local database");
    // The task keeps its exception instead of throwing it here, so it is rethrown before the value
    // is read; a failed opening has no value to dereference.
    if (opened->error) std::rethrow_exception(opened->error);
    database = *opened->value;  // held, as the running application holds it
    ExpenseImagePathHelper::setReceiptsFolder(env->folder() + QStringLiteral("/receipts"));
    prefs = std::make_shared<Preferences>(env->folder() + QStringLiteral("/prefs.json"));
    DeviceIdService::instance().setPreferences(prefs);
    LocalSessionPurgeService::setPreferences(prefs);
    CategoryService::resetCacheForTesting();

    desktop = newClient();
    browser = std::make_shared<TestBrowser>();
    repository = std::make_shared<AuthRepository>(AuthRepository::Dependencies{
        desktop.get(), browser, [] { return DeviceIdService::instance().getDeviceId(); }, [] { return QStringLiteral("TEST-PC"); }});
    // The push service is a singleton and gets a raw pointer to the desktop client, so TearDown
    // has to configure it afresh before that client is destroyed.
    SyncPushService::instance().configure({desktop.get(), [] { return DeviceIdService::instance().getDeviceId(); }, prefs, {}});
    SyncPushService::instance().setSessionActive(false);
}

// The order follows who refers to whom: the session goes before its container, and the repository
// before the client whose raw pointer it was built with. The push service is emptied while that
// client still exists, and the clock goes last, as it was created first.
void AccountTestBase::TearDown() {
    session.reset();
    container.reset();
    database.reset();
    SyncPushService::instance().setSessionActive(false);
    SyncPushService::instance().configure({});
    LocalSessionPurgeService::setPreferences(nullptr);
    repository.reset();
    desktop.reset();
    ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
    env.reset();
    clock.reset();
}

std::unique_ptr<PhoneSimulator> AccountTestBase::newPhone(const QString& email, bool registerDevice) {
    auto phone = std::make_unique<PhoneSimulator>(signedInClient(email));
    if (registerDevice) awaitTask(registerPhoneDevice(*phone));
    return phone;
}

DesktopSessionViewModel& AccountTestBase::startSession() {
    session.reset();
    sync = std::make_shared<CountingSyncViewModel>();
    orchestrator = std::make_shared<CountingOrchestrator>();
    cloudSync = std::make_shared<CountingCloudSyncSettings>();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(prefs),
        authRepositoryProvider.overrideWithValue(repository),
        syncViewModelProvider.overrideWithValue(sync),
        postLoginSyncOrchestratorProvider.overrideWithValue(orchestrator),
        cloudSyncSettingsProvider.overrideWithValue(cloudSync),
    });
    states.clear();
    // Recording starts after the model has been read, so a state change made inside read() itself
    // is not in `states`; the changes that follow are.
    session = container->read(desktopSessionViewModelProvider);
    QObject::connect(session.get(), &DesktopSessionViewModel::stateChanged, session.get(),
                     [this] { states << session->state().toString(); });
    settle([&] { return !session->state().isLoading(); }, "the start-up check");
    return *session;
}

AccountViewModel& AccountTestBase::accountViewModel() { return *container->read(accountViewModelProvider); }

void AccountTestBase::settleState(const QString& expected) {
    const bool reached = processEventsUntil([&] { return stateText() == expected; });
    ASSERT_TRUE(reached) << "state is " << stateText().toStdString() << ", expected " << expected.toStdString();
}

void AccountTestBase::advancePollTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        // Every request carries a time limit on the product clock, so while a
        // tick's request is under way the clock holds one timer more.
        const int timersBefore = clock->activeTimerCount();
        const size_t requestsBefore = backend().requestLog().entries().size();
        clock->advance(3000);
        processEventsUntil(
            [&] { return backend().requestLog().entries().size() > requestsBefore && clock->activeTimerCount() <= timersBefore; },
            300);
        QCoreApplication::processEvents();
    }
}

QString AccountTestBase::deviceId() const { return DeviceIdService::instance().getDeviceId(); }

void AccountTestBase::seedLocalData() {
    database->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, is_dirty) VALUES ('Mart', 5.0, 'food', 1, 1)"));
    const QString folder = *ExpenseImagePathHelper::receiptsFolder();
    // mkpath also succeeds when the folder already exists, so a test can seed again after a purge.
    QDir().mkpath(folder);
    QFile image(folder + QStringLiteral("/receipt_1.jpg"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("jpeg");
}

int AccountTestBase::localExpenseCount() {
    return database->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses")).toInt();
}

// Counts files in subfolders too. A missing folder gives the iterator nothing to visit, so the
// result is 0 whether a purge empties the folder or removes it.
int AccountTestBase::receiptFileCount() const {
    int count = 0;
    QDirIterator files(*ExpenseImagePathHelper::receiptsFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

}  // namespace quillet::test
