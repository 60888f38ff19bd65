#pragma once

#include "support/scoped_language.h"
#include "support/scripted_session_view_models.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "widgets/phrase_wrap_label.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet::test {

// Lets views replaced in a click handler go, as the next turn of the loop would.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The child of that name that would be on screen with its root.
template <typename T = QWidget>
T* shown(const QWidget* root, const QString& name) {
    for (T* child : root->findChildren<T*>(name))
        if (child->isVisibleTo(root)) return child;
    return nullptr;
}

inline QString shownText(const QWidget* root, const QString& name) {
    if (auto* wrapped = shown<PhraseWrapLabel>(root, name)) return wrapped->sourceText();
    if (auto* label = shown<QLabel>(root, name)) return label->text();
    if (auto* button = shown<QAbstractButton>(root, name)) return button->text();
    return QStringLiteral("<not shown>");
}

inline bool click(const QWidget* root, const QString& name) {
    auto* button = shown<QAbstractButton>(root, name);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
}

}  // namespace quillet::test
