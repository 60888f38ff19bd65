// The cycle picker sheet on a budget history of nineteen years (229 monthly
// cycles) with 200 settings rows:
// the time from the cycles' arrival to the first painted list, beside a bare
// baseline in the same run (the same labels put into a plain list widget in a
// plain dialog, painted the same way), and the number of tiles painted when
// the list scrolls. The ratios are printed with their goals.
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_history_entity.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/cycle_picker_list_model.h"
#include "features/stats/presentation/cycle_picker_state.h"
#include "features/stats/presentation/widgets/cycle_picker_bottom_sheet.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "theme/app_theme.h"

#include "bench_support.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

// The repository's cycles read once before the clock starts, so that the
// sheet's timing begins when the list arrives; the rest goes to the real one.
class PreListedBudgets final : public BudgetRepository {
public:
    PreListedBudgets(std::shared_ptr<BudgetRepositoryImpl> real, QList<BudgetCycle> cycles)
        : _real(std::move(real)), _cycles(std::move(cycles)) {}

    Result<QList<BudgetCycle>> listAllCyclesForPicker(const QDateTime&) override { return Success<QList<BudgetCycle>>{_cycles}; }
    Result<std::optional<BudgetEntity>> getCurrent() override { return _real->getCurrent(); }
    Result<BudgetCycle> getCycleAt(const QDateTime& at) override { return _real->getCycleAt(at); }
    Result<BudgetCycle> getCycleForMonth(int year, int month) override { return _real->getCycleForMonth(year, month); }
    Result<qint64> getBudgetForCycle(const BudgetCycle& cycle, const QDateTime& now) override {
        return _real->getBudgetForCycle(cycle, now);
    }
    Result<qint64> getBudgetForMonth(int year, int month) override { return _real->getBudgetForMonth(year, month); }
    Result<QList<BudgetPeriodSettingsEntity>> getPeriodSettingsAsc() override { return _real->getPeriodSettingsAsc(); }
    VoidResult save(const BudgetEntity& budget) override { return _real->save(budget); }
    VoidResult update(const BudgetEntity& budget) override { return _real->update(budget); }
    VoidResult clearBudget() override { return _real->clearBudget(); }
    VoidResult savePeriodSettings(const BudgetPeriodSettingsEntity& settings) override { return _real->savePeriodSettings(settings); }

private:
    std::shared_ptr<BudgetRepositoryImpl> _real;
    QList<BudgetCycle> _cycles;
};

// Forwards to the sheet's own tile delegate and counts the tiles it paints.
class CountingTileDelegate : public QStyledItemDelegate {
public:
    CountingTileDelegate(QAbstractItemDelegate* tiles, QObject* parent) : QStyledItemDelegate(parent), _tiles(tiles) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++painted;
        _tiles->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return _tiles->sizeHint(option, index);
    }
    mutable int painted = 0;

private:
    QAbstractItemDelegate* _tiles;
};

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    const QDateTime first = now.addMonths(-228);
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 25, ?)"),
                {first.toString(Qt::ISODateWithMs)});
    // 200 settings rows spread over the nineteen years the picker lists, each
    // a change of the amount.
    const QDateTime firstSetting = first;
    for (int i = 0; i < 200; ++i) {
        const BudgetHistoryEntity entry{std::nullopt, 3000000 + i * 1000, 25, false, firstSetting.addDays(i * 34)};
        db->insert(QStringLiteral("budget_history"), entry.toMap());
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto real = std::make_shared<BudgetRepositoryImpl>([first] { return std::optional<QDateTime>(first); });
    const QList<BudgetCycle> listed = real->listAllCyclesForPicker(now).value();
    auto budgets = std::make_shared<PreListedBudgets>(real, listed);
    std::printf("%d cycles from %s, 200 history rows\n\n", int(listed.size()), qPrintable(first.date().toString(Qt::ISODate)));

    QWidget host;
    host.resize(1000, 900);
    host.show();
    const QDateTime shownStart = listed.at(listed.size() / 2).start;
    int rows = 0;
    const double sheet = microsPerRun(5, [&] {
        CyclePickerBottomSheet picker(budgets, shownStart, {}, &host);
        picker.open();
        while (picker.state().loading()) QCoreApplication::processEvents();
        rows = picker.list()->model()->rowCount();
        (void)picker.grab();
        picker.reject();
    });

    const double bare = microsPerRun(5, [&] {
        QDialog plain(&host);
        auto* layout = new QVBoxLayout(&plain);
        auto* list = new QListWidget(&plain);
        layout->addWidget(list);
        QList<BudgetCycle> cycles = budgets->listAllCyclesForPicker(now).value();
        std::reverse(cycles.begin(), cycles.end());
        for (const BudgetCycle& cycle : cycles) list->addItem(formatCycleRange(cycle));
        plain.resize(440, 600);
        plain.open();
        QCoreApplication::processEvents();
        (void)plain.grab();
        plain.reject();
    });

    std::printf("%d tiles; goal: under 16000 us from arrival to painted list\n", rows);
    reportRatio("cycle picker sheet, arrival to painted list", sheet, "bare labels in a plain list widget", bare, 2.0);

    // Scrolling paints the tiles in view, never the whole history.
    CyclePickerBottomSheet picker(budgets, shownStart, {}, &host);
    picker.open();
    while (picker.state().loading()) QCoreApplication::processEvents();
    QListView* list = picker.list();
    auto* counting = new CountingTileDelegate(list->itemDelegate(), list);
    list->setItemDelegate(counting);
    (void)picker.grab();
    counting->painted = 0;
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 3);
    (void)list->viewport()->grab();
    const int visible = list->viewport()->height() / std::max(1, list->sizeHintForRow(0)) + 2;
    std::printf("scrolled list painted %d tiles of %d (goal: at most the %d in view)\n\n", counting->painted, rows, visible);
    picker.reject();

    ratios().print();
    return 0;
}
