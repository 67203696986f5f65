#include "pictures/icon_drawing.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb yellow{255, 255, 0};
constexpr Rgb magenta{255, 0, 255};
constexpr double pi = 3.14159265358979323846;

// Coordinates are fractions of the icon's side, y downwards, so that one
// drawing serves every size; a sixteenth is one pixel of the 16 x 16 art.
constexpr double sixteenth = 1.0 / 16.0;

struct Point {
    double x;
    double y;
};

// What a point of the picture shows: a colour, or nothing (transparent).
using Painter = std::function<std::optional<Rgb>(Point)>;

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return Distance(p, Point{a.x + t * dx, a.y + t * dy});
}

bool NearPolyline(Point p, const std::vector<Point>& line, double width)
{
    for (size_t i = 1; i < line.size(); ++i)
        if (DistanceToSegment(p, line[i - 1], line[i]) <= width / 2)
            return true;
    return false;
}

// An arc as a polyline, angles in degrees from the +x axis towards +y (down).
std::vector<Point> Arc(Point centre, double radius, double fromDegrees, double toDegrees)
{
    std::vector<Point> line;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double angle = (fromDegrees + (toDegrees - fromDegrees) * i / steps) * pi / 180;
        line.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return line;
}

std::vector<Point> InSixteenths(std::vector<Point> line)
{
    for (Point& p : line)
        p = {p.x * sixteenth, p.y * sixteenth};
    return line;
}

std::uint8_t Average(int sum, int count)
{
    return static_cast<std::uint8_t>((sum + count / 2) / count);
}

// Several samples a pixel: inner pixels come out in the exact colours painted,
// edges blend in colour and alpha.
RgbaSquare Rasterise(int side, const Painter& paint)
{
    constexpr int samples = 5;
    RgbaSquare square(side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int red = 0;
            int green = 0;
            int blue = 0;
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Point p{(x + (sx + 0.5) / samples) / side,
                                  (y + (sy + 0.5) / samples) / side};
                    if (const std::optional<Rgb> colour = paint(p)) {
                        red += colour->red;
                        green += colour->green;
                        blue += colour->blue;
                        ++covered;
                    }
                }
            }
            if (covered == 0) {
                square.set(x, y, Rgba{0, 0, 0, 0});
                continue;
            }
            square.set(x, y,
                       Rgba{Average(red, covered), Average(green, covered), Average(blue, covered),
                            Average(covered * 255, samples * samples)});
        }
    }
    return square;
}

struct Stroke {
    std::vector<Point> line;
    double widthFactor = 1.0;  // of the outline's width
};

struct FaceShape {
    std::vector<Stroke> strokes;
    // The teeth of the grin: white under the strokes.
    std::function<bool(Point)> teeth = [](Point) { return false; };
};

FaceShape FaceFeatures(Mouth mouth)
{
    FaceShape shape;
    // Closed eyes, bowed downwards, and the nose with its foot to the right.
    shape.strokes.push_back({Arc({4.6 * sixteenth, 5.0 * sixteenth}, 1.6 * sixteenth, 20, 160)});
    shape.strokes.push_back({Arc({11.4 * sixteenth, 5.0 * sixteenth}, 1.6 * sixteenth, 20, 160)});
    shape.strokes.push_back({InSixteenths({{7.5, 6.6}, {7.5, 8.0}, {8.8, 8.0}})});
    switch (mouth) {
    case Mouth::Frown:
        shape.strokes.push_back({Arc({0.5, 0.92}, 0.24, 218, 322)});
        break;
    case Mouth::Straight:
        shape.strokes.push_back({InSixteenths({{4.5, 11.5}, {11.5, 11.5}})});
        break;
    case Mouth::Smile:
        shape.strokes.push_back({Arc({0.5, 0.42}, 0.30, 35, 145)});
        break;
    case Mouth::ToothyGrin: {
        // A wide open mouth: the chord on top, the arc below, two gaps between the teeth.
        const Point centre{0.5, 0.45};
        const double radius = 0.3;
        const double top = 0.6;
        const double halfChord = std::sqrt(radius * radius - (top - centre.y) * (top - centre.y));
        const double chordDegrees = std::asin((top - centre.y) / radius) * 180 / pi;
        shape.strokes.push_back({Arc(centre, radius, chordDegrees, 180 - chordDegrees)});
        shape.strokes.push_back({{{0.5 - halfChord, top}, {0.5 + halfChord, top}}});
        shape.strokes.push_back({{{0.4, top}, {0.4, 0.75}}, 0.6});
        shape.strokes.push_back({{{0.6, top}, {0.6, 0.75}}, 0.6});
        shape.teeth = [=](Point p) { return p.y > top && Distance(p, centre) < radius; };
        break;
    }
    }
    return shape;
}

}  // namespace

RgbaSquare DrawFace(int side, Mouth mouth, Rgb fill)
{
    const Point centre{0.5, 0.5};
    const double radius = 0.5 - 0.25 / side;
    // At least a pixel wide at 16 x 16, a little more above.
    const double line = std::fmax(1.0 / side, 0.95 * sixteenth);
    const FaceShape shape = FaceFeatures(mouth);
    return Rasterise(side, [&](Point p) -> std::optional<Rgb> {
        const double distance = Distance(p, centre);
        if (distance > radius)
            return std::nullopt;
        if (distance > radius - line)
            return black;
        for (const Stroke& stroke : shape.strokes)
            if (NearPolyline(p, stroke.line, std::fmax(1.0 / side, line * stroke.widthFactor)))
                return black;
        return shape.teeth(p) ? white : fill;
    });
}

RgbaSquare DrawApplicationIcon(int side)
{
    const double line = std::fmax(1.0 / side, 1.1 * sixteenth);
    const std::vector<std::vector<Point>> letters = {
        InSixteenths({{1.0, 1.5}, {6.0, 1.5}}),
        InSixteenths({{3.5, 1.5}, {3.5, 8.0}}),
        InSixteenths({{7.5, 1.0}, {8.5, 7.5}, {10.5, 4.0}, {12.5, 7.5}, {13.5, 1.0}}),
    };
    const std::vector<Point> zigzag = InSixteenths(
        {{0.2, 15.5}, {3.5, 11.5}, {6.5, 14.5}, {10.5, 10.5}, {12.5, 12.8}, {15.8, 10.2}});
    return Rasterise(side, [&](Point p) -> std::optional<Rgb> {
        for (const std::vector<Point>& stroke : letters)
            if (NearPolyline(p, stroke, line))
                return black;
        if (NearPolyline(p, zigzag, 1.5 * line))
            return magenta;
        return yellow;
    });
}
