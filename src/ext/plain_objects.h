#pragma once

// The host's plain-object runtime.

namespace Por::Construction {
class UnitFactory;
}

// Stores the host's unit factory, which stays the host's and serves any thread. A host without one stores nothing.
extern "C" void GetPorViewUnitFactory(Por::Construction::UnitFactory** factory);
