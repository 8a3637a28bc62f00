#include "pages/shared_registry.h"

StoreRegistry& SharedStores() {
    static StoreRegistry* registry = new StoreRegistry;
    return *registry;
}

BlockRegistry& SharedBlocks() {
    static BlockRegistry* registry = new BlockRegistry;
    return *registry;
}
