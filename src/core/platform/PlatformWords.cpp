/*
 * Looks a word up in a constant table with one row per word and one column per desktop; the column
 * is chosen at compile time. The scan compares the word field, so rows need not follow the enum's
 * order.
 */
#include "PlatformWords.h"

#include <QtGlobal>

namespace PlatformWords {

namespace {

struct Entry {
    Word word;
    const char16_t* macOS;
    const char16_t* linuxDesktop;
};

// fromUtf16 is given no length, so it relies on the null that ends each literal.
constexpr Entry table[] = {
    {Word::fileManager, u"Finder", u"gestionnaire de fichiers"},
    {Word::thisComputer, u"ce Mac", u"cet ordinateur"},
    {Word::severalComputers, u"plusieurs Mac", u"plusieurs ordinateurs"},
    {Word::allComputers, u"tous vos Mac", u"tous vos ordinateurs"},
    {Word::otherComputers, u"vos autres Mac", u"vos autres ordinateurs"},
    {Word::keychain, u"Trousseau", u"trousseau de clés"},
    {Word::primaryModifier, u"⌘", u"Ctrl"},
    {Word::openInMail, u"Ouvrir dans Mail", u"Ouvrir dans la messagerie"},
    {Word::mailUnavailable, u"L’app Mail n’est pas disponible.", u"Aucune application de messagerie n’est disponible."},
    {Word::mailRefused, u"L’app Mail n’a pas pu prendre le message.",
        u"Aucune application de messagerie n’a pu prendre le message."},
};

} // namespace

QString text(Word word)
{
    for (const Entry& entry : table) {
        if (entry.word == word) {
#ifdef Q_OS_MACOS
            return QString::fromUtf16(entry.macOS);
#else
            return QString::fromUtf16(entry.linuxDesktop);
#endif
        }
    }
    // Reached when a word has no row; the caller then gets a null string.
    return QString();
}

} // namespace PlatformWords
