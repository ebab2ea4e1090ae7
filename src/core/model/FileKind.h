#pragma once

#include "RawEnum.h"

// What a stored file is: the stock read of the control unit, the tuned file, any other file, or a photo.
enum class FileKind { original, modified, other, photo };

template <> struct RawEnumTable<FileKind> {
    static constexpr std::array entries{
        RawEnumEntry<FileKind>{FileKind::original, u"original"},
        RawEnumEntry<FileKind>{FileKind::modified, u"modified"},
        RawEnumEntry<FileKind>{FileKind::other, u"other"},
        RawEnumEntry<FileKind>{FileKind::photo, u"photo"},
    };
};
