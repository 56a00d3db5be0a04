#pragma once
// TIEColorCurve: the four tone curves of the curve adjustment (master, red, green,
// blue). Each curve is a list of control points joined by a natural cubic spline and
// reduced to a 256-entry table. The spline coefficients are kept in single precision,
// so every table is reproduced to the byte wherever the curve text is read.
//
// The class is free of any GUI: a curve editor binds to the points through
// PointCount/Point/AddPoint/MovePoint/RemovePoint and shows Evaluate.
//
// Threading: a curve holder belongs to one caller; ApplyCurve may split the rows of
// the bitmap among threads, reading only the finished tables.
#include <array>
#include <cstdint>
#include <string>

#include "engine/processing/bitmap.h"
#include "engine/processing/ietypes.h"
#include "engine/processing/progress.h"

struct TIECurvePoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const TIECurvePoint&, const TIECurvePoint&) = default;
};

class TIEColorCurve {
public:
    static constexpr int MaxPoints = 32;
    static constexpr int CurveCount = 4;

    TIEColorCurve() { ResetAllCurves(); }

    // Every curve back to the straight line (0, 0) - (255, 255).
    void ResetAllCurves();
    void ResetCurve(TIECurveChannel channel);

    // Reads the curve text: one "x0,y0,x1,y1,..." line per curve, curves separated by
    // "|", in the order master, red, green, blue. Curves without a line keep their
    // points. Raises EIEException "Unsupported curve format" when a curve cannot be
    // built; curves read before the failing one keep their new points.
    void ReadCurveFromStr(const std::string& text);
    // The curve text of the current points (four lines, no spaces).
    std::string WriteCurveToStr() const;

    // Remaps every pixel: each colour channel through its own curve, then through the
    // master curve. The bitmap is brought to 24-bit RGB first when it is in another
    // format.
    void ApplyCurve(TIEBitmap& bitmap, const TIEProgressEvent& progress = {}) const;

    // The three combined tables red, green, blue: LUT[master][LUT[channel][v]].
    std::array<std::array<uint8_t, 256>, 3> CombinedTables() const;

    // Points of one curve, in increasing x.
    int PointCount(TIECurveChannel channel) const { return fCurves[channel].n; }
    TIECurvePoint Point(TIECurveChannel channel, int index) const { return fCurves[channel].p[index]; }
    // Inserts a point at its x position (replacing a point with the same x). Returns
    // the index of the point, or -1 when the curve already has MaxPoints points.
    int AddPoint(TIECurveChannel channel, int x, int y);
    // Moves a point; x is kept strictly between its neighbours' x and both
    // coordinates within 0..255. Returns false for an invalid index.
    bool MovePoint(TIECurveChannel channel, int index, int x, int y);
    // Removes a point; refuses the first and last point (and so any point of a curve
    // with only two points).
    bool RemovePoint(TIECurveChannel channel, int index);
    // The table value of the curve at input value v (0..255).
    uint8_t Evaluate(TIECurveChannel channel, int v) const { return fCurves[channel].lut[uint8_t(v)]; }
    const std::array<uint8_t, 256>& Table(TIECurveChannel channel) const { return fCurves[channel].lut; }

private:
    struct Curve {
        int n = 2;
        std::array<TIECurvePoint, MaxPoints> p{};
        std::array<float, MaxPoints> h{};  // interval widths
        std::array<float, MaxPoints> P{};  // second derivatives
        std::array<uint8_t, 256> lut{};
    };
    // Computes h, P and the table of a curve from its points; throws on arithmetic
    // that has no finite result (coinciding x values) and then leaves it unchanged.
    static void Rebuild(Curve& c);
    void Commit(int channel, Curve c);

    std::array<Curve, CurveCount> fCurves;
};
