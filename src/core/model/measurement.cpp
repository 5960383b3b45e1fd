/*
 * Stores measurement data as owned trees: VMeasurements holds measurements, each measurement holds
 * VPhases, and each phase holds average, minimum and maximum VValues. Both lists keep insertion
 * order and refuse a second entry with the same key. Measurements also keep a sorted (id,
 * position) index for binary-search lookup, and AddIfNew must update it on every append.
 */
#include "measurement.h"

#include "errors.h"

#include <algorithm>

const VValues* VPhase::Series(VStatistic statistic) const
{
    // The const overloads reuse the non-const bodies, which read the object but do not change it.
    return const_cast<VPhase*>(this)->Series(statistic);
}

VValues* VPhase::Series(VStatistic statistic)
{
    switch (statistic) {
    case VStatistic::Average: return &average_;
    case VStatistic::Minimum: return &minimum_;
    case VStatistic::Maximum: return &maximum_;
    case VStatistic::Unknown: return nullptr;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

bool VPhases::AddIfNew(std::unique_ptr<VPhase>& phase)
{
    // A refusal leaves the caller's pointer as it was; success moves it out and leaves it null.
    if (!phase || Find(phase->Number()))
        return false;
    phases_.push_back(std::move(phase));
    return true;
}

VPhase& VPhases::GetOrCreate(int number)
{
    if (VPhase* phase = Find(number))
        return *phase;
    phases_.push_back(std::make_unique<VPhase>(number));
    return *phases_.back();
}

const VPhase& VPhases::Item(int index) const
{
    return const_cast<VPhases*>(this)->Item(index);
}

VPhase& VPhases::Item(int index)
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("Phases - Index out of bounds... :("));
    return *phases_[std::size_t(index)];
}

const VPhase* VPhases::Find(int number) const
{
    return const_cast<VPhases*>(this)->Find(number);
}

VPhase* VPhases::Find(int number)
{
    for (auto& phase : phases_)
        if (phase->Number() == number)
            return phase.get();
    return nullptr;
}

int VPhases::MaxSampleCount() const
{
    int result = 0;
    // Only the average series are counted; a list with no phases gives 0.
    for (const auto& phase : phases_)
        result = std::max(result, phase->Average().Count());
    return result;
}

bool VMeasurements::AddIfNew(std::unique_ptr<VMeasurement>& measurement)
{
    if (!measurement)
        return false;
    const int id = measurement->Id();
    // Only ids are compared, so the 0 in the probe pair plays no part.
    auto at = std::lower_bound(index_.begin(), index_.end(), std::pair{id, 0},
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    if (at != index_.end() && at->first == id)
        return false;
    // The position is Count() before the push, which is the new item's index. Adding ids 20, 5 and
    // 9 gives index_ (5,1), (9,2), (20,0).
    index_.insert(at, {id, Count()});
    items_.push_back(std::move(measurement));
    return true;
}

VMeasurement& VMeasurements::GetOrCreate(int id)
{
    if (VMeasurement* found = Find(id))
        return *found;
    auto created = std::make_unique<VMeasurement>(id);
    // The reference is taken before ownership moves, and the heap object keeps its address.
    // AddIfNew cannot refuse here because Find missed.
    VMeasurement& result = *created;
    AddIfNew(created);
    return result;
}

const VMeasurement& VMeasurements::Item(int index) const
{
    return const_cast<VMeasurements*>(this)->Item(index);
}

VMeasurement& VMeasurements::Item(int index)
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("Measurement - Index out of bounds... :("));
    return *items_[std::size_t(index)];
}

const VMeasurement* VMeasurements::Find(int id) const
{
    return const_cast<VMeasurements*>(this)->Find(id);
}

VMeasurement* VMeasurements::Find(int id)
{
    auto at = std::lower_bound(index_.begin(), index_.end(), std::pair{id, 0},
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    if (at == index_.end() || at->first != id)
        return nullptr;
    return items_[std::size_t(at->second)].get();
}

int VMeasurements::MaxSampleCount() const
{
    int result = 0;
    for (const auto& measurement : items_)
        result = std::max(result, measurement->Phases().MaxSampleCount());
    return result;
}
