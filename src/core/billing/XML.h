#pragma once

#include <QMap>
#include <QString>

// A small text writer for the electronic invoice: one element per line, two spaces of indentation per level,
// attributes in the order of their names. It checks no names and writes no declaration; the caller closes what it
// opens.
struct XML {
    using Attributes = QMap<QString, QString>;

    QString text; // the document written so far
    int depth = 0; // nesting depth of the next line

    void open(const QString& name, const Attributes& attributes = {});
    // An element with its content on one line; an empty value still gives the element.
    void leaf(const QString& name, const QString& value, const Attributes& attributes = {});
    void close(const QString& name);
    // An amount in euros with two decimals and currencyID="EUR": 12345 gives 123.45, −5 gives -0.05.
    void money(const QString& name, qint64 cents);

    // " key=\"value\"" for each attribute, keys in ascending order; empty for none.
    static QString attributes(const Attributes& attributes);

    // The value as element or attribute content: "&", "<", ">" and the double quote escaped, and the characters
    // XML 1.0 does not allow dropped (control characters other than tab, line feed and carriage return, U+FFFE,
    // U+FFFF and surrogates without their pair), so that any stored text gives a well-formed document.
    static QString escaped(const QString& value);
    static void appendEscaped(QString& out, const QString& value);

    // The value with only the characters dropped that XML 1.0 does not allow, and nothing escaped.
    static QString allowed(const QString& value);

    // Cents as euros with two decimals and a point, without any locale: 0 gives 0.00.
    static QString euros(qint64 cents);

private:
    void indent();
};
