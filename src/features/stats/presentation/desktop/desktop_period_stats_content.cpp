#include "features/stats/presentation/desktop/desktop_period_stats_content.h"

#include "base/fire_and_forget.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/range_category_analysis.h"
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"
#include "l10n/app_language.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

DesktopPeriodStatsContent::DesktopPeriodStatsContent(ProviderContainer& container, StatsPeriodRange range, int reloadCounter,
                                                     Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _range(std::move(range)), _reloadCounter(reloadCounter), _navigator(navigator) {
    _stack = new QStackedLayout(this);
    auto* progress = new QWidget(this);
    auto* centred = new QVBoxLayout(progress);
    centred->addWidget(new ProgressSpinner(32, progress), 0, Qt::AlignCenter);
    _stack->addWidget(progress);
    fireAndForget(load(), QStringLiteral("StatsTab"));
}

void DesktopPeriodStatsContent::setReloadCounter(int reloadCounter) {
    if (reloadCounter == _reloadCounter) return;
    _reloadCounter = reloadCounter;
    fireAndForget(load(), QStringLiteral("StatsTab"));
}

QCoro::Task<void> DesktopPeriodStatsContent::load() {
    const int generation = ++_generation;
    _loading = true;
    if (!_shown) _stack->setCurrentIndex(0);
    QPointer<DesktopPeriodStatsContent> self(this);
    const Result<CategoryAnalysisEntity> analysis =
        co_await loadRangeCategoryAnalysis(_container, LedgerRef::personal(), _range.queryRange());
    // A later load (a newer reload counter) wins.
    if (!self || generation != _generation) co_return;
    _loading = false;
    show(analysis);
}

void DesktopPeriodStatsContent::show(const Result<CategoryAnalysisEntity>& analysis) {
    if (_shown) {
        _stack->removeWidget(_shown);
        _shown->deleteLater();
    }
    _panel = nullptr;
    if (analysis.isFailure()) {
        _error = analysis.message();
        QLabel* message = plainLabel(tr3(QStringLiteral("통계를 불러오지 못했어요"), QStringLiteral("統計を読み込めませんでした"),
                                         QStringLiteral("Could not load the statistics")),
                                     QStringLiteral("period_stats_error"), this);
        message->setAlignment(Qt::AlignCenter);
        _shown = message;
    } else {
        _error.reset();
        _shown = new QWidget(this);
        QVBoxLayout* column = addStatsScrollColumn(_shown, QStringLiteral("period_stats_scroll"));
        _panel = new DesktopPeriodCategoryPanel(_container, analysis.value(), _range, _navigator);
        column->addWidget(_panel);
        column->addStretch(1);
    }
    _stack->addWidget(_shown);
    _stack->setCurrentWidget(_shown);
}

}  // namespace quillet
