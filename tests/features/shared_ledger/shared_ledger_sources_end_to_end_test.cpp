// A shared ledger's month list, search and statistics in the application's
// own container: the shared-ledger data installed as at start-up, the real
// repositories over the development backend, the partner playing the phone.
#include "features/shared_ledger/shared_income_fixture.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/expense_search/presentation/expense_search_controller.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/data/shared_ledger_month_store.h"
#include "features/shared_ledger/data/shared_ledger_search_source.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "features/shared_ledger/presentation/widgets/ledger_expense_list_item.h"
#include "features/shared_ledger/presentation/widgets/shared_income_list_item.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// A window that records where its rows lead.
class SharedMonthNavigatorHost final : public QWidget, public RecordingNavigator {};

// Adds a category, a signed-in container and helpers for both members to the income fixture. The
// partner's expenses are written straight to the backend, mine go through the application's
// repository, and the tests then read both through the same views and sources.
class SharedLedgerSourcesEndToEndTest : public SharedIncomeFixture {
protected:
    void SetUp() override {
        // The group and the backend used below come from the base fixture, so its set-up runs
        // first.
        SharedIncomeFixture::SetUp();
        // The category is on the backend before the container exists, so it is there for the first
        // read. Both expense helpers use its id, c-food, unless told otherwise.
        backend().writeRow(QStringLiteral("sync_shared_categories"),
                           Json{{"group_id", toStd(group)}, {"cloud_id", "c-food"}, {"name", "Food"}, {"emoji", "restaurant"},
                                {"sort_order", 0}, {"deleted_at", nullptr}});
        // The temporary preferences file and the fixed locale keep the settings and the locale of
        // the machine out of the results.
        container = signedInContainer(prefsDir.path() + QStringLiteral("/prefs.json"),
                                      {appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates))});
    }
    // Drops the container while the preferences folder and the base fixture's objects still exist.
    void TearDown() override { container.reset(); }

    // An expense the partner records from the phone.
    QString partnerExpense(qint64 date, const QString& store, double amount, const QString& category = QStringLiteral("c-food")) {
        // The row is written without a cloud id and the one in the written row is returned. It
        // identifies the expense on both sides, while the local id has to be looked up in the
        // database.
        Json row = Json::object();
        row["shared_category_id"] = toStd(category);
        row["store"] = toStd(store);
        row["amount"] = amount;
        row["date"] = date;
        // The items are passed as text that holds a JSON array, not as an array.
        row["items"] = "[]";
        const Json written = await(partner->writeSharedRow(QStringLiteral("sync_shared_expenses"), group, row));
        return jsonString(written["cloud_id"]);
    }
    // One I record on this desktop.
    qint64 myExpense(qint64 date, const QString& store, double amount) {
        // Returns the local id, or 0 after recording a failure if the save did not succeed.
        SharedExpense expense;
        expense.groupId = group;
        expense.sharedCategoryId = QStringLiteral("c-food");
        expense.createdByUserId = myId;
        expense.store = store;
        expense.amount = amount;
        expense.date = date;
        const Result<qint64> saved = await(container->read(sharedExpenseRepositoryProvider)->saveExpense(expense));
        EXPECT_TRUE(saved.isSuccess()) << saved.message().toStdString();
        return saved.isSuccess() ? saved.value() : 0;
    }
    std::unique_ptr<LedgerMonthListView> openMonth() {
        // The view loads asynchronously, and a version above 0 means that a first load is on
        // screen. A timeout is recorded as a failure, but the view is still returned.
        auto view = std::make_unique<LedgerMonthListView>(*container, LedgerRef::shared(group), QDateTime(QDate(2025, 3, 15), QTime(12, 0)));
        view->resize(720, 900);
        view->show();
        EXPECT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > 0; }, 10000));
        return view;
    }
    QStringList rowKeys(const LedgerMonthListView& view) {
        QStringList keys;
        // Picks the expense rows by the prefix of their object names, then sorts them so that the
        // order of the child widgets does not matter.
        for (const auto* swipe : view.findChildren<SwipeableDeleteItem*>())
            if (swipe->objectName().startsWith(QStringLiteral("ledger_expense_"))) keys << swipe->objectName();
        keys.sort();
        return keys;
    }
    QString backendDeletedAt(const QString& cloudId) {
        // A deleted row stays on the backend with a time in deleted_at, so an empty answer means
        // the expense is still live. An unknown cloud id gives a marker text instead.
        for (const Json& row : backendRows(QStringLiteral("sync_shared_expenses"), group))
            if (jsonString(row["cloud_id"]) == cloudId) return jsonString(row.value("deleted_at", Json()));
        return QStringLiteral("<missing>");
    }

    TempDir prefsDir;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SharedLedgerSourcesEndToEndTest, TheMonthListShowsBothMembersRowsAndASwipeDeletesOnTheBackend) {
    ScopedLanguage english(AppLanguage::English);
    const qint64 mine = myExpense(at(2025, 3, 10), QStringLiteral("Bakery"), 4500);
    const QString partners = partnerExpense(at(2025, 3, 9), QStringLiteral("Mart"), 1234.5);
    // No category with this id was written, yet the expense must still be listed.
    partnerExpense(at(2025, 3, 12), QStringLiteral("Flea market"), 800, QStringLiteral("c-vanished"));
    partnerExpense(at(2025, 4, 2), QStringLiteral("April"), 100);  // another month
    partnerIncome(at(2025, 3, 3), QStringLiteral("Salary"), 2500000);

    const auto view = openMonth();
    const QStringList keys = rowKeys(*view);
    // The three are Bakery, Mart and Flea market. The April expense is outside the month, and the
    // salary is an income without an expense key.
    ASSERT_EQ(keys.size(), 3) << keys.join(',').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("ledger_expense_shared:%1").arg(mine)));

    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_month_list"));
    ASSERT_TRUE(QDir().mkpath(shots));
    int lastStamp = view->shownDataVersion();
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        notifyExpenseDataChanged(*container);  // the names of a load are in its language
        const auto shown = openMonth();
        // openMonth() is content with a version above 0, which a load from the previous language
        // could already satisfy. If the last stamp was 4, this waits for at least 5, so the
        // picture has names in the current language.
        ASSERT_TRUE(processEventsUntil([&] { return shown->shownDataVersion() > lastStamp; }, 10000));
        lastStamp = shown->shownDataVersion();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown->grab().save(QStringLiteral("%1/shared_month_%2.png").arg(shots, QString::fromLatin1(code))));
    }

    // Row names carry the local id, but the partner's helper gave the cloud id, so the database
    // has to translate.
    const qint64 partnersLocalId =
        db().queryValue(QStringLiteral("SELECT id FROM shared_expenses WHERE cloud_id = ?"), {partners}).toLongLong();
    QCoreApplication::processEvents();
    auto* swipe = view->findChild<SwipeableDeleteItem*>(QStringLiteral("ledger_expense_shared:%1").arg(partnersLocalId));
    ASSERT_NE(swipe, nullptr);
    // Taken before the click, so that the wait below can tell a later load from the one already
    // shown.
    const int before = view->shownDataVersion();
    // Queued before the click, because a click that waits for its answer would keep later code
    // from pressing the button. Once events run, the callback looks for the visible question for
    // up to 1000 ms and confirms it.
    QTimer::singleShot(0, [&] {
        DeleteConfirmDialog* question = nullptr;
        if (processEventsUntil([&] { return (question = view->window()->findChild<DeleteConfirmDialog*>()) && question->isVisible(); }, 1000))
            question->findChild<QPushButton*>("delete_confirm_delete")->click();
    });
    swipe->setOpen(true);
    swipe->action()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !backendDeletedAt(partners).isEmpty(); }, 10000));
    // The backend is marked first and the list follows. A higher version alone could come from
    // another load, so the row count must have dropped from 3 to 2 as well.
    ASSERT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > before && rowKeys(*view).size() == 2; }, 10000));
    EXPECT_FALSE(rowKeys(*view).contains(QStringLiteral("ledger_expense_shared:%1").arg(partnersLocalId)));
    // The local table keeps the row too and marks it as deleted.
    EXPECT_FALSE(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_expenses WHERE cloud_id = ?"), {partners}).isNull());

    // A tap opens the shared entry route of the row.
    SharedMonthNavigatorHost host;
    // The host is the parent and therefore owns the list, and the routes it pushes are recorded
    // there.
    auto* hosted = new LedgerMonthListView(*container, LedgerRef::shared(group), QDateTime(QDate(2025, 3, 15), QTime(12, 0)), &host);
    host.resize(720, 900);
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return hosted->shownDataVersion() > 0; }, 10000));
    auto* myRow = hosted->findChild<SwipeableDeleteItem*>(QStringLiteral("ledger_expense_shared:%1").arg(mine));
    ASSERT_NE(myRow, nullptr);
    // Emits the signal directly, so this covers what follows a tap and not the mouse handling of
    // the row.
    emit myRow->findChild<LedgerExpenseListItem*>()->tapped();
    EXPECT_TRUE(processEventsUntil([&] { return host.pushed.contains(QStringLiteral("/shared/expense/%1").arg(mine)); }, 5000))
        << host.pushed.join(',').toStdString();
}

TEST_F(SharedLedgerSourcesEndToEndTest, TheSearchAndTheStatisticsEngineReadTheGroup) {
    partnerExpense(at(2025, 3, 9), QStringLiteral("Corner Mart"), 1200);
    partnerIncome(at(2025, 3, 3), QStringLiteral("Salary"), 2500000);
    const LedgerRef shared = LedgerRef::shared(group);

    ExpenseSearchParameters parameters;
    parameters.ledger = shared;
    parameters.year = 2025;
    parameters.month = 3;
    ExpenseSearchController search(*container, parameters);
    search.start();
    // The source is resolved asynchronously after start(), and the query is not set until it is
    // there.
    ASSERT_TRUE(processEventsUntil([&] { return search.currentSource() != nullptr; }, 10000));
    EXPECT_NE(std::dynamic_pointer_cast<SharedLedgerSearchSource>(search.currentSource()), nullptr);
    search.setQueryText(QStringLiteral("corner"));
    search.searchNow();
    // hasSearched() rules out the idle state before the search. An empty result does not end the
    // wait, so a search that finds nothing fails by timeout.
    ASSERT_TRUE(processEventsUntil([&] { return search.hasSearched() && !search.isLoading() && !search.results().isEmpty(); }, 10000));
    EXPECT_EQ(search.results().first().store, QStringLiteral("Corner Mart"));
    EXPECT_EQ(search.currentSource()->categoryName(QStringLiteral("c-food")), QStringLiteral("Food"));

    const std::shared_ptr<LedgerStatsSource> first = await(container->future(ledgerStatsSourceProvider(shared)));
    // The cast shows that the installed shared-ledger data supplies the source for this ledger.
    ASSERT_NE(std::dynamic_pointer_cast<SharedLedgerStatsSource>(first), nullptr);
    EXPECT_EQ(first->categoryName(QStringLiteral("c-gone")), QStringLiteral("Other"));
    EXPECT_TRUE(await(container->future(ledgerHasAnyIncomeProvider(shared))));
    // A data change gives a new source with empty caches.
    notifyExpenseDataChanged(*container);
    const std::shared_ptr<LedgerStatsSource> second = await(container->future(ledgerStatsSourceProvider(shared)));
    // The first source is still held here, so the new one cannot have been given the same address
    // and comparing the pointers is reliable.
    EXPECT_NE(second.get(), first.get());

    EXPECT_NE(dynamic_cast<SharedLedgerMonthStore*>(container->read(ledgerMonthStoreProvider(shared)).get()), nullptr);
}

}  // namespace
}  // namespace quillet::test
