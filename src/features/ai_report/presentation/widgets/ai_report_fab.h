#pragma once

#include <QAbstractButton>

#include <functional>

namespace quillet {

// The button that opens the AI report: a violet rounded square with a chart
// and a sparkle. Without a callback it is drawn at 45 % and takes no input.
class AiReportFab : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 56;
    static constexpr int kRadius = 16;
    static constexpr double kInertOpacity = 0.45;

    explicit AiReportFab(std::function<void()> onPressed = {}, QWidget* parent = nullptr);

    void setCallback(std::function<void()> onPressed);
    bool hasCallback() const { return bool(_onPressed); }
    // The opacity the button is painted with.
    double paintedOpacity() const { return hasCallback() ? 1.0 : kInertOpacity; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> _onPressed;
};

}  // namespace quillet
