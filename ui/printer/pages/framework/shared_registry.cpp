/*
 * Keeps the process-wide store and block registries in library singletons; FreeSharedRegistries
 * frees both, and each registry's destructor destroys whatever it still counts.
 */
#include "pages/framework/shared_registry.h"

#include "pages/framework/library_singleton.h"

namespace {

LibrarySingleton<StoreRegistry> gStores;
LibrarySingleton<BlockRegistry> gBlocks;

} // namespace

StoreRegistry& SharedStores() { return gStores.Get(); }

BlockRegistry& SharedBlocks() { return gBlocks.Get(); }

void FreeSharedRegistries() {
    gStores.Free();
    gBlocks.Free();
}
