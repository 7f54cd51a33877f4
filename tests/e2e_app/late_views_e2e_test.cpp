// Live views cost nothing until a page shows them: with a machine streaming
// its inputs and every page made, the program on the PROJECT page runs no SDL
// video and holds no SDL window; the LAYER page, opened with the real pointer,
// then makes its tiles' views and plays them.
#include <SDL.h>
#include <gtest/gtest.h>

#include "canvas/sdl_glue.h"
#include "core/preview/preview_sdl_hook.h"
#include "inputs/input_src_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"

namespace {

using zeb::test::Pump;
using zeb::test::SimMachine;

class LateViewsE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{"127.0.0.5", 8, "02:00:00:00:00:05", 12, 4}}; }
};

TEST_F(LateViewsE2E, NoViewIsMadeBeforeItsPageShowsAndTheFirstShownPlays) {
  // What the system object's start does through the program's hook.
  ASSERT_TRUE(zeb::StartPreviewSdlOnFirstView(&OnSdlCallback));
  Open();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(main->CurrentPage(), PAGE_PROJECT);
  auto* panel = static_cast<ZEB_InputSrcDlg*>(main->LayoutWindow(zeb::layout::Win::InputsPanel));
  ASSERT_NE(panel, nullptr) << "every page is made by now";
  ASSERT_TRUE(Pump([&] { return panel->TileChannel(0) >= 0; }, 20000)) << "the inputs panel knows tile 0's stream";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL video started with no live view on screen";
  InputSrcCell* tile = panel->Tile(0);
  ASSERT_NE(tile, nullptr);
  EXPECT_FALSE(tile->GetPreview()->View().HasView());

  ShowPage(PAGE_LAYER);
  ASSERT_TRUE(panel->isVisible());
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(Pump([&] { return tile->GetPreview()->View().FramesPresented() >= 10; }, 20000))
      << "tile 0 presented " << tile->GetPreview()->View().FramesPresented() << " frames";
}

}  // namespace
