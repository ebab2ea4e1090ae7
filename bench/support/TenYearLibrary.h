#pragma once

#include <QString>

#include <memory>

class ModelContext;

// The library of a busy workshop's ten years, made once for every benchmark, and the few helpers the benchmarks
// share around it.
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

// One line on the standard output, written at once.
void print(const QString& line);

// The store of the folder with its automatic save off; a failure ends the program.
std::unique_ptr<ModelContext> openOrDie(const QString& folder);

// Fills the store of the folder with the records of the scale and saves them in one save.
void generate(const QString& folder, const Scale& scale);

} // namespace TenYearLibrary
