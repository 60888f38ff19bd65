/*
 * Builds the form page and the thank-you page once, then keeps them in step with the view model.
 * Edits go out as intents through handle, and stateChanged leads back into render, which writes
 * the state into the widgets. _applyingState is raised while code writes to the fields, so that
 * their change signals do not go out again as intents. A submitted state switches to the thank-you
 * page, where the user can leave or ask for a reset.
 */
#include "features/feedback/presentation/desktop/feedback_form_view.h"

#include "base/fire_and_forget.h"
#include "core/router/navigator.h"
#include "features/feedback/domain/feedback_error_codes.h"
#include "features/feedback/presentation/feedback_texts.h"
#include "features/feedback/presentation/feedback_view_model.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kFeedbackColumnWidth = 560;
// Bounds for the message box height in lines of text; a longer message scrolls inside the box.
constexpr int kMessageMinLines = 6;
constexpr int kMessageMaxLines = 10;

QString feedbackTypeIcon(AppFeedbackType type) {
    switch (type) {
    case AppFeedbackType::feature: return QStringLiteral("lightbulb");
    case AppFeedbackType::improvement: return QStringLiteral("tune");
    case AppFeedbackType::bug: return QStringLiteral("bug_report");
    }
    // Reached only by a value that matches none of the cases; it gives an empty icon name.
    return {};
}

// The line starts empty and hidden; showFeedbackError fills it when one of its codes comes up.
QLabel* feedbackErrorLine(const QString& objectName, QWidget* parent) {
    auto* label = plainLabel(QString(), objectName, parent, 12);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    label->hide();
    return label;
}

// A hidden line keeps its old text, which is replaced before it can be seen again because each
// showing sets the text anew.
void showFeedbackError(QLabel* label, bool visible, const QString& code) {
    label->setVisible(visible);
    if (visible) label->setText(feedback_texts::errorText(code));
}

// True for the codes that render shows beside a field. The two must agree: a code listed here
// without a field line in render would appear nowhere, while a code left out here falls to the
// general line.
bool isFieldError(const QString& code) {
    namespace e = feedback_errors;
    return code == e::kEmptyMessage || code == e::kMessageTooLong || code == e::kInvalidEmail ||
           code == e::kContactConsentRequired;
}

}  // namespace

FeedbackFormView::FeedbackFormView(std::shared_ptr<FeedbackViewModel> viewModel, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel)) {
    setObjectName(QStringLiteral("feedback_body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget(this);
    layout->addWidget(_pages);

    auto* scroll = new QScrollArea(_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 16, 0, 24);
    holderLayout->addStretch(1);
    // The form is built without a parent and moved into the scroll area's holder here.
    _form = buildForm();
    _form->setParent(holder);
    _form->setMaximumWidth(kFeedbackColumnWidth);
    // The stretches 1, 4 and 1 give the form about two thirds of the width until its cap applies.
    // With 1200 pixels its share would be 800, so it stays at 560 and the side stretches take the
    // rest, which keeps it centred.
    holderLayout->addWidget(_form, 4);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    // This has to be added first: render returns to the form by index 0, since _form sits inside
    // the scroll area and is not itself a page of the stack.
    _pages->addWidget(scroll);
    _thankYou = buildThankYou();
    _pages->addWidget(_thankYou);

    connect(_viewModel.get(), &FeedbackViewModel::stateChanged, this, &FeedbackFormView::render);
    // The first drawing must come after both builders, because render uses the type buttons, the
    // fields, the error lines and the thank-you page without checking them for null.
    render();
}

FeedbackFormView::~FeedbackFormView() = default;

QWidget* FeedbackFormView::buildForm() {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("feedback_form"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const AppColors& colours = AppColors::of(this);

    layout->addWidget(plainLabel(feedback_texts::introduction(), QStringLiteral("feedback_intro"), form, 14));
    layout->addSpacing(12);

    layout->addWidget(plainLabel(feedback_texts::typeHeading(), QStringLiteral("feedback_type_heading"), form, 14, QFont::DemiBold));
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(0);
    _types = new QButtonGroup(form);
    // Checking one button unchecks the other, so render only has to check the right one.
    _types->setExclusive(true);
    for (AppFeedbackType type : kAppFeedbackTypes) {
        auto* button = new QPushButton(IconFont::icon(feedbackTypeIcon(type), colours.textPrimary, 18),
                                       feedback_texts::typeLabel(type), form);
        button->setObjectName(QStringLiteral("feedback_type_") + wireValueOf(type));
        button->setCheckable(true);
        button->setProperty("outlined", true);
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 0; padding: 8px 12px; color: %1; }"
                                             "QPushButton:checked { background: %2; color: white; }")
                                  .arg(colours.textPrimary.name(), AppColors::primary.name()));
        // The id has to be the type's index in kAppFeedbackTypes, because the click handler uses
        // it to look the type up there; id 1 means the second entry. An id outside the list would
        // make at() throw.
        _types->addButton(button, positionOf(type));
        typeRow->addWidget(button, 1);
    }
    connect(_types, &QButtonGroup::idClicked, this, [this](int id) {
        if (_applyingState) return;
        fireAndForget(_viewModel->handle(FeedbackTypeChanged{kAppFeedbackTypes.at(std::size_t(id))}), QStringLiteral("Feedback"));
    });
    layout->addLayout(typeRow);
    layout->addSpacing(12);

    layout->addWidget(plainLabel(feedback_texts::messageLabel(), QStringLiteral("feedback_message_label"), form, 14, QFont::DemiBold));
    _message = new QPlainTextEdit(form);
    _message->setObjectName(QStringLiteral("feedback_message"));
    _message->setPlaceholderText(feedback_texts::messageHint());
    // Tab moves on to the next field instead of putting a tab character into the message.
    _message->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(_message->font()).lineSpacing();
    // Room around the text lines: the frame and document margin on both sides plus 8 spare pixels.
    // With a line spacing of 16, a frame of 1 and a margin of 4 this is 18, so the box may be 6 *
    // 16 + 18 = 114 to 10 * 16 + 18 = 178 pixels high.
    const int frame = 2 * (_message->frameWidth() + int(_message->document()->documentMargin())) + 8;
    _message->setMinimumHeight(kMessageMinLines * lineHeight + frame);
    _message->setMaximumHeight(kMessageMaxLines * lineHeight + frame);
    // Runs for typing and for text set by render alike. The cut comes first so that the counter
    // and the intent both see the shortened text. The counter is updated even while _applyingState
    // is set, as text coming from the state changes the length too; only the intent is held back.
    connect(_message, &QPlainTextEdit::textChanged, this, [this] {
        limitMessage();
        _counter->setText(QStringLiteral("%1/%2").arg(_message->toPlainText().size()).arg(feedback_errors::kMaxMessageLength));
        if (_applyingState) return;
        fireAndForget(_viewModel->handle(FeedbackMessageChanged{_message->toPlainText()}), QStringLiteral("Feedback"));
    });
    layout->addWidget(_message);
    auto* messageFoot = new QHBoxLayout;
    _messageError = feedbackErrorLine(QStringLiteral("feedback_message_error"), form);
    messageFoot->addWidget(_messageError, 1);
    messageFoot->addStretch(0);
    // The starting 0 is written by hand because textChanged has not fired yet, and it does not
    // fire if the first state has an empty message.
    _counter = mutedLabel(QStringLiteral("0/%1").arg(feedback_errors::kMaxMessageLength), QStringLiteral("feedback_message_counter"), form);
    _counter->setWordWrap(false);
    messageFoot->addWidget(_counter, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(messageFoot);
    layout->addSpacing(8);

    layout->addWidget(plainLabel(feedback_texts::emailLabel(), QStringLiteral("feedback_email_label"), form, 14, QFont::DemiBold));
    _email = new QLineEdit(form);
    _email->setObjectName(QStringLiteral("feedback_email"));
    _email->setPlaceholderText(feedback_texts::emailHint());
    // These only guide input methods such as on-screen keyboards; they are not a check, so a
    // malformed address can still reach the view model.
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // Unlike textEdited, textChanged also fires for setText and clear, so the flag is what stops
    // render from echoing the state back as an edit.
    connect(_email, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_applyingState) return;
        fireAndForget(_viewModel->handle(FeedbackContactEmailChanged{text}), QStringLiteral("Feedback"));
    });
    layout->addWidget(_email);
    _emailError = feedbackErrorLine(QStringLiteral("feedback_email_error"), form);
    layout->addWidget(_emailError);

    _consent = new QCheckBox(feedback_texts::consent(), form);
    _consent->setObjectName(QStringLiteral("feedback_consent"));
    // toggled fires for setChecked as well as for the user's click, hence the same guard.
    connect(_consent, &QCheckBox::toggled, this, [this](bool ticked) {
        if (_applyingState) return;
        fireAndForget(_viewModel->handle(FeedbackContactConsentChanged{ticked}), QStringLiteral("Feedback"));
    });
    layout->addWidget(_consent);
    _consentError = feedbackErrorLine(QStringLiteral("feedback_consent_error"), form);
    layout->addWidget(_consentError);
    layout->addSpacing(8);

    auto* card = new QFrame(form);
    card->setObjectName(QStringLiteral("feedback_privacy_card"));
    // The object name in the selector matters: QLabel is itself a QFrame, so a plain QFrame rule
    // would also give the icon and the notice inside the card this background and rounding.
    card->setStyleSheet(QStringLiteral("QFrame#feedback_privacy_card { background: %1; border-radius: 12px; }")
                            .arg(colours.surfaceMuted.name()));
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    cardLayout->setSpacing(10);
    auto* shield = new QLabel(card);
    shield->setPixmap(IconFont::icon(QStringLiteral("privacy_tip"), AppColors::primaryDark, 20).pixmap(20, 20));
    cardLayout->addWidget(shield, 0, Qt::AlignTop);
    auto* notice = plainLabel(feedback_texts::privacyNotice(), QStringLiteral("feedback_privacy_notice"), card, 12);
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    cardLayout->addWidget(notice, 1);
    layout->addWidget(card);

    // Takes the codes that belong to no single field, so it sits just above the send button.
    _generalError = feedbackErrorLine(QStringLiteral("feedback_general_error"), form);
    layout->addWidget(_generalError);
    layout->addSpacing(8);

    auto* sendRow = new QHBoxLayout;
    _send = new QPushButton(form);
    _send->setObjectName(QStringLiteral("feedback_send"));
    _send->setMinimumHeight(44);
    // The intent carries no field values; the view model has them from the earlier change intents.
    // render disables the button while a send is running, so a second click cannot start another.
    connect(_send, &QPushButton::clicked, this,
            [this] { fireAndForget(_viewModel->handle(FeedbackSubmitted{}), QStringLiteral("Feedback")); });
    sendRow->addWidget(_send, 1);
    _sendProgress = new ProgressSpinner(20, form);
    _sendProgress->setObjectName(QStringLiteral("feedback_send_progress"));
    _sendProgress->hide();
    sendRow->addWidget(_sendProgress, 0, Qt::AlignVCenter);
    layout->addLayout(sendRow);
    layout->addStretch(1);
    return form;
}

QWidget* FeedbackFormView::buildThankYou() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("feedback_thank_you"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // One part of stretch here and two at the end place the content above the middle: of 300 spare
    // pixels, about 100 go above it and 200 below.
    layout->addStretch(1);
    auto* check = new QLabel(view);
    check->setObjectName(QStringLiteral("feedback_thank_you_icon"));
    check->setPixmap(IconFont::icon(QStringLiteral("check_circle"), AppColors::success, 64).pixmap(64, 64));
    check->setAlignment(Qt::AlignCenter);
    layout->addWidget(check);
    auto* title = plainLabel(feedback_texts::thankYouTitle(), QStringLiteral("feedback_thank_you_title"), view, 20, QFont::DemiBold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = plainLabel(feedback_texts::thankYouText(), QStringLiteral("feedback_thank_you_text"), view, 14);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addSpacing(12);

    auto* done = new QPushButton(feedback_texts::doneButton(), view);
    done->setObjectName(QStringLiteral("feedback_done"));
    done->setMinimumHeight(44);
    done->setMaximumWidth(kFeedbackColumnWidth);
    // The navigator is looked up at the click, when the view is in its final place in the widget
    // tree. Without one, or with nothing to pop, the button does nothing.
    connect(done, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->canPop()) navigator->pop();
    });
    done->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    doneRow->addWidget(done, 4);
    doneRow->addStretch(1);
    layout->addLayout(doneRow);

    auto* another = new QPushButton(feedback_texts::sendAnother(), view);
    another->setObjectName(QStringLiteral("feedback_send_another"));
    another->setProperty("flat", true);
    connect(another, &QPushButton::clicked, this, [this] {
        // Emptied first, so the reset's state finds the fields as it wants them.
        _applyingState = true;
        // clear still fires textChanged, so the counter drops to 0 while the flag keeps the
        // intents back. The type and the consent box are not touched here; render sets them from
        // the state that follows.
        _message->clear();
        _email->clear();
        _applyingState = false;
        fireAndForget(_viewModel->handle(FeedbackResetRequested{}), QStringLiteral("Feedback"));
        _message->setFocus(Qt::OtherFocusReason);
    });
    layout->addWidget(another, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return view;
}

// Removes the excess just before the cursor, where typed or pasted text has gone in, and not at
// the end of the message. With a limit of 10, a text of 12 and the cursor at 7, overflow is 2 and
// cut is 5, so the characters at 5 and 6 go and the cursor lands at 5.
void FeedbackFormView::limitMessage() {
    const QString text = _message->toPlainText();
    if (text.size() <= feedback_errors::kMaxMessageLength) return;
    // Typing stops at the limit: what goes past it is cut off where the cursor is.
    QTextCursor cursor = _message->textCursor();
    const int overflow = int(text.size()) - feedback_errors::kMaxMessageLength;
    // With fewer characters before the cursor than have to go, the cut starts at 0 and reaches
    // past the cursor.
    const int cut = std::max(0, cursor.position() - overflow);
    QString kept = text;
    kept.remove(cut, overflow);
    if (kept.size() > feedback_errors::kMaxMessageLength) kept.truncate(feedback_errors::kMaxMessageLength);
    // setPlainText would fire textChanged and enter the handler that is calling this method a
    // second time. That handler goes on to update the counter and send the intent itself, so
    // nothing is lost.
    const bool blocked = _message->blockSignals(true);
    _message->setPlainText(kept);
    _message->blockSignals(blocked);
    // setPlainText puts the cursor back at the start, so it is fetched again and moved to where
    // the cut was made.
    cursor = _message->textCursor();
    cursor.setPosition(std::min(cut, int(kept.size())));
    _message->setTextCursor(cursor);
}

// Can run at any time and as often as needed, since it derives the whole view from the current
// state and writes a field only where it differs.
void FeedbackFormView::render() {
    const FeedbackUiState& state = _viewModel->state();
    if (state.is<FeedbackUiSubmitted>()) {
        _pages->setCurrentWidget(_thankYou);
        // The form's widgets stay as they were, old text included, which is why "send another"
        // empties them.
        return;
    }
    _pages->setCurrentIndex(0);
    const bool submitting = state.is<FeedbackUiSubmitting>();
    _applyingState = true;
    if (QAbstractButton* selected = _types->button(positionOf(state.currentType())); selected && !selected->isChecked())
        selected->setChecked(true);
    // Rewriting equal text would throw away the cursor position and the undo history, so a state
    // that only repeats what was typed must leave the box alone. When the text does differ, the
    // cursor goes to its end.
    if (_message->toPlainText() != state.currentMessage()) {
        _message->setPlainText(state.currentMessage());
        _message->moveCursor(QTextCursor::End);
    }
    if (_email->text() != state.currentContactEmail()) {
        _email->setText(state.currentContactEmail());
        _email->setCursorPosition(int(_email->text().size()));
    }
    if (_consent->isChecked() != state.currentContactConsent()) _consent->setChecked(state.currentContactConsent());
    _applyingState = false;

    // The fields are locked during a send, so what is shown remains what was submitted.
    for (QAbstractButton* button : _types->buttons()) button->setEnabled(!submitting);
    _message->setReadOnly(submitting);
    _message->setEnabled(!submitting);
    _email->setEnabled(!submitting);
    _consent->setEnabled(!submitting);

    const QString code = state.currentErrorCode().value_or(QString());
    // Needed besides code, because no error turns into an empty string above. That is not a field
    // error either, so without this test the general line would show when nothing is wrong.
    const bool hasCode = state.currentErrorCode().has_value();
    showFeedbackError(_messageError, code == feedback_errors::kEmptyMessage || code == feedback_errors::kMessageTooLong, code);
    showFeedbackError(_emailError, code == feedback_errors::kInvalidEmail, code);
    showFeedbackError(_consentError, code == feedback_errors::kContactConsentRequired, code);
    showFeedbackError(_generalError, hasCode && !isFieldError(code), code);

    _send->setText(submitting ? feedback_texts::sendingButton() : feedback_texts::sendButton());
    // The icon gives way to the spinner beside the button while sending.
    _send->setIcon(submitting ? QIcon() : IconFont::icon(QStringLiteral("send"), Qt::white, 18));
    _send->setEnabled(state.canSubmit() && !submitting);
    _sendProgress->setVisible(submitting);
}

}  // namespace quillet
