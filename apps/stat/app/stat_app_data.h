// The statistics application's part of the store's application-data reset.
#pragma once

// Adds the statistics resets to the store's registry ("STATSYS" with 10 records, "LISTSYS"
// and the "STATCALC" record back to their defaults); once is enough.
void StatInstallAppDataHooks();

// Gives the statistics engine the application's list protection (lists of "system" other than
// list1 to list6), which its sorts honour beside the lock flag.
void StatInstallEngineHooks();
