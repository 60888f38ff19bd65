/*
 * Runs the real entry screen and its view model against a test database, a clock moved by hand and
 * replaced providers. SetUp() prepares the data; a test then adjusts members such as methods or
 * currency and calls open(), which creates the container if there is none yet and builds the
 * screen on it. After that, tests drive the form with intents, let pending work run with settle(),
 * and read the results from the form state, the widgets, the database or the recorded close
 * results. The screen depends on the container and must be destroyed first.
 */
#pragma once

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/database/row.h"
#include "core/shell/shell_providers.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "features/expense/presentation/entry/expense_entry_screen.h"
#include "features/expense/presentation/entry_keyboard_inset.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace quillet::test {

// Reports whatever height a test last wrote, starting with a hidden keyboard.
struct FakeKeyboardInset : EntryKeyboardInset {
    double inset = 0;
    double bottomInset() const override { return inset; }
};

// The entry screen over a fresh local database with two categories, a fixed
// clock, recorded analytics, and payment methods of the test's choosing
// (arriving at once or after a delay on the clock).
class EntryScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache is static and would otherwise carry the categories of an earlier test into
        // this one. TearDown() clears it again for whatever runs next.
        CategoryService::resetCacheForTesting();
        database = awaitTask(ExpenseDatabase::instance().database());
        // Removes the categories already in the table, so that exactly the three inserted below
        // exist, with known ids and order.
        database->execute(QStringLiteral("DELETE FROM categories"));
        database->insert(QStringLiteral("categories"),
                         Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}, {"isDefault", 1}});
        database->insert(QStringLiteral("categories"),
                         Row{{"id", "cafe"}, {"name", "카페"}, {"emoji", "local_cafe"}, {"sortOrder", 1}, {"isDefault", 1}});
        database->insert(QStringLiteral("categories"),
                         Row{{"id", "other"}, {"name", "기타"}, {"emoji", "more_horiz"}, {"sortOrder", 999}, {"isDefault", 1}});
        preferences = std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"));
        // Built with empty dependencies, as the tests only need an object to put behind the
        // provider.
        push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{});
    }
    void TearDown() override {
        // The screen was built on the container, so it goes first. Swapping the two would leave it
        // with a dangling reference during its own destruction.
        screen.reset();
        container.reset();
        CategoryService::resetCacheForTesting();
    }

    // Lets a derived fixture replace further providers. Its overrides are added after the ones
    // built in makeContainer().
    virtual std::vector<Override> extraOverrides() { return {}; }

    // Call it directly to change or read providers before the screen exists; open() then keeps
    // this container. A second call destroys the earlier container, so no screen may still be
    // using it.
    ProviderContainer& makeContainer() {
        // Preferences, push service, currency and keyboard are handed over here, so replacing one
        // of those members later has no effect on this container. The payment method lambda reads
        // methods and methodsDelayMs only when the provider runs it, so these two can still be set
        // until then.
        std::vector<Override> overrides{
            sharedPreferencesProvider.overrideWithValue(preferences),
            syncPushServiceProvider.overrideWithValue(push),
            currencyConfigProvider.overrideWithValue(currency),
            entryKeyboardInsetProvider.overrideWithValue(keyboard),
            paymentMethodResolverProvider.overrideWith(
                [this](Ref&, const PaymentMethodScopeKey&) { return resolverAfter(methodsDelayMs, methods); })};
        for (Override& extra : extraOverrides()) overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        return *container;
    }

    ExpenseEntryScreen& open(ExpenseEntryScreenInputs inputs = {}) {
        if (!container) makeContainer();
        screen = std::make_unique<ExpenseEntryScreen>(*container, std::move(inputs));
        // Close requests are recorded instead of acted on, so the screen stays available for
        // checks after a save or cancel.
        screen->setCloseHandler([this](const QVariant& result) { closedWith.push_back(result); });
        screen->resize(480, 900);
        screen->show();
        settle();
        return *screen;
    }

    // Lets started tasks, queued calls and zero-length timers run.
    void settle(int turns = 6) {
        // Events and timers can start each other, so the two are run in turns. Advancing by 0
        // fires only what is already due and doesn't move the time, so real delays stay pending
        // until a test advances the clock.
        for (int i = 0; i < turns; ++i) {
            QCoreApplication::processEvents();
            clock.advance(0);
        }
    }

    // Needs an open screen. The reference points into the view model's current state, so read it
    // again after each intent rather than keeping it. In any other state it records a failure that
    // names the state and returns an empty form, so the test goes on without a crash.
    const ExpenseEntryReady& form() const {
        const auto* ready = std::get_if<ExpenseEntryReady>(&screen->viewModel().state());
        EXPECT_NE(ready, nullptr) << toString(screen->viewModel().state()).toStdString();
        static const ExpenseEntryReady empty;
        return ready ? *ready : empty;
    }
    void sendIntent(ExpenseEntryIntent intent) {
        // Waits for the intent itself first, then for the follow-up work it has queued, so that
        // checks right after the call see the final state.
        awaitTask(screen->viewModel().onIntent(std::move(intent)));
        settle();
    }
    // Fills the form for a save: store, amount and category.
    void fill(const QString& store, qint64 amount, const QString& categoryId = QStringLiteral("food")) {
        // Sent one at a time, each settled before the next, as if the user filled in the fields in
        // turn. The default category is one of the rows from SetUp().
        sendIntent(expense_entry::UpdateStore{store});
        sendIntent(expense_entry::UpdateAmount{amount});
        sendIntent(expense_entry::SelectCategory{categoryId});
    }

    template <typename W>
    W* child(const char* name) const {
        // Gives null when no descendant has both this type and this name.
        return screen->findChild<W*>(QString::fromLatin1(name));
    }
    // The open dialog of that object name (dialogs are top-level windows).
    template <typename D = QDialog>
    static D* openDialog(const QString& objectName = {}) {
        // Hidden dialogs are skipped, as a closed one may still exist. Without a name the first
        // visible match wins, so pass one when several dialogs can be open.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<D*>(widget);
            if (dialog && dialog->isVisible() && (objectName.isEmpty() || dialog->objectName() == objectName)) return dialog;
        }
        return nullptr;
    }

    // Leaves out rows that are only marked as deleted, so a soft delete lowers the count although
    // the row remains.
    int expenseRows() { return database->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL")).toInt(); }
    // Needs a container, so call it after open() or makeContainer().
    int dataVersion() { return container->read(expenseDataVersionProvider); }
    // Writes straight to the table, bypassing the view model. The date is stored as milliseconds
    // since the epoch, and the extra columns are set last, on top of the basic ones.
    qint64 insertExpense(const QString& store, double amount, const QDateTime& when, Row extra = {}) {
        Row row{{QStringLiteral("store"), store},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("categoryId"), QStringLiteral("food")},
                {QStringLiteral("date"), when.toMSecsSinceEpoch()}};
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        return database->insert(QStringLiteral("expenses"), row);
    }

    // A coroutine of its own: a capturing lambda's captures die at its first suspension.
    static QCoro::Task<PaymentMethodResolver> resolverAfter(qint64 delayMs, QList<PaymentMethodEntity> list) {
        // Both parameters are taken by value and so live in the coroutine's own frame across the
        // wait. With a delay of 0 the wait is skipped; otherwise the test must advance the clock
        // by that amount before the methods arrive.
        if (delayMs > 0) co_await delay(delayMs);
        co_return PaymentMethodResolver(list);
    }

    static PaymentMethodEntity method(const QString& id, const QString& name, bool deleted = false) {
        PaymentMethodEntity entity;
        entity.id = id;
        entity.name = name;
        // Any fixed time will do here, since having a value is what marks the method as deleted.
        if (deleted) entity.deletedAt = Instant::parse(QStringLiteral("2026-01-01T00:00:00Z"));
        return entity;
    }

    // Members are destroyed in reverse order, so the clock, declared first, outlives the container
    // and the screen that run on it.
    FakeClock clock{QDateTime(QDate(2026, 3, 9), QTime(10, 0))};
    DatabaseTestEnv env;
    RecordedAnalytics analytics;
    std::shared_ptr<Database> database;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncPushService> push;
    std::shared_ptr<const CurrencyConfig> currency = CurrencyConfig::fromCode(QStringLiteral("KRW"));
    // Shared with the provider override, so changing the inset also reaches a screen that is
    // already open.
    std::shared_ptr<FakeKeyboardInset> keyboard = std::make_shared<FakeKeyboardInset>();
    QList<PaymentMethodEntity> methods;
    qint64 methodsDelayMs = 0;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ExpenseEntryScreen> screen;
    // One entry for each close request, in order; empty means that the screen has not asked to
    // close.
    std::vector<QVariant> closedWith;
};

}  // namespace quillet::test
