// geo_eval: runs one geometry kernel call per line of standard input and
// prints its results on one line: numbers as 15-digit standard texts (the
// exponent mark, signs and infinity in ASCII: "1.5e-7", "-inf"), flags,
// counts and kinds as integers, "?" for an unknown or malformed line.
//
//   IntersectCircles 0 0 1 1 0 1 1 0 0   ->   0 0.5 0.866025403784439
//
// A transformation is given and printed as its twelve numbers: the rows
// (m00 m01 m02 m10 m11 m12) of M, then those of Inv; printed results add det
// and scale. A rectangle is given as xmin ymin xmax ymax and printed as
// xmin xmax ymax ymin valid. A conic equation is given as a b h g f c, a
// conic record as P0 P1 P2 kind; an equation text is printed as one word
// with the multiplication dot as "*". Outputs a kernel leaves untouched
// print as 7.
//
// --handheld runs every call on the handheld's own decimal routines (the
// default is the built-in backend the software starts on).
//
// --fault NAME:INDEX negates input number INDEX of every NAME call: the
// randomized comparison uses it to prove that it notices a wrong sign.
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_solve.h"
#include "apps/geometry/math/geo_state.h"
#include "apps/geometry/math/geo_tangent.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/math/geo_visibility.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

namespace {

using Args = std::vector<DecimalNumber>;

// The three words name values that have no digits and set the number's kind directly. Other texts
// go through BcdFromText, after the exponent letter has been exchanged for the two-byte mark used
// in the number texts.
DecimalNumber Parse(const std::string& text) {
  if (text == "inf") return DecimalNumber().SetKind(2);
  if (text == "-inf") return DecimalNumber().SetKind(3);
  if (text == "undef") return DecimalNumber().SetKind(5);
  std::string token;
  for (char ch : text) {
    // Both spellings of the exponent letter are taken, so output of other programs such as 1.5E-7
    // can be fed in unchanged.
    if (ch == 'e' || ch == 'E') token += "\xE4\x04";
    else token += ch;
  }
  DecimalNumber x;
  BcdFromText(token.c_str(), &x);
  return x;
}

// Walks the standard text byte by byte. A lead byte from 0xEC to 0xEE opens a two-byte character,
// which is turned into ASCII; other bytes are copied. A two-byte character that is not in the list
// prints as "?", so it stays visible in the output.
std::string Show(const DecimalNumber& x) {
  char buffer[kNumTextStandardSize];
  BcdToTextStandard(&x, buffer);
  std::string out;
  for (const char* p = buffer; *p; ++p) {
    // The cast is needed because char may be signed; 0xEE would then be negative and fail the
    // range test. The test of p[1] in the next condition keeps a lead byte at the end of the text
    // from pulling in the terminator.
    const uint8_t lead = static_cast<uint8_t>(p[0]);
    if (lead >= 0xEC && lead <= 0xEE && p[1]) {
      const int code = lead << 8 | static_cast<uint8_t>(p[1]);
      out += code == 0xEE03 ? "e" : code == 0xECEB ? "-" : code == 0xECEA ? "+" : code == 0xEE05 ? "inf" : "?";
      // Skips the second byte of the character; the loop's own step passes the first.
      ++p;
    } else {
      out += *p;
    }
  }
  // An empty text would make a column vanish from the line, so a word stands in for it and the
  // number of tokens stays the same.
  return out.empty() ? "empty" : out;
}

// The printed results of one call.
class Out {
 public:
  // The operators for records are built from those for numbers and integers, and these end in Add.
  // A chain such as o << flag << p therefore prints in the order written.
  Out& operator<<(const DecimalNumber& x) { return Add(Show(x)); }
  Out& operator<<(int v) { return Add(std::to_string(v)); }
  Out& operator<<(const GeoPoint& p) { return *this << p.x << p.y; }
  Out& operator<<(const GeoLine& l) { return *this << l.n << l.c; }
  Out& operator<<(const GeoMatrix3& m) {
    for (const auto& row : m.m) {
      for (const DecimalNumber& x : row) *this << x;
    }
    return *this;
  }
  // Prints the upper two rows of M, then those of Inv, then det and scale: 14 numbers, where the
  // input has 12. The third rows are not printed.
  Out& operator<<(const GeoTransform& t) {
    for (const GeoMatrix3* m : {&t.M, &t.Inv}) {
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) *this << m->m[r][c];
      }
    }
    return *this << t.det << t.scale;
  }
  // The output order differs from the input order xmin ymin xmax ymax, so a printed rectangle
  // cannot be fed back as it stands.
  Out& operator<<(const GeoRect& r) { return *this << r.xmin << r.xmax << r.ymax << r.ymin << r.valid; }
  Out& operator<<(const GeoVector3& v) { return *this << v.x << v.y << v.z; }
  Out& operator<<(const GeoCircle& c) { return *this << c.centre << c.radius; }
  // The kind comes first here, but Reader::Record expects it after the three points.
  Out& operator<<(const GeoConic& c) { return *this << c.kind << c.P0 << c.P1 << c.P2; }
  Out& Word(const std::string& word) { return Add(word); }
  std::string Text() const { return text_; }

 private:
  // The one place that writes separators: a space goes before each token but the first, so a line
  // has no leading or trailing blank.
  Out& Add(const std::string& token) {
    if (!text_.empty()) text_ += ' ';
    text_ += token;
    return *this;
  }
  std::string text_;
};

// Readers of records from the argument list, each taking its numbers in order.
struct Reader {
  // A reference to the list that main parsed. The reader must not outlive it.
  const Args& a;
  size_t at = 0;
  // There is no bounds check. Main compares the number of arguments with the kernel's count before
  // the call, so a table entry whose lambda takes more numbers than its count would read past the
  // end of the list.
  DecimalNumber Num() { return a[at++]; }
  int Int() { return DecToInt(a[at++]); }
  // The coordinates are read in separate statements because C++ leaves the order of evaluation of
  // function arguments open. Two Num() calls in one argument list could swap x and y.
  GeoPoint Pt() {
    GeoPoint p;
    p.x = Num();
    p.y = Num();
    return p;
  }
  GeoLine Line() {
    GeoLine l;
    l.n = Pt();
    l.c = Num();
    return l;
  }
  GeoRect Rect() {
    GeoRect r;
    // Declarators in one declaration are evaluated from left to right, so these four reads are in
    // order. Set then gets the named values.
    const DecimalNumber xmin = Num(), ymin = Num(), xmax = Num(), ymax = Num();
    r.Set(xmin, ymin, xmax, ymax);
    return r;
  }
  // Takes the six coefficients as a plain matrix. Equation reads the same six numbers but has them
  // analysed into a record. The local a hides the member of that name; Num still reads the member.
  GeoMatrix3 Conic() {
    const DecimalNumber a = Num(), b = Num(), h = Num(), g = Num(), f = Num(), c = Num();
    return GeoMatrix3(a, b, h, g, f, c);
  }
  GeoConic Record() {
    GeoConic c;
    const GeoPoint p0 = Pt(), p1 = Pt(), p2 = Pt();
    // Int is the one read in this argument list, as the points were taken before, so the order of
    // evaluation does not matter.
    c.Set(p0, p1, p2, Int());
    return c;
  }
  GeoConic Equation() {
    const DecimalNumber a = Num(), b = Num(), h = Num(), g = Num(), f = Num(), c = Num();
    return GeoConic::FromCoefficients(a, b, h, g, f, c);
  }
  // The three coefficients come first, then the right-hand side.
  GeoEquation3 Equation3() {
    GeoEquation3 e;
    const DecimalNumber x = Num(), y = Num(), z = Num();
    e.coefficients = GeoVector3(x, y, z);
    e.d = Num();
    return e;
  }
  // Line, extra distance, tangency flag, side.
  GeoTangencyLine TangencyLine() {
    GeoTangencyLine l;
    l.line = Line();
    l.w = Num();
    l.tangent = Int();
    l.side = Int();
    return l;
  }
  // Centre, radius, side.
  GeoTangencyCircle TangencyCircle() {
    GeoTangencyCircle k;
    k.centre = Pt();
    k.radius = Num();
    k.side = Int();
    return k;
  }
  // The input is row by row, so each translation part follows its two matrix entries: m00 m01 m02
  // and then m10 m11 m12. The parts are collected into t and ti because FromRows takes them as
  // points.
  GeoTransform Transform() {
    const GeoPoint u = Pt();
    const DecimalNumber tx = Num();
    const GeoPoint v = Pt();
    const DecimalNumber ty = Num();
    const GeoPoint ui = Pt();
    const DecimalNumber tix = Num();
    const GeoPoint vi = Pt();
    const DecimalNumber tiy = Num();
    GeoPoint t, ti;
    t.SetXY(tx, ty);
    ti.SetXY(tix, tiy);
    // The inverse is taken from the input and not computed from M, so a kernel that uses Inv works
    // on the very digits the caller supplied.
    GeoTransform result;
    result.FromRows(u, v, t, ui, vi, ti);
    return result;
  }
};

// One entry of the call table. The count must equal the number of values that run takes from the
// reader: main rejects a line with a different number, and run relies on that check.
struct Kernel {
  size_t count;  // input numbers
  std::function<void(Reader&, Out&)> run;
};

// The filler for outputs that a kernel may leave alone. A caller can then compare untouched
// outputs as well, and not just the written ones.
DecimalNumber Seven() { return DecimalNumber(7); }
GeoPoint SevenPoint() {
  GeoPoint p;
  p.SetXY(Seven(), Seven());
  return p;
}
GeoLine SevenLine() {
  GeoLine l;
  l.Set(SevenPoint(), Seven());
  return l;
}

// "SolveLinearN": the mode byte, then N rows of N coefficients and the
// right-hand side; prints the result, the flag and x (7 where not written).
void AddLinearSolvers(std::map<std::string, Kernel>* table) {
  // Adds six entries, SolveLinear1 to SolveLinear6. For n = 2 the count is 1 + 2*3 = 7: the mode,
  // then a row of two coefficients with its right-hand side, twice. The lambda captures n by value
  // because it is called long after the loop has ended.
  for (int n = 1; n <= 6; ++n) {
    (*table)["SolveLinear" + std::to_string(n)] = {
        static_cast<size_t>(1 + n * (n + 1)), [n](Reader& r, Out& o) {
          // The mode is a global byte that the solver reads, so it has to be set before the call.
          // A nonzero input becomes 1.
          GeoSolveCoarseTolerance = static_cast<uint8_t>(r.Int() != 0);
          std::vector<DecimalNumber> A(static_cast<size_t>(n * n)), b(static_cast<size_t>(n)),
              x(static_cast<size_t>(n), Seven());
          // The input mixes coefficients and right-hand sides row by row. They are separated here
          // into A, stored row after row with entry (i, j) at i*n + j, and b.
          for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) A[static_cast<size_t>(i * n + j)] = r.Num();
            b[static_cast<size_t>(i)] = r.Num();
          }
          int32_t flag = 7;
          const int result = GeoSolveLinear(n, A.data(), b.data(), x.data(), &flag, n);
          // Restores the global state before the next line is read, so the mode of this call does
          // not affect a later kernel.
          GeoResetState();
          o << result << flag;
          // The n unknowns are printed even after a failure. Those that the solver did not write
          // show as 7.
          for (const DecimalNumber& v : x) o << v;
        }};
  }
}

// The equation text as one word, the dot written "*".
std::string EquationWord(const GeoConic& c) {
  MbString text;
  c.EquationText(&text);
  std::string out;
  for (const char* p = text.Text(); *p; ++p) {
    // The dot is a two-byte character. Reading p[1] is fine even at the end of the text, since
    // p[0] is not the terminator here.
    if (static_cast<uint8_t>(p[0]) == 0xEE && static_cast<uint8_t>(p[1]) == 0x92) {
      out += '*';
      // Passes over the second byte of the dot, which would otherwise be copied as a stray
      // character.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Returns the table of calls, keyed by the name that starts an input line. An entry holds its
// number of inputs and a lambda that reads them, runs the kernel and prints. When adding one, keep
// at most one reader call inside an argument list and take the others in statements before it,
// because C++ does not fix the order in which arguments are evaluated.
const std::map<std::string, Kernel>& Kernels() {
  // Built once, on the first call, by the lambda invoked on the spot. Later lookups share the same
  // constant table.
  static const std::map<std::string, Kernel> table = [] {
    std::map<std::string, Kernel> kernels = {
      // Lines
      {"LineThroughPoints", {6, [](Reader& r, Out& o) { auto a = r.Pt(); auto b = r.Pt(); o << GeoLineThroughPoints(a, b, r.Pt()); }}},
      {"LineThroughPointsOriented", {7, [](Reader& r, Out& o) {
         // The order is two points, the orientation k, then the fallback normal: 2 + 2 + 1 + 2 = 7
         // numbers.
         auto p0 = r.Pt(); auto p1 = r.Pt(); int k = r.Int(); o << GeoLineThroughPointsOriented(p0, p1, k, r.Pt()); }}},
      {"LinePerpendicularBisector", {6, [](Reader& r, Out& o) {
         auto a = r.Pt(); auto b = r.Pt(); o << GeoLinePerpendicularBisector(a, b, r.Pt()); }}},
      {"LineFromNormal", {5, [](Reader& r, Out& o) { auto p = r.Pt(); auto d = r.Num(); o << GeoLineFromNormal(p, d, r.Pt()); }}},
      {"LineFromDirection", {5, [](Reader& r, Out& o) { auto v = r.Pt(); auto p = r.Pt(); o << GeoLineFromDirection(v, p, r.Num()); }}},
      {"SetNormalPoint", {4, [](Reader& r, Out& o) { GeoLine l; auto u = r.Pt(); l.SetNormalPoint(u, r.Pt()); o << l; }}},
      {"LineOffset", {4, [](Reader& r, Out& o) { auto l = r.Line(); o << GeoLineOffset(l, r.Num()); }}},
      {"LineValueAt", {5, [](Reader& r, Out& o) { auto p = r.Pt(); o << GeoLineValueAt(p, r.Line()); }}},
      {"LineNormalize", {3, [](Reader& r, Out& o) { auto l = r.Line(); l.Normalize(); o << l; }}},
      {"PointNearestOrigin", {3, [](Reader& r, Out& o) { o << r.Line().PointNearestOrigin(); }}},
      {"ClipLine", {7, [](Reader& r, Out& o) {
         auto rect = r.Rect(); auto l = r.Line();
         GeoPoint p1, p2;
         // The two points are printed just when the clip succeeds, so a miss gives a line with the
         // single token 0.
         const int ok = rect.ClipLine(l.n.x, l.n.y, l.c, &p1, &p2);
         o << ok;
         if (ok) o << p1 << p2; }}},
      // Segment clipping
      {"ClipToRect", {8, [](Reader& r, Out& o) {
         auto rect = r.Rect();
         GeoPointPair seg;
         seg.first = r.Pt();
         seg.second = r.Pt();
         // The start value -1 would show up in the output if ClipToRect did not write the flag.
         // The two end points are printed whether or not the segment is visible.
         int32_t visible = -1;
         GeoPointPair out;
         seg.ClipToRect(&out, rect, &visible);
         o << visible << out.first << out.second; }}},
      {"Outcode", {6, [](Reader& r, Out& o) { auto p = r.Pt(); o << GeoPointPair::Outcode(p.x, p.y, r.Rect()); }}},
      // Intersections
      {"IntersectLines", {8, [](Reader& r, Out& o) {
         // The result is stored in p before printing starts. Written as o << flag <<
         // GeoIntersectLines(...), the flag could be read before the call has set it.
         auto l1 = r.Line(); auto l2 = r.Line(); int32_t flag = 7; auto p = GeoIntersectLines(l1, l2, &flag, r.Pt()); o << flag << p; }}},
      {"IntersectLineCircle", {7, [](Reader& r, Out& o) {
         auto c = r.Pt(); auto rad = r.Num(); auto l = r.Line(); int sign = r.Int(); int32_t flag = 7;
         auto p = GeoIntersectLineCircle(c, rad, l, sign, &flag); o << flag << p; }}},
      {"IntersectCircles", {9, [](Reader& r, Out& o) {
         // The example at the top of the file runs through here: centres (0, 0) and (1, 0), radii
         // 1, sign 1 and the extra point (0, 0) print flag 0 and the upper crossing (0.5,
         // 0.866025403784439).
         auto c1 = r.Pt(); auto r1 = r.Num(); auto c2 = r.Pt(); auto r2 = r.Num(); int sign = r.Int(); int32_t flag = 7;
         auto p = GeoIntersectCircles(c1, r1, c2, r2, sign, &flag, r.Pt()); o << flag << p; }}},
      {"IntersectOffsetLines", {10, [](Reader& r, Out& o) {
         // The distance of either line follows that line directly, which makes 4 + 4 numbers plus
         // the 2 of the last point.
         auto l1 = r.Line(); auto d1 = r.Num(); auto l2 = r.Line(); auto d2 = r.Num(); int32_t flag = 7;
         auto p = GeoIntersectOffsetLines(l1, d1, l2, d2, &flag, r.Pt()); o << flag << p; }}},
      {"IntersectCircleOffsetLine", {8, [](Reader& r, Out& o) {
         auto c = r.Pt(); auto rad = r.Num(); auto l = r.Line(); auto d = r.Num(); int sign = r.Int(); int32_t flag = 7;
         auto p = GeoIntersectCircleOffsetLine(c, rad, l, d, sign, &flag); o << flag << p; }}},
      // Constructions
      {"LineProject", {5, [](Reader& r, Out& o) { auto p = r.Pt(); o << GeoLineProject(p, r.Line()); }}},
      {"LineProjectOnOffset", {6, [](Reader& r, Out& o) { auto l = r.Line(); auto d = r.Num(); o << GeoLineProjectOnOffset(l, d, r.Pt()); }}},
      {"LineReflect", {5, [](Reader& r, Out& o) { auto p = r.Pt(); o << GeoLineReflect(p, r.Line()); }}},
      {"PointToward", {5, [](Reader& r, Out& o) { auto a = r.Pt(); auto s = r.Num(); o << GeoPointToward(a, s, r.Pt()); }}},
      {"SideOfLine", {6, [](Reader& r, Out& o) { auto a = r.Pt(); auto b = r.Pt(); o << GeoSideOfLine(a, b, r.Pt()); }}},
      {"BisectorDirection", {4, [](Reader& r, Out& o) {
         // The flag is a byte here, unlike the 32-bit flags of the intersections, and is widened
         // so that it prints as an integer.
         auto p = r.Pt(); uint8_t flag = 7; auto d = GeoBisectorDirection(p, r.Pt(), &flag); o << static_cast<int>(flag) << d; }}},
      {"AngleBisector", {8, [](Reader& r, Out& o) {
         // The orientation of the first line stands between the two lines and that of the second
         // at the end. They are read as plain integers, so values other than 1 and -1 can be tried
         // as well.
         auto l1 = r.Line(); int s1 = r.Int(); auto l2 = r.Line(); o << GeoAngleBisector(l1, s1, l2, r.Int()); }}},
      {"LineThroughPointRotated", {6, [](Reader& r, Out& o) {
         auto l = r.Line(); auto t = r.Num(); o << GeoLineThroughPointRotated(l, t, r.Pt()); }}},
      {"LineRotateAbout", {7, [](Reader& r, Out& o) {
         auto l = r.Line(); auto t = r.Num(); auto p = r.Pt(); o << GeoLineRotateAbout(l, t, p, r.Num()); }}},
      // Transformations
      {"Identity", {0, [](Reader&, Out& o) { o << GeoTransform(); }}},
      {"RotationCS", {2, [](Reader& r, Out& o) { auto c = r.Num(); o << GeoTransformRotationCS(c, r.Num()); }}},
      {"Rotation", {1, [](Reader& r, Out& o) { o << GeoTransformRotation(r.Num()); }}},
      {"RotationBetween", {4, [](Reader& r, Out& o) { auto a = r.Pt(); o << GeoTransformRotationBetween(a, r.Pt()); }}},
      {"Scale", {2, [](Reader& r, Out& o) { auto sx = r.Num(); o << GeoTransformScale(sx, r.Num()); }}},
      {"ScaleUniform", {1, [](Reader& r, Out& o) { o << GeoTransformScaleUniform(r.Num()); }}},
      {"Translation", {2, [](Reader& r, Out& o) { o << GeoTransformTranslation(r.Pt()); }}},
      {"MirrorX", {0, [](Reader&, Out& o) { o << GeoTransformMirrorX(); }}},
      {"MirrorY", {0, [](Reader&, Out& o) { o << GeoTransformMirrorY(); }}},
      {"SwapXY", {0, [](Reader&, Out& o) { o << GeoTransformSwapXY(); }}},
      {"LineToAxis", {3, [](Reader& r, Out& o) { o << GeoTransformLineToAxis(r.Line()); }}},
      {"ReflectInLine", {3, [](Reader& r, Out& o) { o << GeoTransformReflectInLine(r.Line()); }}},
      {"Similarity", {8, [](Reader& r, Out& o) {
         // The points are read in the order p1, p2, q1, q2. The transformation is printed after
         // the flag in full, 14 numbers, also when the call reports a failure.
         auto p1 = r.Pt(); auto p2 = r.Pt(); auto q1 = r.Pt(); auto q2 = r.Pt(); int32_t fail = 7;
         auto t = GeoTransformSimilarity(p1, p2, q1, q2, &fail); o << fail << t; }}},
      {"BoxMap", {8, [](Reader& r, Out& o) {
         auto p1 = r.Pt(); auto p2 = r.Pt(); auto q1 = r.Pt(); auto q2 = r.Pt(); int32_t fail = 0;
         auto t = GeoTransformBoxMap(p1, p2, q1, q2, &fail); o << fail << t; }}},
      {"FromMatrix", {6, [](Reader& r, Out& o) {
         auto u = r.Pt(); auto v = r.Pt(); int32_t singular = 7; auto t = GeoTransformFromMatrix(u, v, r.Pt(), &singular);
         o << singular << t; }}},
      {"RotationAbout", {3, [](Reader& r, Out& o) { auto t = r.Num(); o << GeoTransformRotationAbout(t, r.Pt()); }}},
      {"DilationAbout", {3, [](Reader& r, Out& o) { auto k = r.Num(); o << GeoTransformDilationAbout(k, r.Pt()); }}},
      {"LineToLine", {6, [](Reader& r, Out& o) { auto l1 = r.Line(); o << GeoTransformLineToLine(l1, r.Line()); }}},
      {"Compose", {24, [](Reader& r, Out& o) { auto a = r.Transform(); o << GeoTransformCompose(a, r.Transform()); }}},
      {"Invert", {12, [](Reader& r, Out& o) { o << r.Transform().Inverted(); }}},
      {"ApplyPoint", {14, [](Reader& r, Out& o) { auto t = r.Transform(); o << t.ApplyToPoint(r.Pt()); }}},
      {"ApplyVector", {14, [](Reader& r, Out& o) { auto t = r.Transform(); o << t.ApplyToVector(r.Pt()); }}},
      {"ApplyLine", {15, [](Reader& r, Out& o) { auto t = r.Transform(); o << t.ApplyToLine(r.Line()); }}},
      {"ApplyCircle", {15, [](Reader& r, Out& o) {
         auto t = r.Transform(); auto c = r.Pt(); auto circle = t.ApplyToCircle(c, r.Num()); o << circle.centre << circle.radius; }}},
      {"ApplyRect", {16, [](Reader& r, Out& o) { auto t = r.Transform(); o << t.ApplyToRect(r.Rect()); }}},
      {"IsSimilarity", {12, [](Reader& r, Out& o) { o << (r.Transform().IsSimilarity() ? 1 : 0); }}},
      // Vectors and matrices
      {"InvertSymmetric", {6, [](Reader& r, Out& o) {
         // The target is filled with sevens, so the output shows whether a matrix that cannot be
         // inverted leaves it untouched.
         GeoMatrix3 target(DecimalNumber(7), DecimalNumber(7), DecimalNumber(7), DecimalNumber(7), DecimalNumber(7),
                           DecimalNumber(7));
         const int ok = r.Conic().InvertSymmetric(&target);
         // The matrix is printed row by row with its nine entries, so a result that is not
         // symmetric would be seen.
         o << ok << target; }}},
      {"QuadraticForm", {8, [](Reader& r, Out& o) { auto m = r.Conic(); auto x = r.Num(); o << m.QuadraticForm(x, r.Num()); }}},
      {"QuadraticForm3", {9, [](Reader& r, Out& o) {
         auto m = r.Conic(); auto x = r.Num(); auto y = r.Num(); o << m.QuadraticForm3(x, y, r.Num()); }}},
      {"TransformConic", {18, [](Reader& r, Out& o) { auto m = r.Conic(); m.TransformConic(r.Transform()); o << m; }}},
      {"Vector3Cross", {6, [](Reader& r, Out& o) {
         // The one entry that indexes the argument list directly. Fixed positions are independent
         // of the order of evaluation, which six Num() calls in these constructors would not be.
         GeoVector3 a(r.a[0], r.a[1], r.a[2]), b(r.a[3], r.a[4], r.a[5]);
         auto c = GeoVector3Cross(a, b); o << c.x << c.y << c.z; }}},
      // Distances and visibility
      {"SegmentDistance", {6, [](Reader& r, Out& o) { auto p = r.Pt(); auto a = r.Pt(); o << GeoSegmentDistance(p, a, r.Pt()); }}},
      {"SegmentsMeet", {8, [](Reader& r, Out& o) {
         auto a1 = r.Pt(); auto a2 = r.Pt(); auto b1 = r.Pt(); o << GeoSegmentsMeet(a1, a2, b1, r.Pt()); }}},
      {"DirectionAngle", {2, [](Reader& r, Out& o) { o << GeoDirectionAngle(r.Pt()); }}},
      {"AngleBetween", {4, [](Reader& r, Out& o) { auto u = r.Pt(); o << GeoAngleBetween(u, r.Pt()); }}},
      {"PointCircleDistance", {5, [](Reader& r, Out& o) { auto p = r.Pt(); auto c = r.Pt(); o << GeoPointCircleDistance(p, c, r.Num()); }}},
      {"CircleLineGap", {6, [](Reader& r, Out& o) { auto l = r.Line(); auto c = r.Pt(); o << GeoCircleLineGap(l, c, r.Num()); }}},
      {"LineLineDistance", {6, [](Reader& r, Out& o) { auto l1 = r.Line(); o << GeoLineLineDistance(l1, r.Line()); }}},
      {"CircleCircleGap", {6, [](Reader& r, Out& o) {
         auto c1 = r.Pt(); auto r1 = r.Num(); auto c2 = r.Pt(); o << GeoCircleCircleGap(c1, r1, c2, r.Num()); }}},
      {"MeetsSegment", {8, [](Reader& r, Out& o) { auto rect = r.Rect(); auto a = r.Pt(); o << (rect.MeetsSegment(a, r.Pt()) ? 1 : 0); }}},
      {"MeetsCircle", {7, [](Reader& r, Out& o) {
         // The centre is read in a statement of its own, since both it and the radius are needed
         // as arguments of one call.
         auto rect = r.Rect(); GeoCircle c; auto m = r.Pt(); c.Set(m, r.Num()); o << (rect.MeetsCircle(c) ? 1 : 0); }}},
      {"MeetsLine", {7, [](Reader& r, Out& o) { auto rect = r.Rect(); o << (rect.MeetsLine(r.Line()) ? 1 : 0); }}},
      // Ranges
      {"PickRoundValue", {2, [](Reader& r, Out& o) { GeoRange g; auto lo = r.Num(); g.Set(lo, r.Num()); o << GeoPickRoundValue(g); }}},
      {"MiddleMultiple", {3, [](Reader& r, Out& o) {
         // The value v is printed after a success alone; otherwise the line is the single token 0.
         GeoRange g; auto lo = r.Num(); auto hi = r.Num(); g.Set(lo, hi); DecimalNumber v; const bool ok = GeoMiddleMultiple(g, r.Num(), &v);
         o << (ok ? 1 : 0); if (ok) o << v; }}},
      // Conic analysis and back
      {"ConicAnalyse", {6, [](Reader& r, Out& o) { o << r.Equation(); }}},
      {"ConicMatrix", {6, [](Reader& r, Out& o) {
         // The kind is printed with the matrix because ToMatrix also writes one for a record of
         // kind 4. Without the kind such a matrix would look like that of a real ellipse.
         const GeoConic c = r.Equation(); GeoMatrix3 m; c.ToMatrix(&m); o << c.kind << m; }}},
      {"ConicTransform", {18, [](Reader& r, Out& o) {
         // The equation is first analysed and its record then transformed. TransformConic takes
         // the same 18 numbers but works on the matrix, so the two kernels test different routes.
         GeoConic c = r.Equation(); c.Transform(r.Transform()); o << c; }}},
      {"ConicText", {6, [](Reader& r, Out& o) {
         // The text goes through Word and not through Show, as it is already plain and must stay
         // one token.
         const GeoConic c = r.Equation(); o << c.kind; o.Word(EquationWord(c)); }}},
      // Solver front ends
      {"Solve3", {12, [](Reader& r, Out& o) {
         // No mode number is needed: GeoSolve3 sets the mode byte itself. The SolveLinear entries
         // write the byte before their own call, so they do not depend on what is left here.
         auto e1 = r.Equation3(); auto e2 = r.Equation3(); auto e3 = r.Equation3(); int32_t flag = 7;
         auto v = GeoSolve3(e1, e2, e3, &flag); o << flag << v; }}},
      {"ConicLine", {9, [](Reader& r, Out& o) {
         auto m = r.Conic(); auto a = r.Num(); auto b = r.Num(); auto c = r.Num();
         // Count and flag say how many of the two points are valid. A tangent line, for instance,
         // fills the first and leaves the second at (7, 7).
         GeoPoint p1 = SevenPoint(), p2 = SevenPoint(); int32_t fail = 7;
         const int count = m.IntersectLine(a, b, c, &p1, &p2, &fail); o << count << fail << p1 << p2; }}},
      {"ConicLineProjective", {9, [](Reader& r, Out& o) {
         auto m = r.Conic(); auto a = r.Num(); auto b = r.Num(); auto c = r.Num();
         // The homogeneous version needs three fillers to a point, since its third coordinate may
         // be 0 for a direction.
         GeoVector3 v1(Seven(), Seven(), Seven()), v2 = v1; int32_t fail = 7;
         const int count = m.IntersectLineProjective(a, b, c, &v1, &v2, &fail); o << count << fail << v1 << v2; }}},
      {"QuadricPlanes", {14, [](Reader& r, Out& o) {
         // Six numbers for the quadric and four for either plane make the 14 of the entry.
         auto m = r.Conic(); auto e1 = r.Equation3(); auto e2 = r.Equation3();
         GeoVector3 v1(Seven(), Seven(), Seven()), v2 = v1; int32_t fail = 7;
         const int count = m.IntersectPlanes(e1, e2, &v1, &v2, &fail); o << count << fail << v1 << v2; }}},
      // Conics from foci, parameters, foci, tangency
      {"FromFoci", {6, [](Reader& r, Out& o) {
         auto f1 = r.Pt(); auto f2 = r.Pt(); auto b = r.Num(); o << GeoConicFromFoci(f1, f2, b, r.Int()); }}},
      {"FromFociPoint", {7, [](Reader& r, Out& o) {
         // The foci come before the point of the curve, and the kind is the last number.
         auto f1 = r.Pt(); auto f2 = r.Pt(); auto p = r.Pt();
         o << GeoConicFromFociThroughPoint(f1, f2, p, r.Int()); }}},
      {"ConicPointAt", {8, [](Reader& r, Out& o) {
         // The record takes seven numbers, and the eighth is the parameter. The flag is printed
         // before the point.
         auto c = r.Record(); GeoPoint p; int32_t flag = 7; c.PointAt(&p, r.Num(), &flag); o << flag << p; }}},
      {"ConicParameterOf", {9, [](Reader& r, Out& o) { auto c = r.Record(); o << c.ParameterOf(r.Pt()); }}},
      {"ConicFoci", {7, [](Reader& r, Out& o) { GeoPoint f1, f2; r.Record().Foci(&f1, &f2); o << f1 << f2; }}},
      {"ConicIsTangent", {10, [](Reader& r, Out& o) { auto c = r.Record(); o << (c.IsTangent(r.Line()) ? 1 : 0); }}},
      {"TangentsFromPoint", {8, [](Reader& r, Out& o) {
         // Both lines start as sevens, so with fewer than two tangents the unused ones are
         // recognisable next to the count.
         auto m = r.Conic(); GeoLine l1 = SevenLine(), l2 = SevenLine();
         const int count = GeoConicTangentsFromPoint(m, r.Pt(), &l1, &l2); o << count << l1 << l2; }}},
      {"TangentsWithNormal", {8, [](Reader& r, Out& o) {
         // The normal is given, so the results are just the constants of the tangents, not whole
         // lines.
         auto m = r.Conic(); DecimalNumber c1 = Seven(), c2 = Seven();
         const int count = GeoConicTangentsWithNormal(m, r.Pt(), &c1, &c2); o << count << c1 << c2; }}},
      // Tangent lines and circles
      {"CommonTangent", {10, [](Reader& r, Out& o) {
         // The final three numbers are a line that the kernel takes as an input of its own; 3 + 3
         // + 1 + 3 make the count of 10.
         auto a = r.Pt(); auto r1 = r.Num(); auto b = r.Pt(); auto r2 = r.Num(); int kind = r.Int(); int32_t flag = 7;
         auto l = GeoCommonTangent(a, r1, b, r2, kind, &flag, r.Line()); o << flag << l; }}},
      {"TangentLLL", {18, [](Reader& r, Out& o) {
         // A tangency line is six numbers: the line itself, the extra distance, the tangency flag
         // and the side. Three of them make 18.
         auto l1 = r.TangencyLine(); auto l2 = r.TangencyLine(); auto l3 = r.TangencyLine(); int32_t flag = 7;
         auto c = GeoTangentCircleLLL(l1, l2, l3, &flag); o << flag << c; }}},
      {"TangentLLC", {17, [](Reader& r, Out& o) {
         // The circle comes first although the name ends in C: 4 numbers for it, 6 for either line
         // and 1 for the choice give 17.
         auto k = r.TangencyCircle(); auto l1 = r.TangencyLine(); auto l2 = r.TangencyLine(); int choice = r.Int();
         int32_t flag = 7; auto c = GeoTangentCircleLLC(k, l1, l2, choice, &flag); o << flag << c; }}},
      {"TangentLCC", {15, [](Reader& r, Out& o) {
         // Here too the circles precede the line: 4 + 4 + 6 + 1 = 15.
         auto k1 = r.TangencyCircle(); auto k2 = r.TangencyCircle(); auto l = r.TangencyLine(); int choice = r.Int();
         int32_t flag = 7; auto c = GeoTangentCircleLCC(k1, k2, l, choice, &flag); o << flag << c; }}},
      {"TangentCCC", {13, [](Reader& r, Out& o) {
         // Three circles of four numbers and the choice give 13.
         auto k1 = r.TangencyCircle(); auto k2 = r.TangencyCircle(); auto k3 = r.TangencyCircle(); int choice = r.Int();
         int32_t flag = 7; auto c = GeoTangentCircleCCC(k1, k2, k3, choice, &flag); o << flag << c; }}},
    };
    // The solver entries are added in a loop, while the table can still be changed; after the
    // return it is constant.
    AddLinearSolvers(&kernels);
    return kernels;
  }();
  return table;
}

}  // namespace

// Reads the options, then answers each input line with one output line in the same order. That
// pairing lets a caller match results to calls by position, so a rejected line has to print
// something too. Wrong options end the program with status 2 before input is read.
int main(int argc, char** argv) {
  std::string faultName;
  size_t faultIndex = 0;
  bool handheld = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--handheld") == 0) {
      handheld = true;
    } else if (std::strcmp(argv[i], "--fault") == 0 && i + 1 < argc) {
      // The step of i takes the value that follows the option. As the last argument, --fault has
      // no value, fails the condition above and ends in the usage message.
      const std::string spec = argv[++i];
      const size_t colon = spec.find(':');
      if (colon == std::string::npos) {
        std::cerr << "--fault NAME:INDEX\n";
        return 2;
      }
      // The part before the first colon is the kernel's name, the part after it the index, counted
      // from 0.
      faultName = spec.substr(0, colon);
      faultIndex = std::stoul(spec.substr(colon + 1));
    } else {
      std::cerr << "usage: geo_eval [--handheld] [--fault NAME:INDEX] < calls\n";
      return 2;
    }
  }
  // Declared outside the if so that the handheld backend stays in force until main returns.
  // Created inside a block, it would end with that block, before the first call.
  std::unique_ptr<BcdBackendScope> scope;
  // This comes before the first Parse, so the input texts are converted by the same routines that
  // do the calculation.
  if (handheld) scope = std::make_unique<BcdBackendScope>();
  // Faster for long input. It has to come before the first use of the standard streams.
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string name, token;
    in >> name;
    Args args;
    while (in >> token) args.push_back(Parse(token));
    // An empty line leaves the name empty, finds no entry and is answered with "?" like an unknown
    // name.
    const auto found = Kernels().find(name);
    // The count must match exactly. This check is what allows the reader to go without bounds
    // checks.
    if (found == Kernels().end() || found->second.count != args.size()) {
      std::cout << "?\n";
      continue;
    }
    // The negation happens after the count check and before the kernel reads its numbers. With
    // IntersectCircles:3 the fourth number, the x of the second centre, changes from 1 to -1 in
    // the example above. An index beyond the list changes nothing.
    if (name == faultName && faultIndex < args.size()) args[faultIndex] = args[faultIndex].UnaryMinus();
    // A new reader for each line starts at position 0, and a new Out starts with an empty text, so
    // nothing carries over from the line before.
    Reader reader{args};
    Out out;
    found->second.run(reader, out);
    // The line is printed after the kernel has finished, so partial results do not appear in the
    // output.
    std::cout << out.Text() << '\n';
  }
  return 0;
}
