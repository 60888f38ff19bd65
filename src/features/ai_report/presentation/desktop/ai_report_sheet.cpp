#include "features/ai_report/presentation/desktop/ai_report_sheet.h"

#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "l10n/app_language.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

QString narrativeText(const AiReportLoaded& loaded) {
    QStringList lines;
    if (loaded.stale)
        lines << tr3(QStringLiteral("지출이 바뀌었어요. 새로 만들면 최신 내용이 반영돼요."),
                     QStringLiteral("支出が変わりました。再生成すると最新の内容になります。"),
                     QStringLiteral("Your spending changed. Regenerate to bring the report up to date."));
    if (!loaded.report.headline.isEmpty()) lines << loaded.report.headline;
    for (const AiReportSection& section : loaded.report.sections) lines << section.body;
    for (const QString& tip : loaded.report.tips) lines << QStringLiteral("• ") + tip;
    return lines.join(QLatin1Char('\n'));
}

QString failureText(const AiReportNarrativeFailed& failed) {
    switch (failed.kind()) {
    case AiReportFailureKind::rateLimited:
        return tr3(QStringLiteral("오늘 AI 사용 한도를 모두 썼어요."), QStringLiteral("本日のAI利用上限に達しました。"),
                   QStringLiteral("You have reached today's AI limit."));
    case AiReportFailureKind::maintenance:
        return tr3(QStringLiteral("AI 서비스 점검 중이에요."), QStringLiteral("AIサービスはメンテナンス中です。"),
                   QStringLiteral("The AI service is under maintenance."));
    case AiReportFailureKind::unsupported:
        return tr3(QStringLiteral("지금은 AI 리포트를 만들 수 없어요."), QStringLiteral("現在AIレポートを作成できません。"),
                   QStringLiteral("AI reports are not available right now."));
    case AiReportFailureKind::emptyNarrative:
    case AiReportFailureKind::transient:
        break;
    }
    return tr3(QStringLiteral("리포트를 만들지 못했어요. 다시 시도해 주세요."), QStringLiteral("レポートを作成できませんでした。もう一度お試しください。"),
               QStringLiteral("The report could not be made. Please try again."));
}

QString ineligibleText(AiReportIneligibleReason reason) {
    switch (reason) {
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

}  // namespace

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
    _text->setWordWrap(true);
    column->addWidget(_text);
    _regenerate = new QPushButton(tr3(QStringLiteral("다시 만들기"), QStringLiteral("再生成"), QStringLiteral("Regenerate")), this);
    _regenerate->setObjectName(QStringLiteral("ai_report_sheet_regenerate"));
    connect(_regenerate, &QPushButton::clicked, this, [regenerate = std::move(regenerate)] {
        if (regenerate) regenerate();
    });
    column->addWidget(_regenerate, 0, Qt::AlignRight);
    connect(_coordinator.get(), &AiReportCoordinator::stateChanged, this, &AiReportSheet::render);
    render();
}

void AiReportSheet::showRequestFailure(const QString& message) {
    _requestFailure = message;
    render();
}

QString AiReportSheet::stateText() const {
    if (_requestFailure) return *_requestFailure;
    const AiReportUiState& state = _coordinator->state();
    if (const auto* loaded = std::get_if<AiReportLoaded>(&state)) return narrativeText(*loaded);
    if (const auto* failed = std::get_if<AiReportNarrativeFailed>(&state)) return failureText(*failed);
    if (const auto* ineligible = std::get_if<AiReportIneligible>(&state)) return ineligibleText(ineligible->reason);
    return tr3(QStringLiteral("리포트를 만들고 있어요…"), QStringLiteral("レポートを作成しています…"),
               QStringLiteral("Preparing your report…"));
}

void AiReportSheet::render() {
    const AiReportUiState& state = _coordinator->state();
    const bool running = !_requestFailure && (std::holds_alternative<AiReportIdle>(state) ||
                                              std::holds_alternative<AiReportAdPending>(state) ||
                                              std::holds_alternative<AiReportNarrating>(state));
    findChild<ProgressSpinner*>(QStringLiteral("ai_report_sheet_spinner"))->setVisible(running);
    _text->setText(stateText());
    const auto* failed = std::get_if<AiReportNarrativeFailed>(&state);
    _regenerate->setVisible(!_requestFailure && (std::holds_alternative<AiReportLoaded>(state) || (failed && failed->retryable)));
}

}  // namespace quillet
