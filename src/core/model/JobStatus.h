#pragma once

#include "RawEnum.h"

// The progress of a job; its raw texts are the French labels shown to the user.
enum class JobStatus { planned, inProgress, done, cancelled };

template <> struct RawEnumTable<JobStatus> {
    static constexpr std::array entries{
        RawEnumEntry<JobStatus>{JobStatus::planned, u"Planifié"},
        RawEnumEntry<JobStatus>{JobStatus::inProgress, u"En cours"},
        RawEnumEntry<JobStatus>{JobStatus::done, u"Terminé"},
        RawEnumEntry<JobStatus>{JobStatus::cancelled, u"Annulé"},
    };
};
