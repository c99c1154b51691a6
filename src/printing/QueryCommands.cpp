#include "QueryCommands.h"

#include "fQuery.h"

#include "desktop/Commands.h"

void installQueryCommands()
{
    Commands::set(QStringLiteral("fQuery"), [] { return fQuery::Open() != nullptr; });
}
