#include "sim/SimStorage.h"

// Builds and checks the shape of a SimStorage for a model: a router word per port, filters per
// port direction, mapper entries up to the model's mapper capacity, one preset store per preset,
// and reservations for both host slot directions. shapedFor gives all-zero values, and setStorage
// relies on hasShapeOf to turn away storage shaped for another model.
SimStorage SimStorage::shapedFor(const SimProductTable::Model& model)
{
    SimStorage s;
    SimPresetStore preset;
    preset.router.assign((size_t)model.ports(), 0u);
    preset.channelFilters.assign((size_t)(2 * model.ports()), (uint16_t)0);
    preset.statusFilters.assign((size_t)(2 * model.ports()), 0u);
    // Sized by capacity, so a firmware change that adds mappers needs no reshaping.
    preset.mappers.assign((size_t)model.mapperCapacity(), std::array<uint32_t, 6>{});
    s.presets.assign((size_t)model.presets, preset);
    s.reservations.assign((size_t)(2 * model.hostSlots), SimReservation{});
    return s;
}

bool SimStorage::hasShapeOf(const SimProductTable::Model& model) const
{
    if (presets.size() != (size_t)model.presets || reservations.size() != (size_t)(2 * model.hostSlots))
        return false;
    for (const auto& p : presets)
        if (p.router.size() != (size_t)model.ports() ||
            p.channelFilters.size() != (size_t)(2 * model.ports()) ||
            p.statusFilters.size() != (size_t)(2 * model.ports()) ||
            p.mappers.size() != (size_t)model.mapperCapacity())
            return false;
    return true;
}
