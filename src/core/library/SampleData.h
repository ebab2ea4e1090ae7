#pragma once

#include "library/FileError.h"

#include <QByteArray>

#include <array>
#include <memory>

class Client;
class ModelContext;

// The demonstration client of the menu command "Créer un client d'exemple": a client with a Diesel vehicle, a
// finished job with stock and tuned figures, and two generated control-unit files on the vehicle, a stock read and
// a tuned copy that differs from it in five small blocks.
namespace SampleData {

inline constexpr qsizetype fileSize = 2 * 1024 * 1024;
// Where the tuned copy's blocks start, in this order.
inline constexpr std::array<qsizetype, 5> blockOffsets{0x12400, 0x15A00, 0x81000, 0xAC000, 0x1F0200};
inline constexpr qsizetype minBlockLength = 96;
inline constexpr qsizetype maxBlockLength = 512;

// The tuned copy of a stock read: in each block, every byte whose index in the block is not a multiple of 3 is
// increased by 7, wrapping past 255. The blocks' lengths are given in the order of blockOffsets.
QByteArray tuned(QByteArray stock, const std::array<qsizetype, 5>& blockLengths);

// Inserts the demonstration client into the context and adds its two files to the context's library. The files are
// generated in a working folder of the temporary folder, removed again whatever happens. On failure the records
// made so far stay in the context. Nothing is saved.
FileResult<std::shared_ptr<Client>> create(ModelContext& context);

} // namespace SampleData
