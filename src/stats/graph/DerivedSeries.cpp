/*
 * Computes derived series from a source's points: a least-squares polynomial of degree up to 3 (a
 * trend is degree 1), evaluated at each source X, and a trailing moving average. The fit scales X
 * to u in -1 .. 1 around the middle of the X range, sums powers of u into normal equations and
 * solves them. When the solve fails, the degree drops until a fit succeeds or reaches 0, where
 * every point gets the mean Y. Output points keep the source's X values and order.
 */
#include "stats/graph/DerivedSeries.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace stats::graph {

namespace {

constexpr int MaxDegree = 3;

// Empty input gives 0 instead of dividing by zero.
double Mean(const std::vector<ChartPoint>& points)
{
    double sum = 0.0;
    for (const ChartPoint& p : points)
        sum += p.Y;
    return points.empty() ? 0.0 : sum / static_cast<double>(points.size());
}

std::vector<ChartPoint> Flat(const std::vector<ChartPoint>& source, double y)
{
    std::vector<ChartPoint> out;
    out.reserve(source.size());
    for (const ChartPoint& p : source)
        out.push_back({p.X, y});
    return out;
}

// The number of distinct X values, counted up to most.
std::size_t DistinctX(const std::vector<ChartPoint>& points, std::size_t most)
{
    std::vector<double> xs;
    for (const ChartPoint& p : points) {
        if (std::find(xs.begin(), xs.end(), p.X) == xs.end())
            xs.push_back(p.X);
        // CurvePoints asks for at most degree + 1, so the quadratic search stays short.
        if (xs.size() >= most)
            break;
    }
    return xs.size();
}

// Solves the normal equations of a polynomial fit in u (X scaled to -1 .. 1, which keeps the powers
// of large frag positions from swamping each other) by Gaussian elimination with partial pivoting.
// False when the system is singular.
bool FitPolynomial(const std::vector<ChartPoint>& points, double centre, double half, int degree,
                   std::array<double, MaxDegree + 1>& coefficients)
{
    const int n = degree + 1;
    std::array<double, 2 * MaxDegree + 1> powerSums{};
    std::array<double, MaxDegree + 1> rightSide{};
    // powerSums[k] sums u^k up to 2·degree, and rightSide[k] sums u^k·Y. For degree 1, the rows
    // become [N, Σu | ΣY] and [Σu, Σu² | ΣuY].
    for (const ChartPoint& p : points) {
        const double u = (p.X - centre) / half;
        double power = 1.0;
        for (int k = 0; k <= 2 * degree; ++k) {
            powerSums[static_cast<std::size_t>(k)] += power;
            if (k <= degree)
                rightSide[static_cast<std::size_t>(k)] += power * p.Y;
            power *= u;
        }
    }
    std::array<std::array<double, MaxDegree + 2>, MaxDegree + 1> m{};
    for (int r = 0; r < n; ++r) {
        for (int col = 0; col < n; ++col)
            m[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] =
                powerSums[static_cast<std::size_t>(r + col)];
        m[static_cast<std::size_t>(r)][static_cast<std::size_t>(n)] = rightSide[static_cast<std::size_t>(r)];
    }
    // Each pivot column is cleared in every other row, so m ends diagonal and coefficient r, the
    // factor of u^r, is its right side over its diagonal.
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(m[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)]) >
                std::abs(m[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(col)]))
                pivot = r;
        if (std::abs(m[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(col)]) < 1e-12)
            return false;
        std::swap(m[static_cast<std::size_t>(col)], m[static_cast<std::size_t>(pivot)]);
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const double factor = m[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] /
                                  m[static_cast<std::size_t>(col)][static_cast<std::size_t>(col)];
            for (int k = col; k <= n; ++k)
                m[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] -=
                    factor * m[static_cast<std::size_t>(col)][static_cast<std::size_t>(k)];
        }
    }
    coefficients = {};
    for (int r = 0; r < n; ++r)
        coefficients[static_cast<std::size_t>(r)] = m[static_cast<std::size_t>(r)][static_cast<std::size_t>(n)] /
                                                    m[static_cast<std::size_t>(r)][static_cast<std::size_t>(r)];
    return true;
}

} // namespace

std::vector<ChartPoint> TrendPoints(const std::vector<ChartPoint>& source) { return CurvePoints(source, 1); }

std::vector<ChartPoint> CurvePoints(const std::vector<ChartPoint>& source, int degree)
{
    if (source.empty())
        return {};
    degree = std::clamp(degree, 0, MaxDegree);
    // A fit needs more distinct X values than its degree. Two distinct X values turn degree 3 into
    // 1, and one turns it into 0, the flat mean.
    degree = std::min(degree, static_cast<int>(DistinctX(source, static_cast<std::size_t>(degree) + 1)) - 1);
    const auto [low, high] = std::minmax_element(source.begin(), source.end(),
                                                 [](const ChartPoint& a, const ChartPoint& b) { return a.X < b.X; });
    const double centre = (low->X + high->X) / 2.0;
    // With all X equal, half 1 avoids a division by zero, and the degree is already 0.
    const double half = high->X > low->X ? (high->X - low->X) / 2.0 : 1.0;
    std::array<double, MaxDegree + 1> coefficients{};
    while (degree > 0 && !FitPolynomial(source, centre, half, degree, coefficients))
        --degree;
    if (degree <= 0)
        return Flat(source, Mean(source));
    std::vector<ChartPoint> out;
    out.reserve(source.size());
    for (const ChartPoint& p : source) {
        const double u = (p.X - centre) / half;
        double y = 0.0;
        // Horner's scheme, starting from the highest power.
        for (int k = degree; k >= 0; --k)
            y = y * u + coefficients[static_cast<std::size_t>(k)];
        out.push_back({p.X, y});
    }
    return out;
}

std::vector<ChartPoint> MovingAveragePoints(const std::vector<ChartPoint>& source, long long period)
{
    std::vector<ChartPoint> out;
    // A period below 1 or longer than the source gives no points. Otherwise there are size −
    // period + 1 of them, each at the X of its window's last point: Y values 1, 2, 3, 4 at period
    // 2 give 1.5, 2.5, 3.5.
    if (period < 1 || static_cast<std::size_t>(period) > source.size())
        return out;
    const auto p = static_cast<std::size_t>(period);
    out.reserve(source.size() - p + 1);
    double sum = 0.0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        sum += source[i].Y;
        if (i >= p)
            sum -= source[i - p].Y;
        if (i + 1 >= p)
            out.push_back({source[i].X, sum / static_cast<double>(period)});
    }
    return out;
}

} // namespace stats::graph
