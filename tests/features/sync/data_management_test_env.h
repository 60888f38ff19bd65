/*
 * Puts the data management page inside a real main window and gives tests the means to drive it
 * and to check the data it leaves. SetUp() builds a provider container whose overrides supply a
 * scripted session, scripted file dialogs and clients of the development backend; openPage() then
 * creates the window from that container. The window borrows from the container, and the container
 * from the clients and the push service, so TearDown() takes them down in that order.
 */
#pragma once

#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/settings/presentation/desktop/desktop_data_management_screen.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_service.h"
#include "gemini_proxy_backend.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/analytics_shell_adapter.h"
#include "services/category_service.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"
#include "support/file_bytes.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"
#include "support/temp_dir.h"
#include "support/xlsx_test_workbook.h"
#include "sync_test_env.h"
#include "widgets/file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace quillet::test {

// Answers the page's open and save dialogs as a test scripts them.
class ScriptedDataFileDialogs : public FileDialogs {
public:
    // Returned as it stands when the dialog is asked for, so set it before the click; later
    // dialogs get the same answer.
    QString openAnswer;
    QString saveAnswer;
    QStringList openExtensions;
    QString savedName;
    QStringList saveExtensions;
    int saveCalls = 0;
    QString openFile(QWidget*, const QString&, const QStringList& extensions) override {
        openExtensions = extensions;
        return openAnswer;
    }
    QString saveFile(QWidget*, const QString&, const QString& proposedName, const QStringList& extensions) override {
        savedName = proposedName;
        ++saveCalls;
        saveExtensions = extensions;
        return saveAnswer;
    }
};

// The main window of a signed-in desktop on the data management page, over a
// real ledger file, the development backend (its tables, its AI proxy) and
// the synchronisation the application builds from the container.
class DataManagementTest : public SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        // The cache outlives a single fixture, so it is cleared here and again in TearDown() to
        // keep one test's categories out of the next.
        CategoryService::resetCacheForTesting();
        preferences = scratchPreferences();
        push = startPushService(preferences);
        LocalDataOwner::record(*preferences, db.get(), userId);  // the rows are this user's to push
        signedOutClient = newClient();
        auto session = std::make_shared<ScriptedSessionViewModel>();
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = userId;
        entity->deviceId = kDeviceId;
        entity->expiresAt = QDateTime::currentDateTime().addSecs(1800);
        session->show(DesktopSessionUiState::active(entity));
        auto ports = std::make_shared<GeminiServicePorts>();
        ports->backend = client.get();
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        proxy = &devbackend::GeminiProxyBackend::of(backend());
        // The push service is wrapped with a deleter that does nothing, because the push member
        // owns it; the container may drop its pointer without destroying the service, which
        // TearDown() stops afterwards.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            desktopSessionViewModelProvider.overrideWithValue(session),
            sharedPreferencesProvider.overrideWithValue(preferences),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            syncPushServiceProvider.overrideWithValue(std::shared_ptr<SyncPushService>(push.get(), [](SyncPushService*) {})),
            authRepositoryProvider.overrideWith([this](Ref&) {
                // signedIn is read when this factory runs, not in SetUp(), so a test flips it
                // before the repository is built; one already built keeps the client it was given.
                AuthRepository::Dependencies auth;
                auth.client = signedIn ? client.get() : signedOutClient.get();
                return std::make_shared<AuthRepository>(auth);
            }),
            fileDialogsProvider.overrideWithValue(dialogs),
            geminiServicePortsProvider.overrideWithValue(ports),
            analyticsShellOverride(AnalyticsService::instance())});
    }
    void TearDown() override {
        // Open dialogs are rejected while the window and container still exist, so whatever reacts
        // to the rejection still finds live objects.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        window.reset();
        // A running synchronisation gets the chance to end before its service goes. The check for
        // null matters because TearDown() also runs when SetUp() stopped early.
        if (container) processEventsUntil([&] { return container->read(syncServiceProvider)->status() != SyncStatus::syncing; });
        container.reset();
        stopPushService(push);
        CategoryService::resetCacheForTesting();
        SyncTestBase::TearDown();
    }

    DesktopDataManagementScreen* openPage() {
        // The new window is built before the assignment frees an old one, so a test that opens the
        // page twice resets window first if the two must not overlap.
        window = std::make_unique<MainWindow>(*container);
        window->resize(1280, 860);
        window->show();
        EXPECT_TRUE(processEventsUntil([&] { return window->navigator() != nullptr; }));
        navigator = window->navigator();
        return openPageAgain();
    }
    // Pushes the page over the open window.
    DesktopDataManagementScreen* openPageAgain() {
        navigator->push(QStringLiteral("/settings/data"));
        DesktopDataManagementScreen* screen = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            // Gives null while a screen of another type is on top, so the wait goes on until the
            // page itself is there and visible. A timeout is recorded without stopping the test,
            // and the result may then be null.
            screen = dynamic_cast<DesktopDataManagementScreen*>(navigator->topScreen());
            return screen && screen->isVisible();
        }));
        page = screen;
        settle();
        return screen;
    }
    void settle(int turns = 5) {
        for (int i = 0; i < turns; ++i) QApplication::processEvents();
    }
    // Clicks a tile or button of the page and waits for the page's operation to end.
    void clickAndWait(const QString& name) {
        // Listening starts before the click, because an operation that ends within the click would
        // otherwise be missed and the wait would run its full 20 seconds.
        QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
        click(name);
        EXPECT_TRUE(processEventsUntil([&] { return finished.count() > 0; }, 20000)) << name.toStdString();
        settle();
    }
    void click(const QString& name) {
        auto* button = window->findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }
    QWidget* shownOverlay(const QString& name, int timeoutMs = 20000) {
        QWidget* overlay = nullptr;
        processEventsUntil(
            [&] {
                // Looked up afresh on each poll, since the overlay may not exist yet when waiting
                // starts. A timeout yields null without a test failure, which leaves the check to
                // the caller.
                overlay = window->findChild<QWidget*>(name);
                return overlay && overlay->isVisible();
            },
            timeoutMs);
        return overlay && overlay->isVisible() ? overlay : nullptr;
    }
    // Imports the workbook through the page and gives the result dialog it ends in.
    QWidget* importToResultDialog(const QByteArray& workbook) {
        dialogs->openAnswer = writeFile(QStringLiteral("filled.xlsx"), workbook);
        click(QStringLiteral("data_import_excel"));
        return shownOverlay(QStringLiteral("import_result_dialog"));
    }
    // Undo in the result dialog, then the page's operation to its end.
    bool undoAndWait(QWidget* resultDialog) {
        QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
        QTest::mouseClick(resultDialog->findChild<QPushButton*>(QStringLiteral("import_result_undo")), Qt::LeftButton);
        return processEventsUntil([&] { return finished.count() > 0; }, 20000);
    }
    static QStringList labelTexts(QWidget* within, const QString& name) {
        QStringList texts;
        for (QLabel* label : within->findChildren<QLabel*>(name)) texts << label->text();
        return texts;
    }
    QString snack() const {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snack_message"));
        return label && label->isVisible() ? label->text() : QString();
    }
    bool bannerShown() const {
        QWidget* banner = page->findChild<QWidget*>(QStringLiteral("data_status_banner"));
        return banner && banner->isVisible();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    // A workbook in the app's own layout: the expense sheet and the income sheet.
    static QByteArray templateWorkbook(const QList<QStringList>& expenses, const QList<QStringList>& incomes = {}) {
        // row() names no sheet, so each sheet is filled before the next is opened. Row 0 holds the
        // headings, so two expenses take rows 1 and 2; with no incomes the second sheet has
        // headings alone.
        XlsxTestWorkbook workbook;
        workbook.sheet(QStringLiteral("지출내역")).row(0, {"날짜", "금액", "카테고리", "사용처", "메모"});
        for (int index = 0; index < expenses.size(); ++index) workbook.row(index + 1, expenses[index]);
        workbook.sheet(QStringLiteral("수입내역")).row(0, {"날짜", "금액", "카테고리", "수입처", "메모"});
        for (int index = 0; index < incomes.size(); ++index) workbook.row(index + 1, incomes[index]);
        return workbook.bytes();
    }
    // Another app's export in English, which the smart import reads by a recipe.
    static QByteArray bankExport(int rows) {
        XlsxTestWorkbook workbook;
        workbook.sheet(QStringLiteral("Bank")).row(0, {"Date", "Amount", "Store", "Category", "Memo"});
        // Days wrap after 28 while amounts and shops keep counting: index 0 gives 2025-03-01, 1000
        // and Shop 1; index 28 gives 2025-03-01 again with 29000 and Shop 29, so no two rows are
        // alike.
        for (int index = 0; index < rows; ++index)
            workbook.row(index + 1, {QStringLiteral("2025-03-%1").arg(index % 28 + 1, 2, 10, QLatin1Char('0')),
                                     QString::number(1000 * (index + 1)), QStringLiteral("Shop %1").arg(index + 1),
                                     QStringLiteral("Food"), QString()});
        return workbook.bytes();
    }
    int localCount(const QString& table) { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // The backend's rows of the table that are not deleted.
    int liveCloudRows(const QString& table) {
        int live = 0;
        // A row counts as deleted only when deleted_at holds a string; a missing field or a JSON
        // null leaves it live.
        for (const Json& row : cloudRows(table))
            if (!row.value("deleted_at", Json()).is_string()) ++live;
        return live;
    }
    SyncService& sync() { return *container->read(syncServiceProvider); }
    // A synchronisation started and held in its push of the expenses for
    // 1.5 s; gives the fault to remove afterwards.
    int startASyncHeldInItsPush() {
        const int held = backend().faults().inject(devbackend::FaultRule{
            .kind = devbackend::FaultKind::delay, .method = "POST", .pathPrefix = QStringLiteral("/rest/v1/sync_expenses"), .delayMs = 1500});
        // The service is passed as a parameter, not captured: parameters are copied into the
        // coroutine frame, while the lambda itself is gone once this statement ends. The shared
        // pointer also keeps the service alive while the coroutine is suspended.
        fireAndForget([](std::shared_ptr<SyncService> service) -> QCoro::Task<void> { co_await service->syncNow(); }(
                          container->read(syncServiceProvider)));
        // Once the request is counted its answer is still held back, which gives the caller up to
        // 1.5 s to act during the synchronisation.
        EXPECT_TRUE(processEventsUntil([&] { return requests("POST", QStringLiteral("/rest/v1/sync_expenses")) > 0; }));
        EXPECT_EQ(sync().status(), SyncStatus::syncing);
        return held;
    }
    // Any status but syncing ends the wait, so a failed synchronisation or one that never began
    // passes too.
    void waitForSyncIdle() { ASSERT_TRUE(processEventsUntil([&] { return sync().status() != SyncStatus::syncing; }, 20000)); }

    TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<SyncPushService> push;
    std::unique_ptr<BackendClient> signedOutClient;
    bool signedIn = true;
    devbackend::GeminiProxyBackend* proxy = nullptr;
    std::shared_ptr<ScriptedDataFileDialogs> dialogs = std::make_shared<ScriptedDataFileDialogs>();
    RecordedAnalytics analytics;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainWindow> window;
    DesktopNavigator* navigator = nullptr;
    // Borrowed from the window, like navigator: both are set by openPage() and dangle once window
    // is reset.
    DesktopDataManagementScreen* page = nullptr;
};

}  // namespace quillet::test
