#pragma once

#include "features/feedback/domain/app_feedback_type.h"

#include <QString>

namespace quillet::feedback_texts {

// The feedback page's texts in the current language.
QString pageTitle();
QString introduction();
QString typeHeading();
QString typeLabel(AppFeedbackType type);
QString messageLabel();
QString messageHint();
QString emailLabel();
QString emailHint();
QString consent();
QString privacyNotice();
QString sendButton();
QString sendingButton();
QString thankYouTitle();
QString thankYouText();
QString doneButton();
QString sendAnother();
// The text shown for an error code; codes outside the table get the general one.
QString errorText(const QString& code);

}  // namespace quillet::feedback_texts
