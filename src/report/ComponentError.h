#pragma once

#include "engine/EngineError.h"

namespace report {

// Every failure of a report component reaches the caller as this error. It is an engine::EngineError with the
// general number, so the callers' existing error reporting shows its (Chinese) description unchanged.
class ComponentError : public engine::EngineError
{
public:
    explicit ComponentError(const QString &description);
};

} // namespace report
