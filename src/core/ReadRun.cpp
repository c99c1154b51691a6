/*
 * Shows a run's kept failure by rethrowing it, because ReportError() without arguments reads the
 * exception being handled.
 */
#include "ReadRun.h"

#include "modGlobe.h"

namespace modGlobe {

bool ReadRun::report()
{
    if (!m_failure)
        return false;
    if (m_reported)
        return true;
    m_reported = true;
    try {
        std::rethrow_exception(m_failure);
    } catch (...) {
        ReportError();
    }
    return true;
}

} // namespace modGlobe
