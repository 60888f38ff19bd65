#pragma once

#include "models/income.h"
#include "platform/state/provider_container.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace quillet {

class DesktopIncomeStatsLayout;
class Navigator;

// The personal incomes of one calendar month in the statistics tab: total,
// count, daily average and the change from the month before, the incomes by
// category and the year's income chart. Incomes dated after today are not
// counted yet.
class DesktopIncomeStatsContent : public QWidget {
public:
    DesktopIncomeStatsContent(ProviderContainer& container, int year, int month, Navigator* navigator = nullptr,
                              QWidget* parent = nullptr);

    // The page's rebuild for another month; the same month keeps everything.
    void setMonth(int year, int month);
    int year() const { return _year; }
    int month() const { return _month; }
    DesktopIncomeStatsLayout* layoutView() const { return _layout; }

private:
    void watch();
    void render();
    void renderLater();

    struct Rendered {
        int year = 0;
        int month = 0;
        QList<Income> incomes;
        std::optional<QList<Income>> previousIncomes;
        bool operator==(const Rendered&) const = default;
    };

    ProviderContainer& _container;
    Navigator* _navigator;
    int _year;
    int _month;
    std::optional<QList<Income>> _incomes;
    std::optional<QList<Income>> _previousIncomes;
    Subscription _incomesSubscription;
    DesktopIncomeStatsLayout* _layout;
    QWidget* _chartCard = nullptr;
    std::optional<Rendered> _rendered;
    bool _renderScheduled = false;
};

}  // namespace quillet
