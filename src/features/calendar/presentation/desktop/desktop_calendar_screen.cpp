/*
 * Builds the two cards of the calendar tab in the constructor and connects them to data only when
 * the tab is first shown. From then on the controller holds the displayed month and the chosen
 * day: the arrow buttons, the page keys and clicks in the grid go into it, and its monthChanged
 * and dayChanged signals come back to redraw the left or the right card. Opening a row goes to the
 * navigator instead, and a delete request waits for a confirmation dialog before it reaches the
 * controller. The controller is null until start() has run, so code that can run earlier has to
 * check it.
 */
#include "features/calendar/presentation/desktop/desktop_calendar_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "features/calendar/presentation/calendar_tab_controller.h"
#include "features/calendar/presentation/calendar_tab_texts.h"
#include "features/calendar/presentation/desktop/calendar_day_card.h"
#include "features/calendar/presentation/desktop/calendar_month_grid.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kDesktopCalendarTag = QStringLiteral("Calendar");

// The style rule selects by object name, so the border and background stay on this frame and do
// not spread to the labels and buttons inside it. The colours are written into the text once, when
// the card is built.
QFrame* card(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    const AppColors& colours = AppColors::of(parent);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(name, colours.surface.name(), colours.border.name()));
    return frame;
}

QToolButton* monthButton(const QString& name, const QString& glyph, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFont(IconFont::font(22));
    button->setText(IconFont::glyph(glyph));
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The grid has its own enum and does not depend on the controller. The switch has no default,
// which lets a compiler warn when the controller gains a value that is not mapped here.
CalendarMonthGrid::View gridViewOf(CalendarTabController::GridView view) {
    switch (view) {
        case CalendarTabController::GridView::loading: return CalendarMonthGrid::View::loading;
        case CalendarTabController::GridView::failed: return CalendarMonthGrid::View::failed;
        case CalendarTabController::GridView::cells: return CalendarMonthGrid::View::cells;
    }
    return CalendarMonthGrid::View::cells;
}

}  // namespace

DesktopCalendarScreen::DesktopCalendarScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("DesktopCalendarScreen"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    QFrame* monthCard = card(QStringLiteral("calendar_month_card"), this);
    auto* month = new QVBoxLayout(monthCard);
    month->setContentsMargins(20, 16, 20, 12);
    month->setSpacing(8);
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("calendar_month")), monthCard);
    icon->setFont(IconFont::font(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    _title = new QLabel(monthCard);
    _title->setObjectName(QStringLiteral("calendar_month_title"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    _title->setFont(titleFont);
    _previous = monthButton(QStringLiteral("calendar_previous_month"), QStringLiteral("chevron_left"), monthCard);
    _next = monthButton(QStringLiteral("calendar_next_month"), QStringLiteral("chevron_right"), monthCard);
    header->addWidget(icon);
    header->addWidget(_title);
    header->addStretch();
    header->addWidget(_previous);
    header->addWidget(_next);
    month->addLayout(header);
    _grid = new CalendarMonthGrid(monthCard);
    month->addWidget(_grid);
    _legend = new CalendarLegend(monthCard);
    month->addWidget(_legend);
    // The grid's height follows its width, so this stretch takes the height left over and keeps
    // the legend directly under the grid.
    month->addStretch(1);
    layout->addWidget(monthCard, 3);

    QFrame* dayFrame = card(QStringLiteral("calendar_day_frame"), this);
    auto* day = new QVBoxLayout(dayFrame);
    // One pixel on each side keeps the day card from painting over the frame's border.
    day->setContentsMargins(1, 1, 1, 1);
    _dayCard = new CalendarDayCard(dayFrame);
    day->addWidget(_dayCard);
    // At a width of 1068 the margins (48) and the spacing (20) leave 1000, shared as 600 and 400
    // if the cards' minimum sizes allow it.
    layout->addWidget(dayFrame, 2);

    connect(_dayCard, &CalendarDayCard::expenseOpened, this, &DesktopCalendarScreen::openExpense);
    connect(_dayCard, &CalendarDayCard::incomeOpened, this, &DesktopCalendarScreen::openIncome);
    // A signal cannot wait for a coroutine, so the task is started detached, with the tag for its
    // log.
    connect(_dayCard, &CalendarDayCard::expenseDeleteRequested, this,
            [this](qint64 id) { fireAndForget(confirmDeleteExpense(id), kDesktopCalendarTag); });
}

void DesktopCalendarScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the tab returns. The controller pointer doubles as the
    // "started" mark, so the connections and shortcuts in start() are made once.
    if (!_controller) start();
}

void DesktopCalendarScreen::start() {
    // Must come before the listener below: that one fires immediately, and its callback
    // dereferences the controller.
    _controller = new CalendarTabController(_container, {}, this);
    _container.listen(
        currencyFormatterProvider, this,
        [this](const std::shared_ptr<const CurrencyFormatter>& formatter) {
            _grid->setFormatter(formatter);
            _dayCard->setFormatter(formatter);
            _dayCard->render(*_controller);
        },
        /*fireImmediately=*/true);

    connect(_previous, &QToolButton::clicked, this, [this] { _controller->changeMonth(-1); });
    connect(_next, &QToolButton::clicked, this, [this] { _controller->changeMonth(+1); });
    // Page Up goes one month back and Page Down one month on, through the same call as the
    // buttons.
    for (const auto& [key, delta] : {std::pair{QKeySequence(Qt::Key_PageUp), -1}, std::pair{QKeySequence(Qt::Key_PageDown), +1}}) {
        auto* shortcut = new QShortcut(key, this);
        // The keys work only while the focus is in this screen or a child of it; the default
        // context would take them from anywhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, delta = delta] { _controller->changeMonth(delta); });
    }
    connect(_grid, &CalendarMonthGrid::daySelected, _controller, &CalendarTabController::selectDay);
    connect(_controller, &CalendarTabController::monthChanged, this, &DesktopCalendarScreen::renderMonth);
    connect(_controller, &CalendarTabController::dayChanged, this, [this] { _dayCard->render(*_controller); });
    // Whatever the controller emitted before the connections above was missed, so the first
    // picture of both cards is drawn by hand.
    renderMonth();
    _dayCard->render(*_controller);
}

// Title, leading blanks, cells and legend are read from the controller in one go, so that they
// describe the same month.
void DesktopCalendarScreen::renderMonth() {
    const QDate month = _controller->displayedMonth();
    _title->setText(calendar_text::monthTitle(month));
    _grid->setContent(gridViewOf(_controller->gridView()), calendarLeadingBlanks(month), _controller->cells());
    _legend->setShowsBudget(_controller->legendShowsBudget());
}

void DesktopCalendarScreen::openExpense(qint64 id) {
    // The detail route opens the expense in the side panel over this tab.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(QStringLiteral("/expense/") + QString::number(id));
}

// An id "a?b" gives "/income/edit/a%3Fb". The encoded bytes are plain ASCII, so reading them as
// Latin-1 loses nothing.
void DesktopCalendarScreen::openIncome(const QString& id) {
    // The id comes from a row: encoded, a "?" or "#" in it cannot turn into a query.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(QStringLiteral("/income/edit/") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

QCoro::Task<> DesktopCalendarScreen::confirmDeleteExpense(qint64 id) {
    // The screen can be destroyed while the dialog is open, and the coroutine would still resume;
    // this pointer turns null in that case.
    QPointer<DesktopCalendarScreen> self(this);
    const std::optional<bool> answer = co_await DeleteConfirmDialog::show(
        this, calendar_text::remove.current(), calendar_text::deleteQuestion.current(), calendar_text::cancel.current(),
        calendar_text::remove.current());
    // The order matters: _controller is a member, so it may be read only once self is known to be
    // alive. A dialog closed without an answer gives an empty optional, which differs from true
    // and ends here just as a "no" does.
    if (!self || answer != true || !_controller) co_return;
    if (!_controller->deleteExpense(id)) log::warning(kDesktopCalendarTag, QStringLiteral("expense %1 was not deleted").arg(id));
}

}  // namespace quillet
