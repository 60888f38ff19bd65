/*
 * Runs the statistics tab: a header with the ledger chooser, the entry type switch and the period
 * controls above a single body. The first showEvent() calls build(), which creates the header,
 * starts listening to the providers and ends in rebuild(). Later clicks, provider changes and
 * rises of the data version lead back to rebuild(), which resolves the range, updates the header
 * and lets renderBody() keep or replace the body. Personal statistics take mode and period from
 * providers, while shared ones are monthly and use the month stored in the wrapper. Handlers for
 * the personal period write provider state and leave the redraw to the listeners.
 */
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"

#include "base/fire_and_forget.h"
#include "core/shell/shell_providers.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "features/stats/domain/stats_period_label.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/calendar_month_selector.h"
#include "features/stats/presentation/desktop/desktop_income_stats_content.h"
#include "features/stats/presentation/desktop/desktop_period_income_stats_content.h"
#include "features/stats/presentation/desktop/desktop_period_stats_content.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_content.h"
#include "features/stats/presentation/desktop/stats_header_parts.h"
#include "features/stats/presentation/desktop/stats_step_keys.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "features/stats/presentation/widgets/custom_period_dialog.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/entry_type_segmented_style.h"
#include "widgets/icon_tool_button.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QColor kStatsHeaderTextLight = QColor::fromRgba(0xFF111817);
// The label's maximum width and the width that fitPeriodLabel() aims at are this one value, so a
// text that was made to fit is not cut.
constexpr int kPeriodLabelMaxWidth = 220;
const StatsPeriodMode kStatsMenuModes[] = {StatsPeriodMode::weekly, StatsPeriodMode::monthly, StatsPeriodMode::yearly,
                                           StatsPeriodMode::custom};

// The label box of the navigator: a tap counts only while it is tappable
// (a custom range, which the tap lets the user change).
class StatsPeriodLabelBox : public QFrame {
public:
    StatsPeriodLabelBox(std::function<void()> onTap, QWidget* parent) : QFrame(parent), _onTap(std::move(onTap)) {}
    void setTappable(bool tappable) {
        _tappable = tappable;
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release has to happen inside the box, so a press that is dragged off it does
        // nothing.
        if (_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            _onTap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
    bool _tappable = false;
};

// 14 px unless the text is wider than the box allows: then smaller until it fits.
void fitPeriodLabel(QLabel* label, const QString& text) {
    // The size follows from the text alone; setting the font again would
    // lay the header out anew.
    if (label->text() == text) return;
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    // A text 240 px wide at size 14 would be about 223 at 13 and 206 at 12, so the loop stops at
    // 12.
    int size = 14;
    for (; size > 8; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= kPeriodLabelMaxWidth) break;
    }
    // If even 9 is too wide, the loop ends with size 8 not yet set on the font; this line applies
    // it, whether or not the text fits.
    font.setPixelSize(size);
    label->setFont(font);
    label->setText(text);
}

StatsPeriodRange resolvedPersonalRange(ProviderContainer& container, StatsPeriodMode mode, const QDateTime& now) {
    // A custom range has no anchor provider, so it is resolved without an anchor, from the stored
    // custom range that is passed along for every mode.
    const StateProvider<std::optional<QDateTime>>* holder = DesktopStatsWrapper::anchorProviderFor(mode);
    const std::optional<QDateTime> anchor = holder ? container.read(*holder) : std::nullopt;
    return StatsPeriodService::resolve(mode, anchor, now, container.read(statsCustomRangeProvider));
}

std::optional<LedgerDateSpan> dataSpanOf(const AsyncValue<std::optional<LedgerDateSpan>>& state) {
    // A span that is being reloaded counts as unknown even if an older value is at hand. Callers
    // cannot tell this from a loaded but empty span.
    if (state.isLoading || !state.hasValue()) return std::nullopt;
    return *state;
}

}  // namespace

DesktopStatsWrapper::DesktopStatsWrapper(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopStatsWrapper"));
    // The shared ledger's month starts at today's; the header and body wait for the first show.
    const QDate today = Clock::current().today();
    _selectedYear = today.year();
    _selectedMonth = today.month();
}

// Null means that the mode cannot be stepped or reset, which callers have to check. The pointers
// refer to the global providers, so nobody owns the result.
const StateProvider<std::optional<QDateTime>>* DesktopStatsWrapper::anchorProviderFor(StatsPeriodMode mode) {
    switch (mode) {
        case StatsPeriodMode::weekly: return &statsWeeklyAnchorProvider;
        case StatsPeriodMode::monthly: return &statsMonthlyAnchorProvider;
        case StatsPeriodMode::yearly: return &statsYearlyAnchorProvider;
        case StatsPeriodMode::custom: break;
    }
    return nullptr;
}

// A step from 5 to 6 counts as a rise; an equal or lower version does not, nor does the first one,
// which has nothing to be compared with.
bool DesktopStatsWrapper::raisesRefreshSeed(std::optional<int> previous, int next) { return previous && *previous < next; }

DesktopStatsWrapper::~DesktopStatsWrapper() = default;

void DesktopStatsWrapper::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Built when first shown, so that start-up reads no statistics for a tab
    // nobody looks at.
    if (!_column) {
        build();
        // No reload can be pending here, because onDataVersion() is first registered in build().
        return;
    }
    // However many changes came while the page was hidden, they add up to one step of the seed and
    // one reload.
    if (_reloadPending) {
        _reloadPending = false;
        ++_refreshSeed;
        rebuild();
    }
}

void DesktopStatsWrapper::build() {
    // A set column is the sign that the tab has been built, which showEvent() and rebuild() both
    // test.
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(24, 24, 24, 24);
    _column->setSpacing(20);
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    _ledgerChooser = new ScopedLedgerDropdownChip(_container, this);
    header->addWidget(_ledgerChooser);
    _entrySwitch = buildEntryTypeSwitch();
    header->addWidget(_entrySwitch);
    header->addStretch(1);
    // The month selector serves shared ledgers and the period navigator personal ones; rebuild()
    // shows one of the two.
    _monthSelector = new CalendarMonthSelector(_selectedYear, _selectedMonth,
                                               [this](int year, int month) { changeSelectedMonth(year, month); }, this);
    header->addWidget(_monthSelector);
    _periodNav = buildPeriodNav();
    // This needs the two arrow buttons, which buildPeriodNav() has just created.
    new StatsStepKeys(_periodNav, _previous, _next);
    header->addWidget(_periodNav);
    header->addSpacing(12);
    _modeMenu = buildPeriodModeMenu();
    header->addWidget(_modeMenu);
    _column->addLayout(header);

    // The version is read before listening starts. Without a known value, raisesRefreshSeed()
    // would pass over the first rise.
    _knownVersion = _container.read(expenseDataVersionProvider);
    _container.listen(expenseDataVersionProvider, this, [this](const int& version) { onDataVersion(version); });
    // The parameter is generic because the providers below hold values of different types;
    // rebuild() reads them again itself.
    auto again = [this](const auto&) { rebuild(); };
    _container.listen(effectiveLedgerScopeProvider, this, again);
    _container.listen(sharedLedgerAccessProvider, this, again);
    _container.listen(statsPeriodModeProvider, this, again);
    _container.listen(statsWeeklyAnchorProvider, this, again);
    _container.listen(statsMonthlyAnchorProvider, this, again);
    _container.listen(statsYearlyAnchorProvider, this, again);
    _container.listen(statsCustomRangeProvider, this, again);
    _container.listen(statsDataDateRangeProvider, this, again);
    // The first pass comes last, since it touches the header widgets created above.
    rebuild();
}

QWidget* DesktopStatsWrapper::buildEntryTypeSwitch() {
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("desktop_stats_entry_type"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    _entryButtons = new QButtonGroup(holder);
    // Exactly one segment stays checked. Id 0 is expense and id 1 income, which entryTypeSegment()
    // and the click handler rely on.
    _entryButtons->setExclusive(true);
    const QString style = entryTypeSegmentedStyle(palette()).styleSheet();
    const QString texts[] = {tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")),
                             tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income"))};
    for (int id = 0; id < 2; ++id) {
        auto* button = new QPushButton(texts[id], holder);
        button->setObjectName(id == 0 ? QStringLiteral("desktop_stats_entry_expense") : QStringLiteral("desktop_stats_entry_income"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(style);
        // Wide enough for the heavier text of the checked state, so that
        // switching neither clips nor shifts the row.
        QFont heavy = button->font();
        heavy.setWeight(QFont::DemiBold);
        button->setMinimumWidth(QFontMetrics(heavy).horizontalAdvance(texts[id]) + 2 * 16 + 4);
        _entryButtons->addButton(button, id);
        row->addWidget(button);
    }
    _entryButtons->button(0)->setChecked(true);
    // The signal comes from clicks only, so setChecked() in rebuild() does not lead back here.
    connect(_entryButtons, &QButtonGroup::idClicked, this, [this](int id) { changeEntryType(id == 1); });
    return holder;
}

QAbstractButton* DesktopStatsWrapper::entryTypeSegment(bool income) const {
    // Before build() there is no button group, and the result is null.
    return _entryButtons ? _entryButtons->button(income ? 1 : 0) : nullptr;
}

QWidget* DesktopStatsWrapper::buildPeriodNav() {
    const bool dark = AppColors::of(this).isDark;
    const QColor glyph = AppColors::of(this).textPrimary;
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("desktop_stats_period_nav"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The outer lambda may capture by reference because it is used only inside this method. The
    // click handler outlives the method and therefore copies the direction.
    auto arrow = [&](const QString& name, const QString& icon, bool forward) {
        QToolButton* button = iconToolButton(name, icon, glyph, QString(), nav);
        connect(button, &QToolButton::clicked, this, [this, forward] { navigatePeriod(forward); });
        return button;
    };
    _previous = arrow(QStringLiteral("desktop_stats_period_prev"), QStringLiteral("chevron_left"), false);
    row->addWidget(_previous);

    // A click handler cannot wait for a coroutine, so the dialog is started detached. The box
    // passes on taps only while renderPeriodNav() has made it tappable.
    auto* box = new StatsPeriodLabelBox([this] { fireAndForget(openCustomPeriodDialog(), QStringLiteral("StatsTab")); }, nav);
    box->setObjectName(QStringLiteral("desktop_stats_period_label"));
    // The style is built from the object name, which therefore has to be set first.
    box->setStyleSheet(statsHeaderBoxStyle(box->objectName(), dark, QStringLiteral("6px 16px")));
    // renderPeriodNav() casts this pointer back to StatsPeriodLabelBox without a check, so a box
    // of another type must not be stored here.
    _labelBox = box;
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    _periodLabel = new QLabel(box);
    _periodLabel->setObjectName(QStringLiteral("desktop_stats_period_text"));
    _periodLabel->setMaximumWidth(kPeriodLabelMaxWidth);
    _periodLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none; padding: 0;")
                                    .arg(cssColour(dark ? QColor(Qt::white) : kStatsHeaderTextLight)));
    inside->addWidget(_periodLabel);
    _labelArrow = new QLabel(IconFont::glyph(QStringLiteral("arrow_drop_down")), box);
    _labelArrow->setFont(IconFont::font(18));
    _labelArrow->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none; padding: 0;")
                                   .arg(cssColour(AppColors::of(this).textSecondary)));
    inside->addWidget(_labelArrow);
    inside->addSpacing(8);
    _today = statsTodayChip(QStringLiteral("desktop_stats_period_today"), box);
    connect(_today, &QToolButton::clicked, this, &DesktopStatsWrapper::resetToCurrentPeriod);
    inside->addWidget(_today);
    row->addWidget(box);

    _next = arrow(QStringLiteral("desktop_stats_period_next"), QStringLiteral("chevron_right"), true);
    row->addWidget(_next);
    return nav;
}

QToolButton* DesktopStatsWrapper::buildPeriodModeMenu() {
    const bool dark = AppColors::of(this).isDark;
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("desktop_stats_period_mode_menu"));
    button->setToolTip(QString());
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft);  // the arrow after the label
    button->setIcon(IconFont::icon(QStringLiteral("arrow_drop_down"), AppColors::of(this).textSecondary, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(statsHeaderBoxStyle(button->objectName(), dark, QStringLiteral("6px 6px 6px 12px")) +
                          QStringLiteral(" #desktop_stats_period_mode_menu { font-size: 14px; font-weight: 600; color: %1; }"
                                         " #desktop_stats_period_mode_menu::menu-indicator { image: none; width: 0; }")
                              .arg(cssColour(dark ? QColor(Qt::white) : kStatsHeaderTextLight)));
    _modeEntries = new QMenu(button);
    _modeEntries->setObjectName(QStringLiteral("desktop_stats_period_mode_entries"));
    for (StatsPeriodMode mode : kStatsMenuModes) {
        QAction* action = _modeEntries->addAction(periodModeLabel(mode));
        // rebuild() finds the entry of the current mode by this name, so both places must compose
        // it in the same way.
        action->setObjectName(QStringLiteral("desktop_stats_period_mode_") + statsPeriodModeName(mode));
        action->setCheckable(true);
        // The signal is sent when an entry is activated, not when rebuild() sets its check mark,
        // so updating the menu changes no mode.
        connect(action, &QAction::triggered, this, [this, mode] { onPeriodModeSelected(mode); });
    }
    button->setMenu(_modeEntries);
    return button;
}

QString DesktopStatsWrapper::periodModeLabel(StatsPeriodMode mode) {
    switch (mode) {
        case StatsPeriodMode::weekly: return tr3(QStringLiteral("주간"), QStringLiteral("週間"), QStringLiteral("Weekly"));
        case StatsPeriodMode::monthly: return tr3(QStringLiteral("월간"), QStringLiteral("月間"), QStringLiteral("Monthly"));
        case StatsPeriodMode::yearly: return tr3(QStringLiteral("연간"), QStringLiteral("年間"), QStringLiteral("Yearly"));
        case StatsPeriodMode::custom: break;
    }
    // The custom mode leaves the switch and takes its label here.
    return tr3(QStringLiteral("기간 설정"), QStringLiteral("期間指定"), QStringLiteral("Custom range"));
}

QString DesktopStatsWrapper::periodModeAnalyticsName(StatsPeriodMode mode) {
    // Only the custom mode gets a fixed name for the log; object names and body keys go on using
    // statsPeriodModeName().
    return mode == StatsPeriodMode::custom ? QStringLiteral("custom_range") : statsPeriodModeName(mode);
}

// Two ranges share a key, and so a body, when mode, start and effective end all agree. An end that
// moves on gives a new key.
QString DesktopStatsWrapper::periodTreeKey(const StatsPeriodRange& range) {
    // Milliseconds are whole in QDateTime, so no rounding is left to do.
    return statsPeriodModeName(range.mode()) + QLatin1Char('-') + QString::number(range.start().toMSecsSinceEpoch()) +
           QLatin1Char('-') + QString::number(range.effectiveEnd().toMSecsSinceEpoch());
}

QString DesktopStatsWrapper::bodyKey() const {
    // A shared ledger's gate stays in place while its content changes, so the content's name is
    // the more exact key. Without content the gate's own key stands.
    if (auto* gate = dynamic_cast<SharedLedgerGate*>(_body)) return gate->content() ? gate->content()->objectName() : _bodyKey;
    return _bodyKey;
}

void DesktopStatsWrapper::onDataVersion(int version) {
    // The comparison needs the old version, so it comes before the new one is stored. A fall is
    // remembered too, and the next rise is measured from there.
    const bool rose = raisesRefreshSeed(_knownVersion, version);
    _knownVersion = version;
    if (!rose) return;
    // A hidden page counts the change when it is shown again.
    if (!isVisible()) {
        // The seed stays as it is for now; showEvent() raises it.
        _reloadPending = true;
        return;
    }
    // Every rise of one turn (a save can raise the version more than once)
    // is one reload, on the next turn.
    if (_reloadScheduled) return;
    _reloadScheduled = true;
    // If the version goes from 7 to 8 and 9 in one turn, the second call returns above and the
    // seed rises by one. Naming this object as the context drops the timer if the wrapper is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        _reloadScheduled = false;
        // The page may have been hidden since the timer was set, so its visibility is tested
        // again.
        if (!isVisible()) {
            _reloadPending = true;
            return;
        }
        ++_refreshSeed;
        rebuild();
    });
}

void DesktopStatsWrapper::changeEntryType(bool income) {
    const bool shared = _container.read(effectiveLedgerScopeProvider) == LedgerScope::shared;
    AnalyticsService::instance().logStatsEntryTypeChanged(income ? QStringLiteral("income") : QStringLiteral("expense"),
                                                          shared ? QStringLiteral("shared") : QStringLiteral("personal"));
    // The field has to change before rebuild(), which chooses the body and the checked segment by
    // it.
    _showIncome = income;
    rebuild();
}

void DesktopStatsWrapper::changeSelectedMonth(int year, int month) {
    AnalyticsService::instance().logStatsMonthChanged(year, month);
    // This month belongs to the wrapper and is used for shared ledgers. Personal periods are kept
    // in the anchor providers instead.
    _selectedYear = year;
    _selectedMonth = month;
    rebuild();
}

void DesktopStatsWrapper::onPeriodModeSelected(StatsPeriodMode mode) {
    const StatsPeriodMode current = _container.read(statsPeriodModeProvider);
    // Choosing the custom entry opens the dialog even when that mode is already active, so the
    // range can be changed. The mode itself is set only once a range has been chosen.
    if (mode == StatsPeriodMode::custom) {
        fireAndForget(openCustomPeriodDialog(), QStringLiteral("StatsTab"));
        return;
    }
    if (mode == current) return;
    // The listener on this provider brings about the redraw, so rebuild() is not called here.
    _container.setState(statsPeriodModeProvider, mode);
    AnalyticsService::instance().logStatsPeriodChanged(periodModeAnalyticsName(current), periodModeAnalyticsName(mode));
}

QCoro::Task<void> DesktopStatsWrapper::openCustomPeriodDialog() {
    // The tab can be destroyed during either wait below, so the pointer is tested after each one
    // before a member is used.
    QPointer<DesktopStatsWrapper> self(this);
    std::optional<LedgerDateSpan> span;
    try {
        span = co_await _container.future(statsDataDateRangeProvider);
    } catch (...) {
        span.reset();  // an unreadable data range offers no earliest day
    }
    if (!self) co_return;
    const std::optional<QDateTime> earliest = span ? std::optional(span->minDate) : std::nullopt;
    // The dialog receives the present custom range along with the earliest day and the current
    // time.
    const std::optional<StatsDateRange> chosen = co_await showStatsCustomPeriodDialog(
        this, earliest, _container.read(statsCustomRangeProvider), Clock::current().now());
    // A dialog closed without a choice leaves both range and mode untouched.
    if (!self || !chosen) co_return;
    // The mode is read after the dialog, because it may have changed while that was open, and
    // before it is overwritten below.
    const StatsPeriodMode remembered = _container.read(statsPeriodModeProvider);
    // The range is stored before the mode, so a rebuild() for the custom mode already finds the
    // new range.
    _container.setState(statsCustomRangeProvider, chosen);
    _container.setState(statsPeriodModeProvider, StatsPeriodMode::custom);
    // A new range within the custom mode is no change of mode and is not logged as one.
    if (remembered != StatsPeriodMode::custom)
        AnalyticsService::instance().logStatsPeriodChanged(periodModeAnalyticsName(remembered), periodModeAnalyticsName(StatsPeriodMode::custom));
}

void DesktopStatsWrapper::navigatePeriod(bool forward) {
    // The range is empty for a shared ledger and before the first build; there is nothing to step
    // from then.
    if (!_range) return;
    const StatsPeriodMode mode = _range->mode();
    const StateProvider<std::optional<QDateTime>>* holder = anchorProviderFor(mode);
    if (!holder) return;
    std::optional<QDateTime> anchor;
    if (forward) {
        // The step starts from the start of the range on display, not from the stored anchor,
        // which may be empty.
        anchor = StatsPeriodService::nextAnchor(mode, _range->start(), Clock::current().now());
    } else if (const Result<QDateTime> previous = StatsPeriodService::previousAnchor(mode, _range->start()); previous.isSuccess()) {
        anchor = previous.value();
    }
    // Without a later period, or when the earlier one cannot be worked out, the state stays as it
    // is and nothing is logged.
    if (!anchor) return;
    if (mode == StatsPeriodMode::monthly) AnalyticsService::instance().logStatsMonthChanged(anchor->date().year(), anchor->date().month());
    // Writing the anchor of this mode leaves those of the other modes alone, so each mode keeps
    // its own place.
    _container.setState(*holder, anchor);
}

void DesktopStatsWrapper::resetToCurrentPeriod() {
    if (!_range) return;
    const StatsPeriodMode mode = _range->mode();
    const StateProvider<std::optional<QDateTime>>* holder = anchorProviderFor(mode);
    if (!holder) return;
    if (mode == StatsPeriodMode::monthly) {
        const QDate today = Clock::current().today();
        AnalyticsService::instance().logStatsMonthChanged(today.year(), today.month());
    }
    // The anchor is emptied instead of being set to today. Each later rebuild() then resolves the
    // period from the clock alone and is not tied to the day of the click.
    _container.setState(*holder, std::optional<QDateTime>());
}

void DesktopStatsWrapper::rebuild() {
    // Work done below may set off a listener that calls this method again. Such a nested call is
    // dropped, not queued.
    if (!_column || _rebuilding) return;
    _rebuilding = true;
    const bool shared = _container.read(effectiveLedgerScopeProvider) == LedgerScope::shared;
    // A shared ledger is always shown by month. The stored mode is left alone and applies again
    // once the personal ledger returns.
    const StatsPeriodMode mode = shared ? StatsPeriodMode::monthly : _container.read(statsPeriodModeProvider);
    _range = shared ? std::nullopt : std::optional(resolvedPersonalRange(_container, mode, Clock::current().now()));
    if (shared) {
        // Forgetting the last personal inputs makes the return from a shared ledger render in
        // full, even if the period is the same as before.
        _renderedPersonal.reset();
    } else {
        // These are the inputs on which the personal page depends. Income takes seed 0, so when
        // the seed goes from 3 to 4 the inputs stay equal and the income body is left alone. Day
        // and language are included because either can change the page while the range stays the
        // same.
        PersonalInputs inputs{*_range, _showIncome, _showIncome ? 0 : _refreshSeed, dataSpanOf(_container.read(statsDataDateRangeProvider)),
                              Clock::current().today(), _selectedYear, _selectedMonth, currentLanguage()};
        if (_renderedPersonal == inputs) {
            // The flag has to be released on this way out as well, or each later call would be
            // refused.
            _rebuilding = false;
            return;
        }
        _renderedPersonal = std::move(inputs);
    }

    // For a shared ledger the switch appears only when the gate shows its ready state; a personal
    // ledger always has it.
    _entrySwitch->setVisible(!shared || sharedLedgerGateShowsReady(_container.read(sharedLedgerAccessProvider)));
    if (QAbstractButton* segment = entryTypeSegment(_showIncome)) segment->setChecked(true);
    _monthSelector->setVisible(shared);
    _monthSelector->setMonth(_selectedYear, _selectedMonth);
    _periodNav->setVisible(!shared);
    _modeMenu->setVisible(!shared);
    // With a shared ledger there is no range and the navigator is hidden, so its old contents may
    // stay.
    if (_range) renderPeriodNav(*_range);
    _modeMenu->setText(periodModeLabel(mode));
    for (QAction* action : _modeEntries->actions()) {
        const bool current = action->objectName() == QStringLiteral("desktop_stats_period_mode_") + statsPeriodModeName(mode);
        action->setChecked(current);
    }
    renderBody(shared, mode);
    _rebuilding = false;
}

void DesktopStatsWrapper::renderPeriodNav(const StatsPeriodRange& range) {
    const bool isCustom = range.mode() == StatsPeriodMode::custom;
    const std::optional<LedgerDateSpan> span = dataSpanOf(_container.read(statsDataDateRangeProvider));
    // While the span of the data is unknown, the way back is closed; the listener on the span
    // opens it when the value arrives.
    const bool canGoPrevious =
        !isCustom && span && StatsPeriodService::canGoPrevious(range.mode(), range.start(), span->minDate);
    // One value settles two things: a later period enables the forward arrow, and it also means
    // that the shown period is not the latest, which calls for the today chip.
    const std::optional<QDateTime> next =
        isCustom ? std::nullopt : StatsPeriodService::nextAnchor(range.mode(), range.start(), Clock::current().now());
    static_cast<StatsPeriodLabelBox*>(_labelBox)->setTappable(isCustom);
    fitPeriodLabel(_periodLabel, formatStatsPeriodLabel(range));
    _labelArrow->setVisible(isCustom);
    _today->setVisible(!isCustom && next.has_value());
    _previous->setVisible(!isCustom);
    _next->setVisible(!isCustom);
    _previous->setEnabled(canGoPrevious);
    _next->setEnabled(next.has_value());
    const bool monthly = range.mode() == StatsPeriodMode::monthly;
    _previous->setToolTip(monthly ? tr3(QStringLiteral("이전 달"), QStringLiteral("前月"), QStringLiteral("Previous month"))
                                  : tr3(QStringLiteral("이전 기간"), QStringLiteral("前の期間"), QStringLiteral("Previous period")));
    _next->setToolTip(monthly ? tr3(QStringLiteral("다음 달"), QStringLiteral("翌月"), QStringLiteral("Next month"))
                              : tr3(QStringLiteral("다음 기간"), QStringLiteral("次の期間"), QStringLiteral("Next period")));
}

void DesktopStatsWrapper::replaceBody(QWidget* body, const QString& key) {
    if (_body) {
        _column->removeWidget(_body);
        // The old body may be deep in its own event handling, so it is hidden at once and deleted
        // by the event loop later.
        _body->hide();
        _body->deleteLater();
    }
    _body = body;
    _bodyKey = key;
    // The key is kept both as the object name and in the field that renderBody() compares.
    _body->setObjectName(key);
    _column->addWidget(_body, 1);
}

// Called from rebuild() after the range has been set. Each branch first tries to update the
// present body, which keeps its state, and creates a new one only when the kind or the key
// differs.
void DesktopStatsWrapper::renderBody(bool shared, StatsPeriodMode mode) {
    if (shared) {
        if (auto* gate = dynamic_cast<SharedLedgerGate*>(_body)) {
            // Another month of the same group and entry type keeps the body.
            auto* content = dynamic_cast<LedgerStatsContent*>(gate->content());
            // The key holds group and entry type but no month. A new month therefore only moves
            // the range, while another group or entry type makes the gate build its content again.
            if (content && content->objectName() == sharedContentKey()) {
                content->setRange(StatsPeriodService::resolve(StatsPeriodMode::monthly, QDate(_selectedYear, _selectedMonth, 1).startOfDay(),
                                                              Clock::current().now()));
            } else if (content) {
                gate->rebuild();
            }
            // A gate without such content shows a state of its own, and there is nothing to update
            // here.
            return;
        }
        auto* gate = new SharedLedgerGate(
            _container, tr3(QStringLiteral("가계부 통계"), QStringLiteral("家計簿統計"), QStringLiteral("Ledger stats")),
            [this](const SharedLedgerAccessReady& ready, QWidget* parent) { return sharedBody(ready, parent); }, this);
        replaceBody(gate, QStringLiteral("desktop-shared-stats"));
        return;
    }
    // Only a shared ledger leaves the range empty, and that case has returned above.
    const StatsPeriodRange& range = *_range;
    const int year = range.start().date().year();
    const int month = range.start().date().month();
    if (_showIncome && mode == StatsPeriodMode::monthly) {
        // The type of the body is enough to recognise it, since one monthly body serves all months
        // and takes the new one here.
        if (auto* body = dynamic_cast<DesktopIncomeStatsContent*>(_body)) {
            body->setMonth(year, month);
            return;
        }
        replaceBody(new DesktopIncomeStatsContent(_container, year, month, _navigator, this), QStringLiteral("desktop-monthly-income"));
        return;
    }
    if (!_showIncome && mode == StatsPeriodMode::monthly) {
        if (auto* body = dynamic_cast<DesktopPersonalStatsContent*>(_body)) {
            // This call carries a new month as well as a mere new seed; the body works out which
            // parts have to change.
            body->setPeriod(range, _refreshSeed);
            return;
        }
        replaceBody(new DesktopPersonalStatsContent(_container, range, _refreshSeed, _navigator, this),
                    QStringLiteral("desktop-monthly-expense"));
        return;
    }
    // For these modes the period is part of the key, so stepping to another week replaces the
    // body. The seed is left out and handed over separately.
    const QString key = (_showIncome ? QStringLiteral("desktop-period-income-") : QStringLiteral("desktop-period-expense-")) +
                        periodTreeKey(range);
    if (key == _bodyKey) {
        // The cast fails for the income body, which takes no seed and is kept unchanged.
        if (auto* body = dynamic_cast<DesktopPeriodStatsContent*>(_body)) body->setReloadCounter(_refreshSeed);
        return;
    }
    if (_showIncome) {
        replaceBody(new DesktopPeriodIncomeStatsContent(_container, range, _navigator, this), key);
    } else {
        replaceBody(new DesktopPeriodStatsContent(_container, range, _refreshSeed, _navigator, this), key);
    }
}

QString DesktopStatsWrapper::sharedContentKey() const {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    // The pointer reaches into the local copy, which must stay alive until the key has been made.
    const auto* ready = access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
    // The empty key matches no content made by sharedBody(), so renderBody() has the gate build
    // again.
    if (!ready) return QString();
    return sharedContentKey(*ready);
}

QString DesktopStatsWrapper::sharedContentKey(const SharedLedgerAccessReady& ready) const {
    const QString groupId = ready.selectedGroup.id;
    // For a group with the id g1 the key is desktop-shared-stats-g1- followed by the name of the
    // entry type.
    return QStringLiteral("desktop-shared-stats-") + groupId + QLatin1Char('-') +
           statsEntryTypeName(_showIncome ? StatsEntryType::income : StatsEntryType::expense);
}

QWidget* DesktopStatsWrapper::sharedBody(const SharedLedgerAccessReady& ready, QWidget* parent) {
    const LedgerRef ledger = LedgerRef::shared(ready.selectedGroup.id);
    // The range is resolved from the first day of the selected month, exactly as in renderBody(),
    // so new content and a moved range agree.
    const StatsPeriodRange range = StatsPeriodService::resolve(
        StatsPeriodMode::monthly, QDate(_selectedYear, _selectedMonth, 1).startOfDay(), Clock::current().now());
    auto* content = new LedgerStatsContent(_container, ledger, range, StatsPeriodMode::monthly,
                                           _showIncome ? StatsEntryType::income : StatsEntryType::expense, _navigator, parent);
    // renderBody() compares this name with the current key, so content without it would be built
    // again on each pass.
    content->setObjectName(sharedContentKey(ready));
    return content;
}

}  // namespace quillet
