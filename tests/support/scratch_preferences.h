#pragma once

#include "platform/prefs/preferences.h"

#include <QTemporaryDir>

#include <memory>

namespace quillet::test {

// A preferences store in a scratch folder, for tests that build the main
// window: its home reads the store that start-up installs.
inline std::shared_ptr<Preferences> scratchPreferences() {
    static QTemporaryDir folder;
    return std::make_shared<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
}

}  // namespace quillet::test
