/*
 * Lays out a row with a back button, a title and whatever actions are added later.
 */
#include "widgets/page_header.h"

#include "core/router/navigator.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quillet {

PageHeader::PageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_header"));
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    auto* back = new QPushButton(this);
    back->setObjectName(QStringLiteral("page_back"));
    back->setProperty("flat", true);
    back->setCursor(Qt::PointingHandCursor);
    back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), AppColors::primary, 20));
    connect(back, &QPushButton::clicked, this, [this] {
        // A set back action replaces the navigation entirely; the navigator is not asked to pop as
        // well.
        if (_backAction) {
            _backAction();
            return;
        }
        // Looked up at click time, from wherever the header then sits; with no navigator the click
        // does nothing.
        if (auto* navigator = Navigator::of(this)) navigator->maybePop();
    });
    _layout->addWidget(back);
    _title = plainLabel(title, QStringLiteral("page_title"), this, 16, QFont::DemiBold);
    _title->setWordWrap(false);
    // The stretch gives the title the spare width, which pushes widgets from addAction() to the
    // far end.
    _layout->addWidget(_title, 1);
}

void PageHeader::addAction(QWidget* action) { _layout->addWidget(action); }

}  // namespace quillet
