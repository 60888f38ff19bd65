/*
 * Stacks three pages in one widget and shows one at a time: a spinner, an error view and a content
 * widget built by the caller. Nothing here loads data or tracks progress; the owner switches pages
 * through the show methods. Clicking the retry button only runs the owner's callback, so the error
 * page stays up until the owner shows another one.
 */
#include "features/budget/presentation/desktop/budget_body_pages.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

BudgetBodyPages::BudgetBodyPages(QWidget* content, const ErrorLook& look, QWidget* parent)
    : QWidget(parent), _content(content) {
    _pages = new QStackedLayout(this);
    _loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new ProgressSpinner(32, _loading), 0, Qt::AlignCenter);
    // The first page added to a QStackedLayout becomes the current one, so the spinner is what
    // shows until a show method is called.
    _pages->addWidget(_loading);

    _error = new QWidget(this);
    _error->setObjectName(look.prefix + QStringLiteral("_error_view"));
    auto* errorLayout = new QVBoxLayout(_error);
    errorLayout->addStretch(1);
    if (look.showIcon) {
        auto* icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), _error);
        icon->setFont(IconFont::font(40));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
        errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    }
    _errorText = plainLabel(QString(), look.prefix + QStringLiteral("_error_text"), _error);
    _errorText->setAlignment(Qt::AlignCenter);
    if (look.showIcon) _errorText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    errorLayout->addWidget(_errorText);
    auto* retry = new QPushButton(IconFont::icon(QStringLiteral("refresh"), AppColors::primary, 18),
                                  tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), _error);
    retry->setObjectName(look.prefix + QStringLiteral("_retry"));
    // The callback is copied into the connection, so `look` need not outlive the constructor.
    connect(retry, &QPushButton::clicked, this, look.onRetry);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    _pages->addWidget(_error);

    // From here this widget owns the content and deletes it along with itself.
    content->setParent(this);
    _pages->addWidget(content);
}

void BudgetBodyPages::showLoading() { _pages->setCurrentWidget(_loading); }

// The text is replaced before the switch, so the page never appears with the message of an earlier
// error.
void BudgetBodyPages::showError(const QString& text) {
    _errorText->setText(text);
    _pages->setCurrentWidget(_error);
}

void BudgetBodyPages::showContent() { _pages->setCurrentWidget(_content); }

}  // namespace quillet
