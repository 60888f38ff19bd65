/*
 * Stands in for the real file dialogs, so code that asks for a path gets a preset answer at once,
 * and a test can check afterwards how often it asked and what it proposed.
 */
#pragma once

#include "widgets/file_dialogs.h"

#include <QString>
#include <QStringList>

namespace quillet::test {

// Answers the file dialogs with what the test put in.
struct FakeFileDialogs : FileDialogs {
    // Both answers start as null strings.
    QString openAnswer;
    QString saveAnswer;
    QString proposedName;
    QStringList saveExtensions;
    QString saveTitle;
    int opened = 0;
    int saveAsked = 0;
    QString openFile(QWidget*, const QString&, const QStringList&) override {
        ++opened;
        return openAnswer;
    }
    QString saveFile(QWidget*, const QString& title, const QString& proposed, const QStringList& extensions) override {
        ++saveAsked;
        saveTitle = title;
        proposedName = proposed;
        saveExtensions = extensions;
        return saveAnswer;
    }
};

}  // namespace quillet::test
