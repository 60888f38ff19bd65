#pragma once

#include <QLabel>

namespace quillet {

// A short message at the bottom of a window area that goes away by itself.
class SnackMessage : public QLabel {
public:
    explicit SnackMessage(QWidget* parent);
    // Shows the text for the given time (on the product clock), replacing any
    // message still on screen.
    void showMessage(const QString& text, int durationMs = 4000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    int _generation = 0;
};

}  // namespace quillet
