/*
 * Finds out which texts a widget tree paints, and where, by rendering it into a paint device that
 * makes no picture. The device's engine notes each text item, and the contents of scroll areas are
 * rendered once more on their own, so that text scrolled out of view is found too. The Korean
 * check then works on that list and reports the Hangul that no entry of the given user data
 * explains.
 */
#include "support/painted_texts.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace quillet::test {

namespace {

// Keeps the text items it is given and draws nothing else. It claims every
// feature, so QPainter hands text over as text instead of turning it into
// paths.
class TextKeepingEngine : public QPaintEngine {
public:
    TextKeepingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<PaintedText> texts;

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override {
        // The painter reports only what changed, so the last transform is kept for the text items
        // that follow.
        if (state.state() & QPaintEngine::DirtyTransform) _transform = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        // With a transform that moves by (10, 20) and an origin of (0, 300), text at (0, 12) is
        // noted at (10, 332).
        if (!item.text().isEmpty()) texts.append({item.text(), _transform.map(at) + _origin});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}

    void setOrigin(const QPointF& origin) { _origin = origin; }

private:
    QTransform _transform;
    QPointF _origin;
};

class TextKeepingDevice : public QPaintDevice {
public:
    explicit TextKeepingDevice(const QSize& size) : _size(size) {}

    TextKeepingEngine engine;

    // The base class asks for a changeable engine from a const method, hence the cast.
    QPaintEngine* paintEngine() const override { return const_cast<TextKeepingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        // The screen's resolution, so text is laid out as the widgets measured it.
        const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
        switch (metric) {
            case PdmWidth: return _size.width();
            case PdmHeight: return _size.height();
            // Converts pixels to millimetres at 25.4 mm to the inch: 960 pixels at 96 dpi give
            // 254.
            case PdmWidthMM: return qRound(_size.width() * 25.4 / dpi);
            case PdmHeightMM: return qRound(_size.height() * 25.4 / dpi);
            case PdmNumColors: return std::numeric_limits<int>::max();
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return dpi;
            case PdmDevicePixelRatio: return 1;
            // Qt expects this ratio multiplied by its fixed scale, so the bare scale stands for a
            // ratio of 1, matching the case above.
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QSize _size;
};

void render(QWidget& widget, const QPointF& origin, QList<PaintedText>& into) {
    // A widget of no size still gets a device of one pixel, so the painter never meets an empty
    // one.
    TextKeepingDevice device(widget.size().expandedTo({1, 1}));
    device.engine.setOrigin(origin);
    widget.render(&device, {}, QRegion(), QWidget::DrawChildren);
    into.append(device.engine.texts);
}

const QRegularExpression& hangulRun() {
    // Syllables, the jamo blocks and the compatibility jamo.
    static const QRegularExpression run(QStringLiteral("[\\x{1100}-\\x{11FF}\\x{3130}-\\x{318F}\\x{A960}-\\x{A97F}"
                                                       "\\x{AC00}-\\x{D7AF}\\x{D7B0}-\\x{D7FF}]+"));
    return run;
}

}  // namespace

QList<PaintedText> paintedTexts(QWidget& root) {
    QList<PaintedText> texts;
    render(root, {}, texts);
    // What a scroll area holds beyond its viewport, painted on its own.
    for (QScrollArea* area : root.findChildren<QScrollArea*>()) {
        QWidget* inside = area->widget();
        // Visibility is judged relative to the root, so this also works while the root itself has
        // not been shown.
        if (!inside || !area->isVisibleTo(&root)) continue;
        // The mapped corner includes the scroll offset and may be negative. Text inside the
        // viewport is noted a second time, at its place in the root.
        render(*inside, inside->mapTo(&root, QPoint()), texts);
    }
    return texts;
}

QStringList koreanOutsideUserData(const QList<PaintedText>& texts, const QStringList& userData) {
    QStringList found;
    for (const PaintedText& painted : texts) {
        QRegularExpressionMatchIterator runs = hangulRun().globalMatch(painted.text);
        while (runs.hasNext()) {
            const QString run = runs.next().captured();
            // A run is the user's when any entry contains it whole. With the entry "점심 식사", a
            // painted "식사" passes but "점심값" is reported. Without entries, every run is reported.
            const bool ofTheUser = std::any_of(userData.begin(), userData.end(),
                                               [&](const QString& data) { return data.contains(run); });
            if (ofTheUser) continue;
            found << QStringLiteral("\"%1\" at (%2, %3)")
                         .arg(painted.text)
                         .arg(qRound(painted.at.x()))
                         .arg(qRound(painted.at.y()));
            // One report per painted text is enough, since it quotes the whole text and not just
            // the run.
            break;
        }
    }
    // Text painted by both the root and its scroll area gives the same line twice.
    found.removeDuplicates();
    return found;
}

QStringList koreanOutsideUserData(QWidget& root, const QStringList& userData) {
    return koreanOutsideUserData(paintedTexts(root), userData);
}

}  // namespace quillet::test
