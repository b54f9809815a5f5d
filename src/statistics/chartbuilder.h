#pragma once

#include "chartdata.h"

class QChart;

// The Qt Charts chart of some figures, the same on screen, in images, PDF files and on paper:
// Chinese title, axes and legend in the CJK face, no animation.
namespace ChartBuilder {

enum class Style { Bars, Line };

// A new chart (the caller owns it); without figures only its title.
QChart *build(const ChartData &data, Style style);

// "2024-03  应收运费：1,234.50", as the tooltip over a bar or point shows it.
QString valueText(const ChartData &data, int series, int category);

} // namespace ChartBuilder
