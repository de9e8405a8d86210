#pragma once

// The load threads of the cabinet: an impulse-response file, or a second .nam model that plays
// the cabinet.

#include "content/assets/AssetServices.h"

namespace rigforge
{
/** Runs on the IR slot's thread; touches shared state only under the state lock. */
void runImpulseResponseLoad (AssetServices& services, LoadRequest request);

/** Runs on the cabinet-model slot's thread; touches shared state only under the state lock. */
void runCabinetModelLoad (AssetServices& services, LoadRequest request);
} // namespace rigforge
