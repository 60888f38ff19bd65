#pragma once

#include "features/stats/domain/stats_date_range.h"

#include <QString>

#include <functional>
#include <optional>

#include <QFont>

class QColor;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quillet {

class CategoryIconSmall;

// The views both category screens share: the empty period, the failed load
// with its retry button, the spinner and the muted "총 지출" label.
QWidget* desktopCategoryEmptyView(const QString& iconName, QWidget* parent);
QWidget* desktopCategoryErrorView(const std::optional<QString>& message, std::function<void()> onRetry, QWidget* parent);
QWidget* desktopCategoryLoadingView(QWidget* parent);
QString desktopCategoryTotalLabel();
// One line of plain text in a colour.
QLabel* desktopCategoryLabel(const QString& text, const QString& objectName, int pixelSize, QFont::Weight weight,
                             const QColor& colour, QWidget* parent);
// `icon` showing `emoji`: itself when it does already, else a new icon of
// `size` in its place in `layout` (a kept row that now shows another category).
CategoryIconSmall* desktopCategoryIconFor(CategoryIconSmall* icon, const QString& emoji, int size, QLayout* layout);
// The scrolled page of a category screen: at most 960 wide, centred, 24 of
// spacing around; `column` receives the page's layout.
QScrollArea* desktopCategoryScrollPage(const QString& objectName, QWidget* parent, QVBoxLayout*& column);
// Puts `next` in place of `body` at the end of the screen's layout. When the
// old body may hold the chip or button whose click led here, it leaves the
// screen's children at once and is deleted after the event (taking a shown
// tree out restyles all of it); otherwise it is deleted at once.
void desktopCategoryReplaceBody(QWidget* screen, QWidget*& body, QWidget* next, bool bodyOnStack = true);
// The bodies of a category screen under its header: the spinner and the
// content page are kept across loads (a load changes the page's texts, not
// its widgets), the error and no-data views are made when they show. One
// body shows at a time.
struct DesktopCategoryBodies {
    QWidget* spinner = nullptr;
    QWidget* page = nullptr;
    QWidget* made = nullptr;

    // Shows `body`: the spinner, the page or a view just made, which then
    // takes the place of the last one made (see desktopCategoryReplaceBody).
    void show(QWidget* screen, QWidget* body, bool madeOnStack);
    // The page when it is the body shown.
    QWidget* shownPage() const { return page && page == _shown ? page : nullptr; }

private:
    QWidget* _shown = nullptr;
};

// The analysed range in the interface language: "4월 1일 ~ 30일", "4月1日～30日", "Apr 1 – 30";
// the year shows only when the range crosses one.
QString desktopCategoryRangeText(const StatsDateRange& range);

}  // namespace quillet
