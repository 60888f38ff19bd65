#pragma once

#include <QLabel>

namespace quillet {

// A short message at the bottom of a window area that goes away by itself.
class SnackMessage : public QLabel {
    Q_OBJECT

public:
    explicit SnackMessage(QWidget* parent);
    // The message line of that area, made on first use; it outlives the
    // dialogs and views that show messages on it.
    static SnackMessage* of(QWidget* area);
    // Shows the text for the given time (on the product clock), replacing any
    // message still on screen.
    void showMessage(const QString& text, int durationMs = 4000);
    // The same on a background of the caller's (a success or failure colour).
    void showMessage(const QString& text, int durationMs, const QColor& background);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    int _generation = 0;
};

}  // namespace quillet
