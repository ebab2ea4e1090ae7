/*
 * Turns the command line into one of three outcomes: a text for the standard output with status 0,
 * a message for the error output with status 2, or no status, which lets the start go on. answer()
 * converts the process's arguments and makes a StartOptions, whose constructor does the parsing
 * and fills the texts; answer() then writes them and hands back the status. One table of Qt's
 * options serves both to make the parser accept them and to explain a refusal, so the two agree.
 */
#include "StartOptions.h"

#include "shell/SidebarFooter.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

const QString programName = QStringLiteral("mervalon");

// The options that QGuiApplication, QApplication and the X11 platform read on the command line, and whether a value
// follows each. Qt takes them with one dash or two.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"testability", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// False for a name outside the table too, which covers help and version: "--help=x" is thus
// explained as a value given to an option that takes none.
bool takesValue(const QString& name)
{
    return std::any_of(std::begin(qtOptions), std::end(qtOptions),
        [&](const QtOption& option) { return option.takesValue && name == QLatin1String(option.name); });
}

// An argument's option name: without its dashes and without the value given after "=".
QString optionName(const QString& argument)
{
    // "--style=fusion" and "-style" both give "style", the form in which the parser names its
    // options. Callers check isOption first, as the first character is cut without a look at it.
    QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(2) : argument.mid(1);
    return name.section(u'=', 0, 0);
}

bool isOption(const QString& argument)
{
    // A lone "-" is a plain word, as it is for QCommandLineParser.
    return argument.size() > 1 && argument.startsWith(u'-');
}

// The option as it was typed, dashes included.
QString typed(const QStringList& arguments, const QString& name)
{
    // The search begins after the program's name, so the list must hold at least that. The parser
    // gives unknown names without dashes; this finds the argument again to quote it, "-foo=3"
    // giving "-foo". If none matches, two dashes are put before the name.
    const auto found = std::find_if(arguments.begin() + 1, arguments.end(),
        [&](const QString& argument) { return isOption(argument) && optionName(argument) == name; });
    return found != arguments.end() ? found->section(u'=', 0, 0) : QStringLiteral("--") + name;
}

// What was wrong with the options, once the parser refused them: an option it does not know, a value missing after
// the last argument, or a value given to an option that takes none.
QString refusal(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("option inconnue « %1 »").arg(typed(arguments, unknown.first()));
    // A value can be missing only at the very end: elsewhere the parser takes the following
    // argument as the value, even one that begins with a dash. "-platform" in last place is such a
    // case.
    const QString& last = arguments.last();
    if (isOption(last) && !last.contains(u'=') && takesValue(optionName(last)))
        return QStringLiteral("l’option « %1 » demande une valeur").arg(last);
    // For example, "-reverse=1" is quoted in the message as "-reverse".
    const auto given = std::find_if(arguments.begin() + 1, arguments.end(), [](const QString& argument) {
        return isOption(argument) && argument.contains(u'=') && !takesValue(optionName(argument));
    });
    if (given != arguments.end())
        return QStringLiteral("l’option « %1 » ne prend pas de valeur").arg(given->section(u'=', 0, 0));
    return parser.errorText();
}

// The help's list of options: each with its names, then its description in a column of its own.
QString optionLines(const QList<QCommandLineOption>& options)
{
    // The names are written first so that the widest is known. With "-h, --help" (10 characters)
    // and "-v, --version" (13), names are padded to 15 after an indent of 2, so both descriptions
    // start after 17 characters.
    QStringList names;
    for (const QCommandLineOption& option : options) {
        QStringList written;
        for (const QString& name : option.names())
            written << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        names << written.join(QStringLiteral(", "));
    }
    // The list must not be empty, since the result of max_element is read without a test.
    const qsizetype width = std::max_element(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() < b.size();
    })->size();
    QString lines;
    for (qsizetype i = 0; i < options.size(); ++i)
        lines += QStringLiteral("  ") + names.at(i).leftJustified(width + 2) + options.at(i).description() + u'\n';
    return lines;
}

// Each literal gets its arg() before the joining, so a percent sign in an option's description is
// left alone.
QString helpText(const QList<QCommandLineOption>& options)
{
    return QStringLiteral("Usage : %1 [OPTION]…\n"
                          "Ouvre Mervalon, la gestion des ateliers de reprogrammation moteur : clients,\n"
                          "véhicules, interventions et leurs fichiers, devis et factures.\n"
                          "\n"
                          "Options :\n")
               .arg(programName)
        + optionLines(options)
        + QStringLiteral("\n"
                         "Les options de Qt sont aussi acceptées, telles que -platform <nom>,\n"
                         "-style <nom> ou -reverse. Davantage de détails : man %1\n")
              .arg(programName);
}

void write(const QString& text, std::FILE* stream)
{
    if (text.isEmpty())
        return;
    // Written as UTF-8 whatever the locale, and flushed so that the text is out before the caller
    // ends the process.
    std::fputs(qUtf8Printable(text), stream);
    std::fflush(stream);
}

} // namespace

StartOptions::StartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's options are single words after one dash, "-platform" and "-style".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("affiche cette aide et quitte"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("affiche le nom et la version du programme et quitte"));
    parser.addOptions({help, version});
    // Registered so that the parser lets them through; their values are not read here. A value
    // name is what tells the parser to expect a value with the option.
    for (const QtOption& option : qtOptions) {
        QCommandLineOption qt(QString::fromLatin1(option.name));
        if (option.takesValue)
            qt.setValueName(QStringLiteral("valeur"));
        parser.addOption(qt);
    }

    // Mistakes come before answers: "--help foo" is refused for "foo". With both help and version
    // set, the help is shown. parse() just reports, where process() would need the application
    // object and could end the program itself.
    if (!parser.parse(arguments))
        misused(refusal(parser, arguments));
    else if (!parser.positionalArguments().isEmpty())
        misused(QStringLiteral("argument inattendu « %1 »").arg(parser.positionalArguments().first()));
    else if (parser.isSet(help))
        m_output = helpText({help, version});
    else if (parser.isSet(version))
        m_output = QStringLiteral("Mervalon ") + SidebarFooter::appVersion() + u'\n';
    // A refusal leaves the output empty and has set its own status; with no text at all the status
    // stays unset.
    if (!m_output.isEmpty())
        m_exitStatus = 0;
}

void StartOptions::misused(const QString& what)
{
    // Both values go in one arg() call, which replaces in a single pass: a "%1" typed by the user
    // and quoted in the message is kept as it is.
    m_errors = QStringLiteral("%1 : %2\nEssayez « %1 --help » pour connaître les options.\n").arg(programName, what);
    m_exitStatus = misuseStatus;
}

std::optional<int> StartOptions::answer(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A process can be started with an argument count of 0, while the parser and the searches
    // above count on a first item.
    if (arguments.isEmpty())
        arguments << programName;
    const StartOptions options(arguments);
    write(options.output(), stdout);
    write(options.errors(), stderr);
    return options.exitStatus();
}
