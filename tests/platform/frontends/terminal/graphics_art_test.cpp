#include "platform/frontends/terminal/graphics_art.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/render/presenter.h"

namespace pc89 {
namespace {

// A graphics screen with a line of text, a frame and the marker, which alone
// has colour 3.
void Scene(Machine& m) {
  // Mode 4 is 320x200 in four colours, which makes 40 by 25 character cells of 8x8 pixels.
  m.video.SetMode(4);
  const std::string text = "Distancia=123";
  // The text starts in column 2 of row 22, which puts its first "i" in column 3; later tests look
  // for it there.
  for (size_t i = 0; i < text.size(); ++i) m.video.DrawGlyphCell(2 + static_cast<int>(i), 22, text[i], 1);
  for (int x = 0; x < 320; ++x) m.video.SetPixel(x, 150, 1), m.video.SetPixel(x, 199, 2);
  for (int y = 0; y < 200; ++y) m.video.SetPixel(0, y, 2), m.video.SetPixel(319, y, 1);
  m.video.SetMarker({true, 160.0, 100.0, 45});
}

// The cache's cells after `change`, beside every cell worked out afresh; and
// every row that differs from the art's last answer is among those it says
// changed, since the terminal draws no other.
void ExpectFresh(const Machine& m, GraphicsArt& art, int scale = 1) {
  static std::map<const GraphicsArt*, std::vector<TermCell>> last;
  const std::vector<TermCell> cached = art.Update(m, scale);
  std::vector<TermCell> fresh;
  GraphicsCells(m, scale, fresh);
  ASSERT_EQ(cached.size(), fresh.size());
  const size_t cols = 80 * static_cast<size_t>(scale);
  for (size_t i = 0; i < fresh.size(); ++i)
    ASSERT_EQ(cached[i], fresh[i]) << "cell " << i % cols << "," << i / cols;
  std::vector<TermCell>& before = last[&art];
  if (before.size() == cached.size()) {
    for (size_t i = 0; i < cached.size(); ++i)
      if (cached[i] != before[i]) {
        ASSERT_TRUE(art.changed_rows()[i / cols]) << "row " << i / cols << " not marked";
      }
  }
  before = cached;
}

TEST(GraphicsArt, AgreesWithAFreshMappingAfterEachKindOfChange) {
  struct Case {
    const char* what;
    std::function<void(Machine&)> change;
    int most_recomputed;  // 8x8 cells whose blocks are worked out again (the text is laid out from what
                          // was read; the marker reaches 3x3 cells, where it was and where it is)
  } cases[] = {
      {"nothing", [](Machine&) {}, 0},
      {"one pixel, top left", [](Machine& m) { m.video.SetPixel(5, 3, 3); }, 1},
      {"one pixel, odd row, bottom right", [](Machine& m) { m.video.SetPixel(318, 197, 3); }, 1},
      {"a pixel cleared", [](Machine& m) { m.video.SetPixel(0, 40, 0); }, 1},
      {"a character over the text", [](Machine& m) { m.video.DrawGlyphCell(12, 22, '7', 1); }, 1},
      {"text in another colour", [](Machine& m) { m.video.DrawGlyphCell(3, 22, 'i', 2); }, 1},
      {"the first character in a row", [](Machine& m) { m.video.DrawGlyphCell(5, 3, 'A', 1); }, 1},
      {"the marker moves onto the text", [](Machine& m) { m.video.SetMarker({true, 40.0, 180.0, 90}); }, 18},
      // Its pixels stay off the text's cells, but the text under it is read as blocks.
      {"the marker comes near the text", [](Machine& m) { m.video.SetMarker({true, 40.0, 168.0, 90}); }, 18},
      {"the marker turns", [](Machine& m) { m.video.SetMarker({true, 160.0, 100.0, 200}); }, 18},
      {"the marker moves half a pixel", [](Machine& m) { m.video.SetMarker({true, 160.5, 100.0, 45}); }, 18},
      {"the marker hides", [](Machine& m) { m.video.SetMarker({false, 160.0, 100.0, 45}); }, 9},
      {"the marker off the screen", [](Machine& m) { m.video.SetMarker({true, -400.0, 900.0, 45}); }, 9},
      {"the marker at the corner", [](Machine& m) { m.video.SetMarker({true, 0.0, 0.0, 0}); }, 18},
      {"another palette", [](Machine& m) { m.video.SetColorSelect(0x31); }, 1000},
      {"the mode set again", [](Machine& m) { m.video.SetMode(4); }, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    Scene(m);
    GraphicsArt art;
    ExpectFresh(m, art);
    EXPECT_EQ(art.last_recomputed(), 1000);
    c.change(m);
    ExpectFresh(m, art);
    EXPECT_LE(art.last_recomputed(), c.most_recomputed);
  }
}

TEST(GraphicsArt, TextUnderTheMarkerComesBackWithNoGhostWhenItLeaves) {
  Machine m;
  Scene(m);
  GraphicsArt art;
  auto glyph = [&](int col, int row) { return art.Update(m)[static_cast<size_t>(row) * 80 + col].glyph; };
  EXPECT_EQ(glyph(2 * 2 + 1, 22), U'i');  // "Distancia" from its first cell: the "i" next to the "D"
  m.video.SetMarker({true, 3 * 8 + 4.0, 22 * 8 + 4.0, 0});
  EXPECT_NE(glyph(2 * 2 + 1, 22), U'i');  // its pixels, as blocks
  m.video.SetMarker({true, 300.0, 20.0, 0});
  EXPECT_EQ(glyph(2 * 2 + 1, 22), U'i');
  const std::vector<TermCell>& cells = art.Update(m);
  for (int col = 0; col < 80; ++col)  // nothing of the marker's colour is left where it was
    for (int row = 18; row < 25; ++row) EXPECT_NE(cells[static_cast<size_t>(row) * 80 + col].fg, 6) << col << "," << row;
}

// Words read as words at every scale: each run of words letter after
// letter from its first cell, a single blank kept between words, two or more
// ending the run; the rest of the run's cells blank.
TEST(GraphicsArt, ShowsTextAsWordsAtEveryScale) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Machine m;
    Scene(m);
    const std::string prompt = "Otra opci\xa2n-->RETURN.";  // with CP437's o acute
    for (size_t i = 0; i < prompt.size(); ++i)
      m.video.DrawGlyphCell(1 + static_cast<int>(i), 10, static_cast<uint8_t>(prompt[i]), 3);
    m.video.DrawGlyphCell(30, 10, 'X', 2);  // after blanks: a run of its own, at its own place
    GraphicsArt art;
    const std::vector<TermCell>& cells = art.Update(m, scale);
    const int cols = 80 * scale;
    auto row_text = [&](int row, int from, int count) {
      std::u32string s;
      for (int c = from; c < from + count; ++c) s += cells[static_cast<size_t>(row) * cols + c].glyph;
      return s;
    };
    EXPECT_EQ(row_text(10 * scale, 2 * scale, 21), U"Otra opci\u00f3n-->RETURN.");
    EXPECT_EQ(row_text(10 * scale, 2 * scale + 21, 2 * 21 * scale - 21), std::u32string(2 * 21 * scale - 21, U' '));
    EXPECT_EQ(row_text(10 * scale, 2 * 30 * scale, 2), U"X ");
    EXPECT_EQ(row_text(22 * scale, 2 * 2 * scale, 13), U"Distancia=123");
    // The line at y 150, all across, whatever the scale.
    for (int col = 1; col < cols - 1; ++col)
      ASSERT_EQ(cells[static_cast<size_t>(150 * scale / 8) * cols + col].glyph, U'\u2584') << col;
  }
}

// A random pixel (what 0) or a random character drawn on the screen (1).
void DrawSomething(Machine& m, std::mt19937& rng, int what) {
  if (what == 0) {
    m.video.SetPixel(static_cast<int>(rng() % 320), static_cast<int>(rng() % 200), static_cast<uint8_t>(rng() % 4));
  } else {
    m.video.DrawGlyphCell(static_cast<int>(rng() % 40), static_cast<int>(rng() % 25),
                          static_cast<uint8_t>('0' + rng() % 43), static_cast<uint8_t>(rng() % 4));
  }
}

TEST(GraphicsArt, AgreesWithAFreshMappingThroughARandomWalk) {
  for (const int scale : {1, 2, 3}) {
  SCOPED_TRACE("scale " + std::to_string(scale));
  Machine m;
  Scene(m);
  GraphicsArt art;
  std::mt19937 rng(89);
  for (int step = 0; step < 400; ++step) {
    const int what = static_cast<int>(rng() % 4);
    if (what < 2) {
      DrawSomething(m, rng, what);
    } else if (what == 2) {
      m.video.SetMarker({rng() % 8 != 0, static_cast<double>(rng() % 3400) / 10 - 10,
                         static_cast<double>(rng() % 2200) / 10 - 10, static_cast<int>(rng() % 360)});
    } else if (step % 50 == 3) {
      m.video.SetColorSelect(static_cast<uint8_t>(rng() % 64));
    }
    if (rng() % 3 == 0) {
      SCOPED_TRACE(step);
      ExpectFresh(m, art, scale);
    }
  }
  ExpectFresh(m, art, scale);
  }
}

// Drawing what the presenter shows, only the video memory it says changed
// is looked at: changes in either bank, at the edges of its blocks, and
// none at all, still agree with a fresh mapping.
TEST(GraphicsArt, AgreesWithAFreshMappingOfWhatThePresenterShows) {
  Machine m;
  int64_t host = 1'000'000;
  m.clock.FollowHost([&host] { return host; }, 1.0);
  Scene(m);
  Presenter presenter;
  presenter.Attach(m);
  GraphicsArt art;
  std::mt19937 rng(6);
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const int what = static_cast<int>(rng() % 4);
    if (what < 2) {
      DrawSomething(m, rng, what);
    } else if (what == 2) {
      m.video.SetMarker({true, static_cast<double>(rng() % 320), static_cast<double>(rng() % 200), 90});
    }
    m.clock.Advance(1'000 + static_cast<int64_t>(rng() % 30'000));
    host = m.clock.HostTimeAt(m.clock.Now());
    presenter.Present(host);
    ExpectFresh(presenter.shown(), art, 1);
  }
}

}  // namespace
}  // namespace pc89
