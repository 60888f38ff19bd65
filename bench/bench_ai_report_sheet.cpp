// The AI report sheet loaded with a payload that has every card (twelve
// monthly buckets with the previous year's, the driver, five category
// changes, what is scheduled): its first paint (building the narrative and
// the cards up to the painted sheet) and a repaint, beside a bare paint of
// the same texts and rectangles (plain labels and filled boxes at the same
// places; each text and box a card paints itself is a plain label or box
// there too).
// The two sides take turns (fifteen rounds of a few runs each) and the
// medians of the rounds are compared, so the load of a shared machine falls
// on both alike.
// Goal: at most 2x the bare paint, and under 16 ms.
#include "bare_widget_copy.h"
#include "bench_support.h"
#include "core/currency/currency_formatter.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"
#include "features/ai_report/presentation/widgets/ai_report_legend_entry.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_table.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"
#include "theme/app_theme.h"

#include "../tests/features/ai_report/ai_report_full_payload.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace quillet;

namespace {

void settleSheet() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

AiReportEntity benchNarrative(const QString& fingerprint) {
    AiReportEntity report;
    report.headline = QStringLiteral("예산의 절반 조금 넘게 썼어요");
    report.sections = {{"main", "올해 식비가 가장 많이 늘었어요."}, {"notable", "11월에 쇼핑 한 건이 컸어요."},
                       {"action", "남은 기간은 외식을 줄여 보세요."}};
    report.tips = {"장보기 목록을 미리 써 보세요.", "작은 지출도 빠짐없이 기록해 보세요."};
    report.fingerprint = fingerprint;
    return report;
}

// The texts the cards paint themselves, as the plain labels they were; the
// texts that wrap wrapped as they are shown; the cards' surfaces, which the
// user sees behind their texts, as plain boxes.
bool copyPaintedTexts(QWidget& widget, const QRect& place, QWidget& bare) {
    const auto plain = [&](const QString& text, const QFont& font, const QRect& at, bool wrap = false) {
        auto* copy = new QLabel(text, &bare);
        copy->setFont(font);
        copy->setWordWrap(wrap);
        copy->setGeometry(at);
    };
    if (auto* label = qobject_cast<QLabel*>(&widget); label && label->wordWrap()) {
        plain(label->text(), label->font(), place, true);
        return true;
    }
    if (auto* text = qobject_cast<AiReportPaintedText*>(&widget)) {
        plain(text->text(), text->font(), place, text->hasHeightForWidth());
        return true;
    }
    if (widget.inherits("QFrame") && widget.objectName().endsWith(QLatin1String("_card"))) {
        auto* surface = new QWidget(&bare);
        surface->setAutoFillBackground(true);
        surface->setGeometry(place);
        return true;
    }
    if (auto* row = qobject_cast<AiReportPaintedRow*>(&widget)) {
        const QList<QRect> rects = row->textRects();
        for (int i = 0; i < row->texts().size(); ++i)
            plain(row->texts()[i].text, row->texts()[i].font, rects[i].translated(place.topLeft()));
        return true;
    }
    if (auto* entry = qobject_cast<AiReportLegendEntry*>(&widget)) {
        auto* square = new QWidget(&bare);
        square->setAutoFillBackground(true);
        square->setGeometry(entry->squareRect().translated(place.topLeft()));
        plain(entry->text(), entry->font(), entry->textRect().translated(place.topLeft()));
        return true;
    }
    if (auto* table = qobject_cast<AiReportPaintedTable*>(&widget)) {
        const QList<QList<QRect>> rects = table->textRects();
        for (int r = 0; r < table->rows().size(); ++r)
            for (int c = 0; c < table->rows()[r].size(); ++c)
                plain(table->rows()[r][c].text, table->rows()[r][c].font, rects[r][c].translated(place.topLeft()));
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const AiReportPayload payload = buildAiReportPayload(test::fullReportArgs(QStringLiteral("ko"), QStringLiteral("원")));
    const AiReportKey key{QStringLiteral("personal"), QStringLiteral("budget_cycle"), QStringLiteral("2025-01-01"),
                          QStringLiteral("2025-12-31")};
    auto formatter = std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    AiReportCoordinatorPorts ports;
    ports.narrate = [](AiReportPayload sent) -> QCoro::Task<Result<AiReportEntity>> {
        co_return Success<AiReportEntity>{benchNarrative(sent.fingerprint)};
    };
    auto coordinator = std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, std::move(ports));
    bool loaded = false;
    [](std::shared_ptr<AiReportCoordinator> held, AiReportKey asked, AiReportPayload sent, bool& done) -> QCoro::Task<void> {
        co_await held->request(asked, sent);
        done = true;
    }(coordinator, key, payload, loaded);
    while (!loaded) QCoreApplication::processEvents();

    const QSize size(AiReportSheet::kMaxWidth, 1400);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // First paint: a new sheet on the loaded state, laid out and painted.
    const auto firstPaint = [&] {
        AiReportSheet sheet(coordinator, formatter, [] {});
        sheet.resize(size);
        sheet.show();
        QCoreApplication::processEvents();
        sheet.render(&canvas);
    };

    AiReportSheet sheet(coordinator, formatter, [] {});
    sheet.resize(size);
    sheet.show();
    settleSheet();
    const auto repaint = [&] { sheet.render(&canvas); };

    // The bare copy is as large as the sheet docked itself (at most 90 % of
    // the screen high), not the canvas: a larger window would paint more.
    const QSize shownSize = sheet.size();
    QWidget bare;
    bare.setAutoFillBackground(true);  // the sheet's surface
    bare.resize(shownSize);
    bench::copyBareWidgets(sheet, bare, copyPaintedTexts);
    bare.show();
    settleSheet();
    const int bareWidgets = int(bare.findChildren<QWidget*>().size());
    const auto barePaint = [&] { bare.render(&canvas); };
    // The bare first paint builds its widgets too.
    const auto bareFirstPaint = [&] {
        QWidget fresh;
        fresh.setAutoFillBackground(true);
        fresh.resize(shownSize);
        bench::copyBareWidgets(sheet, fresh, copyPaintedTexts);
        fresh.show();
        QCoreApplication::processEvents();
        fresh.render(&canvas);
    };

    // On a shared machine the load comes and goes: the two sides take turns,
    // a few runs each, and the medians of the rounds are compared.
    constexpr int kRounds = 15;
    const auto inTurns = [](int runs, const std::function<void()>& ours, const std::function<void()>& plain) {
        std::vector<double> oursTimes, plainTimes;
        for (int round = 0; round < kRounds; ++round) {
            oursTimes.push_back(bench::microsOfOnce([&] {
                for (int i = 0; i < runs; ++i) ours();
            }) / runs);
            plainTimes.push_back(bench::microsOfOnce([&] {
                for (int i = 0; i < runs; ++i) plain();
            }) / runs);
        }
        return std::pair{bench::median(oursTimes), bench::median(plainTimes)};
    };
    firstPaint();  // the fonts and glyphs both sides share, met once
    bareFirstPaint();
    const auto [sheetFirst, bareFirst] = inTurns(4, firstPaint, bareFirstPaint);
    const auto [sheetRepaint, bareRepaint] = inTurns(8, repaint, barePaint);

    std::printf("sheet docked at %d x %d; bare paint: %d plain widgets; medians of %d rounds in turn\n\n", shownSize.width(),
                shownSize.height(), bareWidgets, kRounds);
    bench::reportRatio("first paint of the loaded sheet", sheetFirst, "bare first paint of the same texts and boxes",
                       bareFirst, 2.0);
    bench::reportRatio("repaint of the loaded sheet", sheetRepaint, "bare paint of the same texts and boxes", bareRepaint, 2.0);
    std::printf("goal: each under 16000 us\n");
    bench::ratios().print();
    return 0;
}
