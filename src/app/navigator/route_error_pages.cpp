/*
 * Builds two plain fallback pages, each put together wholly in its constructor from labels, a
 * button and box layouts. The pages keep no pointer to their parts or to the navigator. Each
 * button handler looks the navigator up from the page at the moment of the click and does nothing
 * when it finds none, so a page can also be built and shown outside a navigator.
 */
#include "app/navigator/route_error_pages.h"

#include "app/navigator/desktop_navigator.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

RouteNotFoundPage::RouteNotFoundPage(const QString& location, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RouteNotFoundPage"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // This stretch and its equal at the end share the spare height, which keeps the message and
    // button vertically centred.
    layout->addStretch(1);
    auto* message = new QLabel(
        tr3(QStringLiteral("페이지를 찾을 수 없습니다: "), QStringLiteral("ページが見つかりません: "), QStringLiteral("Page not found: ")) +
            location,
        this);
    message->setObjectName(QStringLiteral("route_not_found_message"));
    message->setTextFormat(Qt::PlainText);  // the location may come from a pasted link
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addSpacing(16);
    auto* home = new QPushButton(IconFont::icon(QStringLiteral("home"), Qt::white, 18), QStringLiteral("홈으로"), this);
    home->setObjectName(QStringLiteral("route_not_found_home"));
    // Passing the page as context ends the connection when the page is destroyed, so the captured
    // pointer cannot dangle.
    connect(home, &QPushButton::clicked, this, [this] {
        if (auto* navigator = DesktopNavigator::of(this)) navigator->go(QStringLiteral("/"));
    });
    layout->addWidget(home, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

RouteMessagePage::RouteMessagePage(const QString& objectName, const QString& title, const QString& message,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    auto* header = new QHBoxLayout;
    auto* back = new QPushButton(this);
    back->setObjectName(QStringLiteral("page_back"));
    back->setProperty("flat", true);
    back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), AppColors::primary, 20));
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto* navigator = DesktopNavigator::of(this)) navigator->maybePop();
    });
    header->addWidget(back);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("page_title"));
    QFont font = titleLabel->font();
    // The font is a copy, so the changes take effect only through setFont below.
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    titleLabel->setFont(font);
    // The title takes all the spare width, which keeps the back button at the left edge.
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);
    auto* body = new QLabel(message, this);
    body->setObjectName(QStringLiteral("page_message"));
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body, 1);
}

}  // namespace quillet
