#include "FormulaEvaluator.h"

#include "ComponentError.h"

#include <cmath>
#include <muParser.h>

namespace report {

namespace {

// Digits, the decimal point, an exponent letter inside a number, the four operators, parentheses and blanks.
bool isAllowed(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return true;
    switch (c.unicode()) {
    case u'.':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'(':
    case u')':
    case u' ':
    case u'\t':
    case u'E':
    case u'e':
        return true;
    default:
        return false;
    }
}

[[noreturn]] void fail(const QString &expression, const QString &why)
{
    throw ComponentError(QStringLiteral("无法计算表达式“%1”：%2").arg(expression, why));
}

} // namespace

struct FormulaEvaluator::Private
{
    mu::Parser parser;
};

FormulaEvaluator::FormulaEvaluator() : d(std::make_unique<Private>()) { }

FormulaEvaluator::~FormulaEvaluator() = default;

double FormulaEvaluator::Evaluate(const QString &expression)
{
    const QString text = expression.trimmed();
    if (text.isEmpty())
        return 0.0;
    for (const QChar c : text) {
        if (!isAllowed(c))
            fail(expression, QStringLiteral("不能识别的字符“%1”。").arg(c));
    }
    // An exponent letter is only meaningful right after a digit or decimal point; muparser would otherwise look
    // it up as the name of a constant or variable.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((text[i] == u'E' || text[i] == u'e') && (i == 0 || !(text[i - 1].isDigit() || text[i - 1] == u'.')))
            fail(expression, QStringLiteral("不能识别的字符“%1”。").arg(text[i]));
    }
    double value = 0.0;
    try {
        d->parser.SetExpr(text.toStdString());
        value = d->parser.Eval();
    } catch (const mu::Parser::exception_type &e) {
        fail(expression, QStringLiteral("表达式有误（%1）。").arg(QString::fromStdString(e.GetMsg())));
    }
    if (std::isnan(value))
        fail(expression, QStringLiteral("结果不是数值。"));
    if (std::isinf(value))
        fail(expression, QStringLiteral("除数为零或结果溢出。"));
    return value;
}

} // namespace report
