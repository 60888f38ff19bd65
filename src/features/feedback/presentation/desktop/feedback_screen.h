#pragma once

#include "features/feedback/domain/feedback_entry_attribution.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <memory>

namespace quillet {

class FeedbackFormView;

// The feedback page's content: a scope of its own in which the entry
// attribution is this page's, so the form (and its view model) belong to it
// and go when the page closes.
class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    FeedbackScreen(ProviderContainer& container, FeedbackEntryAttribution attribution, QWidget* parent = nullptr);
    ~FeedbackScreen() override;

    ProviderContainer& scope() const { return *_scope; }
    FeedbackFormView* form() const { return _form; }

private:
    std::unique_ptr<ProviderContainer> _scope;
    Subscription _viewModelWatch;
    FeedbackFormView* _form = nullptr;
};

}  // namespace quillet
