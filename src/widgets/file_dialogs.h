#pragma once

#include "platform/state/provider.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace quillet {

// The operating system's file open and save dialogs, behind one interface so
// that tests can answer them. Each gives the chosen path, or an empty text
// when the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // One existing file of the given extensions ("xlsx", "csv").
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& extensions) = 0;
    // Any number of existing files of the given extensions, in the dialog's
    // order; empty when cancelled. One file unless a dialog allows more.
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) {
        const QString file = openFile(parent, title, extensions);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    // A path to write, with the proposed file name filled in. A name typed
    // without an extension gets the first of `extensions`, so the dialog's
    // own question before replacing a file covers the name it returns.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                             const QStringList& extensions) = 0;
};

// The native dialogs.
extern const Provider<FileDialogs> fileDialogsProvider;

}  // namespace quillet
