#pragma once

#include "RawEnum.h"

enum class VatMode { standard, franchise, reverseCharge, exportSale };

// The export case is named exportSale because "export" is a C++ keyword; its raw text stays "export".
template <> struct RawEnumTable<VatMode> {
    static constexpr std::array entries{
        RawEnumEntry<VatMode>{VatMode::standard, u"standard"},
        RawEnumEntry<VatMode>{VatMode::franchise, u"franchise"},
        RawEnumEntry<VatMode>{VatMode::reverseCharge, u"reverseCharge"},
        RawEnumEntry<VatMode>{VatMode::exportSale, u"export"},
    };
};
