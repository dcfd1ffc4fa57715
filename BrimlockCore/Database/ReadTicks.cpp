#include "BrimlockCore/Database/ReadTicks.h"

#include <utility>

namespace brimlock {

namespace {

thread_local ReadTicks* current = nullptr;

}  // namespace

ReadTicks::ReadTicks(std::function<void()> tick) : tick_(std::move(tick)), outer_(std::exchange(current, this)) {}

ReadTicks::~ReadTicks() { current = outer_; }

void ReadTicks::tick() {
    if (current != nullptr && current->tick_) current->tick_();
}

}  // namespace brimlock
