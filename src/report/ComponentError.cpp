/*
 * Gives every report component error the fixed number engine::ErrGeneral.
 */
#include "ComponentError.h"

namespace report {

ComponentError::ComponentError(const QString &description) : engine::EngineError(engine::ErrGeneral, description) { }

} // namespace report
