#pragma once

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace quillet {

class FeedbackViewModel;
class ProgressSpinner;

// The body of the feedback page: the form, or the thank-you view after a
// send. It draws the view model's state and sends it intents.
class FeedbackFormView : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackFormView(std::shared_ptr<FeedbackViewModel> viewModel, QWidget* parent = nullptr);
    ~FeedbackFormView() override;

    FeedbackViewModel& viewModel() const { return *_viewModel; }

private:
    QWidget* buildForm();
    QWidget* buildThankYou();
    void render();
    void limitMessage();

    std::shared_ptr<FeedbackViewModel> _viewModel;
    QStackedWidget* _pages = nullptr;
    QWidget* _form = nullptr;
    QWidget* _thankYou = nullptr;
    QButtonGroup* _types = nullptr;
    QPlainTextEdit* _message = nullptr;
    QLabel* _counter = nullptr;
    QLabel* _messageError = nullptr;
    QLineEdit* _email = nullptr;
    QLabel* _emailError = nullptr;
    QCheckBox* _consent = nullptr;
    QLabel* _consentError = nullptr;
    QLabel* _generalError = nullptr;
    QPushButton* _send = nullptr;
    ProgressSpinner* _sendProgress = nullptr;
    bool _applyingState = false;
};

}  // namespace quillet
