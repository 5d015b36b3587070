// Points and PDF's affine transformations. Any thread.
#pragma once

namespace ruze::content::pdf {

struct Point {
  double x, y;
};

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

// `first`, and then `second`.
inline Matrix concat_matrix(const Matrix& first, const Matrix& second) {
  const Point origin = second.apply({first.e, first.f});
  return {
      .a = first.a * second.a + first.b * second.c,
      .b = first.a * second.b + first.b * second.d,
      .c = first.c * second.a + first.d * second.c,
      .d = first.c * second.b + first.d * second.d,
      .e = origin.x,
      .f = origin.y,
  };
}

}  // namespace ruze::content::pdf
