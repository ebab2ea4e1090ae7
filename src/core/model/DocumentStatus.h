#pragma once

#include "DocumentKind.h"
#include "RawEnum.h"

enum class DocumentStatus { draft, issued, accepted, refused, invoiced, paid, credited };

template <> struct RawEnumTable<DocumentStatus> {
    static constexpr std::array entries{
        RawEnumEntry<DocumentStatus>{DocumentStatus::draft, u"draft"},
        RawEnumEntry<DocumentStatus>{DocumentStatus::issued, u"issued"},
        RawEnumEntry<DocumentStatus>{DocumentStatus::accepted, u"accepted"},
        RawEnumEntry<DocumentStatus>{DocumentStatus::refused, u"refused"},
        RawEnumEntry<DocumentStatus>{DocumentStatus::invoiced, u"invoiced"},
        RawEnumEntry<DocumentStatus>{DocumentStatus::paid, u"paid"},
        RawEnumEntry<DocumentStatus>{DocumentStatus::credited, u"credited"},
    };
};

// The French label of a status, which depends on the kind of document for "issued" and "paid".
QString documentStatusLabel(DocumentStatus status, DocumentKind kind);
