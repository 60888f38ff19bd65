/*
 * Turns the report's states into widgets for the top of the sheet's page, with local helpers
 * making the labels, icons, buttons and columns that the views share. The views are never updated
 * in place: when the coordinator's state changes, the sheet's rebuild() asks for new ones and
 * drops the old page. A view is created under the given parent, so Qt frees it with that page, and
 * the caller still has to add it to a layout. Fixed texts go through tr3 in the order Korean,
 * Japanese, English; the report's own texts and a request's message are shown as passed.
 */
#include "features/ai_report/presentation/desktop/ai_report_narrative_views.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/measured_wrap_label.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Leaving `colour` out, or passing the parent's own primary text colour, leaves the label to the
// application's style sheet. Any other colour, such as the secondary one of the loading text,
// gives the label a sheet of its own.
QLabel* narrativeLabel(const QString& text, const QString& objectName, QWidget* parent, int pixelSize = 14,
                       QFont::Weight weight = QFont::Normal, std::optional<QColor> colour = {}) {
    // The narrative's texts wrap, and the sheet's layout asks their heights often.
    auto* label = new MeasuredWrapLabel(text, parent);
    dressPlainLabel(*label, objectName, pixelSize, weight);
    // The application's style sheet writes labels in the primary colour on
    // no background; a sheet of its own costs the label a parse and a polish.
    if (colour && *colour != AppColors::of(parent).textPrimary)
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(*colour)));
    return label;
}

// The icon is a character of the icon font in a QLabel, so its size is a font size and its colour
// a text colour.
QLabel* narrativeIcon(const QString& name, int pixelSize, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(IconFont::glyph(name), parent);
    icon->setFont(IconFont::font(pixelSize));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    // AiReportSheet::narrativeText() skips labels that have this property. Without it the glyph
    // characters would end up among the narrative's lines.
    icon->setProperty("iconName", name);
    // The row stretches the icon to the height of the text beside it; aligned to the top, it stays
    // level with the first line when a section's body wraps.
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // A fixed width lets the bodies of all sections start at the same place whatever glyph stands
    // before them: 18 pixels give a column of 22, 36 give 40.
    icon->setFixedWidth(pixelSize + 4);
    return icon;
}

// A button that acts once: a second press before the sheet changes state asks nothing more.
QPushButton* narrativeActionButton(const QString& text, const QString& objectName, bool filled,
                                   std::function<void()> onPressed, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    // The outlined form names %1 twice, for text and border, and the single arg() fills both.
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                                  " padding: 6px 16px; font-weight: 600; }")
                                       .arg(cssColour(AppColors::primary))
                                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                                  " border-radius: 10px; padding: 4px 12px; font-weight: 600; }")
                                       .arg(cssColour(AppColors::primaryDark)));
    // The button is also the connection's context object, so the captured pointer is not used
    // after the button is gone.
    QObject::connect(button, &QPushButton::clicked, button, [button, onPressed = std::move(onPressed)] {
        // Disabled before the callback runs, because the callback may change the coordinator's
        // state and make the sheet replace the page this button stands on. Nothing here enables it
        // again; the next page brings a new button.
        button->setEnabled(false);
        // Calling an empty std::function throws, so a button without a callback only goes grey.
        if (onPressed) onPressed();
    });
    return button;
}

// Callers fetch the layout back with a static_cast of view->layout() to QVBoxLayout, so the layout
// made here has to stay of that type.
QWidget* narrativeColumn(const QString& objectName, QWidget* parent, int spacing = 10) {
    auto* view = new QWidget(parent);
    view->setObjectName(objectName);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return view;
}

}  // namespace

// The result is a name for IconFont::glyph, not the glyph itself. Ids are compared exactly, so
// "main" gives the speedometer but "Main" falls through to the circle, as does any id this code
// does not know.
QString AiReportNarrativeViews::sectionIcon(const QString& id) {
    if (id == QLatin1String("main")) return QStringLiteral("speed");
    if (id == QLatin1String("notable")) return QStringLiteral("lightbulb");
    if (id == QLatin1String("action")) return QStringLiteral("flag");
    return QStringLiteral("circle");
}

// The box keeps its height whatever the spinner inside needs, which gives the sheet something to
// size itself by while there is no content. The sheet asks for 120 when idle and 160 while the ad
// is pending.
QWidget* AiReportNarrativeViews::spinner(int height, const QString& objectName, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setFixedHeight(height);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* turning = new ProgressSpinner(32, box);
    turning->setColour(AppColors::primary);
    layout->addWidget(turning, 0, Qt::AlignCenter);
    return box;
}

// Unlike spinner(), this is a row of natural height: a narrating state already carries its
// payload, so the sheet shows the number cards right below it.
QWidget* AiReportNarrativeViews::loading(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("ai_report_narrative_loading"));
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(10);
    auto* turning = new ProgressSpinner(18, view);
    turning->setColour(AppColors::primary);
    line->addWidget(turning);
    // The stretch of 1 hands the text all the width the spinner leaves, so it wraps only when the
    // row is really too narrow.
    line->addWidget(narrativeLabel(tr3(QStringLiteral("분석 중이에요"), QStringLiteral("分析中です"), QStringLiteral("Analyzing…")),
                                   QStringLiteral("ai_report_narrative_loading_text"), view, 14, QFont::Normal,
                                   AppColors::of(parent).textSecondary),
                    1);
    return view;
}

// Stacks headline, sections, divider and tips in that order. A part the report lacks adds no
// widget, so a report with none of them gives an empty column.
QWidget* AiReportNarrativeViews::narrative(const AiReportEntity& report, QWidget* parent) {
    QWidget* view = narrativeColumn(QStringLiteral("ai_report_narrative_view"), parent, 12);
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    const AppColors& colours = AppColors::of(parent);
    if (!report.headline.isEmpty())
        column->addWidget(narrativeLabel(report.headline, QStringLiteral("ai_report_headline"), view, 18, QFont::Bold));
    // Sections keep the report's order. The row is named after the section's id, for example
    // ai_report_section_main, so two sections with the same id share a name.
    for (const AiReportSection& section : report.sections) {
        auto* line = new QWidget(view);
        line->setObjectName(QStringLiteral("ai_report_section_") + section.id);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        QLabel* icon = narrativeIcon(sectionIcon(section.id), 18, AppColors::primary, line);
        icon->setObjectName(QStringLiteral("ai_report_section_icon"));
        layout->addWidget(icon);
        layout->addWidget(narrativeLabel(section.body, QStringLiteral("ai_report_section_body"), line), 1);
        column->addWidget(line);
    }
    // The divider belongs to the tips; without them no line is left hanging under the last
    // section.
    if (!report.tips.isEmpty()) {
        auto* divider = new QFrame(view);
        divider->setObjectName(QStringLiteral("ai_report_tips_divider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(colours.divider)));
        column->addWidget(divider);
        // Tips have no id, so their position names them: two tips become ai_report_tip_0 and
        // ai_report_tip_1.
        for (int i = 0; i < report.tips.size(); ++i)
            column->addWidget(narrativeLabel(QStringLiteral("· ") + report.tips[i], QStringLiteral("ai_report_tip_%1").arg(i),
                                             view, 13, QFont::Normal, colours.textSecondary));
    }
    return view;
}

// `kind` chooses only the title and `retryable` only the button. The sheet passes the flag stored
// in the state, so this view does not consult isRetryable() itself.
QWidget* AiReportNarrativeViews::failed(AiReportFailureKind kind, bool retryable, std::function<void()> onRetry,
                                        QWidget* parent) {
    QWidget* view = narrativeColumn(QStringLiteral("ai_report_failed_view"), parent, 6);
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    QString title;
    // There is no default branch, so compilers that check enum switches can point here when a kind
    // is added; until it has a case, its title would stay empty.
    switch (kind) {
    case AiReportFailureKind::rateLimited:
        title = tr3(QStringLiteral("오늘 분석 횟수를 다 썼어요"), QStringLiteral("今日の分析回数を使い切りました"),
                    QStringLiteral("You've used today's analyses"));
        break;
    case AiReportFailureKind::maintenance:
        title = tr3(QStringLiteral("서버 점검 중이에요"), QStringLiteral("サーバーメンテナンス中です"),
                    QStringLiteral("Server is under maintenance"));
        break;
    case AiReportFailureKind::unsupported:
        title = tr3(QStringLiteral("앱을 업데이트해 주세요"), QStringLiteral("アプリを更新してください"),
                    QStringLiteral("Please update the app"));
        break;
    // These two share a title because in both there is simply no text to show. They are also the
    // kinds isRetryable() accepts.
    case AiReportFailureKind::transient:
    case AiReportFailureKind::emptyNarrative:
        title = tr3(QStringLiteral("분석 문장을 만들지 못했어요"), QStringLiteral("分析文を作れませんでした"),
                    QStringLiteral("Couldn't write the summary"));
        break;
    }
    column->addWidget(narrativeLabel(title, QStringLiteral("ai_report_failed_title"), view, 16, QFont::Bold));
    column->addWidget(narrativeLabel(tr3(QStringLiteral("위 숫자는 정상이에요. 잠시 후 다시 시도해 주세요."),
                                         QStringLiteral("上の数字は正常です。少し経ってからもう一度お試しください。"),
                                         QStringLiteral("The numbers above are fine. Please try again in a moment.")),
                                     QStringLiteral("ai_report_failed_note"), view, 13, QFont::Normal,
                                     AppColors::of(parent).textSecondary));
    // Without the button `onRetry` is dropped unused. The left alignment keeps the button at its
    // own width instead of stretching it across the column.
    if (retryable)
        column->addWidget(narrativeActionButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Try again")),
                                                QStringLiteral("ai_report_retry"), true, std::move(onRetry), view),
                          0, Qt::AlignLeft);
    return view;
}

// The sheet adds this below the narrative when the loaded state is stale, so the old text stays
// readable while a new one is offered.
QWidget* AiReportNarrativeViews::staleBanner(std::function<void()> onRegenerate, QWidget* parent) {
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("ai_report_stale_banner"));
    const QColor tint = AppColors::amber;
    // The selector ties the rule to the banner's object name, so the two have to change together.
    // A rule without a selector would also reach the label, icon and button inside. The tint is
    // amber at alpha 36 of 255, about 14 % opaque.
    banner->setStyleSheet(QStringLiteral("#ai_report_stale_banner { background: %1; border-radius: 12px; }")
                              .arg(cssColour(QColor(tint.red(), tint.green(), tint.blue(), 36))));
    auto* line = new QHBoxLayout(banner);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(8);
    line->addWidget(narrativeIcon(QStringLiteral("info_outline"), 18, AppColors::amber, banner));
    line->addWidget(narrativeLabel(tr3(QStringLiteral("리포트를 만든 뒤 지출이 바뀌었어요"), QStringLiteral("レポート作成後に支出が変わりました"),
                                       QStringLiteral("Your spending changed after this report was made")),
                                   QStringLiteral("ai_report_stale_text"), banner, 13),
                    1);
    // Outlined, where the retry button of failed() is filled; it shares the same single press.
    line->addWidget(narrativeActionButton(tr3(QStringLiteral("다시 생성"), QStringLiteral("再作成"), QStringLiteral("Regenerate")),
                                          QStringLiteral("ai_report_regenerate"), false, std::move(onRegenerate), banner));
    return banner;
}

// The switch only picks icon, title and explanation; the widgets are built once below it, so a new
// reason needs just a new case with these three.
QWidget* AiReportNarrativeViews::ineligible(AiReportIneligibleReason reason, QWidget* parent) {
    QWidget* view = narrativeColumn(QStringLiteral("ai_report_ineligible_view"), parent, 8);
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    column->setContentsMargins(0, 16, 0, 16);
    QString title;
    QString explanation;
    QString icon;
    switch (reason) {
    case AiReportIneligibleReason::offline:
        icon = QStringLiteral("wifi_off");
        title = tr3(QStringLiteral("인터넷 연결을 확인해 주세요"), QStringLiteral("インターネット接続を確認してください"),
                    QStringLiteral("Check your connection"));
        explanation = tr3(QStringLiteral("분석은 온라인에서만 만들 수 있어요."), QStringLiteral("分析はオンラインでのみ作成できます。"),
                          QStringLiteral("Reports can only be made online."));
        break;
    // This is also the default of AiReportIneligible::reason, so a state made without a reason
    // shows these texts.
    case AiReportIneligibleReason::notEnoughData:
        icon = QStringLiteral("receipt_long");
        title = tr3(QStringLiteral("이 기간에 기록이 없어요"), QStringLiteral("この期間の記録がありません"),
                    QStringLiteral("No records in this period"));
        explanation = tr3(QStringLiteral("지출이나 수입을 하나만 기록해도 분석해 드릴 수 있어요."),
                          QStringLiteral("支出か収入を1件記録するだけで分析できます。"),
                          QStringLiteral("Add just one expense or income and we can analyze it."));
        break;
    case AiReportIneligibleReason::noBudget:
        icon = QStringLiteral("savings");
        title = tr3(QStringLiteral("예산을 먼저 설정해 주세요"), QStringLiteral("まず予算を設定してください"),
                    QStringLiteral("Set a budget first"));
        explanation = tr3(QStringLiteral("예산이 있어야 이번 주기를 어떻게 쓰고 있는지 알려드릴 수 있어요."),
                          QStringLiteral("予算があれば、今サイクルの使い方をお伝えできます。"),
                          QStringLiteral("With a budget we can tell you how this cycle is going."));
        break;
    }
    const AppColors& colours = AppColors::of(parent);
    // The icon has a fixed width, so the layout centres it as an item. The labels below fill the
    // column and centre their text inside themselves instead.
    column->addWidget(narrativeIcon(icon, 36, colours.textHint, view), 0, Qt::AlignHCenter);
    QLabel* heading = narrativeLabel(title, QStringLiteral("ai_report_ineligible_title"), view, 16, QFont::Bold);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* body = narrativeLabel(explanation, QStringLiteral("ai_report_ineligible_text"), view, 13, QFont::Normal,
                                  colours.textSecondary);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    return view;
}

// Once the sheet holds a request failure it shows this view before looking at the coordinator's
// state, and leaves the number cards out.
QWidget* AiReportNarrativeViews::requestFailure(const QString& message, QWidget* parent) {
    QWidget* view = narrativeColumn(QStringLiteral("ai_report_request_failure"), parent, 8);
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    column->setContentsMargins(0, 16, 0, 16);
    column->addWidget(narrativeIcon(QStringLiteral("error_outline"), 36, AppColors::danger, view), 0, Qt::AlignHCenter);
    QLabel* text = narrativeLabel(message, QStringLiteral("ai_report_request_failure_text"), view, 14);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    return view;
}

}  // namespace quillet
