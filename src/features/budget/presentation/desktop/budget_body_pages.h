#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace quillet {

// The three faces of a budget settings body: a spinner while loading, an
// error view with its text and "Retry", and the body's own content.
class BudgetBodyPages : public QWidget {
public:
    struct ErrorLook {
        QString prefix;  // object names: <prefix>_error_view, _error_text, _retry
        bool showIcon = false;  // a red error glyph over a red text
        std::function<void()> onRetry;
    };

    BudgetBodyPages(QWidget* content, const ErrorLook& look, QWidget* parent);

    void showLoading();
    void showError(const QString& text);
    void showContent();

private:
    QStackedLayout* _pages = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _error = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _content = nullptr;
};

}  // namespace quillet
