#pragma once

// A second model of units, made the way a host may make them: a layout of its own, and every element, property and
// trait lent through an adapter of its own, and the unit of a property or trait through one that lives as long as
// the item. What one call lent is freed when the next call on the same container begins, so that an address kept
// past that is a use after free for a sanitizer to report; a call made inside a callback lends its own items and
// leaves those of the calls around it alone. This is all that the module's contract with a host promises.
//
// The units behind the adapters, and their value interfaces, stay where they are while the tree lives.
// Traits stand in the order of their names and, within a name, in the order they were added; a trait that is
// added twice is kept twice. Items of another model are taken over by copying them.
//
// Any operation of a lending unit, of what it lends or of the factory can be told to throw.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/por/unit_factory.h"

namespace Testing {

// The factory of lending units. Any thread, like the units it makes; their trees are not shared between threads.
Por::Construction::UnitFactory& LendingUnitFactory();

// The call-th operation from now on, counted over all lending units and the factory, throws CodeOfLendingFault
// instead of doing its work; 0 makes none throw.
inline constexpr uint32_t CodeOfLendingFault = 0xC0DE0001;
void FailLendingCall(uint64_t call);

// How many operations have been called since the last FailLendingCall.
uint64_t CountLendingCalls();

// With true, every lending unit shows no traits from the moment that any lending scalar or complex value is set:
// a host's unit may answer differently once it has been changed. False shows them again.
void HideLendingTraitsOnceAValueIsSet(bool hide);

// Runs `prepare`, then `run`, once to count the operations that `run` calls, then again once for each of them with
// that one failing, and gives what `run` threw in each of these runs (success where it threw nothing), in the order
// of the failing call. `prepare` runs before every run, with no operation failing.
std::vector<Common::Error> FailEachLendingCall(const std::function<void()>& prepare, const std::function<void()>& run);

// Whether the tests run with the stand-in host answering GetPorViewUnitFactory with lending units.
bool HostLendsUnits();

// The factory that the host answers with: lending units, or the host's copy of the in-memory model.
Por::Construction::UnitFactory& HostUnitFactory();

} // namespace Testing
