/*
 * Builds the parts of a modal dialog from top to bottom and controls every way it can close. The
 * add functions append to one content column in call order, and ordinary buttons go to a row
 * beneath it. A click leads to finishWith, which marks the dialog as finishing, closes it and then
 * runs the action. reject and closeEvent read that mark together with the escape setting, so a
 * close under way passes while an unwanted one is held back.
 */
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Plain text format keeps QLabel from guessing at rich text, so a store name containing tags
// appears exactly as typed. Line breaks in the text still work.
QLabel* plainText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// `ink` is the text colour of the plain button: without one it would take
// the application's white button text and vanish on the dialog.
QString buttonStyle(ExpenseEntryDialogFrame::Style style, const QColor& ink) {
    using Style = ExpenseEntryDialogFrame::Style;
    // The switch has no default, so a compiler with switch warnings can report a newly added
    // style. The plain case leaves the switch because its colour depends on the theme.
    switch (style) {
        case Style::filled: return QStringLiteral("QPushButton { background: #00B4B4; color: white; border: none; border-radius: 8px; padding: 10px 16px; font-weight: 600; }");
        case Style::danger: return QStringLiteral("QPushButton { background: #EF4444; color: white; border: none; border-radius: 8px; padding: 10px 16px; font-weight: 600; }");
        case Style::dangerOutlined: return QStringLiteral("QPushButton { background: transparent; color: #EF4444; border: 1px solid #EF4444; border-radius: 8px; padding: 10px 16px; font-weight: 600; }");
        case Style::success: return QStringLiteral("QPushButton { background: #22C55E; color: white; border: none; border-radius: 8px; padding: 10px 16px; font-weight: 600; }");
        case Style::plain: break;
    }
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 10px 16px; }").arg(cssColour(ink));
}

}  // namespace

ExpenseEntryDialogFrame::ExpenseEntryDialogFrame(QWidget* parent, const QString& objectName) : QDialog(parent) {
    setObjectName(objectName);
    setModal(true);
    // The width range makes long texts wrap instead of stretching the box.
    setMinimumWidth(340);
    setMaximumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    _content = new QVBoxLayout;
    _content->setSpacing(10);
    layout->addLayout(_content);
    _buttons = new QHBoxLayout;
    // The stretch comes first, so buttons added later gather at the right edge in call order.
    _buttons->addStretch(1);
    layout->addLayout(_buttons);
}

void ExpenseEntryDialogFrame::addIcon(const QString& name, const QColor& colour, int size) {
    auto* icon = new QLabel(this);
    icon->setPixmap(IconFont::icon(name, colour, size).pixmap(size, size));
    _content->addWidget(icon, 0, Qt::AlignHCenter);
}

// With an icon the title sits beside it, left aligned; without one it is centred.
void ExpenseEntryDialogFrame::addTitle(const QString& text, const QString& icon, const QColor& iconColour) {
    auto* row = new QHBoxLayout;
    if (!icon.isEmpty()) {
        auto* glyph = new QLabel(this);
        glyph->setPixmap(IconFont::icon(icon, iconColour, 22).pixmap(22, 22));
        row->addWidget(glyph);
    }
    QLabel* title = plainText(text, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    if (icon.isEmpty()) title->setAlignment(Qt::AlignHCenter);
    row->addWidget(title, 1);
    _content->addLayout(row);
}

void ExpenseEntryDialogFrame::addText(const QString& text, bool centred, bool muted) {
    QLabel* label = plainText(text, this);
    label->setObjectName(QStringLiteral("dialogText"));
    if (centred) label->setAlignment(Qt::AlignHCenter);
    // The theme colour is read once here, so the label keeps it for as long as it exists.
    if (muted) label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(this).textSecondary)));
    _content->addWidget(label);
}

QFrame* ExpenseEntryDialogFrame::addInfoBox() {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("dialogInfoBox"));
    // The selector names the box itself. A bare QFrame rule would also reach the labels inside,
    // since QLabel derives from QFrame, and draw a border around each.
    box->setStyleSheet(QStringLiteral("#dialogInfoBox { border: 1px solid %1; border-radius: 10px; }").arg(cssColour(AppColors::of(this).border)));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(14, 10, 14, 10);
    rows->setSpacing(6);
    _content->addWidget(box);
    return box;
}

// The box must come from addInfoBox or addNoteBox, because the cast below relies on its layout
// being a QVBoxLayout.
void ExpenseEntryDialogFrame::addInfoRow(QFrame* box, const QString& label, const QString& value, const QColor& valueColour,
                                         bool emphasised) {
    auto* row = new QHBoxLayout;
    QLabel* name = plainText(label, box);
    name->setWordWrap(false);
    name->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 13px;"));
    QLabel* shown = plainText(value, box);
    shown->setObjectName(QStringLiteral("infoValue"));
    shown->setWordWrap(false);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QString style = emphasised ? QStringLiteral("font-size: 17px; font-weight: 700;") : QStringLiteral("font-weight: 500;");
    // A default QColor is invalid, so a row without a colour gets no colour rule. The leading
    // space separates this rule from the one before it.
    if (valueColour.isValid()) style += QStringLiteral(" color: %1;").arg(cssColour(valueColour));
    shown->setStyleSheet(style);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(shown);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
}

void ExpenseEntryDialogFrame::addInfoDivider(QFrame* box) {
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    box->layout()->addWidget(line);
}

QFrame* ExpenseEntryDialogFrame::addNoteBox(const QColor& tint) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("dialogNoteBox"));
    QColor background = tint;
    background.setAlphaF(0.10);
    // Alpha is on the 0 to 255 scale here, so 26 gives about a tenth of full opacity and text on
    // the tint stays readable.
    box->setStyleSheet(QStringLiteral("#dialogNoteBox { background: rgba(%1,%2,%3,26); border-radius: 10px; }")
                           .arg(tint.red()).arg(tint.green()).arg(tint.blue()));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 10, 12, 10);
    _content->addWidget(box);
    return box;
}

void ExpenseEntryDialogFrame::addNoteLine(QFrame* box, const QString& icon, const QString& text, const QColor& colour) {
    auto* row = new QHBoxLayout;
    auto* glyph = new QLabel(box);
    glyph->setPixmap(IconFont::icon(icon, colour, 18).pixmap(18, 18));
    // Top alignment keeps the glyph beside the first line when the text runs over several.
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(plainText(text, box), 1);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
}

QPushButton* ExpenseEntryDialogFrame::addButton(const QString& objectName, const QString& text, Style style,
                                                std::function<void()> action, bool fullWidth) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setStyleSheet(buttonStyle(style, AppColors::of(this).textPrimary));
    button->setCursor(Qt::PointingHandCursor);
    // The lambda keeps the action for as long as the connection lives, and finishWith receives its
    // own copy.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] { finishWith(action); });
    if (fullWidth) _content->addWidget(button);
    else _buttons->addWidget(button);
    return button;
}

// Reuses addButton for the full-width button, so a choice closes the dialog in the same way. The
// note lands directly beneath because both are appended to the content column.
QPushButton* ExpenseEntryDialogFrame::addChoice(const QString& objectName, const QString& icon, const QString& text,
                                                const QString& note, Style style, std::function<void()> action) {
    QPushButton* button = addButton(objectName, text, style, std::move(action), true);
    if (!icon.isEmpty()) {
        // The style sheet colours only the button's text, so the icon must be drawn in the
        // matching ink: red for outlined danger, the theme's text colour for plain, white for the
        // filled styles.
        const QColor ink = style == Style::dangerOutlined ? AppColors::danger : (style == Style::plain ? AppColors::of(this).textPrimary : Qt::white);
        button->setIcon(IconFont::icon(icon, ink, 18));
    }
    if (!note.isEmpty()) {
        QLabel* label = plainText(note, this);
        label->setAlignment(Qt::AlignHCenter);
        label->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 11px;"));
        _content->addWidget(label);
    }
    return button;
}

// The flag must be set before done(), so that a close event or reject arriving meanwhile is let
// through. Every button ends with Accepted, Cancel included, so the result code does not tell
// which was chosen. An empty action is skipped, since calling an empty std::function throws.
void ExpenseEntryDialogFrame::finishWith(std::function<void()> action) {
    _finishing = true;
    done(QDialog::Accepted);
    if (action) action();
}

// QDialog turns the Escape key into this call. When escape closing is off, the dialog stays open
// and a back action is not run from here.
void ExpenseEntryDialogFrame::reject() {
    // Reached by Escape and by the window's close button.
    if (_finishing || _escapeCloses) QDialog::reject();
}

void ExpenseEntryDialogFrame::closeEvent(QCloseEvent* event) {
    if (_finishing || _escapeCloses) {
        QDialog::closeEvent(event);
        return;
    }
    // Reached only with escape closing off, so a back action has no effect unless
    // setEscapeCloses(false) was called too.
    if (_onBack) {
        event->accept();
        finishWith(_onBack);
        return;
    }
    // With neither escape closing nor a back action, the user has to press one of the buttons.
    event->ignore();
}

}  // namespace quillet
