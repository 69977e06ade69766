// GeoInstallServices: geometry's one installer of the hooks that lower
// subsystems call up through (the store's application-data reset) and of the
// geometry window as the class of window number 206.
#pragma once

void GeoInstallServices();
