// The cycle picker sheet on a budget history that reaches past the picker's
// nineteen-year back-fill limit (229 monthly cycles): the time from opening the sheet until its list is painted, beside a
// bare baseline in the same run (the cycle list read straight from the
// repository and its labels put into a plain list widget in a plain dialog,
// painted the same way). The ratio is printed.
#include "features/budget/data/budget_repository_impl.h"
#include "features/stats/presentation/cycle_label_helper.h"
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
#include <QListWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    const QDateTime first = now.addMonths(-250);
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 25, ?)"),
                {first.toString(Qt::ISODateWithMs)});
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto budgets = std::make_shared<BudgetRepositoryImpl>([first] { return std::optional<QDateTime>(first); });
    const QList<BudgetCycle> listed = budgets->listAllCyclesForPicker(now).value();
    std::printf("%d cycles from %s\n\n", int(listed.size()), qPrintable(first.date().toString(Qt::ISODate)));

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
        QList<BudgetCycle> cycles = budgets->listAllCyclesForPicker(Clock::current().now()).value();
        std::reverse(cycles.begin(), cycles.end());
        for (const BudgetCycle& cycle : cycles) list->addItem(formatCycleRange(cycle));
        plain.resize(440, 600);
        plain.open();
        QCoreApplication::processEvents();
        (void)plain.grab();
        plain.reject();
    });

    std::printf("cycle picker sheet, open to painted list  %10.1f us  (%d tiles)\n", sheet, rows);
    std::printf("bare cycle list in a plain list widget    %10.1f us\n\n", bare);
    ratios().add("cycle picker sheet / bare list", sheet, bare);
    ratios().print();
    return 0;
}
