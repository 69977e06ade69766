// What the viewer tests share: the queue drained as the viewer's timer drains it, the pen
// point of a handheld rectangle on the zoomed widget, and every global put back afterwards.
#pragma once

#include <QPoint>

#include "app/handheld/handheld_screen_view.h"
#include "app/handheld/handheld_viewer.h"
#include "apps/main/main_globals.h"
#include "cas/core/cas_globals.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_rect.h"
#include "ui/ui_system.h"

// Dispatches what the window system has queued (bounded, so a window that keeps posting
// cannot hang a test).
inline void ViewerSettle() {
  UiMessage m;
  for (int guard = 0; guard < 10000 && UiGetMessageQueue()->TryPop(&m); ++guard)
    if (!HandheldViewerMessage(m)) UiGetObjectManager()->Dispatch(m);
}

// The widget point over the centre of a handheld rectangle.
inline QPoint ViewerPoint(const HandheldScreenView& view, const UiRect& r) {
  const UiPoint c = UiPoint::FromPacked(r.Center());
  return QPoint(c.x * view.Zoom() + 1, c.y * view.Zoom() + 1);
}

// The window system, the applications' state, the engine, the set-up and the store as a
// fresh start has them.
inline void ViewerResetHandheld() {
  // A computation's busy state ends when the loop finds nothing to do, and no loop ran; a break
  // key noted meanwhile goes with it.
  SysEndBusy();
  HandheldScreenView::TakeBreakRequest();
  UiResetSystem();
  AppMainResetState();
  CasResetEngineForTest();
  StupResetState();
  McsResetStore();
}
