#pragma once

#include "core/Money.h"

#include <QString>
#include <memory>

namespace report {
class AbstractFormulaEvaluator;
}

namespace basMoney {

// Turns a fee formula into an amount: J (either case) stands for amount, every other character is taken in upper
// case, and the expression's value is returned to four decimals. A formula that cannot be evaluated is reported
// and gives 0; an empty formula gives 0 without a message.
Money EvalFeeFormula(Money amount, const QString &formula);

// Replaces the evaluator (tests hand in a fake; nullptr makes the next evaluation create the real one).
void SetEvaluator(std::unique_ptr<report::AbstractFormulaEvaluator> evaluator);

// The expression handed to the evaluator (exposed for tests).
QString BuildExpression(Money amount, const QString &formula);

} // namespace basMoney
