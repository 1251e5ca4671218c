#pragma once
// The thumbnail caches of the tip and texture pickers: image files below the settings folder,
// one sub-folder per source folder, rebuilt only when the source file is newer.

#include "foundation/dib.h"
#include "platform/ansi_string.h"

namespace paint {

// The cache file of a source: <root>/config/<cache_name>/<folder>/<file name of source_path>, with
// the top folder "/" standing for the cache root itself. Empty when the folder or file name could
// lead out of the cache folder (a separator or a dot folder in it); such a thumbnail is kept in
// memory only.
AnsiString thumbnail_cache_file(const AnsiString& cache_name, const AnsiString& folder,
                                const AnsiString& source_path);
// Creates the cache root and the source folder's cache folder when missing; false on failure.
bool make_thumbnail_cache_folder(const AnsiString& cache_name, const AnsiString& folder);
// Both files exist and the source was last written strictly before the cache file.
bool cache_is_newer(const AnsiString& source_path, const AnsiString& cache_path);
// The cached thumbnail (a new image owned by the caller) when the cache file is newer than the
// source and holds an image of side x side pixels; null otherwise, and the caller rebuilds it.
c_dib24* read_cached_thumbnail(const AnsiString& source_path, const AnsiString& cache_path, int side);

}  // namespace paint
