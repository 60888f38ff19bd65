/*
 * Builds the widgets that category screens show below their header and swaps them as a load moves
 * on. A screen passes the body it wants to DesktopCategoryBodies::show, which hides or shows the
 * kept spinner and page and hands short-lived views to desktopCategoryReplaceBody for disposal.
 * The delicate part is lifetime: a click inside a view can lead to that same view being replaced
 * while its handler is still running. The remaining helpers build labels, icons, the scrolled page
 * and the range text.
 */
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"

#include "features/stats/domain/date_range_helper.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/category_icons.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

QWidget* desktopCategoryEmptyView(const QString& iconName, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("category_screen_empty"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    // The outline colour is darkened by a factor of 1.4 for both the icon and the text.
    const QColor outline = SchemeColors::of(parent).outlineVariant.darker(140);
    auto* icon = new QLabel(IconFont::glyph(iconName), view);
    icon->setFont(IconFont::font(64));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(outline)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* text = plainLabel(tr3(QStringLiteral("선택한 기간에 지출이 없습니다"), QStringLiteral("選択した期間に支出がありません"),
                                  QStringLiteral("No expenses in the selected period")),
                              QStringLiteral("category_screen_empty_text"), view, 16);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(outline)));
    column->addWidget(text);
    return view;
}

QWidget* desktopCategoryErrorView(const std::optional<QString>& message, std::function<void()> onRetry, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("category_screen_error"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(16);
    // This stretch and the one at the end centre the content vertically.
    column->addStretch(1);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), view);
    icon->setFont(IconFont::font(48));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::danger)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // The fallback is used only when there is no message at all; an empty string is shown as it
    // is.
    QLabel* text = plainLabel(message.value_or(tr3(QStringLiteral("알 수 없는 오류"), QStringLiteral("不明なエラー"), QStringLiteral("Unknown error"))),
                              QStringLiteral("category_screen_error_text"), view, 14);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("category_screen_retry"));
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 18px; padding: 8px 20px; }")
                             .arg(cssColour(AppColors::primary)));
    // The view is the connection's context, so the connection ends with the view. The callback is
    // copied into the handler and may be empty.
    QObject::connect(retry, &QPushButton::clicked, view, [onRetry] {
        if (onRetry) onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* desktopCategoryLoadingView(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("category_screen_loading"));
    auto* column = new QVBoxLayout(view);
    column->addWidget(new ProgressSpinner(32, view), 0, Qt::AlignCenter);
    return view;
}

QString desktopCategoryTotalLabel() {
    return tr3(QStringLiteral("총 지출"), QStringLiteral("合計支出"), QStringLiteral("Total Spent"));
}

QLabel* desktopCategoryLabel(const QString& text, const QString& objectName, int pixelSize, QFont::Weight weight,
                             const QColor& colour, QWidget* parent) {
    QLabel* label = plainLabel(text, objectName, parent, pixelSize, weight);
    label->setWordWrap(false);
    // A palette, not a style sheet: a style sheet per label costs a month's list several milliseconds.
    QPalette palette = label->palette();
    // QLabel draws its text with the WindowText role.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The old icon may be deleted here, so the caller must replace its pointer with the returned one.
// The size matters only for a new icon; a kept one stays as it is.
CategoryIconSmall* desktopCategoryIconFor(CategoryIconSmall* icon, const QString& emoji, int size, QLayout* layout) {
    // Compares the icons the emojis resolve to, not the emojis, so two emojis with the same icon
    // cause no rebuild.
    if (icon->resolvedIconName() == CategoryIcons::resolve(emoji).iconName) return icon;
    auto* shown = new CategoryIconSmall(emoji, size, icon->parentWidget());
    // replaceWidget hands back the old layout item, which now belongs to this code; the widget
    // itself is not deleted with it and goes on the next line.
    delete layout->replaceWidget(icon, shown);
    delete icon;
    return shown;
}

QScrollArea* desktopCategoryScrollPage(const QString& objectName, QWidget* parent, QVBoxLayout*& column) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the page follow the width of the viewport, which the centring below depends on.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget(page);
    content->setMaximumWidth(960);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretches take what is left beside the 960.
    centring->addStretch(1);
    // The factor of 100 gives the content nearly all the width until it reaches its maximum. In a
    // 1400 wide viewport 1352 is left inside the margins: the content takes 960 and each side gets
    // 196.
    centring->addWidget(content, 100);
    centring->addStretch(1);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The page is handed over after its layout is set, as QScrollArea requires.
    scroll->setWidget(page);
    return scroll;
}

// Both pointers may be null: without an old body `next` is just added, and without `next` the
// screen is left with none. `body` is the caller's own variable and is updated here, so it doesn't
// keep pointing at the removed widget.
void desktopCategoryReplaceBody(QWidget* screen, QWidget*& body, QWidget* next, bool bodyOnStack) {
    if (body && !bodyOnStack) {
        delete body;
    } else if (body) {
        body->hide();
        body->setParent(nullptr);  // out of the screen's children at once
        // Deletion waits for the event loop, since the click handler further up the stack still
        // belongs to this widget's tree.
        body->deleteLater();
    }
    body = next;
    if (body) screen->layout()->addWidget(body);
}

// `spinner` and `page` must be set before they are passed in, because a body matching neither is
// taken for a short-lived view and will be deleted by a later call. Such a view has to be new on
// each call, as the previous one is dropped first.
void DesktopCategoryBodies::show(QWidget* screen, QWidget* body, bool madeOnStack) {
    if (body != spinner && body != page) {
        desktopCategoryReplaceBody(screen, made, body, madeOnStack);
    } else if (made) {
        // Going back to a kept body discards the last error or no-data view and leaves `made`
        // null.
        desktopCategoryReplaceBody(screen, made, nullptr, madeOnStack);
    }
    for (QWidget* kept : {spinner, page}) {
        if (!kept) continue;
        // A kept body joins the layout the first time it is seen here; later calls only change its
        // visibility, so its widgets and their state survive.
        if (screen->layout()->indexOf(kept) < 0) screen->layout()->addWidget(kept);
        kept->setVisible(kept == body);
    }
    _shown = body;
}

QString desktopCategoryRangeText(const StatsDateRange& range) {
    // Days are taken in local time, since a UTC moment near midnight can fall on another date. The
    // end is shown as the last day, so it must lie within that day.
    const QDate start = range.start.toLocalTime().date();
    const QDate end = range.end.toLocalTime().date();
    const bool sameYear = start.year() == end.year();
    // The year is part of the test: January of one year to January of the next must not shorten to
    // a single month.
    const bool sameMonth = sameYear && start.month() == end.month();
    switch (currentLanguage()) {
        case AppLanguage::Korean: return DateRangeHelper::formatRange(range);
        case AppLanguage::Japanese:
            if (sameMonth) return QStringLiteral("%1月%2日～%3日").arg(start.month()).arg(start.day()).arg(end.day());
            if (sameYear) return QStringLiteral("%1月%2日～%3月%4日").arg(start.month()).arg(start.day()).arg(end.month()).arg(end.day());
            return QStringLiteral("%1年%2月%3日～%4年%5月%6日")
                .arg(start.year()).arg(start.month()).arg(start.day()).arg(end.year()).arg(end.month()).arg(end.day());
        default: break;
    }
    // A fixed locale keeps the month names English whatever the system is set to. Any language not
    // handled above ends up here: 25 March to 2 April gives "Mar 25 – Apr 2", and a range across
    // New Year carries both years.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (sameMonth) return english.toString(start, QStringLiteral("MMM d")) + QStringLiteral(" – ") + QString::number(end.day());
    if (sameYear) return english.toString(start, QStringLiteral("MMM d")) + QStringLiteral(" – ") + english.toString(end, QStringLiteral("MMM d"));
    return english.toString(start, QStringLiteral("MMM d, yyyy")) + QStringLiteral(" – ") + english.toString(end, QStringLiteral("MMM d, yyyy"));
}

}  // namespace quillet
