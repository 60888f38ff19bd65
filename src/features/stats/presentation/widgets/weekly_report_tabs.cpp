/*
 * Shows a month's weeks of spending as tabs over a single week view, or a message while there are
 * none to show. A subscription for the current ledger and month delivers loading, error and data
 * states to one render function, which picks the page of the stack and sets the widget's height.
 * The state on show is remembered: it decides whether a reload may replace the page and which
 * background is painted. Choosing a tab hands its week to the view, and choosing a day opens the
 * expense search for that date.
 */
#include "features/stats/presentation/widgets/weekly_report_tabs.h"

#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/stats/presentation/weekly_expense_data_providers.h"
#include "features/stats/presentation/widgets/weekly_report_week_view.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"
#include "widgets/progress_spinner.h"
#include "widgets/row_painting.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The card of the tabs: a surface with one soft shadow.
class WeeklyReportCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(path, SchemeColors::of(this).surface);
    }
};

}  // namespace

WeeklyReportTabs::WeeklyReportTabs(ProviderContainer& container, QDateTime month, LedgerRef ledger, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _month(std::move(month)), _ledger(std::move(ledger)), _navigator(navigator) {
    setObjectName(QStringLiteral("weekly_report_tabs"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 0);
    auto* holder = new QWidget(this);
    _stack = new QStackedLayout(holder);
    outer->addWidget(holder);

    // The first widget added to a stacked layout becomes its current page, so the message box is
    // in front until weeks arrive.
    _messageBox = new QWidget(holder);
    auto* messageLayout = new QVBoxLayout(_messageBox);
    _message = new QLabel(_messageBox);
    _message->setObjectName(QStringLiteral("weekly_report_message"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(_message);
    auto* spinner = new ProgressSpinner(28, _messageBox);
    spinner->setObjectName(QStringLiteral("weekly_report_progress"));
    messageLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(_messageBox);

    _card = new WeeklyReportCard(holder);
    // The effect works from what the card paints, so the shadow follows the rounded corners.
    auto* shadow = new QGraphicsDropShadowEffect(_card);
    shadow->setColor(QColor(0, 0, 0, 20));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(8);
    _card->setGraphicsEffect(shadow);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    _tabBar = new QTabBar(_card);
    _tabBar->setObjectName(QStringLiteral("weekly_report_tab_bar"));
    _tabBar->setExpanding(true);
    _tabBar->setDrawBase(false);
    _tabBar->setDocumentMode(true);
    const SchemeColors& scheme = SchemeColors::of(this);
    _tabBar->setStyleSheet(QStringLiteral("QTabBar::tab { color: %1; padding: 8px 0; border: none; background: transparent; }"
                                          "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
                               .arg(cssColour(scheme.onSurfaceVariant), cssColour(scheme.primary)));
    cardLayout->addWidget(_tabBar);
    _weekView = new WeeklyReportWeekView(_container.read(currencyFormatterProvider), [this](const QDate& day) { navigateToDate(day); }, _card);
    _weekView->setFixedHeight(220);
    cardLayout->addWidget(_weekView);
    _stack->addWidget(_card);
    connect(_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // A tab bar reports -1 when it has no current tab, and that must not be used to index the
        // weeks.
        if (index < 0 || index >= _weeks.size()) return;
        _selectedIndex = index;
        _weekView->setWeek(_weeks.at(index));
    });
    // Comes last because the subscription fires immediately, and render() needs the widgets built
    // above.
    watch();
}

void WeeklyReportTabs::setMonth(const QDateTime& month, const LedgerRef& ledger) {
    // An unchanged month and ledger keep the running subscription and what is on screen.
    if (month == _month && ledger == _ledger) return;
    _month = month;
    _ledger = ledger;
    watch();
}

void WeeklyReportTabs::watch() {
    // The old subscription ends first, so results for the previous month or ledger no longer reach
    // render().
    _subscription.cancel();
    const auto& provider = ledgerWeeklyExpenseDataProvider(LedgerWeeklyExpenseKey{_ledger, _month});
    _subscription = _container.listen(
        provider, this, [this](const AsyncValue<QList<WeeklyExpenseData>>& state) { render(state); }, /*fireImmediately=*/true);
}

void WeeklyReportTabs::render(const AsyncValue<QList<WeeklyExpenseData>>& state) {
    // A reload keeps the weeks on screen; a failed reload too, when it has some.
    if (!state.hasValue() && !state.hasError()) {
        if (_shown != Shown::weeks) showMessage(Shown::loading, QString(), 200);
        return;
    }
    if (!state.hasValue()) {
        showMessage(Shown::error, tr3(QStringLiteral("데이터 로드 실패"), QStringLiteral("データの読み込みに失敗しました"),
                                      QStringLiteral("Failed to load data")),
                    200);
        return;
    }
    _weeks = *state;
    if (_weeks.isEmpty()) {
        showMessage(Shown::empty, tr3(QStringLiteral("데이터가 없습니다"), QStringLiteral("データがありません"), QStringLiteral("No data available")),
                    100);
        return;
    }
    // The tabs are rebuilt only when the number of weeks changes, so a reload with the same number
    // keeps the chosen tab. On a rebuild the week that holds today is chosen; if none does, the
    // earlier index stays and initTabs() brings it into range.
    if (_tabBar->count() != _weeks.size()) {
        const QDate today = Clock::current().today();
        for (int i = 0; i < _weeks.size(); ++i) {
            bool holdsToday = false;
            for (const DailyExpense& day : _weeks.at(i).days) holdsToday = holdsToday || day.date.date() == today;
            if (holdsToday) {
                _selectedIndex = i;
                break;
            }
        }
        initTabs(int(_weeks.size()));
    }
    // Runs on each delivery because initTabs() adds tabs without text, and kept tabs may now stand
    // for other weeks.
    for (int i = 0; i < _weeks.size(); ++i) _tabBar->setTabText(i, weeklyReportWeekLabel(_weeks.at(i).weekNumber));
    // The view is set directly, since initTabs() blocks the signal that would otherwise do it.
    _weekView->setWeek(_weeks.at(std::clamp(_selectedIndex, 0, int(_weeks.size()) - 1)));
    _shown = Shown::weeks;
    // The 220 has to match the fixed height given to the week view in the constructor. The tab
    // texts are set before this, as the size hint depends on them.
    setFixedHeight(_tabBar->sizeHint().height() + 220);
    _stack->setCurrentWidget(_card);
    update();
}

void WeeklyReportTabs::initTabs(int count) {
    // Removing and adding tabs moves the current index, and the connected handler would write
    // those passing values into _selectedIndex, losing the choice made in render().
    const QSignalBlocker quiet(_tabBar);
    while (_tabBar->count() > 0) _tabBar->removeTab(0);
    for (int i = 0; i < count; ++i) _tabBar->addTab(QString());
    // Needs a count of at least 1, or the upper bound would be -1; render() returns earlier when
    // there are no weeks.
    _selectedIndex = std::clamp(_selectedIndex, 0, count - 1);
    _tabBar->setCurrentIndex(_selectedIndex);
}

void WeeklyReportTabs::showMessage(Shown shown, const QString& text, int height) {
    _shown = shown;
    _message->setText(text);
    // Text and spinner share the message box, and one of them is visible at a time: the spinner
    // while loading, the text for an error or an empty month.
    _message->setVisible(shown != Shown::loading);
    _messageBox->findChild<ProgressSpinner*>()->setVisible(shown == Shown::loading);
    const SchemeColors& scheme = SchemeColors::of(this);
    const QColor onError = AppColors::of(this).isDark ? QColor(0xFF, 0xDA, 0xD6) : QColor(0x41, 0x00, 0x02);
    _message->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(cssColour(shown == Shown::error ? onError : scheme.onSurface)));
    setFixedHeight(height);
    _stack->setCurrentWidget(_messageBox);
    // The page may be the same as before while the state differs, and paintEvent() chooses the
    // background from that state.
    update();
}

void WeeklyReportTabs::paintEvent(QPaintEvent*) {
    // With weeks on show the card paints its own surface.
    if (_shown == Shown::weeks) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SchemeColors& scheme = SchemeColors::of(this);
    const QColor errorContainer = AppColors::of(this).isDark ? QColor(0x93, 0x00, 0x0A) : QColor(0xFF, 0xDA, 0xD6);
    QPainterPath path;
    // The 16 px at the sides repeat the margins of the outer layout, so the background lines up
    // with the message box.
    path.addRoundedRect(QRectF(rect()).adjusted(16, 0, -16, 0), 16, 16);
    painter.fillPath(path, _shown == Shown::error ? errorContainer : row_painting::withAlpha(scheme.surfaceContainerHighest, 0.3));
}

QString WeeklyReportTabs::daySearchLink(const QDate& day, const LedgerRef& ledger) {
    // Month and day are written without leading zeros: 5 March 2024 gives year=2024, month=3 and
    // day=5. The ledger's part is appended last so that the search covers the same ledger.
    return QStringLiteral("/expense/search?autoFocus=false&year=%1&month=%2&day=%3").arg(day.year()).arg(day.month()).arg(day.day()) +
           ledgerSearchScopeQuery(ledger);
}

void WeeklyReportTabs::navigateToDate(const QDate& day) {
    // A navigator given to the constructor comes first, then the one found from this widget; with
    // neither, the press does nothing.
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(daySearchLink(day, _ledger));
}

}  // namespace quillet
