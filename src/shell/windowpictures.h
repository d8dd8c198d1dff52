#pragma once

namespace Ui {
class TFrm_Main;
}

// Puts the main window's pictures in place: the side bar's and the status bar's icons and
// the logo, drawn ahead by the build (see PictureIcon), so that the first paint loads
// neither Qt SVG nor an image plugin.
void ShowWindowPictures(Ui::TFrm_Main& ui);
