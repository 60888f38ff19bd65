#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/domain/ai_report_request.h"
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"
#include "features/budget/presentation/budget_report_state.h"
#include "features/dashboard/domain/daily_budget_entity.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QWidget>

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QToolButton;

namespace QCoro {
template <typename T>
class Task;
}
class QVBoxLayout;

namespace quillet {

class AiReportCoordinator;
class AiReportFab;
class ScrollHiddenFade;
class BudgetReportBreakdown;
class BudgetReportLoader;
class CurrencyFormatter;
class DashboardViewModel;
class Navigator;
class ProviderContainer;

// The budget report of one ledger: the main budget of one cycle, or one
// custom budget period by period. The loader keeps the data; this widget
// draws it anew after every change, keeping the scroll position, and
// reloads silently whenever the expense data version rises.
class BudgetReportScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<LedgerRef> ledger;  // the personal ledger when absent
        std::optional<QString> source;  // for analytics; "unknown" when absent
        bool embedded = false;  // a desktop tab: the body alone, no view event of its own
    };

    BudgetReportScreen(ProviderContainer& container, Navigator* navigator, Options options,
                       QWidget* parent = nullptr);

    BudgetReportLoader& loader() const { return *_loader; }
    BudgetReportBreakdown& breakdown() const { return *_breakdown; }
    bool isEmbedded() const { return _options.embedded; }
    bool isPersonal() const { return !_ledger.isShared(); }
    // The gap the body ends with: room for the AI report button where it shows.
    int bottomClearance() const { return isPersonal() ? 88 : 40; }

    // A fresh breakdown and a silent reload (the refresh button and F5).
    void refresh();
    // Sharing, offered on the personal ledger's own page, and the AI
    // report, on the personal ledger's report wherever it is shown.
    bool isShareable() const;
    bool isAiReportPossible() const;
    void openShareSheet();
    // Opens the AI report sheet (one at a time) and requests the report of what is shown.
    void openAiReportSheet();
    AiReportSheet* aiReportSheet() const { return _aiReportSheet; }

    // The main budget (none) or a custom budget; picking the shown one does nothing.
    void selectBudget(std::optional<QString> customBudgetId);

Q_SIGNALS:
    // A route the report opens (also pushed on the navigator when there is one).
    void routeOpened(const QString& location);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void followDashboard();
    void followSharedDailyBudget();
    QWidget* buildStatusPage(const BudgetReportState& state);
    QWidget* buildError(const BudgetReportState& state);
    QWidget* buildBody(const BudgetReportState& state);

    // Frame and status card.
    QWidget* buildCycleNav(const BudgetReportState& state);
    QWidget* buildNoBudgetCard();
    QWidget* buildBudgetStatusCard(const MonthlyReviewEntity& review, bool cycleHoldsToday);
    QWidget* statusRow(const QString& name, const QString& label, const QString& value, std::function<void()> onTap = {},
                       std::optional<QColor> valueColour = {});
    void openCyclePicker();
    void moveTo(const BudgetCycle& cycle);

    // Calculation, categories and heatmap.
    QWidget* buildCalcSection(const BudgetReportState& state, const QDateTime& now);
    QStringList baseCategoryIds(const BudgetReportState& state) const;
    QWidget* buildSpendingHeatmap(const QStringList& ids, const BudgetCycle& cycle, const QString& scope);
    QWidget* buildCategorySpendingSection(const QStringList& ids, const QDateTime& end, const QString& scope,
                                          const QString& analyticsSource, const QDateTime& start);
    const QHash<QString, Category>& categoryLookup() const;
    void openBudgetIncludedSearch();
    void openBudgetSettings();
    void openRoute(const QString& location);

    // Budget selector and custom report.
    QWidget* buildSelectorIfAny(const BudgetReportState& state);
    void buildCustomReport(const BudgetReportState& state, QVBoxLayout* column);
    QWidget* buildCustomPeriodNav(int index, const CustomPeriodView& period, int count);
    QString customScope() const;

    // The AI report (its own source file).
    std::shared_ptr<AiReportCoordinator> aiReportCoordinator();
    QCoro::Task<void> runAiReport();
    QCoro::Task<void> requestAiReport(BudgetCycle cycle, MonthlyReviewEntity review, QString other, bool regenerate);
    QCoro::Task<void> requestCustomAiReport(QString budgetId, int index, QString other, bool regenerate);
    QCoro::Task<void> decideAiReport(AiReportRequest request, AiReportPayload payload, qint64 budgetTested, bool regenerate);

    ProviderContainer& _container;
    Navigator* _navigator;
    Options _options;
    LedgerRef _ledger;
    // A currency change draws the page again from what the loader holds.
    FollowedCurrencyFormatter _formatter;
    BudgetReportLoader* _loader = nullptr;
    QVBoxLayout* _layout = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _page = nullptr;  // the page drawn last
    BudgetReportBreakdown* _breakdown = nullptr;
    QToolButton* _shareButton = nullptr;
    AiReportFab* _aiReportFab = nullptr;
    ScrollHiddenFade* _aiReportFade = nullptr;
    QPointer<AiReportSheet> _aiReportSheet;
    bool _aiReportSubscribed = false;
    std::shared_ptr<DashboardViewModel> _dashboard;
    std::optional<DailyBudgetEntity> _sharedToday;  // a shared ledger's, once computed
    mutable QHash<QString, Category> _lookup;
};

}  // namespace quillet
