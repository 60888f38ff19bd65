/*
 * Builds a grid of painted push buttons that turns clicks into string tokens for an amount entry.
 * The keypad's constructor creates each button from a label and a token and connects its click to
 * keyPressed, so the keypad itself keeps no amount or other input state. A button paints itself
 * from what was set at construction (label, token, accent flag, operator-row flag) plus its
 * pressed and focus state.
 */
#include "widgets/calculator_keypad.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QGridLayout>
#include <QPainter>

namespace quillet {

CalculatorKeyButton::CalculatorKeyButton(const QString& label, const QString& token, bool isAccent, bool isOperatorRow,
                                         QWidget* parent)
    : QAbstractButton(parent), _token(token), _isAccent(isAccent), _isOperatorRow(isOperatorRow) {
    setObjectName(QStringLiteral("calc_key_") + token);
    setText(label);
    setAccessibleName(label);
    // Tab can reach a key, but clicking one does not take the keyboard focus from the widget that
    // has it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CalculatorKeyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    // The grid has no spacing, so neighbouring widgets touch and this inset alone leaves 6 pixels
    // between two key shapes. Clicks in that gap still reach a key.
    const QRectF key = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.setPen(Qt::NoPen);
    if (_isAccent) {
        QLinearGradient gradient(key.topLeft(), key.bottomRight());
        gradient.setColorAt(0, AppColors::primary);
        gradient.setColorAt(1, AppColors::accentGreen);
        painter.setBrush(gradient);
    } else if (_isOperatorRow) {
        painter.setBrush(colours.surfaceMuted);
    } else {
        painter.setBrush(isDown() ? colours.surfaceMuted : Qt::transparent);
    }
    painter.drawRoundedRect(key, 12, 12);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppColors::primary, 2));
        painter.drawRoundedRect(key, 12, 12);
    }
    if (text().isEmpty()) return;
    const QColor ink = _isAccent ? QColor(Qt::white) : colours.textPrimary;
    painter.setPen(ink);
    QString shown = text();
    QFont font = this->font();
    // These two tokens are drawn as icon-font glyphs; their text label then serves as the
    // accessible name.
    if (_token == QLatin1String("backspace") || _token == QLatin1String("close")) {
        font = IconFont::font(static_cast<int>(std::min(key.height(), key.width()) * 0.45));
        shown = IconFont::glyph(_token == QLatin1String("backspace") ? QStringLiteral("backspace") : QStringLiteral("keyboard_hide"));
    } else {
        // Labels shrink to fit a small key; they never wrap.
        int pixel = static_cast<int>(std::min(key.height() * 0.42, 26.0));
        // A key shape 52 high starts at 21 pixels and one 70 high is held to 26. The loop then
        // steps down until the label leaves 8 pixels of width free or the size reaches 8, which is
        // kept even if the label is still too wide.
        font.setPixelSize(std::max(pixel, 8));
        while (pixel > 8 && QFontMetrics(font).horizontalAdvance(shown) > key.width() - 8) font.setPixelSize(--pixel);
        font.setWeight(_isAccent ? QFont::DemiBold : QFont::Medium);
    }
    painter.setFont(font);
    painter.drawText(key, Qt::AlignCenter, shown);
}

CalculatorKeypad::CalculatorKeypad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calculator_keypad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(0);
    struct Key { QString label; QString token; };
    const QString ok = tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK"));
    const std::vector<std::vector<Key>> rows{
        {{"+", "+"}, {"-", "-"}, {"×", "×"}, {"÷", "÷"}},
        {{"7", "7"}, {"8", "8"}, {"9", "9"}, {"=", "="}},
        {{"4", "4"}, {"5", "5"}, {"6", "6"}, {"▼", "close"}},
        {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"⌫", "backspace"}},
        {{"00", "00"}, {"0", "0"}, {"000", "000"}, {ok, "done"}},
    };
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        grid->setRowStretch(r, 1);
        for (int c = 0; c < 4; ++c) {
            const Key& key = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            auto* button = new CalculatorKeyButton(key.label, key.token, key.token == QLatin1String("done"), r == 0, this);
            // The token is captured by value because the table of keys is gone once the
            // constructor returns.
            connect(button, &QAbstractButton::clicked, this, [this, token = key.token] { Q_EMIT keyPressed(token); });
            grid->addWidget(button, r, c);
        }
    }
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
}

void CalculatorKeypad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::of(this).surface);
}

}  // namespace quillet
