#include "features/stats/presentation/desktop/monthly_report_content.h"

#include "base/fire_and_forget.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "services/analytics/analytics_service.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

MonthlyReportContent::MonthlyReportContent(ProviderContainer& container, QDateTime month, LedgerRef ledger, StatsPeriodRange range,
                                           QWidget* header, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _ledger(ledger), _range(std::move(range)), _navigator(navigator) {
    setFocusPolicy(Qt::StrongFocus);
    _column = addStatsScrollColumn(this, QStringLiteral("monthly_report_scroll"));
    _column->addStretch(1);
    _header = header;
    if (_header) _column->insertWidget(0, _header);

    _loader = new MonthlyReportLoader(_container, month, std::move(ledger), this);
    connect(_loader, &MonthlyReportLoader::changed, this, [this] { render(); });
    _loader->start();
    render();
}

void MonthlyReportContent::setMonth(const QDateTime& month, const StatsPeriodRange& range, QWidget* header) {
    _range = range;
    if (header && header != _header) {
        if (_header) _header->deleteLater();
        _header = header;
        _column->insertWidget(0, _header);
    }
    const bool sameMonth = month.date() == _loader->month().date();
    _loader->setMonth(month);
    if (sameMonth) render();
}

void MonthlyReportContent::clearBody() {
    if (!_body) return;
    // The weekly report outlives a body: it keeps its selected week.
    if (_weeklyReport && _weeklyReport->parent() != this) {
        _weeklyReport->hide();
        _weeklyReport->setParent(this);
    }
    _body->hide();
    _body->deleteLater();
    _body = nullptr;
}

void MonthlyReportContent::render() {
    clearBody();
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (_loader->isLoading()) {
        body->setObjectName(QStringLiteral("monthly_report_progress"));
        body->setMinimumHeight(240);
        layout->addWidget(new ProgressSpinner(32, body), 0, Qt::AlignCenter);
    } else if (_loader->errorText() || !_loader->review()) {
        body->setObjectName(QStringLiteral("monthly_report_error"));
        body->setMinimumHeight(240);
        auto* message = plainLabel(_loader->errorText().value_or(QString()), QStringLiteral("monthly_report_error_text"), body);
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message, 0, Qt::AlignCenter);
    } else {
        body->setObjectName(QStringLiteral("monthly_report_sections"));
        auto* padded = new QWidget(body);
        auto* paddedLayout = new QVBoxLayout(padded);
        paddedLayout->setContentsMargins(16, 0, 16, 0);
        auto* categories = new DesktopPeriodCategoryPanel(_container, *_loader->review(), _range, _navigator, padded);
        categories->setLedger(_ledger);
        paddedLayout->addWidget(categories);
        layout->addWidget(padded);
        if (!_weeklyReport) {
            _weeklyReport = new WeeklyReportTabs(_container, _loader->month(), _ledger, _navigator, body);
        } else {
            _weeklyReport->setMonth(_loader->month(), _ledger);
        }
        _weeklyReport->setParent(body);
        layout->addWidget(_weeklyReport);
        _weeklyReport->show();
        if (_loader->takeMonthSectionView()) AnalyticsService::instance().logStatsSectionViewed(QStringLiteral("monthly"));
    }
    _body = body;
    _column->insertWidget(_header ? 1 : 0, _body);
}

QCoro::Task<void> MonthlyReportContent::refresh() { return _loader->refresh(); }

void MonthlyReportContent::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        fireAndForget(refresh(), QStringLiteral("StatsTab"));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
