#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

// Where the stored images and the image markers of one ledger live: the
// user's own space, or a shared ledger's group.
struct ExpenseImageScope {
    QString prefix;            // first segment(s) of every object path
    QString expensesTable;     // backend table of the expenses
    QString attachmentsTable;  // backend table of the attachments
    QString ownerColumn;
    QString ownerValue;

    // Ids and file names that go into object paths are single plain
    // segments: no separator, not empty, not "." or "..".
    static bool isPlainSegment(const QString& text);

    static ExpenseImageScope personal(const QString& userId);
    static ExpenseImageScope shared(const QString& groupId);

    // Object paths of one image owner (an expense's cloud id, or an attachment's id).
    QString originalPath(const QString& cloudId) const;
    QString thumbPath(const QString& cloudId) const;
    QStringList allPaths(const QString& cloudId) const;
    QString objectPath(const QString& cloudId, const QString& fileName) const;
};

}  // namespace quillet
