/*
 * Defines the kinds of billing document and ties each to its raw text through the RawEnumTable
 * specialisation.
 */
#pragma once

#include "RawEnum.h"

enum class DocumentKind { quote, invoice, credit };

template <> struct RawEnumTable<DocumentKind> {
    static constexpr std::array entries{
        RawEnumEntry<DocumentKind>{DocumentKind::quote, u"quote"},
        RawEnumEntry<DocumentKind>{DocumentKind::invoice, u"invoice"},
        RawEnumEntry<DocumentKind>{DocumentKind::credit, u"credit"},
    };
};
