#pragma once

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

}  // namespace quillet
