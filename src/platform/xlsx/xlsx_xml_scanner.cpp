/*
 * Turns XML bytes into start, end and text tokens in one forward pass, throwing Unsupported at the
 * first thing outside its subset. The constructor checks the whole input as UTF-8 and then passes
 * the prolog, so the later steps can slice and compare raw bytes. Each next() call looks at the
 * byte at _at and hands over to a read function, which moves _at on and keeps the open elements
 * and declared prefixes in step. Names, text and attribute values are views into the caller's
 * buffer, so that buffer must outlive the scanner.
 */
#include "platform/xlsx/xlsx_xml_scanner.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quillet::xlsx {

namespace {

// The full reader's bound on nesting; deeper parts are its to refuse.
constexpr int kMaxScannedDepth = 64;

// A raw carriage return is not listed because checkCharacters has already thrown on one.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The ASCII bytes that may follow a name's first: letters, digits, '_', '-', '.'.
constexpr std::array<bool, 256> kNameBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c < 256; ++c)
        bytes[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    return bytes;
}();
// Without the cast, bytes from 0x80 up would become negative indices where char is signed.
bool isNameChar(char c) { return kNameBytes[static_cast<unsigned char>(c)]; }

// Code points any XML reader takes alike: no controls but tab and line feed
// (a carriage return would be normalised), no C1 controls, no U+FFFE/U+FFFF.
bool isPlainCharacter(std::uint32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n';
    if (c >= 0x7F && c <= 0x9F) return false;
    // Surrogates are not characters by themselves, whether they come as UTF-8 bytes or through a
    // numeric reference.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Well-formed UTF-8 of plain characters only; the ASCII runs go eight bytes
// at a time.
void checkCharacters(QByteArrayView xml) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto* p = reinterpret_cast<const unsigned char*>(xml.data());
    const auto* end = p + xml.size();
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since p may stand at any alignment.
            std::memcpy(&word, p, 8);
            const std::uint64_t del = word ^ (ones * 0x7F);
            // Tests eight bytes at once: a set top bit is non-ASCII, the second term finds bytes
            // below 0x20, and the third finds 0x7F, which the XOR turned into zero. For 'A', 0x41
            // - 0x20 = 0x21 leaves the top bit clear; for a tab, 0x09 - 0x20 wraps to 0xE9 and
            // sets it. A borrow can flag a neighbour wrongly, but only beside a real hit, so an
            // unflagged word needs no second look. Tabs and line feeds are flagged too and are let
            // through one by one below.
            const bool special = (word & highs) || ((word - ones * 0x20) & ~word & highs) || ((del - ones) & ~del & highs);
            if (!special) {
                p += 8;
                continue;
            }
        }
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (!isPlainCharacter(lead)) throw XlsxXmlScanner::Unsupported{};
            ++p;
            continue;
        }
        int following = 0;
        std::uint32_t code = 0;
        // Leads 0xC0 and 0xC1 could only begin an overlong form, and leads above 0xF4 would go
        // past U+10FFFF, so both fall through to the throw.
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            code = lead & 0x07;
        } else {
            throw XlsxXmlScanner::Unsupported{};
        }
        // The lead itself counts among the bytes left, so a lead with two following bytes needs at
        // least three.
        if (end - p <= following) throw XlsxXmlScanner::Unsupported{};
        for (int i = 1; i <= following; ++i) {
            if ((p[i] & 0xC0) != 0x80) throw XlsxXmlScanner::Unsupported{};
            code = (code << 6) | (p[i] & 0x3F);
        }
        // E0 80 AF, for instance, decodes to 0x2F, which belongs in one byte. Two-byte forms need
        // no test, as their smallest lead, 0xC2, already gives 0x80.
        const bool overlong = (following == 2 && code < 0x800) || (following == 3 && code < 0x10000);
        if (overlong || !isPlainCharacter(code)) throw XlsxXmlScanner::Unsupported{};
        p += following + 1;
    }
}

// The code point of the reference starting at `text[at]` ('&'), and where it
// ends (one past ';'); throws for anything but the five names and numeric
// references to plain characters.
std::uint32_t readReference(QByteArrayView text, qsizetype at, qsizetype* next) {
    const qsizetype semicolon = text.indexOf(';', at);
    // The longest form let through, "#x" with seven digits, puts the semicolon ten bytes after the
    // ampersand.
    if (semicolon < 0 || semicolon - at > 10) throw XlsxXmlScanner::Unsupported{};
    const QByteArrayView body = text.sliced(at + 1, semicolon - at - 1);
    *next = semicolon + 1;
    if (body == "lt") return '<';
    if (body == "gt") return '>';
    if (body == "amp") return '&';
    if (body == "quot") return '"';
    if (body == "apos") return '\'';
    if (body.size() < 2 || body[0] != '#') throw XlsxXmlScanner::Unsupported{};
    const bool hex = body[1] == 'x';
    const QByteArrayView digits = body.sliced(hex ? 2 : 1);
    // Seven digits cannot overflow 32 bits, even as hex FFFFFFF; values past U+10FFFF are refused
    // after the loop.
    if (digits.isEmpty() || digits.size() > 7) throw XlsxXmlScanner::Unsupported{};
    std::uint32_t code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) throw XlsxXmlScanner::Unsupported{};
        // For "&#x41;" the code goes from 0 to 4 and then to 4 * 16 + 1 = 65, which is 'A'.
        code = code * (hex ? 16 : 10) + std::uint32_t(digit);
    }
    // A reference may name a carriage return, kept as it is.
    if (code != '\r' && !isPlainCharacter(code)) throw XlsxXmlScanner::Unsupported{};
    return code;
}

void appendCodePoint(QString& out, std::uint32_t code) {
    // QString holds UTF-16, so a code point above U+FFFF takes two units: U+1F600 becomes D83D
    // DE00.
    if (code > 0xFFFF) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
}

}  // namespace

XlsxXmlScanner::XlsxXmlScanner(QByteArrayView xml) : _xml(xml) {
    checkCharacters(xml);
    readProlog();
}

void XlsxXmlScanner::readProlog() {
    // The declaration is optional. A byte order mark also ends up here: it passes the character
    // check, but next() then meets it as text before the root and throws.
    if (!_xml.startsWith("<?")) return;
    if (!_xml.startsWith("<?xml") || _xml.size() < 6 || !isSpace(_xml[5])) throw Unsupported{};
    _at = 5;
    // version first, then optionally the encoding (UTF-8 only) and standalone.
    const auto pseudoAttribute = [this](QByteArrayView name) -> QByteArrayView {
        const qsizetype before = _at;
        skipSpace();
        if (_at == before || !_xml.sliced(_at).startsWith(name)) {
            // Going back gives the whitespace to the next name tried, so standalone is still found
            // when the encoding is left out.
            _at = before;
            return {};
        }
        _at += name.size();
        const QByteArrayView value = readAttributeValue();
        // Empty means absent to the checks below, so a value that is present but empty becomes
        // "?", which none of them accepts.
        return value.isEmpty() ? QByteArrayView("?") : value;
    };
    if (pseudoAttribute("version") != "1.0") throw Unsupported{};
    const QByteArrayView encoding = pseudoAttribute("encoding");
    if (!encoding.isEmpty() && encoding.compare("utf-8", Qt::CaseInsensitive) != 0) throw Unsupported{};
    const QByteArrayView standalone = pseudoAttribute("standalone");
    if (!standalone.isEmpty() && standalone != "yes" && standalone != "no") throw Unsupported{};
    skipSpace();
    if (!_xml.sliced(_at).startsWith("?>")) throw Unsupported{};
    _at += 2;
}

QByteArrayView XlsxXmlScanner::readAttributeValue() {
    skipSpace();
    if (_at >= _xml.size() || _xml[_at] != '=') throw Unsupported{};
    ++_at;
    skipSpace();
    if (_at >= _xml.size() || (_xml[_at] != '"' && _xml[_at] != '\'')) throw Unsupported{};
    const char quote = _xml[_at];
    // Looks for the same quote that opened the value, so the other kind may stand inside it.
    const void* close = std::memchr(_xml.data() + _at + 1, quote, size_t(_xml.size() - _at - 1));
    if (!close) throw Unsupported{};
    const qsizetype closeAt = qsizetype(static_cast<const char*>(close) - _xml.data());
    const QByteArrayView value = _xml.sliced(_at + 1, closeAt - _at - 1);
    _at = closeAt + 1;
    return value;
}

void XlsxXmlScanner::skipSpace() {
    while (_at < _xml.size() && isSpace(_xml[_at])) ++_at;
}

// Returns the name as written and puts the part before the colon in *prefix: "x:row" gives "x:row"
// and "x", while "row" leaves the prefix empty.
QByteArrayView XlsxXmlScanner::readName(QByteArrayView* prefix) {
    const qsizetype start = _at;
    qsizetype colon = -1;
    if (_at >= _xml.size() || !isNameStart(_xml[_at])) throw Unsupported{};
    ++_at;
    while (_at < _xml.size()) {
        const char c = _xml[_at];
        if (c == ':') {
            // One colon at most, with a name start right after it, so "a:" and "a:b:c" both throw.
            if (colon >= 0 || _at + 1 >= _xml.size() || !isNameStart(_xml[_at + 1])) throw Unsupported{};
            colon = _at;
        } else if (!isNameChar(c)) {
            // Such a byte may belong to a legal XML name, so it must not be taken for the name's
            // end.
            if (static_cast<unsigned char>(c) >= 0x80) throw Unsupported{};
            break;
        }
        ++_at;
    }
    const QByteArrayView qualified = _xml.sliced(start, _at - start);
    *prefix = colon < 0 ? QByteArrayView() : _xml.sliced(start, colon - start);
    return qualified;
}

void XlsxXmlScanner::checkPrefixDeclared(QByteArrayView prefix) const {
    if (prefix.isEmpty()) return;
    for (const Declaration& declaration : _declarations)
        if (same(declaration.prefix, prefix)) return;
    throw Unsupported{};
}

void XlsxXmlScanner::checkReferences(QByteArrayView text) {
    // Each call moves `at` past the reference's semicolon. The decoded values are dropped; the
    // point is to throw while scanning, so that appendText later decodes only references that have
    // passed.
    for (qsizetype at = text.indexOf('&'); at >= 0; at = text.indexOf('&', at)) (void)readReference(text, at, &at);
}

XlsxXmlScanner::Token XlsxXmlScanner::next() {
    for (;;) {
        // A self-closing element gives its start now and its end on the following call, so callers
        // see the same two tokens for <c/> as for <c></c>.
        if (_pendingEnd) {
            _pendingEnd = false;
            readEndTag(true);
            return _token;
        }
        if (_at >= _xml.size()) {
            // The input may end only once the root has closed, so empty input throws as well.
            // After that, each further call gives done again.
            if (!_open.isEmpty() || !_rootClosed) throw Unsupported{};
            _token = Token::done;
            return _token;
        }
        if (_xml[_at] != '<') {
            readText();
            // readText set no token here, and it has thrown if there was anything but whitespace,
            // so the loop goes on to the next markup.
            if (_open.isEmpty()) continue;  // the whitespace around the root
            return _token;
        }
        if (_at + 1 >= _xml.size()) throw Unsupported{};
        const char second = _xml[_at + 1];
        if (second == '/') readEndTag(false);
        else if (second == '!' || second == '?') throw Unsupported{};
        else readStartTag();
        return _token;
    }
}

bool XlsxXmlScanner::nextStart() {
    for (;;) {
        const Token token = next();
        // Text and end tokens on the way are dropped, so the start found may lie outside the
        // element the caller was in.
        if (token == Token::start) return true;
        if (token == Token::done) return false;
    }
}

void XlsxXmlScanner::readText() {
    const char* from = _xml.data() + _at;
    const void* angle = std::memchr(from, '<', size_t(_xml.size() - _at));
    // Without another '<' the text runs to the end of the input; inside an element that still
    // gives a text token, and the next call throws because the element is open.
    const qsizetype end = angle ? qsizetype(static_cast<const char*>(angle) - _xml.data()) : _xml.size();
    _text = _xml.sliced(_at, end - _at);
    _at = end;
    if (_open.isEmpty()) {
        for (const char c : _text)
            if (!isSpace(c)) throw Unsupported{};
        return;
    }
    // XML forbids a bare "]]>" in text. The search for a single '>' comes first to spare text
    // without one the longer search.
    if (std::memchr(_text.data(), '>', size_t(_text.size())) && _text.contains("]]>")) throw Unsupported{};
    _textHasReferences = std::memchr(_text.data(), '&', size_t(_text.size())) != nullptr;
    if (_textHasReferences) checkReferences(_text);
    _token = Token::text;
}

void XlsxXmlScanner::readStartTag() {
    if (_rootClosed) throw Unsupported{};
    ++_at;
    QByteArrayView prefix;
    const QByteArrayView qualified = readName(&prefix);
    // The element is not on the stack yet, hence the one added. Prefixes declared in this tag are
    // stored with this depth, and readEndTag drops them by it.
    const int depth = int(_open.size()) + 1;
    if (depth > kMaxScannedDepth) throw Unsupported{};
    _attributeCount = 0;
    bool selfClosing = false;
    for (;;) {
        const qsizetype before = _at;
        skipSpace();
        if (_at >= _xml.size()) throw Unsupported{};
        if (_xml[_at] == '>') {
            ++_at;
            break;
        }
        if (_xml[_at] == '/') {
            if (_at + 1 >= _xml.size() || _xml[_at + 1] != '>') throw Unsupported{};
            _at += 2;
            selfClosing = true;
            break;
        }
        if (_at == before || _attributeCount == kMaxAttributes) throw Unsupported{};  // set apart by whitespace
        Attribute& attribute = _attributes[_attributeCount];
        attribute.qualified = readName(&attribute.prefix);
        attribute.value = readAttributeValue();
        if (std::memchr(attribute.value.data(), '<', size_t(attribute.value.size()))) throw Unsupported{};
        if (std::memchr(attribute.value.data(), '&', size_t(attribute.value.size()))) checkReferences(attribute.value);
        // The extra one steps over the colon: "r:id" with prefix "r" leaves "id".
        attribute.localName = attribute.prefix.isEmpty() ? attribute.qualified : attribute.qualified.sliced(attribute.prefix.size() + 1);
        attribute.declaration = same(attribute.prefix, "xmlns") || (attribute.prefix.isEmpty() && same(attribute.qualified, "xmlns"));
        // Two attributes of one name, even under two prefixes, are the full
        // reader's to judge.
        for (int other = 0; other < _attributeCount; ++other) {
            // Declarations are compared by full name only: xmlns:id beside id is accepted, while
            // a:id beside b:id throws.
            const Attribute& seen = _attributes[other];
            if (same(seen.qualified, attribute.qualified) ||
                (!seen.declaration && !attribute.declaration && same(seen.localName, attribute.localName)))
                throw Unsupported{};
        }
        if (!attribute.prefix.isEmpty() && attribute.declaration) {
            const QByteArrayView declared = attribute.localName;
            // Namespaces in XML 1.0 do not let a prefix be bound to an empty name, and xml and
            // xmlns are reserved.
            if (attribute.value.isEmpty() || same(declared, "xml") || same(declared, "xmlns")) throw Unsupported{};
            _declarations.append({declared, depth});
        }
        ++_attributeCount;
    }
    if (same(prefix, "xml") || same(prefix, "xmlns")) throw Unsupported{};
    _localName = prefix.isEmpty() ? qualified : qualified.sliced(prefix.size() + 1);
    _open.append({qualified, _localName});
    // Prefixes are checked only after the whole tag is read, because a declaration may follow the
    // attribute that uses it and also covers the element's own name.
    checkPrefixDeclared(prefix);
    for (int i = 0; i < _attributeCount; ++i) {
        const Attribute& attribute = _attributes[i];
        if (!attribute.declaration && !same(attribute.prefix, "xml")) checkPrefixDeclared(attribute.prefix);
    }
    _pendingEnd = selfClosing;
    _token = Token::start;
}

// For a self-closed element _at already stands past "/>", so nothing is read and only the
// bookkeeping below is done.
void XlsxXmlScanner::readEndTag(bool selfClosed) {
    if (_open.isEmpty()) throw Unsupported{};
    const QByteArrayView qualified = _open.last().qualified;
    // A self-closing element ends where it starts; an end tag names it.
    if (!selfClosed) {
        _at += 2;
        QByteArrayView prefix;
        if (!same(readName(&prefix), qualified)) throw Unsupported{};
        skipSpace();
        if (_at >= _xml.size() || _xml[_at] != '>') throw Unsupported{};
        ++_at;
    }
    // Taken before the element leaves the stack, so name() still answers for the end token.
    _localName = _open.last().localName;
    // The stack shrinks first, so the loop below drops just the closed element's prefixes: when an
    // element at depth 3 closes, the size is 2 and declarations of depth 3 go.
    _open.removeLast();
    while (!_declarations.isEmpty() && _declarations.last().depth > _open.size()) _declarations.removeLast();
    if (_open.isEmpty()) _rootClosed = true;
    _token = Token::end;
}

QByteArrayView XlsxXmlScanner::attribute(QByteArrayView local) const {
    // The attributes stay until the next start tag replaces them, so on an end token this would
    // answer for the last start tag read.
    for (int i = 0; i < _attributeCount; ++i) {
        const Attribute& attribute = _attributes[i];
        if (attribute.declaration || !same(attribute.localName, local)) continue;
        for (const char c : attribute.value)
            if (c == '&' || isSpace(c)) throw Unsupported{};
        return attribute.value;
    }
    return {};
}

void XlsxXmlScanner::appendText(QString& out) const {
    if (!_textHasReferences) {
        out += QString::fromUtf8(_text);
        return;
    }
    qsizetype at = 0;
    while (at < _text.size()) {
        const qsizetype amp = _text.indexOf('&', at);
        if (amp < 0) {
            out += QString::fromUtf8(_text.sliced(at));
            return;
        }
        // The text is cut only at '&' and ';', which are ASCII, so no UTF-8 sequence is split
        // between two conversions. "a&amp;b" is appended as "a", "&" and "b".
        if (amp > at) out += QString::fromUtf8(_text.sliced(at, amp - at));
        appendCodePoint(out, readReference(_text, amp, &at));
    }
}

void XlsxXmlScanner::skipElement() {
    // Relies on being called at the start token, where depth() counts the element. From a start at
    // depth 3, outside is 2; a child's end leaves the depth at 3, so only the element's own end
    // stops the loop.
    const int outside = depth() - 1;
    for (;;) {
        const Token token = next();
        if (token == Token::end && depth() == outside) return;
        if (token == Token::done) return;
    }
}

}  // namespace quillet::xlsx
