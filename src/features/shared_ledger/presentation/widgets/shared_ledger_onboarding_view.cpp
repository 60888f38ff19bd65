/*
 * Lays out a scrolling panel of icon badge, title, message and one or two buttons from a Content
 * value. The constructor does all the work, adding the widgets to the column from top to bottom.
 * Content itself is not kept, so each click handler holds its own copy of its action. The button
 * pointers stay for the accessors, and the second is null when no second button was made.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/plain_label.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kOnboardingMaxWidth = 480;
constexpr int kOnboardingCircle = 72;
constexpr int kOnboardingIconSize = 36;

// The icon in a circle of the accent colour at 10 %.
class OnboardingIconBadge : public QWidget {
public:
    // The fixed size makes rect() a square, so the ellipse drawn in it is a circle. The icon is
    // kept by name and turned into a glyph at each paint.
    OnboardingIconBadge(QString icon, QWidget* parent) : QWidget(parent), _icon(std::move(icon)) {
        setObjectName(QStringLiteral("shared_ledger_onboarding_icon"));
        setFixedSize(kOnboardingCircle, kOnboardingCircle);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy, so lowering its alpha leaves the accent colour at full strength for the glyph.
        QColor circle = AppColors::primary;
        circle.setAlphaF(0.10);
        // Without this the default pen would outline the circle. Text is drawn with the pen, so
        // one is set again before the glyph.
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(rect());
        painter.setFont(IconFont::font(kOnboardingIconSize));
        painter.setPen(AppColors::primary);
        painter.drawText(rect(), Qt::AlignCenter, IconFont::glyph(_icon));
    }

private:
    QString _icon;
};

}  // namespace

SharedLedgerOnboardingView::SharedLedgerOnboardingView(Content content, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shared_ledger_onboarding_view"));
    const AppColors& colours = AppColors::of(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = addCentredScrollColumn(outer, kOnboardingMaxWidth, QMargins(24, 24, 24, 24),
                                                 QStringLiteral("shared_ledger_onboarding_column"));
    // This stretch and the equal one at the end share the spare height, which centres the panel
    // vertically.
    column->addStretch(1);
    column->addWidget(new OnboardingIconBadge(content.icon, this), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    QLabel* title = plainLabel(content.title, QStringLiteral("shared_ledger_onboarding_title"), this, 20, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(10);
    // Our own text, so a paragraph may set the line height.
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("shared_ledger_onboarding_message"));
    message->setTextFormat(Qt::RichText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    // Escaping keeps the message plain text inside the paragraph: a less-than sign in it is shown
    // as such and cannot start a tag.
    message->setText(QStringLiteral("<p style=\"line-height:145%;\">%1</p>").arg(content.message.toHtmlEscaped()));
    message->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(colours.textSecondary.name()));
    message->setAccessibleName(content.message);
    column->addWidget(message);
    column->addSpacing(24);
    _action = new QPushButton(content.actionLabel, this);
    _action->setObjectName(QStringLiteral("shared_ledger_onboarding_action"));
    _action->setCursor(Qt::PointingHandCursor);
    _action->setMinimumHeight(44);
    _action->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;font-size:15px;"
                                          "font-weight:600;padding:0 16px;}QPushButton:hover{background:%2;}")
                               .arg(AppColors::primary.name(), AppColors::primaryDark.name()));
    // Calling an empty std::function throws, so without an action the click does nothing.
    connect(_action, &QPushButton::clicked, this, [action = content.onAction] {
        if (action) action();
    });
    column->addWidget(_action);
    if (content.secondaryActionLabel && content.onSecondaryAction) {
        column->addSpacing(8);
        _secondary = new QPushButton(*content.secondaryActionLabel, this);
        _secondary->setObjectName(QStringLiteral("shared_ledger_onboarding_secondary"));
        _secondary->setCursor(Qt::PointingHandCursor);
        _secondary->setFlat(true);
        _secondary->setMinimumHeight(44);
        _secondary->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;font-size:15px;}").arg(AppColors::primary.name()));
        // Needs no test for an empty action, since the condition above has already made it.
        connect(_secondary, &QPushButton::clicked, this, [action = content.onSecondaryAction] { action(); });
        column->addWidget(_secondary);
    }
    column->addStretch(1);
}

}  // namespace quillet
