// A shared month of 1,500 expenses and 100 incomes built by the month list
// (summary bar, day headers, ledger expense rows with their swipe and photo
// strip, shared income rows), beside a bare build of as many plain label
// rows (a tile, two lines and an amount each) in a scroll area. Then one
// repaint of the shown month, and how many rebuilds one data-version rise
// causes. Run with QT_QPA_PLATFORM=offscreen. `--expenses N` changes the size.
#include "core/shell/shell_providers.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/shared_ledger/presentation/widgets/shared_income_list_item.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include "bench_support.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

// The month's rows come from an in-memory store, put in place through a provider override, so the
// build time holds no query for them. main builds the view, waits for its first data version and
// keeps it, then builds the label rows at the same window size. The kept view serves the repaint
// timing and, last, the rebuild count, for which the store's load counter is read before and after
// the version rise. Goals are printed beside the figures and do not affect the exit code.
const QString kGroup = QStringLiteral("g-bench");
// Noon in the middle of the month the generated rows fall in, far enough from both ends that no
// time zone offset can carry it into another month.
const QDateTime kMonth(QDate(2025, 3, 15), QTime(12, 0));

// One generated month, the same rows every load; counts its loads.
class GeneratedMonthStore final : public LedgerMonthStore {
public:
    GeneratedMonthStore(int expenses, int incomes) {
        const qint64 start = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < expenses; ++i) {
            SharedLedgerExpenseItem::Fields f;
            f.id = i + 1;
            f.groupId = kGroup;
            f.store = QStringLiteral("Store %1").arg(i);
            // Amounts climb by 37 and wrap: i = 1351 gives 1000 + 49,987 = 50,987, and i = 1352
            // gives 1000 + 24 = 1,024.
            f.amount = 1000 + (i * 37) % 50000;
            // Spreads the rows over 31 days and moves each by i seconds, so that rows of one day
            // differ in time: i = 0 is 1 March 08:00:00, i = 31 is the same day at 08:00:31, and i
            // = 32 is 2 March at 08:00:32.
            f.date = start + qint64(i % 31) * 86400000 + qint64(i) * 1000;
            f.categoryId = QStringLiteral("c-food");
            f.categoryName = QStringLiteral("Food");
            f.categoryEmoji = QStringLiteral("restaurant");
            // The different divisors mix the optional parts over the rows: i = 0 has them all, i =
            // 12 has a memo and the card, i = 1 has none.
            if (i % 3 == 0) f.memo = QStringLiteral("memo line %1\nsecond").arg(i);
            if (i % 4 == 0) f.paymentMethodId = QStringLiteral("card");
            f.isFixedExpense = i % 11 == 0;
            f.isInstallment = i % 13 == 0;
            if (f.isInstallment) f.installmentMonths = 6;
            f.isExcludedFromBudget = i % 17 == 0;
            f.cloudId = QStringLiteral("e-%1").arg(i);
            _data.items.append(std::make_shared<SharedLedgerExpenseItem>(f));
        }
        // The loop returns to 1 March at every 31st row, so the generated order is not a date
        // order and has to be sorted once all rows exist.
        _data.items = sortedByDateDesc(_data.items);
        // One name table is shared by all income entries; its key has to equal the
        // sharedIncomeCategoryId set below.
        const auto names = std::make_shared<const QHash<QString, QString>>(QHash<QString, QString>{{"ic-job", "Salary"}});
        for (int i = 0; i < incomes; ++i) {
            SharedIncome income;
            income.id = i + 1;
            income.groupId = kGroup;
            income.sharedIncomeCategoryId = QStringLiteral("ic-job");
            income.amount = 10000 + i;
            income.date = start + qint64(i % 31) * 86400000;
            income.source = i % 2 ? QStringLiteral("Work") : QString();
            income.cloudId = QStringLiteral("i-%1").arg(i);
            _data.incomes.append(std::make_shared<SharedLedgerIncomeEntry>(income, names));
        }
    }
    int loads = 0;

    // Ignores the month asked for, so kMonth has to lie where the rows do. It has no suspension
    // point and counts the call before handing out a copy of the lists, whose entries are shared
    // pointers, so a load costs little beside the widgets.
    QCoro::Task<Result<LedgerMonthData>> loadMonth(QDateTime) override {
        ++loads;
        co_return Success<LedgerMonthData>{_data};
    }
    // The deletes report success and leave _data as it is; main triggers neither, they complete
    // the interface.
    QCoro::Task<Result<void>> deleteExpense(LedgerExpenseItemPtr) override { co_return ok(); }
    QCoro::Task<Result<int>> deleteInstallmentSeries(LedgerExpenseItemPtr) override { co_return Success<int>{1}; }
    LedgerRoute addRoute(const QDateTime&) const override { return {}; }
    QString editRoute(const LedgerExpenseItem&) const override { return {}; }

private:
    LedgerMonthData _data;
};

// Knows the single id "card", the one that every fourth generated expense carries.
QCoro::Task<PaymentMethodResolver> benchResolver() {
    PaymentMethodEntity card;
    card.id = QStringLiteral("card");
    card.name = QStringLiteral("Family card");
    co_return PaymentMethodResolver({card});
}

// The plain text format spares each label Qt's check for rich text, which would otherwise add to
// the bare side's time.
QLabel* bareLabel(const QString& text, QWidget* parent, int pixelSize) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// The plainest month: a label row per entry in a scroll area.
std::unique_ptr<QScrollArea> bareMonth(int rows) {
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    // Created without a parent; the scroll area takes ownership at setWidget, after the rows are
    // in the layout.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QWidget(content);
        auto* line = new QHBoxLayout(row);
        line->addWidget(bareLabel(QStringLiteral("•"), row, 22));
        auto* texts = new QVBoxLayout;
        texts->addWidget(bareLabel(QStringLiteral("Store %1").arg(i), row, 15));
        texts->addWidget(bareLabel(QStringLiteral("Food"), row, 13));
        // The stretch gives the spare width to the texts, which pushes the amount to the right
        // edge.
        line->addLayout(texts, 1);
        line->addWidget(bareLabel(QStringLiteral("12,345원"), row, 16));
        column->addWidget(row);
    }
    scroll->setWidget(content);
    return scroll;
}

// One pass can post further events, such as layout requests and paints, so several passes are
// made.
void settleEvents() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QApplication app(argc, argv);
    const int expenses = intOption(argc, argv, "--expenses", 1500);
    const int incomes = intOption(argc, argv, "--incomes", 100);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    openBlocking();  // the photo strips look their images up in the database
    // Drops Qt's log messages from here on, so that writing them takes no part in the timings; the
    // results go through printf and still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    auto store = std::make_shared<GeneratedMonthStore>(expenses, incomes);
    // Declared before the view that is built on it, so that the view is destroyed first.
    ProviderContainer container{{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(dir.filePath(QStringLiteral("prefs.json")))),
        ledgerMonthStoreProvider.overrideWith([store](Ref&, const LedgerRef&) -> std::shared_ptr<LedgerMonthStore> { return store; }),
        paymentMethodResolverProvider.overrideWith([](Ref&, const PaymentMethodScopeKey&) { return benchResolver(); }),
        sharedIncomeRowFactoryOverride(),
    }};

    // A warm-up build, so that fonts and styles are loaded for both sides.
    { auto warm = bareMonth(50); warm->show(); settleEvents(); }

    // Lives outside the timed lambda because the repaint and rebuild measurements below need a
    // view that is already loaded.
    std::unique_ptr<LedgerMonthListView> shown;
    const double ours = microsPerRun(1, [&] {
        shown.reset();
        settleEvents();  // the previous view's rows go
        auto view = std::make_unique<LedgerMonthListView>(container, LedgerRef::shared(kGroup), kMonth);
        view->resize(720, 900);
        view->show();
        while (view->shownDataVersion() <= 0) QCoreApplication::processEvents();
        settleEvents();
        // Keeps the view past the end of the run, so its teardown is not part of this run's time.
        shown = std::move(view);
    });
    const double plain = microsPerRun(1, [&] {
        auto bare = bareMonth(expenses + incomes);
        bare->resize(720, 900);
        bare->show();
        settleEvents();
    });

    // repaint() paints at once, where update() would only queue a request and merge repeated ones,
    // so each run is one real paint.
    double repaintMicros = microsPerRun(20, [&] { shown->repaint(); });

    int rebuilds = 0;
    const int loadsBefore = store->loads;
    int lastVersion = shown->shownDataVersion();
    // Counts a rendering only when it shows a new data version. From version 1, a signal at
    // version 1 adds nothing, and one at version 2 makes rebuilds 1 and lastVersion 2.
    QObject::connect(shown.get(), &LedgerMonthListView::rendered, [&] {
        if (shown->shownDataVersion() != lastVersion) {
            ++rebuilds;
            lastVersion = shown->shownDataVersion();
        }
    });
    notifyExpenseDataChanged(container);
    // The limit of 200 passes ends the wait even if no rebuild comes, and 0 is then printed. The
    // passes after it let a surplus second rebuild or load show up in the counts.
    for (int i = 0; i < 200 && rebuilds == 0; ++i) QCoreApplication::processEvents();
    settleEvents();

    std::printf("%d expenses and %d incomes in one shared month\n\n", expenses, incomes);
    reportRatio("month list build (rows shown)", ours, "bare label rows, shown", plain, 2.0);
    std::printf("repaint of the shown month     %10.1f us  (goal < 16,000 us)\n", repaintMicros);
    std::printf("one data-version rise: %d rebuild(s), %d load(s) (goal 1 and 1)\n", rebuilds, store->loads - loadsBefore);
    return 0;
}
