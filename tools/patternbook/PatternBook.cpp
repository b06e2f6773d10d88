// patternbook <data folder>: the step pages of the circuit manuals, each a
// diagram of the circuit so far with the words that explain the step.
// patternbook <data folder> --words prints each page's words instead (its
// heading, text and the labels under its pictures), one page a line, and
// writes nothing: the tests read what the player reads there.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BakedFont.h"

namespace {

using bakedfont::Font;
using bakedfont::Glyph;
using bakedfont::LoadFont;
using bakedfont::TextWidth;

// Colour only, with no alpha: the strength of a stroke goes to Put separately.
struct Rgb {
  uint8_t r, g, b;
};

// The manual page colours.
constexpr Rgb kPage{36, 64, 71};
constexpr Rgb kLight{202, 202, 202};
constexpr Rgb kAccent{232, 171, 49};
constexpr Rgb kDark{10, 10, 10};
constexpr Rgb kCream{244, 239, 224};
// Shared by motor cells, jet cells and muscle bars, so a cell and the muscle it drives match in
// the picture.
constexpr Rgb kMuscle{200, 60, 60};
constexpr Rgb kInhibit{150, 40, 60};
constexpr Rgb kPanel{28, 48, 54};

// An RGBA canvas, four bytes a pixel, row by row from the top left. There are no layers: each fill
// blends into what is already there, so shapes must be drawn back to front.
class Page {
 public:
  // The buffer starts zeroed, so painting every pixel at full strength also sets its alpha to 255.
  // Put uses w_ and px_, which are both initialised before this body runs.
  Page(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 4)) {
    for (int i = 0; i < w * h; ++i) Put(i % w, i / w, kPage, 1.0f);
  }
  // Any shape given as a signed distance (negative inside), with one pixel of smoothing.
  void Fill(const std::function<float(float, float)>& distance, Rgb colour) {
    // Every shape is tested against every pixel, 275,000 calls on a 500 by 550 page. In return a
    // shape may hang over the edge without any clipping of its own.
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        // Sampled at the pixel's centre, hence the half.
        const float d = distance(x + 0.5f, y + 0.5f);
        // Coverage falls from 1 to 0 across the pixel that straddles the edge: d = -0.5 or less
        // paints fully, d = 0 paints half, d = 0.2 paints 0.3, and from 0.5 outwards nothing is
        // touched.
        if (d < 0.5f) Put(x, y, colour, std::min(1.0f, 0.5f - d));
      }
    }
  }
  void Text(const Font& font, int x, int y, const std::string& text, Rgb colour) {
    // Text is read byte by byte, and unsigned keeps bytes above 127 from becoming negative keys.
    for (unsigned char c : text) {
      auto found = font.glyphs.find(c);
      // A character the font lacks is dropped and takes no room, since the advance is skipped too.
      if (found == font.glyphs.end()) continue;
      const Glyph& g = found->second;
      for (int gy = 0; gy < g.h; ++gy) {
        for (int gx = 0; gx < g.w; ++gx) {
          const int sx = x + g.xoff + gx, sy = y + g.yoff + gy;
          // Put has no bounds check, so text running off the page has to be cut here.
          if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
          // The font page also has four bytes a pixel; the + 3 picks the alpha byte, which serves
          // as the glyph's coverage while the colour comes from the caller.
          Put(sx, sy, colour, font.page[static_cast<size_t>(((g.y + gy) * font.pageW + g.x + gx) * 4 + 3)] / 255.0f);
        }
      }
      x += g.advance;
    }
  }
  // Words wrapped to the width; returns the y below the last line.
  int Paragraph(const Font& font, int x, int y, int width, const std::string& text, Rgb colour) {
    // Reading with >> splits on any whitespace, so line breaks and runs of spaces in the text
    // become single spaces.
    std::istringstream words(text);
    std::string word, line;
    const int pitch = font.lineHeight + 4;
    while (words >> word) {
      const std::string longer = line.empty() ? word : line + " " + word;
      // The line breaks before the word that would overflow it. The test for an empty line lets a
      // word wider than the whole width stand alone and stick out, instead of leaving a blank line
      // above it.
      if (!line.empty() && TextWidth(font, longer) > width) {
        Text(font, x, y, line, colour);
        y += pitch;
        line = word;
      } else {
        line = longer;
      }
    }
    // The loop draws a line only when the next word overflows it, so the last one is still waiting
    // here. Text without words draws nothing and returns y unchanged.
    if (!line.empty()) {
      Text(font, x, y, line, colour);
      y += pitch;
    }
    return y;
  }
  void Centred(const Font& font, int cx, int y, const std::string& text, Rgb colour) {
    Text(font, cx - TextWidth(font, text) / 2, y, text, colour);
  }
  // The last argument is the length of a row in bytes. The PNG writer returns 0 on failure and
  // does not create folders.
  bool Save(const std::string& path) const { return stbi_write_png(path.c_str(), w_, h_, 4, px_.data(), w_ * 4) != 0; }

 private:
  // Blends c over the pixel with strength a from 0 to 1, dropping fractions: kLight over kPage at
  // 0.5 gives 119, 133, 136. The caller must keep x and y inside the page.
  void Put(int x, int y, Rgb c, float a) {
    uint8_t* p = &px_[static_cast<size_t>((y * w_ + x) * 4)];
    p[0] = static_cast<uint8_t>(c.r * a + p[0] * (1 - a));
    p[1] = static_cast<uint8_t>(c.g * a + p[1] * (1 - a));
    p[2] = static_cast<uint8_t>(c.b * a + p[2] * (1 - a));
    p[3] = 255;
  }
  int w_, h_;
  std::vector<uint8_t> px_;
};

// Like the other shapes below, it captures its numbers by value, because the returned function
// outlives this call.
std::function<float(float, float)> Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// hw and hh are half sizes measured to the outer edge, rounding included: Box(250, 150, 230, 130,
// 10) spans x 20 to 480 and y 20 to 280.
std::function<float(float, float)> Box(float cx, float cy, float hw, float hh, float round) {
  return [=](float x, float y) {
    // Folds the four quarters into one and measures from an inner box shrunk by the rounding. At x
    // = 480 on the panel's middle line qx is 10, and taking off the 10 of rounding gives 0, the
    // edge.
    const float qx = std::fabs(x - cx) - hw + round, qy = std::fabs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
  };
}
// A line with round ends, which reach half beyond both points. The two points must differ, as the
// squared length is a divisor.
std::function<float(float, float)> Bar(float ax, float ay, float bx, float by, float half) {
  return [=](float x, float y) {
    const float dx = bx - ax, dy = by - ay;
    float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    // t is how far along the line the nearest point lies; clamping it to the ends is what rounds
    // them off.
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(ax + t * dx - x, ay + t * dy - y) - half;
  };
}
std::function<float(float, float)> Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
  return [=](float x, float y) {
    auto side = [&](float px, float py, float qx, float qy) {
      const float ex = qx - px, ey = qy - py;
      // Signed distance to the endless line through p and q; the sign tells which side the pixel
      // is on.
      return ((x - px) * ey - (y - py) * ex) / std::hypot(ex, ey);
    };
    // Either winding: inside, all three sides agree.
    const float s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
    // For corners (0,0), (4,0), (0,3) the point (1,1) gives -1 for all three sides, so the first
    // maximum is -1 and wins. With the corners in reverse order they are all 1 and the second
    // maximum gives the same -1. Outside, the signs are mixed and both maxima are positive.
    return std::min(std::max({s1, s2, s3}), std::max({-s1, -s2, -s3}));
  };
}

// The pieces of a circuit diagram.
class Diagram {
 public:
  // Keeps references only, so the page and the font must outlive the diagram.
  Diagram(Page& page, const Font& small) : p_(page), small_(small) {}
  // Every caption goes through here, which keeps the recorded labels equal to the drawn ones. y is
  // where the text starts, so the cells pass y + 30 to clear their radius of 22.
  void Label(float x, float y, const std::string& text) {
    p_.Centred(small_, static_cast<int>(x), static_cast<int>(y), text, kLight);
    labels.push_back(text);
  }
  void Neuron(float x, float y, const std::string& label) {
    p_.Fill(Disc(x, y, 22), kLight);
    p_.Fill(Disc(x, y, 9), kCream);
    Label(x, y + 30, label);
  }
  void Pacemaker(float x, float y) {
    p_.Fill(Disc(x, y, 22), kAccent);
    p_.Fill(Disc(x, y, 9), kCream);
    Label(x, y + 30, "pacemaker");
  }
  void Motor(float x, float y) {
    p_.Fill(Disc(x, y, 22), kMuscle);
    p_.Fill(Disc(x, y, 9), kCream);
    Label(x, y + 30, "motor");
  }
  // A jet's own neuron: the brain names it after the jet, not "motor".
  void Jet(float x, float y, const std::string& label) {
    p_.Fill(Disc(x, y, 22), kMuscle);
    p_.Fill(Disc(x, y, 9), kCream);
    Label(x, y + 30, label);
  }
  void Inhibitor(float x, float y) {
    p_.Fill(Disc(x, y, 22), kLight);
    p_.Fill(Disc(x, y, 8), kCream);
    // Drawn last, so that the bar lies across the pale centre.
    p_.Fill(Box(x, y, 13, 2.5f, 1), kInhibit);
    Label(x, y + 30, "inhibitory");
  }
  // A key cap; turn 0 points right, then quarter turns clockwise; -1 is the trigger key's E.
  void KeyCell(float x, float y, int turn, const std::string& label) {
    p_.Fill(Box(x, y, 20, 20, 4), kLight);
    // The letter is built from boxes, an upright and three arms, without using the font.
    if (turn < 0) {
      p_.Fill(Box(x - 5.3f, y, 2.2f, 11.2f, 0.5f), kDark);
      p_.Fill(Box(x, y - 9, 7.5f, 2.2f, 0.5f), kDark);
      p_.Fill(Box(x - 1.2f, y, 6.3f, 2.2f, 0.5f), kDark);
      p_.Fill(Box(x, y + 9, 7.5f, 2.2f, 0.5f), kDark);
    } else {
      // Quarter turns in radians. As y grows downwards, a positive angle turns clockwise on the
      // page: turn 3 moves the tip from (10, 0) to (0, -10), which is up.
      const float a = turn * 1.5707963f, c = std::cos(a), s = std::sin(a);
      auto at = [&](float u, float v, float& ox, float& oy) {
        ox = x + u * c - v * s;
        oy = y + u * s + v * c;
      };
      // The arrow is laid out pointing right around the cap's centre: shaft from -9 to 1, head
      // from its base at 1 to its tip at 10.
      float ax, ay, bx, by, tx, ty, lx, ly, rx, ry;
      at(-9, 0, ax, ay);
      at(1, 0, bx, by);
      at(10, 0, tx, ty);
      at(1, -8, lx, ly);
      at(1, 8, rx, ry);
      p_.Fill(Bar(ax, ay, bx, by, 2.5f), kDark);
      p_.Fill(Triangle(tx, ty, lx, ly, rx, ry), kDark);
    }
    Label(x, y + 30, label);
  }
  void Eye(float x, float y, const std::string& label) {
    p_.Fill(Disc(x, y, 20), kCream);
    // The pupil sits 4 pixels right of centre, so every eye looks to the right.
    p_.Fill(Disc(x + 4, y, 9), kDark);
    Label(x, y + 30, label);
  }
  void Touch(float x, float y) {
    p_.Fill(Box(x, y, 18, 18, 9), kLight);
    p_.Fill(Disc(x, y, 6), kAccent);
    Label(x, y + 30, "touch");
  }
  // An exciting synapse ends in an arrow, an inhibiting one in a bar.
  void Wire(float ax, float ay, float bx, float by, bool inhibit = false) {
    // Takes the centres of the two cells, which must not coincide because the length is a divisor.
    const float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    const float ux = dx / len, uy = dy / len;
    // Pulls both ends out of the cells. From (150, 110) to (330, 110) the line runs from x 176 to
    // 302, and the arrow's tip lands on 306, just short of the target's rim at 308. The margins
    // add up to 54 pixels, so cells need to stand further apart than that.
    const float sx = ax + ux * 26, sy = ay + uy * 26, ex = bx - ux * 28, ey = by - uy * 28;
    const Rgb colour = inhibit ? kInhibit : kAccent;
    p_.Fill(Bar(sx, sy, ex, ey, 2.5f), colour);
    if (inhibit) {
      // (-uy, ux) is the wire's direction turned a quarter, so this bar crosses the end squarely,
      // 10 pixels to each side.
      p_.Fill(Bar(ex - uy * 10, ey + ux * 10, ex + uy * 10, ey - ux * 10, 3), colour);
    } else {
      // The tip lies 4 pixels past the line's end, the base 10 before it and 8 to each side.
      p_.Fill(Triangle(ex + ux * 4, ey + uy * 4, ex - ux * 10 - uy * 8, ey - uy * 10 + ux * 8, ex - ux * 10 + uy * 8,
                       ey - uy * 10 - ux * 8),
              colour);
    }
  }
  // The body: a core ring, limbs as light bars, muscles as red bars along them.
  void Core(float x, float y) {
    p_.Fill(Disc(x, y, 26), kAccent);
    // The hole is painted over, not cut out, so anything drawn there earlier disappears. Draw the
    // core before whatever should show on it.
    p_.Fill(Disc(x, y, 20), kPage);
  }
  void Limb(float ax, float ay, float bx, float by) { p_.Fill(Bar(ax, ay, bx, by, 6), kLight); }
  void MuscleBar(float ax, float ay, float bx, float by) { p_.Fill(Bar(ax, ay, bx, by, 3), kMuscle); }
  void Light(float x, float y) {
    for (int i = 0; i < 8; ++i) {
      // Steps of an eighth of a circle, in radians, for eight even rays.
      const float a = i * 0.785398f;
      p_.Fill(Bar(x + 16 * std::cos(a), y + 16 * std::sin(a), x + 24 * std::cos(a), y + 24 * std::sin(a), 2), kAccent);
    }
    p_.Fill(Disc(x, y, 11), kAccent);
    Label(x, y + 30, "light");
  }

  std::vector<std::string> labels;  // as drawn, in order

 private:
  Page& p_;
  const Font& small_;
};

struct Step {
  std::string heading;
  std::string text;
  // Used both for the picture and for the word listing, so it should do nothing but draw on the
  // diagram it is given.
  std::function<void(Diagram&)> draw;
};

struct Manual {
  // Names the folder under manuals as well as the files in it.
  std::string name;
  std::vector<Step> steps;
};

// The diagram sits in a panel above the words.
bool DrawStep(const std::string& data, const Manual& manual, size_t index, const Font& small, const Font& bold) {
  Page page(500, 550);
  // Leaves the panel at x 20 to 480 and y 20 to 280. The steps draw in page coordinates, so these
  // are the limits for their cells and captions.
  page.Fill(Box(250, 150, 230, 130, 10), kPanel);
  Diagram diagram(page, small);
  manual.steps[index].draw(diagram);
  // index counts from 0, while the heading and the file name count from 1: index 0 of oscillator
  // becomes oscillator_1.png.
  const std::string number = "STEP " + std::to_string(index + 1) + " OF " + std::to_string(manual.steps.size());
  page.Text(small, 30, 306, number, kAccent);
  page.Text(bold, 30, 326, manual.steps[index].heading, kLight);
  // Nothing checks the height: lines below the page's 550 pixels are cut off without an error, so
  // look at the page after lengthening a text.
  page.Paragraph(small, 30, 356, 440, manual.steps[index].text, kLight);
  const std::string path =
      data + "/manuals/" + manual.name + "/" + manual.name + "_" + std::to_string(index + 1) + ".png";
  if (!page.Save(path)) {
    std::fprintf(stderr, "patternbook: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

bool WriteJson(const std::string& data, const Manual& manual) {
  const std::string path = data + "/manuals/" + manual.name + "/" + manual.name + ".json";
  std::ofstream out(path);
  out << "{\n  \"steps\": " << manual.steps.size() << "\n}\n";
  // One test is enough for opening and writing, as a stream that failed to open stays failed. A
  // missing folder ends up here, since ofstream does not create it.
  if (!out) {
    std::fprintf(stderr, "patternbook: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

// The order of the steps gives their page numbers, so inserting one renumbers those after it. Keep
// tabs and line breaks out of the strings, because PrintWords separates fields and pages with
// them.
std::vector<Manual> Manuals() {
  std::vector<Manual> all;
  all.push_back(
      {"oscillator",
       {{"A cell that beats",
         "An oscillator gives a steady beat without any sense. Open the brain and paint a pacemaker neuron: it "
         "fires on its own. Its beat slider sets the pace, its mode whether each beat excites or inhibits.",
         [](Diagram& d) { d.Pacemaker(250, 140); }},
        {"Beat a fin",
         "Give the body a fin with a muscle: the muscle brings its own motor neuron into the brain. Drag from the "
         "pacemaker to the motor neuron to grow an axon and an Excite synapse. Each beat now fires the motor "
         "neuron and the muscle pulls.",
         [](Diagram& d) {
           d.Pacemaker(150, 110);
           d.Motor(330, 110);
           d.Wire(150, 110, 330, 110);
           d.Core(150, 220);
           // Starts on the core's rim: its centre at 150 plus its radius of 26.
           d.Limb(176, 220, 330, 220);
           d.MuscleBar(180, 234, 320, 234);
         }},
        {"Swim",
         "Press Space to go live and watch the fin beat. A faster beat swims faster. Two pacemakers on fins on "
         "either side with different beats make the creature curve; the same beat on both swims it straight.",
         [](Diagram& d) {
           d.Pacemaker(110, 100);
           d.Motor(250, 100);
           d.Pacemaker(390, 100);
           d.Wire(110, 100, 250, 100);
           d.Wire(390, 100, 250, 100);
           d.Core(250, 215);
           d.Limb(225, 215, 110, 240);
           d.Limb(275, 215, 390, 240);
         }}}});
  all.push_back(
      {"reflex",
       {{"A sense",
         "A reflex answers the world at once, with no thought between. Put a feeler or a whisker on the body: its "
         "organ brings a touch neuron into the brain, which fires while something presses the limb.",
         [](Diagram& d) {
           d.Touch(250, 120);
           d.Core(250, 220);
         }},
        {"Sense to muscle",
         "Connect the touch neuron to the motor neuron of a muscle with an Excite synapse. A bump on the limb now "
         "fires the muscle, and the body pulls away from whatever touched it.",
         [](Diagram& d) {
           d.Touch(140, 110);
           d.Motor(360, 110);
           d.Wire(140, 110, 360, 110);
           d.Core(250, 220);
           d.Limb(276, 220, 400, 200);
           d.MuscleBar(280, 234, 396, 214);
         }},
        {"Stop on touch",
         "A reflex can silence as well. Connect the touch neuron to an inhibitory neuron, and that one to the "
         "motor neuron of a beating fin with an Inhibit synapse (pick Inhibit on the synapse). A touch then holds "
         "the fin still until the touch is over.",
         [](Diagram& d) {
           d.Touch(90, 110);
           d.Inhibitor(250, 110);
           d.Motor(410, 110);
           d.Pacemaker(250, 215);
           d.Wire(90, 110, 250, 110);
           // The final true ends this wire in the inhibiting bar; the other two keep the arrow.
           d.Wire(250, 110, 410, 110, true);
           d.Wire(250, 215, 410, 110);
         }}}});
  all.push_back(
      {"steering",
       {{"A key neuron",
         "Paint an arrow key neuron. Its key option picks the arrow it listens to: Left, Right, Up or Down. It "
         "fires for as long as you hold that key while the creature is live. The trigger key neuron does the same "
         "for the E key.",
         [](Diagram& d) {
           d.KeyCell(130, 130, 2, "left");
           d.KeyCell(210, 130, 0, "right");
           d.KeyCell(290, 130, 3, "up");
           d.KeyCell(370, 130, -1, "trigger");
         }},
        {"Turn with a key",
         "Connect the Left arrow key neuron to the lower jet's neuron with an Excite synapse; pointing at a jet "
         "neuron lights up its jet. Holding Left fires the lower jet, and its push from below turns the creature "
         "to its left.",
         [](Diagram& d) {
           d.KeyCell(120, 100, 2, "left");
           d.Jet(330, 100, "lower jet");
           d.Wire(120, 100, 330, 100);
           d.Core(220, 215);
           d.Limb(246, 215, 380, 235);
           d.MuscleBar(250, 229, 376, 249);
         }},
        {"Both ways",
         "Wire a Right arrow key neuron to the upper jet's neuron in the same way, and an Up arrow key neuron to "
         "both, to swim ahead. The Controls panel lists the keys. Key neurons fire only while the creature is live.",
         [](Diagram& d) {
           d.KeyCell(100, 90, 2, "left");
           d.KeyCell(250, 90, 3, "up");
           d.KeyCell(400, 90, 0, "right");
           d.Jet(150, 200, "upper jet");
           d.Jet(350, 200, "lower jet");
           // Left goes to the lower jet and Right to the upper one, so these wires cross, while Up
           // feeds both.
           d.Wire(100, 90, 350, 200);
           d.Wire(400, 90, 150, 200);
           d.Wire(250, 90, 150, 200);
           d.Wire(250, 90, 350, 200);
         }}}});
  all.push_back(
      {"seeking",
       {{"Eyes",
         "An eye limb brings an eye neuron into the brain. It fires while something solid lies in its view, a lit "
         "rock or another creature, and faster the nearer it is. Put two eyes at the front of the body, turned "
         "out: one above, one below.",
         // The creature swims to the right, as it sets out in the level.
         [](Diagram& d) {
           d.Core(170, 150);
           // The offset of 22 across and 14 up is about 26 long, which puts the limb's root on the
           // core's rim.
           d.Limb(192, 136, 262, 92);
           d.Limb(192, 164, 262, 208);
           d.Eye(280, 80, "upper eye");
           d.Eye(280, 220, "lower eye");
           d.Light(420, 70);
         }},
        {"Cross the wires",
         "Connect the upper eye's neuron to the lower jet's neuron, and the lower eye's to the upper jet's, with "
         "Excite synapses; pointing at a neuron lights up its eye or jet. The eye that sees the lamp fires more, "
         "the jet across from it pushes harder, and the creature turns toward the lamp until both eyes see it "
         "alike and it swims straight in.",
         // Laid out as on the creature: the eyes at the front (right), the jets at the back.
         [](Diagram& d) {
           d.Jet(130, 70, "upper jet");
           d.Jet(130, 200, "lower jet");
           d.Eye(370, 70, "upper eye");
           d.Eye(370, 200, "lower eye");
           d.Wire(370, 70, 130, 200);
           d.Wire(370, 200, 130, 70);
         }}}});
  return all;
}

// "<manual> <step>\t<heading>\t<text>\t<label>|<label>..." for every page.
void PrintWords(const Font& small) {
  for (const Manual& manual : Manuals()) {
    for (size_t i = 0; i < manual.steps.size(); ++i) {
      // The steps need a page to draw on, but this one is thrown away; only the labels recorded
      // along the way are used.
      Page scratch(500, 300);
      Diagram diagram(scratch, small);
      manual.steps[i].draw(diagram);
      std::string labels;
      // The bar goes between labels only, so a page without any ends in an empty field.
      for (const std::string& label : diagram.labels) labels += (labels.empty() ? "" : "|") + label;
      std::printf("%s %zu\t%s\t%s\t%s\n", manual.name.c_str(), i + 1, manual.steps[i].heading.c_str(),
                  manual.steps[i].text.c_str(), labels.c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool words = argc == 3 && std::string(argv[2]) == "--words";
  // A third argument other than --words is refused here, so a mistyped option never starts writing
  // pages.
  if (argc != 2 && !words) {
    std::fprintf(stderr, "usage: patternbook <data folder> [--words]\n");
    return 2;
  }
  const std::string data = argv[1];
  Font small, bold;
  // Both fonts must load even for --words, which uses only the small one.
  if (!LoadFont(data, "rawengulk_small", small) || !LoadFont(data, "rawengulk_bold", bold)) {
    std::fprintf(stderr, "patternbook: could not read the fonts\n");
    return 1;
  }
  if (words) {
    PrintWords(small);
    return 0;
  }
  bool ok = true;
  for (const Manual& manual : Manuals()) {
    // Once something fails, ok stays false and && skips all later writes. Files written before
    // that remain, and the exit code is 1.
    ok = ok && WriteJson(data, manual);
    for (size_t i = 0; i < manual.steps.size(); ++i) ok = ok && DrawStep(data, manual, i, small, bold);
  }
  return ok ? 0 : 1;
}
