#pragma once

#include <QString>

namespace quillet {

// The application's own folders. Everything the program stores (database,
// preferences, receipt images) lives below the application-support folder.
class AppPaths {
public:
    // The per-user application-support folder, created with its parents when
    // missing. Throws Error when the platform names no such folder or it
    // cannot be created.
    static QString applicationSupportFolder();

    // Points the application-support folder elsewhere (tests give each test
    // its own temporary folder); an empty text restores the platform folder.
    static void setApplicationSupportFolderOverride(const QString& folder);
};

}  // namespace quillet
