#pragma once

#include <QWidget>

#include <optional>

namespace quillet {

class BudgetReportScreen;
class Navigator;
class ProviderContainer;
class SharedLedgerPinnedPage;

// "/shared/budget/report": the budget report of a group, with its own app
// bar. The route's group id names the group; without one the selected group
// is shown (the statistics tab opens it so). Another group builds a report
// of its own ("shared-budget-report-" + id). Without a group it shows the
// header over the pinned gate, whose views say why.
class SharedBudgetReportScreen : public QWidget {
    Q_OBJECT
public:
    SharedBudgetReportScreen(ProviderContainer& container, Navigator* navigator, std::optional<QString> groupId,
                             QWidget* parent = nullptr);

    BudgetReportScreen* report() const { return _report; }
    SharedLedgerPinnedPage* fallback() const { return _fallback; }

private:
    void render();
    void showPage(QWidget* page);

    ProviderContainer& _container;
    Navigator* _navigator;
    QString _groupId;  // trimmed
    QString _shownGroupId;
    QWidget* _page = nullptr;
    BudgetReportScreen* _report = nullptr;
    SharedLedgerPinnedPage* _fallback = nullptr;
};

}  // namespace quillet
