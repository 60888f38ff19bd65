#pragma once

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace quillet {

class AiReportCoordinator;

// The AI report sheet: the coordinator's state as text (the narrative once
// loaded), with a regenerate or retry action where one helps. A stand-in
// until the report's own sheet with its number cards exists.
class AiReportSheet : public QFrame {
    Q_OBJECT
public:
    AiReportSheet(std::shared_ptr<AiReportCoordinator> coordinator, std::function<void()> regenerate,
                  QWidget* parent = nullptr);

    // The request could not be put together (the payload failed): the
    // sheet ends on this message, with no retry, whatever the coordinator shows.
    void showRequestFailure(const QString& message);

    // The text shown for the current state.
    QString stateText() const;

private:
    void render();

    std::shared_ptr<AiReportCoordinator> _coordinator;
    std::optional<QString> _requestFailure;
    QLabel* _text = nullptr;
    QPushButton* _regenerate = nullptr;
};

}  // namespace quillet
