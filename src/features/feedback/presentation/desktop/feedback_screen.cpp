/*
 * Opens a child container for the page, overriding the attribution and the view model in it, and
 * builds the form on the view model read from there. The order of teardown is fixed: form,
 * subscription, then scope.
 */
#include "features/feedback/presentation/desktop/feedback_screen.h"

#include "features/feedback/presentation/desktop/feedback_form_view.h"
#include "features/feedback/presentation/feedback_view_model.h"

#include <QVBoxLayout>

namespace quillet {

FeedbackScreen::FeedbackScreen(ProviderContainer& container, FeedbackEntryAttribution attribution, QWidget* parent)
    : QWidget(parent),
      _scope(std::make_unique<ProviderContainer>(
          std::vector<Override>{feedbackEntryAttributionProvider.overrideWithValue(std::move(attribution)),
                                feedbackViewModelProvider.overrideWith(makeFeedbackViewModel)},
          &container)) {
    setObjectName(QStringLiteral("FeedbackScreen"));
    _viewModelWatch = _scope->listen(feedbackViewModelProvider, this, [](const std::shared_ptr<FeedbackViewModel>&) {});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _form = new FeedbackFormView(_scope->read(feedbackViewModelProvider), this);
    layout->addWidget(_form);
}

// Left to QWidget, the form would be deleted only after the members, and so after the scope, were
// gone.
FeedbackScreen::~FeedbackScreen() {
    // The form holds the view model: it goes before the scope that made it.
    delete _form;
    _viewModelWatch.cancel();
    _scope.reset();
}

}  // namespace quillet
