#pragma once

namespace modGlobe {

// For a run of statements that goes on after a failing one (list fills, sorting, the look of a window): runs step
// and drops whatever it throws.
template<class F> void SkipOnError(F &&step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace modGlobe
