#include "features/stats/presentation/widgets/desktop_income_category_row.h"

#include "core/currency/currency_formatter.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kIncomeRowTeal = QColor::fromRgba(0xFF00B4B4);
const QColor kIncomeRowTrackLight = QColor::fromRgba(0xFFF8FAFC);
const QColor kIncomeRowTrackDark = QColor::fromRgba(0xFF2A2A2A);
constexpr int kIncomeRowBarHeight = 5;

QString incomeRowBadgeStyle(const QColor& colour) {
    return QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 4px; font-size: 10px; font-weight: 600;")
        .arg(cssColour(colour), cssColour(row_painting::withAlpha(colour, 0.10)));
}

}  // namespace

DesktopIncomeCategoryRow::DesktopIncomeCategoryRow(const QString& name, qint64 amount, double share,
                                                   std::shared_ptr<const CurrencyFormatter> formatter, std::function<void()> onTap,
                                                   std::optional<qint64> previousAmount, QWidget* parent)
    : QWidget(parent), _share(share), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("income_category_row"));
    if (_onTap) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, kIncomeRowBarHeight + 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("payments")), this);
    icon->setFont(IconFont::font(16));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(kIncomeRowTeal)));
    row->addWidget(icon);
    _name = plainLabel(name, QStringLiteral("income_category_row_name"), this, 14, QFont::Medium);
    _name->setWordWrap(false);
    row->addWidget(_name, 1);
    if (previousAmount) {
        const qint64 difference = amount - *previousAmount;
        const QString prefix = tr3(QStringLiteral("전월"), QStringLiteral("前月"), QStringLiteral("Prev")) + QLatin1Char(' ');
        QString text;
        QColor colour;
        if (difference > 0) {
            text = prefix + QLatin1Char('+') + formatter->format(difference);
            colour = AppColors::success;
        } else if (difference < 0) {
            text = prefix + formatter->formatSigned(difference);
            colour = AppColors::amber;
        } else {
            text = prefix + QLatin1Char('-');
            colour = AppColors::of(this).textSecondary;
        }
        _side = plainLabel(text, QStringLiteral("income_category_row_difference"), this, 10, QFont::DemiBold);
        _side->setStyleSheet(incomeRowBadgeStyle(colour));
    } else {
        _side = mutedLabel(QString::number(share * 100.0, 'f', 1) + QLatin1Char('%'), QStringLiteral("income_category_row_share"), this);
    }
    _side->setWordWrap(false);
    row->addWidget(_side);
    _amount = plainLabel(QLatin1Char('+') + formatter->format(amount), QStringLiteral("income_category_row_amount"), this, 14,
                         QFont::DemiBold);
    _amount->setWordWrap(false);
    _amount->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(kIncomeRowTeal)));
    row->addWidget(_amount);
    column->addLayout(row);
}

void DesktopIncomeCategoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, height() - kIncomeRowBarHeight - 2, width(), kIncomeRowBarHeight);
    painter.setBrush(AppColors::of(this).isDark ? kIncomeRowTrackDark : kIncomeRowTrackLight);
    painter.drawRoundedRect(track, 2.5, 2.5);
    const double share = std::clamp(_share, 0.0, 1.0);
    if (share <= 0) return;
    painter.setBrush(kIncomeRowTeal);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 2.5, 2.5);
}

void DesktopIncomeCategoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quillet
