/*
 * Answers the file dialog interface with Qt's dialogs and hands it out through a provider. Opening
 * uses the static calls; saving builds its own dialog, because the default suffix must be set on
 * an instance before it runs. A cancelled dialog gives an empty result.
 */
#include "widgets/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace quillet {

namespace {

// {"xlsx", "csv"} becomes "(*.xlsx *.csv)", one filter that matches either kind.
QString filterOf(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' ')).prepend(QStringLiteral("(")).append(QStringLiteral(")"));
}

class NativeFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& title, const QStringList& extensions) override {
        return QFileDialog::getOpenFileName(parent, title, QString(), filterOf(extensions));
    }
    QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) override {
        return QFileDialog::getOpenFileNames(parent, title, QString(), filterOf(extensions));
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                     const QStringList& extensions) override {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The proposed name is joined to the documents folder, so the dialog starts there with the
        // name filled in.
        QFileDialog dialog(parent, title, QDir(folder).filePath(proposedName), filterOf(extensions));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without its extension still gets one, so the file
        // opens in the program it was made for.
        if (!extensions.isEmpty()) dialog.setDefaultSuffix(extensions.first());
        if (dialog.exec() != QDialog::Accepted) return QString();
        // value(0) gives an empty text for an empty list, where first() would not be allowed.
        return dialog.selectedFiles().value(0);
    }
};

}  // namespace

const Provider<FileDialogs> fileDialogsProvider{[](Ref&) { return std::make_shared<NativeFileDialogs>(); },
                                                QStringLiteral("fileDialogsProvider")};

}  // namespace quillet
