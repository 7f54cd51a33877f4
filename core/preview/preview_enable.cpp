#include "core/system_context.h"

// Kept apart from the rest of the context: it posts through the device event
// side (PostPreviewStateEvent), which only programs with the main window link.
void CSystemContext::SetPreviewEnabled(bool on) {
  if ((previewOn != 0) == on) return;
  previewOn = on ? 1 : 0;
  for (int i = 0; i < kPreviewChannels; ++i) {
    if (on) {
      previewChannels[i].Configure(i, 240, 352);
      previewChannels[i].Resume();
    } else {
      previewChannels[i].Pause();
    }
  }
  PostPreviewStateEvent(previewOn != 0);
}
