#pragma once

class ModelContext;
class QString;

// Records of one type that share a uuid (copied libraries, old imports) would overwrite each other on the server:
// every repeat after the first gets a fresh uuid and counts as never exchanged.
namespace DuplicateUuids {

// files is the library's "Files" folder; a repeated tune file gets a copy of its stored file there. Saves.
void fix(ModelContext& context, const QString& files);

} // namespace DuplicateUuids
