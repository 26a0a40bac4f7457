#pragma once
// The series a chart computes from another series' points: the trend (a least-squares straight
// line), the curve (a least-squares polynomial of degree 3) and the moving average.

#include "stats/graph/ChartModel.h"

#include <vector>

namespace stats::graph {

// The least-squares straight line through the points, at each point's X. With fewer than two
// distinct X values the line is flat at the mean.
std::vector<ChartPoint> TrendPoints(const std::vector<ChartPoint>& source);

// The least-squares polynomial of the given degree through the points, at each point's X. With too
// few distinct X values for the degree, the highest degree they allow.
std::vector<ChartPoint> CurvePoints(const std::vector<ChartPoint>& source, int degree = 3);

// The mean of each run of period consecutive points, at the X of its last point: the first point
// is the period-th. No points when the period is below 1.
std::vector<ChartPoint> MovingAveragePoints(const std::vector<ChartPoint>& source, long long period);

} // namespace stats::graph
