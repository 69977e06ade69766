// The statistics application's installers: its part of the store's application-data reset, the
// engine's list protection and the services the graph window reaches it through.
#pragma once

// Adds the statistics resets to the store's registry ("STATSYS" with 10 records, "LISTSYS"
// and the "STATCALC" record back to their defaults); once is enough.
void StatInstallAppDataHooks();

// Gives the statistics engine the application's list protection (lists of "system" other than
// list1 to list6), which its sorts honour beside the lock flag.
void StatInstallEngineHooks();

// Fills the graph application's statistics services that this library provides: the "Graph
// Function" switch, the graph records of "STATSYS", the loading of the last calculation and the
// preparation of the plots with their release, the Set Calculation and StatGraph dialogs. The
// other entries stay as they were (the statistics windows install theirs).
void StatInstallGraphServices();
