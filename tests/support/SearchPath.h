#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// PATH as a test sets it, put back afterwards: the programs the application looks for are the test's stand-ins.
class SearchPath {
public:
    explicit SearchPath(const QString& folders) : m_saved(qgetenv("PATH")) { qputenv("PATH", folders.toLocal8Bit()); }
    ~SearchPath() { qputenv("PATH", m_saved); }
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

private:
    QByteArray m_saved;
};
