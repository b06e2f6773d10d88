// Every gesture of the body editor is one recorded design, and going back
// and forth between designs rebuilds byte-identical documents.
#include <functional>

#include "BodyEditorKit.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolMuscle.h"

namespace {

using bodytest::BodyEditorTest;

// Runs six gestures on one creature, then walks the recorded designs back to the first and forward
// to the last. Comparing whole document strings catches any part, joint, colour or light that a
// rebuild loses or reorders.
TEST_F(BodyEditorTest, EachGestureIsOneStepAndUndoThenRedoGiveTheSameDocuments) {
  Start();
  const Vector2 c = Core()->GetPosition();
  const Vector2 right(c.x + 30, c.y), left(c.x - 30, c.y);
  struct Gesture {
    const char* what;
    std::function<void()> act;
  };
  // The order matters, since each gesture works on what the earlier ones left: the muscle needs
  // both limbs, as children 0 and 1 of the core, and the deletion takes the second of them.
  const Gesture gestures[] = {
      {"a limb placed", [&] { PlaceLimb("fin", right); }},
      {"a second limb", [&] { PlaceLimb("jet", left); }},
      {"a muscle swiped",
       [&] {
         body->SelectMuscleTool();
         Branch* a = Core()->Children()[0];
         Branch* b = Core()->Children()[1];
         const Vector2 from = *body->MuscleTool()->MarkWorld({a, 0});
         const Vector2 to = *body->MuscleTool()->MarkWorld({b, 0});
         // Released on its last mark, the swipe leaves its chain open and nothing recorded. The
         // click on water below ends the chain, so the whole swipe counts as one design.
         Drag(from, to, 1);
         PointAt(Vector2(c.x, c.y - 80));
         Update();
         Click();
       }},
      {"a stroke of paint",
       [&] {
         body->SelectCategory(3);
         Update(40);
         ClickElement(body->ColorTool()->menuItems["paint"]);
         body->ColorTool()->colorIndex = 2;
         Drag(Vector2(c.x - 2, c.y), Vector2(c.x + 2, c.y));
       }},
      {"a light",
       [&] {
         ClickElement(body->ColorTool()->menuItems["lights"]);
         ClickAt(InsidePoint(Core()));
       }},
      {"a limb deleted",
       [&] {
         body->SetTool(body->LimbTool());
         PointAt(InsidePoint(Core()->Children()[1]));
         Update();
         Click(2);
       }},
  };
  for (const Gesture& g : gestures) {
    const size_t before = designs.size();
    g.act();
    EXPECT_EQ(designs.size(), before + 1) << g.what;
  }
  const std::vector<std::string> recorded = designs;
  // After the undo at step i the document must equal design i - 1, so the loop stops at 1, where
  // it compares with design 0.
  for (size_t i = recorded.size() - 1; i > 0; --i) {
    UndoOnce();
    EXPECT_EQ(Document(), recorded[i - 1]) << "undo to " << i - 1;
  }
  for (size_t i = 1; i < recorded.size(); ++i) {
    RedoOnce();
    EXPECT_EQ(Document(), recorded[i]) << "redo to " << i;
  }
}

}  // namespace
