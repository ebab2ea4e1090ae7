#pragma once

#include "model/RawEnum.h"

#include <QString>

// The seven sections of the main window, in the order of the sidebar.
enum class AppSection { dashboard, clients, vehicles, jobs, agenda, billing, accounting };

template <> struct RawEnumTable<AppSection> {
    static constexpr std::array entries{
        RawEnumEntry<AppSection>{AppSection::dashboard, u"dashboard"},
        RawEnumEntry<AppSection>{AppSection::clients, u"clients"},
        RawEnumEntry<AppSection>{AppSection::vehicles, u"vehicles"},
        RawEnumEntry<AppSection>{AppSection::jobs, u"jobs"},
        RawEnumEntry<AppSection>{AppSection::agenda, u"agenda"},
        RawEnumEntry<AppSection>{AppSection::billing, u"billing"},
        RawEnumEntry<AppSection>{AppSection::accounting, u"accounting"},
    };
};

// The label of the section's sidebar row and of the window title.
QString sectionTitle(AppSection section);

// The symbol drawn before the title.
QString sectionSystemImage(AppSection section);
