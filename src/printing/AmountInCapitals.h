#pragma once

#include "core/Money.h"

#include <QString>

// An amount written in Chinese capital numerals as receipts carry it, rounded to the fen: "壹仟零伍元零柒分",
// "壹拾元整", "伍分", "负壹拾贰元伍角". A whole amount ends in "整"; zero is "零元整".
QString AmountInCapitals(Money amount);
