/*
 * Supplies the shared parts of the desktop entry forms: labelled fields, picker buttons, an error
 * box and a few ready-made pieces. A form passes in actions as callbacks and pushes values back
 * through setters, which trigger a repaint or a new layout where needed. The picker button looks
 * up its colours at each paint, while the field label gets its colour through a style sheet that
 * is renewed on palette changes.
 */
#include "widgets/desktop_entry_form.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

QWidget* desktopEntryLoadingPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* spinner = new ProgressSpinner(32, page);
    spinner->setColour(AppColors::primary);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

QToolButton* desktopEntryCloseButton(const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(IconFont::icon(QStringLiteral("close"), AppColors::of(parent).textPrimary, 22));
    button->setAutoRaise(true);
    button->setToolTip(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    return button;
}

// Hands back two things: the row, and through `slot` the layout of the box inside it, which the
// caller fills. The layout belongs to that box, so the pointer is valid only while the row lives.
QWidget* desktopEntryLedgerRow(const QString& objectName, QVBoxLayout*& slot, QWidget* parent) {
    auto* box = new QWidget(parent);
    slot = new QVBoxLayout(box);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setAlignment(Qt::AlignLeft);
    auto* row = new DesktopLabeledField(tr3(QStringLiteral("가계부"), QStringLiteral("家計簿"), QStringLiteral("Ledger")), box, parent);
    row->setObjectName(objectName);
    // An explicit hide lasts when the form itself is shown; the row needs its own show().
    row->hide();
    return row;
}

DesktopLabeledField::DesktopLabeledField(const QString& label, QWidget* child, QWidget* parent)
    : QWidget(parent), _label(new QLabel(this)), _child(child) {
    setObjectName(QStringLiteral("desktop_labeled_field"));
    _label->setObjectName(QStringLiteral("desktop_labeled_field_label"));
    _label->setTextFormat(Qt::PlainText);
    QFont labelFont = _label->font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::Medium);
    _label->setFont(labelFont);
    _label->setBuddy(child);  // a click on the label or its mnemonic reaches the field
    // With a buddy the label reads "&" as a mnemonic mark; "Date & Time" keeps its ampersand.
    _label->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_label, 0, Qt::AlignLeading);
    column->addWidget(child);
    // changeEvent() reports only later changes, so the first colour is set here.
    applyColours();
}

void DesktopLabeledField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The theme is switched by replacing the application palette; follow it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyColours();
}

void DesktopLabeledField::applyColours() {
    // The application style sheet colours every label; the widget's own
    // sheet is the one that wins over it.
    const QString sheet = QStringLiteral("color: %1;").arg(AppColors::of(this).labelMuted.name());
    // Setting a style sheet makes Qt restyle the label, so an unchanged colour is skipped.
    if (_label->styleSheet() != sheet) _label->setStyleSheet(sheet);
}

// An empty onTap is allowed and makes a click do nothing. The clicked signal covers the mouse and
// the Space key, so both reach the action.
DesktopFieldButton::DesktopFieldButton(const QString& iconName, const QString& label, std::function<void()> onTap,
                                       QWidget* parent)
    : QAbstractButton(parent), _iconName(iconName), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("desktop_field_button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLabel(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) _onTap();
    });
}

// A repaint is enough: sizeHint() reserves the glyph's room even when the name is empty.
void DesktopFieldButton::setIconName(const QString& iconName) {
    if (_iconName == iconName) return;
    _iconName = iconName;
    update();
}

void DesktopFieldButton::setMuted(bool muted) {
    if (_muted == muted) return;
    _muted = muted;
    update();
}

void DesktopFieldButton::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    // The size hint depends on the text width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QColor DesktopFieldButton::outlineColour() const {
    return hasFocus() ? AppColors::primary : AppColors::of(this).divider;
}

// Padding, glyph, gap, text, padding: a text 60 pixels wide gives 12 + 18 + 8 + 60 + 12 = 110.
QSize DesktopFieldButton::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return QSize(12 + kGlyphSize + 8 + textWidth + 12, kHeight);
}

// 62 pixels wide whatever the label is, so a long value does not force the form wider;
// paintEvent() elides what does not fit.
QSize DesktopFieldButton::minimumSizeHint() const { return QSize(12 + kGlyphSize + 8 + 24, kHeight); }

void DesktopFieldButton::paintEvent(QPaintEvent*) {
    const AppColors& colours = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal penWidth = hasFocus() ? 2 : 1;
    // The pen is centred on the path, so the box is inset by half its width: 0.5 pixel normally, 1
    // with focus. Without this the outer half of the outline would be cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    painter.setPen(QPen(outlineColour(), penWidth));
    painter.setBrush(isDown() ? colours.surfaceMuted : colours.surface);
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);

    // Without a glyph the text starts where the glyph would.
    qreal textLeft = 12;
    if (!_iconName.isEmpty()) {
        const QRectF glyphArea(12, 0, kGlyphSize, height());
        painter.setPen(colours.textSecondary);
        painter.setFont(IconFont::font(kGlyphSize));
        painter.drawText(glyphArea, Qt::AlignCenter, IconFont::glyph(_iconName));
        // QRectF::right() is left plus width, so the text starts at 12 + 18 + 8 = 38.
        textLeft = glyphArea.right() + 8;
    }

    const QRectF textArea(textLeft, 0, width() - textLeft - 12, height());
    painter.setPen(_muted ? colours.textSecondary : colours.textPrimary);
    // Returns from the icon font to the widget's own, the one fontMetrics() measures for the
    // eliding below.
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textArea.width())));
}

DesktopEntryErrorBox::DesktopEntryErrorBox(const QString& name, QWidget* parent, const QString& textName) : QFrame(parent) {
    setObjectName(name);
    // QLabel derives from QFrame, so the name in the selector keeps this background off the icon
    // and the text. The name must therefore be usable as a style sheet identifier.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: #FEE2E2; border-radius: 10px; }").arg(name));
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), this);
    icon->setFont(IconFont::font(18));
    icon->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    _text = new QLabel(this);
    _text->setObjectName(textName);
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    row->addWidget(icon);
    row->addWidget(_text, 1);
    hide();
}

// Presence decides, not content: no value clears the text and hides the box, while an empty string
// still shows it.
void DesktopEntryErrorBox::setMessage(const std::optional<QString>& message) {
    _text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

DesktopDateTimeRow::DesktopDateTimeRow(std::function<void()> onDate, std::function<void()> onTime, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Both labels start empty; the values are set later through dateButton() and timeButton().
    _date = new DesktopFieldButton(QStringLiteral("calendar_today"), QString(), std::move(onDate), this);
    _time = new DesktopFieldButton(QStringLiteral("schedule"), QString(), std::move(onTime), this);
    // Equal stretch shares the width left by the gap: 412 pixels give (412 - 12) / 2 = 200 each.
    row->addWidget(_date, 1);
    row->addWidget(_time, 1);
}

}  // namespace quillet
