#pragma once
// Ending every modal loop at once, for a termination request: the loops that
// run return (their dialogs answer as if cancelled), and a dialog asked to run
// modally afterwards returns at once without showing. So a chain of message
// boxes cannot hold the program once it is asked to end.
namespace zeb {

void EndAllModalLoops();
bool ModalLoopsEnded();

// For tests that go on running dialogs in the same process afterwards.
void ResetModalLoopsForTest();

}  // namespace zeb
