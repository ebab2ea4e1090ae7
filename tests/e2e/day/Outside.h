#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the day checks with the tools outside the program: the shared validators, the PDF and ZIP readers of the
// system, and the digests of the files the day put on its desk.
namespace Outside {

struct Run {
    int exitCode = -1;
    QString output; // standard output and error, as a person reads them in a terminal
};

// Runs the program with the arguments and waits for its end (at most two minutes).
Run run(const QString& program, const QStringList& arguments);

// The path of a script of the shared validators; empty when they are not beside the project.
QString validator(const QString& script);

// The SHA-256 of the file's bytes in lower-case hexadecimal, as the program shows it; empty when it cannot be read.
QString sha256(const QString& path);

// Writes the bytes to the file, replacing it; false when it cannot.
bool write(const QString& path, const QByteArray& bytes);

} // namespace Outside
