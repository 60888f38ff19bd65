#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QPainter;

namespace quillet {

// The ring of the budget gauge: a track circle and, from the top clockwise,
// an arc over `fraction` of the turn, both of stroke 10 on the radius
// (width - 10) / 2, the arc with round ends.
struct AiReportGaugePainter {
    static constexpr double kStroke = 10;

    double fraction = 0;  // 0 … 1
    QColor track;
    QColor arc;

    void paint(QPainter& painter, double width) const;
    bool shouldRepaint(const AiReportGaugePainter& before) const {
        return fraction != before.fraction || track != before.track || arc != before.arc;
    }
};

// The 96-square ring with a centred text (the usage percentage).
class AiReportGauge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 96;

    explicit AiReportGauge(QWidget* parent = nullptr);

    // Repaints only when the fraction or a colour changed.
    void setPainter(const AiReportGaugePainter& painter);
    const AiReportGaugePainter& painter() const { return _painter; }
    QLabel* centre() const { return _centre; }
    int repaintRequests() const { return _repaintRequests; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AiReportGaugePainter _painter;
    QLabel* _centre;
    int _repaintRequests = 0;
};

}  // namespace quillet
