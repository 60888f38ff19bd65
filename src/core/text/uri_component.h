#pragma once

#include <QString>

namespace quillet {

// Encodes one component of an in-app link the way the mobile edition's
// encodeURIComponent does: letters, digits and - _ . ! ~ * ' ( ) stay, every
// other UTF-8 byte becomes %XX in upper-case hex. Links built on both sides
// must compare equal as whole strings.
QString encodeUriComponent(const QString& text);

}  // namespace quillet
