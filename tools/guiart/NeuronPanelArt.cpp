#include "NeuronPanelArt.h"

#include "Picture.h"

using namespace guiart;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};

// Two chevrons pointing apart (outward) or toward each other, over a short
// trace line; 26 pixels square.
bool TraceHeight(const std::string& path, bool outward) {
  Picture p(26, 26);
  p.Fill(UnionOf({Segment(3, 13, 8, 13, 1), Segment(8, 13, 11, 9, 1), Segment(11, 9, 15, 17, 1),
                  Segment(15, 17, 18, 13, 1), Segment(18, 13, 23, 13, 1)}),
         Rgba{0.6f, 0.6f, 0.6f, 1});
  const float tipTop = outward ? 2.5f : 8.5f, baseTop = outward ? 6.5f : 4.5f;
  const float tipBottom = 26 - tipTop, baseBottom = 26 - baseTop;
  p.Fill(UnionOf({Segment(8, baseTop, 13, tipTop, 1.2f), Segment(13, tipTop, 18, baseTop, 1.2f),
                  Segment(8, baseBottom, 13, tipBottom, 1.2f), Segment(13, tipBottom, 18, baseBottom, 1.2f)}),
         kWhite);
  return p.Save(path);
}

// A membrane pore seen from the side: two wall halves, apart when open.
bool Pore(const std::string& path, bool open) {
  Picture p(20, 14);
  const float gap = open ? 3.5f : 0.8f;
  p.Fill(Union(RoundRect(10 - gap - 3.5f, 7, 3.5f, 6, 2), RoundRect(10 + gap + 3.5f, 7, 3.5f, 6, 2)), kWhite);
  if (open) p.Fill(Segment(10, 2, 10, 12, 0.8f), Rgba{0.37f, 0.75f, 0.85f, 1});
  return p.Save(path);
}

// A small padlock.
bool Padlock(const std::string& path) {
  Picture p(12, 12);
  p.Fill(Arc(6, 5, 3, 1, true), kWhite);
  p.Fill(RoundRect(6, 8, 4.5f, 3.5f, 1), kWhite);
  return p.Save(path);
}

// A red diagonal bar across the dot.
bool Disabled(const std::string& path) {
  Picture p(26, 26);
  p.Fill(Cut(Circle(13, 13, 11), Circle(13, 13, 8.5f)), Rgba{0.85f, 0.2f, 0.2f, 1});
  p.Fill(Segment(6, 20, 20, 6, 1.3f), Rgba{0.85f, 0.2f, 0.2f, 1});
  return p.Save(path);
}

// A neurite leaving a cell body: one long line ending in a knob (axon) or
// a branching tree (dendrite).
bool Neurite(const std::string& path, bool axon) {
  Picture p(32, 32);
  p.Fill(Circle(8, 16, 5), kWhite);
  if (axon) {
    p.Fill(Union(Segment(12, 16, 27, 16, 1.3f), Circle(27, 16, 2.5f)), kWhite);
  } else {
    p.Fill(UnionOf({Segment(12, 16, 19, 16, 1.5f), Segment(19, 16, 27, 8, 1.1f), Segment(19, 16, 27, 24, 1.1f),
                    Segment(23, 12, 29, 13, 0.9f), Segment(23, 20, 29, 19, 0.9f)}),
           kWhite);
  }
  return p.Save(path);
}

// The synapse types' menu icons, the shapes the brain view draws on a
// synapse, twice their size: an arrowhead (excite), a hollow bar across the
// line (inhibit), a diamond with a dark core (modulate).
bool Excite(const std::string& path) {
  Picture p(32, 32);
  p.Fill(Shape({{4, 6}, {28, 6}, {16, 28}}), kWhite);
  return p.Save(path);
}

bool Inhibit(const std::string& path) {
  Picture p(32, 32);
  p.Fill(Cut(Shape({{2, 10}, {30, 10}, {30, 22}, {2, 22}}), Shape({{6, 14}, {26, 14}, {26, 18}, {6, 18}})), kWhite);
  return p.Save(path);
}

bool Modulate(const std::string& path) {
  Picture p(32, 32);
  p.Fill(Shape({{16, 2}, {30, 16}, {16, 30}, {2, 16}}), kWhite);
  p.Fill(Circle(16, 16, 5), Rgba{0x3a / 255.0f, 0x2a / 255.0f, 0x60 / 255.0f, 1});
  return p.Save(path);
}

// A pencil.
bool Edit(const std::string& path) {
  Picture p(32, 32);
  p.Fill(Segment(9, 23, 23, 9, 3.5f), kWhite);
  p.Fill(Shape({{4, 28}, {6, 21}, {11, 26}}), kWhite);
  p.Fill(Segment(22, 10, 24, 8, 3.6f), Rgba{0.9f, 0.55f, 0.55f, 1});
  return p.Save(path);
}

}  // namespace

bool DrawNeuronPanelArt(const std::string& root) {
  const std::string brain = root + "gfx/brain/";
  return TraceHeight(brain + "graph_expand.png", true) && TraceHeight(brain + "graph_contract.png", false) &&
         Pore(brain + "channel_open.png", true) && Pore(brain + "channel_closed.png", false) &&
         Padlock(brain + "channel_locked.png") && Disabled(brain + "channel_disabled.png") &&
         Neurite(brain + "icon_axon.png", true) && Neurite(brain + "icon_dendrite.png", false) &&
         Excite(brain + "excite.png") && Inhibit(brain + "inhibit.png") && Modulate(brain + "modulate.png") &&
         Edit(root + "gfx/menus/icon_edit.png");
}
