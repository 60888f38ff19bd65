#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

#include <array>

namespace quillet::xlsx {

// A pull scanner over the plain XML that spreadsheet writers produce:
// UTF-8, elements, attributes, text and the five named and numeric character
// references, and nothing more. It works on the bytes in place, so a number
// never becomes a QString. Anything outside that subset, or anything a full
// XML reader might read differently or refuse (comments, CDATA, processing
// instructions, a document type, other encodings, carriage returns, names
// beyond ASCII, undeclared prefixes, nesting past the parts' bound, broken
// well-formedness), throws Unsupported: the caller then reads the part with
// the full reader, which gives the same result or the same error as always.
class XlsxXmlScanner {
public:
    struct Unsupported {};
    enum class Token { start, end, text, done };

    explicit XlsxXmlScanner(QByteArrayView xml);

    Token next();
    // Reads on to the next start element; false at the end of the document.
    bool nextStart();

    // Of the current start or end element: the name without its prefix.
    QByteArrayView name() const { return _localName; }
    bool isName(QByteArrayView local) const { return same(_localName, local); }
    bool isStart(QByteArrayView local) const { return _token == Token::start && same(_localName, local); }
    // The raw value of an attribute of the current start element by its name
    // without prefix, empty when absent. A value holding references or
    // whitespace throws Unsupported (the full reader decodes and normalises).
    QByteArrayView attribute(QByteArrayView local) const;

    // Of the current text: the bytes as they stand, and whether they hold
    // character references.
    QByteArrayView rawText() const { return _text; }
    bool textHasReferences() const { return _textHasReferences; }
    void appendText(QString& out) const;

    // Elements open, the current start element included.
    int depth() const { return int(_open.size()); }
    // How far into the document the scanner is, in bytes.
    qsizetype position() const { return _at; }
    qsizetype size() const { return _xml.size(); }

    // Passes over the current element and everything below it.
    void skipElement();

    // Equal bytes; names are a few bytes long, so no call to memcmp.
    static bool same(QByteArrayView a, QByteArrayView b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    static constexpr int kMaxAttributes = 16;  // more is the full reader's to read
    struct Attribute {
        QByteArrayView qualified;
        QByteArrayView prefix;
        QByteArrayView localName;
        QByteArrayView value;
        bool declaration = false;  // xmlns or xmlns:prefix
    };
    struct Declaration {
        QByteArrayView prefix;
        int depth;
    };

    void readProlog();
    void readStartTag();
    void readEndTag(bool selfClosed);
    void readText();
    void checkPrefixDeclared(QByteArrayView prefix) const;
    QByteArrayView readName(QByteArrayView* prefix);
    // `= "value"` (or in single quotes) after a name; the scanner moves past it.
    QByteArrayView readAttributeValue();
    void skipSpace();
    static void checkReferences(QByteArrayView text);

    QByteArrayView _xml;
    qsizetype _at = 0;
    Token _token = Token::done;
    bool _pendingEnd = false;  // a self-closing element still owes its end
    bool _rootClosed = false;
    QByteArrayView _localName;
    QByteArrayView _text;
    bool _textHasReferences = false;
    struct OpenElement {
        QByteArrayView qualified;
        QByteArrayView localName;
    };
    QVarLengthArray<OpenElement, 16> _open;
    std::array<Attribute, kMaxAttributes> _attributes;
    int _attributeCount = 0;
    QVarLengthArray<Declaration, 8> _declarations;
};

}  // namespace quillet::xlsx
