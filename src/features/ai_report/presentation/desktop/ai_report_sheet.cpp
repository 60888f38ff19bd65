#include "features/ai_report/presentation/desktop/ai_report_sheet.h"

#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/desktop/ai_report_narrative_views.h"
#include "features/ai_report/presentation/widgets/ai_report_number_cards.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

namespace {

constexpr int kSheetHandleBlock = 24;  // the handle with its gaps
constexpr int kSheetMinHeight = 200;

// The payload a state carries, if any.
const AiReportPayload* sheetPayloadOf(const AiReportUiState& state) {
    if (const auto* narrating = std::get_if<AiReportNarrating>(&state)) return &narrating->payload;
    if (const auto* loaded = std::get_if<AiReportLoaded>(&state)) return &loaded->payload;
    if (const auto* failed = std::get_if<AiReportNarrativeFailed>(&state)) return &failed->payload;
    return nullptr;
}

// The sheet's surface over `area`: rounded at the top only, as it stands
// on the window's bottom edge.
QPainterPath sheetSurface(const QRect& area) {
    const QRectF box = area;
    const qreal r = AiReportSheet::kCornerRadius;
    QPainterPath surface;
    surface.moveTo(box.left(), box.bottom() + 1);
    surface.lineTo(box.left(), box.top() + r);
    surface.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    surface.lineTo(box.right() - r, box.top());
    surface.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    surface.lineTo(box.right(), box.bottom() + 1);
    surface.closeSubpath();
    return surface;
}

}  // namespace

AiReportSheet::AiReportSheet(std::shared_ptr<AiReportCoordinator> coordinator,
                             std::shared_ptr<const CurrencyFormatter> formatter, std::function<void()> onRegenerate,
                             QWidget* parent)
    : QDialog(parent), _coordinator(std::move(coordinator)), _formatter(std::move(formatter)),
      _onRegenerate(std::move(onRegenerate)) {
    setObjectName(QStringLiteral("ai_report_sheet"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(10);
    auto* handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("ai_report_drag_handle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(cssColour(SchemeColors::of(this).outlineVariant)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("ai_report_sheet_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet paints its own rounded surface; nothing in the scroll area
    // covers it. No style sheet of its own: every widget of the page would be
    // matched against it too when polished.
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll, 1);
    connect(_coordinator.get(), &AiReportCoordinator::stateChanged, this, &AiReportSheet::rebuild);
    rebuild();
}

void AiReportSheet::showRequestFailure(const QString& message) {
    _requestFailure = message;
    rebuild();
}

AiReportNumberCards* AiReportSheet::numberCards() const {
    return _page ? _page->findChild<AiReportNumberCards*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString AiReportSheet::narrativeText() const {
    QStringList lines;
    if (!_page) return {};
    for (const QLabel* label : _page->findChildren<QLabel*>()) {
        if (label->property("iconName").isValid() || label->text().isEmpty()) continue;
        // The cards are below the narrative part; their figures are not its text.
        bool inCards = false;
        for (const QObject* up = label->parent(); up && up != _page; up = up->parent())
            if (up->objectName() == QLatin1String("ai_report_number_cards")) inCards = true;
        if (!inCards) lines << label->text();
    }
    return lines.join(QLatin1Char('\n'));
}

void AiReportSheet::rebuild() {
    // Made inside the viewport: a page moved there when full would restyle
    // every widget on it under the scroll area's style sheet. The viewport's
    // palette is see-through; the cards take their colours from the sheet's.
    auto* page = new QWidget(_scroll->viewport());
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, palette().color(QPalette::Window));
    page->setPalette(colours);
    page->setObjectName(QStringLiteral("ai_report_sheet_page"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(16);
    const QPointer<AiReportSheet> alive(this);
    const auto regenerate = [alive] {
        if (alive && alive->_onRegenerate) alive->_onRegenerate();
    };

    const AiReportUiState& state = _coordinator->state();
    if (_requestFailure) {
        column->addWidget(AiReportNarrativeViews::requestFailure(*_requestFailure, page));
    } else if (std::holds_alternative<AiReportIdle>(state)) {
        column->addWidget(AiReportNarrativeViews::spinner(120, QStringLiteral("ai_report_idle_spinner"), page));
    } else if (std::holds_alternative<AiReportAdPending>(state)) {
        column->addWidget(AiReportNarrativeViews::spinner(160, QStringLiteral("ai_report_ad_pending_spinner"), page));
    } else if (std::holds_alternative<AiReportNarrating>(state)) {
        column->addWidget(AiReportNarrativeViews::loading(page));
    } else if (const auto* loaded = std::get_if<AiReportLoaded>(&state)) {
        column->addWidget(AiReportNarrativeViews::narrative(loaded->report, page));
        if (loaded->stale) column->addWidget(AiReportNarrativeViews::staleBanner(regenerate, page));
    } else if (const auto* failed = std::get_if<AiReportNarrativeFailed>(&state)) {
        column->addWidget(AiReportNarrativeViews::failed(failed->kind(), failed->retryable, regenerate, page));
    } else if (const auto* ineligible = std::get_if<AiReportIneligible>(&state)) {
        column->addWidget(AiReportNarrativeViews::ineligible(ineligible->reason, page));
    }
    if (const AiReportPayload* payload = _requestFailure ? nullptr : sheetPayloadOf(state))
        column->addWidget(new AiReportNumberCards(payload->json, payload->verdict, *_formatter, page));
    column->addStretch(1);

    // The old page may hold the button whose press brought us here.
    QWidget* old = _scroll->takeWidget();
    _scroll->setWidget(page);
    page->setAutoFillBackground(false);  // the scroll area fills the widget it holds
    _page = page;
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (isVisible()) dock();
}

void AiReportSheet::dock() {
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area = host ? QRect(host->mapToGlobal(QPoint(0, 0)), host->size()) : QRect();
    if (area.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    const int width = std::min(area.width(), kMaxWidth);
    const int limit = int(area.height() * kMaxHeightShare);
    const int inner = _page && _page->hasHeightForWidth() ? _page->heightForWidth(width) : (_page ? _page->sizeHint().height() : 0);
    const int height = std::clamp(inner + kSheetHandleBlock, std::min(kSheetMinHeight, limit), limit);
    setGeometry(area.left() + (area.width() - width) / 2, area.bottom() - height + 1, width, height);
}

void AiReportSheet::showEvent(QShowEvent* event) {
    dock();
    QDialog::showEvent(event);
}

void AiReportSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = AppColors::of(this).surface;
    // Below the corners and between them the surface covers whole pixels:
    // plain rectangles. Only the two rounded corners are antialiased, each
    // from a small sheet of the same shape in that corner (filling the whole
    // rounded shape is most of what painting the sheet costs).
    const int corner = kCornerRadius + 1;
    const qreal ratio = devicePixelRatio();  // at 125 % whole pixels fall between the screen's
    if (width() < 2 * corner || height() < corner || ratio != std::round(ratio)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(sheetSurface(rect()), colour);
        return;
    }
    painter.fillRect(QRect(0, corner, width(), height() - corner), colour);
    painter.fillRect(QRect(corner, 0, width() - 2 * corner, corner), colour);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const int left : {0, width() - 2 * corner}) {
        painter.save();
        painter.setClipRect(QRect(left == 0 ? 0 : width() - corner, 0, corner, corner));
        painter.fillPath(sheetSurface(QRect(left, 0, 2 * corner, 2 * corner)), colour);
        painter.restore();
    }
}

}  // namespace quillet
