#pragma once

#include <QFrame>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace quillet {

class AiReportCoordinator;

// The AI report sheet: what the coordinator's state is, with a regenerate
// action once a run has ended. A stand-in until the AI spending report's
// own sheet exists.
class AiReportSheet : public QFrame {
    Q_OBJECT
public:
    AiReportSheet(std::shared_ptr<AiReportCoordinator> coordinator, std::function<void()> regenerate,
                  QWidget* parent = nullptr);

    // The text shown for the current state.
    QString stateText() const;

private:
    void render();

    std::shared_ptr<AiReportCoordinator> _coordinator;
    QLabel* _text = nullptr;
    QPushButton* _regenerate = nullptr;
};

}  // namespace quillet
