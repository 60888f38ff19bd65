/*
 * Starts the desktop program through DesktopStartup against a development backend and checks what
 * each start leaves in the log, the preferences and the database file. One call of start() stands
 * for one launch; several calls in a test share the same folder, so later launches meet what
 * earlier ones stored or what the test damaged in between. A hook called with each step's number
 * throws to make a chosen step fail: up to step 2 that is only logged, from step 3 on it brings up
 * the failure screen. The install date is also tested alone, on a bare preferences file.
 */
#include "app/desktop_analytics_startup.h"
#include "app/desktop_startup.h"
#include "app/main_window.h"
#include "app/startup_failure_screen.h"
#include "app/app_root.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/budget/domain/budget_report_source_provider.h"
#include "features/budget/domain/basic_budget_store_provider.h"
#include "features/budget/domain/custom_budget_store_provider.h"
#include "features/category/data/category_store_provider.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/expense/data/expense_ledger_move_service_provider.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/income/data/income_category_providers.h"
#include "features/shared_ledger/data/shared_basic_budget_store.h"
#include "features/shared_ledger/data/shared_budget_report_source.h"
#include "features/shared_ledger/data/shared_category_store.h"
#include "features/shared_ledger/data/shared_custom_budget_store.h"
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"
#include "features/shared_ledger/data/shared_income_category_store.h"
#include "features/shared_ledger/data/shared_ledger_calendar_source.h"
#include "features/shared_ledger/data/shared_ledger_month_store.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/data/shared_ledger_search_source.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_container.h"
#include "platform/backend/memory_token_store.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"
#include "services/usage/app_config_service.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class DesktopStartupTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        CategoryService::resetCacheForTesting();
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    // The hook receives the number of the step about to run; left empty, nothing interferes with
    // the start. Each start gets a new in-memory token store, so a sign-in does not carry over to
    // the next one.
    DesktopStartup::Settings settings(std::function<void(int)> beforeStep = {}) {
        DesktopStartup::Settings result;
        result.backend = config();
        result.tokenStore = [] { return std::make_unique<MemoryTokenStore>(); };
        result.preferencesPath = preferencesPath();
        result.beforeStep = std::move(beforeStep);
        result.integrateWithDesktop = false;
        return result;
    }
    // Tests also use this path directly, to reread the stored values from disk or to put a folder
    // where the file belongs.
    QString preferencesPath() const { return env.folder() + QStringLiteral("/preferences.json"); }

    // One run of the program up to its first window.
    std::unique_ptr<DesktopStartup> start(std::function<void(int)> beforeStep = {}) {
        // CategoryService and ExpenseDatabase are singletons that outlive a DesktopStartup inside
        // the test process, so their state is renewed here to make the next run resemble a new
        // process.
        env.restart();
        CategoryService::resetCacheForTesting();
        auto startup = std::make_unique<DesktopStartup>(settings(std::move(beforeStep)));
        // A failing step does not throw out of here; tests read the outcome from failed(),
        // failure() and window() of the returned object.
        test::awaitTask(startup->run());
        // The usage fetch of step 11 runs on without being awaited; it must
        // end before the test lets the backend client go.
        test::processEventsUntil([this] {
            // Either sign means the fetch has ended. A start that stops before step 11 may give
            // neither, and then the time limit ends the wait; the result is deliberately not
            // checked.
            return AppConfigService::instance().cachedUsage().has_value() ||
                   log.contains(QStringLiteral("Failed to fetch usage"));
        }, 3000);
        return startup;
    }

    // Returns the step numbers in log order with repeats kept, so comparing with 1 to 13 catches a
    // skipped, repeated or swapped step. A line starting with "[Desktop] Start-up step 12: "
    // yields 12.
    QList<int> loggedSteps() const {
        static const QRegularExpression step(QStringLiteral("^\\[Desktop\\] Start-up step (\\d+): "));
        QList<int> steps;
        for (const QString& line : log.lines())
            if (const auto match = step.match(line); match.hasMatch()) steps << match.captured(1).toInt();
        return steps;
    }

    // The environment and the log live as long as the test, while each DesktopStartup is a local
    // of the test body and is gone before them.
    test::DatabaseTestEnv env;
    test::LogCapture log;
};

TEST_F(DesktopStartupTest, RunsTheStepsInOrderAndStoresTheFirstRunFlagsOnce) {
    auto first = start();
    ASSERT_FALSE(first->failed()) << first->failure().toStdString();
    EXPECT_EQ(loggedSteps(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    ASSERT_NE(first->mainWindow(), nullptr);
    EXPECT_TRUE(first->mainWindow()->isVisible());
    EXPECT_NE(first->mainWindow()->root(), nullptr);

    // The expected code comes from the same detection the program uses, because it depends on the
    // machine running the test.
    const QString detected = detectCurrencyFromDevice()->code();
    EXPECT_TRUE(log.contains(QStringLiteral("[Desktop] First launch currency detected: ") + detected));
    // Refers to an object owned by the first start, so it must not be used once that start is
    // reset below; firstStart is a string of its own and remains usable.
    Preferences& stored = *first->preferences();
    EXPECT_EQ(stored.getBool(QStringLiteral("onboarding_completed")), true);
    EXPECT_EQ(stored.getBool(QStringLiteral("new_install_first_run_v1")), true);
    EXPECT_EQ(stored.getString(QStringLiteral("selected_currency")), detected);
    const QString firstStart = stored.stringValue(QStringLiteral("onboarding_completed_date"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"))
                    .match(firstStart)
                    .hasMatch())
        << firstStart.toStdString();
    // The installation date is taken at the analytics step, before the first
    // start is stored, as the UTC date of that moment: between local midnight
    // and 09:00 in Seoul it is the day before the stored local first start.
    const QDateTime firstStartLocal = QDateTime::fromString(firstStart, Qt::ISODateWithMs);
    // The stored text has no zone suffix, so Qt reads it as local time and toUTC() can shift the
    // day. In Seoul, 2024-03-02T08:30 is 2024-03-01T23:30 in UTC, which makes the install date
    // 2024-03-01.
    ASSERT_TRUE(firstStartLocal.isValid());
    EXPECT_EQ(stored.getString(QStringLiteral("install_date")), firstStartLocal.toUTC().date().toString(Qt::ISODate));
    EXPECT_EQ(stored.getBool(QStringLiteral("has_opened_before")), true);

    // The user picks another currency and clears the new-install mark; a
    // second start touches none of the first-run values.
    const QString otherCurrency = detected == QStringLiteral("JPY") ? QStringLiteral("USD") : QStringLiteral("JPY");
    // The new value must differ from the detected one, or a second start that wrote the detected
    // currency again would go unnoticed.
    stored.setString(QStringLiteral("selected_currency"), otherCurrency);
    stored.setBool(QStringLiteral("new_install_first_run_v1"), false);
    first.reset();
    log.clear();

    auto second = start();
    ASSERT_FALSE(second->failed()) << second->failure().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("First launch currency detected")));
    // A separate object reads the file anew, so the checks concern what is on disk and not what
    // the second start holds in memory.
    Preferences reread(preferencesPath());
    EXPECT_EQ(reread.getString(QStringLiteral("selected_currency")), otherCurrency);
    EXPECT_EQ(reread.getBool(QStringLiteral("new_install_first_run_v1")), false);
    EXPECT_EQ(reread.getString(QStringLiteral("onboarding_completed_date")), firstStart);
}

TEST_F(DesktopStartupTest, AFailureFromStepThreeOnShowsTheFailureScreen) {
    // Three is the first step whose failure gets a screen and thirteen the last step; the others
    // sample the range between.
    for (const int failingStep : {3, 6, 9, 12, 13}) {
        SCOPED_TRACE(failingStep);
        log.clear();
        auto startup = start([failingStep](int step) {
            if (step == failingStep) throw std::runtime_error("disk unplugged");
        });
        EXPECT_TRUE(startup->failed());
        // The step's log line is written before the hook is called, so the failing step itself is
        // the last one listed.
        EXPECT_EQ(loggedSteps().last(), failingStep);  // nothing after it ran
        EXPECT_TRUE(log.contains(QStringLiteral("[Desktop] Fatal error during initialization: disk unplugged")));
        EXPECT_TRUE(log.contains(QStringLiteral("[Desktop] Stack: ")));
        auto* screen = qobject_cast<StartupFailureScreen*>(startup->window());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->message(), QStringLiteral("앱 초기화 실패: disk unplugged"));
        // The failure screen takes the place of the main window: window() gives the screen while
        // mainWindow() stays null, even when the last step fails.
        EXPECT_EQ(startup->mainWindow(), nullptr);
    }
}

TEST_F(DesktopStartupTest, AFailureBeforeStepThreeIsOnlyLoggedAndShowsNothing) {
    for (const int failingStep : {1, 2}) {
        SCOPED_TRACE(failingStep);
        log.clear();
        auto startup = start([failingStep](int step) {
            if (step == failingStep) throw std::runtime_error("no display");
        });
        EXPECT_EQ(startup->window(), nullptr);
        // The closing newline makes sure the message ends there, with nothing appended to the
        // line.
        EXPECT_TRUE(log.contains(QStringLiteral("[Desktop] Unhandled async error: no display\n")));
        EXPECT_FALSE(log.contains(QStringLiteral("Fatal error during initialization")));
        EXPECT_EQ(loggedSteps().last(), failingStep);
    }
}

TEST_F(DesktopStartupTest, ADamagedLedgerIsKeptAsideAndTheUserIsTold) {
    // This start creates the ledger file; the temporary startup object is destroyed within the
    // statement, before the file is overwritten.
    ASSERT_FALSE(start()->failed());
    env.restart();
    {
        // The inner scope closes the file, and so flushes it, before the next start opens it.
        QFile file(env.databasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes do not begin with an SQLite header, so the damage already shows when the
        // database is opened, unlike damage in the middle of a file.
        file.write(QByteArray(4096, 'x'));
    }
    auto again = start();
    ASSERT_FALSE(again->failed()) << again->failure().toStdString();
    EXPECT_TRUE(again->databaseNotice().contains(QStringLiteral("expense_database.db.damaged-"))) << again->databaseNotice().toStdString();
    QStringList aside = QDir(env.folder()).entryList({QStringLiteral("expense_database.db.damaged-*")});
    // SQLite's companion files match the same pattern; they are dropped from the list so that one
    // damaged ledger counts as one.
    aside.removeIf([](const QString& name) { return name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm")); });
    EXPECT_EQ(aside.size(), 1) << aside.join(QLatin1Char(' ')).toStdString();
    // The notice belongs only to the start that moved the file. The replacement database is sound,
    // so this start has nothing to tell.
    auto third = start();
    EXPECT_TRUE(third->databaseNotice().isEmpty());
}

TEST_F(DesktopStartupTest, DamageFoundByTheCheckAfterTheWindowIsUpIsSetAsideAtTheNextStart) {
    {
        // The scope ends the first start and releases the database handle before the file is
        // changed from outside.
        auto first = start();
        ASSERT_FALSE(first->failed()) << first->failure().toStdString();
        first->databaseCheck().waitForFinished();
        // An empty result means the check found no damage; a damaged file yields a value.
        EXPECT_EQ(first->databaseCheck().result(), std::nullopt);
        auto db = test::awaitTask(ExpenseDatabase::instance().database());
        // 300 memos of 400 characters come to about 120,000 bytes, or some 29 blocks of 4096, so
        // the middle of the file lies well away from its header and is not read on opening.
        for (int i = 0; i < 300; ++i) {
            db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, memo) VALUES ('Shop', 1.0, 'food', 1, ?)"),
                        {QString(400, QLatin1Char('m'))});
        }
    }
    env.restart();
    QByteArray bytes = test::bytesOf(env.databasePath());
    // Rounds the middle down to a multiple of 4096: a file of 200,000 bytes gives 100,000 / 4096 =
    // 24, so offset 98,304. Four whole blocks are then overwritten with the same number of bytes,
    // which keeps the file size.
    const qsizetype middle = (bytes.size() / 2 / 4096) * 4096;
    bytes.replace(middle, 4096 * 4, QByteArray(4096 * 4, char(0x5a)));
    ASSERT_TRUE(test::writeBytes(env.databasePath(), bytes));

    {
        auto damagedRun = start();
        ASSERT_FALSE(damagedRun->failed()) << damagedRun->failure().toStdString();
        EXPECT_TRUE(damagedRun->databaseNotice().isEmpty()) << "opening reads too little to see it";
        damagedRun->databaseCheck().waitForFinished();
        EXPECT_TRUE(damagedRun->databaseCheck().result().has_value());
        // waitForFinished() blocks without running the event loop, so the log line may still be
        // pending; handling events gives it the chance to arrive.
        test::processEventsUntil([this] { return log.contains(QStringLiteral("failed its check")); }, 1000);
        EXPECT_TRUE(log.contains(QStringLiteral("failed its check")));
    }
    // The damaged run reported the problem but kept using the file; only this start moves it aside
    // and tells the user.
    auto next = start();
    EXPECT_TRUE(next->databaseNotice().contains(QStringLiteral("expense_database.db.damaged-"))) << next->databaseNotice().toStdString();
}

TEST_F(DesktopStartupTest, APreferencesPathThatIsAFolderEndsStartUpAndChangesNoOtherFile) {
    // A folder at this path cannot be opened as a file, so reading the preferences fails with an
    // error instead of looking like a first launch.
    ASSERT_TRUE(QDir().mkpath(preferencesPath()));
    log.clear();
    auto startup = start();
    EXPECT_TRUE(startup->failed());
    // Only the prefix is checked, since the test does not fix the wording of the cause.
    EXPECT_TRUE(log.contains(QStringLiteral("[Desktop] Fatal error during initialization: "))) << log.lines().join('\n').toStdString();
    EXPECT_NE(qobject_cast<StartupFailureScreen*>(startup->window()), nullptr);
    EXPECT_TRUE(QFileInfo(preferencesPath()).isDir());
    EXPECT_TRUE(QDir(preferencesPath()).isEmpty());
    // Nothing was set aside or written in the preferences' place.
    EXPECT_EQ(QDir(env.folder()).entryList({QStringLiteral("preferences.json*")}), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(DesktopStartupTest, EverySharedLedgerSeamOfTheStartUpContainerGivesTheSharedImplementation) {
    auto startup = start();
    ASSERT_FALSE(startup->failed()) << startup->failure().toStdString();
    ProviderContainer& container = *startup->container();
    // The providers below need a reference to a shared ledger, so an account and a group are
    // created on the backend and the group's id is used.
    await(startup->backend()->auth().signUp(QStringLiteral("seams@example.com"), QStringLiteral("password123")));
    const Result<SharedLedgerGroup> created = await(container.read(sharedLedgerRepositoryProvider)->createGroup(QStringLiteral("Home")));
    ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    const LedgerRef ledger = LedgerRef::shared(created.value().id);

    // For providers that deliver their value later. The subscription is held until the awaited
    // value has been obtained, so the provider stays in use throughout; it ends when the function
    // returns.
    const auto sourceOf = [&container](const auto& provider) {
        const auto watching = container.listen(provider, nullptr, [](const auto&) {});
        return test::awaitTask(container.future(provider));
    };
    // Each cast gives an empty pointer if the container hands out another implementation for a
    // shared ledger, so a forgotten override in the start-up container fails here.
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedCategoryStore>(container.read(categoryStoreProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedIncomeCategoryStore>(container.read(incomeCategoryStoreProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedBasicBudgetStore>(container.read(basicBudgetStoreProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedCustomBudgetStore>(container.read(customBudgetStoreProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedLedgerMonthStore>(container.read(ledgerMonthStoreProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedExpenseAttachmentRepository>(container.read(expenseAttachmentStoreProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedExpenseRepository>(container.read(sharedLedgerMovePortProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedBudgetReportSource>(sourceOf(budgetReportSourceProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedLedgerStatsSource>(sourceOf(ledgerStatsSourceProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedLedgerSearchSource>(sourceOf(ledgerSearchSourceProvider(ledger))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedLedgerCalendarSource>(sourceOf(ledgerCalendarSourceProvider(ledger))));
}

TEST(DesktopInstallDateTest, TheStoredDateThenTheFirstStartThenToday) {
    struct Case {
        const char* name;
        std::optional<QString> installDate;
        std::optional<QString> firstStart;
        QString expected;  // empty: today's date in UTC
    };
    // The first case has both values and shows that the stored date wins. The second takes the
    // date as written, without conversion to UTC: 23:30 on 2024-01-01 in a zone five hours behind
    // UTC would otherwise become 2024-01-02.
    const Case cases[] = {
        {"stored", QStringLiteral("2023-04-05"), QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("2023-04-05")},
        {"from the first start", std::nullopt, QStringLiteral("2024-01-01T23:30:00.000"), QStringLiteral("2024-01-01")},
        {"nothing stored", std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the date stored by one from being found by the next.
        test::TempDir folder;
        Preferences preferences(folder.file(QStringLiteral("preferences.json")));
        if (c.installDate) preferences.setString(QStringLiteral("install_date"), *c.installDate);
        if (c.firstStart) preferences.setString(QStringLiteral("onboarding_completed_date"), *c.firstStart);
        const QString expected =
            c.expected.isEmpty() ? QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate) : c.expected;
        EXPECT_EQ(getInstallDate(preferences), expected);
        // The date is also written back, so a value derived from the first start or from today
        // becomes the stored one that later calls return.
        EXPECT_EQ(preferences.getString(QStringLiteral("install_date")), expected);
    }
}

}  // namespace
}  // namespace quillet
