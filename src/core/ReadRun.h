#pragma once

#include "engine/EngineError.h"

#include <QList>
#include <exception>

namespace modGlobe {

// A run of reads whose outcome the operator takes as fact: counts, sums, the rows of a list, the entries of a
// lookup. A step that fails is skipped like any other failing step, but the run keeps the first failure, and the
// caller reports it through the error reporter instead of showing what was gathered as the whole (a data file
// replaced under the program would otherwise show as an empty register, or zeros).
class ReadRun
{
public:
    // Failures of this engine error number are skipped without being kept: they are part of what the run reads (a
    // row another workstation deleted meanwhile is simply no longer listed).
    void skipQuietly(int number) { m_quiet << number; }
    // Runs step; false when it failed (the failure is kept when it is the first).
    template<class F> bool step(F &&f)
    {
        try {
            f();
            return true;
        } catch (const engine::EngineError &e) {
            if (!m_failure && !m_quiet.contains(e.number()))
                m_failure = std::current_exception();
            return false;
        } catch (...) {
            if (!m_failure)
                m_failure = std::current_exception();
            return false;
        }
    }
    bool failed() const { return bool(m_failure); }
    // Shows the first failure through the error reporter, once; false when nothing failed.
    bool report();

private:
    std::exception_ptr m_failure;
    bool m_reported = false;
    QList<int> m_quiet;
};

} // namespace modGlobe
