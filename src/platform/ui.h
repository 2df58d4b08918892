#pragma once
// The whole user interface in one include: the canvas and every widget.
//
//   SceneObject& o = createUiObject(scene, "runBtn", &mainUI, UiAnchor::BottomRight, {-40, 40}, {360, 160});
//   o.get<UiRect>()->pivot = {1, 0};                  // place its bottom-right corner
//   o.add<UiImage>()->sprite = art.require("ui/button_run");
//   o.add<UiButton>()->onClick.bind("MainMenu.runButton", [menu] { menu->runButton(); });
#include "platform/ui_canvas.h"
#include "platform/ui_rect.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
