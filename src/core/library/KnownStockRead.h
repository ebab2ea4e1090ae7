#pragma once

#include <QList>
#include <QString>

#include <memory>

class FileOwner;
class ModelContext;
class TuneFile;

// Where else in the library a job's or vehicle's stock read has been met: other places (vehicles and jobs) that
// hold a stock read with the same SHA-256, and the tuned files stored beside them that this owner does not hold yet.
namespace KnownStockRead {

// How many places the banner lists; the heading counts them all.
inline constexpr qsizetype listedPlaces = 5;

// One stock read per other place whose digest is that of one of the owner's stock reads, newest first (files added
// at the same moment keep the order of allFiles). A file's place is its vehicle when it has one, else its job; a
// file on neither has no place. The owner's own files never match, and only stock reads are compared.
QList<std::shared_ptr<TuneFile>> matches(const FileOwner& owner, const QList<std::shared_ptr<TuneFile>>& allFiles);
// The same over the context's live files, in the store's order, found through its digest index.
QList<std::shared_ptr<TuneFile>> matches(const FileOwner& owner, const ModelContext& context);

// The tuned files beside a match whose digest none of the owner's tuned files has, oldest first.
QList<std::shared_ptr<TuneFile>> reusable(const FileOwner& owner, const TuneFile& match);

// "Fichier d'origine déjà connu — trouvé 3 fois ailleurs dans la bibliothèque".
QString heading(qsizetype matchCount);

// The match's vehicle name ("—" without a vehicle), " · ", and its client's full name when there is one.
QString placeLine(const TuneFile& match);

// The job's date and title for a file of a job, "Fichiers du véhicule" for a file of a vehicle.
QString detailLine(const TuneFile& match);

} // namespace KnownStockRead
