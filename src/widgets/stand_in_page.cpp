/*
 * Builds a placeholder page from top to bottom: a back button, an icon, the title looked up by
 * class name, and a short notice. All of it is made once in the constructor; afterwards only the
 * visibility of the back button changes. The arguments are merely stored for the accessor.
 */
#include "widgets/stand_in_page.h"

#include "core/router/navigator.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/stand_in_titles.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

StandInPage::StandInPage(const QString& className, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent), _className(className), _arguments(arguments) {
    // The class name doubles as the object name, so the page can be found by it.
    setObjectName(className);
    setAttribute(Qt::WA_StyledBackground);
    // Opaque: opened as a side panel, the page beneath must not show through.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);

    auto* back = new QPushButton(this);
    _back = back;
    // Hidden until setBackVisible(true), so a page used as tab content needs no call.
    back->hide();
    back->setObjectName(QStringLiteral("page_back"));
    back->setProperty("flat", true);
    back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), AppColors::primary, 20));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, not in the constructor, because the page may be
        // placed under one later. Without a navigator the click does nothing.
        if (auto* navigator = Navigator::of(this)) navigator->maybePop();
    });
    layout->addWidget(back, 0, Qt::AlignLeft);
    // This stretch of 1 and the closing one of 2 share the spare height: of 300 spare pixels, 100
    // go above the icon and 200 below the message, so the block sits above the middle.
    layout->addStretch(1);

    // A person sees the screen's own title and that it is being built;
    // class names and route arguments are for tests and logs.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("stand_in_icon"));
    icon->setPixmap(IconFont::icon(QStringLiteral("construction"), AppColors::of(this).textSecondary, 40).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(12);
    // The text is fixed at this point; nothing in the class renews it if the language changes
    // while the page is open.
    auto* title = new QLabel(standInTitle(className).current(), this);
    title->setObjectName(QStringLiteral("stand_in_title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    layout->addSpacing(8);

    auto* message = new QLabel(tr3(QStringLiteral("이 화면은 아직 만드는 중이에요."), QStringLiteral("この画面はまだ準備中です。"),
                                   QStringLiteral("This screen is still being built.")),
                               this);
    message->setObjectName(QStringLiteral("stand_in_message"));
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(message);
    layout->addStretch(2);
}

void StandInPage::setBackVisible(bool visible) { _back->setVisible(visible); }

}  // namespace quillet
