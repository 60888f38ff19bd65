/*
 * Builds the widget for a page from the screen name that the router chose. The constructor fills
 * _factories with one function per name, and factory() wraps a copy of that table in a single
 * function that looks up the page's screen and calls the matching entry. Each entry unpacks what
 * its screen needs from the PageContext: the provider container, the navigator and the argument
 * map. Entry forms on a side-panel page are wrapped in an overlay, while the same forms on another
 * kind of page are returned bare. A name without an entry gives the not-found page.
 */
#include "app/navigator/desktop_screen_registry.h"

#include "app/navigator/route_error_pages.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "l10n/app_language.h"

#include "features/account/presentation/desktop/desktop_account_screen.h"
#include "features/announcement/presentation/desktop/announcement_detail_screen.h"
#include "features/announcement/presentation/desktop/announcement_list_screen.h"
#include "features/batch/presentation/desktop/desktop_batch_queue_screen.h"
#include "features/budget/presentation/desktop/category_budget_settings_page.h"
#include "features/budget/presentation/desktop/desktop_budget_report_wrapper.h"
#include "features/dashboard/presentation/desktop/desktop_dashboard_wrapper.h"
#include "features/debug/presentation/desktop/desktop_debug_menu_screen.h"
#include "features/bulk_entry/presentation/desktop/desktop_bulk_expense_screen.h"
#include "features/calendar/presentation/desktop/desktop_calendar_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/entry/expense_entry_screen.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/expense_search/presentation/desktop/expense_search_screen.h"
#include "features/feedback/presentation/desktop/desktop_feedback_screen.h"
#include "features/income/presentation/desktop/desktop_income_entry_screen.h"
#include "features/income/presentation/desktop/income_entry_screen.h"
#include "features/notification/presentation/desktop/desktop_notification_settings_screen.h"
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"
#include "features/category/presentation/desktop/category_management_page.h"
#include "features/settings/presentation/desktop/desktop_app_info_screen.h"
#include "features/settings/presentation/desktop/desktop_currency_settings_screen.h"
#include "features/settings/presentation/desktop/desktop_data_management_screen.h"
#include "features/settings/presentation/desktop/desktop_display_settings_screen.h"
#include "features/settings/presentation/desktop/desktop_help_screen.h"
#include "features/settings/presentation/desktop/desktop_settings_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_basic_budget_settings_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_budget_report_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_budget_settings_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_category_budget_settings_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_category_management_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_custom_budget_settings_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_expense_entry_route_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_activity_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_archive_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_detail_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_management_screen.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_screen.h"
#include "features/stats/presentation/desktop/desktop_category_detail_screen.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/desktop/desktop_weekly_summary_screen.h"
#include "features/usage/presentation/desktop/desktop_usage_screen.h"

namespace quillet {

namespace {

// The route's "groupId", none when the location had no such parameter.
std::optional<QString> groupIdOf(const PageContext& context) {
    // value() returns an invalid variant for an absent key, which is how absence is told from an
    // empty string: an empty id comes back as a set optional.
    const QVariant value = context.page.arguments.value(QStringLiteral("groupId"));
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

// A shared-ledger page built for the route's group.
template <typename Screen>
ScreenFactory groupPage() {
    // The screen type must have a constructor that takes the container and an optional group id.
    // The template parameter is fixed when the table is filled, while the group is read afresh for
    // each page built.
    return [](const PageContext& context) -> QWidget* { return new Screen(context.container, groupIdOf(context)); };
}

// A side-panel page shows its screen in the panel over the dimmed tab.
QWidget* inSidePanel(const PageContext& context, const DesktopExpenseOverlay::Builder& builder) {
    // The builder is handed over instead of a finished widget because the screen needs the
    // controller and the provider scope that the overlay passes to it.
    return new DesktopExpenseOverlay(context.container, builder);
}

}  // namespace

// Maps screen names to factories. Nothing is built here; widgets are created only when a factory
// is called. A route whose screen name is misspelled compiles normally and shows up only as the
// not-found page, so change a name here and in the route table together.
DesktopScreenRegistry::DesktopScreenRegistry() {
    _factories = {
        {QStringLiteral("DesktopScaffold"),
         [](const PageContext& context) -> QWidget* { return new DesktopScaffold(context.container, context.navigator); }},
        {kNotFoundScreen,
         [](const PageContext& context) -> QWidget* {
             // Reads the location from the argument map, whereas the fallback in factory() uses
             // the page's own location field. An absent key gives an empty string.
             return new RouteNotFoundPage(context.page.arguments.value(QStringLiteral("location")).toString());
         }},
        {kSharedExpenseLoadErrorScreen,
         [](const PageContext&) -> QWidget* {
             // Needs nothing from the context, so the parameter is unnamed. The texts are looked
             // up inside the function, each time the page is built, rather than once when the
             // table is filled. The route /shared/expense/:id leads here when its id is not an
             // integer.
             return new RouteMessagePage(
                 kSharedExpenseLoadErrorScreen,
                 tr3(QStringLiteral("가계부 지출 수정"), QStringLiteral("家計簿支出を編集"), QStringLiteral("Edit ledger expense")),
                 tr3(QStringLiteral("가계부 지출을 불러오지 못했어요."), QStringLiteral("家計簿支出を読み込めませんでした。"),
                     QStringLiteral("Could not load the ledger expense.")));
         }},
        {kExpenseLoadErrorScreen,
         [](const PageContext&) -> QWidget* {
             // One page covers both the view and the edit route, since expenseById names the same
             // error screen for a malformed id, an id of zero or less and an expense that does not
             // exist.
             return new RouteMessagePage(
                 kExpenseLoadErrorScreen,
                 tr3(QStringLiteral("지출 수정"), QStringLiteral("支出を編集"), QStringLiteral("Edit expense")),
                 tr3(QStringLiteral("지출을 불러오지 못했어요."), QStringLiteral("支出を読み込めませんでした。"),
                     QStringLiteral("Could not load the expense.")));
         }},
        {QStringLiteral("AnnouncementListScreen"),
         [](const PageContext& context) -> QWidget* { return new AnnouncementListScreen(context.container, &context.navigator); }},
        {QStringLiteral("AnnouncementDetailScreen"),
         [](const PageContext& context) -> QWidget* {
             // Passes the whole map: slug and sourceSurface are always in it, and post only when
             // the route carried a post object.
             return new AnnouncementDetailScreen(context.container, context.page.arguments);
         }},
        {QStringLiteral("DesktopSettingsScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopSettingsScreen(context.container, &context.navigator); }},
        {QStringLiteral("DesktopDisplaySettingsScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopDisplaySettingsScreen(context.container); }},
        {QStringLiteral("DesktopCurrencySettingsScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopCurrencySettingsScreen(context.container); }},
        {QStringLiteral("DesktopDataManagementScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopDataManagementScreen(context.container, &context.navigator); }},
        {QStringLiteral("DesktopAppInfoScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopAppInfoScreen(context.container); }},
        {QStringLiteral("DesktopHelpScreen"), [](const PageContext&) -> QWidget* { return new DesktopHelpScreen(); }},
        {QStringLiteral("SharedExpenseEntryRouteScreen"),
         [](const PageContext& context) -> QWidget* {
             // The context is only a reference for the duration of this call, while the function
             // below is kept by the screen. Capturing the container's address avoids a dangling
             // context, but the container must outlive the screen.
             ProviderContainer* container = &context.container;
             // The screen gets a function that can build the personal-style entry form, so it
             // decides itself when to create that form, with which inputs and under which parent.
             return new SharedExpenseEntryRouteScreen(context.container, context.page.arguments,
                                                      [container](ExpenseEntryScreenInputs inputs, QWidget* parent) -> QWidget* {
                                                          // inputs arrives by value and is moved on, so its
                                                          // contents are not copied a second time.
                                                          return new ExpenseEntryScreen(*container, std::move(inputs), parent);
                                                      });
         }},
        {QStringLiteral("SharedLedgerManagementScreen"),
         [](const PageContext& context) -> QWidget* { return new SharedLedgerManagementScreen(context.container, &context.navigator); }},
        {QStringLiteral("SharedBudgetReportScreen"),
         [](const PageContext& context) -> QWidget* {
             // Written out instead of using groupPage because this constructor also takes the
             // navigator, between the container and the group id.
             return new SharedBudgetReportScreen(context.container, &context.navigator, groupIdOf(context));
         }},
        {QStringLiteral("SharedLedgerDetailScreen"),
         [](const PageContext& context) -> QWidget* {
             // The route always sets groupId for this screen, using an empty string when the query
             // had none, so the plain conversion loses no distinction.
             return new SharedLedgerDetailScreen(context.container, context.page.arguments.value(QStringLiteral("groupId")).toString());
         }},
        {QStringLiteral("SharedLedgerActivityScreen"),
         [](const PageContext& context) -> QWidget* {
             // Same convention as the detail screen: an empty string means that no group was
             // given.
             return new SharedLedgerActivityScreen(context.container, context.page.arguments.value(QStringLiteral("groupId")).toString());
         }},
        {QStringLiteral("SharedLedgerArchiveScreen"),
         [](const PageContext& context) -> QWidget* { return new SharedLedgerArchiveScreen(context.container); }},
        {QStringLiteral("SharedBudgetSettingsScreen"), groupPage<SharedBudgetSettingsScreen>()},
        {QStringLiteral("SharedBasicBudgetSettingsScreen"), groupPage<SharedBasicBudgetSettingsScreen>()},
        {QStringLiteral("SharedCategoryBudgetSettingsScreen"), groupPage<SharedCategoryBudgetSettingsScreen>()},
        {QStringLiteral("SharedCategoryManagementScreen"), groupPage<SharedCategoryManagementScreen>()},
        {QStringLiteral("SharedCustomBudgetSettingsScreen"), groupPage<SharedCustomBudgetSettingsScreen>()},
        {QStringLiteral("ExpenseSearchScreen"),
         [](const PageContext& context) -> QWidget* {
             // The map already holds typed values from expenseSearch, such as integers, date-times
             // and a LedgerRef, so the screen has no query text to parse.
             return new ExpenseSearchScreen(context.container, context.page.arguments);
         }},
        {QStringLiteral("DesktopBulkExpenseScreen"),
         [](const PageContext& context) -> QWidget* {
             // The /expense/bulk route adds no arguments, so through it this map is empty.
             return new DesktopBulkExpenseScreen(context.container, context.page.arguments);
         }},
        {QStringLiteral("DesktopExpenseEntryScreen"),
         [](const PageContext& context) -> QWidget* {
             // The map is turned into a typed struct once, before the branch, so both
             // presentations start from identical arguments.
             const DesktopExpenseEntryArguments arguments = DesktopExpenseEntryArguments::fromMap(context.page.arguments);
             // Parsed or image input opens as a bottom page and takes this path: the form is
             // returned directly, uses the page's container and gets no overlay controller.
             if (context.page.kind != PageKind::sidePanel) return new DesktopExpenseEntryScreen(context.container, arguments);
             // The arguments are captured by value because the builder is held by the overlay and
             // must not depend on the context after this call returns.
             return inSidePanel(context, [arguments](DesktopExpenseOverlayController& controller, ProviderContainer& scope) {
                 // Inside the panel the form uses the scope supplied by the overlay, not the
                 // page's container, and receives the controller so that it can work with the
                 // panel around it.
                 return new DesktopExpenseEntryScreen(scope, arguments, &controller);
             });
         }},
        {QStringLiteral("DesktopCalendarScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopCalendarScreen(context.container); }},
        {QStringLiteral("DesktopExpenseWrapper"),
         [](const PageContext& context) -> QWidget* { return new DesktopExpenseWrapper(context.container); }},
        {QStringLiteral("DesktopIncomeEntryScreen"),
         [](const PageContext& context) -> QWidget* {
             // A copy rather than a reference, since the side-panel builder below captures it and
             // may run when the context is gone.
             const QVariantMap arguments = context.page.arguments;
             // The income routes in the router's table use this screen name only with the side
             // panel; this line covers a page of another kind that carries the same name.
             if (context.page.kind != PageKind::sidePanel) return new DesktopIncomeEntryScreen(context.container, arguments);
             // The income form takes no controller, so that parameter is left unnamed; it still
             // runs in the overlay's scope.
             return inSidePanel(context, [arguments](DesktopExpenseOverlayController&, ProviderContainer& scope) {
                 return new DesktopIncomeEntryScreen(scope, arguments);
             });
         }},
        {QStringLiteral("IncomeEntryScreen"),
         [](const PageContext& context) -> QWidget* { return new IncomeEntryScreen(context.container, context.page.arguments); }},
        {QStringLiteral("DesktopBatchQueueScreen"),
         [](const PageContext& context) -> QWidget* {
             // The map is empty when the page comes from /batch/queue, which is a simple route
             // without arguments.
             return new DesktopBatchQueueScreen(context.container, context.page.arguments);
         }},
        {QStringLiteral("DesktopWeeklySummaryScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopWeeklySummaryScreen(context.container); }},
        {QStringLiteral("DesktopCategoryAnalysisScreen"),
         [](const PageContext& context) -> QWidget* {
             // The navigator is passed by address, so the screen keeps a link to it instead of a
             // copy and the navigator must stay alive as long as the screen.
             return new DesktopCategoryAnalysisScreen(context.container, &context.navigator);
         }},
        {QStringLiteral("DesktopCategoryDetailScreen"),
         [](const PageContext& context) -> QWidget* {
             // The id is the raw text of the path segment. Neither the route nor this function
             // checks that it is a number.
             return new DesktopCategoryDetailScreen(context.container,
                                                    context.page.arguments.value(QStringLiteral("categoryId")).toString());
         }},
        {QStringLiteral("DesktopStatsWrapper"),
         [](const PageContext& context) -> QWidget* { return new DesktopStatsWrapper(context.container, &context.navigator); }},
        {QStringLiteral("PaymentMethodManagementScreen"),
         [](const PageContext& context) -> QWidget* {
             // The route /settings/payment-method supplies no arguments, so through it the screen
             // starts from an empty map.
             return new PaymentMethodManagementScreen(context.container, context.page.arguments);
         }},
        {QStringLiteral("CategoryManagementPage"),
         [](const PageContext& context) -> QWidget* {
             // The map carries isIncome, which the route derives from the tab parameter and which
             // is false unless the tab is "income".
             return new CategoryManagementPage(context.container, context.page.arguments);
         }},
        {QStringLiteral("CategoryBudgetSettingsPage"),
         [](const PageContext& context) -> QWidget* { return new CategoryBudgetSettingsPage(context.container); }},
        {QStringLiteral("DesktopNotificationSettingsScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopNotificationSettingsScreen(context.container); }},
        {QStringLiteral("DesktopUsageScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopUsageScreen(context.page.arguments); }},
        {QStringLiteral("DesktopAccountScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopAccountScreen(context.container, context.page.arguments); }},
        {QStringLiteral("DesktopFeedbackScreen"),
         [](const PageContext& context) -> QWidget* {
             // Reverses the packing done by the /feedback route: queryOf takes the page arguments,
             // where the query sits under one key, and fromQuery builds the screen from the
             // result. A static function creates the widget here instead of a direct new.
             return DesktopFeedbackScreen::fromQuery(context.container, DesktopFeedbackScreen::queryOf(context.page.arguments));
         }},
        {QStringLiteral("DesktopDebugMenuScreen"),
         [](const PageContext& context) -> QWidget* { return new DesktopDebugMenuScreen(context.container, &context.navigator); }},
        {QStringLiteral("DesktopDashboardWrapper"),
         [](const PageContext& context) -> QWidget* {
             // The router's table has no route for this name, so a page reaches this entry only
             // when something else puts the name into its context.
             return new DesktopDashboardWrapper(context.container, &context.navigator);
         }},
        {QStringLiteral("DesktopBudgetReportWrapper"),
         [](const PageContext& context) -> QWidget* {
             // Also absent from the router's table, where the shared report has its own route and
             // its own screen.
             return new DesktopBudgetReportWrapper(context.container, &context.navigator);
         }},
    };
}

// Returns a function that can be stored and called apart from the registry. Each call makes a new
// widget and no parent is passed to it, so the caller has to place it in a widget tree or delete
// it.
ScreenFactory DesktopScreenRegistry::factory() const {
    // The table is captured by value, so the result stays valid after the registry is destroyed
    // and does not see later changes to _factories. Qt containers share their data until written
    // to, which keeps this copy cheap.
    return [factories = _factories](const PageContext& context) -> QWidget* {
        auto it = factories.find(context.page.screen);
        // Keeps a wrong or unregistered name from becoming a null widget: the user sees the
        // not-found page with the location that was asked for.
        if (it == factories.end()) return new RouteNotFoundPage(context.page.location);
        // A Qt map iterator dereferences to the value itself, not to a key and value pair, so this
        // calls the stored factory directly.
        return (*it)(context);
    };
}

}  // namespace quillet
