#pragma once
class QApplication;
// The dark "PhotoEditorStyle": Fusion with a palette built on the window grey
// 0x242220 (red 32, green 34, blue 36).
void ApplyPhotoEditorStyle(QApplication& app);
