/*
 * Registers the icon resources once per process, however often it is called.
 */
#include "gui/app/resources.h"

#include <QtGlobal>

static void InitIcons() { Q_INIT_RESOURCE(icons); }

void InitBriscaResources() {
    static const bool done = (InitIcons(), true);
    (void)done;
}
