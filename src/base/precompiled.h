// Precompiled for every library and test: the Qt and standard headers that
// nearly every file includes. Heavy third-party headers (JSON, QCoro) stay out
// so that a file pays for them only where it uses them.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>
