#include "vector/trace_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "foundation/dib.h"

using namespace paint;

namespace {

struct TraceFit : ::testing::Test {
  pictest::pools pools;
  std::unique_ptr<Pic> pic;

  void make(int w, int h, unsigned char grey = 255) {
    pic = std::make_unique<Pic>(&pools.mgr, w, h);
    pic->SetCurrentLayer(pic->layers->new_layer(0));
    fill(0, 0, w - 1, h - 1, grey);
  }
  // Composite pixels of the box (both ends included) set to one grey.
  void fill(int x0, int y0, int x1, int y1, unsigned char grey) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        unsigned char* p = pic->composite->pixel_address(x + 1, y + 1);
        p[0] = p[1] = p[2] = grey;
      }
  }
  // A reference layer whose only painted pixels are given.
  Layer* reference() {
    Layer* l = pic->layers->new_layer(1);
    pic->SetReferenceLayer(l);
    return l;
  }
};

std::unique_ptr<SubPath> segment(Pos2d a, Pos2d h, Pos2d k, Pos2d b) {
  auto sub = std::make_unique<SubPath>();
  sub->AddItem(a, a, h, 1.0, 2.0);
  sub->AddItem(k, b, b, 1.0, 2.0);
  return sub;
}

}  // namespace

TEST_F(TraceFit, OneSampleScoresByGreyLevelOutsideCountsZero) {
  make(100, 100);
  fill(10, 10, 10, 10, 154);
  fill(11, 10, 11, 10, 156);
  fill(12, 10, 12, 10, 200);
  trace_image image(pic.get());
  struct row {
    int x, y, score;
  };
  const row rows[] = {{10 * 256, 10 * 256, 100}, {11 * 256 + 255, 10 * 256, 99},
                      {12 * 256, 10 * 256 + 17, 55},  {50 * 256, 50 * 256, -51},
                      {100 * 256, 5 * 256, 0},        {5 * 256, 100 * 256, 0},
                      {-300, 5 * 256, 0},             {-255, 5 * 256, -51}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    m_bezier_i c(r.x, r.y, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.score(image, 0), r.score);
    EXPECT_EQ(c.scored, r.score);
  }
}

TEST_F(TraceFit, DeeperScoresSumBothHalvesAndSinkFastOverWhite) {
  make(100, 100);
  trace_image white(pic.get());
  // Over white: -51; -102 -> -202; -404 -> -604 -> -704; -1408 -> -1708; -3416 -> -3716;
  // -7432 -> -7732.
  const int want[] = {-51, -202, -704, -1708, -3716, -7732};
  m_bezier line({10, 10}, {20, 10}, {30, 10}, {40, 10});
  for (int depth = 0; depth <= 5; ++depth) EXPECT_EQ(line.fixed->score(white, depth), want[depth]) << depth;
  fill(0, 0, 99, 99, 0);
  trace_image black(pic.get());
  EXPECT_EQ(line.fixed->score(black, 5), 3200);
  // The constructor keeps the points and their fixed-point copy, truncated.
  m_bezier c({1.5, -2.75}, {0.001, 3}, {4, 5}, {6, 7});
  EXPECT_EQ(c.fixed->x0, 384);
  EXPECT_EQ(c.fixed->y0, -704);
  EXPECT_EQ(c.fixed->x1, 0);
  EXPECT_EQ(c.fixed->y3, 1792);
  EXPECT_EQ(c.score, 0);
}

TEST_F(TraceFit, ReferenceAlphaScoresUpTo50AndNothingPaintedLosesOne) {
  make(100, 100, 0);  // a black composite that the reference layer overrides
  Layer* ref = reference();
  pictest::put_pixel(*ref->image->image, 70, 5, 0, 0, 0, 30);
  pictest::put_pixel(*ref->image->image, 71, 5, 0, 0, 0, 200);
  trace_image image(pic.get());
  EXPECT_TRUE(image.uses_reference());
  const int want[][3] = {{70, 5, 30}, {71, 5, 50}, {72, 5, -1}, {5, 5, -1}, {100, 5, 0}};
  for (const auto& w : want) EXPECT_EQ(image.sample_score(w[0], w[1]), w[2]) << w[0];
  // 30 + 200 over a box of 3 x 1 pixels.
  EXPECT_EQ(image.darkness_sum(70, 5, 72, 5), 230);
}

TEST_F(TraceFit, OverWhiteEverySegmentStaysAsPlaced) {
  make(200, 100);
  trace_image image(pic.get());
  auto sub = segment({20, 50}, {50, 20}, {150, 80}, {180, 50});
  sub->AddItem({190, 60}, {190, 90}, {195, 95}, 1.0, 2.0);
  auto fitted = fit_path_to_image(image, *sub);
  ASSERT_EQ(fitted->items.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fitted->items[i]->out_handle.x, sub->items[i]->out_handle.x);
    EXPECT_EQ(fitted->items[i]->out_handle.y, sub->items[i]->out_handle.y);
    EXPECT_EQ(fitted->items[i]->in_handle.x, sub->items[i]->in_handle.x);
    EXPECT_EQ(fitted->items[i]->in_handle.y, sub->items[i]->in_handle.y);
  }
}

TEST_F(TraceFit, OverADarkLineTheStartHandleBendsTowardIt) {
  make(200, 100);
  fill(0, 48, 199, 52, 0);  // a black band over rows 48..52
  trace_image image(pic.get());
  // From (20, 50) the handle points 30 degrees above the band, 40 long; the end handle lies on it.
  const Pos2d h(20 + 40 * std::cos(M_PI / 6), 50 - 40 * std::sin(M_PI / 6));
  auto sub = segment({20, 50}, h, {146, 50}, {180, 50});
  auto fitted = fit_path_to_image(image, *sub);
  // Handles of 4 pixels (chord 160 / 40) keep every sample of the curve within the band (at most
  // 6 x 4 sin 32 / 27 = 0.94 pixels off), so the first such candidate, at -2 degrees from the
  // handle (-32 degrees), wins with 3200.
  EXPECT_NEAR(fitted->items[0]->out_handle.x, 20 + 4 * 0.848048096156426, 1e-9);
  EXPECT_NEAR(fitted->items[0]->out_handle.y, 50 - 4 * 0.529919264233205, 1e-9);
  EXPECT_EQ(fitted->items[1]->in_handle.x, 146);
  EXPECT_EQ(fitted->items[1]->in_handle.y, 50);
  // A handle on its anchor leaves the segment as drawn.
  auto flat = segment({20, 50}, {20, 50}, {146, 30}, {180, 50});
  auto same = fit_path_to_image(image, *flat);
  EXPECT_EQ(same->items[0]->out_handle.x, 20);
  EXPECT_EQ(same->items[1]->in_handle.y, 30);
}

TEST_F(TraceFit, BestCandidateIsTheFirstOfTheHighest) {
  std::vector<std::unique_ptr<m_bezier>> c;
  for (int s : {5, 9, 9, -3}) {
    c.push_back(std::make_unique<m_bezier>(Pos2d(s, 0), Pos2d(), Pos2d(), Pos2d()));
    c.back()->score = s;
  }
  EXPECT_EQ(best_scored_bezier(c), c[1].get());
  EXPECT_EQ(best_scored_bezier({}), nullptr);
}

TEST_F(TraceFit, PressureFromTheDarknessAroundAPoint) {
  make(100, 100);
  fill(0, 0, 2, 99, 129);   // darkness 126 in columns 0..2
  fill(60, 0, 99, 99, 223);  // darkness 32 from column 60 on
  trace_image image(pic.get());
  struct row {
    const char* name;
    double x, y, size;
    int percent;
    double want;
  };
  const row rows[] = {
      {"white: 0.4 of the setting", 30, 50, 10, 50, 0.2},
      {"mean darkness 32 / 63", 80, 50, 10, 50, 32.0 / 63 * 0.5},
      // Box x 0..5 (clipped), 3 of 6 columns at 126: mean 63, D = 1.
      {"clipped at the left edge", 0, 50, 10, 50, 0.5},
      {"full setting", 80, 50, 10, 100, 32.0 / 63},
      {"box wholly outside", -20, 50, 10, 50, 1.0},
      {"box wholly below", 50, 130, 10, 50, 1.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(pressure_from_image(image, r.x, r.y, r.size, r.percent), r.want, 1e-12);
  }
}

TEST_F(TraceFit, PressureOfALargeBrushReadsTheSameBoxes) {
  make(400, 400);
  fill(0, 0, 199, 399, 129);  // darkness 126 in the left half
  trace_image image(pic.get());
  // Box x 50..350, y 50..350: 150 of 301 columns at 126, so D = 150 x 126 / 301 / 63 = 300 / 301.
  EXPECT_NEAR(pressure_from_image(image, 200, 200, 300, 50), 300.0 / 301 * 0.5, 1e-12);
  // The same rows again, and a box clipped at the top-left corner: x, y 0..150, 151 columns of
  // which all are dark (mean 126, D = 2, held at 1).
  EXPECT_NEAR(pressure_from_image(image, 200, 200, 300, 100), 300.0 / 301, 1e-12);
  EXPECT_NEAR(pressure_from_image(image, 0, 0, 300, 50), 0.5, 1e-12);
  // Right half: box 250..399 (150 columns, clipped) all white.
  EXPECT_NEAR(pressure_from_image(image, 400, 200, 300, 50), 0.2, 1e-12);
}

TEST_F(TraceFit, PressuresAreHalvedAtTheEndsThenSmoothed) {
  make(100, 100);
  trace_image image(pic.get());
  SubPath fine;
  for (int i = 0; i < 3; ++i) fine.AddItem({10.0 + i, 10}, {10.0 + i, 10}, {10.0 + i, 10}, 1.0, 2.0);
  set_trace_pressures(image, fine, 10, 50);
  // 0.1, 0.2, 0.1; the middle one after 100 passes of 0.98 p + 0.002: 0.1 + 0.1 x 0.98^100.
  EXPECT_NEAR(fine.items[0]->pressure, 0.1, 1e-12);
  EXPECT_NEAR(fine.items[1]->pressure, 0.1132620, 1e-7);
  EXPECT_NEAR(fine.items[2]->pressure, 0.1, 1e-12);
}
