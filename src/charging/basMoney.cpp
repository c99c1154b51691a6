/*
 * Works out a fee from a formula typed as text: BuildExpression puts the amount into the text, and
 * EvalFeeFormula hands the result to one shared evaluator. Failures end as a reported error and an
 * amount of 0.
 */
#include "basMoney.h"

#include "core/modGlobe.h"
#include "report/ComponentError.h"
#include "report/FormulaEvaluator.h"

#include <cmath>
#include <exception>
#include <memory>

namespace basMoney {

namespace {

// Created at the first evaluation and kept for the life of the process.
std::unique_ptr<report::AbstractFormulaEvaluator> pEvaluator;

// The largest amount the four-decimal money type holds comfortably.
constexpr double kLargest = 9.0e14;

} // namespace

void SetEvaluator(std::unique_ptr<report::AbstractFormulaEvaluator> evaluator)
{
    pEvaluator = std::move(evaluator);
}

QString BuildExpression(Money amount, const QString &formula)
{
    const QString amountText = amount.toPlainString();
    QString out;
    for (const QChar c : formula) {
        const QString up = QString(c).toUpper();
        // Each J is replaced, even inside a longer word. With an amount whose text is 100, "j*0.9"
        // becomes "100*0.9".
        out += up == QLatin1String("J") ? amountText : up;
    }
    return out;
}

Money EvalFeeFormula(Money amount, const QString &formula)
{
    try {
        if (!pEvaluator)
            pEvaluator = std::make_unique<report::FormulaEvaluator>();
        const double v = pEvaluator->Evaluate(BuildExpression(amount, formula));
        // Division by zero can yield infinity, so the value is tested before it becomes Money.
        if (!std::isfinite(v) || std::abs(v) > kLargest)
            engine::raise(engine::ErrGeneral, QStringLiteral("溢出"));
        return Money::fromDouble(v);
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
    } catch (const std::exception &e) {
        modGlobe::ReportError(engine::ErrGeneral, QString::fromUtf8(e.what()));
    }
    return Money();
}

} // namespace basMoney
