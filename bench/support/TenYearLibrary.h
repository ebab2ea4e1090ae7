#pragma once

#include <QString>

#include <memory>

class ModelContext;

// The library of a busy workshop's ten years, made once for every benchmark.
namespace TenYearLibrary {

struct Scale {
    int clients;
    int vehicles;
    int jobs;
    int files;
    int documents;
    int expenses;
};

inline constexpr Scale busyWorkshop{20000, 25000, 60000, 150000, 30000, 10000};
inline constexpr Scale smallWorkshop{100, 125, 300, 349, 100, 25}; // 1 000 records with the settings

// The same workshop with every kind of record that many times over, made at the same pace from the same day: a larger
// workshop's library, whose weeks after the week it is made hold jobs too.
constexpr Scale timesOver(const Scale& scale, int times)
{
    return {scale.clients * times, scale.vehicles * times, scale.jobs * times, scale.files * times,
        scale.documents * times, scale.expenses * times};
}

// Fills the store of the folder with the records of the scale and saves them in one save. The busy workshop's ten
// years of jobs end with the week it is made in.
void generate(const QString& folder, const Scale& scale);

// The library is made in a child process of the benchmark, so that the memory of its making is not counted: started
// as "<benchmark> --generate <folder> [times]", the benchmark fills the folder with the busy workshop here, that many
// times over when given, and then ends. True when that was asked (and done).
bool generateIfAsked(int argc, char** argv);

} // namespace TenYearLibrary
