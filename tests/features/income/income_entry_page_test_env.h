/*
 * Sets up income page tests: real navigation and a real local database, with the outer edges
 * replaced by fakes. SetUp wires those fakes into a provider container, which the navigator uses
 * to build its screens. The fakes are shared with the container, so a test can change or inspect
 * the same objects the pages work on. pushPage opens a page and gives it a fresh result slot, and
 * closed waits until the page has gone and that slot is filled. TearDown undoes the wiring in
 * dependency order.
 */
#pragma once

#include "features/income/income_store_test_env.h"
#include "in_memory_shared_income.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/expense/presentation/entry_keyboard_inset.h"
#include "features/income/data/income_ledger_move_service_provider.h"
#include "features/income/domain/income_ledger_move_service.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/ready_shared_access.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {

// Answers every move with success and records what it was asked.
class RecordingIncomeMoveService : public IncomeLedgerMoveService {
public:
    // The base gets empty dependencies; the override below doesn't touch them.
    RecordingIncomeMoveService() : IncomeLedgerMoveService(Dependencies{}) {}
    QList<IncomeLedgerMoveRequest> requests;
    QCoro::Task<Result<IncomeLedgerMoveOutcome>> move(IncomeLedgerMoveRequest request) override {
        // Recorded before the coroutine finishes, so a test can read the request as soon as the
        // page reports the move. No income is changed.
        requests.append(request);
        co_return Success<IncomeLedgerMoveOutcome>{{}};
    }
};

// How much of the window a (pretend) on-screen keyboard covers.
struct FakeIncomeKeyboardInset : EntryKeyboardInset {
    // In pixels. Zero means no keyboard; tests change it while a page is open.
    double inset = 0;
    double bottomInset() const override { return inset; }
};

// The income pages in a window over a real local database, a user of the
// development backend signed in, shared ledgers in memory (none until a
// test names some) and a fixed clock.
class IncomeEntryPageTest : public DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = signedInClient(QStringLiteral("income@example.com"));
        database = awaitTask(ExpenseDatabase::instance().database());
        // The database is a singleton that outlives the fixture, so TearDown has to take this
        // pointer back.
        ExpenseDatabase::instance().setRowPushTarget(&push);
        auto source = std::make_unique<FakeConnectivitySource>();
        source->kinds = {QStringLiteral("wifi")};
        auto connection = std::make_shared<ConnectivityService>(std::move(source));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(prefsDir.path() + QStringLiteral("/prefs.json"))),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            connectivityServiceProvider.overrideWithValue(connection),
            authRepositoryProvider.overrideWith([this](Ref&) {
                // The client stays owned by the fixture, which keeps it until after the container
                // is reset.
                AuthRepository::Dependencies auth;
                auth.client = client.get();
                return std::make_shared<AuthRepository>(auth);
            }),
            sharedIncomeRepositoryProvider.overrideWithValue(sharedIncomes),
            sharedIncomeCategoryRepositoryProvider.overrideWithValue(sharedCategories),
            incomeLedgerMoveServiceProvider.overrideWithValue(mover),
            entryKeyboardInsetProvider.overrideWithValue(keyboard),
            sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                // Reads the list when the provider is computed, not when it is registered. A test
                // that changes the groups must invalidate sharedLedgerAccessProvider afterwards.
                SharedLedgerAccessReady ready = test::readyAccess(groups);
                co_return ready;
            }),
        });
        window.resize(1400, 900);
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, &window);
        navigator->resize(1400, 900);
        // Gives the stack a base page at depth 1. A pushed page then makes depth 2, which closed()
        // relies on.
        navigator->go(QStringLiteral("/help"));
        window.show();
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave a dialog open; rejecting it lets
        // code waiting on it finish while the navigator still exists.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) open->reject();
        QApplication::processEvents();
        // The navigator was given a reference to the container, so it goes first. Deleting it here
        // also takes it out of its parent window, which would otherwise delete it later.
        delete navigator;
        container.reset();
        ExpenseDatabase::instance().setRowPushTarget(nullptr);
    }

    // Several rounds, because handling one event can post another. It doesn't wait for timers that
    // are not yet due.
    static void settle() {
        for (int i = 0; i < 6; ++i) QApplication::processEvents();
    }
    // Pushes the location; the page's result lands in `result`.
    template <typename Screen>
    Screen* pushPage(const QString& location, const QVariantMap& extra = {}) {
        // A new slot for each push, so a late answer from an earlier page can't be taken for this
        // one's.
        result = std::make_shared<std::optional<QVariant>>();
        // The values are passed as parameters because a coroutine copies those into its frame.
        // Lambda captures would be gone with the temporary lambda at the first suspension.
        fireAndForget([](DesktopNavigator* navigator, QString where, QVariant extra,
                         std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
            const QVariant popped = co_await navigator->pushForResult(where, extra);
            *into = popped;
        }(navigator, location, extra.isEmpty() ? QVariant() : QVariant(extra), result));
        QWidget* top = navigator->topScreen();
        if (auto* screen = qobject_cast<Screen*>(top)) return screen;
        // Falls back to a search inside the top widget, for a screen that sits in a wrapper. Null
        // means the location led to some other page.
        return top ? top->findChild<Screen*>() : nullptr;
    }
    // Call it after pushPage, since the result slot is null before that. Returns false after two
    // seconds without both conditions.
    bool closed() {
        const bool done = processEventsUntil([&] { return navigator->depth() == 1 && result->has_value(); }, 2000);
        // Plain event processing can leave deleteLater objects alive, so they are flushed here.
        // Don't use the screen pointer after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done;
    }
    // Polls because a dialog may appear some event turns after the click. Returns null when the
    // time runs out.
    QDialog* topDialog(const QString& name, int waitMs = 1000) {
        QDialog* found = nullptr;
        processEventsUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == name && top->isVisible()) found = qobject_cast<QDialog*>(top);
            return found != nullptr;
        }, waitMs);
        return found;
    }
    void press(const QString& dialogName, const QString& button) {
        QDialog* dialog = topDialog(dialogName);
        // A failed assertion leaves just this helper; the calling test carries on.
        ASSERT_TRUE(dialog) << dialogName.toStdString();
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        settle();
    }
    // Saves through the repository and returns its answer, or an empty string if the save failed.
    QString storedPersonal(double amount = 3000000, const QString& source = QStringLiteral("Salary")) {
        Income income;
        income.amount = amount;
        income.categoryId = QStringLiteral("income_salary");
        income.date = QDateTime(QDate(2025, 3, 5), QTime(8, 15)).toMSecsSinceEpoch();
        income.source = source;
        return repository.save(income).valueOr({});
    }
    // The id must belong to an existing row, because the query's result is dereferenced directly.
    Row stored(const QString& id) { return *database->queryFirst("SELECT * FROM incomes WHERE id = ?", {id}); }
    // Deleted incomes keep their row with deleted_at set, so they are left out of the count.
    int liveIncomes() { return database->queryValue("SELECT COUNT(*) FROM incomes WHERE deleted_at IS NULL").toInt(); }
    int dataVersion() { return container->read(expenseDataVersionProvider); }

    DatabaseTestEnv env;
    // The odd seconds and milliseconds make it visible when a time is cut to the minute.
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 30, 15, 250))};
    RecordingPushTarget push;
    std::shared_ptr<Database> database;
    std::unique_ptr<BackendClient> client;
    // The push target is looked up through a lambda, so the repository reports to the same
    // recorder as the database singleton.
    IncomeRepositoryImpl repository{IncomeDataSource(ExpenseStoreContext{.pushTarget = [this] { return &push; }})};
    TempDir prefsDir;
    QList<SharedLedgerGroup> groups;
    std::shared_ptr<InMemorySharedIncomes> sharedIncomes = std::make_shared<InMemorySharedIncomes>();
    std::shared_ptr<InMemorySharedIncomeCategories> sharedCategories = std::make_shared<InMemorySharedIncomeCategories>();
    std::shared_ptr<RecordingIncomeMoveService> mover = std::make_shared<RecordingIncomeMoveService>();
    std::shared_ptr<FakeIncomeKeyboardInset> keyboard = std::make_shared<FakeIncomeKeyboardInset>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Owned through its parent window until TearDown deletes it.
    DesktopNavigator* navigator = nullptr;
    std::shared_ptr<std::optional<QVariant>> result;
};

}  // namespace quillet::test
