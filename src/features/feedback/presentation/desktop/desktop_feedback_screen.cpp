/*
 * Lays out the routed page as a header over the feedback content and turns the route's arguments
 * into the attribution that content needs. queryOf flattens the arguments to strings, fromQuery
 * builds the attribution from such a map, and the constructor passes it on.
 */
#include "features/feedback/presentation/desktop/desktop_feedback_screen.h"

#include "features/feedback/presentation/desktop/feedback_screen.h"
#include "features/feedback/presentation/feedback_texts.h"
#include "widgets/page_header.h"

#include <QVBoxLayout>

namespace quillet {

DesktopFeedbackScreen::DesktopFeedbackScreen(ProviderContainer& container, FeedbackEntryAttribution attribution, QWidget* parent)
    : QWidget(parent), _attribution(std::move(attribution)) {
    setObjectName(QStringLiteral("DesktopFeedbackScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(8);
    layout->addWidget(new PageHeader(feedback_texts::pageTitle(), this));
    // Copied, not moved: attribution() still has to return it afterwards.
    _screen = new FeedbackScreen(container, _attribution, this);
    layout->addWidget(_screen, 1);
}

DesktopFeedbackScreen* DesktopFeedbackScreen::fromQuery(ProviderContainer& container, const QMap<QString, QString>& query,
                                                        QWidget* parent) {
    return new DesktopFeedbackScreen(container, FeedbackEntryAttribution::fromQuery(query), parent);
}

QMap<QString, QString> DesktopFeedbackScreen::queryOf(const QVariantMap& routeArguments) {
    QMap<QString, QString> query;
    // A missing "query" entry becomes an empty map, so the caller gets an empty query and not an
    // error.
    const QVariantMap given = routeArguments.value(QStringLiteral("query")).toMap();
    for (auto it = given.begin(); it != given.end(); ++it) query.insert(it.key(), it.value().toString());
    return query;
}

}  // namespace quillet
