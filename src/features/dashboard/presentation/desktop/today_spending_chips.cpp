/*
 * Fills the dashboard card for today's spending, which shows one of four pages: loading, failed,
 * empty or the chips. The provider's state goes through render, which picks a page or hands the
 * breakdown to showBreakdown. That rebuilds the chips from scratch and remembers the breakdown in
 * _shown, so a currency change can write the same amounts again without another read.
 */
#include "features/dashboard/presentation/desktop/today_spending_chips.h"

#include "core/currency/currency_formatter.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>

namespace quillet {

namespace {

// Indexes into _pages. The order must match the order in which the constructor adds the pages, or
// setCurrentIndex shows the wrong one.
enum ChipsPage { chipsLoadingPage, chipsFailedPage, chipsEmptyPage, chipsFlowPage };

// A pill tinted with the category's colour: a dot, the name and the amount.
class SpendingChip : public QWidget {
public:
    SpendingChip(const CategorySpendingItem& item, QString amount, QWidget* parent)
        : QWidget(parent), _item(item), _amount(std::move(amount)) {
        setObjectName(QStringLiteral("dashboard_spending_chip"));
        QFont base = font();
        base.setPixelSize(13);
        QFont bold = base;
        bold.setWeight(QFont::DemiBold);
        // Left padding, dot, gap, name, gap, amount, right padding. A name 40 wide and an amount
        // 50 wide give 12 + 6 + 6 + 40 + 6 + 50 + 12 = 132. paintEvent repeats these distances and
        // fonts, so a change here must be made there too, or the text runs out of the pill.
        const int width = 12 + 6 + 6 + QFontMetrics(base).horizontalAdvance(_item.name) + 6 +
                          QFontMetrics(bold).horizontalAdvance(_amount) + 12;
        setFixedSize(width, 30);
    }
    const CategorySpendingItem& item() const { return _item; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = _item.color;
        tint.setAlphaF(0.10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // A radius of half the height, 15 for a height of 30, makes the ends full half circles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setBrush(_item.color);
        painter.drawEllipse(QRectF(12, height() / 2.0 - 3, 6, 6));
        QFont base = font();
        base.setPixelSize(13);
        painter.setFont(base);
        painter.setPen(AppColors::of(this).textPrimary);
        // The 12 of padding, the dot's 6 and the gap of 6 from the constructor.
        const int nameLeft = 24;
        const int nameWidth = QFontMetrics(base).horizontalAdvance(_item.name);
        painter.drawText(QRect(nameLeft, 0, nameWidth, height()), Qt::AlignVCenter, _item.name);
        QFont bold = base;
        bold.setWeight(QFont::DemiBold);
        painter.setFont(bold);
        // The rectangle reaches past the right edge, which does no harm: the text is left-aligned,
        // and the chip was sized to hold it.
        painter.drawText(QRect(nameLeft + nameWidth + 6, 0, width(), height()), Qt::AlignVCenter, _amount);
    }

private:
    CategorySpendingItem _item;
    QString _amount;
};

// The amount stands at a different place in each language, so every variant builds its own
// sentence around it.
QString outsideNote(const QString& amount) {
    return tr3(QStringLiteral("예산 미포함 ") + amount + QStringLiteral(" 별도"),
               QStringLiteral("予算対象外 ") + amount + QStringLiteral(" は別途"),
               amount + QStringLiteral(" outside budget categories"));
}

}  // namespace

TodaySpendingChips::TodaySpendingChips(ProviderContainer& container, QWidget* parent)
    : DashboardCard(tr3(QStringLiteral("오늘 지출"), QStringLiteral("今日の支出"), QStringLiteral("Spent today")),
                    QStringLiteral("today"), QStringLiteral("desktop_today_spending_chips"), parent),
      _formatter(container, this, [this] {
          // The copy keeps the argument apart from _shown, which showBreakdown assigns. With no
          // breakdown on screen there are no amounts to rewrite.
          if (const std::optional<TodaySpendingBreakdown> shown = _shown) showBreakdown(*shown);
      }) {
    auto* host = new QWidget(this);
    _pages = new QStackedLayout(host);

    auto* loading = new QWidget(host);
    loading->setFixedHeight(40);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->setAlignment(Qt::AlignCenter);
    loadingRow->addWidget(new ProgressSpinner(20, loading));
    _pages->addWidget(loading);

    _pages->addWidget(mutedLabel(
        tr3(QStringLiteral("로드 실패"), QStringLiteral("読み込みに失敗しました"), QStringLiteral("Could not load")),
        QStringLiteral("dashboard_today_failed"), host));

    auto* empty = new QWidget(host);
    auto* emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    auto* check = new QLabel(IconFont::glyph(QStringLiteral("check_circle")), empty);
    check->setFont(IconFont::font(20));
    check->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::success)));
    emptyRow->addWidget(check);
    emptyRow->addWidget(
        plainLabel(tr3(QStringLiteral("오늘은 아직 지출이 없어요!"), QStringLiteral("今日はまだ支出がありません！"),
                       QStringLiteral("No spending yet today!")),
                   QStringLiteral("dashboard_today_empty"), empty, 13),
        1);
    _pages->addWidget(empty);

    _flowHost = new QWidget(host);
    _flow = new FlowLayout(_flowHost, 12);
    _flow->setContentsMargins(0, 0, 0, 0);
    _pages->addWidget(_flowHost);
    body()->addWidget(host);

    // Comes last because it fires at once, and render needs the pages and the flow layout in
    // place.
    container.listen(todayCategorySpendingProvider, this,
                     [this](const AsyncValue<TodaySpendingBreakdown>& breakdown) { render(breakdown); },
                     /*fireImmediately=*/true);
}

// A value is looked at first, so a state that carries one along with an error or a reload still
// shows the chips.
void TodaySpendingChips::render(const AsyncValue<TodaySpendingBreakdown>& breakdown) {
    if (breakdown.hasValue()) {
        showBreakdown(*breakdown);
        return;
    }
    // Forgotten so that a currency change doesn't bring old chips back over the loading or failed
    // page.
    _shown.reset();
    _pages->setCurrentIndex(breakdown.hasError() ? chipsFailedPage : chipsLoadingPage);
}

void TodaySpendingChips::showBreakdown(const TodaySpendingBreakdown& breakdown) {
    _shown = breakdown;
    const bool hasOutside = breakdown.outsideBudgetAmount >= 1;
    // Returns before the flow is cleared: the old chips stay on their hidden page until the next
    // breakdown with content replaces them.
    if (breakdown.items.isEmpty() && !hasOutside) {
        _pages->setCurrentIndex(chipsEmptyPage);
        return;
    }
    // takeAt gives back just the layout item. The widget still belongs to _flowHost and has to be
    // deleted separately, before the item that leads to it.
    while (QLayoutItem* item = _flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString note = outsideNote(_formatter->format(breakdown.outsideBudgetAmount));
    if (!breakdown.items.isEmpty()) {
        // Adds up the items beyond kMaxChips too, but not the amount outside the budget, which
        // gets its own note.
        qint64 sum = 0;
        for (const CategorySpendingItem& item : breakdown.items) sum += item.amount;
        _flow->addWidget(
            plainLabel(tr3(QStringLiteral("합계 %1"), QStringLiteral("合計 %1"), QStringLiteral("Total %1"))
                           .arg(_formatter->format(sum)),
                       QStringLiteral("dashboard_today_total"), _flowHost, 14, QFont::Bold));
        // With 11 items the first 8 become chips and the label after them reads "+3 more"; with
        // exactly 8 there is no such label.
        for (int i = 0; i < std::min<int>(kMaxChips, breakdown.items.size()); ++i)
            _flow->addWidget(new SpendingChip(breakdown.items[i], _formatter->format(breakdown.items[i].amount), _flowHost));
        if (breakdown.items.size() > kMaxChips)
            _flow->addWidget(
                mutedLabel(tr3(QStringLiteral("+%1건"), QStringLiteral("+%1件"), QStringLiteral("+%1 more"))
                               .arg(breakdown.items.size() - kMaxChips),
                           QStringLiteral("dashboard_today_more"), _flowHost));
    }
    // Stands outside the block above, so a day with spending only outside the budget shows this
    // note alone, without a total.
    if (hasOutside) _flow->addWidget(mutedLabel(note, QStringLiteral("dashboard_today_outside"), _flowHost));
    _pages->setCurrentIndex(chipsFlowPage);
}

}  // namespace quillet
