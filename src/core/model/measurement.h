#pragma once

#include "statistic.h"
#include "values.h"

#include <memory>
#include <vector>

// Phase numbers of every list in the model.
enum VPhaseNumber : int { kPhaseL1 = 0, kPhaseL2 = 1, kPhaseL3 = 2, kPhaseNeutral = 3, kPhaseSystem = 4, kPhaseUnknown = 5 };

// One phase of one measurement: up to three series, one per statistic.
class VPhase {
public:
    explicit VPhase(int number) : number_(number) {}
    int Number() const { return number_; }

    bool AddSamples(const float* samples, int count) { return average_.AddSamples(samples, count); }
    bool AddMinimumSamples(const float* samples, int count) { return minimum_.AddSamples(samples, count); }
    bool AddMaximumSamples(const float* samples, int count) { return maximum_.AddSamples(samples, count); }

    const VValues& Average() const { return average_; }
    const VValues& Minimum() const { return minimum_; }
    const VValues& Maximum() const { return maximum_; }
    VValues& Average() { return average_; }
    VValues& Minimum() { return minimum_; }
    VValues& Maximum() { return maximum_; }

    // The series of a statistic; nullptr for VStatistic::Unknown.
    const VValues* Series(VStatistic statistic) const;
    VValues* Series(VStatistic statistic);

private:
    int number_;
    VValues average_;
    VValues maximum_;
    VValues minimum_;
};

// At most one phase per phase number, in the order added.
class VPhases {
public:
    // Takes the phase unless one with its number is present; on refusal the caller keeps it.
    bool AddIfNew(std::unique_ptr<VPhase>& phase);
    VPhase& GetOrCreate(int number);

    int Count() const { return int(phases_.size()); }
    const VPhase& Item(int index) const;
    VPhase& Item(int index);
    const VPhase* Find(int number) const;
    VPhase* Find(int number);
    int MaxSampleCount() const;

private:
    std::vector<std::unique_ptr<VPhase>> phases_;
};

// One measured quantity, identified by its measurement id.
class VMeasurement {
public:
    explicit VMeasurement(int id) : id_(id) {}
    int Id() const { return id_; }
    bool HasId(int id) const { return id_ == id; }

    VPhase& Phase(int number) { return phases_.GetOrCreate(number); }
    const VPhase& PhaseAt(int index) const { return phases_.Item(index); }
    int PhaseCount() const { return phases_.Count(); }
    const VPhases& Phases() const { return phases_; }
    VPhases& Phases() { return phases_; }

private:
    int id_;
    VPhases phases_;
};

// At most one measurement per id, in the order first added. Find is a hash lookup; ids are
// unique, so it returns what a first-match scan would.
class VMeasurements {
public:
    bool AddIfNew(std::unique_ptr<VMeasurement>& measurement);
    VMeasurement& GetOrCreate(int id);

    int Count() const { return int(items_.size()); }
    const VMeasurement& Item(int index) const;
    VMeasurement& Item(int index);
    const VMeasurement* Find(int id) const;
    VMeasurement* Find(int id);
    int MaxSampleCount() const;

private:
    std::vector<std::unique_ptr<VMeasurement>> items_;
    std::vector<std::pair<int, int>> index_; // (id, position), sorted by id
};
