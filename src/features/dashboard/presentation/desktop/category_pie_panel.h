#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/dashboard/presentation/desktop/dashboard_card.h"

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QStackedLayout;

namespace quillet {

class CategoryShareChart;
class MonthlyReviewService;
class ProviderContainer;

// "주기별 카테고리": the current cycle's spending by category. After every
// change of expense data it asks the review service again; while it waits
// the previous figures stay on screen, and an answer that arrives after a
// newer question was asked is dropped.
class CategoryPiePanel : public DashboardCard {
    Q_OBJECT

public:
    CategoryPiePanel(ProviderContainer& container, QWidget* parent = nullptr);

    CategoryShareChart* chart() const { return _chart; }
    // Asks for the review again (a data change does it by itself).
    void reload();

private:
    QCoro::Task<void> askReview(std::shared_ptr<MonthlyReviewService> service, quint64 generation);
    void showMessage(const QString& text);
    void writeTotal();

    ProviderContainer& _container;
    FollowedCurrencyFormatter _formatter;
    QStackedLayout* _pages = nullptr;
    QLabel* _message = nullptr;
    QLabel* _total = nullptr;
    CategoryShareChart* _chart = nullptr;
    quint64 _generation = 0;
    bool _shownOnce = false;
};

}  // namespace quillet
