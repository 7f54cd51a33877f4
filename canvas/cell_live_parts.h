#pragma once
// The live-view parts of a layer box: its host window on the canvas, its SDL
// view, and the viewer a preview channel calls (which draws into the box).
#include <QPointer>

#include "canvas/cell.h"
#include "canvas/sdl_view.h"
#include "core/preview/preview_viewer.h"

struct CellLiveParts final : CPreviewViewer {
  explicit CellLiveParts(CCell* owner) : box(owner) {}
  ~CellLiveParts() {
    view.SetHost(nullptr);
    delete host.data();
  }
  void ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width) override {
    box->ShowFrame(luma, cb, cr, width);
  }
  bool TakeFrame(PreviewPictureMemory& memory, size_t bytes, const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                 int width) override {
    return view.TakeFrame(memory, bytes, luma, cb, cr, width);
  }

  CCell* box;
  QPointer<zeb::SdlHost> host;
  zeb::SdlView view;
};
