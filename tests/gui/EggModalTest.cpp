/*
 * Builds the modal piece by piece and drives it with simulated mouse and keyboard input. The
 * fixture writes the pictures and adds the backdrop first; each test then adds the parts it needs
 * and, where input matters, opens the modal. Input set before Frame is seen by the single update
 * that Frame runs, so presses, releases and characters each need a frame of their own. Positions
 * are checked around a screen centre of (400, 300).
 */
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "gui/modals/EggModal.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "render/sprites/GraphicSprite.h"

namespace {

class EggModalTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The size matters: 400 by 300 centred on (400, 300) gives the top left corner (200, 150)
    // expected of the panel.
    roots.WriteData("gfx/unsheeted/menupanels/save_panel.png", guitest::PngBytes(400, 300));
    roots.WriteData("gfx/unsheeted/menupanels/save_panel_bar.png", guitest::PngBytes(300, 40));
    roots.WriteData("gfx/menus/icon_trash.png", guitest::PngBytes(32, 32));
    modal.AddBackdrop();
  }
  void Frame() {
    Step([&] { modal.Update(canvas); });
  }
  // Working from the top left corner and the size keeps the checks independent of how an element
  // anchors its position.
  Vector2 Centre(ZelGuiElement* e) { return Vector2::Add(e->GetTopLeft(), e->size.HalfCopy()); }
  EggModal modal;
};

TEST_F(EggModalTest, PanelAndButtonsAroundTheScreenCentre) {
  modal.AddPanel();
  modal.AddTwoButtons("Load", "Save");
  modal.AddTrashButton();
  ASSERT_TRUE(modal.panel->sprite && modal.panel->sprite->image);
  EXPECT_TRUE(modal.panel->GetTopLeft().EqualsXY(200, 150));
  EXPECT_TRUE(Centre(modal.leftButton).EqualsXY(400 - 187, 453));
  EXPECT_TRUE(Centre(modal.rightButton).EqualsXY(400 + 187, 453));
  // The buttons are 290 wide, so the left one ends at 213 + 145 = 358, the right one starts at 587
  // - 145 = 442, and 84 remains.
  const float gap = modal.rightButton->GetTopLeft().x - (modal.leftButton->GetTopLeft().x + 290);
  EXPECT_FLOAT_EQ(gap, 84);
  EXPECT_TRUE(Centre(modal.trashButton).EqualsXY(400, 453));
  ASSERT_NE(modal.trashButton->icon, nullptr);
  EXPECT_TRUE(Centre(modal.trashButton->icon).EqualsXY(400, 453));
  EXPECT_EQ(modal.leftButton->label->text, "Load");
  EXPECT_FLOAT_EQ(modal.trashButton->colour.rgb.x, 0xA7 / 255.0f);

  EggModal single;
  single.AddBackdrop();
  single.AddOneButton("OK");
  // A lone button is held in rightButton but sits in the middle.
  EXPECT_TRUE(Centre(single.rightButton).EqualsXY(400, 453));
}

TEST_F(EggModalTest, DisabledLeftButtonIgnoresClicks) {
  modal.AddTwoButtons("Load", "Save");
  modal.Open();
  modal.DisableLeftButton();
  EXPECT_FLOAT_EQ(modal.leftButton->colour.rgb.x, 0.1f);
  EXPECT_FLOAT_EQ(modal.leftButton->label->colour.rgb.x, 0.3f);
  const Vector2 c = Centre(modal.leftButton);
  MoveMouse(c.x, c.y);
  Frame();
  Press();
  Frame();
  EXPECT_FALSE(modal.leftButton->Button()->pointer.hit);
  // The button must come up here, or the later Press would not be a new press on the enabled
  // button.
  Release();
  Frame();
  modal.EnableLeftButton();
  EXPECT_FLOAT_EQ(modal.leftButton->colour.rgb.x, 0xE8 / 255.0f);
  EXPECT_FLOAT_EQ(modal.leftButton->label->colour.rgb.x, 0);
  Press();
  Frame();
  EXPECT_TRUE(modal.leftButton->Button()->pointer.hit);
}

TEST_F(EggModalTest, NameBoxTakesSmallLettersAndHoldsTheKeyboard) {
  modal.AddNameBox(12);
  ASSERT_NE(modal.nameBox, nullptr);
  // The bar comes first so the box is drawn over it; both centred 94 below.
  ASSERT_EQ(modal.elements.size(), 3u);
  // Index 0 is the backdrop from SetUp, which leaves the bar at 1 and the box at 2.
  EXPECT_EQ(modal.elements[1], modal.nameBar);
  EXPECT_TRUE(Centre(modal.nameBox).EqualsXY(400, 394));
  EXPECT_TRUE(Centre(modal.nameBar).EqualsXY(400, 394));
  EXPECT_TRUE(modal.nameBox->showClearButton);

  modal.Open();
  EXPECT_EQ(Key::Owner(), modal.nameBox->ownerName);
  // One frame per character lets the box take each before the next arrives. The capital is lowered
  // and the exclamation mark dropped, leaving "abc".
  for (char ch : std::string("Ab!c")) {
    GameInput().TypedChar(ch);
    Frame();
  }
  EXPECT_EQ(modal.nameBox->Text(), "abc");
  modal.Close({{"name", modal.nameBox->Text()}});
  // Closing must give up the keyboard, since ownership is held in Key and not in the modal.
  EXPECT_EQ(Key::Owner(), "");
  EXPECT_TRUE(modal.HasResult("name"));
}

}  // namespace
