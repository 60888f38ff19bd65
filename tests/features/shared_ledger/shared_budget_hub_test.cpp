/*
 * Exercises the shared budget hub and the pages it leads to, with real widgets over the
 * development backend. The fixture makes a provider container for an account, opens the hub by its
 * location in a navigator and waits until its three values have settled. Tests then find labels
 * and rows by object name, click through, and check texts, locations, sent requests or the backend
 * row. Pages use the container they were opened with, so the navigator must go before the
 * containers. The role test at the end builds the main budget page directly, without a navigator.
 */
#include "features/shared_ledger/presentation/desktop/shared_budget_hub.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/budget/presentation/budget_settings_view_model.h"
#include "features/budget/presentation/desktop/basic_budget_settings_screen.h"
#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "features/budget/presentation/desktop/custom_budget_settings_body.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/presentation/desktop/shared_basic_budget_settings_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_budget_settings_screen.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include "shared_budget_test_env.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The budget hub of the group "Home" that "me" owns, in a navigator that
// builds the shared-ledger pages as the application does and a plain page
// for every other location; the access state is the real one over the
// development backend.
class SharedBudgetHubTest : public test::SharedBudgetTestBase {
protected:
    void SetUp() override {
        SharedBudgetTestBase::SetUp();
        AppTheme::apply(*qApp, false);
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        preferences->setBool(QStringLiteral("budget_guide_seen_v1"), true);
    }
    // The order is needed: pages go first, then the containers they read from, and the backend
    // last. Left to the member destructors, pages and containers would outlive the base TearDown.
    void TearDown() override {
        navigator.reset();
        containers.clear();
        SharedBudgetTestBase::TearDown();
    }
    // Makes a fresh container for the account on each call, so nothing loaded through an earlier
    // container is reused. It is kept until TearDown, even after its navigator has been replaced.
    ProviderContainer& containerOf(std::shared_ptr<BackendClient> account) {
        std::vector<Override> overrides = sharedLedgerDataOverrides();
        overrides.push_back(backendClientProvider.overrideWithValue(account));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        overrides.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))));
        // AuthRepository takes a bare pointer. The client stays alive because the override of
        // backendClientProvider in the same container holds the shared pointer.
        BackendClient* client = account.get();
        overrides.push_back(authRepositoryProvider.overrideWith([client](Ref&) {
            AuthRepository::Dependencies auth;
            auth.client = client;
            return std::make_shared<AuthRepository>(auth);
        }));
        containers.push_back(std::make_unique<ProviderContainer>(std::move(overrides)));
        // The reference stays valid when more containers are added, because the vector holds
        // pointers and moves those, not the containers.
        return *containers.back();
    }
    // The hub of the group, pushed over a plain first page, once its three values have loaded.
    // With `everySharedPage`, every shared-ledger page is the application's own.
    SharedBudgetHub* openHub(ProviderContainer& container, const QString& groupId, bool everySharedPage = false) {
        // Tests call this repeatedly, so the previous navigator and its pages are destroyed before
        // a new one is built.
        navigator.reset();
        const ScreenFactory registry = DesktopScreenRegistry().factory();
        // The lambda is kept by the navigator beyond this function, hence the captures by value.
        // The hub page and the main budget page are always real; a plain QWidget for the rest
        // sends no requests that could mix with the ones a test counts.
        navigator = std::make_unique<DesktopNavigator>(container, [registry, everySharedPage](const PageContext& context) -> QWidget* {
            if (context.page.screen == QLatin1String("SharedBudgetSettingsScreen") ||
                context.page.screen == QLatin1String("SharedBasicBudgetSettingsScreen") ||
                (everySharedPage && context.page.screen.startsWith(QLatin1String("Shared"))))
                return registry(context);
            return new QWidget;
        });
        navigator->resize(900, 900);
        navigator->show();
        // The first page lies at depth 1 and the hub at depth 2, so a page opened from the hub is
        // at depth 3.
        navigator->go(QStringLiteral("/"));
        navigator->push(QStringLiteral("/settings/shared-ledger/budget?groupId=") + groupId);
        SharedBudgetHub* hub = nullptr;
        // The hub is looked up again on each poll, since it may appear later than its page. After
        // a timeout the result can be null, which is why callers assert on it.
        EXPECT_TRUE(test::processEventsUntil([&] {
            hub = navigator->topScreen() ? navigator->topScreen()->findChild<SharedBudgetHub*>() : nullptr;
            return hub && settled(*hub);
        }));
        return hub;
    }
    // True once none of the three loading placeholders is left. It does not mean success: a failed
    // read settles as well.
    static bool settled(SharedBudgetHub& hub) {
        for (const char* name : {"shared_budget_main_loading", "shared_budget_category_loading", "shared_budget_custom_row_loading"})
            if (hub.findChild<QWidget*>(QString::fromLatin1(name))) return false;
        return true;
    }
    static QString textOf(QWidget* in, const char* name) {
        auto* label = in ? in->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Without an amount the category is still written, with a null budget: it exists but must not
    // be counted as budgeted. The id doubles as the name.
    void setCategoryBudget(const QString& cloudId, std::optional<qint64> amount) {
        Json row{{"group_id", toStd(group)}, {"cloud_id", toStd(cloudId)}, {"name", toStd(cloudId)}, {"emoji", "restaurant"},
                 {"sort_order", 0},           {"is_default", 0},           {"deleted_at", nullptr}};
        row["budget_amount"] = amount ? Json(*amount) : Json();
        backend().writeRow(QStringLiteral("sync_shared_categories"), row);
    }
    // Created through the real repository, so the row has the form the application writes. A
    // failed ASSERT leaves this helper only; the calling test runs on.
    void addCustomBudget(const QString& name) {
        CustomBudgetEntity budget;
        budget.name = name;
        budget.amount = 100000;
        budget.categoryIds = {QStringLiteral("c-food")};
        budget.periodType = CustomBudgetPeriodType::monthly;
        budget.startDate = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
        const auto created = await(SharedCustomBudgetRepository(ExpenseDatabase::instance(), me).createBudget(budget, group));
        ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    }
    // A new account that joins the group by invite; its client.
    std::shared_ptr<BackendClient> joined(const QString& email) {
        // The client is made first and returned, and the invite code is created by the group's
        // owner and accepted by the new account. The caller has to keep the returned pointer for
        // as long as it acts as that member.
        std::shared_ptr<BackendClient> client(signedInClient(email));
        const QString code = await(mine->createSharedInvite(group));
        EXPECT_TRUE(await(SharedLedgerRepository(client, local).acceptInvite(code)).isSuccess());
        return client;
    }
    // Sums the reads behind the main amount, the category count and the custom budget count. One
    // refresh of the hub gives 3.
    int readsOfTheThree() {
        return requestsTo("sync_shared_budgets", "GET") + requestsTo("sync_shared_categories", "GET") +
               requestsTo("sync_shared_custom_budgets", "GET");
    }

    // Declared ahead of the preferences stored in it, so the directory outlives them.
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SharedLedgerLocalDataSource> local = std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::vector<std::unique_ptr<ProviderContainer>> containers;
    std::unique_ptr<DesktopNavigator> navigator;
};

TEST_F(SharedBudgetHubTest, TheHubShowsTheBudgetItsCycleAndTheCounts) {
    test::ScopedLanguage english(AppLanguage::English);
    // Two categories, one of them without an amount, tell a count of budgeted categories (1) from
    // a count of categories (2).
    setCategoryBudget(QStringLiteral("c-food"), 30000);
    setCategoryBudget(QStringLiteral("c-bus"), std::nullopt);
    addCustomBudget(QStringLiteral("cb-1"));
    // The cases build on one another: a saved budget stays for the next one, so the case without a
    // budget has to come first. In the second, the last-day flag wins over start day 1 in the
    // summary. In the third, the amount shown is derived from the seed: 31 x 5,000 = 155,000.
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* amount;  // "<none>": the no-budget line instead
        const char* summary;
    } cases[] = {
        {"no budget row", [] {}, "<none>", "<none>"},
        {"last day, seed 0",
         [this] { ASSERT_TRUE(await(budgets->saveMonthlyBudget(group, 300000, 1, true, std::nullopt)).isSuccess()); },
         "300,000원", "Starts on the last day of each month"},
        {"day 25, fixed daily 5,000",
         [this] { ASSERT_TRUE(await(budgets->saveDailyBudget(group, 5000, false, 25, false, std::nullopt)).isSuccess()); },
         "155,000원", "Starts on day 25 each month · Fixed daily 5,000원"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // A new container per case makes the hub read the budget that arrange() has just saved.
        SharedBudgetHub* hub = openHub(containerOf(me), group);
        ASSERT_TRUE(hub);
        EXPECT_EQ(textOf(hub, "shared_budget_hub_header"), QStringLiteral("Current separate ledger: Home"));
        EXPECT_EQ(textOf(hub, "shared_budget_main_amount"), QString::fromUtf8(c.amount));
        EXPECT_EQ(textOf(hub, "shared_budget_main_summary"), QString::fromUtf8(c.summary));
        // The amount column doubles as the marker for "no budget", which swaps the amount for the
        // invitation to set one.
        const bool hasBudget = QString::fromUtf8(c.amount) != QStringLiteral("<none>");
        EXPECT_EQ(textOf(hub, "shared_budget_main_empty"), hasBudget ? QStringLiteral("<none>") : QStringLiteral("Tap to set a budget"));
        // This line belongs to the main budget and has to be absent without one.
        EXPECT_EQ(textOf(hub, "shared_budget_category_follows") != QStringLiteral("<none>"), hasBudget);
        // One of the two categories carries a budget; the count shows with or without a main budget.
        EXPECT_EQ(textOf(hub, "shared_budget_category_count"), QStringLiteral("1"));
        EXPECT_EQ(textOf(hub, "shared_budget_custom_row_count"), QStringLiteral("1"));
        // The report row leads to a page but has nothing to count, so it has no count label.
        EXPECT_EQ(textOf(hub, "shared_budget_report_row_count"), QStringLiteral("<none>"));
    }
}

TEST_F(SharedBudgetHubTest, CountsTakeTheirLanguagesSuffixInScreenshotsWithAndWithoutABudget) {
    // Relative to the working directory, so the images land wherever the tests are started.
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_budget_hub"));
    ASSERT_TRUE(QDir().mkpath(shots));
    setCategoryBudget(QStringLiteral("c-food"), 30000);
    setCategoryBudget(QStringLiteral("c-bus"), 20000);
    addCustomBudget(QStringLiteral("cb-1"));
    addCustomBudget(QStringLiteral("cb-2"));
    addCustomBudget(QStringLiteral("cb-3"));
    // Both arrays are read by index in step with kScreenshotLanguages. If that list is reordered
    // or grows, they must change with it, or a count is compared with the wrong suffix or read
    // past the end.
    const char* categoryCounts[] = {"2개", "2件", "2"};
    const char* customCounts[] = {"3개", "3件", "3"};
    // The pass without a budget must come first, as the budget saved in the second pass stays on
    // the backend.
    for (const bool withBudget : {false, true}) {
        if (withBudget) ASSERT_TRUE(await(budgets->saveDailyBudget(group, 10000, true, 25, false, std::nullopt)).isSuccess());
        int index = 0;
        for (const auto& [language, code] : test::kScreenshotLanguages) {
            SCOPED_TRACE(code);
            // Set before the hub is opened, so that its texts are built in this language.
            test::ScopedLanguage scoped(language);
            SharedBudgetHub* hub = openHub(containerOf(me), group);
            ASSERT_TRUE(hub);
            EXPECT_EQ(textOf(hub, "shared_budget_category_count"), QString::fromUtf8(categoryCounts[index]));
            EXPECT_EQ(textOf(hub, "shared_budget_custom_row_count"), QString::fromUtf8(customCounts[index]));
            ++index;
            // The condition is never true, so this just runs the event loop for the whole time
            // limit and lets pending layout and painting finish before the grab.
            test::processEventsUntil([] { return false; }, 200);
            const QString file = QStringLiteral("%1/shared_budget_hub_%2_%3.png")
                                     .arg(shots, withBudget ? QStringLiteral("budget") : QStringLiteral("empty"), QString::fromLatin1(code));
            qWarning() << "geom" << navigator->topScreen()->geometry() << navigator->topScreen()->parentWidget()->geometry() << hub->mapTo(navigator->topScreen(), QPoint(0,0)) << navigator->topScreen()->minimumSizeHint();
            // The page itself: its frame may still be sliding in.
            ASSERT_TRUE(navigator->topScreen()->grab().toImage().save(file)) << file.toStdString();
        }
    }
}

TEST_F(SharedBudgetHubTest, AFailedReadShowsNoErrorAndASettingsPageThatClosesReadsTheThreeAgain) {
    test::ScopedLanguage english(AppLanguage::English);
    ASSERT_TRUE(await(budgets->saveMonthlyBudget(group, 300000, 10, false, std::nullopt)).isSuccess());
    // Only GET requests for the budgets table fail. The category and custom budget reads still go
    // through, so the hub can settle with one failed value out of three.
    const int fault = backend().faults().inject(
        {.kind = devbackend::FaultKind::serverError, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_shared_budgets"), .status = 503});
    SharedBudgetHub* hub = openHub(containerOf(me), group);
    ASSERT_TRUE(hub);
    // A failed read looks the same as a missing budget: the invitation shows, and no amount.
    EXPECT_EQ(textOf(hub, "shared_budget_main_empty"), QStringLiteral("Tap to set a budget"));
    EXPECT_EQ(textOf(hub, "shared_budget_main_amount"), QStringLiteral("<none>"));
    // Looks through the labels of the whole hub, because an error text could turn up under any
    // object name.
    for (QLabel* label : hub->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("fail"), Qt::CaseInsensitive)) << label->text().toStdString();
    // Lifted before the pages are visited, so the next reads can succeed and bring the saved
    // budget into view.
    backend().faults().remove(fault);

    // Each settings page reads the three again once it closes; the report does not.
    const struct {
        const char* row;
        const char* location;
        bool readsAgain;
    } rows[] = {
        {"shared_budget_category_row", "/settings/shared-ledger/budget/category?groupId=", true},
        {"shared_budget_custom_row", "/settings/shared-ledger/budget/custom?groupId=", true},
        {"shared_budget_report_row", "/shared/budget/report?groupId=", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        // Fetched anew in each round, after the pop of the round before has put the hub back on
        // top.
        hub = navigator->topScreen()->findChild<SharedBudgetHub*>();
        ASSERT_TRUE(hub);
        auto* row = hub->findChild<QPushButton*>(QString::fromLatin1(r.row));
        ASSERT_TRUE(row);
        row->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return navigator->depth() == 3; }));
        // The group id has to travel in the location, since that is how the opened page learns
        // which group it serves.
        EXPECT_EQ(navigator->currentLocation(), QString::fromLatin1(r.location) + group);
        // Cleared between opening and closing, so that just the reads caused by the pop are
        // counted.
        backend().requestLog().clear();
        navigator->pop();
        // For the pages that cause a refresh this ends as soon as three reads are seen. For the
        // report it is meant to time out: the short wait gives an unwanted read time to show up.
        // The result is ignored because the exact count is checked next.
        test::processEventsUntil([&] { return readsOfTheThree() >= 3; }, r.readsAgain ? 5000 : 300);
        EXPECT_EQ(readsOfTheThree(), r.readsAgain ? 3 : 0);
    }
    hub = navigator->topScreen()->findChild<SharedBudgetHub*>();
    // The hub that showed no amount under the fault now shows it, so the repeated reads reach the
    // display and not just the backend.
    ASSERT_TRUE(test::processEventsUntil([&] { return textOf(hub, "shared_budget_main_amount") == QStringLiteral("300,000원"); }));
}

TEST_F(SharedBudgetHubTest, AMainBudgetSavedFromTheHubShowsInTheHub) {
    test::ScopedLanguage english(AppLanguage::English);
    SharedBudgetHub* hub = openHub(containerOf(me), group);
    ASSERT_TRUE(hub);
    hub->findChild<QPushButton*>(QStringLiteral("shared_budget_main_row"))->click();
    BasicBudgetSettingsScreen* settings = nullptr;
    // The page comes up in stages, so the poll checks each one in turn: the route on top, its
    // settings widget, the view model, and last the loaded state. Entering an amount earlier would
    // have no loaded form to work on.
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto* route = dynamic_cast<SharedBasicBudgetSettingsScreen*>(navigator->topScreen());
        settings = route ? route->settings() : nullptr;
        return settings && settings->viewModel() && std::holds_alternative<BudgetSettingsLoaded>(settings->viewModel()->state());
    }));
    // The account owns the group, so the form must be open for editing.
    EXPECT_FALSE(settings->isReadOnly());
    settings->setCurrentAmount(420000);
    test::awaitTask(settings->onSavePressed());
    ASSERT_TRUE(test::processEventsUntil([&] { return remoteBudget()["monthly_budget"] == Json(420000); }));
    // The row can change before the form has taken in the result. The clean state is therefore
    // awaited separately before maybePop is asked to leave the page.
    ASSERT_TRUE(test::processEventsUntil([&] { return !settings->isDirty(); }));
    ASSERT_TRUE(navigator->maybePop());
    ASSERT_TRUE(test::processEventsUntil([&] {
        // The top screen changes with the pop, and the new amount may arrive later still, so hub
        // and text are polled together.
        hub = navigator->topScreen()->findChild<SharedBudgetHub*>();
        return hub && textOf(hub, "shared_budget_main_amount") == QStringLiteral("420,000원");
    }));
    // No start day was chosen, and the summary shows day 1.
    EXPECT_EQ(textOf(hub, "shared_budget_main_summary"), QStringLiteral("Starts on day 1 each month"));
}

// The body classes have no meta-object of their own: findChild cannot tell them from any widget.
template <typename Body>
Body* bodyIn(QWidget* page) {
    // A null page or a page without such a body gives nullptr; with several matches the first one
    // found is returned.
    if (!page) return nullptr;
    for (QWidget* widget : page->findChildren<QWidget*>())
        if (auto* body = dynamic_cast<Body*>(widget)) return body;
    return nullptr;
}

TEST_F(SharedBudgetHubTest, TheHubLeadsToEachPageOfTheGroupAndTheCategoryBudgetsOnToTheCategoryPage) {
    test::ScopedLanguage english(AppLanguage::English);
    setCategoryBudget(QStringLiteral("c-food"), 30000);
    // With plain pages the rows would open empty widgets, so this test needs the real ones.
    ASSERT_TRUE(openHub(containerOf(me), group, /*everySharedPage=*/true));
    // Clicks a row of the hub and waits for the page with the given object name. The hub has to be
    // on top when it is called, hence the pop() between calls. After a timeout it returns whatever
    // page is on top then.
    const auto open = [&](const char* row, const char* screen) {
        navigator->topScreen()->findChild<SharedBudgetHub*>()->findChild<QPushButton*>(QString::fromLatin1(row))->click();
        EXPECT_TRUE(test::processEventsUntil([&] { return navigator->topScreen()->objectName() == QString::fromLatin1(screen); })) << row;
        return navigator->topScreen();
    };
    QWidget* report = open("shared_budget_report_row", "SharedBudgetReportScreen");
    // The object name ends in the group id, which shows that the report was built for this group.
    EXPECT_TRUE(report->findChild<QWidget*>(QStringLiteral("shared-budget-report-") + group));
    navigator->pop();
    QWidget* custom = open("shared_budget_custom_row", "SharedCustomBudgetSettingsScreen");
    EXPECT_TRUE(bodyIn<CustomBudgetSettingsBody>(custom));
    navigator->pop();
    QWidget* categories = open("shared_budget_category_row", "SharedCategoryBudgetSettingsScreen");
    CategoryBudgetSettingsBody* budgets = bodyIn<CategoryBudgetSettingsBody>(categories);
    ASSERT_TRUE(budgets);
    // The tile appears once the categories are loaded, so it also proves that the page reads this
    // group's data.
    ASSERT_TRUE(test::processEventsUntil([&] { return budgets->tile(QStringLiteral("c-food")) != nullptr; }));
    // The task is kept rather than awaited here, so the page it opens can be checked and closed
    // first; it is awaited after the pop.
    auto managing = budgets->openCategoryManagement();
    ASSERT_TRUE(test::processEventsUntil([&] { return navigator->topScreen()->objectName() == QStringLiteral("SharedCategoryManagementScreen"); }));
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/settings/shared-ledger/category?groupId=") + group);
    navigator->pop();
    test::awaitTask(std::move(managing));
    // The same widget is on top again: the category budget page was kept beneath the management
    // page, not rebuilt.
    EXPECT_EQ(navigator->topScreen(), categories);
}

TEST_F(SharedBudgetHubTest, LeavingTheGroupWithTheHubOpenShowsThatTheLedgerIsNotAvailable) {
    test::ScopedLanguage english(AppLanguage::English);
    const std::shared_ptr<BackendClient> member = joined(QStringLiteral("member@example.com"));
    // A ledger of the member's own stays, so the access stays ready without "Home".
    ASSERT_TRUE(await(SharedLedgerRepository(member, local).createGroup(QStringLiteral("Trip"))).isSuccess());
    ProviderContainer& container = containerOf(member);
    ASSERT_TRUE(openHub(container, group));
    // The group is left through a separate repository, outside the open container, so the hub does
    // not learn of it from this call.
    ASSERT_TRUE(await(SharedLedgerRepository(member, local).leaveGroup(group)).isSuccess());
    // Makes the container read the access state again, now without "Home" among the member's
    // groups.
    container.invalidate(sharedLedgerAccessProvider);
    QWidget* notAvailable = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] {
        // Searched under the top screen without any navigation: the page stays open and changes
        // its content.
        notAvailable = navigator->topScreen()->findChild<QWidget*>(QStringLiteral("shared_ledger_gate_not_available"));
        return notAvailable != nullptr;
    }));
    // The hub may have been removed or just hidden; both are accepted, as long as it can no longer
    // be seen.
    EXPECT_TRUE(navigator->topScreen()->findChildren<SharedBudgetHub*>().isEmpty() ||
                !navigator->topScreen()->findChild<SharedBudgetHub*>()->isVisible());
    bool saysSo = false;
    // The notice is looked for among all labels of the widget, so the check does not depend on
    // which of them carries it.
    for (QLabel* label : notAvailable->findChildren<QLabel*>()) saysSo |= label->text() == QStringLiteral("This ledger isn't available");
    EXPECT_TRUE(saysSo);
}

TEST_F(SharedBudgetHubTest, TheMainBudgetIsReadOnlyForAPlainMemberAndEditableForAnAdmin) {
    test::ScopedLanguage english(AppLanguage::English);
    const std::shared_ptr<BackendClient> admin = joined(QStringLiteral("admin@example.com"));
    const std::shared_ptr<BackendClient> member = joined(QStringLiteral("member@example.com"));
    // The role is raised by the owner before a screen is opened, so the admin's page should find
    // the new role when it loads the members.
    ASSERT_TRUE(await(SharedLedgerRepository(me, local).updateMemberRole(group, userIdOf(*admin), QStringLiteral("admin"))).isSuccess());
    // Admin and owner share one note and one editing right; only the plain member differs.
    const struct {
        const char* who;
        std::shared_ptr<BackendClient> account;
        bool readOnly;
        const char* note;
    } cases[] = {
        {"plain member", member, true, "Only the owner and admins can change the budget."},
        {"admin", admin, false, "This budget is fully separate from your personal budget. Invite members to use it together."},
        {"owner", me, false, "This budget is fully separate from your personal budget. Invite members to use it together."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        SharedBasicBudgetSettingsScreen screen(containerOf(c.account), group);
        screen.resize(720, 900);
        screen.show();
        // The members load after the screen opened; the answer may arrive late.
        ASSERT_TRUE(test::processEventsUntil([&] {
            // Access and note are awaited together, because either may still show an earlier state
            // until the members are known. The note is also what tells a finished page from one
            // that happens to have the right read-only flag already.
            return screen.settings() && screen.settings()->isReadOnly() == c.readOnly &&
                   textOf(screen.settings(), "ledger_group_header_description") == QString::fromUtf8(c.note);
        })) << textOf(screen.settings(), "ledger_group_header_description").toStdString();
        // The title names the group for each role; the role changes the note beneath it, not the
        // title.
        EXPECT_EQ(textOf(screen.settings(), "ledger_group_header_title"), QStringLiteral("Current separate ledger: Home"));
    }
}

}  // namespace
}  // namespace quillet
