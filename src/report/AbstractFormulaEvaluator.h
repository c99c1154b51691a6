#pragma once

#include <QString>

namespace report {

// Evaluates the arithmetic of a fee formula. Callers hold this interface so that their tests can use a fake.
class AbstractFormulaEvaluator
{
public:
    virtual ~AbstractFormulaEvaluator() = default;

    // Returns the value of an expression of numbers (C locale: "." is the decimal point), + - * /, unary minus
    // and plus, and parentheses. Empty text (or only blanks) gives 0 without an error. Anything else that cannot
    // be evaluated - an unknown character or name, bad syntax, division by zero, a result that is not a finite
    // number - throws report::ComponentError whose description says why.
    virtual double Evaluate(const QString &expression) = 0;
};

} // namespace report
