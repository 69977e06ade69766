// GeoInstallServices: geometry's one installer of the hooks that lower
// subsystems call up through (the store's application-data reset).
#pragma once

void GeoInstallServices();
