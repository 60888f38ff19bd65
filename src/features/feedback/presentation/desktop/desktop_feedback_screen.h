#pragma once

#include "features/feedback/domain/feedback_entry_attribution.h"

#include <QMap>
#include <QVariantMap>
#include <QWidget>

namespace quillet {

class FeedbackScreen;
class ProviderContainer;

// The routed feedback page ("/feedback"): the title bar over the form of the
// attribution its query gave.
class DesktopFeedbackScreen : public QWidget {
    Q_OBJECT
public:
    DesktopFeedbackScreen(ProviderContainer& container, FeedbackEntryAttribution attribution, QWidget* parent = nullptr);

    // The route's query parameters as the router hands them over.
    static DesktopFeedbackScreen* fromQuery(ProviderContainer& container, const QMap<QString, QString>& query,
                                            QWidget* parent = nullptr);
    static QMap<QString, QString> queryOf(const QVariantMap& routeArguments);

    const FeedbackEntryAttribution& attribution() const { return _attribution; }
    FeedbackScreen* screen() const { return _screen; }

private:
    FeedbackEntryAttribution _attribution;
    FeedbackScreen* _screen = nullptr;
};

}  // namespace quillet
