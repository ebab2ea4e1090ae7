#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The options a start of the program answers itself, read before its application exists: --help and --version are
// answered on the standard output, without a display and before anything is made on disk or asked of a running copy;
// an option it does not know, or a word that is no option, ends it with status 2 and a word on the error output. The
// options Qt's application reads (-platform, -style, …) are accepted here and left to it.
class StartOptions {
public:
    // The status of a start given a wrong option or word.
    static constexpr int misuseStatus = 2;

    // The arguments as the program received them, its own name first.
    explicit StartOptions(const QStringList& arguments);

    // The status the program ends with at once, once the texts below are written; nothing when it starts.
    std::optional<int> exitStatus() const { return m_exitStatus; }
    // What it writes on its standard output, and on its error output.
    const QString& output() const { return m_output; }
    const QString& errors() const { return m_errors; }

    // Reads the process's own arguments and writes the answer; the status to end with when the program ends here.
    static std::optional<int> answer(int argc, char** argv);

private:
    void misused(const QString& what);

    std::optional<int> m_exitStatus;
    QString m_output;
    QString m_errors;
};
