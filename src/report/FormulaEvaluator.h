#pragma once

#include "AbstractFormulaEvaluator.h"

#include <memory>

namespace report {

// The evaluator over muparser. Only the arithmetic the fee formulas use is let through: muparser's functions,
// constants, variables, comparisons and powers are refused before it sees the text, so an upper-cased formula
// cannot reach a function by accident and every accepted expression means what counter staff expect.
class FormulaEvaluator : public AbstractFormulaEvaluator
{
public:
    FormulaEvaluator();
    ~FormulaEvaluator() override;

    double Evaluate(const QString &expression) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
