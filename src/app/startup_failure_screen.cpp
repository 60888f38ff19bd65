/*
 * Shows a start-up error in a single label that fills the window, and reads the text back from
 * that label.
 */
#include "app/startup_failure_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

StartupFailureScreen::StartupFailureScreen(const QString& error, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StartupFailureScreen"));
    setWindowTitle(QStringLiteral("Quillet"));
    auto* label = new QLabel(QStringLiteral("앱 초기화 실패: ") + error, this);
    label->setObjectName(QStringLiteral("startup_failure_message"));
    // The error may quote outside data; it is shown as it stands.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Lets the user select the error with the mouse and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    resize(800, 600);
}

// The label is found by the object name set in the constructor, so both names must change
// together; the text returned includes the prefix.
QString StartupFailureScreen::message() const {
    return findChild<QLabel*>(QStringLiteral("startup_failure_message"))->text();
}

}  // namespace quillet
