/*
 * Puts a yes/no question on an overlay above the window and lets the caller await the answer. The
 * coroutine builds the card, then suspends until the overlay is destroyed; the buttons only record
 * the choice and close the overlay. A flag that starts as false carries the choice back, so
 * closing by other means than the confirm button yields no.
 */
#include "widgets/confirm_overlay.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/dialog_overlay.h"
#include "widgets/plain_label.h"
#include "widgets/until_destroyed.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

namespace {

// The icon and the text on the note's colour at 10 %, rounded.
QWidget* noteBox(const ConfirmOverlay::Note& note, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("confirm_note"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The alpha goes on a copy, so the icon and the text keep the note's own colour.
    QColor tint = note.colour;
    tint.setAlphaF(0.10);
    // The selector by object name keeps the background and the radius off the labels inside the
    // box.
    box->setStyleSheet(QStringLiteral("#confirm_note{background:%1;border-radius:10px;}").arg(cssColour(tint)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    QLabel* icon = colouredLine(IconFont::glyph(note.icon), QStringLiteral("confirm_note_icon"), box, 18, QFont::Normal, note.colour);
    icon->setFont(IconFont::font(18));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* text = plainLabel(note.text, QStringLiteral("confirm_note_text"), box, 13);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(note.colour.name()));
    row->addWidget(text, 1);
    return box;
}

}  // namespace

QCoro::Task<bool> ConfirmOverlay::ask(QWidget* context, Question question) {
    QWidget* host = context ? context->window() : nullptr;
    if (!host) co_return false;
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, question.objectName);
    QVBoxLayout* card = overlay->cardLayout();
    card->setSpacing(12);
    card->addWidget(plainLabel(question.title, QStringLiteral("confirm_title"), overlay->card(), 17, QFont::DemiBold));
    QLabel* message = plainLabel(question.message, QStringLiteral("confirm_message"), overlay->card());
    message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(host).textSecondary)));
    card->addWidget(message);
    if (question.note) card->addWidget(noteBox(*question.note, overlay->card()));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(question.cancelText, overlay->card());
    cancel->setObjectName(QStringLiteral("confirm_cancel"));
    cancel->setProperty("outlined", true);
    cancel->setCursor(Qt::PointingHandCursor);
    auto* confirm = new QPushButton(question.confirmText, overlay->card());
    confirm->setObjectName(QStringLiteral("confirm_accept"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                          "padding: 8px 16px; font-weight: 600; }")
                               .arg(question.confirmColour.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    card->addLayout(buttons);
    // Shared by the confirm handler and the coroutine, because the handler goes away with the
    // overlay while the flag is still to be read.
    auto answer = std::make_shared<bool>(false);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay, answer] {
        *answer = true;
        overlay->closeOverlay();
    });
    overlay->fit();
    // Focus on the confirm button lets Space accept the question from the keyboard.
    confirm->setFocus();
    // closeOverlay() hides the overlay at once but deletes it from a later timer event, and only
    // then does the question resume. After this point only the flag is read, not the context or
    // the window, which may be gone by now.
    co_await untilDestroyed(overlay.data());
    co_return *answer;
}

}  // namespace quillet
