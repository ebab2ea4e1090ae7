#pragma once

#include <QString>

// The few words of the interface texts that name a facility of one desktop: the Linux build says its own
// equivalent, the macOS build keeps the original word. Every such word is in this one table.
namespace PlatformWords {

enum class Word {
    fileManager, // "Finder"
    thisComputer, // "ce Mac"
    severalComputers, // "plusieurs Mac"
    allComputers, // "tous vos Mac"
    otherComputers, // "vos autres Mac"
    keychain, // "Trousseau"
    primaryModifier, // "⌘"
    openInMail, // "Ouvrir dans Mail"
    mailUnavailable, // "L’app Mail n’est pas disponible."
    mailRefused, // the mail program did not take a message handed to it
};

QString text(Word word);

} // namespace PlatformWords
