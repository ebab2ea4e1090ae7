#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// Enumerations whose stored form is a raw text. Each one specialises RawEnumTable with its cases in order:
//
//   template <> struct RawEnumTable<DocumentKind> {
//       static constexpr std::array entries{RawEnumEntry<DocumentKind>{DocumentKind::quote, u"quote"}, ...};
//   };
//
// A raw text builds a case only by exact, case-sensitive comparison.
template <typename E> struct RawEnumEntry {
    E value;
    const char16_t* raw;
};

template <typename E> struct RawEnumTable;

template <typename E> QString rawText(E value)
{
    for (const auto& entry : RawEnumTable<E>::entries) {
        if (entry.value == value)
            return QString::fromUtf16(entry.raw);
    }
    return QString();
}

template <typename E> std::optional<E> fromRawText(QStringView text)
{
    for (const auto& entry : RawEnumTable<E>::entries) {
        if (text == QStringView(entry.raw))
            return entry.value;
    }
    return std::nullopt;
}

template <typename E> E fromRawText(QStringView text, E fallback)
{
    return fromRawText<E>(text).value_or(fallback);
}

// The cases in their declared order.
template <typename E> constexpr auto allCases()
{
    constexpr auto& entries = RawEnumTable<E>::entries;
    std::array<E, entries.size()> cases{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        cases[i] = entries[i].value;
    return cases;
}
