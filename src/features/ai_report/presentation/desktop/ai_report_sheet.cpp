#include "features/ai_report/presentation/desktop/ai_report_sheet.h"

#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "l10n/app_language.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

AiReportSheet::AiReportSheet(std::shared_ptr<AiReportCoordinator> coordinator, std::function<void()> regenerate,
                             QWidget* parent)
    : QFrame(parent), _coordinator(std::move(coordinator)) {
    setObjectName(QStringLiteral("ai_report_sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(plainLabel(tr3(QStringLiteral("AI 리포트"), QStringLiteral("AIレポート"), QStringLiteral("AI report")),
                                 QStringLiteral("ai_report_sheet_title"), this, 17, QFont::DemiBold));
    auto* spinner = new ProgressSpinner(28, this);
    spinner->setObjectName(QStringLiteral("ai_report_sheet_spinner"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
    _text = plainLabel(QString(), QStringLiteral("ai_report_sheet_text"), this);
    column->addWidget(_text);
    _regenerate = new QPushButton(tr3(QStringLiteral("다시 만들기"), QStringLiteral("再生成"), QStringLiteral("Regenerate")), this);
    _regenerate->setObjectName(QStringLiteral("ai_report_sheet_regenerate"));
    connect(_regenerate, &QPushButton::clicked, this, [regenerate = std::move(regenerate)] {
        if (regenerate) regenerate();
    });
    column->addWidget(_regenerate, 0, Qt::AlignRight);
    connect(_coordinator.get(), &AiReportCoordinator::changed, this, &AiReportSheet::render);
    render();
}

QString AiReportSheet::stateText() const {
    using Phase = AiReportCoordinator::Phase;
    switch (_coordinator->phase()) {
    case Phase::idle:
    case Phase::adPending:
    case Phase::narrating:
        return tr3(QStringLiteral("리포트를 만들고 있어요…"), QStringLiteral("レポートを作成しています…"),
                   QStringLiteral("Preparing your report…"));
    case Phase::loaded:
        return tr3(QStringLiteral("리포트가 준비됐어요."), QStringLiteral("レポートの準備ができました。"),
                   QStringLiteral("Your report is ready."));
    case Phase::failed:
        return _coordinator->failureText();
    case Phase::ineligible:
        break;
    }
    switch (_coordinator->ineligibleReason().value_or(AiReportIneligibleReason::notEnoughData)) {
    case AiReportIneligibleReason::offline:
        return tr3(QStringLiteral("인터넷에 연결되어 있지 않아요."), QStringLiteral("インターネットに接続されていません。"),
                   QStringLiteral("You are offline."));
    case AiReportIneligibleReason::noBudget:
        return tr3(QStringLiteral("이 기간에는 예산이 없어요."), QStringLiteral("この期間には予算がありません。"),
                   QStringLiteral("There is no budget for this period."));
    case AiReportIneligibleReason::notEnoughData:
        break;
    }
    return tr3(QStringLiteral("리포트를 만들 데이터가 부족해요."), QStringLiteral("レポートを作成するデータが足りません。"),
               QStringLiteral("There is not enough data for a report."));
}

void AiReportSheet::render() {
    using Phase = AiReportCoordinator::Phase;
    const Phase phase = _coordinator->phase();
    const bool running = phase == Phase::idle || phase == Phase::adPending || phase == Phase::narrating;
    findChild<ProgressSpinner*>(QStringLiteral("ai_report_sheet_spinner"))->setVisible(running);
    _text->setText(stateText());
    _regenerate->setVisible(phase == Phase::loaded || phase == Phase::failed);
}

}  // namespace quillet
