#pragma once

#include "features/budget/presentation/budget_report_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quillet {

class BudgetReportLoader;
class CurrencyFormatter;
class DesktopNavigator;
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

    BudgetReportScreen(ProviderContainer& container, DesktopNavigator* navigator, Options options,
                       QWidget* parent = nullptr);

    BudgetReportLoader& loader() const { return *_loader; }
    bool isEmbedded() const { return _options.embedded; }
    bool isPersonal() const { return !_ledger.isShared(); }
    // The gap the body ends with: room for the AI report button where it shows.
    int bottomClearance() const { return !_options.embedded && isPersonal() ? 88 : 40; }

    // Silent reload (the refresh button and F5).
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    QWidget* buildStatusPage(const BudgetReportState& state);
    QWidget* buildError(const BudgetReportState& state);
    QWidget* buildBody(const BudgetReportState& state);

    // Frame and status card.
    QWidget* buildCycleNav(const BudgetReportState& state);
    QWidget* buildNoBudgetCard();
    QWidget* buildBudgetStatusCard(const MonthlyReviewEntity& review, bool cycleHoldsToday);
    QWidget* statusRow(const QString& name, const QString& label, const QString& value, std::function<void()> onTap = {},
                       std::optional<QColor> valueColour = {});
    void openCyclePicker(QWidget* anchor);
    void moveTo(const BudgetCycle& cycle);

    // Daily-limit calculation, categories and heatmap, custom report, share
    // and AI actions are built on top of this frame.
    QWidget* buildSelectorIfAny(const BudgetReportState& state);

    ProviderContainer& _container;
    DesktopNavigator* _navigator;
    Options _options;
    LedgerRef _ledger;
    BudgetReportLoader* _loader = nullptr;
    QVBoxLayout* _layout = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _page = nullptr;  // the page drawn last
};

}  // namespace quillet
