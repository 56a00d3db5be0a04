#pragma once
// Registers the program's compiled-in icons (a static library's resources are not
// registered on their own).
void InitBriscaResources();
