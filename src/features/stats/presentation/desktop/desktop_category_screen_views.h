#pragma once

#include "features/stats/domain/stats_date_range.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quillet {

// The views both category screens share: the empty period, the failed load
// with its retry button, the spinner and the muted "총 지출" label.
QWidget* desktopCategoryEmptyView(const QString& iconName, QWidget* parent);
QWidget* desktopCategoryErrorView(const std::optional<QString>& message, std::function<void()> onRetry, QWidget* parent);
QWidget* desktopCategoryLoadingView(QWidget* parent);
QString desktopCategoryTotalLabel();
// The analysed range in the interface language: "4월 1일 ~ 30일", "4月1日～30日", "Apr 1 – 30";
// the year shows only when the range crosses one.
QString desktopCategoryRangeText(const StatsDateRange& range);

}  // namespace quillet
