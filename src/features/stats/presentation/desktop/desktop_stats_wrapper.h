#pragma once

#include "features/expense/domain/expense_aggregates.h"
#include "features/stats/domain/stats_period_mode.h"
#include "features/stats/domain/stats_period_range.h"
#include "l10n/app_language.h"
#include "platform/state/provider.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CalendarMonthSelector;
class Navigator;
class ProviderContainer;
class ScopedLedgerDropdownChip;
class SharedLedgerGate;
struct SharedLedgerAccessReady;

// The statistics tab: the ledger chooser, the expense / income switch and,
// for the personal ledger, the period navigator and the period-mode menu
// (for a shared ledger a month selector), above one body picked by ledger,
// entry type and mode. A body's view key names what it shows: a new key
// makes a new body, so in the monthly mode one body follows the months
// while every other period gets a body of its own. The page follows the
// data version by itself.
class DesktopStatsWrapper : public QWidget {
public:
    explicit DesktopStatsWrapper(ProviderContainer& container, Navigator* navigator = nullptr, QWidget* parent = nullptr);
    ~DesktopStatsWrapper() override;

    QWidget* body() const { return _body; }
    QString bodyKey() const;
    // The personal period shown; none in the shared scope.
    std::optional<StatsPeriodRange> range() const { return _range; }
    // Raised by one each time the expense data version rises; the personal
    // expense bodies reload when it changes.
    int refreshSeed() const { return _refreshSeed; }
    bool showIncome() const { return _showIncome; }

    ScopedLedgerDropdownChip* ledgerChooser() const { return _ledgerChooser; }
    QWidget* entryTypeSwitch() const { return _entrySwitch; }
    QAbstractButton* entryTypeSegment(bool income) const;
    QWidget* periodNavigator() const { return _periodNav; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QWidget* periodLabelBox() const { return _labelBox; }
    QLabel* periodLabel() const { return _periodLabel; }
    QToolButton* todayChip() const { return _today; }
    QToolButton* periodModeMenu() const { return _modeMenu; }
    CalendarMonthSelector* monthSelector() const { return _monthSelector; }

    // The header's handlers.
    void changeEntryType(bool income);
    void onPeriodModeSelected(StatsPeriodMode mode);
    QCoro::Task<void> openCustomPeriodDialog();
    void changeSelectedMonth(int year, int month);
    void navigatePeriod(bool forward);
    void resetToCurrentPeriod();

    // The holder of a mode's anchor; none for the custom mode.
    static const StateProvider<std::optional<QDateTime>>* anchorProviderFor(StatsPeriodMode mode);
    // Only a rise from a known version reloads.
    static bool raisesRefreshSeed(std::optional<int> previous, int next);
    static QString periodModeLabel(StatsPeriodMode mode);
    static QString periodModeAnalyticsName(StatsPeriodMode mode);
    // mode-startMs-effectiveEndMs: two ranges of one key are the same period.
    static QString periodTreeKey(const StatsPeriodRange& range);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildEntryTypeSwitch();
    QWidget* buildPeriodNav();
    QToolButton* buildPeriodModeMenu();
    void onDataVersion(int version);
    void rebuild();
    void renderPeriodNav(const StatsPeriodRange& range);
    void renderBody(bool shared, StatsPeriodMode mode);
    QWidget* sharedBody(const SharedLedgerAccessReady& ready, QWidget* parent);
    QString sharedContentKey() const;
    QString sharedContentKey(const SharedLedgerAccessReady& ready) const;
    void replaceBody(QWidget* body, const QString& key);

    // What a personal header and body were last rendered from: the watched
    // states report again unchanged several times a save (the data span
    // going through loading, each input it follows), and the same inputs
    // render the same page.
    struct PersonalInputs {
        StatsPeriodRange range;
        bool showIncome = false;
        int bodySeed = 0;  // only the expense bodies follow the seed
        std::optional<ExpenseDateRange> dataSpan;
        QDate today;        // whether the next period has begun
        int selectedYear = 0;
        int selectedMonth = 0;
        AppLanguage language = AppLanguage::Korean;
        bool operator==(const PersonalInputs&) const = default;
    };

    ProviderContainer& _container;
    Navigator* _navigator;
    int _selectedYear;
    int _selectedMonth;
    int _refreshSeed = 0;
    bool _showIncome = false;
    std::optional<int> _knownVersion;
    bool _reloadPending = false;
    bool _reloadScheduled = false;
    bool _rebuilding = false;
    std::optional<StatsPeriodRange> _range;
    std::optional<PersonalInputs> _renderedPersonal;

    QVBoxLayout* _column = nullptr;
    ScopedLedgerDropdownChip* _ledgerChooser = nullptr;
    QWidget* _entrySwitch = nullptr;
    QButtonGroup* _entryButtons = nullptr;
    QWidget* _periodNav = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
    QWidget* _labelBox = nullptr;
    QLabel* _periodLabel = nullptr;
    QLabel* _labelArrow = nullptr;
    QToolButton* _today = nullptr;
    QToolButton* _modeMenu = nullptr;
    QMenu* _modeEntries = nullptr;
    CalendarMonthSelector* _monthSelector = nullptr;
    QWidget* _body = nullptr;
    QString _bodyKey;
};

}  // namespace quillet
