/*
 * Builds a short paged guide: a fixed list of translated texts becomes one scrollable page each in
 * a stacked widget, with a row of dots and a single button below. The stack's current index is the
 * sole record of where the user is, and the dots and the button text are derived from it. Clicks
 * and keys go through goToPage, which checks the range, switches the page and calls render.
 * Changing the page on the stack directly would leave the dots and the button text behind, because
 * nothing here listens to the stack's own change signal.
 */
#include "features/budget/presentation/desktop/budget_guide_sheet.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

// One page's texts, already translated when guidePages ran; icon is a glyph name that buildPage
// passes to IconFont.
struct GuidePage {
    QString icon;
    QString title;
    QString description;
    QString example;
};

// The list is built anew on each call, so its texts are fixed when a sheet is constructed. Its
// order is the page order, and its length decides how many pages and dots the constructor makes.
QList<GuidePage> guidePages() {
    return {
        {QStringLiteral("savings"),
         tr3(QStringLiteral("Quillet 예산"), QStringLiteral("今日使えるお金の予算"), QStringLiteral("Today's spending budget")),
         tr3(QStringLiteral("한 달 총액으로 잡을지, 하루 금액으로 잡을지 선택할 수 있어요. 어느 방식이든 매일 '오늘 쓸 수 있는 돈'을 계산해드려요."),
             QStringLiteral("月の総額で決めるか、1日単位で決めるかを選べます。どちらも毎日「今日使えるお金」を計算します。"),
             QStringLiteral("Choose whether to set a monthly total or a daily amount. Either way, we'll calculate how much you "
                            "can spend today.")),
         tr3(QStringLiteral("예) 월예산 90만원 → 하루 평균 3만원\n예) 일예산 3만원 → 매일 3만원"),
             QStringLiteral("例）月予算9万円 → 1日平均 約3千円\n例）日予算3千円 → 毎日3千円"),
             QStringLiteral("e.g. Monthly $900 → about $30/day avg\ne.g. Daily $30 → $30 every day"))},
        {QStringLiteral("event"), tr3(QStringLiteral("주기 시작일"), QStringLiteral("周期の開始日"), QStringLiteral("Cycle start day")),
         tr3(QStringLiteral("예산 주기를 월급날에 맞출 수 있어요."), QStringLiteral("予算周期を給料日に合わせられます。"),
             QStringLiteral("Align your budget cycle with your payday.")),
         tr3(QStringLiteral("예) 25일이 월급날이라면 시작일을 25일로 —\n25일부터 다음달 24일까지가 한 주기가 돼요"),
             QStringLiteral("例）給料日が25日なら開始日を25日に —\n25日から翌月24日までが1周期です"),
             QStringLiteral("e.g. Paid on the 25th? Set the start day to 25 —\none cycle runs from the 25th to the 24th"))},
        {QStringLiteral("category"),
         tr3(QStringLiteral("포함할 카테고리"), QStringLiteral("含めるカテゴリ"), QStringLiteral("Included categories")),
         tr3(QStringLiteral("이 예산에 포함시킬 카테고리를 고를 수 있어요. 뺀 카테고리 지출은 예산에 반영되지 않아요."),
             QStringLiteral("この予算に含めるカテゴリを選べます。外したカテゴリの支出はこの予算には反映されません。"),
             QStringLiteral("Pick which categories this budget covers. Expenses in unpicked categories won't affect this "
                            "budget.")),
         tr3(QStringLiteral("예) 식비·교통비·카페만 포함시키고\n병원비·경조사는 예산 밖으로 두세요"),
             QStringLiteral("例）食費·交通費·カフェだけを含めて\n医療費·冠婚葬祭はこの予算の外へ"),
             QStringLiteral("e.g. Include only food, transport, cafe —\nleave medical, gifts outside this budget"))},
    };
}

// Each page gets its own scroll area because the stack has a fixed height: a long translation
// scrolls instead of being cut off. The index goes only into object names, so index 1 gives
// budget_guide_page_1, budget_guide_title_1 and so on.
QWidget* buildPage(const GuidePage& page, int index, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("budget_guide_page_%1").arg(index));
    // Without this the content would keep its own size instead of following the viewport's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    auto* badge = new QLabel(IconFont::glyph(page.icon), content);
    badge->setFont(IconFont::font(34));
    // The 34px radius in the style below is half of 68, which makes the badge a circle; change the
    // two together.
    badge->setFixedSize(68, 68);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 34px;")
                             .arg(AppColors::primary.name(), cssColour(QColor(0, 180, 180, 36))));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel* title = plainLabel(page.title, QStringLiteral("budget_guide_title_%1").arg(index), content, 18, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* description = plainLabel(page.description, QStringLiteral("budget_guide_desc_%1").arg(index), content, 14);
    description->setAlignment(Qt::AlignCenter);
    column->addWidget(description);
    QLabel* example = plainLabel(page.example, QStringLiteral("budget_guide_example_%1").arg(index), content, 12);
    example->setAlignment(Qt::AlignCenter);
    example->setContentsMargins(12, 10, 12, 10);
    example->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(AppColors::of(parent).surfaceMuted.name()));
    column->addWidget(example);
    // Takes the spare height, so a short page stays at the top instead of having its labels spread
    // apart.
    column->addStretch(1);
    // Comes after the layout has been filled; from here the scroll area owns the content.
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

BudgetGuideSheet::BudgetGuideSheet(QWidget* parent) : SheetFrame(QStringLiteral("budget_guide_sheet"), parent, 440) {
    QLabel* heading = sheetTitle(tr3(QStringLiteral("예산 활용 가이드"), QStringLiteral("予算活用ガイド"), QStringLiteral("Budget guide")),
                                 QStringLiteral("budget_guide_heading"), this);
    heading->setAlignment(Qt::AlignCenter);
    body()->addWidget(heading);
    _pages = new QStackedWidget(this);
    // The fixed height keeps the dots and the button in place when pages of different length are
    // switched.
    _pages->setFixedHeight(320);
    const QList<GuidePage> pages = guidePages();
    // The first widget added to an empty stack becomes the current one, so the sheet starts on
    // page 0 without an explicit call.
    for (int index = 0; index < pages.size(); ++index) _pages->addWidget(buildPage(pages[index], index, this));
    body()->addWidget(_pages);
    auto* dots = new QHBoxLayout;
    dots->setSpacing(6);
    // This stretch and its twin after the loop keep the dots centred while render changes their
    // widths.
    dots->addStretch(1);
    for (int index = 0; index < pages.size(); ++index) {
        auto* dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("budget_guide_dot_%1").arg(index));
        // The width is left to render, since it depends on which page is current.
        dot->setFixedHeight(6);
        dots->addWidget(dot);
        _dots << dot;
    }
    dots->addStretch(1);
    body()->addLayout(dots);
    _next = new QPushButton(this);
    _next->setObjectName(QStringLiteral("budget_guide_next"));
    // With auto-default off, a dialog does not also take Return as a click on this button;
    // keyPressEvent turns that key into advance itself.
    _next->setAutoDefault(false);
    _next->setMinimumHeight(52);
    connect(_next, &QPushButton::clicked, this, &BudgetGuideSheet::advance);
    body()->addWidget(_next);
    // Must come last: it reads the stack and writes to the dots and the button, which have no
    // width or text until now.
    render();
}

int BudgetGuideSheet::currentPage() const { return _pages->currentIndex(); }

// An index outside 0 to count - 1 is ignored, so the arrow keys can pass the current page plus or
// minus one unchecked. Left on page 0 asks for -1 and nothing happens; Right on the last of three
// pages asks for 3 and does not close the sheet.
void BudgetGuideSheet::goToPage(int index) {
    if (index < 0 || index >= _pages->count()) return;
    _pages->setCurrentIndex(index);
    render();
}

// With three pages, index 0 goes to 1 and 1 goes to 2; at 2 the test 2 >= 3 - 1 holds and the
// sheet is accepted.
void BudgetGuideSheet::advance() {
    if (currentPage() >= _pages->count() - 1) {
        accept();
        return;
    }
    goToPage(currentPage() + 1);
}

// Rewrites all dots rather than just the two that changed, so it does not need to know the
// previous page and may be repeated freely.
void BudgetGuideSheet::render() {
    const bool last = currentPage() >= _pages->count() - 1;
    _next->setText(last ? tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK"))
                        : tr3(QStringLiteral("다음"), QStringLiteral("次へ"), QStringLiteral("Next")));
    const QColor idle = AppColors::of(this).border;
    for (int index = 0; index < _dots.size(); ++index) {
        const bool current = index == currentPage();
        // The current dot is an 18 by 6 pill; the others are 6 by 6, which the 3px radius turns
        // into circles.
        _dots[index]->setFixedWidth(current ? 18 : 6);
        _dots[index]->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;")
                                        .arg(current ? AppColors::primary.name() : cssColour(idle)));
    }
}

// The arrows only move, while Return and the keypad's Enter do what the button does and so close
// the sheet on the last page. Handled keys stop here; the rest go on to SheetFrame.
void BudgetGuideSheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
        goToPage(currentPage() + 1);
        return;
    case Qt::Key_Left:
        goToPage(currentPage() - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        advance();
        return;
    default:
        SheetFrame::keyPressEvent(event);
    }
}

QCoro::Task<void> BudgetGuideSheet::show(QWidget* parent) {
    // A QPointer becomes null if the sheet is destroyed while this coroutine is suspended, for
    // instance together with its parent.
    QPointer<SheetFrame> sheet = new BudgetGuideSheet(parent);
    co_await openAndWait(sheet);
}

}  // namespace quillet
